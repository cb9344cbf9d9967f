/*
 * Enters the render types in a type registry under string names and, in the two-argument overload,
 * also hooks a new picture library into the asset library as its lookup for pictures.
 */
#include "platform/render/RenderTypes.h"

#include <functional>

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Picture.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/Polyline.h"
#include "platform/render/Sprite.h"

namespace lh {

// Must stay above the registrations: a specialisation has to be declared before anything
// instantiates the template for this enum.
template <>
struct EnumNames<SpriteDrawMode> {
    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n{"simple", "tiled"};
        return n;
    }
};

void registerRenderTypes(TypeRegistry& types) {
    types.add<Sprite>("Sprite");

    types.add<Polyline>("Polyline");

    types.add<ParticleEffect>("ParticleEffect");

    types.add<AnimationFrame>("AnimationFrame");
    types.add<AnimationCurve>("AnimationCurve");
    types.add<AnimationEvent>("AnimationEvent");
    types.add<AnimatorState>("AnimatorState");
    types.add<Animator>("Animator");

    types.add<Camera>("Camera");
}

std::shared_ptr<PictureLibrary> registerRenderTypes(TypeRegistry& types, AssetLibrary& assets) {
    registerRenderTypes(types);
    auto pictures = std::make_shared<PictureLibrary>(assets.rootDir());
    // The captured shared_ptr keeps the library alive as long as the callback. A failed find
    // passes through as null with `error` filled in.
    assets.addProvider(typeid(Picture), [pictures](std::string_view name, std::string& error) -> const void* {
        return pictures->find(name, error);
    });
    return pictures;
}

}  // namespace lh
