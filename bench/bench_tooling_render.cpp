// The tooling module's drawing on Mesa at 1280 x 800: the parting surfaces of a field of 50
// surfaces (0.5, 1 and 4 M triangles in all) and a part's draft colouring with its edges
// (a torus of the same sizes), and the colouring alone of a see-through part (no edges).
// Before timing, a frame of the cached surfaces is checked against one of a freshly made
// renderer (the same pixels) and against a plain OpenGL draw of the same triangles (the
// same covered pixels). Then frames without changes beside that plain draw, interleaved,
// medians in milliseconds; the first frame (every stream filled) is reported beside them,
// and the time per triangle. The draft frame with edges is also timed beside a plain draw
// of the same triangles and of the same edges, each edge once from one index buffer in one
// call: the bound of Mesa's line rasteriser. Frames are timed by the clock: Mesa rasterises
// on threads of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "tooling/design/render/ToolingModeRenderer.h"

#include "PlainGlPeer.h"
#include "StlBenchMeshes.h"

namespace {

using ToolingDesign::ToolingColours;
using ToolingDesign::ToolingModeRenderer;
using ToolingDesign::ToolingScene;

constexpr int kFrameW = 1280, kFrameH = 800;
constexpr int kSurfaces = 50, kTileColumns = 10; // 10 x 5 tiles of surfaces
constexpr double kTile = 1e6; // field units across a tile

benchgl::Rig& TheGl()
{
    static benchgl::Rig rig(kFrameW, kFrameH);
    return rig;
}

// The scene's extent onto the window through the view matrix (the renderer sets the world
// matrix of a part itself), inside the depth range.
void Place(IVRender* render, double across, double centreX, double centreY)
{
    const float s = float(760.0 / across);
    const float view[16] = {
        s, 0, 0, float(kFrameW / 2.0 - s * centreX), 0, s, 0, float(kFrameH / 2.0 - s * centreY), 0, 0, 1e-7f, 0.5f, 0,
        0, 0, 1};
    render->SetViewMatrix(view);
}

// Height of the field at (x, y): a wave, so that the light shows the surfaces' slopes.
int32_t Wave(double x, double y)
{
    return int32_t(std::lround(5e4 * std::sin(x * 3e-5) * std::cos(y * 2e-5)));
}

// 50 surfaces of a g x g grid of quads each, on tiles of their own of the lower half-field.
struct TiledField {
    explicit TiledField(int64_t triangles)
    {
        const int g = std::max(1, int(std::lround(std::sqrt(double(triangles) / (2.0 * kSurfaces)))));
        M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
        const double step = kTile / g;
        std::vector<uint32_t> grid(size_t(g + 1) * size_t(g + 1));
        for (int s = 0; s < kSurfaces; ++s) {
            MtlPartingSurface& surface = root.RootPartingSurfaces().Append();
            surface.lowerSide = lower.SingleSurfaces().AddSide();
            const double ox = (s % kTileColumns) * kTile * 1.1, oy = (s / kTileColumns) * kTile * 1.1;
            for (int i = 0; i <= g; ++i)
                for (int j = 0; j <= g; ++j)
                    grid[size_t(i) * size_t(g + 1) + size_t(j)] =
                        lower.FindOrAddPoint(int32_t(ox + i * step), int32_t(oy + j * step), 0, 0);
            const auto at = [&](int i, int j) { return grid[size_t(i) * size_t(g + 1) + size_t(j)]; };
            const auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
                M2dFieldTriangle t;
                t.corners[0] = a;
                t.corners[1] = b;
                t.corners[2] = c;
                M2dFieldZData heights;
                for (int k = 0; k < 3; ++k) {
                    const M2dFieldPoint& p = lower.Point(t.corners[k]);
                    heights.z[k] = Wave(p.GetX(), p.GetY());
                }
                heights.origin = 2;
                t.zdata.Insert(heights);
                surface.lowerSide->Triangles().push_back(t);
            };
            surface.lowerSide->Triangles().reserve(size_t(2) * size_t(g) * size_t(g));
            for (int i = 0; i < g; ++i)
                for (int j = 0; j < g; ++j) {
                    add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                    add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
                }
            count += int64_t(surface.lowerSide->Triangles().size());
        }
        root.RootPartingSurfaces().SelectByNumber(1);
    }
    M2dField root;
    int64_t count = 0;
};

// A vertex stream that keeps what it is given, for the plain program's buffer.
class Collect : public IIVVertexStream<IVVertexPN> {
public:
    explicit Collect(std::vector<float>& out) : m_out(out) {}
    bool HasData() override { return !m_out.empty(); }
    void Clear() override { m_out.clear(); }
    void Render() override {}
    void BeginTriangles() override {}
    void BeginLines() override {}
    void BeginPoints() override {}
    void End() override {}
    void AddTriangle(const IVVertexPN& a, const IVVertexPN& b, const IVVertexPN& c) override
    {
        for (const IVVertexPN* v : {&a, &b, &c})
            m_out.insert(m_out.end(),
                         {v->position[0], v->position[1], v->position[2], v->normal[0], v->normal[1], v->normal[2]});
    }
    void AddLine(const IVVertexPN&, const IVVertexPN&) override {}
    void AddPoint(const IVVertexPN&) override {}

private:
    std::vector<float>& m_out;
};

ToolingColours Colours()
{
    ToolingColours c;
    c.planeActive = 0x0000FF00;
    c.planeNormal = 0x0000FFFF;
    c.lineActive = c.lineNormal = c.lineSelected = 0x000000FF;
    c.draftSelectable = 0x00007FFF;
    return c;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0. : v[v.size() / 2];
}

// The covered pixels of two frames agree (a twentieth may differ on edges), and some are.
bool SameCover(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int lit = 0, differ = 0;
    for (int y = 7; y < kFrameH; y += 13)
        for (int x = 5; x < kFrameW; x += 17) {
            const size_t at = (size_t(y) * kFrameW + size_t(x)) * 4;
            const bool inA = a[at] || a[at + 1] || a[at + 2], inB = b[at] || b[at + 1] || b[at + 2];
            lit += inA || inB;
            differ += inA != inB;
        }
    return lit > 0 && differ * 20 <= lit;
}

struct Frames {
    double firstMs = 0;
    std::vector<double> ownMs, peerMs, linesMs;
};

// The unique edges of a mesh (an edge two triangles share once) as positions and 32-bit
// indices, drawn unlit in one colour with one glDrawElements after the triangles.
class PlainGlEdges {
public:
    explicit PlainGlEdges(MStlBase& mesh)
    {
        std::unordered_map<const MStlPoint*, uint32_t> index;
        std::vector<float> positions;
        std::vector<uint32_t> lines;
        const auto at = [&](const MStlPoint* p) {
            auto [it, added] = index.try_emplace(p, uint32_t(index.size()));
            if (added)
                positions.insert(positions.end(), {float(p->x), float(p->y), float(p->z)});
            return it->second;
        };
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            if (!t->IsVisible())
                return;
            for (int k = 0; k < 3; ++k) {
                const MStlTriangle* n = t->GetNeighbourAcrossEdge(k, false);
                if (n && n < t && n->IsVisible())
                    continue;
                lines.push_back(at(t->points[k]));
                lines.push_back(at(t->points[(k + 1) % 3]));
            }
        });
        m_count = GLsizei(lines.size());
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        gl.GenBuffers(2, m_names);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, m_names[0]);
        gl.BufferData(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(positions.size() * sizeof(float)), positions.data(),
                      GL_STATIC_DRAW_ARB);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, m_names[1]);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(lines.size() * sizeof(uint32_t)), lines.data(),
                      GL_STATIC_DRAW_ARB);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    ~PlainGlEdges() { OGLBufferObjects().DeleteBuffers(2, m_names); }
    PlainGlEdges(const PlainGlEdges&) = delete;
    PlainGlEdges& operator=(const PlainGlEdges&) = delete;

    void Draw() const
    {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glColor3f(0.75f, 0.75f, 0.75f);
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, m_names[0]);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, m_names[1]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 3 * sizeof(float), nullptr);
        glDrawElements(GL_LINES, m_count, GL_UNSIGNED_INT, nullptr);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        glPopClientAttrib();
        glPopAttrib();
    }

private:
    GLuint m_names[2] = {0, 0};
    GLsizei m_count = 0;
};

// The renderer's frames of the scene beside the plain program's draw of `bytes`, checked
// first; false (with the reason) when a check fails.
bool RunFrames(benchmark::State& state, const ToolingScene& scene, const std::vector<float>& bytes, Frames& out,
               const PlainGlEdges* edges = nullptr)
{
    using Clock = std::chrono::steady_clock;
    benchgl::Rig& gl = TheGl();
    CorvanCore::FixedRenderingContext context;
    context.renderer = gl.render;
    std::vector<uint8_t> fresh, cached, theirs;
    auto renderer = std::make_unique<ToolingModeRenderer>();
    const auto frame = [&](ToolingModeRenderer& r, std::vector<uint8_t>& pixels) {
        gl.Clear();
        r.Draw(&context, scene, Colours());
        gl.Finish(pixels);
    };
    const auto t0 = Clock::now();
    frame(*renderer, fresh);
    out.firstMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    frame(*renderer, cached);
    if (cached != fresh) {
        state.SkipWithError("a frame of the cached streams differs from a freshly built one");
        return false;
    }
    const benchgl::PlainGlPeer peer(bytes);
    gl.Clear();
    peer.Draw();
    gl.Finish(theirs);
    if (!SameCover(cached, theirs)) {
        state.SkipWithError("the renderer's picture does not cover the plain program's");
        return false;
    }
    for (auto _ : state) {
        const auto a = Clock::now();
        frame(*renderer, cached);
        const auto b = Clock::now();
        gl.Clear();
        peer.Draw();
        gl.Finish(theirs);
        const auto c = Clock::now();
        out.ownMs.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        out.peerMs.push_back(std::chrono::duration<double, std::milli>(c - b).count());
        if (edges) {
            gl.Clear();
            peer.Draw();
            edges->Draw();
            gl.Finish(theirs);
            out.linesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - c).count());
        }
    }
    return true;
}

void Report(benchmark::State& state, const Frames& f, int64_t triangles)
{
    const double own = Median(f.ownMs), peer = Median(f.peerMs);
    state.counters["first_frame_ms"] = f.firstMs;
    state.counters["frame_ms"] = own;
    state.counters["plain_gl_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? own / peer : 0.;
    state.counters["ns/triangle"] = triangles > 0 ? own * 1e6 / double(triangles) : 0.;
    if (!f.linesMs.empty()) {
        const double lines = Median(f.linesMs);
        state.counters["plain_gl_edges_ms"] = lines;
        state.counters["ratio_to_edges"] = lines > 0 ? own / lines : 0.;
    }
}

void BM_PartingSurfaces(benchmark::State& state)
{
    benchgl::Rig& gl = TheGl();
    if (!gl.render) {
        state.SkipWithError("no OpenGL back-end on Mesa");
        return;
    }
    static std::map<int64_t, std::unique_ptr<TiledField>> fields;
    fields.clear(); // one field at a time
    TiledField& field = *(fields[state.range(0)] = std::make_unique<TiledField>(state.range(0)));
    Place(gl.render, kTileColumns * kTile * 1.1, kTileColumns * kTile * 0.55, 5 * kTile * 0.55);
    ToolingScene scene;
    scene.stage = 1;
    scene.field = &field.root;
    scene.surfaceDisplay = 2;
    scene.borderDisplay = 0;
    std::vector<float> bytes;
    Collect collect(bytes);
    for (MtlPartingSurface& s : field.root.RootPartingSurfaces().Surfaces())
        ToolingModeRenderer::FillSurfaceContainer(collect, s);
    Frames frames;
    if (RunFrames(state, scene, bytes, frames))
        Report(state, frames, field.count);
    state.counters["triangles"] = double(field.count);
}

void DraftFrames(benchmark::State& state, bool seeThrough)
{
    benchgl::Rig& gl = TheGl();
    if (!gl.render) {
        state.SkipWithError("no OpenGL back-end on Mesa");
        return;
    }
    auto* mesh = new MStlBase();
    benchmeshes::Build(*mesh, benchmeshes::TorusSoup(state.range(0), false));
    const int64_t triangles = int64_t(mesh->CountTriangles());
    CorvanCore::Part part(mesh);
    // The torus (about ±7e6 across, ±2e6 deep).
    Place(gl.render, 14.2e6, 0, 0);
    ToolingScene scene;
    scene.stage = ToolingModeRenderer::kDraftStage;
    scene.part = &part;
    scene.materialColour = 0x00BFBFBF;
    // A see-through part's frame has no edges.
    scene.transparent = seeThrough;
    std::vector<float> bytes;
    bytes.reserve(size_t(triangles) * 18);
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            bytes.insert(bytes.end(), {float(t->points[k]->x), float(t->points[k]->y), float(t->points[k]->z),
                                       t->normal[0], t->normal[1], t->normal[2]});
    });
    std::unique_ptr<PlainGlEdges> edges;
    if (!seeThrough)
        edges = std::make_unique<PlainGlEdges>(*mesh);
    Frames frames;
    if (RunFrames(state, scene, bytes, frames, edges.get()))
        Report(state, frames, triangles);
    state.counters["triangles"] = double(triangles);
}

void BM_DraftColouring(benchmark::State& state) { DraftFrames(state, false); }
void BM_DraftColouringSeeThrough(benchmark::State& state) { DraftFrames(state, true); }

} // namespace

#define SIZES ->Arg(1 << 19)->Arg(1 << 20)->Arg(4 << 20)->Iterations(9)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PartingSurfaces) SIZES;
BENCHMARK(BM_DraftColouring) SIZES;
BENCHMARK(BM_DraftColouringSeeThrough) SIZES;
