#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "tooling/design/ToolingDesign.h"

namespace {

bool HasCornerAt(MStlBase& mesh, int32_t x, int32_t y, int32_t z)
{
    bool found = false;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* c : t->points)
            found = found || (c->x == x && c->y == y && c->z == z);
    });
    return found;
}

} // namespace

// The walls are the part's marked triangles (choice 0) or the steep ones (choice 1); a
// corner 0.005 mm beside the vertical line through another corner moves onto it.
TEST(ToolingDesign, ThePreprocessorTakesTheWallsTheDialogChose)
{
    struct Case {
        const char* name;
        int32_t wallChoice;
        bool marked;
        bool moved;
    };
    for (const Case c : {Case{"marked walls, marked", 0, true, true}, Case{"marked walls, none marked", 0, false, false},
                         Case{"steep walls", 1, false, true}}) {
        SCOPED_TRACE(c.name);
        auto* mesh = new MStlBase();
        const int32_t p[3] = {0, 0, 0}, b[3] = {10000, 0, 5000}, a[3] = {50, 0, 10000};
        MStlTriangle* wall = mesh->AddTriangle(p, b, a);
        mesh->Update(0xffff);
        CorvanCore::Part part(mesh);
        if (c.marked)
            part.GetMarking()->Mark(wall);
        ToolingPages::PreprocessorChoices choices;
        choices.unitChoice = c.wallChoice;
        choices.angle = 2;
        ToolingDesign::CorvanMouldToolingDesign::Preprocess(part, choices, 100, std::sin(2 * M_PI / 180));
        EXPECT_EQ(HasCornerAt(*part.GetStl(), 0, 0, 10000), c.moved);
        EXPECT_EQ(part.GetMarking()->CountMarkedTriangles(), c.marked ? 1u : 0u) << "the marks stay the part's";
    }
}
