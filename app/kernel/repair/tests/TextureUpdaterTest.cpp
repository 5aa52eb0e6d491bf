/*
 * Checks that texture coordinates stay right while a mesh is edited through an operations
 * processor with a texture updater attached as observer. The tests that check coordinates build a
 * small mesh, write known coordinates into one or two textures, attach the updater, run an edit
 * and read the coordinates back. The updater hears of changes through the processor, so it has to
 * be attached before the edit. Expected values come from affine maps that can be evaluated at any
 * place, or from the parent triangle's own corner values. Further tests cover a mesh with no
 * textures and the order of two observers.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/meshops/MTriangleChildAttributesInitializer.h"
#include "kernel/repair/sharp/MTextureUpdater.h"

using OperatorsFramework::MStlOperationsProcessor;
using OperatorsFramework::Tools::MStlTriangleChildAttributesInitializer;
using OperatorsFramework::Updaters::MStlTextureUpdater;
using HvnMesh::StlBase::Handle::StlHandle;

namespace {

// A flat 3 x 3 grid of points 100 apart in z = 0, eight triangles, point (i, j) at g[j][i].
struct Grid {
    MStlBase mesh;
    // The edits do not refresh this table: once a point has been merged away, its entry no longer
    // stands for a corner of the grid.
    MStlPoint* g[3][3];
    Grid()
    {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                g[j][i] = mesh.AddPoint(100 * i, 100 * j, 0);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                // Both triangles of a cell run counter-clockwise and share the diagonal from
                // g[j][i] to g[j + 1][i + 1]. That makes g[0][0] to g[1][1] an inner edge with two
                // triangles on it, which the split and merge cases rely on.
                mesh.AddTriangle(g[j][i], g[j][i + 1], g[j + 1][i + 1]);
                mesh.AddTriangle(g[j][i], g[j + 1][i + 1], g[j + 1][i]);
            }
    }
    // Gives a snapshot of the triangles, so it has to be taken again after an edit that adds or
    // removes some.
    std::vector<MStlTriangle*> Triangles()
    {
        std::vector<MStlTriangle*> all;
        mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
        return all;
    }
};

// An affine map of the plane: the coordinates a texture shows at each place.
struct Affine {
    float u0, ux, uy, v0, vx, vy;
    void At(const MStlPoint* p, float& u, float& v) const
    {
        u = u0 + ux * float(p->x) + uy * float(p->y);
        v = v0 + vx * float(p->x) + vy * float(p->y);
    }
    void Apply(MStlTexture* texture, MStlTriangle* t) const
    {
        // The three u values come first, then the three v values, so corner k has its pair at k
        // and k + 3.
        float uv[6];
        for (int k = 0; k < 3; ++k)
            At(t->points[k], uv[k], uv[k + 3]);
        texture->AddTriangle(t, uv, true);
    }
};

// At (50, 50) this gives u = 0.1 + 0.15 = 0.25 and v = 0.25 - 0.1 = 0.15; kSecond gives -0.325 and
// 0.665 there. The maps differ, so coordinates mixed up between the two textures would show.
const Affine kFirst{0.1f, 0.003f, 0.0f, 0.25f, 0.0f, -0.002f};
const Affine kSecond{-0.4f, 0.001f, 0.0005f, 0.6f, -0.0007f, 0.002f};

// Every triangle carries both textures and each shows its map at every corner.
void ExpectMapsHold(Grid& grid, MStlTexture* a, MStlTexture* b, const char* name)
{
    for (MStlTriangle* t : grid.Triangles())
        for (auto [texture, map] : {std::pair{a, &kFirst}, std::pair{b, &kSecond}}) {
            float uv[6];
            // A failed assertion leaves only this helper; the calling test goes on with its next
            // case.
            ASSERT_TRUE(texture->GetTriangleUV(uv, t, true)) << name;
            for (int k = 0; k < 3; ++k) {
                float u, v;
                // Evaluated at the corner's present position, so a moved or merged corner is held
                // to the map at its new place.
                map->At(t->points[k], u, v);
                EXPECT_NEAR(uv[k], u, 1e-4) << name << " corner " << k;
                EXPECT_NEAR(uv[k + 3], v, 1e-4) << name << " corner " << k;
            }
        }
}

} // namespace

TEST(MTextureUpdater, EditsKeepWhatEachTextureShows)
{
    // The counts start from eight triangles. Splitting the diagonal divides two of them (10),
    // splitting a border edge one (9). Merging along the diagonal collapses the two triangles on
    // it (6). The last merge brings g[1][0] and g[1][1] onto g[2][1]: four triangles have at least
    // two of these three points as corners and vanish, leaving 4.
    struct Case {
        const char* name;
        std::function<void(Grid&, MStlOperationsProcessor&)> edit;
        uint32_t triangles;
    } cases[] = {
        {"split of an inner edge",
         [](Grid& g, MStlOperationsProcessor& p) { p.SplitEdge(g.mesh.AddPoint(50, 50, 0), g.g[0][0], g.g[1][1]); }, 10},
        {"split of a border edge",
         [](Grid& g, MStlOperationsProcessor& p) { p.SplitEdge(g.mesh.AddPoint(130, 0, 0), g.g[0][1], g.g[0][2]); }, 9},
        // The centre merged into a corner lies outside the triangles that keep it: extrapolated.
        {"merge into a corner", [](Grid& g, MStlOperationsProcessor& p) { p.MergePoints(g.g[0][0], g.g[1][1], g.g[0][0]); },
         6},
        {"merge of two points", [](Grid& g, MStlOperationsProcessor& p) { p.MergePoints(g.g[1][0], g.g[1][1], g.g[2][1]); },
         4},
        {"move of the centre", [](Grid& g, MStlOperationsProcessor& p) { p.MovePoint(g.g[1][1], {130, 80, 0}); }, 8},
    };
    for (const Case& c : cases) {
        Grid grid;
        MStlTextureFactory& factory = grid.mesh.GetTextureFactory();
        // The updater alone: the factory's own corner handling stays out of the way.
        factory.Unsubscribe(STL_EVENT_CORNER_REPLACED);
        MStlTexture* a = factory.CreateTexture();
        MStlTexture* b = factory.CreateTexture();
        // Set before any coordinates are written, so b is written and read back under the same
        // offset and scale, while a keeps its defaults.
        b->m_offset[0] = 0.5f;
        b->m_offset[1] = -0.25f;
        b->SetScale(0, 2.0f);
        b->SetScale(1, 0.5f);
        for (MStlTriangle* t : grid.Triangles()) {
            kFirst.Apply(a, t);
            kSecond.Apply(b, t);
        }
        MStlOperationsProcessor processor(StlHandle(&grid.mesh), true);
        MStlTextureUpdater updater;
        processor.AttachObserver(&updater);
        c.edit(grid, processor);
        EXPECT_EQ(grid.mesh.CountTriangles(), c.triangles) << c.name;
        ExpectMapsHold(grid, a, b, c.name);
    }
}

TEST(MTextureUpdater, SplitChildrenCopyTheParentsCornersAndInterpolateTheNewPoint)
{
    struct Case {
        const char* name;
        int32_t third[3]; // the third corner; on the line of the others the map cannot be solved
        int32_t type;
        float uv[6];      // stored u0 u1 u2 v0 v1 v2 of the parent
    };
    const Case cases[] = {
        {"plain", {0, 100, 0}, 0, {0.1f, 0.7f, 0.3f, 0.2f, 0.4f, 0.9f}},
        {"wrapping, all u negative", {0, 100, 0}, 1, {-0.9f, -0.3f, -0.7f, 0.2f, 0.4f, 0.9f}},
        {"wrapping, one u positive", {0, 100, 0}, 1, {-0.9f, 0.3f, -0.7f, 0.2f, 0.4f, 0.9f}},
        {"degenerate parent", {200, 0, 0}, 0, {0.1f, 0.7f, 0.3f, 0.2f, 0.4f, 0.9f}},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlPoint* p0 = mesh.AddPoint(0, 0, 0);
        MStlPoint* p1 = mesh.AddPoint(100, 0, 0);
        MStlPoint* p2 = mesh.AddPoint(c.third[0], c.third[1], c.third[2]);
        MStlTriangle* parent = mesh.AddTriangle(p0, p1, p2);
        MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
        texture->m_type = c.type;
        texture->AddTriangle(parent, c.uv, true);
        // For type 1, u is expected to be raised by one only if all three values are negative:
        // -0.9, -0.3, -0.7 read as 0.1, 0.7, 0.3. With 0.3 among them, nothing is shifted. v is
        // left alone in either case.
        const bool shifted = c.type == 1 && c.uv[0] < 0 && c.uv[1] < 0 && c.uv[2] < 0;
        float read[6];
        for (int i = 0; i < 6; ++i)
            read[i] = c.uv[i] + (shifted && i < 3 ? 1.0f : 0.0f);
        // p0 and p1 lie on y = 0, so the triangle has an area only if the third corner is off that
        // line.
        const bool solvable = c.third[1] != 0;

        MStlOperationsProcessor processor(StlHandle(&mesh), true);
        MStlTextureUpdater updater;
        processor.AttachObserver(&updater);
        // Exactly halfway between p0 and p1, so its interpolated coordinates are the plain mean of
        // theirs: in the first case u = (0.1 + 0.7) / 2 = 0.4 and v = (0.2 + 0.4) / 2 = 0.3.
        MStlPoint* mid = mesh.AddPoint(50, 0, 0);
        processor.SplitEdge(mid, p0, p1);
        ASSERT_EQ(mesh.CountTriangles(), 2u) << c.name;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            const MStlTextureCoordinatesEx* link = texture->FindLink(t);
            // Inside the lambda this returns from the lambda alone, so the remaining triangles are
            // still visited.
            ASSERT_NE(link, nullptr) << c.name;
            for (int k = 0; k < 3; ++k) {
                const MStlPoint* q = t->points[k];
                // These zeros are the expected result for the new point of a degenerate parent,
                // where there is no map to interpolate with.
                float u = 0, v = 0;
                if (q == mid) {
                    if (solvable) {
                        u = (read[0] + read[1]) / 2;
                        v = (read[3] + read[4]) / 2;
                    }
                } else {
                    // Corners are matched by point and not by index, so the test does not depend
                    // on the corner order of the children.
                    const int j = q == p0 ? 0 : q == p1 ? 1 : 2;
                    u = read[j];
                    v = read[j + 3];
                }
                EXPECT_NEAR(link->u[k], u, 1e-6) << c.name << " corner " << k;
                EXPECT_NEAR(link->v[k], v, 1e-6) << c.name << " corner " << k;
            }
        });
    }
}

TEST(MTextureUpdater, MergeIntoADegenerateTriangleKeepsTheCorner)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0);
    MStlPoint* b = mesh.AddPoint(100, 0, 0);
    MStlPoint* c = mesh.AddPoint(200, 0, 0);
    MStlPoint* target = mesh.AddPoint(0, 100, 0);
    MStlTriangle* flat = mesh.AddTriangle(a, b, c);
    // Gives target a triangle of its own before the merge. Once c becomes target, flat runs from
    // target to a and this triangle from a to target, so the two meet along that edge.
    mesh.AddTriangle(a, target, mesh.AddPoint(-100, 50, 0));
    MStlTextureFactory& factory = mesh.GetTextureFactory();
    factory.Unsubscribe(STL_EVENT_CORNER_REPLACED);
    MStlTexture* texture = factory.CreateTexture();
    const float uv[6] = {0.1f, 0.7f, 0.3f, 0.2f, 0.4f, 0.9f};
    texture->AddTriangle(flat, uv, true);
    MStlOperationsProcessor processor(StlHandle(&mesh), true);
    MStlTextureUpdater updater;
    processor.AttachObserver(&updater);
    processor.MergePoints(target, c, target);
    // Shows that flat survived and really had its corner replaced; otherwise unchanged coordinates
    // would prove nothing.
    ASSERT_EQ(flat->points[2], target);
    const MStlTextureCoordinatesEx* link = texture->FindLink(flat);
    ASSERT_NE(link, nullptr);
    // The corner moved from (200, 0) to (0, 100), but a triangle without area gives no map to
    // extrapolate, so the old pair 0.3, 0.9 has to stay.
    EXPECT_FLOAT_EQ(link->u[2], 0.3f);
    EXPECT_FLOAT_EQ(link->v[2], 0.9f);
}

TEST(MTextureUpdater, AMeshWithoutTexturesStaysWithout)
{
    Grid grid;
    MStlOperationsProcessor processor(StlHandle(&grid.mesh), true);
    MStlTextureUpdater updater;
    processor.AttachObserver(&updater);
    processor.SplitEdge(grid.mesh.AddPoint(50, 50, 0), grid.g[0][0], grid.g[1][1]);
    processor.MergePoints(grid.g[0][0], grid.g[1][1], grid.g[0][0]);
    processor.MovePoint(grid.g[2][2], {210, 190, 0});
    // GetTextureFactory returns a reference and could not report that there is none, so the
    // pointer from FindTextureFactory is checked.
    EXPECT_EQ(grid.mesh.FindTextureFactory(), nullptr);
    processor.DetachObserver(&updater);
    // The updater was the only observer attached here, so zero slots show that detaching cut its
    // connections to these three signals.
    EXPECT_EQ(processor.TriangleDerived.num_slots(), 0u);
    EXPECT_EQ(processor.VertexOperationStarted.num_slots(), 0u);
    EXPECT_EQ(processor.VertexMoved.num_slots(), 0u);
}

namespace {
// Hears the attribute copy (event 6) and notes whether the child already had its coordinates.
class CopyWitness : public MStlCallback {
public:
    explicit CopyWitness(MStlTexture* t) : texture(t) {}
    void Notify(int event, void* data) override
    {
        // The answer is taken while the event is being delivered; asked after the split, it would
        // no longer tell which observer ran first.
        if (event == STL_EVENT_TRIANGLE_CREATED)
            textured.push_back(texture->IsAppliedTo(static_cast<MStlEventTriangleCreated*>(data)->triangle));
    }
    MStlTexture* texture;
    std::vector<bool> textured;
};
} // namespace

TEST(MTextureUpdater, RunsBeforeTheAttributeInitializerWhenAttachedFirst)
{
    Grid grid;
    MStlTextureFactory& factory = grid.mesh.GetTextureFactory();
    MStlTexture* a = factory.CreateTexture();
    MStlTexture* b = factory.CreateTexture();
    for (MStlTriangle* t : grid.Triangles()) {
        kFirst.Apply(a, t);
        kSecond.Apply(b, t);
    }
    CopyWitness witness(a);
    // Attached once the grid is complete, so its eight original triangles leave no entries in the
    // witness.
    witness.Attach(&grid.mesh);
    witness.Subscribe(STL_EVENT_TRIANGLE_CREATED);
    MStlOperationsProcessor processor(StlHandle(&grid.mesh), true);
    MStlTextureUpdater updater;
    MStlTriangleChildAttributesInitializer init;
    // The order of these two calls is what is tested: the updater has to give a child its
    // coordinates before the initializer handles that child.
    processor.AttachObserver(&updater);
    processor.AttachObserver(&init);
    processor.SplitEdge(grid.mesh.AddPoint(50, 50, 0), grid.g[0][0], grid.g[1][1]);
    // Two triangles share the split edge and each yields two children, hence four entries.
    // Comparing whole vectors checks the number of events as well as each answer.
    EXPECT_EQ(witness.textured, std::vector<bool>(4, true));
    ExpectMapsHold(grid, a, b, "with the initializer");
}
