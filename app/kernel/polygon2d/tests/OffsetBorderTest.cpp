// Smoothing a border of mesh points: the clean-up keeps the shape, the opening drops the
// parts narrower than the offset, and the new points lie in the mesh at the border's height.
#include <gtest/gtest.h>
#include <cstdint>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/polygon2d/borders/OffsetBorder.h"

namespace {

// A clockwise (positive) rectangle at height z, its points taken from the mesh.
void AddRectangle(MStlBorder& border, MStlBase& mesh, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z)
{
    MStlBorderContour* c = border.AddContour();
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}) {
        MStlBorderPointData data;
        data.point = mesh.AddPoint(x, y, z, false);
        c->AddPoint(data, x, y);
    }
}

} // namespace

TEST(OffsetBorder, OpeningKeepsWideRegionsAndDropsNarrowOnes)
{
    struct Case {
        const char* name;
        int32_t offset;
        double area;
    };
    // A square of 10000 and, apart from it, a strip 400 wide.
    const Case cases[] = {
        {"no offset: the clean-up alone", 0, 1e8 + 400.0 * 10000},
        {"an odd offset halves toward zero", 1, 1e8 + 400.0 * 10000},
        {"offset below the strip's width", 300, 1e8 + 400.0 * 10000},
        {"offset beyond the strip's width", 1000, 1e8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        MStlBorder border;
        AddRectangle(border, mesh, 0, 0, 10000, 10000, 2500);
        AddRectangle(border, mesh, 20000, 0, 20400, 10000, 2500);
        OffsetBorder(border, c.offset, mesh);
        EXPECT_NEAR(border.GetArea(), c.area, 1e-6 * c.area);
        for (const MStlBorderContour* k = border.head; k; k = k->next) {
            const MStlBorderPoint* p = k->head;
            for (uint32_t i = 0; i < k->pointCount; ++i, p = MStlBorderContour::Next(p)) {
                ASSERT_NE(p->data.point, nullptr);
                EXPECT_EQ(p->data.point->z, 2500);
                EXPECT_EQ(double(p->data.point->x), p->x);
            }
        }
    }
    MStlBase mesh;
    MStlBorder empty;
    OffsetBorder(empty, 500, mesh);
    EXPECT_EQ(empty.contourCount, 0u);
}
