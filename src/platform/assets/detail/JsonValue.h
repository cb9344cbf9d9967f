#pragma once
// Private to the platform's implementation files: the loader's view of one JSON value.
#include <nlohmann/json.hpp>

namespace lh {

class JsonValue {
public:
    explicit JsonValue(const nlohmann::json& j) : j_(j) {}
    const nlohmann::json& json() const { return j_; }

private:
    const nlohmann::json& j_;
};

}  // namespace lh
