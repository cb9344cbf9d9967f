/*
 * Fills one registry with the platform's component types by calling the physics, render and UI
 * registration functions in turn, then adding the voice and lifetime components itself.
 */
#include "platform/PlatformTypes.h"

#include "platform/PhysicsTypes.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioVoice.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Lifetime.h"
#include "platform/ui/UiTypes.h"

namespace lh {

void registerPlatformTypes(TypeRegistry& types) {
    registerPhysicsTypes(types);
    registerRenderTypes(types);
    registerUiTypes(types);
    types.add<AudioVoice>("AudioVoice");
    types.add<Lifetime>("Lifetime");
}

}  // namespace lh
