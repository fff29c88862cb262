// FNV-1a, 64 bits: a quick hash for telling apart a few hundred short texts or blocks (URLs
// asked within the minute, reports and bodies a station was given). Not for anything an
// adversary could aim at.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t FNV1A_START = 14695981039346656037ull;

constexpr uint64_t Fnv1aAdd(uint64_t hash, uint8_t byte) { return (hash ^ byte) * 1099511628211ull; }

// A text up to its 0, never past capacity bytes.
inline uint64_t Fnv1aText(const char* text, size_t capacity) {
    uint64_t hash = FNV1A_START;
    for (size_t i = 0; text != nullptr && i < capacity && text[i] != 0; ++i)
        hash = Fnv1aAdd(hash, static_cast<uint8_t>(text[i]));
    return hash;
}
