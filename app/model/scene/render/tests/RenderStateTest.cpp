// Model-matrix scopes, clip-plane states and snapshots, triangle flag snapshots and point
// markers, read back from a recording renderer.
#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "RecordingRenderer.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"

using namespace CorvanCore;

namespace {

// Compares exactly, without tolerance, so the matrix must hold plain ones and zeros and not the
// result of some arithmetic.
bool IsIdentity(const D3DMATRIX& m)
{
    const float* f = &m.m[0][0];
    // The diagonal of a 4 x 4 matrix laid out flat sits at 0, 5, 10 and 15, the indices divisible
    // by 5.
    for (int i = 0; i < 16; ++i)
        if (f[i] != ((i % 5 == 0) ? 1.f : 0.f))
            return false;
    return true;
}

TEST(RenderState, ModelMatrixScopeLoadsTheTransformationAndLeavesIdentity)
{
    scenetest::RecordingBackEnd backEnd;
    FixedRenderingContext context;
    context.renderer = backEnd.renderer;
    // A scale by 2, so that the world matrix is not the identity when the scope starts; finding
    // the identity after it then says something.
    float before[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    backEnd.renderer->SetWorldMatrix(before);
    MMTransformMatrix move;
    move.SetTranslation(MMPoint3d<double>(10, 20, 30));
    {
        ScopedModelMatrix scope(&context, move);
        // Points into the renderer's own matrix, so the later reads through w see each new load
        // without fetching it again.
        const float* w = &backEnd.renderer->world.m[0][0];
        // Row by row: the translation in the last column of the first three rows.
        EXPECT_EQ(w[3], 10.f);
        EXPECT_EQ(w[7], 20.f);
        EXPECT_EQ(w[11], 30.f);
        // Plays a draw call that loads its own matrix inside the scope. It leaves 0 in w[3], so
        // the 10 read next can only come from Reapply.
        backEnd.renderer->SetWorldMatrix(before);
        scope.Reapply();
        EXPECT_EQ(w[3], 10.f);
    }
    // The end of the scope does not bring back the scale that was loaded before it; code that
    // needs its own matrix afterwards must load it again.
    EXPECT_TRUE(IsIdentity(backEnd.renderer->world));
    // Without a renderer (the overlay pass) nothing happens.
    FixedRenderingContext overlay;
    ScopedModelMatrix none(&overlay, move);
}

TEST(RenderState, ClipPlanesWithoutBitsStayAsOthersLeftThem)
{
    scenetest::RecordingBackEnd backEnd;
    IVRender* r = backEnd.renderer;
    ClipPlaneState state;
    InitClipPlaneState(state, r);
    ASSERT_EQ(state.GetCount(), 6);
    state.SetPlane(1, 0, 0, 1, -5);
    state.Enable(1, true);
    state.SetPlane(3, 1, 0, 0, 2); // defined, off
    state.Enable(4, true);         // enabled without coefficients from the state: no bit
    EXPECT_TRUE(state.IsSet(1));
    // The renderer does have plane 4 switched on by now, but the state keeps a bit only for planes
    // whose coefficients went through SetPlane.
    EXPECT_FALSE(state.IsSet(4));
    // An index past the six planes is answered with false.
    EXPECT_FALSE(state.IsSet(9));

    // Works through the bits: plane 1 has one and goes off, plane 4 has none and stays on.
    state.EnableAll(false);
    EXPECT_FALSE(r->IsClipPlaneEnabled(1));
    EXPECT_TRUE(r->IsClipPlaneEnabled(4));
    state.Enable(4, false); // no bit: off is refused
    EXPECT_TRUE(r->IsClipPlaneEnabled(4));

    state.Enable(1, true);
    {
        // Takes its snapshot at construction, with plane 1 on and plane 3 defined but off, then
        // switches the planes with a bit off.
        ScopedClipPlanes scope(&state, false);
        EXPECT_FALSE(r->IsClipPlaneEnabled(1));
        EXPECT_FALSE(r->IsClipPlaneEnabled(3));
        // Changes inside the scope are undone at its end.
        state.SetPlane(2, 0, 1, 0, 0);
        state.Enable(2, true);
        state.SetPlane(1, 9, 9, 9, 9);
        // Drops the bit of a plane that was in the snapshot, the reverse of plane 2, which gains
        // one. The end of the scope has to undo both.
        state.Remove(3);
    }
    EXPECT_TRUE(r->IsClipPlaneEnabled(1));
    EXPECT_FALSE(r->IsClipPlaneEnabled(3));
    EXPECT_TRUE(state.IsSet(3));
    EXPECT_FALSE(state.IsSet(2));
    EXPECT_FALSE(r->IsClipPlaneEnabled(2));
    EXPECT_TRUE(r->IsClipPlaneEnabled(4)); // never saved, never touched
    // The coefficients are restored along with the switches: the four nines written inside the
    // scope must be gone from the renderer too.
    std::array<float, 4> c{};
    r->GetClipPlane(1, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c, (std::array<float, 4>{0, 0, 1, -5}));

    // Forgets the bits and also switches the planes off in the renderer, while the six slots stay
    // until FreeClipPlaneState.
    state.Reset();
    EXPECT_FALSE(state.IsSet(1));
    EXPECT_FALSE(r->IsClipPlaneEnabled(1));
    FreeClipPlaneState(state);
    EXPECT_EQ(state.GetCount(), 0);
    // A state bound to no renderer stays empty and ignores everything.
    ClipPlaneState empty;
    InitClipPlaneState(empty, nullptr);
    empty.SetPlane(0, 1, 1, 1, 1);
    ScopedClipPlanes nothing(&empty, true);
    EXPECT_EQ(empty.GetCount(), 0);
}

MStlTriangle* AddTriangle(MStlBase& mesh, int32_t x)
{
    return mesh.AddTriangle(mesh.AddPoint(x, 0, 0), mesh.AddPoint(x + 10, 0, 0), mesh.AddPoint(x, 10, 0));
}

TEST(RenderState, TriangleFlagSnapshotPutsBothBytesBack)
{
    MStlBase mesh;
    std::vector<MStlTriangle*> triangles;
    for (int i = 0; i < 3; ++i) {
        triangles.push_back(AddTriangle(mesh, i * 100));
        // The values differ by triangle and by byte, 1 and 0x10, then 2 and 0x20, then 3 and 0x30,
        // so a mix-up between triangles or between the two bytes would show.
        triangles.back()->attributes[2] = uint8_t(i + 1);
        triangles.back()->attributes[3] = uint8_t(0x10 * (i + 1));
    }
    {
        // Lives only for this block; its destruction writes the bytes back, which is why the
        // checks stand after the closing brace.
        TriangleFlagSnapshotHolder snapshot = std::make_unique<TriangleFlagSnapshot>(&mesh);
        for (MStlTriangle* t : triangles) {
            t->attributes[2] = 0xEE;
            t->attributes[3] = 0xEE;
            t->attributes[1] ^= 0x01; // other bytes are not the snapshot's
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(triangles[size_t(i)]->attributes[2], i + 1);
        EXPECT_EQ(triangles[size_t(i)]->attributes[3], 0x10 * (i + 1));
        // The flip made during the snapshot's life must survive, so a snapshot that saved the
        // whole attribute array would fail here.
        EXPECT_EQ(triangles[size_t(i)]->attributes[1] & 0x01, 0x01);
    }
}

TEST(RenderState, PointMarkersOnlyAtLoosePoints)
{
    scenetest::RecordingBackEnd backEnd;
    FixedRenderingContext context;
    context.renderer = backEnd.renderer;
    const float red[4] = {1, 0, 0, 1};
    MStlBase mesh;
    AddTriangle(mesh, 0);
    DrawMeshPointMarkers(&context, &mesh, red);
    // All three points belong to the triangle, so there is nothing to mark, yet a line batch is
    // still opened and the material still set.
    ASSERT_EQ(backEnd.log.batches.size(), 1u);
    EXPECT_EQ(backEnd.log.batches[0].kind, 'l');
    EXPECT_TRUE(backEnd.log.batches[0].vertices.empty());
    EXPECT_FLOAT_EQ(backEnd.renderer->frontMaterial.diffuse.r, 1.f);
    EXPECT_FLOAT_EQ(backEnd.renderer->frontMaterial.diffuse.g, 0.f);

    backEnd.log.Clear();
    mesh.AddPoint(1000, 2000, 3000, true);
    MStlPoint* kept = mesh.AddPoint(-5000, 0, 0, true);
    // This flag changes the marker: the point gets three long axis lines in place of the pyramid.
    kept->flags |= 0x80;
    DrawMeshPointMarkers(&context, &mesh, red);
    ASSERT_EQ(backEnd.log.batches.size(), 1u);
    const auto& v = backEnd.log.batches[0].vertices;
    // Two vertices a segment: eight segments for the plain loose point and three for the flagged
    // one, 22 vertices in all. The triangle's corners add none.
    ASSERT_EQ(v.size(), 2u * (8 + 3));
    // Find each marker by its first segment: the pyramid's apex, the axes' x ends.
    auto at = [&](size_t i) { return std::array<float, 3>{v[i].position[0], v[i].position[1], v[i].position[2]}; };
    std::vector<std::array<float, 3>> points;
    for (size_t i = 0; i < v.size(); ++i)
        points.push_back(at(i));
    auto has = [&](std::array<float, 3> p) { return std::find(points.begin(), points.end(), p) != points.end(); };
    // The plain marker reaches 5000 up and down from the point, z 3000 giving 8000 and -2000, and
    // 2500 sideways, x 1000 giving 3500.
    EXPECT_TRUE(has({1000, 2000, 8000}));
    EXPECT_TRUE(has({1000, 2000, -2000}));
    EXPECT_TRUE(has({3500, 2000, 3000}));
    EXPECT_TRUE(has({1000, -500, 3000}));
    // The axes reach 25000 either way from the point, so x runs from -5000 - 25000 to -5000 +
    // 25000.
    EXPECT_TRUE(has({-30000, 0, 0}));
    EXPECT_TRUE(has({20000, 0, 0}));
    EXPECT_TRUE(has({-5000, 0, -25000}));
    EXPECT_FALSE(has({-5000, 0, 5000})); // no pyramid at the kept point
}

} // namespace
