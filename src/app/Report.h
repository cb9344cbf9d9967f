#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lh {

/// `text` as a JSON string, quotes included.
std::string jsonQuoted(std::string_view text);

/// The JSON summary `--report` prints on exit: keys in the order they were added.
class Report {
public:
    void add(std::string key, int64_t value);
    void add(std::string key, double value);
    void add(std::string key, std::string value);
    std::string toJson() const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;  // key, JSON value text
};

}  // namespace lh
