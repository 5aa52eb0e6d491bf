// The advanced view settings dialog: its list edits take only list characters, Apply and
// Reset always tell the listeners, blocked attribute groups stay off, and the controls go
// into the settings of the active data set's slice manager.
#include <gtest/gtest.h>

#include "base/system/ClipboardText.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/win/window/Input.h"
#include "ui/sliceviewer/AdvancedViewSettingsDialog.h"
#include "ui/sliceviewer/SliceManager.h"

namespace {

using namespace SliceViewer;
using D = AdvancedViewSettingsDialog;

// Counts the notifications whose dynamic type is SliceSettingsAppliedNotification. A notification
// of another type adds 0, and so does a null pointer, since dynamic_cast of null gives null. A
// test can thus compare exact totals even if the dialog sends other news.
struct AppliedCounter : MListener {
    int applied = 0;
    void OnNotify(INotification* n) override { applied += dynamic_cast<SliceSettingsAppliedNotification*>(n) ? 1 : 0; }
};

// The dialog is built from the active data set of app's database, so app must stay declared before
// dialog: members are constructed in declaration order, whatever the initialiser list says.
class AdvancedSettingsTest : public ::testing::Test {
protected:
    AdvancedSettingsTest() : dialog(app.GetDatabase()->GetActiveDataSet())
    {
        dialog.AddListener(&counter);
        counter.SetEnabled(true);
    }
    ~AdvancedSettingsTest() override
    {
        // A test that did not open the window has none to destroy. The destructor body runs before
        // the members go, so the window closes while the counter, the dialog object and the
        // application still exist.
        if (dialog.m_hWnd)
            dialog.DestroyWindow();
    }
    SliceViewSettings& Settings() { return GetSliceManager(*app.GetDatabase()->GetActiveDataSet()).GetSettings(); }
    void Open() { ASSERT_TRUE(dialog.Create(D::IDD)); }
    HWND Item(int id) { return ::GetDlgItem(dialog.m_hWnd, id); }
    void Click(int id, bool check = true)
    {
        // CheckDlgButton changes the button's state without sending BN_CLICKED, so the command is
        // sent by hand afterwards. The state has to be set first, as a handler reading the button
        // would otherwise see the old one. SendMessage returns after the handler has run, so
        // callers can check the result at once.
        CheckDlgButton(dialog.m_hWnd, id, check ? BST_CHECKED : BST_UNCHECKED);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(id)));
    }
    void SelectRadio(int first, int chosen)
    {
        CheckDlgButton(dialog.m_hWnd, first, BST_UNCHECKED);
        // The two radio buttons of a group have neighbouring ids for attributes 0 and 2, but lie
        // three apart for attribute 6. Both are cleared here because CheckDlgButton does not clear
        // the other button of a group; Click then checks the chosen one.
        CheckDlgButton(dialog.m_hWnd, first + (first == D::IDC_ATTRIBUTE6_ALL ? 3 : 1), BST_UNCHECKED);
        Click(chosen);
    }
    std::wstring Text(int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return text.GetString();
    }

    CorvanCore::Application app;
    D dialog;
    AppliedCounter counter;
};

TEST_F(AdvancedSettingsTest, ListEditsDropOtherCharactersTypedOrPasted)
{
    Open();
    CEditWithAllowedChars& edit = dialog.GetEdit(0);
    ASSERT_TRUE(edit.m_hWnd) << "the dialog subclasses its edits";
    EXPECT_EQ(edit.GetAllowedChars().size(), 13u);
    edit.SetWindowText(L"");
    for (wchar_t c : std::wstring(L"1a-x5, 7"))
        edit.SendMessage(WM_CHAR, c, 0);
    EXPECT_EQ(Text(D::IDC_ATTRIBUTE0_EDIT), L"1-5, 7");
    edit.SendMessage(WM_CHAR, 8, 0); // backspace always reaches the edit
    EXPECT_EQ(Text(D::IDC_ATTRIBUTE0_EDIT), L"1-5, ");
    // A paste is taken whole or not at all: the a in "12a" refuses the 12 as well, while "9-" goes
    // in complete at the caret.
    ASSERT_TRUE(CopyStringToClipboard(L"12a"));
    edit.SendMessage(WM_PASTE, 0, 0);
    EXPECT_EQ(Text(D::IDC_ATTRIBUTE0_EDIT), L"1-5, ");
    ASSERT_TRUE(CopyStringToClipboard(L"9-"));
    edit.SendMessage(WM_PASTE, 0, 0);
    EXPECT_EQ(Text(D::IDC_ATTRIBUTE0_EDIT), L"1-5, 9-");
}

TEST_F(AdvancedSettingsTest, ApplyWritesTheControlsAndAlwaysNotifies)
{
    Settings().Attribute0Ranges = {{1, 1}};
    Open();
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_APPLY, BN_CLICKED), LPARAM(Item(D::IDC_APPLY)));
    EXPECT_EQ(counter.applied, 1);
    EXPECT_FALSE(dialog.IsDirty());
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_APPLY, BN_CLICKED), LPARAM(Item(D::IDC_APPLY)));
    EXPECT_EQ(counter.applied, 2) << "nothing changed, still told";

    Click(D::IDC_BORDERS, false);
    Click(D::IDC_HATCHING, true);
    SelectRadio(D::IDC_ATTRIBUTE0_ALL, D::IDC_ATTRIBUTE0_LIST);
    EXPECT_TRUE(::IsWindowEnabled(Item(D::IDC_ATTRIBUTE0_EDIT)));
    // Unsorted and overlapping on purpose: 3-4 and 4-6 share the 4 and become 3-6, which then
    // sorts before 7.
    dialog.SetDlgItemText(D::IDC_ATTRIBUTE0_EDIT, L"7, 3-4, 4-6");
    EXPECT_TRUE(dialog.IsDirty());
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_APPLY, BN_CLICKED), LPARAM(Item(D::IDC_APPLY)));
    EXPECT_EQ(counter.applied, 3);
    EXPECT_FALSE(Settings().ShowBorders);
    EXPECT_TRUE(Settings().ShowHatching);
    EXPECT_FALSE(Settings().AllAttribute0Values);
    EXPECT_EQ(Settings().Attribute0Ranges, (RangeList{{3, 6}, {7, 7}}));
    EXPECT_TRUE(Settings().AllAttribute2Values) << "an empty list passes every value";

    // The list radio is still chosen here, so the emptied text alone has to turn the flag back to
    // passing every value. Otherwise an empty list would filter out everything.
    dialog.SetDlgItemText(D::IDC_ATTRIBUTE0_EDIT, L"");
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_APPLY, BN_CLICKED), LPARAM(Item(D::IDC_APPLY)));
    EXPECT_TRUE(Settings().AllAttribute0Values) << "the list radio with an empty list";
}

TEST_F(AdvancedSettingsTest, ResetSetsTheTenFlagsRefreshesTheListsAndNotifies)
{
    // The reference is taken before the dialog opens and read again after Reset, so Reset must
    // write into the manager's own settings object.
    SliceViewSettings& s = Settings();
    s.ShowBorders = s.ShowNormal = s.ShowUpfacing = s.ShowDownfacing = false;
    s.AllAttribute0Values = s.AllAttribute2Values = s.AllAttribute6Values = false;
    s.Attribute2Ranges = {{4, 9}};
    Open();
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_RESET, BN_CLICKED), LPARAM(Item(D::IDC_RESET)));
    for (bool SliceViewSettings::*flag :
         {&SliceViewSettings::ShowBorders, &SliceViewSettings::ShowAdditionalBorders, &SliceViewSettings::ShowHatching,
          &SliceViewSettings::ShowSupport, &SliceViewSettings::ShowNormal, &SliceViewSettings::ShowUpfacing,
          &SliceViewSettings::ShowDownfacing, &SliceViewSettings::AllAttribute0Values,
          &SliceViewSettings::AllAttribute2Values, &SliceViewSettings::AllAttribute6Values})
        EXPECT_TRUE(s.*flag);
    EXPECT_TRUE(s.Attribute2Ranges.empty()) << "no imported set uses attribute 2 any more";
    EXPECT_EQ(counter.applied, 1);
    // ShowNormal was false when the window opened, so a checked box shows that Reset also reloads
    // the controls and does not stop at the settings.
    EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, D::IDC_NORMAL), UINT(BST_CHECKED));
}

TEST_F(AdvancedSettingsTest, AGroupIsOffWhileItsCategoryIsClearOrItsListEmpty)
{
    SliceViewSettings& s = Settings();
    s.ShowAdditionalBorders = false;
    s.AllAttribute2Values = false;
    s.Attribute2Ranges = {{1, 2}};
    // Group 6 is blocked by its empty list alone, as hatching is switched on below. Group 2 is the
    // opposite case: it has a list, 1-2, but its additional borders are off.
    s.AllAttribute6Values = false; // list radio, but nothing in the list
    s.ShowHatching = true;
    Open();
    const auto enabled = [&](std::initializer_list<int> ids) {
        std::vector<bool> on;
        for (int id : ids)
            on.push_back(::IsWindowEnabled(Item(id)) != FALSE);
        return on;
    };
    const std::initializer_list<int> group2 = {D::IDC_ATTRIBUTE2_EDIT, D::IDC_ATTRIBUTE2_LABEL, D::IDC_ATTRIBUTE2_ALL,
                                               D::IDC_ATTRIBUTE2_LIST};
    const std::initializer_list<int> group6 = {D::IDC_ATTRIBUTE6_EDIT, D::IDC_ATTRIBUTE6_LABEL, D::IDC_ATTRIBUTE6_ALL,
                                               D::IDC_ATTRIBUTE6_LIST};
    EXPECT_EQ(enabled(group2), std::vector<bool>(4, false));
    EXPECT_EQ(enabled(group6), std::vector<bool>(4, false));
    SelectRadio(D::IDC_ATTRIBUTE2_ALL, D::IDC_ATTRIBUTE2_LIST);
    EXPECT_EQ(enabled(group2), std::vector<bool>(4, false)) << "whatever its radio";
    Click(D::IDC_ADDITIONAL_BORDERS, true);
    EXPECT_EQ(enabled(group2), std::vector<bool>(4, true));
    SelectRadio(D::IDC_ATTRIBUTE2_ALL, D::IDC_ATTRIBUTE2_ALL);
    // The results follow the order of the ids in group2: the edit is off because the "all" radio
    // needs no list, while the label and both radios stay usable.
    EXPECT_EQ(enabled(group2), (std::vector<bool>{false, true, true, true}));
}

} // namespace
