#include <gtest/gtest.h>
#include "ReduceTestSupport.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/reduction/MStlReduceRestrictions.h"

using namespace reduce_test;
using Quadric = MStlBaseOperatorReduceExBase::Quadric;
using Base = MStlBaseContainer;

namespace {

// Two triangles on the edge P-Q: A = (P, Q, a) runs P to Q, B = (Q, P, b) the other way.
struct Pair {
    MStlBase mesh;
    MStlPoint *p, *q;
    MStlTriangle *a, *b;
    MStlReduceEdge edge;
    Pair(const P3& apexA = {5, 10, 0}, const P3& apexB = {5, -10, 0})
    {
        const P3 P{0, 0, 0}, Q{10, 0, 0};
        a = mesh.AddTriangle(P.data(), Q.data(), apexA.data());
        b = mesh.AddTriangle(Q.data(), P.data(), apexB.data());
        p = mesh.FindPoint(0, 0, 0);
        q = mesh.FindPoint(10, 0, 0);
        edge.Collect(p, q);
    }
};

template <class Check>
bool Fires(const Check& check, Pair& pair)
{
    return check.IsRestricted(pair.p, pair.q, pair.edge, &pair.mesh);
}

} // namespace

TEST(ReduceRestrictions, OpenEdgesFreezeOrAddOnePlaneWithThePenalty)
{
    // A border point of a grid has two open edges along the border.
    for (const bool allowed : {false, true}) {
        MStlBase mesh;
        fixtures::AddGrid(mesh, 4, 1000);
        auto set = MakeParams(MakeReduceInput(&mesh));
        SetFlag(*set, ReduceParamNames::kBadEdges, allowed);
        set->Params().m_special_edge_penalty = 10;
        MStlBaseOperatorReduceEx<Base> op(*set);
        op.InitialiseMarks();
        MStlPoint* border = mesh.FindPoint(2000, 0, 0);
        MStlPoint* inner = mesh.FindPoint(2000, 2000, 0);
        EXPECT_TRUE(op.IsRestrictedPoint(border));
        EXPECT_FALSE(op.IsRestrictedPoint(inner));
        Quadric q;
        EXPECT_EQ(op.ComputePointQuadric(border, q), allowed);
        if (!allowed)
            continue;
        // Its triangles' plane z = 0 and the plane y = 0 upright on the border, once per open
        // edge, all times the penalty: free along the border only.
        const double h = 7;
        EXPECT_EQ(q.Error(2000 + h, 0, 0), 0.0L);
        EXPECT_DOUBLE_EQ(double(q.Error(2000, h, 0)), 10.0 * 2 * h * h);
        EXPECT_DOUBLE_EQ(double(q.Error(2000, 0, h)), 10.0 * border->fanCount * h * h);
    }
}

TEST(ReduceRestrictions, ThreeTrianglesOnAnEdgeAreNonManifoldNotOpen)
{
    Pair pair;
    const P3 P{0, 0, 0}, Q{10, 0, 0}, c{5, 0, 10};
    pair.mesh.AddTriangle(Q.data(), P.data(), c.data());
    pair.edge.Collect(pair.p, pair.q);
    EXPECT_EQ(pair.edge.SideB().size(), 2u);
    EXPECT_TRUE(Fires(MStlBaseOperatorReduceExNonManifoldCheck<Base>(), pair));
    EXPECT_FALSE(Fires(MStlBaseOperatorReduceExBadEdgeCheck<Base>(), pair));
    // Its function puts a plane for each face; a face without normal adds none.
    pair.a->normal[0] = pair.a->normal[1] = pair.a->normal[2] = 0;
    Quadric q;
    EXPECT_TRUE(MStlBaseOperatorReduceExNonManifoldFunction<Base>().Restrict(pair.p, pair.q, pair.edge, &pair.mesh, q));
    EXPECT_EQ(q.yy, 1.0); // the two upright planes of b and c, through the edge along x
    EXPECT_EQ(q.zz, 1.0);
}

TEST(ReduceRestrictions, TheEdgeOfTheMarkedTrianglesIsOpenForThem)
{
    Pair pair;
    pair.a->Mark();
    using Marked = MStlMarkedTrianglesContainer;
    EXPECT_TRUE(MStlBaseOperatorReduceExBadEdgeCheck<Marked>().IsRestricted(pair.p, pair.q, pair.edge, &pair.mesh));
    EXPECT_FALSE(Fires(MStlBaseOperatorReduceExBadEdgeCheck<Base>(), pair));
    pair.b->Mark();
    EXPECT_FALSE(MStlBaseOperatorReduceExBadEdgeCheck<Marked>().IsRestricted(pair.p, pair.q, pair.edge, &pair.mesh));
}

TEST(ReduceRestrictions, SharpEdgesFromTheThresholdOnAndTheirPlane)
{
    Pair pair;
    // Normals set by hand: a's up, b's at 60 degrees from it (cos 60 = 0.5 in floats).
    const float n60[3] = {0, 0.866025403f, 0.5f};
    pair.a->normal[0] = 0, pair.a->normal[1] = 0, pair.a->normal[2] = 1;
    for (int k = 0; k < 3; ++k)
        pair.b->normal[k] = n60[k];
    EXPECT_TRUE(Fires(MStlBaseOperatorReduceExSharpEdgeCheck<Base>(0.5), pair)); // the threshold itself is sharp
    EXPECT_FALSE(Fires(MStlBaseOperatorReduceExSharpEdgeCheck<Base>(0.4999999), pair));
    // The plane through the crease halfway between the faces.
    Quadric q;
    MStlBaseOperatorReduceExSharpEdgeFunction<Base>().Restrict(pair.p, pair.q, pair.edge, &pair.mesh, q);
    EXPECT_NEAR(q.yy, 0.25, 1e-7);
    EXPECT_NEAR(q.zz, 0.75, 1e-7);
    // Opposite faces: the plane upright on the first, nA x d.
    for (int k = 0; k < 3; ++k)
        pair.b->normal[k] = -pair.a->normal[k];
    Quadric opposite;
    MStlBaseOperatorReduceExSharpEdgeFunction<Base>().Restrict(pair.p, pair.q, pair.edge, &pair.mesh, opposite);
    EXPECT_EQ(opposite.yy, 1.0);
    EXPECT_EQ(opposite.xx + opposite.zz, 0.0);
}

TEST(ReduceRestrictions, ColourSeamsNeedTwoDifferentColours)
{
    struct Case {
        uint32_t a, b;
        bool seam;
    };
    for (const Case& c : {Case{STL_NO_COLOR, 0x80123456u, false}, Case{0x00FF0000u, 0x00FF0000u, false},
                          Case{0x00FF0000u, 0x00FF0001u, true}, Case{0x00FF0000u, STL_NO_COLOR, true}}) {
        Pair pair;
        MStlBaseOperatorReduceExColorCheck<Base> check;
        EXPECT_FALSE(Fires(check, pair)); // a mesh without colours has none
        SetTriangleColor(pair.mesh, pair.a, c.a);
        SetTriangleColor(pair.mesh, pair.b, c.b);
        EXPECT_EQ(Fires(check, pair), c.seam) << std::hex << c.a << " " << c.b;
    }
}

TEST(ReduceRestrictions, SurfaceBordersSeparateTwoSurfaces)
{
    Pair pair;
    MStlBaseOperatorReduceExBorderCheck<Base> check;
    EXPECT_FALSE(Fires(check, pair));
    pair.mesh.GetSurfaceList().AddSurface()->GetTriangles().Splice(pair.b);
    EXPECT_TRUE(Fires(check, pair));
}

TEST(ReduceRestrictions, TextureSeamsNeedATextureStore)
{
    MStlBaseOperatorReduceExTextureCheck<Base> check;
    Pair plain;
    EXPECT_FALSE(Fires(check, plain));
    EXPECT_EQ(plain.mesh.FindTextureFactory(), nullptr);

    // Coordinates u = x / 10, v = y / 10 on both faces: no seam; b's P moved in the texture: a seam.
    struct Case {
        float shiftAtP;
        bool onlyA;
        bool seam;
    };
    for (const Case& c : {Case{0, false, false}, Case{0.25f, false, true}, Case{0, true, true}}) {
        Pair pair;
        MStlTexture* texture = pair.mesh.GetTextureFactory().CreateTexture();
        auto uv = [&](MStlTriangle* t, float shift) {
            float out[6];
            for (int k = 0; k < 3; ++k) {
                out[k] = float(t->points[k]->x) / 10 + (t->points[k] == pair.p ? shift : 0);
                out[k + 3] = float(t->points[k]->y) / 10;
            }
            texture->AddTriangle(t, out, true);
        };
        uv(pair.a, 0);
        if (!c.onlyA)
            uv(pair.b, c.shiftAtP);
        EXPECT_EQ(Fires(check, pair), c.seam) << c.shiftAtP << " " << c.onlyA;
    }
}
