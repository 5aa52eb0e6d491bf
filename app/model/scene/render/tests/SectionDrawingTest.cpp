// Section contours read back from a recording device context, cut faces from a recording
// back-end, for a cube cut by planes of its data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "RecordingRenderer.h"
#include "TestPreferences.h"
#include "base/MMaterial.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/SectionDrawing.h"
#include "platform/mfc/AfxGdi.h"

using namespace CorvanCore;

namespace {

// A cube of side 10 at the origin, placed 20 further along x and y.
class CubeSection : public MStlSectionInfo {
public:
    // Owns the mesh and hands the base class a plain pointer to it, together with the caller's
    // section data, which has to outlive this object.
    explicit CubeSection(SectionData* sections) : m_mesh(new MStlBase())
    {
        // Corners 0 to 3 go round the bottom and 4 to 7 stand above them in the same order.
        const int32_t v[8][3] = {{0, 0, 0},   {10, 0, 0},   {10, 10, 0},  {0, 10, 0},
                                 {0, 0, 10},  {10, 0, 10},  {10, 10, 10}, {0, 10, 10}};
        // Two triangles a side, wound so that the normals point outwards; {0, 2, 1} on the bottom,
        // for example, faces -z.
        const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        for (const auto& t : f)
            m_mesh->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
        m_placement.SetTranslation({20, 20, 0});
        SetStl(m_mesh.get());
        SetSectionData(sections);
    }
    // Members of this class are destroyed before the base class runs its destructor, so the base
    // has to let go of the mesh first or it would be left with a pointer to freed memory.
    ~CubeSection() override { SetStl(nullptr); }
    MStlBase* GetStl() const override { return m_mesh.get(); }
    MMTransformMatrix GetTransformation() const override { return m_placement; }

private:
    std::unique_ptr<MStlBase> m_mesh;
    MMTransformMatrix m_placement;
};

// The order of the members matters: info takes the address of sections, which therefore comes
// before it and is destroyed after it.
struct Scene {
    scenetest::TestPreferences preferences;
    SectionData sections;
    CubeSection info{&sections};
    ViewPoint viewPoint;
    MMaterial material;

    Scene()
    {
        // Puts every plane back to its defaults, so that a test sees only the planes it switches
        // on through Cut.
        for (SectionParameters& s : sections.sections)
            s = SectionParameters{};
        // Seen from above: screen x = x, screen y = 100 - y.
        viewPoint.SetAngles(0, 0, 0);
        // A box of 100 units shown in a viewport of 100 pixels: one unit is one pixel, and
        // expected coordinates can be read off directly.
        const double box[6] = {0, 100, 0, 100, -50, 50};
        viewPoint.SetViewBox(box);
        viewPoint.SetViewportRect(0, 0, 100, 100);
        // A red of 0.999 tells truncation from rounding: times 255 it is 254.7, which becomes 254
        // one way and 255 the other.
        material.SetDiffuse(0.999f, 0.5f, 0.2f, 1.f);
    }
    // A horizontal cut through the middle of the cube.
    void Cut(int plane, bool hideFront = false)
    {
        SectionParameters& s = sections.sections[plane];
        s.Enable = true;
        s.HideFront = hideFront;
        s.NormalVector = {0, 0, 1};
        s.Position = 5;
        s.Color = MColor(0.5f, 0.25f, 1.f, 1.f);
    }
};

struct RecordingDC {
    RecordingDC() : dc(hvn::win::CreateRecordingDC(100, 100)) {}
    // Detach takes the handle out of the CDC before it is deleted, so the CDC's own destructor
    // finds nothing left to delete.
    ~RecordingDC() { DeleteDC(dc.Detach()); }
    std::vector<hvn::win::DrawRecord> Log() const { return hvn::win::RecordedPrimitives(dc.GetSafeHdc()); }
    CDC dc;
};

// Adds up the entries of counts, because a single record can carry many separate polylines.
size_t Segments(const std::vector<hvn::win::DrawRecord>& log)
{
    size_t n = 0;
    for (const auto& r : log)
        n += r.counts.size();
    return n;
}

TEST(SectionDrawing, ContoursInThePlaneColourThroughPlacementAndView)
{
    Scene s;
    s.Cut(2);
    s.Cut(5); // the sixth plane is never drawn here
    RecordingDC rec;
    FixedRenderingContext overlay;
    overlay.dc = &rec.dc;
    overlay.viewPoint = &s.viewPoint;
    // Remembered to check that drawing selects the old pen again and does not leave its own in the
    // device context.
    const HGDIOBJ penBefore = GetCurrentObject(rec.dc.GetSafeHdc(), OBJ_PEN);

    DrawSectionInfo(&overlay, s.info, s.material);
    const auto log = rec.Log();
    // Plane 2 gives one record and plane 5 none. Contours and loose segments have the same pen
    // here, so they go out together.
    ASSERT_EQ(log.size(), 1u);
    const size_t loose = s.info.GetSectionSegments(2).size();
    ASSERT_GT(loose, 0u);
    const uint32_t contourPoints = s.info.GetSectionContours(2, false).head->pointCount;
    EXPECT_EQ(Segments(log), contourPoints + loose) << "the closed square: a segment a point, then the loose ones";
    // The plane's own colour is rounded: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75 gives
    // 64.
    EXPECT_EQ(log[0].pen, RGB(128, 64, 255));
    EXPECT_EQ(log[0].penWidth, 1);
    // The cube's outline at x 20..30, y 20..30 seen from above.
    for (const POINT& p : log[0].points) {
        // The cube's y from 20 to 30 lands on screen rows 100 - 30 = 70 to 100 - 20 = 80.
        EXPECT_TRUE(p.x >= 20 && p.x <= 30 && p.y >= 70 && p.y <= 80) << p.x << " " << p.y;
        // Seen from above, the cut has only its outline to show, so each point must lie on one of
        // the four edges, not merely within them.
        EXPECT_TRUE(p.x == 20 || p.x == 30 || p.y == 70 || p.y == 80) << p.x << " " << p.y;
    }
    EXPECT_EQ(GetCurrentObject(rec.dc.GetSafeHdc(), OBJ_PEN), penBefore);

    // A contour of kind 's' is three pixels wide; with "m_as_part" the part's diffuse
    // colour is truncated.
    s.info.GetSectionContours(2, false).head->userValue = 's';
    s.preferences.SetValue(L"View/Section", L"m_as_part", true);
    RecordingDC second;
    // A fresh device context, so that the log starts empty and holds nothing of the first drawing.
    overlay.dc = &second.dc;
    DrawSectionContours(&overlay, s.info, s.material);
    const auto wide = second.Log();
    // The loose segments keep their single pixel, and two pen widths need two records, the
    // contours first.
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].penWidth, 3);
    EXPECT_EQ(wide[0].counts.size(), contourPoints);
    EXPECT_EQ(wide[1].penWidth, 1);
    // Truncated where the plane's colour was rounded: 0.999, 0.5 and 0.2 times 255 give 254, 127
    // and 51.
    EXPECT_EQ(wide[0].pen, RGB(254, 127, 51));

    // A selected item's contours: the highlight colour, two pixels wider.
    const float highlight[4] = {1, 0.55f, 0, 1};
    RecordingDC third;
    overlay.dc = &third.dc;
    DrawSectionContours(&overlay, s.info, s.material, highlight);
    const auto selected = third.Log();
    ASSERT_EQ(selected.size(), 2u);
    // The two extra pixels are added to each width, 3 + 2 for the contour and 1 + 2 for the loose
    // segments. The highlight also wins over the part's colour, for which the preference is still
    // on.
    EXPECT_EQ(selected[0].penWidth, 5);
    EXPECT_EQ(selected[1].penWidth, 3);
    EXPECT_EQ(selected[0].pen, RGB(255, 140, 0));
}

TEST(SectionDrawing, FacesOnlyWhereTheFrontIsHiddenOrSectionsOnly)
{
    struct Case {
        const char* name;
        bool solid, hideFront, sectionsOnly;
        int plane;
        bool drawn;
    };
    // Faces need solid sections together with either a hidden front or the sections-only view, and
    // a plane other than the sixth. The last three rows each break one of these conditions.
    const Case cases[] = {
        {"hidden front", true, true, false, 2, true},
        {"sections only", true, false, true, 2, true},
        {"neither", true, false, false, 2, false},
        {"solid sections off", false, true, false, 2, false},
        {"sixth plane", true, true, false, 5, false},
    };
    for (const Case& c : cases) {
        Scene s;
        s.Cut(c.plane, c.hideFront);
        s.sections.SolidSections = c.solid;
        s.sections.SectionsOnly = c.sectionsOnly;
        scenetest::RecordingBackEnd backEnd;
        // Switched on beforehand, so that finding it off later shows the drawing did it. Each
        // triangle is sent once for either side, which takes the place of two-sided lighting.
        backEnd.renderer->twoSided = true;
        FixedRenderingContext context;
        // With a renderer and no device context, the same DrawSectionInfo call produces faces
        // instead of contour lines.
        context.renderer = backEnd.renderer;
        context.viewPoint = &s.viewPoint;
        DrawSectionInfo(&context, s.info, s.material);
        EXPECT_EQ(backEnd.log.batches.size(), c.drawn ? 1u : 0u) << c.name;
        if (!c.drawn)
            continue;
        EXPECT_FALSE(backEnd.renderer->twoSided) << c.name;
        EXPECT_FLOAT_EQ(backEnd.renderer->frontMaterial.diffuse.r, 0.999f);
        // Front and back material both take the part's colour, so the cut looks the same from
        // either side.
        EXPECT_FLOAT_EQ(backEnd.renderer->backMaterial.diffuse.g, 0.5f);
        const auto& v = backEnd.log.batches[0].vertices;
        const size_t faces = s.info.GetSectionFaces(2).size();
        // GetSectionFaces counts corners rather than triangles, and each of them is sent twice.
        ASSERT_EQ(v.size(), 2 * faces) << c.name;
        // Each triangle twice: as given facing down, then turned facing up.
        EXPECT_EQ(v[0].normal[2], -1.f);
        EXPECT_EQ(v[3].normal[2], 1.f);
        EXPECT_EQ(v[3].position[0], v[0].position[0]);
        // The turned copy follows its triangle directly, six vertices for each. It keeps the first
        // corner and exchanges the other two, so v[3], v[4], v[5] repeat v[0], v[2], v[1].
        EXPECT_EQ(v[4].position[0], v[2].position[0]);
        EXPECT_EQ(v[5].position[1], v[1].position[1]);
        EXPECT_EQ(v[0].position[2], 5.f) << "in the mesh's coordinates, under the placement";
        // The placement was the model matrix while the faces went in, and is gone after.
        EXPECT_GE(std::count(backEnd.log.calls.begin(), backEnd.log.calls.end(), "world"), 2) << c.name;
        // Looks at both places where a matrix can carry its x translation, by row or by column;
        // neither may still hold the placement's 20.
        EXPECT_EQ(backEnd.renderer->world.m[3][0] + backEnd.renderer->world.m[0][3], 0.f);
    }
}

} // namespace
