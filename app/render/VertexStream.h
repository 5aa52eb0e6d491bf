#pragma once
// The contract of every vertex stream: a container fills it in groups (one Begin, Adds of
// that kind, End) and sets the fill flag, wire flag and wire colour between groups; the
// back-end that made it draws. Static streams keep what they were given and draw it again on
// every Render until Clear; dynamic streams draw while they are filled and keep nothing.
#include <cstdint>

#include "render/VertexFormats.h"

class IIVVertexStreamBase {
public:
    virtual ~IIVVertexStreamBase() = default;
    // Static streams: something is stored; dynamic ones: always false.
    virtual bool HasData() = 0;
    virtual void Clear() = 0;
    virtual void Render() = 0;

    bool fill = true;        // draw filled (and for triangles the back-face pass)
    bool wire = false;       // draw a second time as a wire overlay
    uint32_t wireColour = 0; // packed, red in the lowest byte
};

template <class V> class IIVVertexStream : public IIVVertexStreamBase {
public:
    using Vertex = V;
    virtual void BeginTriangles() = 0;
    virtual void BeginLines() = 0;
    virtual void BeginPoints() = 0;
    virtual void End() = 0;
    virtual void AddTriangle(const V& a, const V& b, const V& c) = 0;
    virtual void AddLine(const V& a, const V& b) = 0;
    virtual void AddPoint(const V& a) = 0;
};

// One drawing job that redirection targets may run several times.
class IIVRenderFunctor {
public:
    virtual ~IIVRenderFunctor() = default;
    virtual void operator()() = 0;
};

// Window and chunk sizes of the hardware streams: every count and index fits 16 bits.
inline constexpr int kDynamicWindowVertices = 9000;
inline constexpr int kChunkVertices = 12000;
