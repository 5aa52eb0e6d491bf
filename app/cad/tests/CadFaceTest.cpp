/*
 * Runs whole faces through Triangulate and judges them by the return value, the trace of codes in
 * the result, and the triangles and colours left in the mesh. Faces go two ways here: a surface
 * without a UV domain triangulates itself under the face's placement, while a UV surface fills a
 * field that is then written to the output surface. The fixture's mesh, parameters and result
 * serve several runs within a test, so many checks depend on a new run clearing what the last one
 * left. The colour tests follow a face's colour into the surface mask or onto single triangles.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "cad/face/MCADFace.h"
#include "cad/tests/CadLoopTestSupport.h"
#include "cad/tests/CadTestSurfaces.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"

namespace {

using Trace = std::vector<int32_t>;

class CadFaceTest : public ::testing::Test {
protected:
    // The output surface belongs to the fixture's mesh. The mesh is declared before the pointer to
    // that surface because members are built in the order of their declaration.
    CadFaceTest() { parameters.SetOutputSurface(output); }

    // A face on a caller's surface; the test keeps a handle of its own on the surface.
    AHandle<MCADFace> FaceOn(MCADSurface* surface)
    {
        // The extra handle keeps the raw pointer usable in the test, which reads the surface's
        // counters and transform after the runs.
        surfaces.push_back(AHandle<MCADSurface>(surface));
        return cadtest::NewCadFaceOn(surface);
    }
    MStlColor SurfaceMaskValue(const std::wstring& name)
    {
        // A missing mask and a mask of another kind both give null here, and so count as no
        // colour.
        auto* mask = dynamic_cast<MStlColorMaskSurfaces*>(mesh.GetNamedMaskList().Find(name));
        return mask ? mask->GetInfo(*output) : STL_NO_COLOR;
    }

    MStlBase mesh;
    MStlSurface* output = mesh.GetSurfaceList().AddSurface();
    MCADTriangulationParameters parameters;
    MCADTriangulationResult result;
    std::vector<AHandle<MCADSurface>> surfaces;
};

TEST_F(CadFaceTest, InvalidFacesAndMissingOutputProduceNothing)
{
    AHandle<MCADFace> bare = cadtest::NewCadFaceOn(nullptr);
    EXPECT_FALSE(bare->IsValid());
    // A code is planted beforehand: a refused run must still start the result afresh, leaving only
    // the 0.
    result.AddCode(9);
    EXPECT_EQ(bare->Triangulate(result, parameters), 0);
    EXPECT_EQ(result.GetCodes(), Trace{0});

    auto* empty = new cadtest::PlaneSurface();
    // U runs from 1 to 1, so the domain has no width.
    empty->GetUVLimits().SetRanges(1, 1, 0, 1);
    EXPECT_FALSE(FaceOn(empty)->IsValid());

    auto* square = new cadtest::SelfTriangulatingSurface();
    AHandle<MCADFace> face = FaceOn(square);
    const MCADTriangulationParameters noOutput;
    EXPECT_EQ(face->Triangulate(result, noOutput), 0);
    EXPECT_EQ(result.GetCodes(), Trace{0});
    EXPECT_EQ(face->TriangulateWithTolerance(500), 0);
    // The surface was not even placed: the missing output is noticed before the surface is
    // touched.
    EXPECT_EQ(square->applied, 0);
}

TEST_F(CadFaceTest, SurfaceWithoutUVDomainTriangulatesItselfUnderThePlacement)
{
    auto* square = new cadtest::SelfTriangulatingSurface();
    AHandle<MCADFace> face = FaceOn(square);
    face->Translate(MMPoint3d<double>(5000, 0, 0));
    // Triangles of an earlier run are removed first.
    ASSERT_EQ(face->Triangulate(result, parameters), 1);
    ASSERT_EQ(face->Triangulate(result, parameters), 1);
    EXPECT_EQ(result.GetCodes(), (Trace{0, 2, 3}));
    EXPECT_EQ(result.GetTriangleCount(), 2);
    EXPECT_EQ(output->GetTriangles().GetCount(), 2u);
    EXPECT_EQ(result.GetOutcome(), MCADTriangulationResult::OutcomeUntrimmed);
    EXPECT_EQ(mesh.GetBoundingBoxMinX(), 5000.0);
    // Two runs count 4, since each puts the placement on the surface and takes it off again. That
    // is also why the surface ends with the identity.
    EXPECT_EQ(square->applied, 4);
    EXPECT_TRUE(square->IsIdentityTransform());

    // A throwing surface is put back too; the run reports the exception.
    square->throws = true;
    // An exception has its own return value, 2, apart from 1 for a mesh and 0 for none.
    EXPECT_EQ(face->Triangulate(result, parameters), 2);
    EXPECT_EQ(result.GetCodes(), (Trace{0, 2, 5}));
    EXPECT_EQ(result.GetTriangleCount(), 0);
    EXPECT_TRUE(square->IsIdentityTransform());
}

TEST_F(CadFaceTest, UVFacesWithoutUsableLoopsTakeTheUntrimmedRoad)
{
    auto* plane = new cadtest::PlaneSurface();
    AHandle<MCADFace> face = FaceOn(plane);
    cadtest::AddCadPolygon(*face, {{1, 1}, {2, 1}, {2, 2}});
    EXPECT_EQ(face->GetLoopCount(), 1);
    // The loop is counted, but its fins have no curves, so the face has no loop it could trim by.
    EXPECT_FALSE(face->HasLoops());
    for (int method : {1, 2, 3, 7}) {
        parameters.SetMethod(method);
        EXPECT_EQ(face->Triangulate(result, parameters), 1) << method;
        // The plane fills its whole domain, which is written; the triangle of curveless fins
        // passes the correction all the same.
        EXPECT_EQ(result.GetCodes(), (Trace{0, 2, 2, 3, 9, 10, 14, 13, 34, 3})) << method;
        EXPECT_EQ(result.GetOutcome(), MCADTriangulationResult::OutcomeUntrimmed);
    }
    // The sampled points are discarded after the run.
    EXPECT_FALSE(face->GetLoops().front()->HasPoints());
}

// A surface that says it filled the field, which (without the field's own triangulation)
// still holds nothing to write.
class DomainFillingPlane : public cadtest::PlaneSurface {
public:
    DomainFillingPlane() : _AnObject(MCADUVSurface::Class()) {}
    bool TriangulateDomain(MCADTriangulationResult&, MCADUVField&, const MCADTriangulationParameters&) override
    {
        return true;
    }
};

TEST_F(CadFaceTest, UntrimmedRoadThatWritesNoTriangle)
{
    AHandle<MCADFace> face = FaceOn(new DomainFillingPlane());
    // Success of the surface is not enough: with no triangle written the face returns 0, and the
    // trace ends in 5.
    EXPECT_EQ(face->Triangulate(result, parameters), 0);
    EXPECT_EQ(result.GetCodes(), (Trace{0, 2, 2, 3, 8, 5}));
    EXPECT_EQ(result.GetTriangleCount(), 0);
}

// Every edge of the mesh's triangles is used once in each direction.
bool CadMeshIsClosedAndOriented(MStlBase& m)
{
    // Edges are keyed by the addresses of their mesh points in the order of travel. Two sides of a
    // seam therefore match only when they share the same point objects, not merely equal
    // coordinates.
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    m.ForEachTriangle([&edges](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++edges[{t->points[k], t->points[(k + 1) % 3]}];
    });
    // A count of two means that two triangles run along the edge in the same direction, one of
    // them being turned over or doubled. A missing reverse edge means a hole. An empty mesh does
    // not count as closed.
    for (const auto& [edge, count] : edges)
        if (count != 1 || edges.count({edge.second, edge.first}) == 0)
            return false;
    return !edges.empty();
}

TEST_F(CadFaceTest, SphereWithoutLoopsGivesAClosedMesh)
{
    AHandle<MCADFace> face = FaceOn(new cadtest::SphereSurface(1000.0));
    EXPECT_EQ(face->Triangulate(result, parameters), 1);
    EXPECT_EQ(result.GetCodes(), (Trace{0, 2, 2, 3, 9, 10, 14, 13, 34, 3}));
    EXPECT_EQ(result.GetOutcome(), 1);
    EXPECT_GT(result.GetTriangleCount(), 0);
    // The seam and the poles close in 3D: one mesh point for equal positions.
    EXPECT_TRUE(CadMeshIsClosedAndOriented(mesh));
    // Counter-clockwise in UV is outwards on this sphere.
    int outwards = 0, inwards = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint* q[3] = {t->points[0], t->points[1], t->points[2]};
        const double ax = q[1]->x - q[0]->x, ay = q[1]->y - q[0]->y, az = q[1]->z - q[0]->z;
        const double bx = q[2]->x - q[0]->x, by = q[2]->y - q[0]->y, bz = q[2]->z - q[0]->z;
        const double n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
        const double c[3] = {double(q[0]->x) + q[1]->x + q[2]->x, double(q[0]->y) + q[1]->y + q[2]->y,
                             double(q[0]->z) + q[1]->z + q[2]->z};
        // The sum of the corners points from the sphere's centre, the origin, towards the
        // triangle, so a positive product with the normal means outwards. A triangle without area
        // gives 0 and is counted as inwards, which fails the test too.
        ++(n[0] * c[0] + n[1] * c[1] + n[2] * c[2] > 0 ? outwards : inwards);
    });
    EXPECT_EQ(inwards, 0);
    EXPECT_GT(outwards, 0);
}

TEST_F(CadFaceTest, UnboundedSurfaceIsSkippedAndToldWithLoggingOff)
{
    MLogManager manager;
    MLogPlugIn& plugIn = MLogManager::GetPlugIn();
    const LONG mask = plugIn.GetLevel(MLogPlugIn::OUTPUT_FILE);
    // The plug-in's level outlives this test, so the old mask is kept and put back at the end.
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask | 2);
    {
        testlog::Capture log("Log");
        auto* plane = new cadtest::PlaneSurface();
        // One endless range is enough for the face to be skipped; the other keeps its normal
        // limits.
        plane->GetUVLimits().SetRange(-1000000, 1000000, 0);
        AHandle<MCADFace> face = FaceOn(plane);
        parameters.SetLogPlugIn(&plugIn);
        parameters.SetLogEnabled(false);
        EXPECT_EQ(face->Triangulate(result, parameters), 0);
        EXPECT_EQ(result.GetCodes(), (Trace{0, 2, 2, 5, 5}));
        std::vector<std::string> lines;
        for (const testlog::Event& e : log.Events())
            lines.push_back(e.message);
        EXPECT_EQ(lines, std::vector<std::string>{"Skipped infinite surface"});
    }
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask);
}

TEST_F(CadFaceTest, FaceColourGoesToTheSurfaceMask)
{
    struct Case {
        const wchar_t* maskName;
        const wchar_t* storedIn;
    };
    // An empty mask name falls back to cad_face_colors.
    const Case cases[] = {{L"CadImportColorsSurfaces", L"CadImportColorsSurfaces"}, {L"", L"cad_face_colors"}};
    for (const Case& c : cases) {
        MStlBase m;
        MStlSurface* s = m.GetSurfaceList().AddSurface();
        MStlSurface* second = m.GetSurfaceList().AddSurface();
        MCADTriangulationParameters p;
        // The second surface is the output, which shows that the colour goes to that surface and
        // not to the mesh's first one.
        p.SetOutputSurface(second);
        p.SetSurfaceColourMask(c.maskName);
        AHandle<MCADFace> face = FaceOn(new cadtest::SelfTriangulatingSurface());
        face->SetColour({0.5f, 0.25f, 1.0f, 1.0f});
        face->Triangulate(result, p);
        auto* mask = dynamic_cast<MStlColorMaskSurfaces*>(m.GetNamedMaskList().Find(c.storedIn));
        ASSERT_NE(mask, nullptr) << c.storedIn;
        EXPECT_EQ(mask->GetInfo(*second), 0xFF4080u);
        EXPECT_EQ(mask->GetInfo(*s), STL_NO_COLOR);
    }
}

TEST_F(CadFaceTest, ColourSourcesAndThePackedValue)
{
    struct Packed {
        MCADColour colour;
        uint32_t value;
    };
    // Red sits in the lowest byte and blue in the third: 0.5, 0.25 and 1.0 give 0x80, 0x40 and
    // 0xFF, together 0xFF4080. Components outside 0 to 1 are clamped, and the fourth one has no
    // effect on the value.
    const Packed packed[] = {
        {{0.5f, 0.25f, 1.0f, 1.0f}, 0xFF4080u},
        {{1.5f, -0.5f, 2.0f, 0.0f}, 0xFF00FFu},
        {{0.0f, 1.0f, 0.0f, 0.0f}, 0x00FF00u},
    };
    for (const Packed& p : packed)
        EXPECT_EQ(PackCadColour(p.colour), p.value);

    // Without a face colour the surface's is used; without both nothing is written.
    auto* square = new cadtest::SelfTriangulatingSurface();
    AHandle<MCADFace> face = FaceOn(square);
    face->Triangulate(result, parameters);
    EXPECT_EQ(mesh.GetNamedMaskList().Find(L"CadImportColorsSurfaces"), nullptr);
    square->SetColour({0.0f, 0.0f, 1.0f, 1.0f});
    face->Triangulate(result, parameters);
    EXPECT_EQ(SurfaceMaskValue(L"CadImportColorsSurfaces"), 0xFF0000u);
    // With colouring off a run neither writes nor clears the mask: the blue of the run before
    // stays, although the surface is now red.
    parameters.SetApplyColour(false);
    square->SetColour({1.0f, 0.0f, 0.0f, 1.0f});
    face->Triangulate(result, parameters);
    EXPECT_EQ(SurfaceMaskValue(L"CadImportColorsSurfaces"), 0xFF0000u);
}

TEST_F(CadFaceTest, MaskOfAnotherKindIsLeftAlone)
{
    // The name is taken by a mask for triangles. The face must triangulate all the same and must
    // not replace that mask.
    MStlColorMaskTriangles::Create(&mesh, L"CadImportColorsSurfaces", L"taken");
    AHandle<MCADFace> face = FaceOn(new cadtest::SelfTriangulatingSurface());
    face->SetColour({1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(face->Triangulate(result, parameters), 1);
    EXPECT_EQ(dynamic_cast<MStlColorMaskSurfaces*>(mesh.GetNamedMaskList().Find(L"CadImportColorsSurfaces")),
              nullptr);
}

// A surface that colours its first triangle itself, as an importer may.
class PrecolouredSquare : public cadtest::SelfTriangulatingSurface {
public:
    PrecolouredSquare() : _AnObject(MCADEntityTransformable::Class()) {}
    int Triangulate(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters) override
    {
        const int r = SelfTriangulatingSurface::Triangulate(result, parameters);
        MStlSurface* s = parameters.GetOutputSurface();
        // Coloured after the base class has made the triangles but before the face paints, so the
        // face finds one triangle already taken.
        SetTriangleColor(*s->GetMesh(), s->GetTriangles().GetHead(), 0x123456u);
        return r;
    }
};

TEST_F(CadFaceTest, PerTriangleColoursOnlyFillUncolouredTriangles)
{
    parameters.SetSurfaceColours(false);
    AHandle<MCADFace> face = FaceOn(new PrecolouredSquare());
    face->SetColour({0.5f, 0.25f, 1.0f, 1.0f});
    ASSERT_EQ(face->Triangulate(result, parameters), 1);
    std::vector<MStlColor> colours;
    for (MStlTriangle* t = output->GetTriangles().GetHead(); t; t = t->Next())
        colours.push_back(GetTriangleColor(mesh, t));
    EXPECT_EQ(colours, (std::vector<MStlColor>{0x123456u, 0xFF4080u}));

    // Neither mode: nothing is painted.
    parameters.SetTriangleColours(false);
    face->Triangulate(result, parameters);
    // The second triangle had the face's colour in the run before. Its replacement starts without
    // one, so colours do not pass from removed triangles to new ones.
    EXPECT_EQ(GetTriangleColor(mesh, output->GetTriangles().GetHead()->Next()), STL_NO_COLOR);
}

TEST_F(CadFaceTest, NamesLoopsAndScale)
{
    auto* plane = new cadtest::PlaneSurface();
    AHandle<MCADFace> face = FaceOn(plane);
    // A negative number leaves the brackets out; 0 is a number like any other.
    EXPECT_EQ(face->GetDisplayName(-1), L"Face");
    EXPECT_EQ(face->GetDisplayName(3), L"Face (3)");
    face->SetDefaultName(12);
    EXPECT_EQ(face->GetName(), L"Face (12)");
    EXPECT_EQ(face->GetDisplayName(0), L"Face (12) (0)");

    MCADLoop* a = cadtest::AddCadPolygon(*face, {{1, 1}, {2, 1}, {2, 2}});
    MCADLoop* b = face->CreateLoop();
    EXPECT_EQ(a->GetFace(), face.Get());
    EXPECT_EQ(a->GetObjectName(), L"CAD Loop");
    EXPECT_EQ(face->GetLoopCount(), 2);
    EXPECT_EQ(face->LoopsLast()->Get(), b);
    // The face gives up its hold on the loop in RemoveLoop; without this handle b could not be
    // read afterwards.
    AHandle<MCADLoop> keepB(b);
    face->RemoveLoop(b);
    EXPECT_EQ(face->GetLoopCount(), 1);
    EXPECT_EQ(b->GetFace(), nullptr);

    // The second argument passes the scale on to the surface and the loops.
    face->SetScale(3.0, true);
    EXPECT_EQ(plane->GetScale(), 3.0);
    EXPECT_EQ(a->GetScale(), 3.0);

    AHandle<MCADFace> copy = cadtest::NewCadFaceOn(nullptr);
    face->SetOrientation(3);
    copy->CopyFrom(*face);
    // The copy shares the surface, it does not duplicate it.
    EXPECT_EQ(copy->GetSurface(), plane);
    EXPECT_EQ(copy->GetOrientation(), 3);
    EXPECT_EQ(copy->GetLoopCount(), 1);
    EXPECT_EQ(copy->GetScale(), 3.0);

    AHandle<MCADLoop> keepA(a);
    face->ClearLoops();
    EXPECT_EQ(face->GetLoopCount(), 0);
    EXPECT_EQ(a->GetFace(), nullptr);
}

} // namespace
