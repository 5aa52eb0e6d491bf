// The main frame's translate dialog from its templates over real parts and the operation
// manager: relative and absolute moves as one undo step each, what showing and closing
// reset, the settings, the operation log and imported slice stacks kept in their plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "../../../model/operations/tests/OperationsTestSupport.h"
#include "ToolDialogsTestSupport.h"
#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/transform/TranslateDialog.h"

namespace {

using P3 = MMPoint3d<int32_t>;

// Each test gets a new fixture, with its own application, preferences, operation manager and
// notifier. The constructor plugs these into process-wide state (main window pointer, document
// notifier, prompter log) and the destructor unplugs them, so what one test leaves open or
// switched does not reach the next.
class PartTranslateDialog : public ::testing::Test {
protected:
    PartTranslateDialog()
    {
        // A plain popup window plays the main frame. The check is an EXPECT because gtest's ASSERT
        // macros cannot be used in a constructor.
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        hvn::win::Prompter::ClearLog();
    }
    ~PartTranslateDialog() override
    {
        // The dialog is a single instance that stays alive after closing, since OK and Cancel hide
        // it. It has to be destroyed here, while the main window and the database behind it still
        // exist; the members go only after this body.
        if (CDlgTranslate* dialog = CDlgTranslate::GetInstance())
            dialog->DestroyWindow();
        // The hook is global and the slice test fills it with pointers to its own parts, so it is
        // emptied before those parts go.
        CorvanCore::GetKindScopeServices().isImportedSlice = {};
        // The unit is a singleton too. One test ends in inches, and texts such as "2.000" for
        // 20000 units hold only in millimetres.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        // `document` is a member about to be destroyed, so the global pointer to it is dropped
        // first.
        CorvanCore::SetDocumentNotifier(nullptr);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
        hvn::win::Prompter::ClearLog();
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // A selected triangle of 10 mm whose lower corner is at `at` (internal units).
    CorvanCore::Part* AddPart(const P3& at)
    {
        // One millimetre is 10000 internal units, so 100000 is the 10 mm side. The offset is added
        // afterwards as a placement of the part.
        CorvanCore::Part* part = tooldialogstest::AddTrianglePart(Db(), true, 100000);
        part->Translate(at.x, at.y, at.z);
        return part;
    }
    static P3 Corner(CorvanCore::Part& part)
    {
        // The box stores a lower and an upper end per axis in turn, so indices 0, 2 and 4 are the
        // lower ends of X, Y and Z.
        CorvanCore::IntegerBox box;
        part.GetBoundingBox(box, false, MMTransformMatrix());
        return {box.v[0], box.v[2], box.v[4]};
    }
    // Serves for the first opening and for showing again. It dereferences the result, so it is
    // only for a selection that can be moved; a test that expects a refusal calls
    // CDlgTranslate::Open itself.
    CDlgTranslate& Open()
    {
        CDlgTranslate* dialog = CDlgTranslate::Open();
        EXPECT_NE(dialog, nullptr);
        EXPECT_NE(dialog->m_hWnd, nullptr) << "the templates are there";
        return *dialog;
    }
    // Fills the edits of one page without applying. The page is selected first because Apply works
    // with the active page. std::to_wstring writes six decimals, so 2 is entered as "2.000000",
    // which also lets a test tell typed text from text the dialog formatted itself ("2.000"). The
    // values count in the unit in use, millimetres unless a test switches it.
    static void Type(CDlgTranslate& dialog, int page, double x, double y, double z)
    {
        dialog.SelectPage(page);
        const double values[3] = {x, y, z};
        for (int i = 0; i < 3; ++i)
            dialog.GetPage(page).SetDlgItemText(int(CDlgTranslateTab::kEdits[i]),
                                                std::to_wstring(values[i]).c_str());
    }
    static CString Text(CWnd& window, UINT id)
    {
        CString text;
        window.GetDlgItemText(int(id), text);
        return text;
    }

    CWinApp app{L"PartTranslateDialog"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    MNotifier document;
    // Must be declared after `document`, which it listens to: members are built in order of
    // declaration and destroyed in reverse, so the listener goes first.
    optest::Heard heard{document};
    CWnd main;
};

} // namespace

// The cases run on the same two parts and build on each other, as each one ends with its move
// redone. The expected corners are therefore running totals, for example b's Y after the second
// case is 50000 + 25000 = 75000.
TEST_F(PartTranslateDialog, RelativeAndAbsoluteMovesAreOneUndoStepEach)
{
    CorvanCore::Part* a = AddPart({0, 0, 0});
    CorvanCore::Part* b = AddPart({200000, 50000, 30000});
    struct Case {
        int page;
        double typed[3]; // millimetres
        P3 a, b;         // lower corners afterwards
    } cases[] = {
        // A move by nothing is still a move the user asked for.
        {0, {0, 0, 0}, {0, 0, 0}, {200000, 50000, 30000}},
        {0, {1, 2.5, -1}, {10000, 25000, -10000}, {210000, 75000, 20000}},
        // Each part's own lower corner goes to the point.
        {1, {5, 5, 1}, {50000, 50000, 10000}, {50000, 50000, 10000}},
    };
    CDlgTranslate& dialog = Open();
    // The expected size is counted along. Undo followed by Redo leaves the list as long as it was,
    // so each case adds exactly one.
    size_t steps = operations.GetUndoList().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The corners before the move are what Undo has to bring back.
        const P3 a0 = Corner(*a), b0 = Corner(*b);
        // Showing again resets both pages and makes an apply pending, so each case starts like a
        // newly opened dialog.
        dialog.Show(SW_SHOW);
        Type(dialog, c.page, c.typed[0], c.typed[1], c.typed[2]);
        // SendMessage returns only when the command has been handled, so the parts can be checked
        // on the next line.
        dialog.SendMessage(WM_COMMAND, CDlgTranslate::kApply, 0);
        EXPECT_EQ(Corner(*a), c.a);
        EXPECT_EQ(Corner(*b), c.b);
        // ASSERT, because the next line reads the last entry and Undo would otherwise take back
        // some other step.
        ASSERT_EQ(operations.GetUndoList().size(), ++steps) << "one step per apply, never merged";
        EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), CDlgTranslate::kOperationKind);
        // Only the presence of the move's own note is asked for; other notes may surround it.
        const std::vector<std::string> told = heard.Take();
        EXPECT_NE(std::find(told.begin(), told.end(), "doc:9:0"), told.end()) << "the move is told";
        ASSERT_TRUE(operations.Undo());
        EXPECT_EQ(Corner(*a), a0);
        EXPECT_EQ(Corner(*b), b0);
        // Leaves the move in place for the next case, whose expected values count on it.
        ASSERT_TRUE(operations.Redo());
    }
}

// On the absolute page a group counts as one body: its common lower corner goes to the point and
// the members keep their distances. A part outside the group goes there by its own corner. So a
// and b share one vector while `lone` has another.
TEST_F(PartTranslateDialog, AGroupMovesToThePointAsOneAndWhatHangsOnThePartsFollows)
{
    CorvanCore::Part* a = AddPart({0, 0, 0});
    CorvanCore::Part* b = AddPart({200000, 50000, 30000});
    CorvanCore::Part* lone = AddPart({-50000, 0, 0});
    const std::shared_ptr<CorvanCore::Group> group = CorvanCore::Group::Create({a, b});
    // What hangs on a part follows it by the part's own vector.
    std::map<CorvanCore::Part*, P3> systems, measured;
    CorvanCore::PartOperationServices& services = CorvanCore::GetPartOperationServices();
    // The services are one global set of hooks. A copy is kept so that they can be put back after
    // the apply, before the locals captured by the lambdas go out of scope.
    const CorvanCore::PartOperationServices saved = services;
    // The vector arrives in internal units. Storing it by part shows which parts were reported and
    // with what, though a second call for the same part would overwrite the first.
    services.translateAttachedSystems = [&](CorvanCore::Part* p, const double v[3]) {
        systems[p] = {int32_t(v[0]), int32_t(v[1]), int32_t(v[2])};
    };
    // The measurements get the operation's kind along with the vector, which is why the code is
    // checked here as well.
    services.updateMeasurements = [&](int32_t code, CorvanCore::Part* p, CorvanCore::DataSet*,
                                      const CorvanCore::MeasurementUpdateRecord& r) {
        EXPECT_EQ(code, CDlgTranslate::kOperationKind);
        measured[p] = {int32_t(r.values[0]), int32_t(r.values[1]), int32_t(r.values[2])};
    };
    CDlgTranslate& dialog = Open();
    Type(dialog, 1, 1, 2, 3);
    dialog.SendMessage(WM_COMMAND, CDlgTranslate::kApply, 0);
    services = saved;
    EXPECT_EQ(Corner(*a), (P3{10000, 20000, 30000}));
    // The group's corner is a's, at 0, so b moves by the same (1, 2, 3) mm: 200000 + 10000, 50000
    // + 20000, 30000 + 30000. Placed by its own corner, it would have landed on a.
    EXPECT_EQ(Corner(*b), (P3{210000, 70000, 60000}));
    EXPECT_EQ(Corner(*lone), (P3{10000, 20000, 30000}));
    // Three parts in two units, still a single undo step.
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    // `lone` starts at X = -50000 and has to reach 10000, hence its 60000 where the group's parts
    // have 10000.
    const std::map<CorvanCore::Part*, P3> expected = {
        {a, {10000, 20000, 30000}}, {b, {10000, 20000, 30000}}, {lone, {60000, 20000, 30000}}};
    EXPECT_EQ(systems, expected);
    EXPECT_EQ(measured, expected);
    CorvanCore::Group::Dissolve(group);
}

// Follows one dialog through its states: shown with an apply pending, applied, hidden by OK, shown
// again, applied by OK, and refused once nothing is selected. The text of the cancel button goes
// with the pending flag: "Cancel" while there is something to apply, "Close" afterwards.
TEST_F(PartTranslateDialog, ShowingResetsThePagesAndClosingAfterAnApplyMovesNoMore)
{
    CorvanCore::Part* part = AddPart({20000, 30000, 40000});
    CDlgTranslate& dialog = Open();
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetActivePage(), 0);
    EXPECT_EQ(Text(dialog, IDCANCEL), CString(L"Cancel"));
    // The absolute page starts at the selection's lower corner, the relative one at 0.
    EXPECT_EQ(Text(dialog.GetPage(1), CDlgTranslateTab::kEdits[0]), CString(L"2.000"));
    // 40000 units are 4 mm. Three decimals are shown in millimetres.
    EXPECT_EQ(Text(dialog.GetPage(1), CDlgTranslateTab::kEdits[2]), CString(L"4.000"));
    EXPECT_EQ(Text(dialog.GetPage(0), CDlgTranslateTab::kEdits[1]), CString(L"0.000"));
    EXPECT_EQ(Text(dialog.GetPage(1), CDlgTranslateTab::kLabels[0]), CString(L"X"));
    EXPECT_EQ(Text(dialog.GetPage(0), CDlgTranslateTab::kLabels[0]), CString(L"dX"));

    Type(dialog, 1, 1, 1, 1);
    dialog.SendMessage(WM_COMMAND, CDlgTranslate::kApply, 0);
    EXPECT_EQ(Corner(*part), (P3{10000, 10000, 10000}));
    EXPECT_FALSE(dialog.IsApplyPending());
    EXPECT_EQ(Text(dialog, IDCANCEL), CString(L"Close"));
    const std::wstring log = dialog.BuildLogText();
    // rfind with position 0 matches only at the start of the text. The mode in use comes first in
    // the log, so the two leading lines are swapped for a relative move.
    EXPECT_EQ(log.rfind(L"[Absolute] = true\n[Relative] = false\n", 0), 0u) << log;
    EXPECT_NE(log.find(L"[X] = 1.000"), std::wstring::npos) << log;

    const size_t steps = operations.GetUndoList().size();
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    // Hidden and not destroyed, so the reference `dialog` stays good for the rest of the test.
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(operations.GetUndoList().size(), steps) << "OK after an apply only hides";
    // The fallback is false, so a true can only come from a stored value. It is what brings the
    // absolute page back on the next showing.
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(CDlgTranslate::kChapter, L"absolute", false));

    // Showing again: the remembered page, values from the selection, an apply pending.
    Open();
    EXPECT_EQ(dialog.GetActivePage(), 1);
    EXPECT_TRUE(dialog.IsApplyPending());
    EXPECT_EQ(Text(dialog, IDCANCEL), CString(L"Cancel"));
    // The part now lies at 10000 units, so the page reads 1.000 from the selection.
    EXPECT_EQ(Text(dialog.GetPage(1), CDlgTranslateTab::kEdits[0]), CString(L"1.000"));
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    // The point equals the part's present corner, yet the move by nothing adds a step like any
    // other.
    EXPECT_EQ(operations.GetUndoList().size(), steps + 1) << "OK with an apply pending applies";

    part->SetSelected(false);
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    // Called directly because the fixture's helper expects a dialog to come back.
    EXPECT_EQ(CDlgTranslate::Open(), nullptr) << "nothing selected, nothing to move";
    EXPECT_FALSE(dialog.IsWindowVisible());
}

// A page holds more than its edits show. After writing, the text has three decimals but the page
// keeps the full value, and reading an untouched edit must give that value and not the rounded
// one.
TEST_F(PartTranslateDialog, TypedDigitsBeyondTheShownOnesAreKeptAndAUnitSwitchKeepsTheLength)
{
    AddPart({0, 0, 0});
    CDlgTranslate& dialog = Open();
    CDlgTranslateTab& page = dialog.GetPage(0);
    Type(dialog, 0, 1.23456, 0, 0);
    ASSERT_TRUE(page.ReadEdits());
    EXPECT_DOUBLE_EQ(page.GetValues()[0], 1.23456);
    // The edit now shows 1.235; reading that back keeps the full value.
    page.WriteEdits();
    ASSERT_TRUE(page.ReadEdits());
    EXPECT_DOUBLE_EQ(page.GetValues()[0], 1.23456);
    // 1.23456 mm is 12345.6 units, rounded to 12346. Cutting off would give 12345, and the shown
    // 1.235 would give 12350, so this number tells the three apart.
    EXPECT_EQ(page.GetFixedValues().x, 12346);
    // A switch of the unit converts what is shown; the length stays.
    Type(dialog, 0, 25.4, 0, 0);
    // 25.4 mm is exactly one inch. The value changes to 1.0 in the new unit while the internal
    // length stays 254000, so switching the unit cannot move a part by a different amount.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    ASSERT_TRUE(page.ReadEdits());
    EXPECT_DOUBLE_EQ(page.GetValues()[0], 1.0);
    EXPECT_EQ(page.GetFixedValues().x, 254000);
}

// The counterpart to keeping hidden digits: text that does differ has to win over the remembered
// value, even by one step in the last place.
TEST_F(PartTranslateDialog, AChangeOfTheLastShownDigitIsTaken)
{
    AddPart({0, 0, 0});
    CDlgTranslate& dialog = Open();
    CDlgTranslateTab& page = dialog.GetPage(0);
    // Neighbouring values differ by about the smallest step shown, in both directions. 1.0004
    // would be shown as 1.000, the same text as 1.0, so it checks that the remembered value is
    // replaced as well.
    for (const double typed : {1.0, 1.001, 1.0, 0.999, 1.0004}) {
        Type(dialog, 0, typed, 0, 0);
        ASSERT_TRUE(page.ReadEdits());
        EXPECT_DOUBLE_EQ(page.GetValues()[0], typed);
    }
    page.WriteEdits();
    ASSERT_TRUE(page.ReadEdits());
    EXPECT_DOUBLE_EQ(page.GetValues()[0], 1.0004) << "the unchanged text keeps every digit";
}

// As soon as slice stacks are in the selection, a height change has to be confirmed. OK carries
// out the move without its Z part for all selected parts, the ordinary one included; Cancel leaves
// parts and typed values alone.
TEST_F(PartTranslateDialog, ImportedSliceStacksMoveOnlyInThePlatformPlane)
{
    CorvanCore::Part* part = AddPart({0, 0, 0});
    CorvanCore::Part* low = AddPart({0, 0, 0});
    // The second stack lies 5 mm higher than the first, so the selected stacks have no common
    // bottom. The absolute case depends on that.
    CorvanCore::Part* high = AddPart({0, 0, 50000});
    // The pointers are captured by value because the hook outlives this function's locals, up to
    // the fixture's destructor.
    CorvanCore::GetKindScopeServices().isImportedSlice = [low, high](CorvanCore::IDataItem* item) {
        return item == low || item == high;
    };
    struct Case {
        int page;
        double typed[3];
        int answer;
        P3 part, low; // lower corners afterwards
        // A null skips the check of the text. "2.000000" is the text exactly as typed, "0.000" one
        // that the dialog wrote itself.
        const wchar_t* shownZ; // the relative page's dZ afterwards
    } cases[] = {
        {0, {1, 0, 2}, IDCANCEL, {0, 0, 0}, {0, 0, 0}, L"2.000000"}, // as typed
        {0, {1, 0, 2}, IDOK, {10000, 0, 0}, {10000, 0, 0}, L"0.000"},
        // Two bottoms: always asked; the values stay as typed.
        {1, {3, 3, 0}, IDOK, {30000, 30000, 0}, {30000, 30000, 0}, nullptr},
    };
    CDlgTranslate& dialog = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Brings the parts back to 0 in X and Y only. Z is left alone, so a height change let
        // through by one case would show up in the next.
        for (CorvanCore::Part* p : {part, low, high})
            p->Translate(-Corner(*p).x, -Corner(*p).y, 0);
        // Counted after the parts were put back, so only the apply can make a difference.
        const size_t steps = operations.GetUndoList().size();
        dialog.Show(SW_SHOW);
        Type(dialog, c.page, c.typed[0], c.typed[1], c.typed[2]);
        hvn::win::Prompter::ClearLog();
        // The answer has to be queued before the command is sent, since the prompt comes up and is
        // answered inside that call.
        hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{c.answer, nullptr, L""}});
        dialog.SendMessage(WM_COMMAND, CDlgTranslate::kApply, 0);
        // Exactly one question per apply, whatever the number of stacks. The log was emptied just
        // before, so earlier prompts do not count.
        ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
        EXPECT_EQ(Corner(*part), c.part);
        EXPECT_EQ(Corner(*low), c.low);
        // The upper stack keeps its height in all cases, even where a point with Z = 0 was typed.
        EXPECT_EQ(Corner(*high).z, 50000);
        EXPECT_EQ(operations.GetUndoList().size(), steps + (c.answer == IDOK ? 1 : 0));
        // A cancelled question leaves the apply pending, so the user can correct the values and
        // try again.
        EXPECT_EQ(dialog.IsApplyPending(), c.answer != IDOK);
        if (c.shownZ)
            EXPECT_EQ(Text(dialog.GetPage(0), CDlgTranslateTab::kEdits[2]), CString(c.shownZ));
    }
    // Slice stacks alone are not copied.
    CWnd* duplicate = dialog.GetPage(dialog.GetActivePage()).GetDlgItem(int(CDlgTranslateTab::kDuplicate));
    EXPECT_TRUE(duplicate->IsWindowEnabled());
    // Leaves only the two stacks selected. The checkbox is brought up to date when the dialog is
    // shown, hence the Show that follows.
    part->SetSelected(false);
    dialog.Show(SW_SHOW);
    duplicate = dialog.GetPage(dialog.GetActivePage()).GetDlgItem(int(CDlgTranslateTab::kDuplicate));
    EXPECT_FALSE(duplicate->IsWindowEnabled());
}

// With the box ticked the sources stay put and new parts appear at the target, as one undo step
// with its own caption. In the main data set a copy gets a separate mesh, so later changes to one
// mesh do not touch the other.
TEST_F(PartTranslateDialog, DuplicatingInTheMainDataSetMovesCopiesWithMeshesOfTheirOwn)
{
    ResourceTextTable texts;
    texts.Set(35077, L"Duplicate Parts");
    // The caption of the step is looked up by number through this provider. Declared after
    // `texts`, it is released before the table it points to.
    ScopedResourceTextProvider provider{&texts};
    CorvanCore::Part* source = AddPart({0, 0, 0});
    source->SetName(L"bracket");
    CDlgTranslate& dialog = Open();
    Type(dialog, 0, 5, 0, 0);
    dialog.GetPage(0).CheckDlgButton(int(CDlgTranslateTab::kDuplicate), BST_CHECKED);
    dialog.SendMessage(WM_COMMAND, CDlgTranslate::kApply, 0);
    CorvanCore::DataSet* set = Db().GetActiveDataSet();
    ASSERT_EQ(CorvanCore::DataSet::CountParts(set, false), 2u);
    CorvanCore::Part* copy = nullptr;
    // The copy is found by exclusion: the one part in the set that is not the source. Items of
    // other kinds are passed over by the cast.
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item); part && part != source)
            copy = part;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Corner(*source), (P3{0, 0, 0})) << "the source stays";
    EXPECT_EQ(Corner(*copy), (P3{50000, 0, 0}));
    EXPECT_NE(copy->GetStl(), source->GetStl());
    EXPECT_NE(copy->GetName(), L"bracket");
    ASSERT_EQ(operations.GetUndoList().size(), 1u);
    std::wstring caption;
    operations.GetUndoList().back()->GetOperation()->GetName(caption);
    EXPECT_EQ(caption, L"Duplicate Parts");
    // Duplicating is told with a different note than a plain move, which gives "doc:9:0".
    const std::vector<std::string> told = heard.Take();
    EXPECT_NE(std::find(told.begin(), told.end(), "doc:7:0"), told.end());

    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(CorvanCore::DataSet::CountParts(set, false), 1u);
    ASSERT_TRUE(operations.Redo());
    ASSERT_EQ(CorvanCore::DataSet::CountParts(set, false), 2u);
    // The set is searched again after Redo, so the check does not rely on the pointer found before
    // the Undo.
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item); part && part != source) {
            EXPECT_EQ(Corner(*part), (P3{50000, 0, 0})) << "redo brings the copy back at the target";
            EXPECT_NE(part->GetStl(), source->GetStl());
        }
}

// The button only fills the edits and moves nothing. The absolute page takes the position as it
// is, the relative one the way from the selection's lower corner to it.
TEST_F(PartTranslateDialog, TheDefaultPositionButtonTakesTheMachinesPosition)
{
    AddPart({20000, 30000, 40000});
    MSAXMachine fallback;
    fallback.GetPlatform().SetDefaults();
    // Read from a default machine and not written out as numbers, so the test follows a change of
    // the defaults.
    const std::array<int32_t, 3> standard = fallback.GetPlatform().defaultPartPosition;
    struct Case {
        bool machine;
        std::array<int32_t, 3> position;
    } cases[] = {
        {true, {100000, 200000, 30000}},
        // Without a machine on the platform, a default machine's position.
        {false, standard},
    };
    CDlgTranslate& dialog = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        MachineLayer::MachineRP* machine = nullptr;
        if (c.machine) {
            machine = new MachineLayer::MachineRP();
            // The definition is changed on a copy and set back as a whole, since the line makes a
            // new MSAXMachine.
            MSAXMachine definition = machine->GetMachineDefinition();
            definition.GetPlatform().defaultPartPosition = c.position;
            machine->SetMachineDefinition(definition);
        }
        // In the second case the pointer is null, which takes the first case's machine off the
        // platform again.
        MachineLayer::SetMachine(Db().GetActiveDataSet(), machine);
        const P3 position{c.position[0], c.position[1], c.position[2]};
        dialog.Show(SW_SHOW);
        for (int page : {0, 1}) {
            dialog.SelectPage(page);
            // The button belongs to the page, so the command goes there and not to the dialog
            // around it.
            dialog.GetPage(page).SendMessage(WM_COMMAND, CDlgTranslateTab::kDefaultPosition, 0);
            ASSERT_TRUE(dialog.GetPage(page).ReadEdits());
        }
        // For the first case this is (100000 - 20000, 200000 - 30000, 30000 - 40000) = (80000,
        // 170000, -10000). Nothing is applied, so the corner stays the same for the second case.
        EXPECT_EQ(dialog.GetPage(0).GetFixedValues(),
                  (P3{position.x - 20000, position.y - 30000, position.z - 40000}));
        EXPECT_EQ(dialog.GetPage(1).GetFixedValues(), position);
    }
    MachineLayer::SetMachine(Db().GetActiveDataSet(), nullptr);
}

// Beside the undo step, a move leaves an entry in the platform's history. Its comment is the
// dialog's log text together with the identity of each moved part.
TEST_F(PartTranslateDialog, AMoveIsRecordedInThePlatformHistoryWithItsParts)
{
    CorvanCore::Part* part = AddPart({0, 0, 0});
    MHistory* history = CorvanCore::HistoryUtilities::GetPlatformHistory(Db().GetActiveDataSet());
    // Taken as a baseline, so entries made before the move do not matter.
    const size_t entries = history->GetCount();
    CDlgTranslate& dialog = Open();
    Type(dialog, 0, 1, 0, 0);
    dialog.SendMessage(WM_COMMAND, CDlgTranslate::kApply, 0);
    ASSERT_EQ(history->GetCount(), entries + 1);
    const MHistoryMilestone* entry = history->Get(history->GetCount() - 1);
    EXPECT_EQ(entry->key, L"Trasnlate");
    EXPECT_EQ(entry->comment.rfind(L"[Relative] = true\n[Absolute] = false\n", 0), 0u) << entry->comment;
    EXPECT_NE(entry->comment.find(L"[dX] = 1.000"), std::wstring::npos) << entry->comment;
    EXPECT_NE(entry->comment.find(L"[Virtual Copy] = " + part->GetGlobalGuid().ToString()), std::wstring::npos)
        << entry->comment;
}

// Virtual copies share one mesh. A level move of a supported part changes its placement alone, but
// a rise is carried out on the mesh, and the other parts using that mesh must not follow. The test
// checks this for the original, for a copy on a platform and for a duplicate.
TEST_F(PartTranslateDialog, ASupportedPartRisingTakesItsMeshAlongAndOthersStayPut)
{
    // The supported part lies in the main data set, a virtual copy of it on a platform.
    CorvanCore::Part* part = AddPart({0, 0, 0});
    MStlBase* mesh = part->GetStl();
    auto* platform = new CorvanCore::DataSet();
    Db().AddDataSet(platform);
    CorvanCore::Part* copy = part->CreateVirtualCopy();
    Db().MoveItemToDataSet(platform, copy, false);
    copy->Translate(300000, 0, 0);
    CorvanCore::PartOperationServices& services = CorvanCore::GetPartOperationServices();
    const CorvanCore::PartOperationServices saved = services;
    // Names exactly this one mesh as supported. A mesh made during the test counts as unsupported.
    services.hasSupport = [&](MStlBase* m) { return m == mesh; };
    struct Case {
        double typed[3];
        bool meshMoves;
        P3 part; // lower corner afterwards
    } cases[] = {
        // Level moves keep to the placement.
        {{1, 2, 0}, false, {10000, 20000, 0}},
        {{1, 2, 3}, true, {10000, 20000, 30000}},
    };
    CDlgTranslate& dialog = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meshMoves);
        // Undo has to restore the placement as well as the corner, because a rising move changes
        // both mesh and placement.
        const MMTransformMatrix placement = part->GetTransformation();
        dialog.Show(SW_SHOW);
        Type(dialog, 0, c.typed[0], c.typed[1], c.typed[2]);
        dialog.SendMessage(WM_COMMAND, CDlgTranslate::kApply, 0);
        EXPECT_EQ(Corner(*part), c.part);
        EXPECT_EQ(part->GetStl(), mesh);
        // Shows where the move went: the mesh's own bottom rises to 30000 only in the second case
        // and stays at 0 for the level move.
        EXPECT_EQ(mesh->GetBoundingBoxMinZ(), c.meshMoves ? 30000 : 0);
        // After the rise the placement is the identity, so the X and Y parts of the move have gone
        // into the mesh too. After the level move it still holds the shift.
        EXPECT_EQ(part->GetTransformation().IsNearlyEqual(MMTransformMatrix()), c.meshMoves);
        EXPECT_EQ(Corner(*copy), (P3{300000, 0, 0})) << "the copy stays where it is";
        // Taken back in each case, so both start from the origin and the expected corners are not
        // running totals.
        ASSERT_TRUE(operations.Undo());
        EXPECT_EQ(Corner(*part), (P3{0, 0, 0}));
        EXPECT_EQ(mesh->GetBoundingBoxMinZ(), 0);
        EXPECT_TRUE(part->GetTransformation().IsNearlyEqual(placement));
        EXPECT_EQ(Corner(*copy), (P3{300000, 0, 0}));
    }

    // On the platform the rising copy takes a mesh of its own; another copy there keeps the
    // mesh and its place.
    CorvanCore::Part* other = part->CreateVirtualCopy();
    Db().MoveItemToDataSet(platform, other, false);
    other->Translate(600000, 0, 0);
    // The dialog works on the active data set, and the selection is narrowed to `copy` so that
    // `other` only stands by.
    Db().ActivateDataSet(platform);
    part->SetSelected(false);
    other->SetSelected(false);
    copy->SetSelected(true);
    dialog.Show(SW_SHOW);
    Type(dialog, 0, 0, 0, 5);
    dialog.SendMessage(WM_COMMAND, CDlgTranslate::kApply, 0);
    EXPECT_EQ(Corner(*copy), (P3{300000, 0, 50000}));
    // Here the moved part is the one that leaves the shared mesh. `other` and the original go on
    // using it, so neither needs a change.
    EXPECT_NE(copy->GetStl(), mesh);
    EXPECT_EQ(other->GetStl(), mesh);
    EXPECT_EQ(Corner(*other), (P3{600000, 0, 0}));
    ASSERT_TRUE(operations.Undo());
    // Undo brings back the shared mesh itself, not an equal one.
    EXPECT_EQ(copy->GetStl(), mesh);
    EXPECT_EQ(Corner(*copy), (P3{300000, 0, 0}));
    EXPECT_EQ(Corner(*other), (P3{600000, 0, 0}));

    // Off the main data set a rising copy is a full one: its supports are its own.
    dialog.Show(SW_SHOW);
    Type(dialog, 0, 0, 0, 5);
    dialog.GetPage(0).CheckDlgButton(int(CDlgTranslateTab::kDuplicate), BST_CHECKED);
    dialog.SendMessage(WM_COMMAND, CDlgTranslate::kApply, 0);
    // Only the platform's items are searched, so the original in the main data set need not be
    // excluded.
    CorvanCore::Part* made = nullptr;
    for (CorvanCore::IDataItem* item : platform->GetItems())
        if (auto* p = dynamic_cast<CorvanCore::Part*>(item); p && p != copy && p != other)
            made = p;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetStl(), mesh);
    EXPECT_EQ(Corner(*made), (P3{300000, 0, 50000}));
    EXPECT_EQ(Corner(*copy), (P3{300000, 0, 0}));
    EXPECT_EQ(copy->GetStl(), mesh);
    // The hook captured `mesh` by reference, so it is put back before that local ends.
    services = saved;
}
