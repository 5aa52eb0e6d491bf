// History text of a confirmed dialog: labels, values with units, radio groups, sliders,
// tabs and selections read from live controls.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KitTestSupport.h"
#include "common/MUserUnit.h"
#include "common/strings/ResStringHooks.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

namespace {

using kittest::AddChild;

// Supplies the unit texts by resource id. An unknown id yields an empty string and false, so a
// unit can appear in the log only if its id is one of the three listed.
class Texts : public IResStringWrapper {
public:
    bool LoadStringEx(std::wstring& text, unsigned int id) override
    {
        text = id == 672 ? L"mm" : id == 519 ? L"deg" : id == 40575 ? L"^2" : L"";
        return !text.empty();
    }
    int LoadCharEx(wchar_t*, int, unsigned int) override { return 0; }
    CString LoadCString(unsigned int) override { return {}; }
    bool LoadCStringEx(CString&, unsigned int) override { return false; }
};

// Lets each test decide what is logged: WriteLog hands the writer for key -1 to the stored
// function. That function must be set before a log is built, because calling an empty
// std::function throws.
class LoggedDialog : public CDialog, public DialogWithLog {
public:
    LoggedDialog() : DialogWithLog(this) {}
    std::function<void(LogWriter&)> write;

protected:
    void WriteLog() override { write(GetLogWriter(-1)); }
};

class DialogLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed by address, so TearDown takes it out again before m_texts is destroyed.
        SetMResStringWrapper(&m_texts);
        // Going through inches first makes the switch to millimetres a real change of unit,
        // whatever unit an earlier test left behind.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        ASSERT_TRUE(m_dialog.CreateIndirect(kittest::Bytes(m_template)));
    }
    void TearDown() override
    {
        m_dialog.DestroyWindow();
        SetMResStringWrapper(nullptr);
    }
    // All children share one rectangle, since the log finds them by id and not by position.
    HWND Add(const wchar_t* cls, UINT id, const wchar_t* text, DWORD style = WS_VISIBLE)
    {
        HWND child = AddChild(m_dialog, cls, id, CRect(0, 0, 80, 20), style);
        ::SetWindowTextW(child, text);
        return child;
    }
    std::wstring Log(std::function<void(DialogWithLog::LogWriter&)> write)
    {
        // The function stays stored in the dialog, so a later BuildLogText without Log runs the
        // same one again.
        m_dialog.write = std::move(write);
        return m_dialog.BuildLogText();
    }

    Texts m_texts;
    std::vector<WORD> m_template = kittest::PlainTemplate();
    LoggedDialog m_dialog;
};

TEST_F(DialogLog, LabelsAndUnits)
{
    Add(WC_STATICW, 10, L"&Thickness");
    Add(WC_EDITW, 11, L"2.5");
    // A doubled ampersand stands for a literal one and a single ampersand is dropped, so this
    // label is logged as "Fish & Chips".
    Add(WC_STATICW, 12, L"Fish && Chips&");
    Add(WC_STATICW, 13, L"&Off");
    ::EnableWindow(::GetDlgItem(m_dialog.m_hWnd, 13), FALSE);
    // Kind picks the unit behind the value: 1 gives mm, 2 deg and 4 mm^2, while 0 and 7 give none
    // but keep the space before the line break. The disabled label 13 suppresses its line
    // altogether.
    const struct {
        int kind;
        int label;
        const wchar_t* line;
    } cases[] = {
        {1, 10, L"[Thickness] = 2.5 mm\n"}, {0, 10, L"[Thickness] = 2.5 \n"}, {7, 10, L"[Thickness] = 2.5 \n"},
        {2, 10, L"[Thickness] = 2.5 deg\n"}, {4, 12, L"[Fish & Chips] = 2.5 mm^2\n"}, {1, 13, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log([&](auto& w) { w.LogLabeledValue(c.kind, c.label, 11); }), c.line) << c.kind << " " << c.label;
    // Without any writer the text is empty, and so is an unknown id's.
    EXPECT_EQ(Log([](auto&) {}), L"");
    // Nothing was written under key 3; the dialog's writer uses -1.
    EXPECT_EQ(m_dialog.GetLogText(3), L"");
}

TEST_F(DialogLog, ChecksRadiosAndSelections)
{
    Add(WC_BUTTONW, 20, L"&Hollow", WS_VISIBLE | BS_AUTOCHECKBOX);
    ::SendMessageW(::GetDlgItem(m_dialog.m_hWnd, 20), BM_SETCHECK, BST_CHECKED, 0);
    Add(WC_EDITW, 21, L"1.2");
    // WS_GROUP on 30 and again on 40 bounds the radio group to 30, 31 and 32, so logging from 30
    // must not look at "Next group".
    Add(WC_BUTTONW, 30, L"&Small", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON);
    Add(WC_BUTTONW, 31, L"Medium", WS_VISIBLE | BS_AUTORADIOBUTTON);
    HWND third = Add(WC_BUTTONW, 32, L"&Large", WS_VISIBLE | BS_AUTORADIOBUTTON);
    Add(WC_BUTTONW, 40, L"Next group", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON);
    Add(WC_STATICW, 50, L"&Material");
    HWND list = Add(WC_LISTBOXW, 51, L"");
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Steel"));
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    // Taken while no radio button of the group is checked: the line is still written, with nothing
    // after the equals sign.
    const std::wstring none = Log([](auto& w) { w.LogTextPair(50, 30); });
    ::SendMessageW(third, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(none, L"[Material] = \n");
    // The lines follow the order of the calls, and the check box call writes two. The list box
    // line keeps the ampersand of its label, unlike the others.
    EXPECT_EQ(Log([](auto& w) {
                  w.LogCheckBoxAndValue(20, 21);
                  w.LogValueWithLabel(L"Size", 30);
                  w.LogListBoxSelection(51, 50);
              }),
              L"[Hollow] = true\n[Hollow] = 1.2 mm\n[Size] = Large\n[&Material] = Steel\n");
    ::EnableWindow(::GetDlgItem(m_dialog.m_hWnd, 21), FALSE);
    // Disabling the value field drops both lines, although the check box itself is still enabled
    // and checked.
    EXPECT_EQ(Log([](auto& w) { w.LogCheckBoxAndValue(20, 21); }), L"");
}

TEST_F(DialogLog, SlidersAndTabs)
{
    Add(WC_STATICW, 60, L"Level");
    HWND slider = Add(TRACKBAR_CLASSW, 61, L"");
    HWND tabs = Add(WC_TABCONTROLW, 70, L"");
    const wchar_t* names[] = {L"&One", L"Two", L"Three"};
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The structure wants a non-const pointer because it also serves for reading; inserting a
        // tab only reads the text.
        item.pszText = const_cast<wchar_t*>(names[i]);
        ::SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    ::SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
    // The logged number is the position minus half the span of the range, in whole numbers: 70 -
    // 100/2 = 20 for both 0–100 and 10–110, and 0 - 5/2 = -2 for 0–5.
    const struct {
        int minimum, maximum, position;
        const wchar_t* line;
    } cases[] = {{0, 100, 70, L"[Level] = 20\n"}, {10, 110, 70, L"[Level] = 20\n"}, {0, 5, 0, L"[Level] = -2\n"}};
    for (const auto& c : cases) {
        ::SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(c.minimum, c.maximum));
        ::SendMessageW(slider, TBM_SETPOS, TRUE, c.position);
        EXPECT_EQ(Log([](auto& w) { w.LogSlider(60, 61); }), c.line);
    }
    const std::wstring once = Log([](auto& w) { w.LogTabControl(70); });
    EXPECT_EQ(once, L"[One] = false\n[Two] = true\n[Three] = false\n");
    // Building again replaces the text instead of appending to it, and the result can be fetched
    // afterwards under -1.
    EXPECT_EQ(m_dialog.BuildLogText(), once);
    EXPECT_EQ(m_dialog.GetLogText(-1), once);
}

} // namespace
