/*
 * Collects key and value pairs whose values are turned into JSON text as they are added, so that
 * writing the object out is plain joining in the order of adding.
 */
#include "app/Report.h"

#include <cmath>
#include <cstdio>

namespace lh {

void Report::add(std::string key, int64_t value) { entries_.emplace_back(std::move(key), std::to_string(value)); }

void Report::add(std::string key, double value) {
    char buf[64];
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(value))
        std::snprintf(buf, sizeof buf, "null");
    else
        std::snprintf(buf, sizeof buf, "%.3f", value);
    entries_.emplace_back(std::move(key), buf);
}

std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as below 0x20 and pass through
    // unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

void Report::add(std::string key, std::string value) {
    entries_.emplace_back(std::move(key), jsonQuoted(value));
}

std::string Report::toJson() const {
    std::string out = "{";
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i) out += ", ";
        // Keys go out unescaped, so they must hold no quotes or backslashes.
        out += "\"" + entries_[i].first + "\": " + entries_[i].second;
    }
    return out + "}";
}

}  // namespace lh
