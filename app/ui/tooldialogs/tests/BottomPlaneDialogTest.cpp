// The bottom-plane window: each unit's own surface tolerance, the range it must lie in, the
// picture of the plane choice, the picking through mode 5 and the rotation as one undo step
// only after a plane was picked.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../mouse/tests/MouseTestSupport.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/marking/MarkPlane.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/parttools/BottomPlaneDialog.h"

namespace {

using Dlg = CDlgBottomPlane;
using hvn::win::Prompter;

// The tests work a modeless window directly. Values go from its fields to the preferences through
// StoreValues or Apply, and a picked plane arrives through ReceivePlane and waits until Apply or
// OK uses it. Open() builds a fresh window on the same preferences, which is how the tests see
// what was really stored. The current unit, the registered modes and the main window pointer are
// shared by the whole process and are reset in the destructor.
class BottomPlaneDialog : public ::testing::Test {
protected:
    BottomPlaneDialog()
    {
        // The tool for mode 11 only gives the tests another mode to start from. Its factory
        // captures this fixture, so the destructor has to unregister it.
        RegisterMouseMode(11, [this](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<mousetest::Tool>(owner, 11, log);
        });
        RegisterMouseMode(5, [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<MMouseMarkPlane>(owner); });
        mouse = std::make_unique<MMouseManager>();
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        mouse->GetOrCreateMode(&main, 11);
        mouse->GetOrCreateMode(&main, 5);
        mouse->ActivateMode(11);
        operations.ClearUndoHistory();
        Prompter::ClearLog();
    }
    ~BottomPlaneDialog() override
    {
        // The window goes first, while the mouse modes and its parent window still exist.
        dialog.reset();
        Prompter::ClearScript();
        Prompter::ClearLog();
        // The unit is a singleton, so a test that ends in inches would change the values the next
        // one sees.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        app.m_pMainWnd = nullptr;
        mouse.reset();
        main.DestroyWindow();
        RegisterMouseMode(11, {});
        RegisterMouseMode(5, {});
    }
    // Replaces a window opened earlier: the old one is deleted before the new one's Create runs,
    // so references from a former call are no longer valid.
    Dlg& Open()
    {
        dialog = std::make_unique<Dlg>(&main);
        EXPECT_TRUE(dialog->Create(Dlg::kTemplate, &main));
        dialog->ShowWindow(SW_SHOW);
        return *dialog;
    }
    void Click(UINT id)
    {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                            reinterpret_cast<LPARAM>(dialog->GetDlgItem(int(id))->m_hWnd));
    }
    std::wstring Text(UINT id)
    {
        CString text;
        dialog->GetDlgItemText(int(id), text);
        return text.GetString();
    }
    bool Enabled(UINT id) { return dialog->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    // Counts prompts of every kind since the fixture was set up, so tests compare it with an
    // earlier count.
    size_t Messages() const { return Prompter::Log().size(); }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // A selected part of one triangle in the plane x = 0.
    CorvanCore::Part* AddPart()
    {
        auto* mesh = new MStlBase();
        // The corner order gives a normal along +x: (0, 1000, 0) cross (0, 0, 1000) points to
        // positive x. The picking test relies on this when it passes a plane facing +x.
        const int32_t a[3] = {0, 0, 0}, b[3] = {0, 1000, 0}, c[3] = {0, 0, 1000};
        mesh->AddTriangle(a, b, c);
        auto* part = new CorvanCore::Part(mesh);
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), part, false);
        part->SetSelected(true);
        return part;
    }

    CWinApp app{L"BottomPlaneDialog"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CCorvanDoc document;
    mousetest::Log log;
    CWnd main;
    std::unique_ptr<MMouseManager> mouse;
    std::unique_ptr<Dlg> dialog;
};

TEST_F(BottomPlaneDialog, EachUnitKeepsItsOwnToleranceAndZeroIsRefused)
{
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* shown;
        // The defaults differ in value and in decimals, three for mm and four for inch, so a
        // mix-up of the units shows in the text.
        const wchar_t* unitName;
    } cases[] = {{MUserUnit::UNIT_MM, L"10.000", L"mm"}, {MUserUnit::UNIT_INCH, L"0.5000", L"inch"}};
    for (const Case& c : cases) {
        MUserUnit::GetInstance().SetUnit(c.unit);
        Open();
        EXPECT_EQ(Text(Dlg::kSurfaceTolerance), c.shown);
        EXPECT_EQ(Text(Dlg::kAngleDeviation), L"10.000");
        EXPECT_EQ(Text(Dlg::kUnitText), MUserUnit::GetInstance().GetName());
        dialog->SetDlgItemText(int(Dlg::kSurfaceTolerance), L"0");
        // Taken afresh for each unit, because the message from the previous round is still in the
        // log.
        const size_t before = Messages();
        EXPECT_FALSE(dialog->StoreValues()) << c.unitName;
        EXPECT_EQ(Messages(), before + 1) << "the range message";
        // The refused 0 must not reach the preferences. The same name gives 10 in mm and 0.5 in
        // inch because the value belongs to the current unit, and the fallback 0 would reveal a
        // missing one.
        EXPECT_EQ(CorvanCore::GetPreference<float>(Dlg::kOperationsChapter, L"surface_tolerance", 0), std::stof(c.shown));
    }
    // A stored value of one unit leaves the other's alone.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    Open();
    dialog->SetDlgItemText(int(Dlg::kSurfaceTolerance), L"2.5");
    EXPECT_TRUE(dialog->StoreValues());
    // Storing 2.5 in mm must leave the inch value at 0.5; going back to mm then shows that 2.5 was
    // kept.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    Open();
    EXPECT_EQ(Text(Dlg::kSurfaceTolerance), L"0.5000");
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    Open();
    EXPECT_EQ(Text(Dlg::kSurfaceTolerance), L"2.500");
}

// The window is kept between showings: shown again it takes its values from whoever keeps
// them now, the front end's copy while one keeps it, else the preferences, so that what it
// shows is what it stores into.
TEST_F(BottomPlaneDialog, ShownAgainItShowsTheSettingsOfWhoeverKeepsThemNow)
{
    // A main window that also keeps the settings. While keeps is false both calls report false and
    // touch nothing, which sends the dialog to the preferences.
    struct Host : CWnd, IBottomPlaneSettingsHost {
        bool ReadBottomPlane(BottomPlaneParameters& p) const override
        {
            if (keeps)
                p = kept;
            return keeps;
        }
        bool StoreBottomPlane(const BottomPlaneParameters& p) override
        {
            if (keeps)
                kept = p;
            return keeps;
        }
        bool keeps = false;
        BottomPlaneParameters kept;
    } host;
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The dialog finds the host through the application's main window, so this is set before
    // opening, although its parent is still main.
    app.m_pMainWnd = &host;
    host.kept.unitName = MUserUnit::GetInstance().GetName();
    // 3 and 7 differ from the preferences' 10 and 10, so the texts tell which source was read.
    host.kept.surfaceTolerance = 3.0;
    host.kept.angleDeviation = 7.0;
    Open();
    const struct {
        bool keeps;
        const wchar_t* tolerance;
        // The third showing returns to 10 and 10, which proves that the host's values were not
        // copied into the preferences.
        const wchar_t* angle;
    } showings[] = {{false, L"10.000", L"10.000"}, {true, L"3.000", L"7.000"}, {false, L"10.000", L"10.000"}};
    for (const auto& shown : showings) {
        // The source changes while the window is hidden, so the new values can only come from
        // showing it again.
        dialog->ShowWindow(SW_HIDE);
        host.keeps = shown.keeps;
        dialog->ShowWindow(SW_SHOW);
        EXPECT_EQ(Text(Dlg::kSurfaceTolerance), shown.tolerance) << shown.keeps;
        EXPECT_EQ(Text(Dlg::kAngleDeviation), shown.angle) << shown.keeps;
    }
    // The dialog is closed and the pointer moved back before host, a local, is destroyed.
    dialog.reset();
    app.m_pMainWnd = &main;
    host.DestroyWindow();
}

TEST_F(BottomPlaneDialog, ThePlaneChoiceShowsItsPictureAndIsKeptOnApply)
{
    Open();
    EXPECT_EQ(dialog->planeChoice, 0) << "from the dialog settings";
    EXPECT_EQ(dialog->GetShownPicture(), Dlg::kPictureFirst);
    Click(Dlg::kApply);
    // Apply switches itself off once the values are stored, and a change of the plane choice
    // switches it on again.
    EXPECT_FALSE(Enabled(Dlg::kApply));
    // The click message does not move the radio buttons, so the second one is checked first.
    dialog->CheckRadioButton(int(Dlg::kPlaneFirst), int(Dlg::kPlaneSecond), int(Dlg::kPlaneSecond));
    Click(Dlg::kPlaneSecond);
    EXPECT_EQ(dialog->GetShownPicture(), Dlg::kPictureSecond);
    // A non-zero result is the handle of the bitmap in the control, so the picture was really
    // loaded and not just noted as chosen.
    EXPECT_NE(dialog->GetDlgItem(int(Dlg::kPicture))->SendMessage(STM_GETIMAGE, IMAGE_BITMAP), 0);
    EXPECT_TRUE(Enabled(Dlg::kApply));
    Click(Dlg::kApply);
    // The choice is stored counting from 0, so the second plane is 1; the fallback -1 would mean
    // nothing was stored.
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Dlg::kSettingsChapter, L"plane", -1), 1);
    Open();
    EXPECT_EQ(dialog->GetShownPicture(), Dlg::kPictureSecond);
    // Apply was pressed twice, yet storing settings alone must not create an undo step.
    EXPECT_TRUE(operations.GetUndoList().empty()) << "no plane was picked";
}

TEST_F(BottomPlaneDialog, PickStartsTheBottomPlaneKindAndOnlyAPickedPlaneIsApplied)
{
    CorvanCore::Part* part = AddPart();
    Open();
    // Another window took the picks and gave them up while this one stayed open.
    struct Page : IBottomPlaneDialog {
        void PrepareIndication(BottomPlaneRecord&) override {}
        void ReceivePlane(const BottomPlaneRecord&) override {}
    } page;
    // Claiming and withdrawing leaves no receiver for picks, so the click below has to register
    // this dialog again and cannot rely on what happened at opening.
    MMouseMarkPlane::SetBottomPlaneDialog(&page);
    MMouseMarkPlane::WithdrawBottomPlaneDialog(&page);
    Click(Dlg::kPickPlane);
    EXPECT_EQ(MMouseMarkPlane::GetBottomPlaneDialog(), dialog.get()) << "picking claims the picks again";
    ASSERT_EQ(mouse->GetActiveModeIndex(), Dlg::kPlaneMode);
    EXPECT_EQ(mouse->GetActiveMode()->GetSubMode(), MarkPlaneSubMode::BottomPlane);

    // OK without a plane: nothing runs, the window hides and the picking ends.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_NE(mouse->GetActiveModeIndex(), Dlg::kPlaneMode);
    EXPECT_TRUE(operations.GetUndoList().empty());

    // OK only hid the window, so the same object can be shown and used again.
    dialog->ShowWindow(SW_SHOW);
    BottomPlaneRecord record;
    dialog->PrepareIndication(record);
    // The dialog passes its plane choice to the picking in the third slot of the record.
    EXPECT_EQ(record.choices[2], dialog->planeChoice);
    record.plane[0] = 1.0; // the +x side of the triangle faces down after the turn
    record.part = part;
    // Called directly, in place of the mouse mode that would deliver the indicated plane.
    dialog->ReceivePlane(record);
    EXPECT_TRUE(dialog->IsPicked());
    Click(Dlg::kApply);
    EXPECT_FALSE(dialog->IsPicked());
    // Exactly one operation, of kind 38, may be on the list; the earlier OK without a plane must
    // have added none.
    EXPECT_EQ(mousetest::UndoKinds(operations), (std::vector<int32_t>{38}));
    EXPECT_TRUE(document.IsModified());
    // The first Apply used up the pick, so pressing it again must not turn the part a second time.
    Click(Dlg::kApply);
    EXPECT_EQ(operations.GetUndoList().size(), 1u) << "the plane is used once";
}

} // namespace
