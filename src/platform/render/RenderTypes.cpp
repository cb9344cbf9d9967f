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

template <>
struct EnumNames<SpriteDrawMode> {
    static const std::vector<std::string>& names() {
        static const std::vector<std::string> n{"simple", "tiled"};
        return n;
    }
};

void registerRenderTypes(TypeRegistry& types) {
    types.add<Sprite>("Sprite")
        .field("picture", &Sprite::picture)
        .field("color", &Sprite::color)
        .field("flipX", &Sprite::flipX)
        .field("visible", &Sprite::visible)
        .field("sortingLayer", &Sprite::sortingLayer)
        .field("order", &Sprite::order)
        .field("drawMode", &Sprite::drawMode)
        .field("size", &Sprite::size)
        .field("textureOffset", &Sprite::textureOffset)
        .field("worldTiles", &Sprite::worldTiles)
        .field("fadeColor", &Sprite::fadeColor)
        .field("fadeSpan", &Sprite::fadeSpan)
        .field("edgeFade", &Sprite::edgeFade)
        .field("fillsView", &Sprite::fillsView);

    types.add<Polyline>("Polyline")
        .field("points", &Polyline::points)
        .field("width", &Polyline::width)
        .field("color", &Polyline::color)
        .field("enabled", &Polyline::enabled)
        .field("sortingLayer", &Polyline::sortingLayer)
        .field("order", &Polyline::order);

    types.add<ParticleEffect>("ParticleEffect")
        .field("burstCount", &ParticleEffect::burstCount)
        .field("rate", &ParticleEffect::rate)
        .field("duration", &ParticleEffect::duration)
        .field("loop", &ParticleEffect::loop)
        .field("lifetime", &ParticleEffect::lifetime)
        .field("speed", &ParticleEffect::speed)
        .field("angle", &ParticleEffect::angle)
        .field("gravity", &ParticleEffect::gravity)
        .field("sizeOverLife", &ParticleEffect::sizeOverLife)
        .field("startColor", &ParticleEffect::startColor)
        .field("endColor", &ParticleEffect::endColor)
        .field("picture", &ParticleEffect::picture)
        .field("playOnAwake", &ParticleEffect::playOnAwake)
        .field("worldSpace", &ParticleEffect::worldSpace)
        .field("sortingLayer", &ParticleEffect::sortingLayer)
        .field("order", &ParticleEffect::order)
        .field("maxParticles", &ParticleEffect::maxParticles);

    types.add<AnimationFrame>("AnimationFrame")
        .field("picture", &AnimationFrame::picture)
        .field("time", &AnimationFrame::time);
    types.add<AnimationCurve>("AnimationCurve")
        .field("property", &AnimationCurve::property)
        .field("keys", &AnimationCurve::keys);
    types.add<AnimationEvent>("AnimationEvent")
        .field("time", &AnimationEvent::time)
        .field("operation", &AnimationEvent::operation)
        .property<int>("intArgument",
                       std::function<void(AnimationEvent&, int)>([](AnimationEvent& e, int v) { e.argument = v; }))
        .property<float>("floatArgument", std::function<void(AnimationEvent&, float)>(
                                              [](AnimationEvent& e, float v) { e.argument = v; }));
    types.add<AnimatorState>("AnimatorState")
        .field("name", &AnimatorState::name)
        .field("frames", &AnimatorState::frames)
        .field("curves", &AnimatorState::curves)
        .field("events", &AnimatorState::events)
        .field("length", &AnimatorState::length)
        .field("loop", &AnimatorState::loop)
        .field("next", &AnimatorState::next);
    types.add<Animator>("Animator")
        .field("states", &Animator::states)
        .field("defaultState", &Animator::defaultState)
        .field("speed", &Animator::speed);

    types.add<Camera>("Camera")
        .field("orthographicSize", &Camera::orthographicSize)
        .field("backgroundColor", &Camera::backgroundColor);
}

std::shared_ptr<PictureLibrary> registerRenderTypes(TypeRegistry& types, AssetLibrary& assets) {
    registerRenderTypes(types);
    auto pictures = std::make_shared<PictureLibrary>(assets.rootDir());
    assets.addProvider(typeid(Picture), [pictures](std::string_view name, std::string& error) -> const void* {
        return pictures->find(name, error);
    });
    return pictures;
}

}  // namespace lh
