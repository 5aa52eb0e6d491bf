#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SceneTestSupport.h"
#include "common/MInternalUnits.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/database/SectionData.h"

using namespace CorvanCore;
using namespace scenetest;

namespace {

// One part in the main data set, all six sections disabled.
struct Scene {
    Application app;
    Database& db = *app.GetDatabase();
    DataSet& set = *db.GetMainDataSet();
    Part* part;
    SectionData* sections;
    MStlSectionInfo* info;

    explicit Scene(MStlBase* mesh) : part(new Part(mesh))
    {
        db.MoveItemToDataSet(&set, part, false);
        sections = GetOrCreateSectionData(set);
        for (auto& s : sections->sections)
            s.Enable = false;
        std::vector<MStlSectionInfo*> infos;
        CollectSliceableSectionInfos(set, infos);
        info = infos.at(0);
    }
    void Section(int i, double nx, double ny, double nz, int32_t position)
    {
        sections->sections[i].Enable = true;
        sections->sections[i].NormalVector = {nx, ny, nz};
        sections->sections[i].Position = position;
    }
};

std::vector<uint32_t> Counts(const MSliceContourSet& set)
{
    std::vector<uint32_t> n;
    for (const MSliceContour* c = set.head; c; c = c->next)
        n.push_back(c->pointCount);
    return n;
}

double FacesArea(const MStlSectionInfo::FaceList& f)
{
    double sum = 0;
    for (size_t i = 0; i + 2 < f.size(); i += 3) {
        const double ux = f[i + 1].x - f[i].x, uy = f[i + 1].y - f[i].y, uz = f[i + 1].z - f[i].z;
        const double vx = f[i + 2].x - f[i].x, vy = f[i + 2].y - f[i].y, vz = f[i + 2].z - f[i].z;
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        sum += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
    }
    return sum;
}

// Three walls of a cube (x = 0, y = 0, x = 10), open at y = 10.
MStlBase* Walls()
{
    auto* m = new MStlBase();
    const int32_t v[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                             {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    const int f[6][3] = {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

} // namespace

TEST(SectionInfo, CubeCutGivesOneClosedContourSegmentsAndASolidFace)
{
    Scene s(Cube(10));
    s.Section(2, 0, 0, 1, 5);
    s.sections->SolidSections = true;
    MSliceContourSet& contours = s.info->GetSectionContours(2, true);
    ASSERT_EQ(contours.contourCount, 1u);
    EXPECT_TRUE(contours.head->closed);
    for (const MSliceContourPoint* p = contours.head->head; p; p = p->next == contours.head->head ? nullptr : p->next)
        EXPECT_DOUBLE_EQ(p->data.z, 5.0);
    EXPECT_EQ(s.info->GetSectionSegments(2).size(), 8u);
    EXPECT_NEAR(FacesArea(s.info->GetSectionFaces(2)), 100.0, 1e-9);
    EXPECT_TRUE(s.info->IsSectionCurrent(2));
}

TEST(SectionInfo, PlaneMissingTheMeshGivesNothing)
{
    Scene s(Cube(10));
    s.Section(0, 1, 0, 0, 50);
    s.sections->SolidSections = true;
    EXPECT_EQ(s.info->GetSectionContours(0, true).contourCount, 0u);
    EXPECT_TRUE(s.info->GetSectionSegments(0).empty());
    EXPECT_TRUE(s.info->GetSectionFaces(0).empty());
}

TEST(SectionInfo, StoredNormalBecomesAUnitVectorUnlessTooShort)
{
    Scene s(Cube(10));
    s.Section(2, 0, 0, 2, 5);
    s.Section(1, 0, 1e-9, 0, 5);
    s.info->GetSectionContours(2, true);
    s.info->GetSectionContours(1, true);
    EXPECT_EQ(s.sections->sections[2].NormalVector.z, 1.0);
    EXPECT_EQ(s.sections->sections[1].NormalVector.y, 1e-9);
    EXPECT_EQ(s.info->GetSectionContours(2, false).contourCount, 1u);
}

TEST(SectionInfo, SegmentsOfEdgeInPlaneAndTriangleInPlane)
{
    auto* m = new MStlBase();
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 0, 10}, d[3] = {0, 10, 0};
    m->AddTriangle(a, b, c);
    m->AddTriangle(a, b, d); // lies in z = 0
    Scene s(m);
    s.Section(2, 0, 0, 1, 0);
    s.info->ComputeSectionSegments(2);
    const auto& segments = s.info->GetSectionSegments(2);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(std::vector<float>(segments[0].first, segments[0].first + 3), (std::vector<float>{10, 0, 0}));
    EXPECT_EQ(std::vector<float>(segments[0].second, segments[0].second + 3), (std::vector<float>{0, 0, 0}));
}

TEST(SectionInfo, SolidFacesDropShortContoursAndLeaveOutTheLastPointOfAnOpenOne)
{
    {
        // One crossed triangle: a contour of two points.
        auto* m = new MStlBase();
        const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 0, 10};
        m->AddTriangle(a, b, c);
        Scene s(m);
        s.Section(2, 0, 0, 1, 5);
        EXPECT_EQ(Counts(s.info->GetSectionContours(2, true)), std::vector<uint32_t>{2});
        s.sections->SolidSections = true;
        EXPECT_TRUE(s.info->GetSectionFaces(2).empty());
        EXPECT_EQ(s.info->GetSectionContours(2, false).contourCount, 0u);
    }
    {
        // Six crossed wall triangles: an open contour of 7 points, a polygon of 6, 4 triangles.
        Scene s(Walls());
        s.Section(2, 0, 0, 1, 5);
        s.sections->SolidSections = true;
        MSliceContourSet& contours = s.info->GetSectionContours(2, true);
        ASSERT_EQ(Counts(contours), std::vector<uint32_t>{7});
        EXPECT_FALSE(contours.head->closed);
        EXPECT_EQ(s.info->GetSectionFaces(2).size(), 12u);
    }
}

TEST(SectionInfo, FacesOnlyWithSolidSectionsOnAnEnabledSection)
{
    Scene s(Cube(10));
    s.Section(2, 0, 0, 1, 5);
    EXPECT_TRUE(s.info->GetSectionFaces(2).empty());
    s.sections->SolidSections = true;
    s.sections->sections[2].Enable = false;
    EXPECT_TRUE(s.info->GetSectionFaces(2).empty());
}

TEST(SectionInfo, MeshChangeStalesContoursNotFaces)
{
    Scene s(Cube(10));
    s.Section(2, 0, 0, 1, 5);
    s.Section(0, 1, 0, 0, 5);
    s.sections->SolidSections = true;
    s.info->GetSectionContours(0, true);
    const size_t faces = s.info->GetSectionFaces(2).size();
    ASSERT_GT(faces, 0u);
    EXPECT_TRUE(s.info->IsSectionCurrent(2));
    s.part->GetStl()->Translate(0, 0, 100);
    EXPECT_FALSE(s.info->IsSectionCurrent(0));
    EXPECT_FALSE(s.info->IsSectionCurrent(2));
    EXPECT_EQ(s.info->GetSectionFaces(2).size(), faces);
    // The contours follow at the next request; the plane now misses the mesh.
    EXPECT_EQ(s.info->GetSectionContours(2, true).contourCount, 0u);
    InvalidateSectionOfDataSet(2, s.set);
    EXPECT_TRUE(s.info->GetSectionFaces(2).empty());
}

TEST(SectionInfo, CrossingsOfTwoSectionsAndPlacedActivePoints)
{
    Scene s(Cube(10));
    s.Section(2, 0, 0, 1, 5);
    s.Section(0, 1, 0, 0, 5);
    s.info->GetSectionContours(0, true);
    s.info->GetSectionContours(2, true);
    const auto& crossings = s.info->GetCrossingPoints();
    ASSERT_EQ(crossings.size(), 2u);
    for (const auto& p : crossings) {
        EXPECT_DOUBLE_EQ(p.x, 5.0);
        EXPECT_DOUBLE_EQ(p.z, 5.0);
    }

    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(20000, 0, 0));
    s.part->SetTransformation(shift);
    s.Section(2, 0, 0, 1, 5);
    s.sections->ActiveSection = 2;
    std::vector<MMPoint3d<float>> points;
    std::vector<uint32_t> counts;
    EXPECT_TRUE(s.info->GetActiveSectionPoints(points, counts));
    ASSERT_EQ(counts, std::vector<uint32_t>{9}); // closed: the first point again at the end
    const double units = StdBase::MInternalUnits::GetUserUnits();
    for (const auto& p : points) {
        EXPECT_GE(p.x, float(20000 / units));
        EXPECT_FLOAT_EQ(p.z, float(5 / units));
    }
    EXPECT_EQ(points.front().x, points.back().x);
}

TEST(SectionInfo, CentreSectionsOnPartsLeavesSectionFourActive)
{
    Application app;
    Database& db = *app.GetDatabase();
    DataSet& set = *db.GetMainDataSet();
    db.MoveItemToDataSet(&set, new Part(Cube(10, 0, 0, 0)), false);
    db.MoveItemToDataSet(&set, new Part(Cube(10, 101, 20, -7)), false);
    CentreSectionsOnParts(set);
    SectionData* sections = GetOrCreateSectionData(set);
    EXPECT_EQ(sections->ActiveSection, 4);
    const int32_t expected[6] = {55, 15, 1, 55, 15, 0}; // (0 + 111) / 2, (0 + 30) / 2, (-7 + 10) / 2
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sections->sections[i].Position, expected[i]) << i;
}

TEST(SectionInfo, AMoveStalesEverySectionNotOnlyTheFirstAsked)
{
    Scene s(Cube(10));
    s.Section(0, 1, 0, 0, 5);
    s.Section(2, 0, 0, 1, 5);
    s.sections->SolidSections = true;
    s.info->GetSectionContours(0, true);
    s.info->GetSectionContours(2, true);
    ASSERT_FALSE(s.info->GetSectionFaces(2).empty());
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(0, 0, 100));
    s.part->SetTransformation(shift);
    EXPECT_FALSE(s.info->IsSectionCurrent(0));
    EXPECT_FALSE(s.info->IsSectionCurrent(2));
    // Moved up by 100, the plane z = 5 misses the cube; x = 5 still cuts it.
    EXPECT_EQ(s.info->GetSectionContours(2, true).contourCount, 0u);
    EXPECT_TRUE(s.info->GetSectionFaces(2).empty());
    EXPECT_EQ(s.info->GetSectionContours(0, true).contourCount, 1u);
}

TEST(SectionInfo, InvalidatingOneSectionLeavesTheOthersCurrent)
{
    Scene s(Cube(10));
    for (int i = 0; i < 3; ++i)
        s.Section(i, i == 0, i == 1, i == 2, 50000);
    for (int i = 0; i < 3; ++i)
        s.info->GetSectionContours(i, true);
    s.info->InvalidateSection(2);
    // Outside the six sections: nothing, not the nearest section.
    s.info->InvalidateSection(7);
    s.info->InvalidateSection(-1);
    EXPECT_TRUE(s.info->IsSectionCurrent(0));
    EXPECT_TRUE(s.info->IsSectionCurrent(1));
    EXPECT_FALSE(s.info->IsSectionCurrent(2));

    const bool active[] = {true, true, true, false, false, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.info->IsSectionActive(i), active[i]) << i;
    EXPECT_FALSE(s.info->IsSectionActive(6));
}
