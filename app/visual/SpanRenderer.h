#pragma once
// The small rasteriser of the visual object model: triangles cut into horizontal spans in
// 19.13 fixed point, flat shaded from their facing, with an outline colour at span starts,
// lines that stay visible on surfaces of their own depth, crosses for points, clipping
// against planes given as depth functions, and either a depth buffer or per-pixel lists of
// depth layers. Depth grows towards the viewer; ties go to the newcomer.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "visual/ObjectChunks.h"

namespace vis {

class SpanRenderer {
public:
    // Mode flags.
    static constexpr int32_t kIndexed = 1; // one byte a pixel
    static constexpr int32_t kTrueColour = 2; // four bytes a pixel: blue, green, red, flags
    static constexpr int32_t kLayerStore = 4; // layer lists instead of a depth buffer
    static constexpr int32_t kClipping = 8;
    static constexpr int32_t kEdges = 16;
    static constexpr int32_t kNoCulling = 32;

    struct Fragment {
        float depth;
        int32_t colour;
    };
    struct Plane {
        float z0, dzdx, dzdy;
        bool removesFront; // removes what lies in front of the plane, else what lies behind
    };
    struct ShadePair {
        int32_t start[3] = {0, 0, 0};
        int32_t end[3] = {0, 0, 0};
        uint8_t endFlags = 0;
    };

    SpanRenderer();

    // Frees the previous storage and makes the depth buffer or the layer lists for the
    // size; false (nothing held) when the size overflows or memory runs out. The buffer's
    // pixel size is the current mode's (single bytes when indexed).
    bool Allocate(void* colourBuffer, int32_t width, int32_t height, int32_t layersPerPixel);
    void SetModeFlags(int32_t flags);
    int32_t ModeFlags() const { return m_flags; }
    void SetClipPlane(bool on, float z0, float dzdx, float dzdy);
    void SetEdgeColour(Colour colour, bool on);
    void SetShadeColours(Colour start, Colour end);
    ShadePair& Front() { return m_front; }
    ShadePair& Back() { return m_back; }

    // Points are (x, y, depth) in pixels; false when nothing is drawn.
    bool DrawTriangle(const float normal[3], const float a[3], const float b[3], const float c[3]);
    bool DrawLine(const float a[3], const float b[3]);
    bool DrawPoint(const float p[3], int32_t size);

    // Every depth the farthest and every layer list empty.
    void ClearDepth();
    float* Depth() { return m_depth.get(); }
    // The layers of a pixel, greatest depth first; null before the pixel's first fragment.
    const Fragment* Layers(int32_t x, int32_t y) const;
    int32_t LayersPerPixel() const { return m_layersPerPixel; }
    float Nearest() const { return m_nearest; }
    float Farthest() const { return m_farthest; }
    std::array<uint8_t, 256>& ShadeTable() { return m_shade; }
    float depthBias = 0;

private:
    // The colour of a face with the given view z of its normal.
    int32_t Shade(float facing) const;
    int32_t ElementColour() const;
    void Span(int32_t row, int64_t start, int64_t end, float depth, float slope, int32_t colour);
    bool ClipSpan(int32_t row, int32_t& xs, int32_t& xe, float& depth, float slope) const;
    void Insert(size_t pixel, float depth, int32_t colour);
    void PutPlain(size_t pixel, int32_t colour);
    void LinePixel(int32_t x, int32_t y, float depth, int32_t colour);
    bool Removed(const Plane& plane, float x, float y, float depth) const;
    void Extend(float depth);

    void* m_colour = nullptr;
    bool m_indexedBuffer = false; // the buffer's pixels are single bytes
    std::unique_ptr<float[]> m_depth;
    std::vector<std::unique_ptr<Fragment[]>> m_layers;
    std::vector<Fragment> m_template;
    int32_t m_width = 0, m_height = 0, m_layersPerPixel = 0;
    float m_widthF = 0, m_heightF = 0;
    int32_t m_widthFixed = 0;
    int32_t m_pixels = 0;
    std::array<int32_t, 8> m_neighbours{};
    std::vector<Plane> m_planes;
    ShadePair m_front, m_back;
    uint8_t m_edgeIndex = 0;
    int32_t m_edgeColour = 0;
    float m_nearest, m_farthest;
    int32_t m_flags = kTrueColour;
    std::array<uint8_t, 256> m_shade{};
};

} // namespace vis
