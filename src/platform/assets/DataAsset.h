#pragma once
#include <string>
#include <type_traits>

#include "platform/scene/Object.h"

namespace lh {

/// A stored record of field values that is not an entity, referred to by name
/// ("data/stages/stage0"). Loaded from assets/data/*.json.
class DataAsset : public Object {
public:
    const std::string& assetName() const { return assetName_; }

private:
    friend class AssetLibrary;
    std::string assetName_;
};

/// Marks the types that data refers to by asset name (pictures, clips, templates, data
/// assets). Each asset type's header specialises it.
template <class T>
struct IsAsset : std::false_type {};

}  // namespace lh
