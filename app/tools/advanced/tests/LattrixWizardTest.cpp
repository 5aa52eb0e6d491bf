// The Lattrix box on real meshes: the cage round a cube, its perforation, and the wizard's
// walk from the choice of the cage to Cancel or Finish with what each leaves in the scene
// and the undo history.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "common/MUserUnit.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "mfcext/Static.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Prompter.h"
#include "document/LabelData.h"
#include "tools/advanced/wizards/LattrixWizard.h"
#include "tools/creation/tests/CreationTestSupport.h"
#include "tools/modification/tests/ModificationTestSupport.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"

using CorvanCore::Part;
using creationtest::OpenEdges;
using creationtest::PartsOf;
using creationtest::Volume;

namespace {

// An int32_t, so kMm cubed (1e12) would overflow. Volume expressions must start with a double
// factor, as in 12.0 * 12 * 12 * kMm.
constexpr int32_t kMm = 10000;

// The cube has one corner at the origin and reaches sizeMm along each axis. The caller owns the
// mesh and releases it when a Part takes it over.
std::unique_ptr<MStlBase> Cube(double sizeMm)
{
    auto mesh = std::make_unique<MStlBase>();
    const double centre[3] = {sizeMm / 2, sizeMm / 2, sizeMm / 2};
    EXPECT_TRUE(CreateBoxPrimitive(mesh.get(), centre, MStlPrimitiveBoxOptions{}, sizeMm, sizeMm, sizeMm));
    return mesh;
}

// Tunnels through a closed body made of two nested shells: each one lowers the Euler
// characteristic (4 for the two spheres) by 2.
int Openings(MStlBase& mesh)
{
    using Key = std::tuple<int32_t, int32_t, int32_t>;
    // Points are told apart by coordinates, so a corner shared by several triangles counts once
    // even if they hold separate point objects.
    std::set<Key> points;
    std::set<std::pair<Key, Key>> edges;
    int64_t faces = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        ++faces;
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* p = t->points[k];
            const MStlPoint* q = t->points[(k + 1) % 3];
            Key a{p->x, p->y, p->z}, b{q->x, q->y, q->z};
            points.insert(a);
            // Each edge is stored with its smaller end first; otherwise the two triangles beside
            // it would enter it twice, once per direction.
            edges.insert(a < b ? std::pair{a, b} : std::pair{b, a});
        }
    });
    // Vertices minus edges plus faces. An unperforated box gives 4 and so no openings; 24 openings
    // bring it down to 4 - 48 = -44. The result holds just for bodies that started as two closed
    // shells: a single solid cube would already report one opening.
    const int64_t euler = int64_t(points.size()) - int64_t(edges.size()) + faces;
    return int((4 - euler) / 2);
}

TEST(LattrixBox, CellsFitWithAnIntervalKeptToBothEnds)
{
    // With an interval before, between and after the cells, the count is (length - interval) /
    // (cell + interval), rounded down: (10 - 1) / 4 gives 2, (10 - 2) / 7 gives 1, (8 - 2) / 7
    // gives 0 and (200 - 2) / 7 gives 28. A zero cell size gives 0, although the formula alone
    // would yield 9.
    struct Case {
        int32_t length, cell, interval, cells;
    } cases[] = {{10 * kMm, 3 * kMm, kMm, 2},   {10 * kMm, 5 * kMm, 2 * kMm, 1}, {8 * kMm, 5 * kMm, 2 * kMm, 0},
                 {200 * kMm, 5 * kMm, 2 * kMm, 28}, {10 * kMm, 0, kMm, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Lattrix::CellsAlong(c.length, c.cell, c.interval), c.cells) << c.length << " " << c.cell;
}

TEST(LattrixBox, TheCageIsClosedRoundThePartsAndEveryCellOpensOnce)
{
    std::unique_ptr<MStlBase> cube = Cube(8);
    CorvanCore::IntegerBox contents(0, 8 * kMm, 0, 8 * kMm, 0, 8 * kMm);
    Lattrix::BoxValues values;
    // The margin moves the inner faces to -1 and 9 mm, and the 1 mm walls move the outer ones to
    // -2 and 10 mm: a 12 mm box with a 10 mm hollow, 1728 - 1000 = 728 mm³ of material.
    values.margin = kMm;
    values.wallThickness = values.coverThickness = kMm;
    MStlBase box;
    // Zero is the success code, here and for PerforateBoxMesh.
    ASSERT_EQ(Lattrix::BuildBoxMesh(contents, values, box), 0);
    EXPECT_EQ(OpenEdges(box), 0);
    EXPECT_NEAR(Volume(box), (12.0 * 12 * 12 - 10.0 * 10 * 10) * kMm * kMm * kMm, 1e-6 * kMm * kMm * kMm);
    EXPECT_DOUBLE_EQ(box.GetBoundingBoxMinX(), -2.0 * kMm);
    EXPECT_DOUBLE_EQ(box.GetBoundingBoxMaxZ(), 10.0 * kMm);
    EXPECT_EQ(Openings(box), 0);

    // Cells of 3 mm at 1 mm intervals fit twice along a side, whether it is measured inside (9 /
    // 4) or outside (11 / 4).
    ASSERT_EQ(Lattrix::PerforateBoxMesh(box, values, 3 * kMm, kMm), 0);
    EXPECT_EQ(OpenEdges(box), 0) << "still closed";
    EXPECT_EQ(Openings(box), 6 * 2 * 2) << "two by two cells on each of the six walls";
}

TEST(LattrixBox, ATurnedBoxHoldsThePartsWhereItsPlacementPutsIt)
{
    CorvanCore::Application application;
    Part* part = new Part(Cube(8).release());
    application.GetDatabase()->MoveItemToDataSet(application.GetDatabase()->GetActiveDataSet(), part, false);
    Lattrix::BoxValues values;
    values.margin = values.wallThickness = values.coverThickness = kMm;
    // Two angles that are not multiples of 90 degrees, so none of the cube's edges stays parallel
    // to the box's axes and a box taken in world axes would not match.
    values.rotationEnabled = true;
    values.rotationX = 10;
    values.rotationZ = 30;
    const MMTransformMatrix rotation = Lattrix::BoxRotation(values);
    const CorvanCore::IntegerBox contents = Lattrix::ContentsBox({part}, rotation);
    ASSERT_TRUE(contents.IsNonEmpty());
    // Every corner of the cube, taken into the box's own frame, lies within the parts' box
    // there; and that box is no tighter than it must be.
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    // The bits of k choose the corner: k = 5 is binary 101, so x and z are at 8 mm and y is at 0.
    for (int k = 0; k < 8; ++k) {
        const MMPoint3d<double> world((k & 4) ? 8.0 * kMm : 0, (k & 2) ? 8.0 * kMm : 0, (k & 1) ? 8.0 * kMm : 0);
        MMPoint3d<double> own;
        // The rotation places the box in the world, so its inverse brings world points into the
        // box's frame.
        ASSERT_TRUE(rotation.InverseTransform(own, world, false));
        const double c[3] = {own.x, own.y, own.z};
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], c[axis]);
            high[axis] = std::max(high[axis], c[axis]);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        // The array v holds minimum and maximum in turn for each axis. Checking both ends to
        // within 2 units shows that the box encloses the cube and is not too wide either.
        EXPECT_NEAR(contents.v[2 * axis], low[axis], 2.0) << axis;
        EXPECT_NEAR(contents.v[2 * axis + 1], high[axis], 2.0) << axis;
    }
}

TEST(LattrixBox, TheWizardLeavesTheViewCommandsFreeAndTheLabelPageNone)
{
    using Lattrix::CommandBlocker;
    // Each scope has its own set: 32847 is blocked by the perforation page but not by the wizard,
    // and 38503 the other way round, so neither list can stand in for the other. The label page
    // blocks each command tried here.
    struct Case {
        UINT id;
        bool wizard, perforation, label;
    } cases[] = {{32781, false, false, true}, {32785, true, true, true},   {32792, false, false, true},
                 {32847, false, true, true},  {38503, true, false, true}, {33440, false, false, true},
                 {57643, true, true, true}};
    const CommandBlocker wizard(CommandBlocker::kWizard), perforation(CommandBlocker::kPerforationPage),
        label(CommandBlocker::kLabelPage);
    for (const Case& c : cases) {
        EXPECT_EQ(wizard.IsBlocked(c.id), c.wizard) << c.id;
        EXPECT_EQ(perforation.IsBlocked(c.id), c.perforation) << c.id;
        EXPECT_EQ(label.IsBlocked(c.id), c.label) << c.id;
    }
}

TEST(LattrixBox, TheSheetsLeftFreeAreTheNamedOnesAndThoseUnderThem)
{
    // A name frees the sheet itself and those that continue it after a dot. "ViewHoldrex" merely
    // begins with the same letters, and the parent "View.Toolsheet" isn't freed by its children.
    const std::vector<std::wstring> free = {L"View.Toolsheet.View", L"View.Toolsheet.Part"};
    const struct {
        const wchar_t* sheet;
        bool free;
    } cases[] = {{L"View.Toolsheet.View", true},
                 {L"View.Toolsheet.View.Section", true},
                 {L"View.Toolsheet.Part.List", true},
                 {L"View.Toolsheet.ViewHoldrex", false},
                 {L"View.Toolsheet.Fix.Basic", false},
                 {L"View.Toolsheet", false},
                 {L"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ToolSheetLock::IsFreeSheet(c.sheet, free), c.free) << c.sheet;
    EXPECT_FALSE(ToolSheetLock::IsFreeSheet(L"View.Toolsheet.View", {})) << "an empty list frees nothing";
}

// Each test starts with an open wizard round one selected 8 mm cube and drives it through button
// commands and field texts, as a user would. The scene, the undo list and the main window are
// members, so they exist before the constructor's body opens the wizard.
class LattrixWizard : public ::testing::Test {
protected:
    LattrixWizard()
    {
        hvn::win::Prompter::ClearLog();
        cube = new Part(Cube(8).release());
        Database().MoveItemToDataSet(Database().GetActiveDataSet(), cube, false);
        // The selection has to be made before the wizard opens, because the cube reaches it by no
        // other way.
        cube->SetSelected(true);
        Lattrix::OpenLattrixWizard();
        // This is null if the wizard did not open, so the tests assert it before they use it.
        wizard = dynamic_cast<LattrixWizardImpl*>(Lattrix::GetOpenWizard());
    }
    ~LattrixWizard() override
    {
        // The open wizard is asked for instead of testing the member, which keeps its old value
        // after Cancel or Finish has closed the window.
        if (Lattrix::GetOpenWizard())
            wizard->DestroyWindow();
        hvn::win::Prompter::ClearLog();
    }
    CorvanCore::Database& Database() { return *application.GetDatabase(); }
    size_t PartCount() { return PartsOf(Database().GetActiveDataSet()).size(); }
    // SendMessage returns after the command has been handled, so a test can check the result on
    // the next line.
    void Press(UINT id) { wizard->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The page's window must exist already, so the index must not run ahead of what the wizard has
    // created.
    CWnd& Page(size_t index) { return *wizard->GetPages()[index]->GetWindow(); }
    // Margin, wall and cover of page 1.
    void TypeBox(const wchar_t* margin, const wchar_t* wall, const wchar_t* cover)
    {
        Page(1).SetDlgItemText(int(LattrixPage1Impl::kMargin), margin);
        Page(1).SetDlgItemText(int(LattrixPage1Impl::kWall), wall);
        Page(1).SetDlgItemText(int(LattrixPage1Impl::kCover), cover);
    }

    CWinApp app{L"LattrixWizard"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    tooldialogstest::MainWindow main{app};
    Part* cube = nullptr;
    LattrixWizardImpl* wizard = nullptr;
};

TEST_F(LattrixWizard, CancelLeavesNeitherTheBoxNorItsPropertyNorAnUndoEntry)
{
    ASSERT_NE(wizard, nullptr);
    // Opening the wizard has already put one entry on the undo list; subtracting it gives the
    // length before the wizard, which Cancel has to restore.
    const size_t undos = operations.GetUndoList().size() - 1;
    Lattrix::OpenLattrixWizard();
    EXPECT_EQ(Lattrix::GetOpenWizard(), dynamic_cast<ISimpleWizard*>(wizard)) << "one wizard at a time";
    // Leaving page 0 settles which chain of pages the wizard follows; the index is checked right
    // after.
    Press(4032);
    EXPECT_EQ(wizard->GetChainIndex(), 0) << "the box cage";
    TypeBox(L"1", L"1", L"1");
    // Next on the box page already builds the box as a real part in the scene, marked as a preview
    // while the wizard is open.
    Press(4032);
    Part* box = Lattrix::FindLattrixPart();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(PartCount(), 2u);
    auto& page2 = dynamic_cast<LattrixPage2Impl&>(Page(2));
    EXPECT_NEAR(page2.maxCellSize, 10.0, 1e-9) << "a 12 mm box less wall and cover";
    EXPECT_NE(box->GetProperty(Lattrix::kPreviewProperty), nullptr);
    Press(IDCANCEL);
    EXPECT_EQ(Lattrix::GetOpenWizard(), nullptr);
    EXPECT_EQ(PartCount(), 1u);
    EXPECT_EQ(Lattrix::FindLattrixPart(), nullptr);
    EXPECT_EQ(cube->GetProperty(Lattrix::kProperty), nullptr);
    EXPECT_EQ(operations.GetUndoList().size(), undos);
    // The box is not merely undone: with an empty redo list, no later Redo can bring the cancelled
    // box back.
    EXPECT_TRUE(operations.GetRedoList().empty());
}

TEST_F(LattrixWizard, FinishGroupsThePerforatedBoxWithThePartsInOneUndoStep)
{
    ASSERT_NE(wizard, nullptr);
    // The list's length before the wizard opened, as its opening entry is already counted.
    const size_t undos = operations.GetUndoList().size() - 1;
    Press(4032);
    TypeBox(L"1", L"1", L"1");
    Press(4032);
    Part* box = Lattrix::FindLattrixPart();
    ASSERT_NE(box, nullptr);
    // Two by two cells on each of the six walls make the 24 openings expected after Next.
    Page(2).SetDlgItemText(int(LattrixPage2Impl::kCell), L"3");
    Page(2).SetDlgItemText(int(LattrixPage2Impl::kInterval), L"1");
    Press(4032);
    EXPECT_EQ(Openings(*box->GetStl()), 24);
    // Back takes the perforation away again, Next makes it anew.
    Press(6415);
    EXPECT_EQ(Openings(*box->GetStl()), 0);
    EXPECT_EQ(OpenEdges(*box->GetStl()), 0);
    Press(4032);
    // Again 24: the second perforation starts from the closed box and isn't cut on top of the
    // first.
    EXPECT_EQ(Openings(*box->GetStl()), 24);
    EXPECT_TRUE(wizard->IsButtonEnabled(SimpleWizardBaseImpl::kNext)) << "the label step can run";
    EXPECT_TRUE(wizard->IsButtonEnabled(SimpleWizardBaseImpl::kSkip));
    Press(6416);
    EXPECT_EQ(Lattrix::GetOpenWizard(), nullptr);
    // The marker properties belong to the running wizard; a finished box is an ordinary part in a
    // group.
    EXPECT_EQ(box->GetProperty(Lattrix::kProperty), nullptr);
    EXPECT_EQ(box->GetProperty(Lattrix::kPreviewProperty), nullptr);
    ASSERT_NE(box->GetGroup(), nullptr);
    EXPECT_EQ(box->GetGroup(), cube->GetGroup());
    EXPECT_EQ(OpenEdges(*box->GetStl()), 0);

    // A single Undo takes back the box, its perforation and the group, although the wizard went
    // through several steps to make them.
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(operations.GetUndoList().size(), undos);
    EXPECT_EQ(PartCount(), 1u);
    EXPECT_EQ(cube->GetGroup(), nullptr);

    // Redo brings the box back from what the steps recorded: its mesh, perforated, and
    // its group with the cube.
    ASSERT_TRUE(operations.Redo());
    ASSERT_EQ(PartCount(), 2u);
    // The box is looked for anew as the part that isn't the cube, since the pointer from before
    // Undo must not be relied on after the part was taken away.
    Part* again = nullptr;
    for (Part* part : PartsOf(Database().GetActiveDataSet()))
        if (part != cube)
            again = part;
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->GetStl(), nullptr);
    EXPECT_EQ(Openings(*again->GetStl()), 24);
    EXPECT_EQ(OpenEdges(*again->GetStl()), 0);
    ASSERT_NE(cube->GetGroup(), nullptr);
    EXPECT_EQ(again->GetGroup(), cube->GetGroup());
}

// The box step on its own: Undo takes the box away, Redo brings it back from what the step
// recorded, its mesh and its values with it.
TEST(LattrixBox, TheBoxStepIsUndoneAndRedoneWithItsMeshAndItsValues)
{
    // The operation runs without the wizard but still needs the scene and the operation manager.
    // They are locals, declared in the order in which they depend on each other and destroyed in
    // reverse.
    CWinApp app{L"LattrixBoxStep"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CorvanCore::Database& db = *application.GetDatabase();
    auto* cube = new Part(Cube(8).release());
    db.MoveItemToDataSet(db.GetActiveDataSet(), cube, false);
    cube->SetSelected(true);

    auto operation = std::make_unique<Lattrix::OperationCreate>();
    // The parameters are filled in while the pointer still has its concrete type; ExecuteOperation
    // takes it as an IOperation.
    Lattrix::CreateParameters& p = operation->GetParameters();
    p.parts = {cube};
    p.values.margin = p.values.wallThickness = kMm;
    // The cover is thicker than the walls so that the check after Redo would notice if the two
    // values were swapped or lost.
    p.values.coverThickness = 2 * kMm;
    p.name = L"Lattrix";
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ASSERT_TRUE(ExecuteOperation(owned));
    Part* box = Lattrix::FindLattrixPart();
    ASSERT_NE(box, nullptr);
    const double volume = Volume(*box->GetStl());
    EXPECT_GT(volume, 0);

    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Lattrix::FindLattrixPart(), nullptr);
    EXPECT_EQ(PartsOf(db.GetActiveDataSet()).size(), 1u);
    ASSERT_TRUE(operations.Redo());
    // The pointer is fetched again, because Undo removed the part it referred to.
    box = Lattrix::FindLattrixPart();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetStl(), nullptr);
    EXPECT_NEAR(Volume(*box->GetStl()), volume, 1e-9 * volume);
    EXPECT_EQ(OpenEdges(*box->GetStl()), 0);
    const Lattrix::BoxValues* values = Lattrix::GetBoxValues(box);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->coverThickness, 2 * kMm);
    // Redo leaves both the box and the cube selected.
    EXPECT_TRUE(box->IsSelected());
    EXPECT_TRUE(cube->IsSelected());
}

// However the box is turned, the label page's camera shows it as the view it was given shows
// an upright box: each of the box's own axes lands where that view puts the world's.
TEST(LattrixLabel, TheCameraTurnsWithTheBoxSoItsLabelledSideFacesTheViewer)
{
    // No turn, quarter turns, and mixed turns with negative angles and one beyond 180 degrees, so
    // an order of rotations that happens to work for a single axis fails here.
    const struct {
        double x, y, z;
    } turns[] = {{0, 0, 0}, {0, 0, 90}, {30, -20, 45}, {0, 90, 0}, {-120, 60, 200}};
    const struct {
        double a1, a2, a3;
    } views[] = {{-90, 0, 0}, {-90, 0, 90}, {10, 20, 30}};
    for (const auto& t : turns)
        for (const auto& v : views) {
            SCOPED_TRACE(testing::Message() << t.x << " " << t.y << " " << t.z << " / " << v.a1 << " " << v.a2);
            Part box(Cube(4).release());
            MMTransformMatrix placement;
            placement.RotateXYZ(t.x, t.y, t.z);
            // The offset must have no effect, since only directions are compared.
            placement.SetTranslation(MMPoint3d<double>(5 * kMm, -3 * kMm, 0));
            box.SetTransformation(placement);
            CorvanCore::ViewPoint camera, upright;
            upright.SetAngles(v.a1, v.a2, v.a3);
            // The camera starts as the upright view and is changed in place; upright keeps the
            // original for comparison.
            camera = upright;
            Lattrix::TurnCameraWithBox(box, camera);
            for (int k = 0; k < 3; ++k) {
                // The comparisons yield 1 or 0, so k = 1 gives the unit vector (0, 1, 0).
                const MMPoint3d<double> axis(k == 0, k == 1, k == 2);
                MMPoint3d<double> turned, seen, wanted;
                // The last argument true transforms a direction, leaving out the translation;
                // otherwise the 5 mm offset would spoil a match to 1e-9.
                placement.Transform(turned, axis, true);
                // The box's axis goes through the placement and then the camera, and must end
                // where the upright view takes the untouched axis. So the camera's rotation has to
                // be the view's rotation times the inverse of the placement's.
                camera.GetRotationMatrix().Transform(seen, turned, true);
                upright.GetRotationMatrix().Transform(wanted, axis, true);
                EXPECT_NEAR(seen.x, wanted.x, 1e-9) << k;
                EXPECT_NEAR(seen.y, wanted.y, 1e-9) << k;
                EXPECT_NEAR(seen.z, wanted.z, 1e-9) << k;
            }
        }
}

TEST(LattrixLabel, PartListAndTotalLines)
{
    CWinApp app{L"LattrixLabel"};
    // Each name appears once with the number of times it was given, so the two A's share a line.
    EXPECT_EQ(Lattrix::PartListLabelText({L"A", L"B", L"A"}), L"[A]-[2]\r\n[B]-[1]\r\n");
    const std::wstring total = Lattrix::TotalLabelLine(3);
    EXPECT_EQ(total, L"[Total]-[3]\r\n");
    const std::wstring list = L"[A]-[2]\r\n";
    const std::wstring once = Lattrix::LabelTextWithTotal(list, total, true);
    EXPECT_EQ(once, list + total);
    // Switching the total on twice changes nothing, which lets the call be repeated freely.
    EXPECT_EQ(Lattrix::LabelTextWithTotal(once, total, true), once) << "never a second total";
    // Switching it off removes one total line from the end; an equal line at the start stays, as
    // it may be part of the text.
    EXPECT_EQ(Lattrix::LabelTextWithTotal(total + list + total, total, false), total + list) << "the last one goes";
}

// A 4 mm square cut half a millimetre into a box with 1 mm margin and walls: a box as wide as
// deep (turned 30 degrees about Z) takes it on its own front, one deeper than wide on its left
// side, read from outside; the cut's floor lies in that wall, 1 mm in from the side's lower
// left corner, wherever the turn took the box.
TEST(LattrixLabel, TheLabelLiesOnTheBoxsOwnFrontOrLeftSideWhereverTheBoxIsTurned)
{
    CWinApp app{L"LattrixLabel"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CorvanCore::Database& db = *application.GetDatabase();
    Lattrix::BoxValues values;
    values.margin = values.wallThickness = values.coverThickness = kMm;
    // The box reaches 2 mm beyond the contents, margin plus wall. In the first case the front is
    // at y = -2, so the cut's floor is at -1.5 and the label runs from -2 + 1 = -1 to 3 in x. In
    // the second the left side is at x = -2; seen from outside its left corner is the high end of
    // y, at 14, so the label runs from 13 down to 9.
    const struct {
        const char* name;
        int32_t depthMm; // of the contents in Y
        double turn;     // degrees about Z
        int axis;        // across the labelled wall
        double floor, lo[3], hi[3]; // mm: the cut's floor, the label's reach on the other axes
    } cases[] = {
        {"wide, turned: the front", 8, 30, 1, -1.5, {-1, 0, -1}, {3, 0, 3}},
        {"deep: the left side", 12, 0, 0, -1.5, {0, 9, -1}, {0, 13, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = std::make_unique<MStlBase>();
        ASSERT_EQ(Lattrix::BuildBoxMesh(CorvanCore::IntegerBox(0, 8 * kMm, 0, c.depthMm * kMm, 0, 8 * kMm), values,
                                        *mesh),
                  0);
        auto* box = new Part(mesh.release());
        MMTransformMatrix turn;
        turn.RotateXYZ(0, 0, c.turn);
        box->SetTransformation(turn);
        // The box is made here without the wizard, so the values it was built with are attached by
        // hand for the label step to find.
        box->SetProperty(Lattrix::kProperty, new Lattrix::BoxProperty(values));
        db.MoveItemToDataSet(db.GetActiveDataSet(), box, false);
        // The box of the previous pass is still in the data set, so the selection is cleared to
        // leave the new one as the sole selected part.
        CorvanCore::DataSet::DeselectAllParts(db.GetActiveDataSet());
        box->SetSelected(true);
        const double before = Volume(*box->GetStl());

        MLabelData label;
        label.mode = 1; // an outline in millimetres
        // Deliberately different from the 0.5 mm given to the operation: the label is passed by
        // pointer, and the check near the end shows that its own depth survives.
        label.depth = 3000;
        auto* ring = label.dxfOutline.AddContour();
        // The four corners run counter-clockwise, and the first isn't repeated at the end.
        for (const auto& [x, y] : {std::pair{0, 0}, {4, 0}, {4, 4}, {0, 4}})
            ring->AddPoint(nullptr, double(x), double(y));
        auto operation = std::make_unique<Lattrix::OperationLabel>();
        operation->GetParameters() = {&label, kMm / 2, kMm, 1};
        // The box has to be in the undo scope before the operation runs, so that Undo can give
        // back its uncut mesh.
        operation->AddToUndoScope(box);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        ASSERT_TRUE(ExecuteOperation(owned));

        MStlBase& cut = *box->GetStl();
        EXPECT_TRUE(modtest::ClosedAndOriented(cut));
        // 4 x 4 mm cut 0.5 mm deep removes 8 mm³; the tolerance is 1 % of that.
        EXPECT_NEAR((before - Volume(cut)) / (double(kMm) * kMm * kMm), 16 * 0.5, 0.08);
        // Mesh coordinates are in the box's own frame, so the 30 degree turn does not show in them
        // and the limits are the same in both cases.
        EXPECT_EQ(cut.GetBoundingBoxMinX(), -2 * kMm) << "cut in, nothing stands out";
        EXPECT_EQ(cut.GetBoundingBoxMinY(), -2 * kMm);
        int floor = 0;
        // Counts the points on the cut's floor: within 5 units (0.0005 mm) of its plane, and
        // within the label's reach widened by 0.01 mm on the other two axes. The corners give
        // four; the triangulation may add more, hence "at least".
        for (const MStlPoint* p = cut.GetPointContainer().GetHead(); p; p = p->Next()) {
            const double at[3] = {double(p->x), double(p->y), double(p->z)};
            bool on = std::abs(at[c.axis] - c.floor * kMm) < 5;
            for (int k = 0; k < 3; ++k)
                if (k != c.axis)
                    on = on && at[k] > (c.lo[k] - 0.01) * kMm && at[k] < (c.hi[k] + 0.01) * kMm;
            floor += on ? 1 : 0;
        }
        EXPECT_GE(floor, 4) << "the floor's corners";
        EXPECT_TRUE(label.depth == 3000 && label.direction == 0) << "the label keeps the label tool's own choices";

        ASSERT_TRUE(operations.Undo());
        EXPECT_EQ(Volume(*box->GetStl()), before);
        // Drops the undone step, so the next pass starts with empty lists.
        operations.ClearUndoHistory();
    }
}

// The box page's margin, wall and cover at 1 mm round the 8 mm cube make a 12 mm box; its
// label "AB" in the test face is two glyph boxes of 798 by 1598 outline units in a 1600
// high line, 12 points high.
TEST_F(LattrixWizard, TheLabelIsCutIntoOrRaisedOnTheFrontOfTheBoxAsOneMoreStep)
{
    // The glyphs' area as a share of a square one line high: 2550408 / 2560000 = 0.996. Points
    // become millimetres through 25.4 / 72, so the line is 4.233 mm high and the text covers 17.85
    // mm². At 0.5 mm deep that makes about 8.93 mm³.
    const double glyphs = 2.0 * 798.0 * 1598.0 / (1600.0 * 1600.0);
    const double lineMm = 12.0 * 25.4 / 72.0;
    const double areaMm2 = glyphs * lineMm * lineMm;
    // Engraving takes volume away and leaves the front at -2 mm; raising adds the same volume and
    // moves the front out by the 0.5 mm depth.
    const struct {
        const char* name;
        int radio;
        double sign;   // of the volume's change
        double frontY; // mm: where the box's front ends
    } cases[] = {{"engraved", int(LattrixPage3Impl::kEngrave), -1, -2}, {"raised", int(LattrixPage3Impl::kEmboss), 1, -2.5}};
    // The machine stands in the scene before the wizard starts.
    Press(IDCANCEL);
    auto* machine = new MachineLayer::MachineRP();
    Database().MoveItemToDataSet(Database().GetActiveDataSet(), machine, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No wizard is open at the start of either pass: the first was cancelled above, and the
        // previous pass finished its own. The member must point to the new one before it is used.
        if (!Lattrix::GetOpenWizard()) {
            cube->SetSelected(true);
            Lattrix::OpenLattrixWizard();
            wizard = dynamic_cast<LattrixWizardImpl*>(Lattrix::GetOpenWizard());
        }
        ASSERT_NE(wizard, nullptr);
        const size_t undos = operations.GetUndoList().size() - 1;
        Press(4032);
        TypeBox(L"1", L"1", L"1");
        Press(4032);
        // The box stays closed, so the label alone accounts for the change in volume and no cell
        // can lie under the text.
        Page(2).CheckRadioButton(int(LattrixPage2Impl::kPerforated), int(LattrixPage2Impl::kClosed),
                                 int(LattrixPage2Impl::kClosed));
        Press(4032);
        Part* box = Lattrix::FindLattrixPart();
        ASSERT_NE(box, nullptr);
        const double before = Volume(*box->GetStl());
        EXPECT_FALSE(machine->IsVisible()) << "the machine is not drawn over the label";
        auto& page = dynamic_cast<LattrixPage3Impl&>(Page(3));
        auto* picture = dynamic_cast<MFCA::StaticImage*>(page.GetDlgItem(int(LattrixPage3Impl::kPicture)));
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(picture->GetImage(), nullptr) << "the page shows its picture";
        ASSERT_NE(page.GetDlgItem(int(LattrixPage3Impl::kHidden)), nullptr);
        EXPECT_FALSE(page.GetDlgItem(int(LattrixPage3Impl::kHidden))->IsWindowVisible());
        const wchar_t face[] = L"Corvan Fixed Metrics";
        // The array's end includes the terminating zero, so the copied name is complete; its 21
        // characters fit the 32 of lfFaceName.
        std::copy(std::begin(face), std::end(face), page.Label().font.lfFaceName);
        // In a LOGFONT a negative height means the character height without internal leading: 16
        // pixels * 72 / 96 = 12 points.
        page.Label().font.lfHeight = -16; // 12 points on the 96 dpi screen
        page.CheckRadioButton(int(LattrixPage3Impl::kEmboss), int(LattrixPage3Impl::kEngrave), c.radio);
        page.SetDlgItemText(int(LattrixPage3Impl::kDepth), L"0.5");
        page.SetDlgItemText(int(LattrixPage3Impl::kMargin), L"1");

        // No text, or one too long for a 12 mm side: refused with its reason, nothing built,
        // the page stays.
        for (const auto& [text, reason] : {std::pair{L"\r\n", L"text first"}, {L"ABCDEFGH", L"does not fit"}}) {
            // A lone line break counts as no text. Eight glyphs of 798 / 1600 * 4.233 = 2.11 mm
            // each need 16.9 mm, more than the 12 mm side offers.
            page.SetDlgItemText(int(LattrixPage3Impl::kText), text);
            // Emptied before each press, so the one message found belongs to this refusal.
            hvn::win::Prompter::ClearLog();
            Press(4032);
            ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
            EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(reason), std::wstring::npos);
            EXPECT_EQ(Volume(*box->GetStl()), before);
            ASSERT_NE(Lattrix::GetOpenWizard(), nullptr);
        }

        // The trailing empty lines must add nothing: the expected volume counts just the two
        // glyphs.
        page.SetDlgItemText(int(LattrixPage3Impl::kText), L"AB\r\n\r\n");
        // This press closes the wizard and its pages, so page is not used below; box stays in the
        // scene.
        Press(4032);
        ASSERT_EQ(Lattrix::GetOpenWizard(), nullptr) << "the last step finishes the wizard";
        EXPECT_TRUE(machine->IsVisible());
        MStlBase& mesh = *box->GetStl();
        EXPECT_TRUE(modtest::ClosedAndOriented(mesh));
        EXPECT_GT(Volume(mesh), 0);
        EXPECT_NEAR((Volume(mesh) - before) / (double(kMm) * kMm * kMm), c.sign * areaMm2 * 0.5, 0.02 * areaMm2 * 0.5);
        EXPECT_NEAR(mesh.GetBoundingBoxMinY(), c.frontY * kMm, 1.0);
        EXPECT_EQ(mesh.GetBoundingBoxMaxY(), 10 * kMm) << "the back stays as it was";

        // One Undo takes back the box together with its label, down to the length of the list
        // before the wizard opened.
        ASSERT_TRUE(operations.Undo());
        EXPECT_EQ(operations.GetUndoList().size(), undos);
        EXPECT_EQ(PartCount(), 1u);
        // Clears the redo entry as well, so the second case counts its steps from a fresh list.
        operations.ClearUndoHistory();
    }
}

TEST_F(LattrixWizard, TheFreeformCageGoesOnItsOwnChainAndSaysItIsNotAvailable)
{
    ASSERT_NE(wizard, nullptr);
    // The first two ids give the range of radio buttons to clear, the third the one to set.
    Page(0).CheckRadioButton(int(LattrixPageSelectTypeImpl::kBox), int(LattrixPageSelectTypeImpl::kFreeform),
                             int(LattrixPageSelectTypeImpl::kFreeform));
    Press(4032);
    EXPECT_EQ(wizard->GetChainIndex(), 1);
    CString title;
    wizard->GetWindowText(title);
    EXPECT_EQ(std::wstring(title.GetString()), L"Lattrix Wizard: freeform cage");
    // Emptied first, so the single message counted below comes from this press.
    hvn::win::Prompter::ClearLog();
    Press(4032);
    EXPECT_NE(Lattrix::GetOpenWizard(), nullptr) << "nothing was built: the wizard stays";
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
    // Back returns to the choice of the cage; the chain follows the new choice when Next leaves
    // that page again.
    Press(6415);
    Page(0).CheckRadioButton(int(LattrixPageSelectTypeImpl::kBox), int(LattrixPageSelectTypeImpl::kFreeform),
                             int(LattrixPageSelectTypeImpl::kBox));
    Press(4032);
    EXPECT_EQ(wizard->GetChainIndex(), 0) << "Back lets the box be chosen";
}

} // namespace
