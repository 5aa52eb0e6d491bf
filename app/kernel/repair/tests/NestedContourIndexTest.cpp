#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/repair/holes/HoleContourAnalysis.h"
#include "kernel/repair/holes/NestedContourIndex.h"

namespace {

// A closed square contour of half side `half` about (cx, cy) in the plane tilted by `tilt`
// about the x axis, lifted by `lift` along that plane's normal.
void AddSquare(MStlSurfaceBorder& border, MStlBase& mesh, double cx, double cy, double half, double tilt, double lift)
{
    MStlSurfaceBorderContour* c = border.AddContour();
    const double corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    const double ct = std::cos(tilt), st = std::sin(tilt);
    for (const auto& q : corners) {
        const double x = cx + q[0], y = cy + q[1];
        const double py = y * ct - lift * st, pz = y * st + lift * ct;
        c->AppendPoint(mesh.AddPoint(int32_t(std::lround(x)), int32_t(std::lround(py)), int32_t(std::lround(pz))));
    }
    c->SetClosed(true);
}

std::vector<MStlSurfaceBorderContour*> Nested(MStlSurfaceBorder& border, MStlBase& mesh,
                                              MStlSurfaceBorderContour* c, const NestedContourIndex* index)
{
    HoleContourAnalysis a;
    a.flags = HoleContourAnalysis::COLLECT_NESTED;
    a.border = &border;
    a.contour = c;
    a.mesh = &mesh;
    a.index = index;
    a.Run();
    return a.nestedContours;
}

} // namespace

TEST(NestedContourIndex, FindsWhatTheFullComparisonFinds)
{
    // Rings of squares, nested and side by side, in several tilted planes, some lifted
    // off their plane by more or less than the nesting distance.
    for (const double tilt : {0.0, 0.4, 1.2}) {
        SCOPED_TRACE(tilt);
        MStlBase mesh;
        MStlSurfaceBorder border(&mesh);
        const double mm = 10000;
        for (int g = 0; g < 4; ++g) {
            const double cx = g * 60 * mm, cy = (g % 2) * 45 * mm;
            AddSquare(border, mesh, cx, cy, 20 * mm, tilt, 0);
            AddSquare(border, mesh, cx + 2 * mm, cy, 10 * mm, tilt, 0.5 * mm);
            AddSquare(border, mesh, cx - 3 * mm, cy + mm, 4 * mm, tilt, -0.9 * mm);
            AddSquare(border, mesh, cx, cy, 6 * mm, tilt, 3 * mm); // too far off the plane
            AddSquare(border, mesh, cx + 30 * mm, cy, 5 * mm, tilt, 0); // beside, not nested
        }
        // A long thin contour whose box holds the small ones of the first group only in a
        // corner of its own box.
        AddSquare(border, mesh, 20 * mm, 20 * mm, 40 * mm, tilt, 0.2 * mm);
        const NestedContourIndex index(border, HoleContourAnalysis::NESTED_PLANE_DISTANCE);
        size_t total = 0;
        for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
            const auto all = Nested(border, mesh, c, nullptr);
            EXPECT_EQ(Nested(border, mesh, c, &index), all);
            total += all.size();
        }
        EXPECT_GT(total, 20u);
    }
}
