#pragma once
// Private to the platform's implementation files: a template read from a data file.
#include <string>
#include <utility>

#include "platform/assets/detail/JsonValue.h"
#include "platform/scene/Scene.h"

namespace lh {

class AssetLibrary;

/// A template stored as its JSON text's parsed tree; each copy is built afresh from it.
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
};

}  // namespace lh
