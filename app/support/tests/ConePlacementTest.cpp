#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "platform/win/Format.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "SupportTestSupport.h"

namespace {

using supporttest::DownFacing;
using supporttest::Triangles;
using Points = std::vector<std::pair<int32_t, int32_t>>;

// The status texts shown.
class StatusTexts : public StatusRecorder {
public:
    void Status(const wchar_t* format, va_list args) override { texts.push_back(hvn::win::VFormatW(format, args)); }
    std::vector<std::wstring> texts;
};

// A box (centre and sizes in mm) added to the mesh's triangles.
void AddBox(MStlBase& mesh, double cx, double cy, double cz, double sx, double sy, double sz)
{
    const double centre[3] = {cx, cy, cz};
    MStlBase box;
    CreateBoxPrimitive(&box, centre, MStlPrimitiveBoxOptions(), sx, sy, sz);
    for (MStlTriangle* t : Triangles(box))
        mesh.AddTriangle(t->points[0]->x, t->points[0]->y, t->points[0]->z, t->points[1]->x, t->points[1]->y,
                         t->points[1]->z, t->points[2]->x, t->points[2]->y, t->points[2]->z);
}

class ConePlacement : public ::testing::Test {
protected:
    ConePlacement() : mesh(std::make_unique<MStlBase>()) {}
    ~ConePlacement() override { ShutdownSupports(); }

    // A cone surface of the triangles the test picks, the grid 1 mm with tops of 0.2 mm.
    MSupportSurface& Surface(const std::function<bool(const MStlTriangle*)>& pick)
    {
        mesh->RecalculateNormals(true);
        support = SupportAttachment::Create(nullptr, mesh.get())->support;
        support->buildParameters.cone.PreviewNeeded = false;
        MSupportSurface* s = support->NewSurface(14);
        for (MStlTriangle* t : Triangles(*mesh))
            if (pick(t)) {
                s->triangles.push_back(t);
                t->attributes[1] |= SUPPORT_FLAG_SURFACE;
            }
        s->ComputeBox();
        SupportConeParameters& cone = s->parameters.cone;
        cone.XSpacing = cone.YSpacing = 10000;
        cone.RadiusTop = 2000;
        cone.RadiusBottom = 4000;
        cone.LowestLineEnabled = cone.LocalMinimaCheck = false;
        s->parameters.block.Offset = 0;
        s->parameters.volumeOffset.XYOffset = 0;
        s->parameters.localMinima.LocalMinima = 0;
        s->parameters.surfaceOffset.LowerOffset = 0;
        return *s;
    }

    std::unique_ptr<MStlBase> mesh;
    MSupport* support = nullptr;
};

const auto kDown = [](const MStlTriangle* t) { return t->normal[2] < -0.5; };

TEST_F(ConePlacement, GridConesStandOnThePlatformOrSinkIntoThePartBelow)
{
    // The 10 mm box from 5 mm up, and a post under it from 2 mm to 4 mm over x and y in
    // (2.5, 4.5) and (-0.5, 1.5) mm.
    AddBox(*mesh, 0, 0, 10, 10, 10, 10);
    AddBox(*mesh, 3.5, 0.5, 3, 2, 2, 2);
    MSupportSurface& s = Surface([](const MStlTriangle* t) { return t->normal[2] < -0.5 && t->points[0]->z == 50000; });
    StatusTexts status;
    s.PlaceCones();
    ASSERT_FALSE(s.meshes.items.empty());
    ASSERT_FALSE(status.texts.empty());
    const size_t n = s.meshes.items.size();
    EXPECT_EQ(status.texts.back(), L"Making cone " + std::to_wstring(n) + L" of " + std::to_wstring(n) +
                                       L" on current support surface");
    EXPECT_TRUE(s.coneCandidates.empty());
    int onPost = 0;
    for (const auto& item : s.meshes.items) {
        MStlBase& cone = *item->raw;
        // The tip's dome reaches its radius above a tip ring 0.1 mm under the contact.
        EXPECT_EQ(cone.GetBoundingBoxMaxZ(), 50000.0 - 1000 + 2000);
        const double foot = cone.GetBoundingBoxMinZ();
        const double x = (cone.GetBoundingBoxMinX() + cone.GetBoundingBoxMaxX()) / 2;
        const double y = (cone.GetBoundingBoxMinY() + cone.GetBoundingBoxMaxY()) / 2;
        const bool over = x > 25000 && x < 45000 && y > -5000 && y < 15000;
        onPost += over;
        // Domed ends: the foot's dome reaches its radius below the foot point.
        EXPECT_EQ(foot, (over ? 40000.0 - 1000 : 10000.0) - 4000) << x;
    }
    EXPECT_GT(onPost, 0);

    // A move in the platform plane carries the cones along; a move up places them again.
    MStlBase* first = s.meshes.items.front()->raw.get();
    const double x0 = first->GetBoundingBoxMinX();
    s.localMinimaValid = true;
    s.Translate(10000, 0, 0);
    EXPECT_EQ(s.meshes.items.front()->raw.get(), first);
    EXPECT_EQ(first->GetBoundingBoxMinX(), x0 + 10000);
    EXPECT_FALSE(s.localMinimaValid);
    s.Translate(-10000, 0, 10000);
    EXPECT_EQ(s.meshes.items.size(), n);

    // Contacts under the platform would hang their cones upside down: none are made.
    support->platformHeight = 60000;
    s.PlaceCones();
    EXPECT_TRUE(s.meshes.items.empty());
}

TEST_F(ConePlacement, NoGridWhereTheSurfaceIsTooNarrowOrTheSpacingNone)
{
    AddBox(*mesh, 0, 0, 10, 10, 10, 10);
    MSupportSurface& s = Surface(kDown);
    struct Case {
        float spacing, radius;
        int32_t offset;
    };
    // 2 (r + o) wider than the 10 mm surface; then a spacing of no length.
    for (const Case& c : {Case{10000, 40000, 15000}, Case{0, 2000, 0}}) {
        s.parameters.cone.XSpacing = s.parameters.cone.YSpacing = c.spacing;
        s.parameters.cone.RadiusTop = c.radius;
        s.parameters.block.Offset = c.offset;
        s.PlaceCones();
        EXPECT_TRUE(s.meshes.items.empty()) << c.spacing;
    }
}

TEST_F(ConePlacement, DamagedSpacingsLayNoGridInsteadOfExhaustingMemory)
{
    // 300 mm across: a spacing of one unit, even taken as 0.01 mm, is far too many cones.
    AddBox(*mesh, 0, 0, 10, 300, 300, 10);
    MSupportSurface& s = Surface(kDown);
    for (const float spacing : {1.0f, -10000.0f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()}) {
        s.parameters.cone.XSpacing = s.parameters.cone.YSpacing = spacing;
        s.PlaceCones();
        EXPECT_TRUE(s.coneCandidates.empty()) << spacing;
        EXPECT_TRUE(s.meshes.items.empty()) << spacing;
    }
}

TEST_F(ConePlacement, FacesWithinTwoDegreesOfUprightMakeNoConeAndLowerTheCount)
{
    // A face rising 32 to 1 in x (about 88.2 degrees), looking down.
    const int32_t A[3] = {-50000, -50000, 0}, B[3] = {50000, -50000, 3200000}, C[3] = {50000, 50000, 3200000},
                  D[3] = {-50000, 50000, 0};
    mesh->AddTriangle(A, C, B);
    mesh->AddTriangle(A, D, C);
    MSupportSurface& s = Surface([](const MStlTriangle*) { return true; });
    StatusTexts status;
    s.PlaceCones();
    EXPECT_TRUE(s.meshes.items.empty());
    ASSERT_GT(status.texts.size(), 1u);
    const size_t n = status.texts.size();
    EXPECT_EQ(status.texts[0], L"Making cone 1 of " + std::to_wstring(n) + L" on current support surface");
    EXPECT_EQ(status.texts[1], L"Making cone 2 of " + std::to_wstring(n - 1) + L" on current support surface");
}

TEST_F(ConePlacement, ConesAlongALowestLine)
{
    // A trough 20 mm long along y, its faces rising 1 mm over 5 mm to either side of its
    // bottom at z = 5 mm, closed by a flat top.
    const int32_t L = 200000;
    const int32_t pts[][3] = {{-50000, 0, 60000}, {0, 0, 50000}, {50000, 0, 60000}};
    for (int i = 0; i < 2; ++i) {
        const int32_t* a = pts[i];
        const int32_t* b = pts[i + 1];
        const int32_t a1[3] = {a[0], L, a[2]}, b1[3] = {b[0], L, b[2]};
        mesh->AddTriangle(a, b1, b);
        mesh->AddTriangle(a, a1, b1);
    }
    const int32_t e0[3] = {-50000, 0, 60000}, e1[3] = {50000, 0, 60000}, f0[3] = {-50000, L, 60000},
                  f1[3] = {50000, L, 60000}, m0[3] = {0, 0, 50000}, m1[3] = {0, L, 50000};
    mesh->AddTriangle(e0, e1, f1);
    mesh->AddTriangle(e0, f1, f0);
    mesh->AddTriangle(e0, m0, e1);
    mesh->AddTriangle(f0, f1, m1);
    MSupportSurface& s = Surface(kDown);
    const std::vector<SupportLowestLine> lines = s.FindLowestLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].length, float(L));
    ASSERT_EQ(lines[0].points.size(), 2u);
    EXPECT_EQ(lines[0].points[0]->x, 0);

    struct Case {
        int32_t interval;
        std::vector<int32_t> ys; // along the line from its first point
    };
    const int32_t y0 = lines[0].points[0]->y, dir = lines[0].points[1]->y > y0 ? 1 : -1;
    const Case cases[] = {
        {300000, {100000}},
        {80000, {2000, 82000, 162000}},
        {0, {}},
    };
    for (const Case& c : cases) {
        s.parameters.cone.LowestLineInterval = c.interval;
        s.coneCandidates.clear();
        s.AddLowestLineCones(lines[0], lines[0].length);
        Points expected;
        for (int32_t y : c.ys)
            expected.emplace_back(0, y0 + dir * y);
        EXPECT_EQ(s.coneCandidates, expected) << c.interval;
    }
}

TEST(ConeBaseHeight, TheLeaningPathFindsThePartInItsLeg)
{
    // A slab from 2 mm to 3 mm over x in [2, 4] mm.
    MStlBase part;
    AddBox(part, 3, 0, 2.5, 2, 2, 1);
    part.RecalculateNormals(true);
    const double floor = 10000;
    AngledTransformation straight;
    const double above[3] = {30000, 0, 50000}, beside[3] = {0, 0, 50000};
    EXPECT_EQ(MSupportSurface::ConeBaseHeight(straight, &part, above, floor), 30000.0);
    EXPECT_EQ(MSupportSurface::ConeBaseHeight(straight, &part, beside, floor), floor);
    // Leaning 3 mm toward +x between 4.5 mm and 3.5 mm: the path from x = 0 ends over the
    // slab and meets it under the zone.
    AngledTransformation lean;
    lean.Active = true;
    lean.Top = 45000;
    lean.Bottom = 35000;
    lean.ReferenceHeight = 50000;
    lean.Shift[0] = 30000;
    EXPECT_EQ(MSupportSurface::ConeBaseHeight(lean, &part, beside, floor), 30000.0);
}

} // namespace
