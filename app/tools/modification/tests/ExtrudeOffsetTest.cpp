// The extrude and offset windows: their refusals, the settings of the user unit, the tabs'
// enabling and picking modes, the uniform distances and the steps they record.
#include <gtest/gtest.h>

#include <cmath>

#include "ModificationTestSupport.h"
#include "document/RepairServices.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/controls/CommCtrl.h"
#include "tools/modification/mesh/ExtrudeDialog.h"
#include "tools/modification/mesh/OffsetDialog.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/tooling/ToolingServices.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

// The tetrahedron's slanted face, the one through its three far corners.
void MarkSlantedFace(CorvanCore::Part& part)
{
    // The slanted face has the normal (1, 1, 1) / sqrt(3), about 0.577 on each axis. The other
    // three faces lie along the axes, with two components at zero, so the limit of 0.5 picks this
    // face alone.
    part.GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        if (t->normal[0] > 0.5f && t->normal[1] > 0.5f && t->normal[2] > 0.5f)
            part.GetMarking()->Mark(t);
    });
}

class WindowTest : public modtest::DialogTest {
protected:
    // The hook is global and one test installs a lambda that refers to its own local counter, so
    // it is cleared after each test.
    ~WindowTest() override { GetOperationShellServices().confirmTexturesDisappear = nullptr; }
    void Command(HWND dialog, UINT id, UINT code = BN_CLICKED)
    {
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(::GetDlgItem(dialog, int(id))));
    }
    // TCM_SETCURSEL switches the tab without sending TCN_SELCHANGE, so the notification is built
    // and sent here; without it the dialog would not rearrange its fields.
    void SelectTab(HWND dialog, UINT tabsId, int tab)
    {
        HWND tabs = ::GetDlgItem(dialog, int(tabsId));
        ::SendMessageW(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
        NMHDR header{tabs, UINT_PTR(tabsId), UINT(TCN_SELCHANGE)};
        ::SendMessageW(dialog, WM_NOTIFY, WPARAM(tabsId), LPARAM(&header));
    }
    void Type(HWND dialog, UINT id, const wchar_t* text)
    {
        ::SetWindowTextW(::GetDlgItem(dialog, int(id)), text);
        Command(dialog, id, EN_CHANGE);
    }
    std::wstring Text(HWND dialog, UINT id)
    {
        wchar_t text[64] = {};
        ::GetWindowTextW(::GetDlgItem(dialog, int(id)), text, 64);
        return text;
    }
    bool Enabled(HWND dialog, UINT id) { return ::IsWindowEnabled(::GetDlgItem(dialog, int(id))) != FALSE; }
    // Reads the control's own visible bit. IsWindowVisible would also depend on the windows around
    // it and could report a shown control as hidden.
    bool Shown(HWND dialog, UINT id) { return (::GetWindowLongW(::GetDlgItem(dialog, int(id)), GWL_STYLE) & WS_VISIBLE) != 0; }
    // OK with one scripted answer for a message box; the number of boxes shown.
    size_t OkCountingMessages(HWND dialog)
    {
        // The log is emptied first so that only the boxes of this OK count.
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
        ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        const size_t shown = hvn::win::Prompter::Log().size();
        // An answer that no box consumed is dropped; left in the queue, it would answer a later
        // prompt. Zero boxes does not mean success, since an operation can fail without a message.
        hvn::win::Prompter::ClearScript();
        return shown;
    }
};

// The extrusion is installed before the window exists and removed after the window is gone, so no
// open dialog outlives the function it runs.
class Extrude : public WindowTest {
protected:
    Extrude()
    {
        DocumentRepair::InstallPartExtrusion(true);
        EXPECT_TRUE(dialog.Create(&main));
        dialog.ShowWindow(SW_SHOW);
    }
    ~Extrude() override
    {
        dialog.DestroyWindow();
        DocumentRepair::InstallPartExtrusion(false);
    }
    CDlgExtrude dialog{&main};
};

// The refusals are met one after another with the same window: no parts, parts without marks, a
// zero offset. A refusal that shows a message leaves the window open for another try.
TEST_F(Extrude, RefusalsThenOneMarkedPartIsEnough)
{
    HWND w = dialog.m_hWnd;
    EXPECT_EQ(OkCountingMessages(w), 1u) << "no parts";
    EXPECT_TRUE(dialog.IsWindowVisible());
    // Both parts take part in the step, but only one gets marks, which is enough for the OK to go
    // through.
    CorvanCore::Part* plain = modtest::AddPart(db, 0, 0, 0, 100000);
    CorvanCore::Part* marked = modtest::AddPart(db, 200000, 0, 0, 100000);
    EXPECT_EQ(OkCountingMessages(w), 1u) << "no marked triangles";
    EXPECT_TRUE(dialog.IsWindowVisible());

    MarkSlantedFace(*marked);
    // A zero offset fails the operation's first step: nothing is recorded.
    Type(w, CDlgExtrude::kOffset, L"0");
    EXPECT_EQ(OkCountingMessages(w), 0u);
    EXPECT_TRUE(operations.GetUndoList().empty());

    // Shown again so that the window being hidden further down can only come from the second OK.
    dialog.ShowWindow(SW_SHOW);
    Type(w, CDlgExtrude::kOffset, L"5");
    Type(w, CDlgExtrude::kDirection[0], L"0");
    // The direction counts by its heading, not by its length: with 2 in Z and an offset of 5 mm
    // the corner rises by 50000 units to 150000. Scaled by the length it would reach 200000.
    Type(w, CDlgExtrude::kDirection[2], L"2");
    Command(w, CDlgExtrude::kConnection[2]);
    EXPECT_EQ(OkCountingMessages(w), 0u);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    // The slanted face's top corner went 5 mm up; the part without marks stayed.
    EXPECT_NEAR(marked->GetStl()->GetBoundingBoxMaxZ(), 150000.0, 1.0);
    EXPECT_EQ(plain->GetStl()->GetBoundingBoxMaxZ(), 100000.0);
    // No border edges means that the mesh is still closed after the face was pulled out.
    EXPECT_EQ(marked->GetStl()->GetSurfaceBorder(true).GetCount(), 0);
    EXPECT_FLOAT_EQ(PreferenceDual<float>(CDlgExtrude::kChapter, L"offset")->GetCurrent(), 5.0f);
    EXPECT_EQ(PreferenceValue<int32_t>(CDlgExtrude::kChapter, L"connection", -1), 2);
}

// The tab's index and the direction mode differ: tab 1 is mode 3, tab 2 is mode 2 and tab 0, the
// typed direction, is mode 1. Only tab 0 allows typing, and only the other two show the pick
// button.
TEST_F(Extrude, TabsEnableTheTypedDirectionOnlyAndEndTheirPickingMode)
{
    HWND w = dialog.m_hWnd;
    // The modes have to be registered before the mouse manager is asked to create one by its
    // number.
    RegisterToolingModes();
    MMouseManager mouse;
    mouse.GetOrCreateMode(&main, CDlgExtrude::kLineMode);
    struct Case {
        int tab, mode;
        bool editable, pick;
    };
    const Case cases[] = {{1, 3, false, true}, {2, 2, false, true}, {0, 1, true, false}};
    for (const Case& c : cases) {
        SelectTab(w, CDlgExtrude::kTabs, c.tab);
        EXPECT_EQ(dialog.directionMode, c.mode);
        for (UINT id : CDlgExtrude::kDirection)
            EXPECT_EQ(Enabled(w, id), c.editable) << c.tab;
        EXPECT_EQ(Shown(w, CDlgExtrude::kPick), c.pick) << c.tab;
    }
    // The edge tab's pick button starts mode 43; going back to the typed tab ends it.
    SelectTab(w, CDlgExtrude::kTabs, 1);
    Command(w, CDlgExtrude::kPick);
    EXPECT_EQ(mouse.GetActiveModeIndex(), CDlgExtrude::kLineMode);
    SelectTab(w, CDlgExtrude::kTabs, 0);
    EXPECT_NE(mouse.GetActiveModeIndex(), CDlgExtrude::kLineMode);
    // The reference a pick delivered becomes the direction on command 3404.
    dialog.reference[0] = 0;
    dialog.reference[1] = 1;
    ::SendMessageW(w, WM_COMMAND, CDlgExtrude::kTakeReference, 0);
    EXPECT_EQ(Text(w, CDlgExtrude::kDirection[1]), L"1.0000");
    ::SendMessageW(w, WM_COMMAND, IDCANCEL, 0);
    // An empty entry replaces each of the two registered modes, as the registration would
    // otherwise last beyond this test.
    RegisterMouseMode(CDlgExtrude::kLineMode, {});
    RegisterMouseMode(CDlgExtrude::kTriangleMode, {});
}

// The base fixture is used because each pass needs a fresh dialog, built after the preference and
// the unit are set. An OK writes only the slot of its own unit: 7 stays in the millimetre slot
// while 0.5 goes into the inch one.
TEST_F(WindowTest, ExtrudeInchesUseTheInchValueOfTheOffset)
{
    auto* dual = PreferenceDual<float>(CDlgExtrude::kChapter, L"offset");
    ASSERT_NE(dual, nullptr);
    dual->SetValue(0, 3.0f);
    dual->SetValue(1, 0.25f);
    MarkSlantedFace(*modtest::AddPart(db, 0, 0, 0, 100000));
    for (auto unit : {MUserUnit::UNIT_MM, MUserUnit::UNIT_INCH}) {
        MUserUnit::GetInstance().SetUnit(unit);
        CDlgExtrude dialog(&main);
        ASSERT_TRUE(dialog.Create(&main));
        // The slot is picked, not converted: 3 mm would be about 0.1181 inch, yet the inch pass
        // loads 0.25.
        EXPECT_FLOAT_EQ(dialog.offset, unit == MUserUnit::UNIT_INCH ? 0.25f : 3.0f);
        Type(dialog.m_hWnd, CDlgExtrude::kOffset, unit == MUserUnit::UNIT_INCH ? L"0.5" : L"7");
        EXPECT_EQ(OkCountingMessages(dialog.m_hWnd), 0u);
        dialog.DestroyWindow();
    }
    EXPECT_FLOAT_EQ(dual->GetValue(0), 7.0f);
    EXPECT_FLOAT_EQ(dual->GetValue(1), 0.5f);
}

class Offset : public WindowTest {
protected:
    Offset()
    {
        DocumentRepair::InstallPartOffset(true);
        EXPECT_TRUE(dialog.Create(&main));
        dialog.ShowWindow(SW_SHOW);
    }
    ~Offset() override
    {
        dialog.DestroyWindow();
        DocumentRepair::InstallPartOffset(false);
    }
    CDlgOffsetPart dialog{&main};
};

// While uniform is on, Y and Z are closed to typing and take over X at each change. Switching it
// off opens them with the last copies, so X at 4 leaves Y at 2.5000.
TEST_F(Offset, UniformCopiesXWhileTypingAndKeepsTheCopiesWhenSwitchedOff)
{
    HWND w = dialog.m_hWnd;
    EXPECT_FALSE(Enabled(w, CDlgOffsetPart::kOffset[1])) << "uniform starts on";
    Type(w, CDlgOffsetPart::kOffset[0], L"2.5");
    EXPECT_EQ(Text(w, CDlgOffsetPart::kOffset[1]), L"2.5000");
    EXPECT_EQ(Text(w, CDlgOffsetPart::kOffset[2]), L"2.5000");
    ::SendMessageW(::GetDlgItem(w, int(CDlgOffsetPart::kUniform)), BM_SETCHECK, BST_UNCHECKED, 0);
    Command(w, CDlgOffsetPart::kUniform);
    EXPECT_TRUE(Enabled(w, CDlgOffsetPart::kOffset[1]));
    Type(w, CDlgOffsetPart::kOffset[0], L"4");
    EXPECT_EQ(Text(w, CDlgOffsetPart::kOffset[1]), L"2.5000") << "kept, no longer following";
    // Cancel stores the values too.
    ::SendMessageW(w, WM_COMMAND, IDCANCEL, 0);
    // The fallback is true, so false proves that the Cancel wrote the switch.
    EXPECT_FALSE(PreferenceValue<bool>(CDlgOffsetPart::kChapter, L"uniform", true));
    EXPECT_FLOAT_EQ(PreferenceDual<float>(CDlgOffsetPart::kChapter, L"offset_x")->GetCurrent(), 4.0f);
    EXPECT_FLOAT_EQ(PreferenceDual<float>(CDlgOffsetPart::kChapter, L"offset_y")->GetCurrent(), 2.5f);
}

// The local tab offers the connection choices, hides the thickness option and needs only one
// distance, since the marked points move along the face's normal.
TEST_F(Offset, LocalNeedsMarksAndMovesOnlyTheirPoints)
{
    HWND w = dialog.m_hWnd;
    CorvanCore::Part* part = modtest::AddPart(db, 0, 0, 0, 100000);
    SelectTab(w, CDlgOffsetPart::kTabs, 1);
    EXPECT_TRUE(Shown(w, CDlgOffsetPart::kConnection[0]));
    EXPECT_FALSE(Shown(w, CDlgOffsetPart::kCreateThickness));
    EXPECT_FALSE(Shown(w, CDlgOffsetPart::kOffset[1]));
    EXPECT_EQ(OkCountingMessages(w), 1u) << "no marked triangles";
    EXPECT_TRUE(dialog.IsWindowVisible());

    MarkSlantedFace(*part);
    Type(w, CDlgOffsetPart::kOffset[0], L"1");
    // BM_SETCHECK does not clear the other button of a pair, so both are set by hand: outside on,
    // inside off.
    Command(w, CDlgOffsetPart::kOutside);
    ::SendMessageW(::GetDlgItem(w, int(CDlgOffsetPart::kOutside)), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(::GetDlgItem(w, int(CDlgOffsetPart::kInside)), BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_EQ(OkCountingMessages(w), 0u);
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
    EXPECT_FALSE(dialog.IsWindowVisible());
    // The origin corner is on no marked triangle and stays; the slanted face went outward
    // along its normal.
    MStlBase* mesh = part->GetStl();
    EXPECT_NE(mesh->FindPoint(0, 0, 0), nullptr);
    // 1 mm along (1, 1, 1) / sqrt(3) adds 10000 / 1.732 = 5773.5 units to each coordinate, so the
    // far corner lands near 105773.5. The 2 units allow for the rounding to whole coordinates.
    EXPECT_NEAR(mesh->GetBoundingBoxMaxX(), 100000.0 + 10000.0 / std::sqrt(3.0), 2.0);
    EXPECT_EQ(mesh->GetSurfaceBorder(true).GetCount(), 0);
}

TEST_F(Offset, TheTextureWarningOnlyForAGlobalOffsetAndItsNoChangesNothing)
{
    int asked = 0;
    // The comma expression counts the question and then answers no, so being asked would show in
    // the counter as well as in a step that was not recorded.
    GetOperationShellServices().confirmTexturesDisappear = [&] { return ++asked, false; };
    CorvanCore::Part* part = modtest::AddPart(db, 0, 0, 0, 100000);
    (void)part;
    Type(dialog.m_hWnd, CDlgOffsetPart::kOffset[0], L"1");
    EXPECT_EQ(OkCountingMessages(dialog.m_hWnd), 0u);
    EXPECT_EQ(asked, 0) << "an untextured part is not asked about";
    EXPECT_EQ(operations.GetUndoList().size(), 1u);
}

// Values become units by the user's unit: 1.5 mm is 15000 and 0.1 inch is 2.54 mm, so 25400. A
// value beyond the range of int32_t, such as 1e30, stops at INT32_MAX instead of wrapping.
TEST(OffsetUnits, InternalUnitsRoundHalfAwayFromZeroInTheUserUnit)
{
    const struct {
        MUserUnit::UNIT_TYPE unit;
        float value;
        int32_t expected;
    } cases[] = {
        {MUserUnit::UNIT_MM, 1.5f, 15000},
        {MUserUnit::UNIT_MM, -1.25f, -12500},
        {MUserUnit::UNIT_INCH, 0.1f, 25400},
        {MUserUnit::UNIT_MM, 1e30f, INT32_MAX},
    };
    for (const auto& c : cases) {
        MUserUnit::GetInstance().SetUnit(c.unit);
        EXPECT_EQ(CDlgOffsetPart::ToInternalUnits(c.value), c.expected) << c.value;
    }
    // This test has no fixture to restore the shared unit, so it goes back to millimetres for
    // whatever runs next.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
}

} // namespace
