// The two ways GRIB2 lays out numbers: whole octets, big-endian, signed numbers as a sign bit
// and a magnitude (not two's complement), read at their octet within a section; and packed
// values of any width from 0 to 32 bits, one after the other, read from a bit position.
// Both readers are bounded by the bytes they were given: a read past the end latches Short
// (or Failed) and gives 0, so a caller checks once after reading a section's fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// One section: octets are numbered from 1 at the section's start, as the templates number them.
struct GribSection {
    const uint8_t* Bytes = nullptr;
    size_t Size = 0;
    bool Short = false;

    GribSection() = default;
    GribSection(const uint8_t* bytes, size_t size) : Bytes(bytes), Size(size) {}

    // The count octets from octet as one unsigned number; 0 and Short past the section's end.
    uint32_t Unsigned(size_t octet, size_t count) {
        if (octet == 0 || count > 4 || octet - 1 + count > Size) {
            Short = true;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i) value = (value << 8) | Bytes[octet - 1 + i];
        return value;
    }
    uint8_t U8(size_t octet) { return static_cast<uint8_t>(Unsigned(octet, 1)); }
    uint16_t U16(size_t octet) { return static_cast<uint16_t>(Unsigned(octet, 2)); }
    uint32_t U32(size_t octet) { return Unsigned(octet, 4); }
    // A sign bit and a magnitude: 0x8003 is -3.
    int32_t Signed(size_t octet, size_t count) {
        const uint32_t raw = Unsigned(octet, count);
        const uint32_t sign = 1u << (8 * count - 1);
        const int32_t magnitude = static_cast<int32_t>(raw & (sign - 1));
        return (raw & sign) != 0 ? -magnitude : magnitude;
    }
    int8_t S8(size_t octet) { return static_cast<int8_t>(Signed(octet, 1)); }
    int16_t S16(size_t octet) { return static_cast<int16_t>(Signed(octet, 2)); }
    int32_t S32(size_t octet) { return Signed(octet, 4); }
    // An IEEE single-precision number, big-endian.
    float F32(size_t octet) {
        const uint32_t bits = U32(octet);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

// Packed values, most significant bit first, bounded by the bytes given. Bytes are taken
// one at a time into a 64-bit buffer, as many as it holds, so that most values need no load.
struct GribBitReader {
    const uint8_t* Bytes = nullptr;
    size_t Size = 0;
    size_t Next = 0;      // the next byte to take into the buffer
    uint64_t Buffer = 0;  // bits not read yet, from the top
    unsigned Count = 0;   // how many
    bool Failed = false;

    GribBitReader() = default;
    // Reads from startBit on; past the end it fails at once.
    GribBitReader(const uint8_t* bytes, size_t size, uint64_t startBit) : Bytes(bytes), Size(size) {
        if (startBit > static_cast<uint64_t>(size) * 8) {
            Failed = true;
            Next = size;
            return;
        }
        Next = static_cast<size_t>(startBit / 8);
        Take(static_cast<unsigned>(startBit % 8));
    }

    // The next width bits (0 to 32) as a number; past the end: 0, Failed.
    uint32_t Take(unsigned width) {
        if (width == 0) return 0;
        if (Count < width || width > 32) {
            while (Count <= 56 && Next < Size) {
                Buffer |= static_cast<uint64_t>(Bytes[Next++]) << (56 - Count);
                Count += 8;
            }
            if (width > 32 || Count < width) {
                Failed = true;
                Buffer = 0;
                Count = 0;
                Next = Size;
                return 0;
            }
        }
        const uint32_t value = static_cast<uint32_t>(Buffer >> (64 - width));
        Buffer <<= width;
        Count -= width;
        return value;
    }
};

// The bytes count values of width bits fill, the last byte padded.
inline uint64_t GribPackedBytes(uint64_t count, unsigned width) { return (count * width + 7) / 8; }
