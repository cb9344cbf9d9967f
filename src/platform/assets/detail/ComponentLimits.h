#pragma once
// Private to the platform's implementation files: values of the platform's own components that
// read well as fields yet cannot work.
#include <optional>
#include <string>

namespace lh {

class AssetLibrary;
class Component;

struct ComponentProblem {
    std::string field;  // the data field to blame
    std::string what;
};

/// A collider without extent, a sorting layer the project does not define; nullopt when the
/// component is fine. Checked as data loads, so play never meets a shape it has to leave out.
std::optional<ComponentProblem> componentProblem(const Component& c, const AssetLibrary& assets);

}  // namespace lh
