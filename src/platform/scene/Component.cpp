/*
 * Reaches the scene through the owning entity, so neither call works before addComponent sets it.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Entity.h"
#include "platform/scene/Scene.h"

namespace lh {

Scene& Component::scene() const { return entity_->scene(); }
Services& Component::services() const { return entity_->scene().services(); }

}  // namespace lh
