// The owner-drawn combo box with texts edited in place, the separator combo boxes, and the
// drop-down list over a report cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/input/ComboBoxes.h"
#include "guicontrols/input/MEditInOtherControl.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"

namespace {

// A framework window that records the commands and the ended label edits it hears.
class ComboParent : public CWnd {
public:
    // Ids of the combo boxes that sent CBN_EDITUPDATE, one entry per notification, so a repeated
    // one would show.
    std::vector<UINT> commands;
    // A copy of what the notification held, because its text pointer need not outlive the call.
    // The flag tells a null text, which a cancelled edit sends, from an empty one.
    struct Ended {
        std::wstring text;
        bool hasText;
        int item, column;
        LPARAM data;
    };
    std::vector<Ended> ended;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == CBN_EDITUPDATE)
            commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // The cast comes before the kind of notification is known. Each one starts with the same
        // header, so only its code may be read until it matches.
        const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
        if (info->hdr.code == UINT(LVN_ENDLABELEDITW))
            ended.push_back({info->item.pszText ? info->item.pszText : L"", info->item.pszText != nullptr,
                             info->item.iItem, info->item.iSubItem, info->item.lParam});
        return CWnd::OnNotify(wParam, lParam, result);
    }
};

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        guitest::PumpMessages();
    }
    ComboParent m_parent;
};

} // namespace

// The edited text is kept beside the list's own string, and the combo box answers text queries
// with the edited one. The steps build on each other: later ones expect item 0 to read "Bolt" and
// one notification to have been heard.
TEST_F(ComboTest, AnEditedTextIsWhatReadersOfTheItemSee)
{
    MCtrlComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             CRect(0, 0, 200, 24), &m_parent, 50));
    combo.AddString(L"Screw");
    combo.AddString(L"Nut");
    combo.SetItemData(1, 77);
    EXPECT_EQ(combo.GetItemData(1), DWORD_PTR(77));
    // Index 5 does not exist. Setting reports CB_ERR but getting returns 0, the same answer as for
    // an item whose data is 0.
    EXPECT_EQ(combo.SetItemData(5, 1), CB_ERR);
    EXPECT_EQ(combo.GetItemData(5), DWORD_PTR(0));

    combo.SetCurSel(0);
    combo.EnableTextPartEditable(true);
    // A click in the text part opens the in-place edit over it.
    RECT text{};
    ASSERT_TRUE(combo.GetTextPartRect(text));
    const CPoint inside((text.left + text.right) / 2, (text.top + text.bottom) / 2);
    EXPECT_EQ(combo.HitTestEx(&inside), MCtrlComboBox::HITPLACE_EDIT);
    // Three pixels past the right end of the text part lie on the drop-down button.
    const CPoint onButton(text.right + 3, inside.y);
    EXPECT_EQ(combo.HitTestEx(&onButton), MCtrlComboBox::HITPLACE_BUTTON);
    combo.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    // Looks up the child by its id. The permanent map gives the object that owns the window, and
    // the cast proves its class.
    auto* edit = dynamic_cast<MEditInOtherControl*>(CWnd::FromHandlePermanent(::GetDlgItem(combo.m_hWnd, 17777)));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(combo.GetDroppedState()) << "the click goes no further";
    edit->SetWindowText(L"Bolt");
    // Enter is handed straight to PreTranslateMessage, where the edit looks for it. The pump after
    // it lets posted messages run before the text is read.
    MSG enter{edit->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    edit->PreTranslateMessage(&enter);
    guitest::PumpMessages();

    CString shown;
    combo.GetLBText(0, shown);
    EXPECT_EQ(shown, CString(L"Bolt"));
    EXPECT_EQ(combo.GetLBTextLen(0), 4);
    EXPECT_TRUE(combo.GetItemCtrlComboBoxData(0)->WasStringEdited());
    // Naming the base class searches the strings the list box itself holds.
    EXPECT_EQ(combo.CComboBox::FindStringExact(-1, L"Screw"), 0) << "the list's own string is unchanged";
    EXPECT_EQ(m_parent.commands, (std::vector<UINT>{50}));
    // The message is sent to the window directly, so the range check must hold there too and not
    // just in the wrapper methods.
    EXPECT_EQ(combo.SendMessage(CB_GETLBTEXTLEN, 9), CB_ERR);

    // Esc, or the same text again: nothing changes, nothing is sent.
    for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
        combo.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
        edit = dynamic_cast<MEditInOtherControl*>(CWnd::FromHandlePermanent(::GetDlgItem(combo.m_hWnd, 17777)));
        ASSERT_NE(edit, nullptr);
        // Esc has to throw away a real change, while Enter runs with the text still "Bolt" and so
        // has nothing to store.
        if (key == VK_ESCAPE)
            edit->SetWindowText(L"Washer");
        MSG end{edit->m_hWnd, WM_KEYDOWN, key, 0, 0, {0, 0}};
        edit->PreTranslateMessage(&end);
        guitest::PumpMessages();
    }
    combo.GetLBText(0, shown);
    EXPECT_EQ(shown, CString(L"Bolt"));
    EXPECT_EQ(m_parent.commands.size(), 1u);

    // No current item: no text part, no edit.
    combo.SetCurSel(-1);
    EXPECT_FALSE(combo.GetTextPartRect(text));
    combo.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    EXPECT_EQ(::GetDlgItem(combo.m_hWnd, 17777), nullptr);

    // The result tells whether the colour changed, so the same colour a second time gives FALSE.
    EXPECT_TRUE(combo.SET_BACKGROUND(1, RGB(1, 2, 3)));
    EXPECT_FALSE(combo.SET_BACKGROUND(1, RGB(1, 2, 3)));
    // A null text is stored as an empty one and hides the list's own "Nut".
    combo.SetLBText(1, nullptr);
    combo.GetLBText(1, shown);
    EXPECT_EQ(shown, CString(L""));
    combo.DestroyWindow();
}

// A separator lies under the item with its index. With five items, -1 becomes 3, the place above
// the last item, and 4 is dropped because nothing follows it. The first separator adds 3 pixels to
// the item height.
TEST_F(ComboTest, SeparatorsCountFromTheEndAndMakeItemsTaller)
{
    CSeparatorComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 200, 24), &m_parent, 51));
    for (const wchar_t* s : {L"a", L"b", L"c", L"d", L"e"})
        combo.AddString(s);
    const int height = int(combo.SendMessage(CB_GETITEMHEIGHT, 0));
    combo.SetSeparator(0);
    EXPECT_EQ(int(combo.SendMessage(CB_GETITEMHEIGHT, 0)), height + 3);
    combo.SetSeparator(-1);
    combo.SetSeparator(4); // under the last item: never drawn
    EXPECT_EQ(int(combo.SendMessage(CB_GETITEMHEIGHT, 0)), height + 3) << "only the first adds";
    EXPECT_EQ(combo.GetSeparatorItems(), (std::vector<int>{0, 3}));

    // This class does not count from the end: -1 is not turned into an index and leaves no entry.
    MSeparatorComboBox plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 30, 200, 54), &m_parent, 52));
    for (const wchar_t* s : {L"a", L"b", L"c"})
        plain.AddString(s);
    const int plainHeight = int(plain.SendMessage(CB_GETITEMHEIGHT, 0));
    plain.AddSeparator(1);
    plain.AddSeparator(-1);
    EXPECT_EQ(int(plain.SendMessage(CB_GETITEMHEIGHT, 0)), plainHeight + 3);
    EXPECT_EQ(plain.GetSeparatorItems(), (std::vector<int>{1})) << "indices as they are";
}

TEST_F(ComboTest, TheListOverAReportCellReportsItsChoice)
{
    MCtrlReport report;
    ASSERT_TRUE(report.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), &m_parent, 60));
    report.INIT(nullptr);
    report.ADD_COLUMN(L"Name", 80, false, LVCFMT_LEFT);
    MCtrlReportColumn* material = report.ADD_COLUMN(L"Material", 100, true, LVCFMT_LEFT);
    material->SET_TYPE(MCtrlReportColumn::DROPDOWN);
    CStringArray choices;
    for (const wchar_t* s : {L"Steel", L"Brass", L"Nylon"})
        choices.Add(s);
    MCtrlReportRow* row = report.ADD_ROW(nullptr, true);
    row->ADD_CELL(L"part", false);
    row->ADD_CELL(L"Brass", false);
    RECT cell{};
    ASSERT_TRUE(report.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    // Looks the list up anew on each call, since it lives only while a cell is edited and an older
    // pointer would dangle.
    auto list = [&] {
        return dynamic_cast<MComboBoxInOtherControl*>(
            CWnd::FromHandlePermanent(::GetDlgItem(report.m_hWnd, MCtrlReport::kEditorId)));
    };

    report.SendMessage(WM_LBUTTONDOWN, 0, at);
    EXPECT_EQ(list(), nullptr) << "no string list: nothing opens";

    material->SetStringList(&choices);
    // Ends a group after "Brass", which is index 1 in the choices and so the separator expected
    // below.
    material->AddEndGroup(L"Brass");
    struct Case {
        WPARAM key;       // 0: the focus goes without a choice
        bool choose;
        bool heard, hasText;
        const wchar_t* stored;
    } cases[] = {
        {VK_RETURN, true, true, true, L"Nylon"},
        {VK_ESCAPE, true, true, false, L"Nylon"},
        {0, false, false, false, L"Nylon"},
    };
    // The cases share one cell. It starts as "Brass", index 1, and the first case stores "Nylon",
    // so the later ones open on index 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m_parent.ended.clear();
        report.SendMessage(WM_LBUTTONDOWN, 0, at);
        MComboBoxInOtherControl* open = list();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->GetCount(), 3);
        EXPECT_EQ(open->GetSeparatorItems(), (std::vector<int>{1}));
        EXPECT_EQ(open->GetCurSel(), c.key == VK_RETURN ? 1 : 2) << "the cell's text chosen at first";
        // Clearing the selection leaves nothing to report when the focus goes, so that case
        // expects no notification.
        open->SetCurSel(c.choose ? 2 : -1);
        // The chosen item's data travels to the parent in the notification's lParam.
        open->SetItemData(2, 99);
        // Enter and Esc go to the list as characters. In the case without a key, the report takes
        // the focus and the list closes by losing it.
        if (c.key)
            open->SendMessage(WM_CHAR, c.key, 1);
        else
            report.SetFocus();
        guitest::PumpMessages();
        EXPECT_EQ(list(), nullptr) << "the list is gone";
        EXPECT_FALSE(report.IsEditing());
        ASSERT_EQ(m_parent.ended.size(), c.heard ? 1u : 0u);
        if (c.heard) {
            // Esc is heard too, but with a null text, and the cell keeps what it had.
            EXPECT_EQ(m_parent.ended[0].hasText, c.hasText);
            EXPECT_EQ(m_parent.ended[0].item, 0);
            EXPECT_EQ(m_parent.ended[0].column, 1);
            EXPECT_EQ(m_parent.ended[0].data, 99);
        }
        EXPECT_EQ(report.GET_CELL(0, 1)->GetText(), MString(c.stored));
    }
    report.DestroyWindow();
}

TEST_F(ComboTest, TheDropDownIsSizedForTheItemsGivenAndNoMoreThanFiftyOne)
{
    // The box holds 60 items. A count of 3 gives 3 + 1 rows; 80 is cut to 50 and gives 51, each
    // plus 2 pixels.
    for (const int n : {3, 80}) {
        CComboBox combo;
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 210, 34), &m_parent, 51));
        for (int k = 0; k < 60; ++k)
            combo.AddString(std::to_wstring(k).c_str());
        CRect field;
        combo.GetWindowRect(&field);
        // A list refilled while a person has it open: the box keeps the focus and its list
        // stays down.
        combo.SetFocus();
        combo.ShowDropDown(TRUE);
        SetComboBoxDropDownHeight(combo.m_hWnd, n);
        EXPECT_EQ(::GetFocus(), combo.m_hWnd) << n;
        EXPECT_TRUE(combo.GetDroppedState()) << n;
        // Closes the list so that sizing is also tried on a closed box, where the field must keep
        // its rectangle.
        combo.ShowDropDown(FALSE);
        SetComboBoxDropDownHeight(combo.m_hWnd, n);
        CRect after;
        combo.GetWindowRect(&after);
        EXPECT_EQ(after, field) << "the field stays where it was";
        combo.ShowDropDown(TRUE);
        // The list is found by its class name alone, so another combo box's list could be taken
        // for it. Each box is therefore destroyed before the next is made.
        const HWND list = ::FindWindowW(L"ComboLBox", nullptr);
        ASSERT_NE(list, nullptr);
        RECT r{};
        ::GetWindowRect(list, &r);
        EXPECT_EQ(r.bottom - r.top, (std::min(n, 50) + 1) * combo.GetItemHeight(0) + 2) << n;
        combo.ShowDropDown(FALSE);
        combo.ShowWindow(SW_HIDE);
        // Sizing a box that is not visible must not bring it onto the screen.
        SetComboBoxDropDownHeight(combo.m_hWnd, n);
        EXPECT_FALSE(combo.IsWindowVisible()) << "a hidden box stays hidden";
        combo.DestroyWindow();
    }
    SetComboBoxDropDownHeight(nullptr, 3); // nothing to size
}
