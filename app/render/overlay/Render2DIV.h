#pragma once
// The overlay drawing on any back-end: shapes become coloured triangles, lines and points in
// dynamic streams of positions and colours, images and text textured quads. Consecutive
// primitives of one kind share one stream, drawn when the kind changes, at Flush and at End.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/Render.h"
#include "render/VertexStream.h"
#include "render/overlay/Render2D.h"

class IVTexture;

namespace overlay {

// Where pen drawing left off: joins, closing tips and the dash pattern run on from it.
struct LineState {
    float prevX = 0, prevY = 0;
    float prevA[2] = {0, 0}, prevB[2] = {0, 0};
    float prevU[2] = {0, 0};
    float prevTip[2] = {0, 0};
    bool hasPrevious = false;
    bool hadPrevious = false;
    float first[4] = {-1, -1, -1, -1};
    float dashPhase = 0;
    void Reset()
    {
        hasPrevious = hadPrevious = false;
        dashPhase = 0;
    }
};

struct Pen {
    uint32_t colour = 0xFF000000u;
    int width = 1;
    int style = 0;
};

// The pixels drawing may reach. Retained shapes are built once for any origin, so they keep
// the wide default; it still bounds the dashes and rows of a point placed absurdly far off.
struct Clip {
    float left = -1048576.f, top = -1048576.f, right = 1048576.f, bottom = 1048576.f;
};

// The shapes' geometry into an open stream: lines for thin pens, filled triangles (one
// winding) otherwise.
void AddFilledTriangle(IIVVertexStream<IVVertexPC>& s, float x0, float y0, float x1, float y1, float x2, float y2,
                       uint32_t colour);
void AddPenSegment(IIVVertexStream<IVVertexPC>& s, LineState& state, const Pen& pen, float x0, float y0, float x1,
                   float y1, bool join, const Clip& clip = {});
// Horizontal 1-pixel lines between the crossings of each row, sorted by x (so concave
// polygons fill too); into a line list.
void AddScanlineFill(IIVVertexStream<IVVertexPC>& s, const POINT* points, int count, uint32_t colour, float dx = 0,
                     float dy = 0, const Clip& clip = {});
// The closed outline as joined pen segments.
void AddClosedOutline(IIVVertexStream<IVVertexPC>& s, LineState& state, const Pen& pen, const POINT* points, int count,
                      const Clip& clip = {});

// An image cut into tiles of at most 1024 × 1024, each on a texture padded to powers of two.
struct ImageTile {
    std::unique_ptr<IVTexture> texture;
    int x = 0, y = 0, width = 0, height = 0;
    int paddedWidth = 0, paddedHeight = 0;
};
std::vector<ImageTile> TileImage(const uint32_t* pixels, int width, int height, IVRender* render);
// The tile's two triangles at (x, y) into an open triangle list.
void AddTileQuad(IIVVertexStream<IVVertexPT>& s, const ImageTile& tile, float x, float y);

} // namespace overlay

class IVRender2DIV : public IVRender2D {
public:
    enum class Batch { None, Points, Lines, Triangles, Direct, Textured, Static };

    explicit IVRender2DIV(IVRender* render);
    ~IVRender2DIV() override;

    void Begin() override;
    void End() override;
    void Flush() override;

    void SetPixel(int x, int y) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Polyline(const POINT* points, int count) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Triangle(const POINT& p1, const POINT& p2, const POINT& p3) override;
    void Quad(const POINT& p1, const POINT& p2, const POINT& p3, const POINT& p4) override;
    void Polygon(const POINT* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) override;
    void Bezier(const POINT points[4]) override;
    void PolyBezier(const POINT* points, int count) override;
    void Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4) override;
    void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) override;
    void Chord(int l, int t, int r, int b, int x3, int y3, int x4, int y4) override;
    void DrawImage(const uint32_t* pixels, int x, int y, int width, int height) override;
    void DrawText(const wchar_t* text, int x, int y) override;
    void StaticText(StaticTextObject& object, int x, int y) override;
    void StaticPolyLine(StaticPolyLineObject& object, int x, int y) override;
    void StaticPolygon(StaticPolygonObject& object, int x, int y) override;

    Batch GetBatch() const { return m_batch; }
    IVRender* GetRender() const { return m_render; }
    const float* GetMatrix() const { return m_matrix; }
    // How often retained objects were built (for the device-resource tests).
    int GetStaticBuilds() const { return m_staticBuilds; }

private:
    void SetBatch(Batch batch);
    void LeaveBatch();
    void Reset(Batch batch);
    overlay::Pen CurrentPen() const;
    uint32_t BrushColour() const;
    void Segment(float x0, float y0, float x1, float y1, bool join);
    void Arcs(int l, int t, int r, int b, int x3, int y3, int x4, int y4, int kind);
    void BezierPiece(const float p[8], int depth);
    void MoveOrigin(float dx, float dy);
    overlay::Clip SurfaceClip() const;

    IVRender* m_render;
    IVRenderState m_saved;
    std::unique_ptr<IIVVertexStream<IVVertexPC>> m_coloured;
    std::unique_ptr<IIVVertexStream<IVVertexPT>> m_textured;
    Batch m_batch = Batch::None;
    float m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The back-end's pixel nudge within the matrix's translation; the rest is an origin.
    float m_nudge[2] = {0, 0};
    overlay::LineState m_line;
    int m_staticBuilds = 0;
};
