// The tetrahedral shell's support: the lattice element count and the strut lattice that
// fills a part inside its wall.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "tools/advanced/perforator/PerforatorDialog.h"
#include "tools/advanced/perforator/PerforatorItems.h"
#include "tools/advanced/tetrashell/TetraShellDialog.h"
#include "tools/advanced/tetrashell/TetraShellSupport.h"
#include "tools/creation/tests/CreationTestSupport.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"

namespace {

// Two tests call the lattice functions on plain box meshes. The dialog tests share a fixture that
// puts two cubes into a database and steers the single open dialog with button messages, from
// hollowing through the lattice to the holes. They compare triangle counts, open edges, volume and
// the undo list before and after a run. Mesh coordinates are in units of 1/10000 mm, so lengths in
// them are scaled by this constant, while the box creator and the dialog's fields take plain
// millimetres.
constexpr int32_t kMm = 10000;

TEST(TetraShellSupport, ElementCountOfABox)
{
    // A box of zero size still counts as one cell along each axis: 2 * (1 + 1 + 1) + 24 * 1 = 30
    // elements.
    struct Case {
        double x, y, z, thickness, length;
        long double count;
    } cases[] = {
        {0, 0, 0, 0.5 * kMm, 2 * kMm, 30},
        // Legs of no size give no lattice at all.
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TetraShell::CountTetraLatticeElements(c.x, c.y, c.z, c.thickness, c.length), c.count) << c.x;
    // The cell edge for 2 mm legs 0.5 mm thick is about 35993 units: a box one edge long
    // 1.4 edges long holds two cells along x, as a row starts half a cell early.
    const double a = 2.0 / 3.0 * (std::sqrt(6.0) * 2 * kMm + 0.5 * kMm);
    EXPECT_NEAR(a, 35993, 1);
    // With 2 cells along x and 1 along y and z, the products of the pairs are 2, 2 and 1. Doubled
    // they give 10, and 24 for each of the 2 cells brings the count to 58.
    EXPECT_EQ(TetraShell::CountTetraLatticeElements(a * 1.4, 0, 0, 0.5 * kMm, 2 * kMm),
              2 * (2 + 2 + 1) + 24 * 2);
}

TEST(TetraShellSupport, TheLatticeStaysInsideThePartAndUnitesClosed)
{
    MStlBase cube;
    // Centre and edge are in millimetres: the cube spans 0 to 20 mm, which is 0 to 200000 units,
    // on each axis. The bounds checked below rest on this placement.
    const double centre[3] = {10, 10, 10};
    ASSERT_TRUE(CreateBoxPrimitive(&cube, centre, MStlPrimitiveBoxOptions{}, 20, 20, 20));
    MStlBase lattice;
    ASSERT_TRUE(TetraShell::BuildSupportLattice(cube, cube, 1 * kMm, 5 * kMm, 2 * kMm, lattice));
    EXPECT_GE(lattice.GetBoundingBoxMinX(), 0);
    EXPECT_LE(lattice.GetBoundingBoxMaxZ(), 20 * kMm);
    // The lattice has to be closed before it is appended; otherwise an open edge found after the
    // union could not be put down to the union.
    EXPECT_EQ(creationtest::OpenEdges(lattice), 0);
    cube.AppendMesh(&lattice, nullptr);
    EXPECT_EQ(UnifyMesh(&cube), 0);
    EXPECT_EQ(creationtest::OpenEdges(cube), 0);

    // A 3 mm cube has no room for this lattice. The builder tells so by returning false, so a
    // caller has to look at the result before it uses the output mesh.
    MStlBase tiny, none;
    ASSERT_TRUE(CreateBoxPrimitive(&tiny, centre, MStlPrimitiveBoxOptions{}, 3, 3, 3));
    EXPECT_FALSE(TetraShell::BuildSupportLattice(tiny, tiny, 1 * kMm, 5 * kMm, 2 * kMm, none));
}

using CorvanCore::Part;
using TetraShell::CDlgTetraShell;

// Puts a cube standing on y = 0 and z = 0 into the active data set, centred at the given x in
// millimetres. The mesh goes to the part and the part to the data set, so nothing is deleted here.
// The check is an EXPECT because gtest's ASSERT macros need a function returning void.
Part* AddCube(CorvanCore::Database& db, double sizeMm, double at)
{
    auto* mesh = new MStlBase;
    const double centre[3] = {at, sizeMm / 2, sizeMm / 2};
    EXPECT_TRUE(CreateBoxPrimitive(mesh, centre, MStlPrimitiveBoxOptions{}, sizeMm, sizeMm, sizeMm));
    Part* part = new Part(mesh);
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    return part;
}

// Members are built in declaration order, so the database exists before the constructor body adds
// parts to it, and the main window can take the app declared above it.
class TetraShellDialog : public ::testing::Test {
protected:
    TetraShellDialog()
    {
        // The prompt log outlives a single test; without clearing it, a count of messages would
        // include those of earlier tests.
        hvn::win::Prompter::ClearLog();
        shelled = AddCube(*application.GetDatabase(), 10, 5);
        other = AddCube(*application.GetDatabase(), 4, 30);
        triangles = shelled->GetStl()->CountTriangles();
    }
    ~TetraShellDialog() override
    {
        // A test that stops at a failed ASSERT leaves its dialog open. It is closed here, while
        // the main window and the database are still alive.
        if (CDlgTetraShell* open = CDlgTetraShell::Instance())
            open->DestroyWindow();
        hvn::win::Prompter::ClearLog();
    }
    // SendMessage returns only after the dialog has handled the click, so the result can be
    // checked on the next line. A dialog must be open, as the instance is not tested for null.
    void Press(UINT id) { CDlgTetraShell::Instance()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Returns null when the dialog refuses to open, hence the ASSERT in the callers. The hollowing
    // values are typed in before the first Next, which reads a wall of 1 mm.
    CDlgTetraShell* OpenOverShelled()
    {
        shelled->SetSelected(true);
        CDlgTetraShell* dialog = CDlgTetraShell::Open(&main.window);
        if (dialog) {
            dialog->HollowPage().SetDlgItemText(int(TetraShell::CDlgTetraShellHollow::kWall), L"1");
            dialog->HollowPage().SetDlgItemText(int(TetraShell::CDlgTetraShellHollow::kDetail), L"1");
        }
        return dialog;
    }

    CWinApp app{L"TetraShell"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    tooldialogstest::MainWindow main{app};
    Part* shelled = nullptr;
    Part* other = nullptr;
    // The count of the untouched cube, to which a cancelled or undone run has to return.
    uint32_t triangles = 0;
};

TEST_F(TetraShellDialog, TwoSelectedPartsOpenNothing)
{
    shelled->SetSelected(true);
    other->SetSelected(true);
    EXPECT_FALSE(CDlgTetraShell::CanStart());
    EXPECT_EQ(CDlgTetraShell::Open(&main.window), nullptr);
    // One message for both calls above: asking whether the tool can start adds none of its own.
    // The ASSERT also guards the index on the next line.
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"exactly one part"), std::wstring::npos);
}

TEST_F(TetraShellDialog, CancelAfterHollowingRestoresThePartAndShowsTheOthers)
{
    const size_t undos = operations.GetUndoList().size();
    ASSERT_NE(OpenOverShelled(), nullptr);
    EXPECT_FALSE(CDlgTetraShell::Instance()->HasInnerShell());
    EXPECT_FALSE(other->IsVisible());
    Press(CDlgTetraShell::kNext);
    ASSERT_EQ(CDlgTetraShell::Instance()->GetStep(), 1);
    // Hollowing adds the inner wall's triangles to the part's own mesh at once, so cancelling has
    // real work to take back.
    EXPECT_GT(shelled->GetStl()->CountTriangles(), triangles);
    Press(IDCANCEL);
    EXPECT_EQ(CDlgTetraShell::Instance(), nullptr);
    EXPECT_EQ(shelled->GetStl()->CountTriangles(), triangles);
    EXPECT_TRUE(other->IsVisible());
    // The cancelled run must leave no step behind, or the user could undo something that is no
    // longer there.
    EXPECT_EQ(operations.GetUndoList().size(), undos);
}

TEST_F(TetraShellDialog, FinishMakesTheRunOneUndoStep)
{
    ASSERT_NE(OpenOverShelled(), nullptr);
    Press(CDlgTetraShell::kNext);
    ASSERT_EQ(CDlgTetraShell::Instance()->GetStep(), 1);
    const uint32_t hollow = shelled->GetStl()->CountTriangles();
    CDlgTetraShell::Instance()->SupportPage().SetDlgItemText(int(TetraShell::CDlgTetraShellSupport::kThickness),
                                                             L"1");
    CDlgTetraShell::Instance()->SupportPage().SetDlgItemText(int(TetraShell::CDlgTetraShellSupport::kLength), L"2");
    Press(CDlgTetraShell::kNext);
    ASSERT_EQ(CDlgTetraShell::Instance()->GetStep(), 2);
    EXPECT_GT(shelled->GetStl()->CountTriangles(), hollow) << "the lattice joined the wall";
    EXPECT_EQ(creationtest::OpenEdges(*shelled->GetStl()), 0);
    Press(CDlgTetraShell::kFinish);
    EXPECT_EQ(CDlgTetraShell::Instance(), nullptr);
    operations.Undo();
    EXPECT_EQ(shelled->GetStl()->CountTriangles(), triangles) << "one undo takes back the whole run";
}

TEST_F(TetraShellDialog, TheHolesStepDrillsThePlacedConesIntoTheShell)
{
    Perforator::InstallConeServices();
    ASSERT_NE(OpenOverShelled(), nullptr);
    Press(CDlgTetraShell::kNext);
    // Skip reaches the holes without building a lattice, so the volume measured next is that of
    // the bare wall.
    Press(CDlgTetraShell::kSkip);
    ASSERT_EQ(CDlgTetraShell::Instance()->GetStep(), 2);
    const double hollow = creationtest::Volume(*shelled->GetStl());
    // The page's Place button gives the cone its shape: 1 mm at the surface, 0.5 mm inside.
    for (CWnd* child = CDlgTetraShell::Instance()->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (child->GetDlgItem(int(TetraShell::CDlgTetraShellHoles::kPlace)))
            child->SendMessage(WM_COMMAND, MAKEWPARAM(TetraShell::CDlgTetraShellHoles::kPlace, BN_CLICKED), 0);
    Perforator::Controller& controller = Perforator::PerforatorController();
    EXPECT_EQ(controller.GetCone().outerRadius, 1 * kMm);
    // The point is the middle of the top face of the 10 mm cube, and the direction points down
    // into it.
    ASSERT_TRUE(controller.PlaceCone({0, 0, -1}, {5 * kMm, 5 * kMm, 10 * kMm}, int32_t(shelled->GetUndoReference())));
    EXPECT_NEAR(controller.GetCone().length, 1 * kMm, 2) << "through the 1 mm wall";
    ASSERT_NE(Perforator::PlaceConeItem(controller.GetCone()), nullptr);
    Press(CDlgTetraShell::kFinish);
    EXPECT_EQ(CDlgTetraShell::Instance(), nullptr);
    // Volume of a cone frustum 1 mm long with radii 1 and 0.5 mm: pi / 3 * (1*1 + 1*0.5 +
    // 0.5*0.5), about 1.83 cubic mm. Dividing by 1e12, which is 10000 cubed, turns cubic units
    // into cubic mm.
    const double frustum = 3.141592653589793 / 3 * (1 + 0.5 + 0.25);
    EXPECT_NEAR((hollow - creationtest::Volume(*shelled->GetStl())) / 1e12, frustum, 0.03 * frustum);
    EXPECT_EQ(creationtest::OpenEdges(*shelled->GetStl()), 0);
    operations.Undo();
    EXPECT_EQ(shelled->GetStl()->CountTriangles(), triangles) << "one undo takes back the hollowing and the holes";
    // The services are global state, so they are emptied again for the tests that follow.
    Perforator::GetConeServices() = {};
}

} // namespace
