// Support walls as meshes and the STL export: one mesh surface per plane chain, closed
// items as solids and open ones with the thin walls, shared files, failures reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "common/MInternalUnits.h"
#include "kernel/formats/tests/StlFileTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/PlaneProfile.h"
#include "support/SupportStlExport.h"
#include "support/SupportStlSet.h"
#include "support/surface/SupportGusset.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "support/tests/SupportTestSupport.h"

namespace {

uint32_t CountAt80(const std::string& s)
{
    return s.size() < 84 ? UINT32_MAX : stlfile::GetU32(s, 80);
}

class StlExport : public ::testing::Test {
protected:
    StlExport() : part(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, part.get())->support)
    {
        surface = support->NewSurface(0);
        // A 5/6 chain of two planes, then a plane of its own.
        Plane(5, 0, 0, 1000, 0);
        Plane(6, 1000, 0, 0, 1000);
        Plane(1, 5000, 5000, 1000, 0);
    }
    ~StlExport() override { ShutdownSupports(); }

    void Plane(uint8_t type, int32_t x, int32_t y, int32_t dx, int32_t dy)
    {
        SupportPlane* p = supporttest::AddPlane(*surface, type, x, y, dx, dy);
        ProfileSpan* span = TakeSpan();
        *span = ProfileSpan{0, 0.0f, 1.0f, 0.0f, 0.0f, 3000.0f, 3000.0f};
        InsertSpanOrdered(span, nullptr, p->profile);
    }
    // A gusset along +x starting 3 mm up, 1 mm long, its wall falling at slope 2.
    void AddLeaningGusset()
    {
        auto g = std::make_unique<SupportGusset>();
        InitGusset(*g);
        MakePlaneLine(*g, 0, 20000, 10000, 0);
        g->topHeight = 30000;
        g->tanAngle = 2.0f;
        ProfileSpan* span = TakeSpan();
        *span = ProfileSpan{0, 0.0f, 0.5f, 10000.0f, 10000.0f, 30000.0f, 30000.0f};
        InsertSpanOrdered(span, nullptr, g->profile);
        surface->gussets.push_back(std::move(g));
    }
    void AddItems()
    {
        SupportStlItem* closed = surface->meshes.AddItem();
        closed->raw = std::make_unique<MStlBase>();
        fixtures::AddCube(*closed->raw, 1000);
        closed->raw->RecalculateNormals(false);
        SupportStlItem* open = surface->meshes.AddItem();
        open->raw = std::make_unique<MStlBase>();
        const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0};
        open->raw->AddTriangle(a, b, c);
    }

    std::unique_ptr<MStlBase> part;
    MSupport* support;
    MSupportSurface* surface;
    stlfile::TempFile closedFile, thinFile;
    const wchar_t* closedPath = closedFile.wpath.c_str();
    const wchar_t* thinPath = thinFile.wpath.c_str();
};

TEST_F(StlExport, OneMeshSurfacePerChain)
{
    MStlBase thin;
    BuildSurfaceWallMeshes(&thin, nullptr, *surface, 0);
    EXPECT_EQ(thin.CountTriangles(), 6u);
    size_t filled = 0;
    for (size_t i = 0; i < thin.GetSurfaceList().GetCount(); ++i)
        filled += thin.GetSurfaceList().GetSurface(i)->GetTriangles().GetHead() != nullptr;
    EXPECT_EQ(filled, 2u);
    // A thickness: closed shells into the solid target only, one surface per chain; an odd
    // thickness puts the extra unit outside.
    MStlBase none, solid;
    BuildSurfaceWallMeshes(&none, &solid, *surface, 3);
    EXPECT_EQ(none.CountTriangles(), 0u);
    // 3 mm tall walls 3 units thick: the plane of its own, and the chain's 2 mm mitred at
    // its quarter turn, 1 unit outside the corner and 2 inside.
    supporttest::ExpectSolid(solid, __int128(6) * 3000 * (1000 * 3 + 2000 * 3 + 1 * 1 - 2 * 2));
    int32_t lowest = INT32_MAX;
    solid.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            lowest = std::min(lowest, p->y);
    });
    // The first wall runs along +x at y = 0: its sides lie 2 and 1 units off it.
    EXPECT_GE(lowest, -2);
    EXPECT_LE(lowest, -1);
}

TEST_F(StlExport, ClosedItemsAsSolidsOpenOnesWithTheWalls)
{
    AddItems();
    SupportStlExportOptions options;
    options.support = support;
    ASSERT_TRUE(ExportSupportStl(closedPath, options, thinPath, nullptr));
    const std::string closed = closedFile.Read(), thin = thinFile.Read();
    EXPECT_EQ(CountAt80(closed), 12u);
    EXPECT_EQ(closed.size(), 84u + 12u * 50u);
    EXPECT_NE(closed.substr(0, 80).find(";ISSUP;SOLID"), std::string::npos);
    EXPECT_EQ(CountAt80(thin), 6u + 1u);
    EXPECT_NE(thin.substr(0, 80).find(";ISSUP;FACES"), std::string::npos);

    // One path for both: one writer, everything in one file.
    ASSERT_TRUE(ExportSupportStl(closedPath, options, closedPath, nullptr));
    EXPECT_EQ(CountAt80(closedFile.Read()), 12u + 6u + 1u);
}

// Another program reads the solid file: admesh finds the cube one closed part, outward,
// with its volume.
TEST_F(StlExport, AdmeshReadsTheSolidFileAsOneClosedPart)
{
    AddItems();
    SupportStlExportOptions options;
    options.support = support;
    ASSERT_TRUE(ExportSupportStl(closedPath, options, thinPath, nullptr));
    const stlfile::AdmeshReport report = stlfile::RunAdmesh(closedFile.path);
    if (!report.available)
        GTEST_SKIP() << "admesh is not installed";
    const double edge = 1000 / StdBase::MInternalUnits::Get();
    stlfile::ExpectAdmeshClosedSolids(report, 12, 1);
    EXPECT_NEAR(report.Number("Volume"), edge * edge * edge, 1e-3 * edge * edge * edge) << report.text;
}

TEST_F(StlExport, TheWrittenMeshDecidesClosedOrOpenAndTheItemKeepsItsFlags)
{
    AddItems();
    // The closed cube trimmed open: its one-triangle trim goes with the walls.
    SupportStlItem& cube = *surface->meshes.items.front();
    cube.trimmed = std::make_unique<MStlBase>();
    const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0};
    cube.trimmed->AddTriangle(a, b, c);
    SupportStlItem& open = *surface->meshes.items.back();
    SupportStlExportOptions options;
    options.support = support;
    ASSERT_TRUE(ExportSupportStl(closedPath, options, thinPath, nullptr));
    EXPECT_EQ(CountAt80(closedFile.Read()), 0u);
    EXPECT_EQ(CountAt80(thinFile.Read()), 6u + 1u + 1u);
    for (MStlBase* mesh : {cube.trimmed.get(), open.raw.get()}) {
        EXPECT_FALSE(mesh->GetProperties().isSupport);
        EXPECT_TRUE(mesh->GetProperties().isSupposedSolid);
    }
}

TEST_F(StlExport, ThickWallsGoToTheSolidFile)
{
    AddItems();
    SupportStlExportOptions options;
    options.support = support;
    options.wallThickness = 200;
    ASSERT_TRUE(ExportSupportStl(closedPath, options, thinPath, thinPath));
    const std::string walls = thinFile.Read();
    // The shells and the open item share the one file: one writer, one count.
    EXPECT_GT(CountAt80(walls), 1u);
    EXPECT_EQ(walls.size(), 84u + 50u * CountAt80(walls));
    EXPECT_EQ(CountAt80(closedFile.Read()), 12u);
}

TEST_F(StlExport, GussetsLeanAndChainsListTheirTrianglesAlongTheLastPlane)
{
    AddLeaningGusset();
    MStlBase thin;
    BuildSurfaceWallMeshes(&thin, nullptr, *surface, 0);
    MStlSurfaceList& list = thin.GetSurfaceList();
    MStlSurface* leaning = list.GetSurface(list.GetCount() - 1);
    ASSERT_EQ(leaning->GetTriangles().GetCount(), 2u);
    // Its top corners stay at their parameters; its foot, 2 mm lower, lies 1 mm back at the
    // slope of 2: the whole length.
    int32_t lowX = INT32_MAX, highX = INT32_MIN;
    for (MStlTriangle* t = leaning->GetTriangles().GetHead(); t; t = t->Next())
        for (const MStlPoint* p : t->points)
            if (p->z == 10000) {
                lowX = std::min(lowX, p->x);
                highX = std::max(highX, p->x);
            }
    EXPECT_EQ(lowX, -10000);
    EXPECT_EQ(highX, -5000);

    // The 5/6 chain's surface lists the first plane's quadrilateral (along +x, behind the
    // corner) before the second's (along +y).
    MStlSurface* chain = nullptr;
    for (size_t i = 0; i < list.GetCount() && !chain; ++i)
        if (list.GetSurface(i)->GetTriangles().GetCount() == 4)
            chain = list.GetSurface(i);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetTriangles().GetHead()->points[0]->y, 0);
    int32_t lastY = 0;
    for (MStlTriangle* t = chain->GetTriangles().GetHead(); t; t = t->Next())
        lastY = std::max({t->points[0]->y, t->points[1]->y, t->points[2]->y});
    EXPECT_EQ(lastY, 1000);
}

TEST_F(StlExport, ThinWallExportKeepsTheSurfacesOwnThicknessOutOfTheSolidMesh)
{
    // The surface thickens on its own, thinner in the upper tooth area where every span lies.
    SupportThicknessParameters& t = surface->parameters.thickness;
    t.ThicknessEnabled = true;
    t.MiddleAreaThickness = 300;
    t.UpperTeethAreaThickness = 100;
    t.LowerTeethAreaThickness = 300;
    for (const auto& p : surface->planes)
        for (ProfileSpan* span : p->profile.Spans())
            span->marks = 0x02;
    AddLeaningGusset();
    // Thin walls asked for: every wall and the gusset open in the thin mesh, nothing solid.
    MStlBase thin, solid;
    BuildSurfaceWallMeshes(&thin, &solid, *surface, 0);
    EXPECT_EQ(solid.CountTriangles(), 0u);
    EXPECT_EQ(thin.CountTriangles(), 6u + 2u);
    // With a thickness the same walls and the gusset go to the solid mesh.
    MStlBase none;
    BuildSurfaceWallMeshes(&none, &solid, *surface, 200);
    EXPECT_EQ(none.CountTriangles(), 0u);
    EXPECT_GT(solid.CountTriangles(), 0u);
}

TEST_F(StlExport, TheTransformationPlacesWallsAndItems)
{
    AddItems();
    SupportStlExportOptions options;
    options.support = support;
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(0.0, 0.0, 10000.0));
    ASSERT_TRUE(ExportSupportStl(closedPath, options, thinPath, nullptr, &shift));
    // Every vertex of the walls and of the open item 1 mm higher (in millimetres in the file).
    const std::string thin = thinFile.Read();
    ASSERT_EQ(CountAt80(thin), 7u);
    float lowest = 1e9f;
    for (uint32_t i = 0; i < 7; ++i)
        for (int k = 0; k < 3; ++k)
            lowest = std::min(lowest, stlfile::GetF32(thin, 84 + 50 * i + 12 + 12 * k + 8));
    EXPECT_FLOAT_EQ(lowest, 1.0f);
    // The items themselves stay where they are.
    EXPECT_EQ(surface->meshes.items[1]->raw->GetBoundingBoxMinZ(), 0.0);
}

TEST_F(StlExport, FailuresAreReported)
{
    AddItems();
    SupportStlExportOptions options;
    options.support = support;
    EXPECT_FALSE(ExportSupportStl(L"/nonexistent-directory/closed.stl", options, thinPath, nullptr));
    options.support = nullptr;
    EXPECT_FALSE(ExportSupportStl(closedPath, options, nullptr, nullptr));
}

} // namespace
