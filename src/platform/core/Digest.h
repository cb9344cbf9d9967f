#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lh {

using Sha256Digest = std::array<uint8_t, 32>;

/// SHA-256 of `bytes`. Nothing only when the crypto library cannot run the digest (out of
/// memory), which a caller must not mistake for the digest of anything.
std::optional<Sha256Digest> sha256(std::string_view bytes);

}  // namespace lh
