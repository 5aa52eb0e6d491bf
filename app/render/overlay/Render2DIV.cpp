/*
 * Turns drawing calls into coloured points, lines or triangles and collects them in one open
 * vertex stream, m_coloured, whose kind m_batch names. SetBatch keeps that stream while the kind
 * stays the same and otherwise closes it and opens another, so streams follow the order of the
 * calls. The functions in overlay work out the geometry on a stream they are handed; the shape
 * methods break a shape into fills and pen segments, which go through Segment except in Polygon.
 * m_line carries the last position, dash phase and wide-pen edges from one segment to the next,
 * across calls and batches, until Begin resets it. Drawing belongs between Begin, which saves the
 * renderer's state, and End, which closes the stream and restores it.
 */
#include "render/overlay/Render2DIV.h"

#include <algorithm>
#include <cmath>

#include "render/ColorPacking.h"
#include "render/DisplaySurface.h"
#include "render/RenderFactory.h"
#include "render/Texture.h"
#include "render/soft/RenderSoft.h"

namespace overlay {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// The packed colour is taken apart from its lowest byte up, so colour[0] gets bits 0 to 7 and
// colour[3] bits 24 to 31.
IVVertexPC Vertex(float x, float y, uint32_t colour)
{
    IVVertexPC v{{x, y, 0.f}, {}};
    for (int k = 0; k < 4; ++k)
        v.colour[k] = uint8_t(colour >> (8 * k));
    return v;
}

void Triangle(IIVVertexStream<IVVertexPC>& s, const float a[2], const float b[2], const float c[2], uint32_t colour)
{
    AddFilledTriangle(s, a[0], a[1], b[0], b[1], c[0], c[1], colour);
}

// A quad as two triangles that share the a1-b0 diagonal. The a points must lie along one long edge
// and the b points along the other, or the halves would cross.
void Body(IIVVertexStream<IVVertexPC>& s, const float a0[2], const float a1[2], const float b0[2], const float b1[2],
          uint32_t colour)
{
    Triangle(s, a0, a1, b0, colour);
    Triangle(s, b0, a1, b1, colour);
}

// The part [a, b] of the segment (as lengths along it) inside the clip; false when none is.
bool ClipSpan(const Clip& clip, double x0, double y0, double dx, double dy, double length, double& a, double& b)
{
    // Starts with the whole segment and lets each of the four edges cut it. With x from -100 to
    // 100, length 200 and a left edge at 0, p is -200 and q is -100, so t is 100 and a rises to
    // 100.
    a = 0, b = length;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - clip.left, clip.right - x0, y0 - clip.top, clip.bottom - y0};
    for (int k = 0; k < 4; ++k) {
        // Parallel to this edge there is no crossing to divide by: the segment is wholly outside
        // when q is negative, otherwise this edge cuts nothing.
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k] * length;
        if (p[k] < 0)
            a = std::max(a, t);
        else
            b = std::min(b, t);
    }
    // A segment that only touches the clip at one point leaves a equal to b and counts as outside.
    return a < b;
}

void ThinSegment(IIVVertexStream<IVVertexPC>& s, LineState& state, const Pen& pen, float x0, float y0, float x1,
                 float y1, const Clip& clip)
{
    // A solid line goes to the stream whole; the clip only limits the dashed branch, whose work
    // grows with the length.
    if (pen.style == 0) {
        s.AddLine(Vertex(x0, y0, pen.colour), Vertex(x1, y1, pen.colour));
    } else {
        const float dash = pen.style == 1 ? 17.f : 3.f, gap = pen.style == 1 ? 5.f : 3.f;
        // The dash pattern runs on only when this segment starts within 1.5 pixels of where the
        // last one ended, in x and in y. The tolerance absorbs the 0.25 that PullBack takes off an
        // end.
        if (!state.hasPrevious || std::fabs(x0 - state.prevX) >= 1.5f || std::fabs(y0 - state.prevY) >= 1.5f) {
            // Drawn from its far end the segment may still continue the pattern.
            if (state.hasPrevious && std::fabs(x1 - state.prevX) < 1.5f && std::fabs(y1 - state.prevY) < 1.5f)
                std::swap(x0, x1), std::swap(y0, y1);
            else
                state.dashPhase = 0;
        }
        const double dx = double(x1) - x0, dy = double(y1) - y0;
        // Lengths are worked out in double, since a far-off segment would lose the dash positions
        // in float.
        const double length = std::sqrt(dx * dx + dy * dy);
        const double period = dash + gap;
        double from = 0, to = 0;
        // Only dashes on the surface are made: a far-off segment would ask for millions, and
        // past float precision a float step no longer moves on at all.
        if (length > 0 && ClipSpan(clip, x0, y0, dx, dy, length, from, to)) {
            const double phase = std::fmod(double(state.dashPhase), period);
            // Where dash number 0 starts, measured from the segment's start. With dash 17 and gap
            // 5, a phase of 10 is inside a dash, so first is -10 and 7 pixels of it remain; a
            // phase of 20 is inside the gap, so first is 2.
            const double first = phase < dash ? -phase : period - phase;
            const int64_t k0 = int64_t(std::floor((from - first) / period)), k1 = int64_t(std::ceil((to - first) / period));
            // Negative numbers can be skipped, because the dash before number 0 ends at or before
            // the segment's start. The range may take in a dash just outside the span; the b > a
            // test drops it.
            for (int64_t k = std::max<int64_t>(k0, 0); k <= k1; ++k) {
                const double start = first + double(k) * period;
                const double a = std::max({start, 0.0, from}), b = std::min({start + dash, length, to});
                if (b > a)
                    s.AddLine(Vertex(float(x0 + dx * a / length), float(y0 + dy * a / length), pen.colour),
                              Vertex(float(x0 + dx * b / length), float(y0 + dy * b / length), pen.colour));
            }
        }
        // The phase moves on by the full length, clipped parts included, so the pattern does not
        // depend on where the surface cuts the line. The remainder keeps it below one period.
        state.dashPhase = float(std::fmod(double(state.dashPhase) + length, period));
    }
    // These are the ends as drawn, so after a swap the next segment is compared with the end the
    // pattern really reached.
    state.prevX = x1, state.prevY = y1;
    state.hasPrevious = true;
}

} // namespace

// Gives every triangle the same winding whatever order its corners come in, so callers may mirror
// or reorder points freely. For (0,0), (10,0), (10,10) the test gives -100, and the first two
// corners are swapped. A triangle without area is passed on as it is.
void AddFilledTriangle(IIVVertexStream<IVVertexPC>& s, float x0, float y0, float x1, float y1, float x2, float y2,
                       uint32_t colour)
{
    if ((y1 - y0) * (x2 - x1) + (x0 - x1) * (y2 - y1) < 0)
        std::swap(x0, x1), std::swap(y0, y1);
    s.AddTriangle(Vertex(x0, y0, colour), Vertex(x1, y1, colour), Vertex(x2, y2, colour));
}

// A pen up to one pixel wide becomes lines and ignores join; a wider one becomes triangles and
// ignores the dash style and the clip. With join, the segment is attached to the previous one when
// it meets an end of it in a similar direction, otherwise it gets a pointed tip at both ends.
// Without join, neither the tips nor the state are touched.
void AddPenSegment(IIVVertexStream<IVVertexPC>& s, LineState& state, const Pen& pen, float x0, float y0, float x1,
                   float y1, bool join, const Clip& clip)
{
    if (pen.width <= 1) {
        ThinSegment(s, state, pen, x0, y0, x1, y1, clip);
        return;
    }
    const float w = float(pen.width);
    float dx = x0 - x1, dy = y0 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // No direction can be taken from a segment without length. The negated test also turns away a
    // length that is not a number.
    if (!(length > 0))
        return;
    // The unit vector points from the far end back to the start, hence the opposite signs of the
    // two tips below.
    float u[2] = {dx / length, dy / length};
    // Captures the ends and u by reference, so it must be called after any swap. For (0,0) to
    // (10,0) with width 4, u is (-1,0), a0 becomes (0,2) and b0 (0,-2).
    auto corners = [&](float a0[2], float b0[2], float a1[2], float b1[2]) {
        const float nx = -u[1] * w, ny = u[0] * w;
        a0[0] = x0 - nx / 2, a0[1] = y0 - ny / 2;
        b0[0] = x0 + nx / 2, b0[1] = y0 + ny / 2;
        a1[0] = x1 - nx / 2, a1[1] = y1 - ny / 2;
        b1[0] = x1 + nx / 2, b1[1] = y1 + ny / 2;
    };
    float a0[2], b0[2], a1[2], b1[2];
    if (!join) {
        corners(a0, b0, a1, b1);
        // Whole-pixel corners let separately drawn bars meet exactly, which Rectangle relies on.
        for (float* p : {a0, b0, a1, b1})
            p[0] = std::trunc(p[0]), p[1] = std::trunc(p[1]);
        Body(s, a0, a1, b0, b1, pen.colour);
        return;
    }
    // Integer division on purpose of the comparison: width 5 gives 2, and an end counts as met
    // when its x and y distances add up to less than that.
    const float half = float(pen.width / 2);
    bool continues = false;
    if (state.hasPrevious) {
        if (std::fabs(state.prevX - x0) + std::fabs(state.prevY - y0) < half) {
            continues = true;
        } else if (std::fabs(state.prevX - x1) + std::fabs(state.prevY - y1) < half) {
            // The segment was given backwards: it is turned round so that its start lies at the
            // previous end, and u turns with it so the direction test below compares like with
            // like.
            std::swap(x0, x1), std::swap(y0, y1);
            u[0] = -u[0], u[1] = -u[1];
            continues = true;
        }
        // A sharp turn breaks the chain. From (-1,0) to (0,-1) the components differ by 1, so a
        // new piece begins; a 45 degree turn differs by about 0.71 at most and still joins.
        if (std::fabs(u[0] - state.prevU[0]) > 0.75f || std::fabs(u[1] - state.prevU[1]) > 0.75f)
            continues = false;
    }
    corners(a0, b0, a1, b1);
    const float tip[2] = {x1 - u[0] * w / 2, y1 - u[1] * w / 2};
    // A new piece. If the last segment was itself a continuation, its far end is still without a
    // tip, because only the branch for new pieces draws one, so that tip is added first.
    if (!continues) {
        if (state.hasPrevious && state.hadPrevious)
            Triangle(s, state.prevB, state.prevA, state.prevTip, pen.colour);
        Body(s, a0, a1, b0, b1, pen.colour);
        const float start[2] = {x0 + u[0] * w / 2, y0 + u[1] * w / 2};
        Triangle(s, a0, b0, start, pen.colour);
        Triangle(s, b1, a1, tip, pen.colour);
    } else if (length >= 4 * w) {
        // Long enough to keep its own square start, from 16 pixels at width 4: the full body is
        // drawn, and two triangles bridge the gap between the previous end edge and the new start
        // edge.
        Body(s, a0, a1, b0, b1, pen.colour);
        Triangle(s, state.prevA, a0, state.prevB, pen.colour);
        Triangle(s, state.prevB, a0, b0, pen.colour);
    } else {
        // A short piece has no start edge of its own; it stretches from the previous end edge
        // straight to its new end edge, so a curve made of many small steps stays one unbroken
        // band.
        Triangle(s, state.prevA, a1, state.prevB, pen.colour);
        Triangle(s, state.prevB, a1, b1, pen.colour);
    }
    state.prevX = x1, state.prevY = y1;
    std::copy(a1, a1 + 2, state.prevA);
    std::copy(b1, b1 + 2, state.prevB);
    std::copy(u, u + 2, state.prevU);
    std::copy(tip, tip + 2, state.prevTip);
    // Despite its name this records whether the segment just drawn continued another, that is,
    // whether its end tip is still owed.
    state.hadPrevious = continues;
    state.hasPrevious = true;
}

// Fills by the even-odd rule, one horizontal line per pair of crossings in each row. The offset
// dx, dy is added only on output, so the clip is moved the other way before it is compared with
// the points.
void AddScanlineFill(IIVVertexStream<IVVertexPC>& s, const POINT* points, int count, uint32_t colour, float dx,
                     float dy, const Clip& clip)
{
    if (!points || count < 1)
        return;
    // 64-bit rows keep the clip sums and the loop counter from overflowing for corners near the
    // limits of a POINT.
    int64_t low = points[0].y, high = points[0].y;
    for (int i = 1; i < count; ++i)
        low = std::min<int64_t>(low, points[i].y), high = std::max<int64_t>(high, points[i].y);
    // Rows off the surface draw nothing, and a far-off corner would make billions of them.
    low = std::max(low, int64_t(std::floor(clip.top - dy)));
    high = std::min(high, int64_t(std::ceil(clip.bottom - dy)) + 1);
    const double left = double(clip.left) - dx, right = double(clip.right) - dx;
    std::vector<int64_t> crossings;
    for (int64_t y = low; y < high; ++y) {
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& prev = points[i == 0 ? count - 1 : i - 1];
            const POINT& cur = points[i];
            // One end must lie strictly above the row and the other on or below it. A corner
            // passed through is thus counted once, a horizontal edge not at all, and the division
            // below never has a zero divisor.
            const bool crosses = (prev.y < y && cur.y >= y) || (cur.y < y && prev.y >= y);
            if (!crosses)
                continue;
            // Corners far apart differ by more than 32 bits hold.
            const double x = prev.x + (double(cur.x) - double(prev.x)) * double(y - prev.y) /
                                          (double(cur.y) - double(prev.y));
            // A crossing beyond the sides is moved to the side and not dropped, since a missing
            // one would shift every later pair. Crossings at -5000 and 300 with a left limit of
            // -17 give a span from -17 to 300.
            crossings.push_back(int64_t(std::clamp(x, left, right)));
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings 10, 20, 30, 40 give the spans 10 to 20 and 30 to 40, leaving the hole
        // between them open.
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
            s.AddLine(Vertex(float(crossings[k]) + dx, float(y) + dy, colour),
                      Vertex(float(crossings[k + 1]) + dx, float(y) + dy, colour));
    }
}

void AddClosedOutline(IIVVertexStream<IVVertexPC>& s, LineState& state, const Pen& pen, const POINT* points, int count,
                      const Clip& clip)
{
    // The first edge drawn is the closing one, from the last point to the first, so that the rest
    // follow on end to end and share the dash phase or wide joins through the state.
    for (int i = 0; points && i < count; ++i) {
        const POINT& prev = points[i == 0 ? count - 1 : i - 1];
        AddPenSegment(s, state, pen, float(prev.x), float(prev.y), float(points[i].x), float(points[i].y), true, clip);
    }
}

} // namespace overlay

using namespace overlay;

IVRender2DIV::IVRender2DIV(IVRender* render) : m_render(render) {}

IVRender2DIV::~IVRender2DIV()
{
    m_textured.reset();
    m_coloured.reset();
}

void IVRender2DIV::Begin()
{
    if (!m_render)
        return;
    // Must come before anything below is changed, since End hands this copy back to the renderer.
    m_render->GetState(m_saved);
    m_render->SetBlending(true);
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float view[16];
    std::copy(kIdentity, kIdentity + 16, view);
    // The software renderer's depth range starts in front of the eye. Decided per renderer:
    // one kept from the process's first renderer would be wrong after a back-end switch.
    if (dynamic_cast<IVRenderSoft*>(m_render))
        view[11] = 100000000.f;
    m_render->SetWorldMatrix(kIdentity);
    m_render->SetViewMatrix(view);
    m_render->SetProjectionMatrix(kIdentity);
    m_render->SetAmbientLight(1, 1, 1);
    m_render->ApplyLights();
    for (IVLightColors* light : {&m_render->headLight, &m_render->counterLight}) {
        std::fill(light->diffuse, light->diffuse + 3, 1.f);
        std::fill(light->specular, light->specular + 3, 0.f);
        m_render->ApplyLights();
    }
    m_render->SetMaterialColor(0xFFFFFFFFu);
    // The switch is a plain field, so the Apply call has to follow the assignment; the face mode
    // below is set in the same way.
    m_render->lighting = false;
    m_render->ApplyLightingSwitch();
    std::copy(kIdentity, kIdentity + 16, m_matrix);
    // The pixel shift depends on the back-end: 0.25 in x and y for the OpenGL range of types, 1 in
    // x alone for the software range, and none for other types. Elements 3 and 7 are the x and y
    // translation of this row-by-row matrix.
    const int type = m_render->GetTypeId();
    if (type >= kRenderOpenGLGeneric && type <= kRenderOpenGLBufferObjects)
        m_matrix[3] = 0.25f, m_matrix[7] = 0.25f;
    else if (type >= 0 && type <= kRenderSoftwareDirectDraw)
        m_matrix[3] = 1.f, m_matrix[7] = 0.f;
    m_nudge[0] = m_matrix[3], m_nudge[1] = m_matrix[7];
    m_render->SetProjectionMatrix(m_matrix);
    m_render->twoSided = false;
    m_render->backFollowsFront = false;
    m_render->ApplyFaceMode();
    m_render->SetCounterLightSpecular(false);
    m_render->ApplyLights();
    // With depth off, later drawing covers earlier drawing and the 3D picture, whatever depth that
    // left behind.
    m_render->SetDepthTest(false, false);
    // Without this the first segment could pick up a dash phase or a wide join from the last
    // segment of the previous Begin and End pair.
    m_line.Reset();
}

void IVRender2DIV::End()
{
    if (!m_render)
        return;
    // Only these three kinds leave a stream begun; a Direct stream is begun and ended by the code
    // that asked for it.
    if (m_coloured && (m_batch == Batch::Points || m_batch == Batch::Lines || m_batch == Batch::Triangles))
        m_coloured->End();
    m_coloured.reset();
    m_textured.reset();
    m_batch = Batch::None;
    m_render->SetBlending(false);
    m_render->SetDepthTest(true, true);
    // Comes last, so what it covers ends at the values saved in Begin and not at the fixed ones
    // just set.
    m_render->RestoreState(m_saved);
}

// Ends the stream if its kind was begun by SetBatch, then drops it. Leaving m_batch at None makes
// the next SetBatch open a new stream even for the same kind.
void IVRender2DIV::LeaveBatch()
{
    switch (m_batch) {
    case Batch::Points:
    case Batch::Lines:
    case Batch::Triangles:
        if (m_coloured)
            m_coloured->End();
        m_coloured.reset();
        break;
    case Batch::Direct:
        m_coloured.reset();
        break;
    case Batch::Textured:
        m_textured.reset();
        break;
    default:
        break;
    }
    m_batch = Batch::None;
}

void IVRender2DIV::SetBatch(Batch batch)
{
    // Calls of the same kind in a row share one stream. This also holds when the stream could not
    // be made: m_coloured stays null, and no new attempt follows until the kind changes or Reset
    // runs.
    if (batch == m_batch)
        return;
    LeaveBatch();
    m_batch = batch;
    switch (batch) {
    case Batch::Points:
    case Batch::Lines:
    case Batch::Triangles:
        m_coloured.reset(CreateVertexStream<IVVertexPC>(m_render, true, false));
        if (m_coloured) {
            if (batch == Batch::Points)
                m_coloured->BeginPoints();
            else if (batch == Batch::Lines)
                m_coloured->BeginLines();
            else
                m_coloured->BeginTriangles();
        }
        break;
    case Batch::Direct:
        // Made but not begun, since Polygon chooses lines or triangles itself.
        m_coloured.reset(CreateVertexStream<IVVertexPC>(m_render, true, false));
        break;
    case Batch::Textured:
        m_textured.reset(CreateVertexStream<IVVertexPT>(m_render, true, false));
        break;
    default:
        break;
    }
}

// Unlike SetBatch it starts a new stream even when the kind is unchanged. Clearing m_batch first
// is what gets past the early return there.
void IVRender2DIV::Reset(Batch batch)
{
    if (m_coloured && (m_batch == Batch::Points || m_batch == Batch::Lines || m_batch == Batch::Triangles))
        m_coloured->End();
    m_coloured.reset();
    m_textured.reset();
    m_batch = Batch::None;
    SetBatch(batch);
}

void IVRender2DIV::Flush()
{
    // Ends what has been collected and reopens the same kind empty; with no batch open, nothing is
    // created.
    Reset(m_batch);
}

overlay::Pen IVRender2DIV::CurrentPen() const
{
    return {PackColorRGBA(m_attributes.penColor), m_attributes.penWidth, m_attributes.penStyle};
}

uint32_t IVRender2DIV::BrushColour() const
{
    return PackColorRGBA(m_attributes.brushColor);
}

// Thin pens draw in the line batch, wide ones in the triangle batch.
void IVRender2DIV::Segment(float x0, float y0, float x1, float y1, bool join)
{
    // A change of pen width between calls may switch the batch here, but m_line is left alone, so
    // lines that meet end to end keep their dash pattern over the switch.
    SetBatch(m_attributes.penWidth <= 1 ? Batch::Lines : Batch::Triangles);
    if (m_coloured)
        AddPenSegment(*m_coloured, m_line, CurrentPen(), x0, y0, x1, y1, join, SurfaceClip());
}

overlay::Clip IVRender2DIV::SurfaceClip() const
{
    // Keeps Clip's default bounds when there is no surface or it has no size. An 800 by 600
    // surface with a one-pixel pen gives -17 to 817 and -17 to 617.
    overlay::Clip clip;
    const IVDisplaySurface* surface = m_render ? m_render->GetSurface() : nullptr;
    if (surface && surface->GetWidth() > 0 && surface->GetHeight() > 0) {
        // The margin keeps a wide pen's edge and a dash's start just off the surface drawn.
        const float margin = 16.f + float(m_attributes.penWidth);
        clip = {-margin, -margin, float(surface->GetWidth()) + margin, float(surface->GetHeight()) + margin};
    }
    return clip;
}

namespace {

// The end of a thin pen's segment moved 0.25 back towards its start in x and in y.
void PullBack(float x0, float y0, float& x1, float& y1)
{
    // A horizontal or vertical segment moves only along its length: (0,0) to (10,0) ends at
    // (9.75,0).
    x1 -= x1 > x0 ? 0.25f : (x1 < x0 ? -0.25f : 0.f);
    y1 -= y1 > y0 ? 0.25f : (y1 < y0 ? -0.25f : 0.f);
}

} // namespace

void IVRender2DIV::SetPixel(int x, int y)
{
    // Takes the pen's colour but does not ask whether the pen is enabled.
    SetBatch(Batch::Points);
    if (m_coloured) {
        IVVertexPC v{{float(x), float(y), 0.f}, {}};
        const uint32_t c = PackColorRGBA(m_attributes.penColor);
        for (int k = 0; k < 4; ++k)
            v.colour[k] = uint8_t(c >> (8 * k));
        m_coloured->AddPoint(v);
    }
}

void IVRender2DIV::Line(int x1, int y1, int x2, int y2)
{
    // Both ends move up and left by an eighth of a pixel, and the far end is not pulled back as in
    // Polyline. Joining is on, so consecutive calls that meet form one dashed or wide line.
    if (m_attributes.penEnabled)
        Segment(x1 - 0.125f, y1 - 0.125f, x2 - 0.125f, y2 - 0.125f, true);
}

void IVRender2DIV::Polyline(const POINT* points, int count)
{
    if (!m_attributes.penEnabled || !points)
        return;
    // Each start is the exact point while the previous end was pulled back by 0.25 at most, which
    // is still near enough for the dashes to run on. Fewer than two points draw nothing.
    for (int i = 1; i < count; ++i) {
        const float x0 = float(points[i - 1].x), y0 = float(points[i - 1].y);
        float x1 = float(points[i].x), y1 = float(points[i].y);
        if (m_attributes.penWidth <= 1)
            PullBack(x0, y0, x1, y1);
        Segment(x0, y0, x1, y1, true);
    }
}

void IVRender2DIV::Rectangle(int left, int top, int right, int bottom)
{
    Reset(Batch::Triangles);
    // The right and bottom are exclusive: 0 to 10 covers 0 to 9.
    const float l = float(left), t = float(top), r = float(right - 1), b = float(bottom - 1);
    if (m_attributes.brushEnabled && m_coloured) {
        AddFilledTriangle(*m_coloured, l, t, r, t, r, b, BrushColour());
        AddFilledTriangle(*m_coloured, l, t, r, b, l, b, BrushColour());
    }
    if (!m_attributes.penEnabled)
        return;
    const int w = m_attributes.penWidth;
    if (w <= 1) {
        Segment(l, t, l, b + 0.5f, false);
        Segment(r, t, r, b + 0.5f, false);
        Segment(l, t, r + 0.5f, t, false);
        Segment(l, b, r + 0.5f, b, false);
        return;
    }
    // The sides stop where the top and bottom bars begin, so no corner is blended twice with a
    // translucent pen. For 10 to 20 at width 3, h is 1 and h2 is 2: the sides run from 12 to 18
    // after truncation, the top bar covers 9 to 12 and the bottom bar 18 to 21.
    const float h = float(w / 2), h2 = float(w - w / 2);
    Segment(l + 0.5f, t + 0.5f + h2, l + 0.5f, b + 0.5f - h, false);
    Segment(r + 0.5f, t + 0.5f + h2, r + 0.5f, b + 0.5f - h, false);
    Segment(l - h + 0.5f, t + 0.5f, r + h2 + 0.5f, t + 0.5f, false);
    Segment(l - h + 0.5f, b + 0.5f, r + h2 + 0.5f, b + 0.5f, false);
}

void IVRender2DIV::Triangle(const POINT& p1, const POINT& p2, const POINT& p3)
{
    SetBatch(Batch::Triangles);
    if (m_attributes.brushEnabled && m_coloured)
        AddFilledTriangle(*m_coloured, float(p1.x), float(p1.y), float(p2.x), float(p2.y), float(p3.x), float(p3.y),
                          BrushColour());
    if (!m_attributes.penEnabled)
        return;
    // The last edge ends at p3, where the second one ended, so the segment code turns it round and
    // continues the pattern from there.
    const POINT* pairs[3][2] = {{&p1, &p2}, {&p1, &p3}, {&p2, &p3}};
    for (const auto& pair : pairs) {
        const float x0 = float(pair[0]->x), y0 = float(pair[0]->y);
        float x1 = float(pair[1]->x), y1 = float(pair[1]->y);
        if (m_attributes.penWidth <= 1)
            PullBack(x0, y0, x1, y1);
        Segment(x0, y0, x1, y1, true);
    }
}

void IVRender2DIV::Quad(const POINT& p1, const POINT& p2, const POINT& p3, const POINT& p4)
{
    SetBatch(Batch::Triangles);
    if (m_attributes.brushEnabled && m_coloured) {
        // Split along the p1-p3 diagonal, so the fill matches the outline only when that diagonal
        // lies inside the quad.
        AddFilledTriangle(*m_coloured, float(p1.x), float(p1.y), float(p2.x), float(p2.y), float(p3.x), float(p3.y),
                          BrushColour());
        AddFilledTriangle(*m_coloured, float(p1.x), float(p1.y), float(p3.x), float(p3.y), float(p4.x), float(p4.y),
                          BrushColour());
    }
    if (!m_attributes.penEnabled)
        return;
    const POINT* ring[5] = {&p1, &p2, &p3, &p4, &p1};
    for (int i = 0; i < 4; ++i) {
        const float x0 = float(ring[i]->x), y0 = float(ring[i]->y);
        float x1 = float(ring[i + 1]->x), y1 = float(ring[i + 1]->y);
        if (m_attributes.penWidth <= 1)
            PullBack(x0, y0, x1, y1);
        Segment(x0, y0, x1, y1, true);
    }
}

void IVRender2DIV::Polygon(const POINT* points, int count)
{
    if (!points || count < 1)
        return;
    if (m_attributes.brushEnabled) {
        // Reset and not SetBatch, because a Direct stream that has been ended must not be used
        // again; the outline below needs its own for the same reason.
        Reset(Batch::Direct);
        if (m_coloured) {
            // The fill is made of horizontal lines, so this stream is begun for lines whatever the
            // pen's width.
            m_coloured->BeginLines();
            AddScanlineFill(*m_coloured, points, count, BrushColour(), 0, 0, SurfaceClip());
            m_coloured->End();
        }
    }
    if (m_attributes.penEnabled) {
        Reset(Batch::Direct);
        if (m_coloured) {
            if (m_attributes.penWidth <= 1)
                m_coloured->BeginLines();
            else
                m_coloured->BeginTriangles();
            AddClosedOutline(*m_coloured, m_line, CurrentPen(), points, count, SurfaceClip());
            m_coloured->End();
        }
    }
    // The stream has already been ended, so it is dropped here and the next shape opens a new one.
    LeaveBatch();
}

void IVRender2DIV::Ellipse(int left, int top, int right, int bottom)
{
    Reset(Batch::Triangles);
    // For 0 to 10 the centre and the radius are both 4.25, so the shape spans 0 to 8.5.
    const float cx = (left + right - 1.5f) / 2, cy = (top + bottom - 1.5f) / 2;
    const float rx = (right - 1.5f - left) / 2, ry = (bottom - 1.5f - top) / 2;
    if (m_attributes.brushEnabled && m_coloured) {
        const uint32_t c = BrushColour();
        for (int i = 0; i < 16; ++i) {
            const float a = kTwoPi * i / 64, a2 = kTwoPi * (i + 1) / 64;
            const float x = rx * std::cos(a), y = ry * std::sin(a), x2 = rx * std::cos(a2), y2 = ry * std::sin(a2);
            // One quarter turn is computed and mirrored into the four quadrants: bit 0 of q flips
            // x and bit 1 flips y. A single flip reverses the winding, which AddFilledTriangle
            // puts right.
            for (int q = 0; q < 4; ++q) {
                const float sx = (q & 1) ? -1.f : 1.f, sy = (q & 2) ? -1.f : 1.f;
                AddFilledTriangle(*m_coloured, cx, cy, cx + sx * x, cy + sy * y, cx + sx * x2, cy + sy * y2, c);
            }
        }
    }
    if (!m_attributes.penEnabled)
        return;
    // The outline goes round in one direction instead of by quadrants, so each step starts where
    // the last ended and can continue it.
    for (int i = 0; i < 64; ++i) {
        const float a = kTwoPi * i / 64, a2 = kTwoPi * (i + 1) / 64;
        Segment(cx + rx * std::cos(a), cy + ry * std::sin(a), cx + rx * std::cos(a2), cy + ry * std::sin(a2), true);
    }
}

void IVRender2DIV::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    Reset(Batch::Triangles);
    const float rx = (cornerWidth - 1) / 2.f, ry = (cornerHeight - 1) / 2.f;
    const float l = float(left), t = float(top);
    const float xl = l + rx, yt = t + ry, xr = right - 0.5f, yb = bottom - 0.5f;
    const float xr2 = xr - rx, yb2 = yb - ry;
    // Corner centres of the steps 0-15, 16-31, 32-47, 48-63.
    const float centres[4][2] = {{xr2, yb2}, {xl, yb2}, {xl, yt}, {xr2, yt}};
    // Step 0 points right and angles grow downwards on the screen, so steps 0 to 15 belong to the
    // bottom right corner.
    auto at = [&](int i, float& x, float& y) {
        const int corner = (i / 16) & 3;
        const float a = kTwoPi * float(i) / 64;
        x = centres[corner][0] + rx * std::cos(a);
        y = centres[corner][1] + ry * std::sin(a);
    };
    if (m_attributes.brushEnabled && m_coloured) {
        const uint32_t c = BrushColour();
        auto box = [&](float x0, float y0, float x1, float y1) {
            AddFilledTriangle(*m_coloured, x0, y0, x1, y0, x1, y1, c);
            AddFilledTriangle(*m_coloured, x0, y0, x1, y1, x0, y1, c);
        };
        // A full-width middle band plus a top and a bottom band between the corners; the four
        // quarter fans fill what is left without overlapping them.
        box(l, yt, xr, yb2);
        box(xl, t, xr2, yt);
        box(xl, yb2, xr2, yb);
        for (int i = 0; i < 64; ++i) {
            const int corner = i / 16;
            float x0, y0;
            at(i, x0, y0);
            // The step's far end about the same corner's centre.
            const float a2 = kTwoPi * float(i + 1) / 64;
            // Calling at(i + 1) would not do: at step 15 it would jump to the centre of the next
            // corner and draw a sliver across the bottom.
            const float x1 = centres[corner][0] + rx * std::cos(a2), y1 = centres[corner][1] + ry * std::sin(a2);
            AddFilledTriangle(*m_coloured, centres[corner][0], centres[corner][1], x0, y0, x1, y1, c);
        }
    }
    if (!m_attributes.penEnabled)
        return;
    Segment(l, yt, l, yb2 + 1, true);
    Segment(xr, yt, xr, yb2 + 1, true);
    Segment(xl, t, xr2 + 1, t, true);
    Segment(xl, yb, xr2 + 1, yb, true);
    for (int i = 0; i < 64; ++i) {
        const int corner = i / 16;
        float x0, y0;
        at(i, x0, y0);
        const float a2 = kTwoPi * float(i + 1) / 64;
        Segment(x0, y0, centres[corner][0] + rx * std::cos(a2), centres[corner][1] + ry * std::sin(a2), true);
    }
}

// kind 0 arc, 1 pie, 2 chord.
void IVRender2DIV::Arcs(int l, int t, int r, int b, int x3, int y3, int x4, int y4, int kind)
{
    const float cx = (l + r - 1.5f) / 2, cy = (t + b - 1.5f) / 2;
    const float rx = (r - 1.5f - l) / 2, ry = (b - 1.5f - t) / 2;
    // The direction of a point from the centre as a fraction of a turn, from 0 to 1. Its distance
    // does not matter, so the two points need not lie on the ellipse.
    auto turn = [&](int x, int y) {
        float f = std::atan2(float(y) - cy, float(x) - cx) / kTwoPi;
        return f < 0 ? f + 1.f : f;
    };
    const float start = turn(x3, y3), end = turn(x4, y4);
    // The arc runs from start towards smaller fractions, which is counterclockwise on the screen.
    // Start 0.25 and end 0.5 give -0.25, wrapped to 0.75; equal directions give a full turn.
    float total = start - end;
    if (total <= 0)
        total += 1.f;
    // Whole steps of 1/64 turn towards smaller angles, the last one partial; at most 64.
    std::vector<float> angles{start};
    for (int step = 1; step <= 64; ++step) {
        const float run = float(step) / 64;
        // A total of 0.1 is 6.4 steps: six whole ones, then a seventh cut to end exactly at start
        // - total. The list therefore holds at least two angles.
        if (run >= total || step == 64) {
            angles.push_back(start - total);
            break;
        }
        angles.push_back(start - run);
    }
    std::vector<float> xs, ys;
    for (float f : angles) {
        xs.push_back(cx + rx * std::cos(kTwoPi * f));
        ys.push_back(cy + ry * std::sin(kTwoPi * f));
    }
    const size_t n = xs.size();
    // A plain arc has no inside, so it skips the fill and goes on in whatever batch the pen uses.
    if (kind != 0) {
        Reset(Batch::Triangles);
        if (m_attributes.brushEnabled && m_coloured) {
            const uint32_t c = BrushColour();
            // The fan starts from the centre for a pie and from the arc's first point for a chord,
            // whose first triangle then has no area.
            const float fx = kind == 1 ? cx : xs[0], fy = kind == 1 ? cy : ys[0];
            for (size_t i = 0; i + 1 < n; ++i)
                AddFilledTriangle(*m_coloured, fx, fy, xs[i], ys[i], xs[i + 1], ys[i + 1], c);
        }
    }
    if (!m_attributes.penEnabled)
        return;
    for (size_t i = 0; i + 1 < n; ++i)
        Segment(xs[i], ys[i], xs[i + 1], ys[i + 1], true);
    if (kind == 1) {
        Segment(xs[0], ys[0], cx, cy, true);
        Segment(xs[n - 1], ys[n - 1], cx, cy, true);
    } else if (kind == 2) {
        Segment(xs[n - 1], ys[n - 1], xs[0], ys[0], true);
    }
}

void IVRender2DIV::Pie(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    Arcs(l, t, r, b, x3, y3, x4, y4, 1);
}

void IVRender2DIV::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    Arcs(l, t, r, b, x3, y3, x4, y4, 0);
}

void IVRender2DIV::Chord(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    Arcs(l, t, r, b, x3, y3, x4, y4, 2);
}

// Halves the curve until a piece is nearly straight, then draws its chord. p holds four control
// points as x, y pairs.
void IVRender2DIV::BezierPiece(const float p[8], int depth)
{
    const float chord = std::fabs(p[6] - p[0]) + std::fabs(p[7] - p[1]);
    // The second differences of the control points, which are zero when the points are evenly
    // spaced on a straight line.
    const float bend = std::fabs(p[6] + p[2] - 2 * p[4]) + std::fabs(p[7] + p[3] - 2 * p[5]) +
                       std::fabs(p[0] + p[4] - 2 * p[2]) + std::fabs(p[1] + p[5] - 2 * p[3]);
    const bool flat = chord < 1 || chord / 100 >= bend;
    // Three halvings are forced, because a curve that ends where it starts has no chord and would
    // otherwise vanish as flat. Stopping at depth 11 limits one curve to 2048 segments.
    if (depth > 10 || (depth >= 3 && flat)) {
        Segment(p[0], p[1], p[6], p[7], true);
        return;
    }
    float left[8], right[8];
    for (int k = 0; k < 2; ++k) {
        // Repeated midpoints split the curve exactly. Controls 0, 0, 8, 8 give p01 0, p12 4, p23
        // 8, then a 2, b 6, m 4: the halves are 0, 0, 2, 4 and 4, 6, 8, 8.
        const float p01 = (p[k] + p[2 + k]) / 2, p12 = (p[2 + k] + p[4 + k]) / 2, p23 = (p[4 + k] + p[6 + k]) / 2;
        const float a = (p01 + p12) / 2, b = (p12 + p23) / 2, m = (a + b) / 2;
        left[k] = p[k], left[2 + k] = p01, left[4 + k] = a, left[6 + k] = m;
        right[k] = m, right[2 + k] = b, right[4 + k] = p23, right[6 + k] = p[6 + k];
    }
    // The left half goes first so that segments come out in order along the curve and the dashes
    // run on.
    BezierPiece(left, depth + 1);
    BezierPiece(right, depth + 1);
}

void IVRender2DIV::Bezier(const POINT points[4])
{
    if (!m_attributes.penEnabled || !points)
        return;
    const float p[8] = {float(points[0].x), float(points[0].y), float(points[1].x), float(points[1].y),
                        float(points[2].x), float(points[2].y), float(points[3].x), float(points[3].y)};
    BezierPiece(p, 0);
}

void IVRender2DIV::PolyBezier(const POINT* points, int count)
{
    if (!points)
        return;
    // Neighbouring curves share an end point, so 7 points make two curves, from points 0 and 3.
    // Points left over at the end are not drawn.
    for (int i = 0; i + 3 < count; i += 3)
        Bezier(points + i);
}
