#pragma once
// How a database page spells its numbers: big-endian fields and variable-length integers. Shared
// by the page reader and the index witness, which read the same pages.
#include <QtGlobal>

namespace pel::core::tools {

// The engine's own limit for the depth of a tree.
inline constexpr int kMaxDepth = 20;

// A variable-length integer at p (at most 9 bytes, none past end); its length, 0 when cut off.
inline int readVarint(const uchar* p, const uchar* end, quint64* v)
{
    quint64 x = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end) return 0;
        if (i == 8) {
            *v = (x << 8) | p[i];
            return 9;
        }
        x = (x << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *v = x;
            return i + 1;
        }
    }
    return 0;
}

inline quint32 be32(const uchar* p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }
inline int be16(const uchar* p) { return (p[0] << 8) | p[1]; }

}  // namespace pel::core::tools
