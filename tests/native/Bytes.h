// Bytes of a file made by a test, and little-endian numbers written into them, as a PE file
// holds them.
#pragma once

#include <cstddef>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline void Por16(Bytes& b, std::size_t o, unsigned v) {
    b[o] = static_cast<unsigned char>(v);
    b[o + 1] = static_cast<unsigned char>(v >> 8);
}

inline void Por32(Bytes& b, std::size_t o, unsigned long v) {
    Por16(b, o, static_cast<unsigned>(v & 0xFFFF));
    Por16(b, o + 2, static_cast<unsigned>(v >> 16));
}
