// The rotate dialog from its templates over real parts, mode 60 and the operation manager:
// turns about the selection's common centre or a picked line as one undo step each, copies,
// the lowest point kept, the support question, the centre's limits, the log line, and the
// view command that opens one dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LineModeRig.h"
#include "ToolDialogsTestSupport.h"
#include "base/tests/LogCapture.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationRotate.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/transform/RotationDialog.h"
#include "ui/view/CorvanView.h"

namespace {

using Box = CorvanCore::IntegerBox;

// Drives the complete rotate dialog over triangles in a real database and judges each apply by the
// parts' exact boxes, the undo list, the log and the stored preferences. A test adds selected
// parts, opens the dialog, types into its pages and sends the apply command, which has finished
// when the call returns. Lengths are in internal units, 10000 to the millimetre, while the dialog
// shows and takes millimetres. The dialog instance, the part services and the prompter's responder
// are shared by the whole process, so the destructor puts them back.
class PartRotateDialog : public ::testing::Test {
protected:
    PartRotateDialog()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        rig.emplace(main);
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        DocumentHooks::InstallCommandHost(&host);
        hvn::win::Prompter::ClearLog();
    }
    ~PartRotateDialog() override
    {
        // The dialog goes first, while the rig, the notifier and the host it works with are still
        // there.
        if (CDlgRotation* dialog = CDlgRotation::GetInstance())
            dialog->DestroyWindow();
        // Tests replace services with lambdas that hold references to their locals. Those locals
        // are gone by now, so the saved table must return before anything calls them.
        CorvanCore::GetPartOperationServices() = savedServices;
        hvn::win::Prompter::SetResponder(nullptr);
        hvn::win::Prompter::ClearLog();
        DocumentHooks::InstallCommandHost(nullptr);
        CorvanCore::SetDocumentNotifier(nullptr);
        app.m_pMainWnd = nullptr;
        rig.reset();
        main.DestroyWindow();
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // A selected triangle of 10 mm from `at` along X and Y (internal units).
    CorvanCore::Part* AddPart(int32_t x, int32_t y, int32_t z)
    {
        CorvanCore::Part* part = tooldialogstest::AddTrianglePart(Db(), true, 100000);
        // Moves the part itself, so the boxes the tests compare start at (x, y, z).
        part->Translate(x, y, z);
        return part;
    }
    static Box Exact(CorvanCore::Part* part) { return CorvanCore::GetExactPartBox(part); }
    CDlgRotation& Open()
    {
        CDlgRotation* dialog = CDlgRotation::Open();
        EXPECT_NE(dialog, nullptr);
        EXPECT_NE(dialog->m_hWnd, nullptr) << "the templates are there";
        return *dialog;
    }
    // Fills the angles in degrees, although the page's edits are named after a centre. The point
    // to turn about is typed in the dialog's own kCentreEdits.
    static void TypeAngles(CDlgRotation& dialog, const wchar_t* x, const wchar_t* y, const wchar_t* z)
    {
        CDlgRotationAroundPoint& page = dialog.GetPointPage();
        page.SetDlgItemText(int(CDlgRotationAroundPoint::kCentreX), x);
        page.SetDlgItemText(int(CDlgRotationAroundPoint::kCentreY), y);
        page.SetDlgItemText(int(CDlgRotationAroundPoint::kCentreZ), z);
    }
    static void Apply(CDlgRotation& dialog) { dialog.SendMessage(WM_COMMAND, CDlgRotation::kApply, 0); }
    static CString Text(CWnd& window, UINT id)
    {
        CString text;
        window.GetDlgItemText(int(id), text);
        return text;
    }
    // The rotation's parameter lines logged since the last call.
    std::vector<std::string> RotationLines()
    {
        // logFrom survives the call, so each line is handed out once. The search also finds
        // "Duplicate and Rotate part: ", and substr(4) cuts the four characters in front of the
        // text that the tests compare.
        std::vector<std::string> out;
        for (; logFrom < log.Events().size(); ++logFrom)
            if (log.Events()[logFrom].message.find("Rotate part: ") != std::string::npos)
                out.push_back(log.Events()[logFrom].message.substr(4));
        return out;
    }
    // An applied rotation adds one entry here, so the tests compare this count before and after to
    // see whether anything was done.
    size_t Steps() const { return operations.GetUndoList().size(); }

    CWinApp app{L"PartRotateDialog"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    MNotifier document;
    mousetest::QuietCommandHost host;
    testlog::Capture log{"Log", log4cxx::Level::getTrace()};
    size_t logFrom = 0;
    // A copy, taken while the fixture is built and therefore before a test body can replace a
    // service.
    const CorvanCore::PartOperationServices savedServices = CorvanCore::GetPartOperationServices();
    CWnd main;
    std::optional<tooldialogstest::LineModeRig> rig;
};

} // namespace

TEST_F(PartRotateDialog, PartsTurnAboutTheCentreOfTheirCommonBoxAsOneUndoStep)
{
    // Three triangles of 100000 at 0 and 200000 span 0 to 300000 in X and Y. The middle is 150000,
    // shown as 15.000 mm.
    CorvanCore::Part* a = AddPart(0, 0, 0);
    AddPart(200000, 0, 0);
    AddPart(0, 200000, 0);
    const Box before = Exact(a);
    CDlgRotation& dialog = Open();
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetTab(), CDlgRotation::kPointTab);
    EXPECT_EQ(Text(dialog, CDlgRotation::kCentreEdits[0]), CString(L"15.000"));
    EXPECT_FALSE(dialog.GetDlgItem(int(CDlgRotation::kCentreEdits[0]))->IsWindowEnabled())
        << "the centre of the parts is not typed";
    TypeAngles(dialog, L"0", L"0", L"90");
    Apply(dialog);
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), OperationRotate::kInPlaceKind);
    // About (15, 15, 0) mm: the first part goes to the far side in X, not round its own centre.
    const Box after = Exact(a);
    // A quarter turn about (15, 15) takes (x, y) to (30 - y, x). With x and y from 0 to 10 mm the
    // part lands at X 20 to 30 and Y 0 to 10. Turned about its own centre it would have kept its
    // box.
    EXPECT_EQ(after.v[0], 200000);
    EXPECT_EQ(after.v[1], 300000);
    EXPECT_EQ(after.v[2], 0);
    EXPECT_EQ(after.v[3], 100000);
    // The log gives the centre in internal units, 150000 for the 15.000 shown in the dialog. Three
    // parts still make a single line.
    EXPECT_EQ(RotationLines(), std::vector<std::string>{"Rotate part: Angles: 0.000000, 0.000000, 90.000000, "
                                                        "Rotation Center [150000 150000 0]"});
    // The apply has used up the entries, so nothing is pending and the Cancel button reads
    // "Close".
    EXPECT_FALSE(dialog.IsApplyPending());
    EXPECT_EQ(Text(dialog, IDCANCEL), CString(L"Close"));
    const std::wstring text = dialog.BuildLogText();
    EXPECT_NE(text.find(L"Around a point"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"[X] = 15.000"), std::wstring::npos) << text;

    // OK after an apply only closes.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(Steps(), 1u);
    // Undoing the single step must bring the first part's box back.
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Exact(a).v[0], before.v[0]);
    EXPECT_EQ(Exact(a).v[1], before.v[1]);
}

TEST_F(PartRotateDialog, CopiesAreTurnedAndTheOriginalsStay)
{
    CorvanCore::Part* part = AddPart(0, 0, 0);
    part->SetName(L"bracket");
    const Box before = Exact(part);
    CDlgRotation& dialog = Open();
    // Half a turn maps a box onto itself when its own centre is the pivot, so original and copy
    // can be compared with the same numbers.
    TypeAngles(dialog, L"0", L"0", L"180");
    dialog.GetPointPage().CheckDlgButton(int(CDlgRotationAroundPoint::kCopy), BST_CHECKED);
    Apply(dialog);
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), OperationRotate::kCopyKind);
    // The copy is appended, so it is the last item and the original the first.
    const std::vector<CorvanCore::IDataItem*>& items = Db().GetActiveDataSet()->GetItems();
    ASSERT_EQ(items.size(), 2u);
    auto* copy = dynamic_cast<CorvanCore::Part*>(items.back());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Exact(part).v[0], before.v[0]) << "the original stays";
    EXPECT_EQ(Exact(copy).v[0], before.v[0]) << "half a turn about the box centre covers the same box";
    EXPECT_NE(copy->GetStl(), part->GetStl()) << "in the main data set a copy has its own mesh";
    EXPECT_NE(copy->GetName(), part->GetName());
    const std::vector<std::string> lines = RotationLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Duplicate and Rotate part: Angles: 0.000000, 0.000000, 180.000000", 0), 0u) << lines[0];
    // The apply itself stores the copy option; the dialog is still open here.
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(CDlgRotation::kChapter, L"create_copy", false));

    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Db().GetActiveDataSet()->GetItems().size(), 1u);
    // Redo must bring the copy back into the data set and not merely turn something again.
    ASSERT_TRUE(operations.Redo());
    EXPECT_EQ(Db().GetActiveDataSet()->GetItems().size(), 2u);
}

TEST_F(PartRotateDialog, KeepingTheLowestPointMovesTheResultBackInZ)
{
    std::vector<int32_t> codes;
    // Records each measurement update by its code. Code 40 carries the shift back in Z: from
    // -20000 up to 30000 is 50000.
    CorvanCore::GetPartOperationServices().updateMeasurements =
        [&](int32_t code, CorvanCore::Part*, CorvanCore::DataSet*, const CorvanCore::MeasurementUpdateRecord& r) {
            codes.push_back(code);
            if (code == 40)
                EXPECT_NEAR(r.values[2], 50000.0, 1.0);
        };
    struct Case {
        bool keepZ;
        int32_t lowest;
        std::vector<int32_t> codes;
    } cases[] = {
        // About X by 90 through (5, 5, 3) mm the triangle stands up from Z -2 mm.
        {false, -20000, {41}},
        {true, 30000, {41, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepZ);
        CorvanCore::Part* part = AddPart(0, 0, 30000);
        CDlgRotation& dialog = Open();
        TypeAngles(dialog, L"90", L"0", L"0");
        dialog.CheckDlgButton(int(CDlgRotation::kKeepZ), c.keepZ ? BST_CHECKED : BST_UNCHECKED);
        // Emptied after the dialog is open, so only the calls made by the apply are compared.
        codes.clear();
        Apply(dialog);
        if (c.keepZ)
            EXPECT_EQ(Exact(part).v[4], c.lowest) << "exactly where it was";
        else
            EXPECT_NEAR(Exact(part).v[4], c.lowest, 1);
        // The triangle stands 100000 high in both cases: from -20000 to 80000 after the bare turn,
        // from 30000 to 130000 with the lowest point kept.
        EXPECT_NEAR(Exact(part).v[5], c.lowest + 100000, 1);
        // The order counts as well: the turn reports 41 first, and the shift in Z follows with 40.
        EXPECT_EQ(codes, c.codes);
        // Turn and shift belong to one step, so a single undo returns the part to 30000.
        ASSERT_TRUE(operations.Undo());
        EXPECT_EQ(Exact(part).v[4], 30000);
        // The part stays in the database; left selected, it would be turned along with the next
        // case's part and change the common centre.
        part->SetSelected(false);
    }
}

TEST_F(PartRotateDialog, TheLinePageTurnsAboutThePickedLineByItsNormalisedAngle)
{
    CorvanCore::Part* part = AddPart(0, 0, 0);
    CDlgRotation& dialog = Open();
    dialog.SelectTab(CDlgRotation::kLineTab);
    // On this page the picked line gives the axis, so the choice of centre is switched off.
    EXPECT_FALSE(dialog.GetDlgItem(int(CDlgRotation::kUseCentre))->IsWindowEnabled());
    CDlgRotationAroundLine& page = dialog.GetLinePage();
    // The part lies flat with Y from 0 to 100000. 450 acts as 90 and raises it to Z 0 to 100000;
    // -450 acts as -90 and lowers it to -100000 to 0. 720 acts as 0: no turn and no undo step.
    struct Case {
        const wchar_t* typed;
        bool turned;
        int32_t lowZ, highZ;
    } cases[] = {
        {L"450", true, 0, 100000},
        {L"-450", true, -100000, 0},
        {L"720", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Picked again for each row, so a row does not rely on the line left by the previous apply
        // and undo.
        rig->PickLine(page, MMLine(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(100000, 0, 0)));
        page.SetDlgItemText(int(CDlgRotationAroundLine::kAngle), c.typed);
        const size_t steps = Steps();
        Apply(dialog);
        EXPECT_EQ(Steps(), steps + (c.turned ? 1 : 0));
        EXPECT_NEAR(Exact(part).v[4], c.lowZ, 2);
        EXPECT_NEAR(Exact(part).v[5], c.highZ, 2);
        // Only a row that turned the part has a step to take back; the next row needs the part
        // flat again.
        if (c.turned)
            ASSERT_TRUE(operations.Undo());
    }
    // OK with a line rotation that produces nothing still closes, and leaves mode 60.
    const size_t steps = Steps();
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(Steps(), steps);
    EXPECT_NE(rig->Top(), 60);
    // The current tab is stored on OK even though no rotation came of it.
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(CDlgRotation::kChapter, L"cur_tab", 0), CDlgRotation::kLineTab);

    // Back on the point page the picking mode is left.
    Open();
    rig->PickLine(page, MMLine(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(100000, 0, 0)));
    ASSERT_EQ(rig->Top(), 60);
    dialog.SelectTab(CDlgRotation::kPointTab);
    EXPECT_NE(rig->Top(), 60);
    EXPECT_FALSE(page.IsPicking());
}

TEST_F(PartRotateDialog, ATiltAsksBeforeDroppingSupportsATurnAboutZDoesNot)
{
    CorvanCore::Part* part = AddPart(0, 0, 0);
    // Shared by both services: once removeSupport has run, hasSupport answers false, as it would
    // for a part whose supports are really gone.
    bool supported = true;
    int removed = 0;
    CorvanCore::PartOperationServices& services = CorvanCore::GetPartOperationServices();
    services.hasSupport = [&](MStlBase*) { return supported; };
    services.removeSupport = [&](MStlBase*) { ++removed, supported = false; };
    // A turn about Z keeps each point's height, so no question comes. For a tilt, Cancel must
    // leave part, supports and undo list alone, while OK drops the supports once and turns the
    // part.
    struct Case {
        const wchar_t* angleX;
        const wchar_t* angleZ;
        int answer;
        bool asked, turned;
        int removed;
    } cases[] = {
        {L"0", L"90", IDOK, false, true, 0},
        {L"90", L"0", IDCANCEL, true, false, 0},
        {L"90", L"0", IDOK, true, true, 1},
    };
    CDlgRotation& dialog = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angleX);
        supported = true;
        removed = 0;
        hvn::win::Prompter::ClearLog();
        // Captures the current case by reference, so it is set anew in each round.
        hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt&) { return c.answer; });
        const size_t steps = Steps();
        // Taken in each round because turns are not undone here and the box of the first row
        // carries on into the next.
        const Box before = Exact(part);
        TypeAngles(dialog, c.angleX, L"0", c.angleZ);
        Apply(dialog);
        EXPECT_EQ(hvn::win::Prompter::Log().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(Steps(), steps + (c.turned ? 1 : 0));
        EXPECT_EQ(removed, c.removed);
        if (!c.turned)
            EXPECT_EQ(Exact(part).v[5], before.v[5]) << "nothing changed";
    }
}

TEST_F(PartRotateDialog, TheCentreAcceptsValuesUpToTheLimitsOfTheBox)
{
    AddPart(0, 0, 0);
    CDlgRotation& dialog = Open();
    // CheckDlgButton changes the box without notifying the dialog, so the click is sent by hand to
    // make it enable the edits.
    dialog.CheckDlgButton(int(CDlgRotation::kUseCentre), BST_UNCHECKED);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRotation::kUseCentre, BN_CLICKED), 0);
    EXPECT_TRUE(dialog.GetDlgItem(int(CDlgRotation::kCentreEdits[0]))->IsWindowEnabled());
    float lo = 0, hi = 0;
    dialog.GetCentreRange(0, lo, hi);
    // (2147483647 - 100000) / 10000 and -2147483648 / 10000, in whole units.
    EXPECT_EQ(hi, 214738.0f);
    EXPECT_EQ(lo, -214748.0f);
    // Each limit is itself accepted and the next whole number beyond it refused. The upper limit
    // is lower in size than the other because the part's 100000 in X are taken off there.
    struct Case {
        const wchar_t* typed;
        bool accepted;
    } cases[] = {{L"214738", true}, {L"214739", false}, {L"-214748", true}, {L"-214749", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t steps = Steps();
        dialog.SetDlgItemText(int(CDlgRotation::kCentreEdits[0]), c.typed);
        // A rotation by zero still makes an undo step, so the step count alone shows whether the
        // centre was accepted, and the part is not flung far away.
        TypeAngles(dialog, L"0", L"0", L"0");
        Apply(dialog);
        EXPECT_EQ(Steps(), steps + (c.accepted ? 1 : 0));
    }
}

TEST_F(PartRotateDialog, TheViewCommandOpensOneDialogWithTheViewAnglesAndCancelSavesNothing)
{
    AddPart(0, 0, 0);
    // The angles are cut to one decimal, not rounded: 12.38 must show as 12.3, not 12.4, and 45.67
    // as 45.6, not 45.7.
    Db().GetActiveDataSet()->GetViewPoint().SetAngles(12.38, 45.67, 0.0);
    // The hook belongs to all views. It is kept before the registration and put back at the end,
    // so later tests find the earlier handler.
    const auto previousHook = CCorvanView::Hooks().delegatedCommand;
    RegisterRotationDialog();
    CCorvanView::Hooks().delegatedCommand(CDlgRotation::kOpenCommand);
    CDlgRotation* first = CDlgRotation::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_FLOAT_EQ(first->GetPointPage().previousCentre[0], 12.3f);
    EXPECT_FLOAT_EQ(first->GetPointPage().previousCentre[1], 45.6f);
    // Ticked without an apply, so the Cancel that follows must neither store it nor leave it
    // visible for the next opening.
    first->CheckDlgButton(int(CDlgRotation::kKeepZ), BST_CHECKED);
    first->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(first->IsWindowVisible());
    EXPECT_FALSE(CorvanCore::GetPreference<bool>(CDlgRotation::kChapter, L"keep_original_z", false));
    // Cancel only hid the dialog, so the second command must find the same object. On showing, the
    // options are read from the preferences again, which clears the abandoned tick.
    CCorvanView::Hooks().delegatedCommand(CDlgRotation::kOpenCommand);
    EXPECT_EQ(CDlgRotation::GetInstance(), first) << "made once, shown again";
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(first->IsDlgButtonChecked(int(CDlgRotation::kKeepZ)), UINT(BST_UNCHECKED)) << "reloaded on show";
    CCorvanView::Hooks().delegatedCommand = previousHook;
}
