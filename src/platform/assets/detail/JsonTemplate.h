#pragma once
// Private to the platform's implementation files: a template read from a data file.
#include <memory>
#include <string>
#include <utility>

#include "platform/assets/detail/JsonValue.h"
#include "platform/scene/Scene.h"

namespace lh {

class AssetLibrary;

struct EntityPrototype;

/// A template stored as its JSON text's parsed tree. The first copy (the check when it is
/// loaded) is built from the tree, which checks every type, field and reference; the data is
/// then read once into a prototype, and every later copy is made from that.
class JsonTemplate final : public EntityTemplate {
public:
    JsonTemplate(std::string name, std::string file, nlohmann::json data, AssetLibrary& lib)
        : name_(std::move(name)), file_(std::move(file)), data_(std::move(data)), lib_(&lib) {}

    const std::string& assetName() const override { return name_; }

    Entity& build(Scene& scene, Entity* parent) const override;

    /// Like build, but bad data throws LoadError instead of leaving a bare entity.
    Entity& buildChecked(Scene& scene, Entity* parent) const;

private:
    std::string name_;
    std::string file_;
    nlohmann::json data_;
    AssetLibrary* lib_;
    mutable std::shared_ptr<const EntityPrototype> prototype_;
    mutable bool compiled_ = false;
};

}  // namespace lh
