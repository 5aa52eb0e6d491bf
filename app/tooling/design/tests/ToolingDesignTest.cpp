#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/field2d/M2dField.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "tooling/design/ToolingDesign.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"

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

// The quotation's analysed part changes: the tooling work on the part before goes (its
// field too, which the parting-planes page lets go of first), the new part is the moulded
// one, named on its mesh. A moulded part deleted from the scene meanwhile is not touched.
TEST(ToolingDesign, AnotherAnalysedPartStartsTheToolingWorkAnewOnIt)
{
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    const auto scenePart = [&db](const wchar_t* name) {
        auto* mesh = new MStlBase;
        fixtures::AddBox(*mesh, 0, 0, 0, 10000, 10000, 10000);
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        return part;
    };
    CorvanCore::Part* before = scenePart(L"bracket");
    CorvanCore::Part* after = scenePart(L"cover");
    MToolingGlobal tooling;
    tooling.SetMainPart(before);
    tooling.SetMode(4);
    tooling.mouldedPartOperand.part = before;
    tooling.meshOperands.push_back(std::make_unique<MToolingStlData>());
    ToolingDesign::CToolPageMouldPartingPlanes page;
    page.State().Attach(GetOrCreateToolingInformation(before));

    ToolingDesign::HandPartToTooling(tooling, after);
    EXPECT_FALSE(page.State().IsAttached()) << "the page let go of the field that went";
    EXPECT_EQ(GetToolingInformation(before), nullptr);
    EXPECT_EQ(tooling.GetMode(), MToolingGlobal::NO_WORK);
    EXPECT_TRUE(tooling.meshOperands.empty());
    EXPECT_EQ(tooling.mouldedPartOperand.part, nullptr);
    EXPECT_EQ(tooling.GetMainPart(), after);
    EXPECT_STREQ(after->GetStl()->GetName(), L"cover");
    EXPECT_EQ(tooling.previewSettings.flags[0], 1);

    // The moulded part deleted, the quotation bound to none: nothing is left to tool.
    GetOrCreateToolingInformation(after);
    tooling.SetMode(1);
    db.DetachItem(after, false);
    ToolingDesign::HandPartToTooling(tooling, nullptr);
    EXPECT_EQ(tooling.GetMainPart(), nullptr);
    EXPECT_EQ(tooling.GetMode(), MToolingGlobal::NO_WORK);
}
