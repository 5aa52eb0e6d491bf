#pragma once
// The seven vertex formats every stream and back-end shares. A vertex is its components in
// a fixed order with no padding: position (3 floats), normal (3 floats), colour (4 bytes red,
// green, blue, alpha) and texture coordinate (2 floats), each format holding a subset. The
// layout is also the stride of every vertex array; Direct3D takes the same layout under the
// flexible vertex format code, with the normal negated and red and blue exchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/win/Types.h"

struct IVVertexP {
    float position[3];
    static constexpr DWORD kFvf = 0x002;
    static constexpr bool kHasNormal = false, kHasColour = false, kHasTexture = false;
};
struct IVVertexPN {
    float position[3];
    float normal[3];
    static constexpr DWORD kFvf = 0x012;
    static constexpr bool kHasNormal = true, kHasColour = false, kHasTexture = false;
};
struct IVVertexPNC {
    float position[3];
    float normal[3];
    uint8_t colour[4];
    static constexpr DWORD kFvf = 0x052;
    static constexpr bool kHasNormal = true, kHasColour = true, kHasTexture = false;
};
struct IVVertexPNCT {
    float position[3];
    float normal[3];
    uint8_t colour[4];
    float texture[2];
    static constexpr DWORD kFvf = 0x152;
    static constexpr bool kHasNormal = true, kHasColour = true, kHasTexture = true;
};
struct IVVertexPNT {
    float position[3];
    float normal[3];
    float texture[2];
    static constexpr DWORD kFvf = 0x112;
    static constexpr bool kHasNormal = true, kHasColour = false, kHasTexture = true;
};
struct IVVertexPC {
    float position[3];
    uint8_t colour[4];
    static constexpr DWORD kFvf = 0x042;
    static constexpr bool kHasNormal = false, kHasColour = true, kHasTexture = false;
};
struct IVVertexPT {
    float position[3];
    float texture[2];
    static constexpr DWORD kFvf = 0x102;
    static constexpr bool kHasNormal = false, kHasColour = false, kHasTexture = true;
};

static_assert(sizeof(IVVertexP) == 12 && sizeof(IVVertexPN) == 24 && sizeof(IVVertexPNC) == 28 &&
              sizeof(IVVertexPNCT) == 36 && sizeof(IVVertexPNT) == 32 && sizeof(IVVertexPC) == 16 &&
              sizeof(IVVertexPT) == 20);
static_assert(offsetof(IVVertexPNC, colour) == 24 && offsetof(IVVertexPNCT, texture) == 28 &&
              offsetof(IVVertexPNT, texture) == 24 && offsetof(IVVertexPC, colour) == 12 &&
              offsetof(IVVertexPT, texture) == 12);

// The formats in the factory's order of creation operations.
#define IV_FOR_EACH_VERTEX_FORMAT(X) X(IVVertexP) X(IVVertexPN) X(IVVertexPNC) X(IVVertexPNCT) X(IVVertexPNT) \
    X(IVVertexPC) X(IVVertexPT)

template <class V> constexpr UINT VertexBytes = sizeof(V);

// The vertex as Direct3D buffers hold it: normal negated, red and blue exchanged, the rest
// unchanged. Component by component, so the colour stays four bytes whatever the host order.
template <class V> V ToDirect3DVertex(const V& v)
{
    V out = v;
    if constexpr (V::kHasNormal)
        for (float& n : out.normal)
            n = -n;
    if constexpr (V::kHasColour) {
        out.colour[0] = v.colour[2];
        out.colour[2] = v.colour[0];
    }
    return out;
}

// Writes the converted vertex at `dest` (any alignment) and returns the next position.
template <class V> unsigned char* WriteDirect3DVertex(unsigned char* dest, const V& v)
{
    const V converted = ToDirect3DVertex(v);
    std::memcpy(dest, &converted, sizeof(V));
    return dest + sizeof(V);
}
