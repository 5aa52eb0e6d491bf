// The coordinate-system window headless: its rows, the refusal to align two systems of one
// part to the world, the question before a load replaces systems and a failed load that
// changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AlignmentTestSupport.h"
#include "alignment/ui/UserCoordinateSystemDialog.h"
#include "document/CoordinateSystemServices.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/CoordinateSystems.h"
#include "common/MUserUnit.h"
#include "platform/mfc/CString.h"
#include "platform/win/window/Input.h"

namespace {

using Alignment::CDlgUserCoordinateSystem;
using aligntest::AddPart;

// Expected prompts come from the string resources by id, so rewording a text does not break the
// tests.
std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return static_cast<LPCWSTR>(text);
}

// The coordinate-system services are installed before the dialog is created and removed only after
// it is destroyed.
class SystemsWindow : public aligntest::AlignmentTest {
protected:
    SystemsWindow()
    {
        InstallCoordinateSystemServices(true);
        EXPECT_TRUE(dialog.Create(CDlgUserCoordinateSystem::kTemplate, &main));
        // Anything prompted during creation is dropped, so Asked starts empty in each test.
        hvn::win::Prompter::ClearLog();
    }
    ~SystemsWindow() override
    {
        dialog.DestroyWindow();
        InstallCoordinateSystemServices(false);
    }

    // The new system lies at (1000, 2000, 3000) with its axes along the world's, and part may be
    // null for a system that belongs to no part. The returned pointer lets a test look at the
    // object directly.
    Corvan::CoordinateSystem* AddSystem(const wchar_t* name, const CorvanCore::Part* part)
    {
        auto* system = new Corvan::CoordinateSystem();
        system->name = name;
        system->attachedPart = part;
        system->frame.SetTranslation({1000, 2000, 3000});
        db.MoveItemToDataSet(db.GetMainDataSet(), system, false);
        // The database was changed behind the dialog's back, so the rows are read anew. The world
        // is row 0, which makes the first added system row 1.
        dialog.Refill();
        return system;
    }
    // Gives the texts in the order asked, counted from the last ClearLog and not from the last
    // call.
    std::vector<std::wstring> Asked() const
    {
        std::vector<std::wstring> texts;
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            texts.push_back(p.text);
        return texts;
    }

    CDlgUserCoordinateSystem dialog{&db, &main};
};

TEST_F(SystemsWindow, ListsTheWorldFirstAndRefusesToAlignTwoSystemsOfOnePart)
{
    CorvanCore::Part* part = AddPart(db, 0, 0, 0, 1000);
    AddSystem(L"A", part);
    AddSystem(L"B", part);
    ASSERT_EQ(dialog.Rows().size(), 3u);
    EXPECT_EQ(dialog.Rows().front()->name, L"World");
    // Taken as a copy, because the part's own matrix may change in the commands that follow.
    const MMTransformMatrix placed = part->GetTransformation();
    // Rows 1 and 2 are A and B. Both hang on the same part, which cannot follow two systems at
    // once.
    dialog.SelectRows({1, 2});
    // The answer has to be scripted before the command that prompts.
    hvn::win::Prompter::Script({IDOK});
    dialog.AlignSelectedToWorld();
    EXPECT_EQ(Asked(), std::vector<std::wstring>{Text(CDlgUserCoordinateSystem::kTwoOnOnePart)});
    MMPoint3d<double> o, before;
    part->GetTransformation().Transform(o, {0, 0, 0}, false);
    placed.Transform(before, {0, 0, 0}, false);
    EXPECT_EQ(o.x, before.x);
    EXPECT_EQ(o.z, before.z);

    // With one system selected there is no conflict. The system sits at (1000, 2000, 3000) on an
    // unmoved part, so the part shifts by the negative of that to bring it to the origin.
    dialog.SelectRows({1});
    dialog.AlignSelectedToWorld();
    part->GetTransformation().Transform(o, {0, 0, 0}, false);
    EXPECT_NEAR(o.x, -1000, 1e-6) << "the part moves so that its system lies on the world axes";
    EXPECT_NEAR(o.z, -3000, 1e-6);
}

TEST_F(SystemsWindow, LoadingOverSystemsAsksFirstAndAFailedLoadChangesNothing)
{
    AddSystem(L"Kept", nullptr);
    // The test never creates this file, so a load that gets past the question fails when reading
    // it.
    const std::wstring missing = (std::filesystem::temp_directory_path() / L"corvan-no-such-list.ucs").wstring();
    // No ends the load at the question: a single prompt is logged and no failure message follows.
    hvn::win::Prompter::Script({IDNO});
    EXPECT_FALSE(dialog.LoadFile(missing));
    EXPECT_EQ(Asked(), std::vector<std::wstring>{Text(CDlgUserCoordinateSystem::kAskReplace)});
    hvn::win::Prompter::ClearLog();
    // Counted before the attempt, so a step left behind by the failed load would show in the last
    // check.
    const size_t steps = operations.GetUndoList().size();
    // Two answers are needed this time, Yes for replacing and OK for the failure message.
    hvn::win::Prompter::Script({IDYES, IDOK});
    EXPECT_FALSE(dialog.LoadFile(missing));
    EXPECT_EQ(Asked(), (std::vector<std::wstring>{Text(CDlgUserCoordinateSystem::kAskReplace),
                                                  Text(CDlgUserCoordinateSystem::kLoadFailed)}));
    // The world and Kept remain, so the old systems are not given up before the file has been read
    // successfully.
    ASSERT_EQ(dialog.Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows()[1]->name, L"Kept");
    EXPECT_EQ(operations.GetUndoList().size(), steps) << "nothing changed, no step";
}

TEST_F(SystemsWindow, NewSystemsGetNamesOfTheirOwnAndTheSelectionDecidesTheButtons)
{
    dialog.NewSystem();
    dialog.NewSystem();
    // The world plus the two new systems.
    ASSERT_EQ(dialog.Rows().size(), 3u);
    EXPECT_NE(dialog.Rows()[1]->name, dialog.Rows()[2]->name);
    EXPECT_FALSE(dialog.Rows()[1]->name.empty());
    const auto enabled = [this](UINT id) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, int(id))) != FALSE; };
    // One forbidden row is enough: row 1 alone could be deleted, but with the world selected as
    // well both buttons go off.
    dialog.SelectRows({0, 1});
    EXPECT_FALSE(enabled(CDlgUserCoordinateSystem::kDelete)) << "the world is selected";
    EXPECT_FALSE(enabled(CDlgUserCoordinateSystem::kAlign));
    // Called directly, past the disabled button, to show that the command itself also refuses the
    // world.
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.Rows().size(), 3u);
    dialog.SelectRows({1});
    EXPECT_TRUE(enabled(CDlgUserCoordinateSystem::kDelete));
    EXPECT_TRUE(enabled(CDlgUserCoordinateSystem::kAlign));
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.Rows().size(), 2u);
}

} // namespace

namespace {

// Translate goes along the system's own axes in the user's unit, leaves no step for
// zeros, and a move out of range restores the system with a warning; Rotate turns it about
// its own origin.
TEST_F(SystemsWindow, TranslateAndRotateMoveSystemsAlongTheirOwnAxes)
{
    Corvan::CoordinateSystem* system = AddSystem(L"Moved", nullptr);
    // The third angle turns about z, so a move along the system's x must appear in the world's y.
    system->frame.RotateZYX(0, 0, 90); // its x axis along the world's y
    // The origin is set after the turn, so the expected values do not depend on what the rotation
    // does to it.
    system->frame.SetTranslationPart({1000, 2000, 3000});
    dialog.SelectRows({1});
    const size_t steps = operations.GetUndoList().size();
    const double zeros[3] = {0, 0, 0};
    dialog.TranslateSelected(zeros);
    EXPECT_EQ(operations.GetUndoList().size(), steps);

    struct Case {
        MUserUnit::UNIT_TYPE unit;
        double along;
        MMPoint3d<double> expected;
    };
    // The system's x runs along the world's y. 2 mm add 20000 units, 2000 + 20000 = 22000, so one
    // mm is 10000 units; one inch is 25.4 mm and gives 2000 + 254000 = 256000.
    for (const Case& c : {Case{MUserUnit::UNIT_MM, 2, {1000, 22000, 3000}}, Case{MUserUnit::UNIT_INCH, 1, {1000, 256000, 3000}}}) {
        // Each case starts from the same origin, otherwise the moves would add up.
        system->frame.SetTranslationPart({1000, 2000, 3000});
        MUserUnit::GetInstance().SetUnit(c.unit);
        const double values[3] = {c.along, 0, 0};
        dialog.TranslateSelected(values);
        MMPoint3d<double> o;
        system->frame.Transform(o, {0, 0, 0}, false);
        EXPECT_NEAR(o.x, c.expected.x, 1e-6) << c.unit;
        EXPECT_NEAR(o.y, c.expected.y, 1e-6) << c.unit;
        EXPECT_NEAR(o.z, c.expected.z, 1e-6) << c.unit;
    }
    // The unit belongs to a shared instance that outlives the test, so it goes back to millimetres
    // for the moves below and for later tests.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);

    system->frame.SetTranslationPart({1000, 2000, 3000});
    hvn::win::Prompter::Script({IDOK});
    // 3e6 mm are 3e10 units along z, which the dialog treats as out of range.
    const double far[3] = {0, 0, 3e6};
    dialog.TranslateSelected(far);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "the warning";
    MMPoint3d<double> o;
    system->frame.Transform(o, {0, 0, 0}, false);
    // Compared exactly: the earlier position has to come back as it was, without a rounding
    // remainder.
    EXPECT_EQ(o.z, 3000.0) << "restored";

    // The system was already turned by 90 degrees, so another 90 make 180 and its x axis points
    // along the world's -x.
    const double angles[3] = {0, 0, 90};
    dialog.RotateSelected(angles);
    MMPoint3d<double> x;
    system->frame.Transform(x, {1, 0, 0}, true);
    EXPECT_NEAR(x.x, -1, 1e-9) << "its x axis turned about its own z";
    system->frame.Transform(o, {0, 0, 0}, false);
    // A turn about the world's origin would have carried x = 1000 elsewhere; here it stays
    // exactly.
    EXPECT_EQ(o.x, 1000.0);
}

} // namespace

namespace {

// Undo brings a system back as it was: its frame after a move, and a deleted system with
// its name, flag and part.
TEST_F(SystemsWindow, UndoRestoresTheSystemsThemselves)
{
    CorvanCore::Part* part = AddPart(db, 0, 0, 0, 1000);
    Corvan::CoordinateSystem* system = AddSystem(L"Undone", part);
    // Hidden before the deletion, so that the returning flag is checked together with the name and
    // the part.
    system->visible = false;
    dialog.SelectRows({1});
    const double values[3] = {1, 0, 0};
    dialog.TranslateSelected(values);
    ASSERT_TRUE(operations.Undo());
    MMPoint3d<double> o;
    // The undone move is seen through the old pointer, so the frame is restored in the same
    // object.
    system->frame.Transform(o, {0, 0, 0}, false);
    EXPECT_EQ(o.x, 1000.0);

    dialog.SelectRows({1});
    dialog.DeleteSelected();
    ASSERT_EQ(dialog.Rows().size(), 1u);
    ASSERT_TRUE(operations.Undo());
    // Undo works on the database, and the rows are read from it again before they are checked.
    dialog.Refill();
    ASSERT_EQ(dialog.Rows().size(), 2u);
    // The system is looked up through the rows, so the check does not depend on undo bringing back
    // the same object.
    const Corvan::CoordinateSystem* back = dialog.Rows()[1];
    EXPECT_EQ(back->name, L"Undone");
    EXPECT_FALSE(back->visible);
    EXPECT_EQ(back->attachedPart, part);
    back->frame.Transform(o, {0, 0, 0}, false);
    // The frame of the deleted system returns too, still at its height of 3000.
    EXPECT_EQ(o.z, 3000.0);
}

} // namespace

namespace {

// Three points define the selected system: origin, x towards the second, the third in its
// xy plane; points on one line change nothing.
TEST_F(SystemsWindow, ThreePointsDefineTheSelectedSystem)
{
    AddPart(db, 0, 0, 0, 1000);
    Corvan::CoordinateSystem* system = AddSystem(L"Picked", nullptr);
    dialog.SelectRows({1});
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, int(CDlgUserCoordinateSystem::kPick))));
    // All three points lie on the x axis and span no plane, so no z direction follows from them
    // and the call gives false.
    EXPECT_FALSE(dialog.DefineSelectedFromPoints({0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}));
    MMPoint3d<double> o;
    system->frame.Transform(o, {0, 0, 0}, false);
    EXPECT_EQ(o.x, 1000.0) << "unchanged";
    // From the origin (500, 0, 0) the second point lies along +y, which becomes the x axis. The
    // third lies along -x, and (0, 1, 0) x (-1, 0, 0) = (0, 0, 1) is the z axis.
    ASSERT_TRUE(dialog.DefineSelectedFromPoints({500, 0, 0}, {500, 1000, 0}, {0, 0, 0}));
    MMPoint3d<double> x, z;
    system->frame.Transform(o, {0, 0, 0}, false);
    // True transforms a direction, so the origin at 500 does not enter the axes.
    system->frame.Transform(x, {1, 0, 0}, true);
    system->frame.Transform(z, {0, 0, 1}, true);
    EXPECT_EQ(o.x, 500.0);
    EXPECT_NEAR(x.y, 1.0, 1e-12) << "x towards the second point";
    EXPECT_NEAR(z.z, 1.0, 1e-12) << "the third point on the left: z up";
}

} // namespace

namespace {

// Activating a system moves the parts and has the data set's measurements follow; a part
// with supports refuses it with message 34780 and nothing moves.
TEST_F(SystemsWindow, ActivationMovesThePartsOrIsRefusedForSupports)
{
    CorvanCore::Part* part = AddPart(db, 0, 0, 0, 1000);
    Corvan::CoordinateSystem* system = AddSystem(L"Active", nullptr);
    CorvanCore::PartOperationServices& services = CorvanCore::GetPartOperationServices();
    // The services are shared by the whole process, so the original callback is kept and put back
    // in the last line of the test.
    const auto kept = services.updateDataSetMeasurements;
    std::vector<int32_t> updates;
    services.updateDataSetMeasurements = [&](CorvanCore::DataSet*, int32_t flags, const MMTransformMatrix&) {
        updates.push_back(flags);
    };

    // What the part pages hear from the document.
    struct Codes : MListener {
        void OnNotify(INotification* n) override
        {
            // Notifications of other types fail the cast and are skipped; only those with a code
            // are recorded.
            if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(n))
                heard.push_back(coded->GetCode());
        }
        std::vector<int32_t> heard;
    } codes;
    MNotifier documentNotifier;
    documentNotifier.SetEnabled(true);
    codes.SetEnabled(true);
    documentNotifier.AddListener(&codes);
    // The document keeps a pointer to a local object here, so it must be reset before the test
    // ends.
    CorvanCore::SetDocumentNotifier(&documentNotifier);

    // Replaces the test for supports with one that says yes for every part, so no real supports
    // have to be built.
    CDlgUserCoordinateSystem::SupportTest() = [](const CorvanCore::Part*) { return true; };
    hvn::win::Prompter::Script({IDOK});
    EXPECT_FALSE(dialog.Activate(system));
    EXPECT_EQ(Asked(), std::vector<std::wstring>{Text(CDlgUserCoordinateSystem::kActivationRefused)});
    // The refusal comes before any work: no measurement update and no change notice was sent.
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(std::count(codes.heard.begin(), codes.heard.end(), CorvanCore::DocPartsChanged), 0);

    // With the replacement cleared, the same part and system can be activated.
    CDlgUserCoordinateSystem::SupportTest() = nullptr;
    EXPECT_TRUE(dialog.Activate(system));
    MMPoint3d<double> o;
    // (1000, 2000, 3000) is the system's origin in the part's own coordinates, and activation
    // brings it to the world's origin.
    part->GetTransformation().Transform(o, {1000, 2000, 3000}, false);
    EXPECT_NEAR(o.x, 0, 1e-6) << "the system's origin now lies on the world's";
    EXPECT_EQ(updates, std::vector<int32_t>{18});
    EXPECT_EQ(std::count(codes.heard.begin(), codes.heard.end(), CorvanCore::DocPartsChanged), 1)
        << "the part pages read the new placements";
    // The recorder is detached before the second activation, which therefore checks the placement
    // alone.
    CorvanCore::SetDocumentNotifier(nullptr);
    documentNotifier.RemoveListener(&codes);
    // The first row is the world. Activating it takes the earlier move back, so z returns to 3000.
    EXPECT_TRUE(dialog.Activate(dialog.Rows().front()));
    part->GetTransformation().Transform(o, {1000, 2000, 3000}, false);
    EXPECT_NEAR(o.z, 3000, 1e-6) << "the world again returns the part";
    services.updateDataSetMeasurements = kept;
}

// The list as a person works it: a click on a visible cell hides the system, a click on an
// active cell activates it, and the name cell of a selected row edits in place (undoably);
// the world's name stays.
TEST_F(SystemsWindow, TheListsCellsHideActivateAndRename)
{
    AddPart(db, 0, 0, 0, 1000);
    Corvan::CoordinateSystem* system = AddSystem(L"A", nullptr);
    system->visible = true;
    // The flag was changed on the model directly, so the list has to be filled again before its
    // cell is clicked.
    dialog.Refill();
    MCtrlReport& list = dialog.List();
    ASSERT_EQ(list.GetItemCount(), 2);
    // Sends button down and up to the middle of the cell. SendMessage returns only after the list
    // has handled the message, so the model can be checked at once.
    const auto click = [&](int item, int column) {
        RECT cell{};
        ASSERT_TRUE(list._GetCellRect(cell, item, column));
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    };

    click(1, CDlgUserCoordinateSystem::kVisibleColumn);
    EXPECT_FALSE(system->visible);
    click(1, CDlgUserCoordinateSystem::kActiveColumn);
    EXPECT_EQ(Corvan::CoordinateSystemManager::GetOrCreate(&db)->GetActiveSystem(), system);
    // The cell is fetched after the click and not before, because activation fills the list anew.
    ASSERT_NE(list.GET_CELL(1, CDlgUserCoordinateSystem::kActiveColumn), nullptr);
    EXPECT_TRUE(list.GET_CELL(1, CDlgUserCoordinateSystem::kActiveColumn)->GetFlag()) << "refilled from the model";

    // Returns false if no editor opens, which is how the refusal for the world's row is
    // recognised.
    const auto rename = [&](int item, const wchar_t* text) {
        dialog.SelectRows({item});
        // The row is selected and focused before editing starts, as it would be after a person's
        // click.
        list.SetItemState(item, LVIS_FOCUSED, LVIS_FOCUSED);
        list.EditLabel(item, CDlgUserCoordinateSystem::kNameColumn, true);
        CWnd* edit = CWnd::FromHandle(::GetDlgItem(list.m_hWnd, MCtrlReport::kEditorId));
        if (!edit)
            return false;
        edit->SetWindowText(text);
        // Return commits the text; setting the editor's text alone would leave the system's name
        // as it was.
        edit->SendMessage(WM_CHAR, VK_RETURN, 0);
        return true;
    };
    ASSERT_TRUE(rename(1, L"Fixture plate"));
    EXPECT_EQ(system->name, L"Fixture plate");
    EXPECT_EQ(std::wstring(list.GET_CELL(1, CDlgUserCoordinateSystem::kNameColumn)->GetText().C_STR()), L"Fixture plate");
    EXPECT_FALSE(rename(0, L"Other")) << "the world's name is not edited";
    EXPECT_EQ(dialog.Rows().front()->name, L"World");

    // The rename is the latest step, so one Undo takes back the name and leaves the activation
    // alone.
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(system->name, L"A") << "the rename is one undo step";
}

} // namespace

namespace {

// The view follows the parts an activation moved: a vertex stays on the same pixel.
TEST(FollowPartsMove, AVertexStaysWhereItWasSeen)
{
    CorvanCore::ViewPoint view;
    view.SetViewportRect(0, 0, 800, 600);
    view.SetCenter({500, 500, 500});
    view.SetAngles(30, 20, 10);
    // The window of 40000 by 30000 units has the same 4:3 shape as the 800 by 600 viewport, so
    // both directions share a scale of 50 units per pixel.
    view.SetViewWindow(-20000, -15000, 20000, 15000);
    // Turns about all three axes and a shift together, so a view that followed only one of the two
    // would fail.
    MMTransformMatrix change;
    change.RotateZYX(10, 40, 70);
    change.Translate(MMPoint3d<double>{3000, -2000, 1000});
    const MMPoint3d<double> vertex{1200, -700, 2500};
    MMTransformMatrix before;
    view.GetViewMatrix(before);
    MMPoint3d<double> seen, moved, seenAfter;
    before.Transform(seen, vertex, false);
    // The vertex as the moved part carries it. Seen through the changed view, it has to land where
    // the old vertex was seen through the old view.
    change.Transform(moved, vertex, false);
    // Changes the view in place, so the first matrix and the first seen position have to be taken
    // before this call.
    Alignment::FollowPartsMove(view, change);
    MMTransformMatrix after;
    view.GetViewMatrix(after);
    after.Transform(seenAfter, moved, false);
    // Only x and y are compared, because a change in depth would not shift the vertex on the
    // screen.
    EXPECT_NEAR(seenAfter.x, seen.x, 0.5);
    EXPECT_NEAR(seenAfter.y, seen.y, 0.5);
}

} // namespace
