// Exact booleans end to end: winding labels, the radial order, ray seeds and the writing of
// the result into the target mesh, checked for closedness, Euler characteristic and exact
// volume.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "ExactTestSupport.h"
#include "SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/arrangement/MrtConstructions.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/numbers/MrtRationalStl.h"
#include "kernel/boolean/labels/MrtWindingLabels.h"

namespace {

using exact_test::Tetrahedron;
using solid_test::Measure;
using solid_test::Shape;
const auto Box = solid_test::AddBox;

const auto Sphere = solid_test::AddSphere;

// Runs the boolean of the meshes into the first with keep mode 0; `inverted` meshes take
// part turned inside out and are turned back afterwards.
int Combine(std::vector<MStlBase*> meshes, std::vector<bool> inverted, int keepLabel)
{
    MrtOperandSet set;
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (inverted[i])
            meshes[i]->InvertNormals();
        set.AddMesh(meshes[i], true, false);
    }
    int code;
    {
        MrtOperatorBoolean op;
        op.SetOperandSet(&set);
        op.SetKeepMode(0);
        op.SetKeepLabel(keepLabel);
        op.AddTarget(meshes[0]);
        code = op.Execute();
    }
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (inverted[i])
            meshes[i]->InvertNormals();
    }
    return code;
}

TEST(MrtBooleanResult, CubeConfigurations)
{
    struct Case {
        std::string name;
        int offset;          // of the second cube along x, y and z
        bool invertSecond;
        int keepLabel;
        long volume;
    };
    // Cubes of side 10; the second moved by 5 on every axis shares a cube of side 5.
    const Case cases[] = {
        {"union", 5, false, 0, 1000 + 1000 - 125},
        {"intersection", 5, false, 1, 125},
        {"difference", 5, true, 0, 1000 - 125},
        {"union of disjoint cubes", 20, false, 0, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase a, b;
        Box(a, 0, 0, 0, 10, 10, 10);
        Box(b, c.offset, c.offset, c.offset, c.offset + 10, c.offset + 10, c.offset + 10);
        ASSERT_EQ(Combine({&a, &b}, {false, c.invertSecond}, c.keepLabel), 0);
        const Shape s = Measure(a);
        EXPECT_TRUE(s.closed);
        EXPECT_EQ(s.euler, c.offset == 20 ? 4 : 2);
        EXPECT_EQ(long(s.sixVolume), 6 * c.volume);
    }
}

TEST(MrtBooleanResult, ThreeMeshUnion)
{
    MStlBase a, b, c;
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(b, 5, 5, 5, 15, 15, 15);
    Box(c, -5, 3, 2, 4, 8, 20);
    ASSERT_EQ(Combine({&a, &b, &c}, {false, false, false}, 0), 0);
    const Shape s = Measure(a);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.euler, 2);
    // Inclusion-exclusion of the three boxes.
    const long va = 1000, vb = 1000, vc = 9 * 5 * 18;
    const long ab = 5 * 5 * 5, ac = 4 * 5 * 8, bc = 0, abc = 0;
    EXPECT_EQ(long(s.sixVolume), 6 * (va + vb + vc - ab - ac - bc + abc));
}

TEST(MrtBooleanResult, CubeMinusSphere)
{
    MStlBase a, b;
    Box(a, 0, 0, 0, 1000, 1000, 1000);
    Sphere(b, 1000, 500, 500, 400, 24, 12);
    const Shape sphere = Measure(b);
    ASSERT_TRUE(sphere.closed);
    ASSERT_EQ(Combine({&a, &b}, {false, true}, 0), 0);
    const Shape s = Measure(a);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.euler, 2);
    // Half the sphere is taken away; its volume is known from the sphere mesh itself only
    // approximately, so the bounds are loose but exclude the untouched cube.
    EXPECT_LT(s.sixVolume, __int128(6) * 1000 * 1000 * 1000 - sphere.sixVolume / 3);
    EXPECT_GT(s.sixVolume, __int128(6) * 1000 * 1000 * 1000 - sphere.sixVolume * 2 / 3);
}

TEST(MrtBooleanResult, TexturedOperandLendsItsTextureToWhatItGives)
{
    // b's part beyond x = 10 comes from b alone, a's part before x = 5 from a alone.
    for (bool textured : {true, false}) {
        SCOPED_TRACE(textured);
        MStlBase a, b;
        solid_test::AddBox(a, 0, 0, 0, 10, 10, 10);
        solid_test::AddBox(b, 5, 0, 0, 15, 10, 10);
        if (textured) {
            MStlTexture* texture = b.GetTextureFactory().CreateTexture();
            const float uv[6] = {0, 1, 0, 0, 0, 1};
            b.ForEachTriangle([&](MStlTriangle* t) { texture->AddTriangle(t, uv, true); });
        }
        ASSERT_EQ(solid_test::Combine(a, b, solid_test::kUnion), MrtOperatorBoolean::kDone);
        ASSERT_EQ(a.FindTextureFactory() != nullptr, textured);
        int fromB = 0;
        a.ForEachTriangle([&](MStlTriangle* t) {
            const double x = (t->points[0]->x + t->points[1]->x + t->points[2]->x) / 3.0;
            const size_t links = MStlTextureFactory::CountTexturesOfTriangle(t);
            if (x > 10) {
                ++fromB;
                EXPECT_EQ(links, textured ? 1u : 0u) << x;
            } else if (x < 5) {
                EXPECT_EQ(links, 0u) << x;
            }
        });
        EXPECT_GT(fromB, 0);
    }
}

TEST(MrtBooleanResult, SelfUnionOfOneMesh)
{
    // Two overlapping cubes in one mesh: the self-union leaves the outer hull.
    MStlBase a;
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(a, 5, 5, 5, 15, 15, 15);
    ASSERT_EQ(Combine({&a}, {false}, 0), 0);
    const Shape s = Measure(a);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.euler, 2);
    EXPECT_EQ(long(s.sixVolume), 6 * 1875);
}

TEST(MrtBooleanResult, ImprintKeepsEverything)
{
    // Keep mode 1 with one target: the target loses its cut triangles, receives every piece
    // and a copy of every uncut triangle of the other operand; nothing else is removed.
    MStlBase a, b;
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(b, 5, 5, 5, 15, 15, 15);
    MrtOperandSet set;
    set.AddMesh(&a, true, false);
    set.AddMesh(&b, true, false);
    {
        MrtOperatorBoolean op;
        op.SetOperandSet(&set);
        op.SetKeepMode(1);
        op.AddTarget(&a);
        ASSERT_EQ(op.Execute(), 0);
    }
    const Shape s = Measure(a);
    // Both surfaces, cut along the curves: the sum of both volumes.
    EXPECT_EQ(long(s.sixVolume), 6 * 2000);
    EXPECT_FALSE(s.closed);
    EXPECT_EQ(b.CountTriangles(), 12u);
}

TEST(MrtBooleanResult, ChooseLevelWithoutSideTwoPiecesLeavesMeshesUntouched)
{
    MStlBase a, b;
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(b, 20, 20, 20, 30, 30, 30); // touching nothing: no pieces at all
    MrtOperandSet set;
    set.AddMesh(&a, true, false);
    set.AddMesh(&b, true, false);
    MrtOperatorBoolean op;
    op.SetOperandSet(&set);
    op.SetKeepMode(2);
    op.AddTarget(&a);
    EXPECT_EQ(op.Execute(), 6);
    EXPECT_EQ(a.CountTriangles(), 12u);
    EXPECT_EQ(long(Measure(a).sixVolume), 6 * 1000);
}

TEST(MrtBooleanWriting, ColoursFollowTheirSources)
{
    // The second cube's triangles are red; in the union they keep red (copied and cut alike)
    // and the first cube's keep the default 0x80FFFFFF.
    MStlBase a, b;
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(b, 5, 5, 5, 15, 15, 15);
    {
        MStlTriangleCursor cursor(&b);
        while (MStlTriangle* t = cursor.Take())
            t->SetColor(0x00FF0000u);
    }
    ASSERT_EQ(Combine({&a, &b}, {false, false}, 0), 0);
    size_t red = 0, plain = 0;
    MStlTriangleCursor cursor(&a);
    while (MStlTriangle* t = cursor.Take()) {
        const bool inB = t->points[0]->x >= 5 && t->points[1]->x >= 5 && t->points[2]->x >= 5 &&
                         t->points[0]->y >= 5 && t->points[1]->y >= 5 && t->points[2]->y >= 5 &&
                         t->points[0]->z >= 5 && t->points[1]->z >= 5 && t->points[2]->z >= 5;
        if (*t->GetColor() == 0x00FF0000u) {
            ++red;
            EXPECT_TRUE(inB);
        } else {
            ++plain;
            EXPECT_EQ(*t->GetColor(), 0x80FFFFFFu);
        }
    }
    EXPECT_GT(red, 0u);
    EXPECT_GT(plain, 0u);
}

TEST(MrtBooleanResult, TetrahedraUnionIsClosed)
{
    MStlBase a, b;
    Tetrahedron(a, 0, 0, 0, 120);
    Tetrahedron(b, 30, 25, 20, 120);
    ASSERT_EQ(Combine({&a, &b}, {false, false}, 0), 0);
    const Shape s = Measure(a);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.euler, 2);
}

// A probe that reads the labels after classification.
class LabelProbe : public MrtOperatorBoolean {
public:
    std::function<void(LabelProbe&)> onWrite;

protected:
    void WriteResult() override
    {
        if (onWrite)
            onWrite(*this);
    }
};

TEST(MrtBooleanResult, LabelsOfSeparateShells)
{
    // A closed cube that touches nothing ends with one label on all its triangles; a shell
    // inside another operand's volume labels 1.
    MStlBase outer, inner;
    Box(outer, 0, 0, 0, 100, 100, 100);
    Box(inner, 20, 30, 40, 60, 70, 80);
    MrtOperandSet set;
    set.AddMesh(&outer, true, false);
    set.AddMesh(&inner, true, false);
    LabelProbe op;
    op.SetOperandSet(&set);
    op.SetKeepMode(0);
    op.SetKeepLabel(0);
    op.AddTarget(&outer);
    op.onWrite = [&](LabelProbe& o) {
        for (unsigned i = 0; i < o.GetOperandCount(); ++i) {
            MStlTriangleCursor cursor(o.GetOperandMesh(i));
            while (MStlTriangle* t = cursor.Take())
                EXPECT_EQ(int(int8_t(o.GetWindingMask(i)->GetInfo(*t))), o.GetOperandMesh(i) == &inner ? 1 : 0);
        }
    };
    EXPECT_EQ(op.Execute(), 0);
}

TEST(MrtBooleanResult, ThreadCountsGiveSameResult)
{
    auto run = [](int threads) {
        MrtWindingLabels::SetThreadCount(threads);
        MStlBase a, b;
        Box(a, 0, 0, 0, 1000, 1000, 1000);
        Box(b, 300, 400, 500, 1300, 1400, 1500);
        EXPECT_EQ(Combine({&a, &b}, {false, false}, 0), 0);
        const Shape s = Measure(a);
        MrtWindingLabels::SetThreadCount(0);
        return std::make_pair(s.triangles, s.sixVolume);
    };
    EXPECT_EQ(run(1), run(4));
}

// Runs `check` with the run's state in place of the classification.
class ClassifyProbe : public MrtOperatorBoolean {
public:
    std::function<void(ClassifyProbe&, MrtWindingLabels&)> check;
    using MrtOperatorBoolean::MaterializePoint;

protected:
    bool Classify() override
    {
        MrtWindingLabels labels(*this);
        labels.Reset();
        check(*this, labels);
        return true;
    }
    bool ChooseLevel() override
    {
        Classify();
        return false;
    }
};

void Probe(std::vector<std::pair<MStlBase*, bool>> meshes,
           std::function<void(ClassifyProbe&, MrtWindingLabels&)> check)
{
    MrtOperandSet set;
    for (auto& [m, fixed] : meshes)
        set.AddMesh(m, true, fixed);
    ClassifyProbe op;
    op.SetOperandSet(&set);
    op.SetKeepMode(0);
    bool ran = false;
    op.check = [&](ClassifyProbe& o, MrtWindingLabels& l) {
        ran = true;
        check(o, l);
    };
    op.Execute();
    EXPECT_TRUE(ran);
}

MStlTriangle* First(MStlBase& m)
{
    MStlTriangleCursor cursor(&m);
    return cursor.Take();
}

TEST(MrtWindingRay, EdgeHitsCountOnceOrForSilhouettesTwiceOrNever)
{
    // The start triangle's centroid (11, 11) lies above the diagonal (0,0)-(30,30) shared by
    // two triangles facing +z (one hit) and by a fold facing both ways (none or two hits).
    for (bool fold : {false, true}) {
        MStlBase start, square;
        const int32_t s0[3] = {3, 0, 10}, s1[3] = {30, 30, 10}, s2[3] = {0, 3, 10};
        start.AddTriangle(s0, s1, s2);
        const int32_t p0[3] = {0, 0, 0}, p1[3] = {30, 0, 0}, p2[3] = {30, 30, 0}, p3[3] = {0, 30, 0},
                      p4[3] = {0, 30, 5};
        square.AddTriangle(p0, p1, p2);
        const int32_t p5[3] = {30, 0, 5};
        (void)p4;
        if (fold)
            square.AddTriangle(p0, p2, p5); // folded back over the first, facing -z
        else
            square.AddTriangle(p0, p2, p3);
        Probe({{&start, false}, {&square, false}}, [&](ClassifyProbe&, MrtWindingLabels& l) {
            l.RaySetOrigin({First(start), true});
            l.RayCollectHits();
            size_t onSquare = 0;
            for (const MrtRayHit& h : l.GetHits())
                onSquare += h.triangle->GetMesh() == &square;
            if (fold)
                EXPECT_TRUE(onSquare == 0 || onSquare == 2) << onSquare;
            else
                EXPECT_EQ(onSquare, 1u);
        });
    }
}

TEST(MrtWindingRay, HitOrderOnEqualHeights)
{
    HvnRational::MemoryManager memory;
    HvnRational::CurrentScope scope(&memory);
    auto hit = [](int64_t num, int64_t den, int64_t nu, bool flipped, uint64_t serial) {
        MrtRayHit h;
        h.wNum = MrtLongInteger::FromInt64(num);
        h.wDen = MrtLongInteger::FromInt64(den);
        h.n[0] = nu;
        h.n[2] = 1;
        h.flipped = flipped;
        h.serial = serial;
        return h;
    };
    // Equal w (1/1 and 2/2) ordered by the slope -n_u/n_w.
    EXPECT_TRUE(MrtWindingLabels::HitLess(hit(2, 2, 1, false, 1), hit(1, 1, -1, false, 2)));
    EXPECT_FALSE(MrtWindingLabels::HitLess(hit(1, 1, -1, false, 2), hit(2, 2, 1, false, 1)));
    // Full ties lie as the radial order has coincident layers: facing -w first, serials
    // ascending; then facing +w, serials descending.
    EXPECT_TRUE(MrtWindingLabels::HitLess(hit(1, 1, 0, true, 9), hit(1, 1, 0, false, 1)));
    EXPECT_FALSE(MrtWindingLabels::HitLess(hit(1, 1, 0, false, 1), hit(1, 1, 0, true, 9)));
    EXPECT_TRUE(MrtWindingLabels::HitLess(hit(1, 1, 0, true, 1), hit(1, 1, 0, true, 2)));
    EXPECT_TRUE(MrtWindingLabels::HitLess(hit(1, 1, 0, false, 2), hit(1, 1, 0, false, 1)));
    // Smaller w first.
    EXPECT_TRUE(MrtWindingLabels::HitLess(hit(1, 3, 5, true, 1), hit(1, 2, -5, false, 1)));
}

TEST(MrtWindingLabels, NeighbourTableHoldsWhatEachEdgeSearchFinds)
{
    // On one thread the table writes some answers for both triangles of an edge: every
    // answer must still be the one that edge's own search gives, at edges of four
    // triangles, at a point two operands share and at edges that pieces touch.
    struct Case {
        const char* name;
        std::function<void(MStlBase&, MStlBase&)> make;
    };
    const Case cases[] = {
        {"row of touching boxes on a box",
         [](MStlBase& a, MStlBase& b) {
             Box(a, 0, 0, 0, 90, 30, 10);
             for (int i = 0; i < 8; ++i)
                 Box(b, 5 + 10 * i, 5, 10, 15 + 10 * i, 25, 20);
         }},
        {"boxes of one part meeting along an edge, cut by a sphere",
         [](MStlBase& a, MStlBase& b) {
             Box(a, 0, 0, 0, 1000, 1000, 1000);
             Box(a, 1000, 1000, 0, 2000, 2000, 1000);
             Sphere(b, 1000, 1000, 500, 700, 24, 12);
         }},
        {"boxes of two parts sharing a corner, beside a cut", [](MStlBase& a, MStlBase& b) {
             Box(a, 0, 0, 0, 1000, 1000, 1000);
             Box(b, 1000, 1000, 1000, 2000, 2000, 2000);
             Box(b, 500, 500, -500, 800, 800, 500);
         }},
        {"box sharing a face with a sphere's cut", [](MStlBase& a, MStlBase& b) {
             Box(a, -150000, -150000, -150000, 150000, 150000, 0);
             Sphere(b, 0, 0, 0, 100000, 48, 24);
         }},
    };
    MrtWindingLabels::SetRegionTriangles(1);
    MrtWindingLabels::SetThreadCount(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase a, b;
        c.make(a, b);
        size_t answers = 0;
        Probe({{&a, false}, {&b, false}}, [&](ClassifyProbe&, MrtWindingLabels& l) {
            ASSERT_TRUE(l.FindAllMeshNeighbours());
            for (MStlBase* m : {&a, &b}) {
                MStlTriangleCursor cursor(m);
                while (MStlTriangle* t = cursor.Take()) {
                    if (l.GetGroup(*t) == 0 || l.IsReplaced(*t))
                        continue;
                    for (int edge = 0; edge < 3; ++edge) {
                        const auto* searched = static_cast<MStlTriangle*>(l.FindEdgeNeighbour({t, true}, edge).triangle);
                        EXPECT_EQ(l.KnownNeighbour(*t, edge), searched) << "edge " << edge;
                        answers += searched != nullptr;
                    }
                }
            }
        });
        EXPECT_GT(answers, 0u);
    }
    MrtWindingLabels::SetThreadCount(0);
    MrtWindingLabels::SetRegionTriangles(0);
}

TEST(MrtWindingRay, SeedStopsAtARegionMetAtCountZero)
{
    // Start on the upper cube's top: the ray along z first meets the lower cube's bottom,
    // facing -z at count 0: that triangle seeds the labelling with 0.
    MStlBase lower, upper;
    Box(lower, 0, 0, 0, 10, 10, 10);
    Box(upper, 0, 0, 20, 10, 10, 30);
    Probe({{&lower, false}, {&upper, false}}, [&](ClassifyProbe& o, MrtWindingLabels& l) {
        MStlTriangle* top = nullptr;
        MStlTriangleCursor cursor(&upper);
        while (MStlTriangle* t = cursor.Take()) {
            if (t->points[0]->z == 30 && t->points[1]->z == 30 && t->points[2]->z == 30)
                top = t;
        }
        ASSERT_TRUE(top);
        const MrtElement from = l.RayClassify({top, true}, true);
        ASSERT_TRUE(from.mesh);
        EXPECT_EQ(from.Mesh()->GetMesh(), &lower);
        EXPECT_EQ(l.GetLabel(from), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(from.Mesh()->points[i]->z, 0);
        EXPECT_EQ(l.GetLabel({top, true}), kMrtUnlabelled);
        // Without the seed mode the start itself is labelled.
        EXPECT_EQ(l.RayClassify({top, true}, false).triangle, top);
        EXPECT_EQ(l.GetLabel({top, true}), 0);
        (void)o;
    });
}

TEST(MrtWindingRing, OrderConflictAndDegenerateTriangles)
{
    // Around P-Q (up the z axis): T1 and T2 in the plane y = 0 on opposite sides, T3 in the
    // plane x = 0 and fixed, T4 degenerate on the edge's line.
    MStlBase m, fixedMesh;
    const int32_t P[3] = {0, 0, 0}, Q[3] = {0, 0, 10}, A[3] = {10, 0, 5}, B[3] = {-10, 0, 5}, C[3] = {0, 10, 5},
                  D[3] = {0, 0, 20};
    MStlTriangle* t1 = m.AddTriangle(P, Q, A);
    MStlTriangle* t2 = m.AddTriangle(Q, P, B);
    MStlTriangle* t4 = m.AddTriangle(P, Q, D);
    MStlTriangle* t3 = fixedMesh.AddTriangle(Q, P, C);
    ASSERT_TRUE(t1 && t2 && t3 && t4);
    Probe({{&m, false}, {&fixedMesh, true}}, [&](ClassifyProbe& o, MrtWindingLabels& l) {
        // The degenerate triangle makes the others whole pieces; either way they are the ring.
        const bool pieces = o.GetExactMesh()->GetPieces().GetHead() != nullptr;
        auto source = [](const MrtRingEntry& e) { return e.element.mesh ? e.element.Mesh() : e.element.Piece()->source; };
        MrtEdgeContext c;
        MrtElement start{t1, true};
        for (auto* e = o.GetExactMesh()->GetPieces().GetHead(); e; e = e->next) {
            if (e->value.source == t1)
                start = {&e->value, false};
        }
        l.SetLabel(start, 0);
        l.InitEdgeContext(start, 0, c);
        // Only input triangles: the fast path gives the start label to all.
        EXPECT_EQ(l.RingFastPath(c), !pieces);
        l.RingSetDirection(c);
        EXPECT_EQ(c.directionClass, 0);
        l.RingCollect(c);
        ASSERT_EQ(c.ring.size(), 3u);
        EXPECT_EQ(source(c.ring[0]), t1);
        EXPECT_EQ(source(c.ring[1]), t3);
        EXPECT_EQ(source(c.ring[2]), t2);
        l.SetLabel(c.ring[1].element, 5);
        // Same plane, opposite sides: opposite vectors.
        EXPECT_EQ(c.ring[0].direction.a, -c.ring[2].direction.a);
        EXPECT_EQ(c.ring[0].direction.b, -c.ring[2].direction.b);
        ASSERT_TRUE(l.RingAssignLabels(c));
        EXPECT_TRUE(c.conflict);
        EXPECT_EQ(c.labels, (std::vector<int8_t>{0, 0, 0}));
        // A ring without a labelled entry has nothing to start from.
        for (const MrtRingEntry& e : c.ring)
            l.SetLabel(e.element, kMrtUnlabelled);
        EXPECT_FALSE(l.RingAssignLabels(c));
    });
}

TEST(MrtBooleanWriting, ComputedPointsTakeTheFirstFreePosition)
{
    MStlBase a;
    Box(a, 0, 0, 0, 10, 10, 10);
    Probe({{&a, false}}, [&](ClassifyProbe& o, MrtWindingLabels&) {
        a.AddPoint(11, 0, 0);
        // 43/4 rounds to 11, whose position is taken: the first free position of the cube
        // of half-width 1, in x, y, z order, is (10, -1, -1).
        auto taken = MrtMakeRationalPoint(43, 0, 0, 4);
        MStlPoint* p = o.MaterializePoint(taken.get(), 0);
        EXPECT_EQ((std::array<int32_t, 3>{p->x, p->y, p->z}), (std::array<int32_t, 3>{10, -1, -1}));
        // Asked again: the same point.
        EXPECT_EQ(o.MaterializePoint(taken.get(), 0), p);
        auto free = MrtMakeRationalPoint(83, 0, 0, 4);
        MStlPoint* q = o.MaterializePoint(free.get(), 0);
        EXPECT_EQ((std::array<int32_t, 3>{q->x, q->y, q->z}), (std::array<int32_t, 3>{21, 0, 0}));
    });
}

// The names of the features right under a mesh's surface list, and per feature the names of
// its surfaces with their triangle counts.
std::map<std::wstring, std::map<std::wstring, uint32_t>> FeaturesOf(MStlBase& m)
{
    std::map<std::wstring, std::map<std::wstring, uint32_t>> out;
    MStlFeatureFeatureList& features = m.GetSurfaceList().Features();
    for (size_t i = 0; i < features.Count(); ++i) {
        MStlFeature* f = features.Get(i);
        auto& surfaces = out[f->GetName()];
        for (size_t k = 0; k < f->Surfaces().Count(); ++k)
            surfaces[f->Surfaces().Get(k)->GetName()] += f->Surfaces().Get(k)->GetTriangles().GetCount();
    }
    return out;
}

// Runs keep mode 1 or 0 with the given targets.
int RunInto(std::vector<MStlBase*> meshes, std::vector<MStlBase*> targets, int keepMode, int keepLabel = 0,
        bool copyFeatures = true)
{
    MrtOperandSet set;
    for (MStlBase* m : meshes)
        set.AddMesh(m, true, false);
    MrtOperatorBoolean op;
    op.SetOperandSet(&set);
    op.SetKeepMode(keepMode);
    op.SetKeepLabel(keepLabel);
    op.SetCopyFeatures(copyFeatures);
    for (MStlBase* t : targets)
        op.AddTarget(t);
    return op.Execute();
}

TEST(MrtBooleanWriting, TwoTargetsReceiveEachOtherInFeaturesNamedAfterThem)
{
    // Imprint into both: each mesh gets the other's triangles (cut and uncut) in a feature
    // named after the other, in surfaces named after the source surfaces; its own triangles
    // stay in its own surface.
    MStlBase a, b;
    a.SetName(L"Alpha");
    b.SetName(L"Beta");
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(b, 5, 5, 5, 15, 15, 15);
    b.GetDefaultSurface()->SetName(L"Shell");
    ASSERT_EQ(RunInto({&a, &b}, {&a, &b}, 1), 0);
    const auto fa = FeaturesOf(a), fb = FeaturesOf(b);
    ASSERT_EQ(fa.size(), 1u);
    ASSERT_EQ(fb.size(), 1u);
    ASSERT_TRUE(fa.count(L"Beta"));
    ASSERT_TRUE(fb.count(L"Alpha"));
    // Beta's surface keeps its name; Alpha's unnamed one shows the default.
    ASSERT_EQ(fa.at(L"Beta").size(), 1u);
    EXPECT_TRUE(fa.at(L"Beta").count(L"Shell"));
    EXPECT_TRUE(fb.at(L"Alpha").count(L"Surface"));
    // Both meshes now hold the same surfaces: equal volumes, all of b's pieces in a's feature.
    const uint32_t inFeatureA = fa.at(L"Beta").at(L"Shell");
    EXPECT_EQ(a.CountTriangles(), a.GetSurfaceList().GetSurface(0)->GetTriangles().GetCount() + inFeatureA);
    EXPECT_EQ(a.GetSurfaceList().GetCount(), 1u);
    EXPECT_EQ(long(Measure(a).sixVolume), 6 * 2000);
    EXPECT_EQ(long(Measure(b).sixVolume), 6 * 2000);
    EXPECT_EQ(a.CountTriangles(), b.CountTriangles());
}

TEST(MrtBooleanWriting, CreatedFeaturesThatStayEmptyDisappear)
{
    // A minus a cube it does not touch: nothing of the second is kept, so the feature made
    // for it goes again; the mesh keeps one surface and no feature.
    MStlBase a, b;
    b.SetName(L"Tool");
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(b, 20, 0, 0, 30, 10, 10);
    b.InvertNormals();
    ASSERT_EQ(RunInto({&a, &b}, {&a}, 0, 0), 0);
    EXPECT_TRUE(FeaturesOf(a).empty());
    EXPECT_EQ(a.GetSurfaceList().GetCount(), 1u);
    EXPECT_EQ(a.CountTriangles(), 12u);
}

TEST(MrtBooleanWriting, WithoutCopiedFeaturesSourceSurfacesLandInTheTargetsRoot)
{
    MStlBase a, b;
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(b, 5, 5, 5, 15, 15, 15);
    b.GetDefaultSurface()->SetName(L"Lid");
    ASSERT_EQ(RunInto({&a, &b}, {&a}, 0, 0, false), 0);
    EXPECT_TRUE(FeaturesOf(a).empty());
    ASSERT_EQ(a.GetSurfaceList().GetCount(), 2u);
    EXPECT_STREQ(a.GetSurfaceList().GetSurface(1)->GetName(), L"Lid");
    EXPECT_GT(a.GetSurfaceList().GetSurface(1)->GetTriangles().GetCount(), 0u);
    EXPECT_TRUE(Measure(a).closed);
    EXPECT_EQ(long(Measure(a).sixVolume), 6 * (2000 - 125));
}

// Records the pairs of event 6 on one mesh.
class CreatedRecorder : public MStlCallback {
public:
    explicit CreatedRecorder(MStlBase* mesh)
    {
        Attach(mesh);
        Subscribe(STL_EVENT_TRIANGLE_CREATED);
    }
    void Notify(int event, void* data) override
    {
        if (event == STL_EVENT_TRIANGLE_CREATED)
            pairs.push_back(*static_cast<MStlEventTriangleCreated*>(data));
    }
    std::vector<MStlEventTriangleCreated> pairs;
};

TEST(MrtBooleanWriting, EveryWrittenTriangleIsAnnouncedWithItsSource)
{
    // Event 6 reaches the target's observers once per written triangle, with the operand
    // triangle it comes from; the attribute byte travels with it.
    MStlBase a, b;
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(b, 5, 5, 5, 15, 15, 15);
    std::set<const MStlTriangle*> sourcesA, sourcesB;
    {
        MStlTriangleCursor cursor(&b);
        while (MStlTriangle* t = cursor.Take()) {
            t->attributes[2] = 0x5A;
            sourcesB.insert(t);
        }
        MStlTriangleCursor ca(&a);
        while (MStlTriangle* t = ca.Take())
            sourcesA.insert(t);
    }
    CreatedRecorder recorder(&a);
    const uint32_t before = 12;
    ASSERT_EQ(Combine({&a, &b}, {false, false}, 0), 0);
    ASSERT_FALSE(recorder.pairs.empty());
    size_t fromB = 0;
    std::set<const MStlTriangle*> created;
    for (const MStlEventTriangleCreated& e : recorder.pairs) {
        EXPECT_TRUE(created.insert(e.triangle).second);
        EXPECT_EQ(e.triangle->GetMesh(), &a);
        const bool isB = sourcesB.count(e.source) != 0;
        EXPECT_TRUE(isB || sourcesA.count(e.source)) << "source is no operand triangle";
        if (isB) {
            ++fromB;
            EXPECT_EQ(e.triangle->attributes[2], 0x5A);
        }
    }
    EXPECT_GT(fromB, 0u);
    // Every triangle of the result that was not there before was announced.
    size_t fresh = 0;
    MStlTriangleCursor cursor(&a);
    while (MStlTriangle* t = cursor.Take())
        fresh += created.count(t);
    EXPECT_EQ(fresh, recorder.pairs.size());
    EXPECT_GT(a.CountTriangles(), before);
}

// The points of a curve in walking order.
std::vector<std::array<int32_t, 3>> CurvePoints(MStlFeatureItemCurve* c)
{
    std::vector<std::array<int32_t, 3>> out;
    MStlContourPoint* first = c->GetFirst();
    for (MStlContourPoint* r = first; r; r = r->next == first ? nullptr : r->next)
        out.push_back({r->point->x, r->point->y, r->point->z});
    return out;
}

TEST(MrtBooleanWriting, CurvesGainTheCutPointsInWalkingOrder)
{
    // The second cube's face z = 5 cuts the first cube's vertical edge at x = y = 10: the
    // curves along that edge gain (10, 10, 5) between their ends, in either direction; a
    // curve along an edge nothing cuts stays as it was.
    MStlBase a, b;
    Box(a, 0, 0, 0, 10, 10, 10);
    Box(b, 5, 5, 5, 15, 15, 15);
    auto curve = [&](std::array<int32_t, 3> p, std::array<int32_t, 3> q) {
        MStlFeatureItemCurve* c = a.GetCurveList()->NewCurve();
        c->AppendPoint(a.FindPoint(p[0], p[1], p[2]));
        c->AppendPoint(a.FindPoint(q[0], q[1], q[2]));
        c->SetClosed(false);
        return c;
    };
    MStlFeatureItemCurve* up = curve({10, 10, 0}, {10, 10, 10});
    MStlFeatureItemCurve* down = curve({10, 10, 10}, {10, 10, 0});
    MStlFeatureItemCurve* plain = curve({0, 0, 0}, {10, 0, 0});
    ASSERT_EQ(RunInto({&a, &b}, {&a}, 1), 0);
    using P = std::vector<std::array<int32_t, 3>>;
    EXPECT_EQ(CurvePoints(up), (P{{10, 10, 0}, {10, 10, 5}, {10, 10, 10}}));
    EXPECT_EQ(CurvePoints(down), (P{{10, 10, 10}, {10, 10, 5}, {10, 10, 0}}));
    EXPECT_EQ(CurvePoints(plain), (P{{0, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(up->GetCount(), 3);
}

TEST(MrtWindingSpread, NineTasksOnTheCallingThreadTenInTheParallelLoop)
{
    // Both ways give each task the neighbour the single search gives it.
    MStlBase a;
    Box(a, 0, 0, 0, 10, 10, 10);
    MrtWindingLabels::SetThreadCount(4);
    Probe({{&a, false}}, [&](ClassifyProbe&, MrtWindingLabels& l) {
        std::vector<MrtEdgeTask> tasks;
        MStlTriangleCursor cursor(&a);
        while (MStlTriangle* t = cursor.Take()) {
            for (int i = 0; i < 3; ++i)
                tasks.push_back({{t, true}, i, {}});
        }
        for (size_t n : {size_t(9), size_t(10)}) {
            std::vector<MrtEdgeTask> batch(tasks.begin(), tasks.begin() + long(n));
            EXPECT_EQ(l.FindEdgeNeighbours(batch), n == 10) << n;
            for (const MrtEdgeTask& task : batch) {
                const MrtElement single = l.FindEdgeNeighbour(task.element, task.edge);
                ASSERT_NE(single.triangle, nullptr);
                EXPECT_EQ(task.neighbour, single);
                EXPECT_NE(task.neighbour, task.element);
            }
        }
    });
    MrtWindingLabels::SetThreadCount(0);
}

} // namespace
