#pragma once
// The software z-buffer rasteriser: screen-space triangles, lines and markers written into
// a colour buffer's pixels with a depth store of its own. Screen x runs right; rows are the
// colour buffer's memory rows (the renderer mirrors them for a bottom-up buffer, and the
// read-back operations take picture rows and mirror them here). Larger depth is nearer; an
// empty pixel has depth −FLT_MAX.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/win/Types.h"
#include "render/ColorBuffer.h"
#include "render/Render.h"

// The pixel type of the see-through rasteriser: up to three depth-sorted fragments a pixel.
struct IVColorRGBA {
    uint8_t r, g, b, a;
};

// A colour as the rasteriser shades it: each channel full and a quarter of it (the shade of
// a facet seen edge-on), alpha with its low three bits cleared.
struct IVShadeColor {
    uint32_t darkRed = 0, red = 0, darkGreen = 0, green = 0, darkBlue = 0, blue = 0, alpha = 0;
    static IVShadeColor FromPacked(uint32_t rgba);
};

class IVZBufferBase {
public:
    IVZBufferBase();
    virtual ~IVZBufferBase() = default;
    IVZBufferBase(const IVZBufferBase&) = delete;
    IVZBufferBase& operator=(const IVZBufferBase&) = delete;

    virtual void SetEdgeColor(uint32_t rgba);
    // Every pixel empty, the background (a packed colour) kept for the see-through resolve.
    virtual void Clear(uint32_t background) = 0;
    // Finishes the frame into the colour buffer: depth cueing, or blending the fragments.
    virtual void Resolve() = 0;
    // Corners in any order, right and bottom edges outside; clamped to the buffer.
    virtual void FillDepthRect(float depth, int x0, int y0, int x1, int y1) = 0;
    // FLT_MAX outside the buffer; y is a picture row.
    virtual float ReadDepth(unsigned x, unsigned y) = 0;
    // Points are x, y, z each; with a normal the facet is shaded and may be culled.
    virtual void DrawTriangle(const float* a, const float* b, const float* c, const Vec3* normal) = 0;
    virtual void DrawLine(const float* p0, const float* p1) = 0;
    virtual void DrawCross(const float* centre, int halfSize, const Vec3* normal) = 0;
    virtual void DrawPoint(const float* p, int halfSize) { DrawCross(p, halfSize, nullptr); }
    virtual bool Create(int width, int height) = 0;
    virtual void Release() = 0;
    // Pixels of the triangle (in picture rows) that the finished depth would show, within
    // the columns and rows given; counting stops at the limit.
    virtual int CountVisiblePixels(const Vec3* a, const Vec3* b, const Vec3* c, const Vec3* normal,
                                   int firstColumn, int lastColumn, unsigned row0, unsigned row1,
                                   unsigned limit) = 0;
    virtual void SetViewport(const RECT& /*rect*/) {}
    // Whether a triangle with this normal would be left out (its facing, or seen edge-on).
    bool Culls(const Vec3* normal) const { return Culled(normal); }

    void SetColorBuffer(IVColorBuffer* buffer, int stride, bool topDown);
    IVColorBuffer* GetColorBuffer() const { return m_buffer; }
    bool IsTopDown() const { return m_topDown; }
    bool IsFragmentMode() const { return m_fragmentMode; }
    void SetBackFaces(bool drawn) { m_backFaces = drawn; }
    bool GetBackFaces() const { return m_backFaces; }
    void SetEdgeFlag(bool on) { m_edgeFlag = on; }
    bool GetCullBackFragments() const { return m_cullBackFragments; }
    void SetCullBackFragments(bool on) { m_cullBackFragments = on; }
    // The colour of unshaded primitives and of facets facing the viewer.
    void SetFrontColor(uint32_t rgba);
    void SetBackColor(uint32_t rgba);
    void SetFrontAlpha(uint32_t alpha);
    const IVShadeColor& GetFrontColor() const { return m_front; }
    const IVShadeColor& GetBackColor() const { return m_back; }
    void SetDepthCue(float factor) { m_depthCue = factor; }
    float GetDepthCue() const { return m_depthCue; }
    void GetDepthRange(float* nearest, float* farthest) const;

    // Clip planes in screen space: the plane's depth at (x, row) is constant + x·dx + row·dy;
    // keepFarther keeps depths at or below it, else those at or above it survive.
    void ClearClipPlanes();
    void AddClipPlane(float constant, float dx, float dy, bool keepFarther);
    size_t GetClipPlaneCount() const { return m_planeConstant.size(); }
    bool IsClipping() const { return m_clipActive; }

    static const uint8_t* ShadingTable();

protected:
    struct Span {
        double x0, x1, z, g; // start, end, depth at the start, depth per column
    };
    // Cuts a span against the clip-plane set; false when nothing is left.
    bool CutSpan(Span& span, int row) const;
    // Cuts the segment a→b (x, y, z) to the kept side of every plane; false when none is.
    bool CutSegment(double a[3], double b[3]) const;
    bool KeepsPoint(double x, double row, double z) const;
    // The native colour of a facet with this normal (null: the current colour).
    uint32_t FacetColor(const Vec3* normal) const;
    // The culling rule shared by drawing and counting.
    bool Culled(const Vec3* normal) const;

    float m_zMin, m_zMax;
    bool m_backFaces = false;
    bool m_fragmentMode = false;
    bool m_edgeFlag = false;
    bool m_cullBackFragments = false;
    IVShadeColor m_front, m_back;
    bool m_topDown = true;
    float m_depthCue = 1.f;
    bool m_clipActive = false;
    std::vector<double> m_planeConstant, m_planeDx, m_planeDy;
    std::vector<uint32_t> m_planeSides; // bit i set: plane i keeps depths at or below it
    IVColorBuffer* m_buffer = nullptr;
    int m_stride = 0;
    uint32_t* m_bits = nullptr;
    uint32_t m_colour = 0;     // native
    uint32_t m_edgeColour = 0; // native
    uint32_t m_frontPacked = 0;
};

// T = uint32_t: opaque, one depth a pixel; T = IVColorRGBA: see-through fragments.
template <class T> class IVZBufferRenamed : public IVZBufferBase {
public:
    static constexpr bool kFragments = std::is_same_v<T, IVColorRGBA>;
    struct Fragment {
        float z;
        uint32_t colour; // native, alpha in the fourth byte
    };
    using Cell = std::conditional_t<kFragments, Fragment[3], float>;

    IVZBufferRenamed() { m_fragmentMode = kFragments; }

    void Clear(uint32_t background) override;
    void Resolve() override;
    void FillDepthRect(float depth, int x0, int y0, int x1, int y1) override;
    float ReadDepth(unsigned x, unsigned y) override;
    void DrawTriangle(const float* a, const float* b, const float* c, const Vec3* normal) override;
    void DrawLine(const float* p0, const float* p1) override;
    void DrawCross(const float* centre, int halfSize, const Vec3* normal) override;
    bool Create(int width, int height) override;
    void Release() override;
    int CountVisiblePixels(const Vec3* a, const Vec3* b, const Vec3* c, const Vec3* normal, int firstColumn,
                           int lastColumn, unsigned row0, unsigned row1, unsigned limit) override;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The fragments of a memory row's pixel, nearest first (see-through only).
    const Fragment* FragmentsAt(int x, int row) const;

private:
    // Locks the colour buffer for one primitive; false when it has no pixels.
    bool Begin();
    void End();
    void Insert(Fragment* cell, float z, uint32_t colour);
    void Plot(size_t index, float z, uint32_t colour);
    void PlotLine(int x, int row, float z, uint32_t colour);

    std::unique_ptr<Cell[]> m_store;
    int m_width = 0, m_height = 0;
    float m_widthF = 0.f, m_heightF = 0.f;
    size_t m_pixels = 0;
    long m_neighbours[8]{};
    uint32_t m_background = 0;       // native
    uint32_t m_backgroundPacked = 0; // as given, kept for the next Create
};

using IVZBufferOpaque = IVZBufferRenamed<uint32_t>;
using IVZBufferSeeThrough = IVZBufferRenamed<IVColorRGBA>;
