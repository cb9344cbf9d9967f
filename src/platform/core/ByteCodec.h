#pragma once
// The game's binary files (replays, ghost paths) write their numbers one way: little-endian
// base-128 varints, floats by their bits, an FNV-1a check sum at the end. A reader throws the
// error type of its file with the byte it stopped at, so every bad file is one clear line.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lh::bytes {

inline uint64_t fnv1a(std::string_view bytes) {
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

inline uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

/// Appends to a string it does not own.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void raw(std::string_view bytes) { out_.append(bytes); }
    void byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<uint8_t>(v));
    }
    void f32(float f) {
        const auto bits = std::bit_cast<uint32_t>(f);
        for (int i = 0; i < 4; ++i)
            byte(static_cast<uint8_t>(bits >> (8 * i)));
    }
    /// A length, then the bytes.
    void text(std::string_view s) {
        varint(s.size());
        raw(s);
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            byte(static_cast<uint8_t>(v >> (8 * i)));
    }

private:
    std::string& out_;
};

/// Reads what Writer wrote, bounded at every step by what the bytes hold; throws `Error`
/// (constructed from a message) on anything else.
template <class Error>
class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    /// The part of the file being read, for the messages.
    void at(std::string part) { part_ = std::move(part); }
    [[noreturn]] void fail(const std::string& what) const {
        throw Error("byte " + std::to_string(pos_) + (part_.empty() ? "" : " (" + part_ + ")") + ": " + what);
    }
    size_t left() const { return in_.size() - pos_; }
    size_t pos() const { return pos_; }

    uint8_t byte() {
        if (pos_ >= in_.size()) fail("the file ends early: it was cut short");
        return static_cast<uint8_t>(in_[pos_++]);
    }
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = byte();
            if (shift == 63 && b > 1) fail("a number too large for 64 bits");
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        fail("a number too large for 64 bits");
    }
    /// A varint no larger than `max`.
    uint64_t count(uint64_t max, const char* what) {
        const uint64_t v = varint();
        if (v > max) fail(std::string(what) + " " + std::to_string(v) + " is more than " + std::to_string(max));
        return v;
    }
    float f32() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(byte()) << (8 * i);
        return std::bit_cast<float>(bits);
    }
    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(byte()) << (8 * i);
        return v;
    }
    std::string_view raw(size_t n) {
        if (n > left()) fail("a length of " + std::to_string(n) + " bytes runs past the end of the file");
        const std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    /// A length no larger than `max`, then that many bytes.
    std::string text(size_t max, const char* what) { return std::string(raw(count(max, what))); }
    /// A count of entries each at least `minBytes` long: never more than the rest of the file holds.
    uint64_t entries(uint64_t max, size_t minBytes, const char* what) {
        const uint64_t n = count(max, what);
        if (n > left() / minBytes) fail(std::string(what) + " " + std::to_string(n) + " is more than the file holds");
        return n;
    }

private:
    std::string_view in_;
    size_t pos_ = 0;
    std::string part_;
};

}  // namespace lh::bytes
