// Statics and edits that follow the user's length unit.
#include <gtest/gtest.h>

#include <string>

#include "base/system/ClipboardText.h"
#include "common/strings/ResStringHooks.h"
#include "platform/win/system/Locale.h"
#include "platform/win/window/RecordingWindow.h"
#include "ui/controlkit/controls/UnitControls.h"

namespace {

class UnitTexts : public IResStringWrapper {
public:
    bool LoadStringEx(std::wstring& text, unsigned int id) override
    {
        text = id == 672 ? L"mm" : id == 674 ? L"in" : L"";
        return !text.empty();
    }
    int LoadCharEx(wchar_t*, int, unsigned int) override { return 0; }
    CString LoadCString(unsigned int) override { return {}; }
    bool LoadCStringEx(CString&, unsigned int) override { return false; }
};

class UnitControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L",");
        SetMResStringWrapper(&m_texts);
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
    void TearDown() override
    {
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        SetMResStringWrapper(nullptr);
        hvn::win::ResetLocaleInfo();
    }
    static void Switch(MUserUnit::UNIT_TYPE unit) { MUserUnit::GetInstance().SetUnit(unit); }
    void Attach(CWnd& control, const wchar_t* cls, const wchar_t* text = L"")
    {
        HWND child = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, m_parent.Handle(),
                                       reinterpret_cast<HMENU>(UINT_PTR(++m_id)), nullptr, nullptr);
        ASSERT_TRUE(control.SubclassWindow(child));
    }
    static std::wstring Text(const CWnd& control)
    {
        CString text;
        control.GetWindowText(text);
        return text.GetString();
    }

    UnitTexts m_texts;
    hvn::win::RecordingWindow m_parent;
    UINT m_id = 100;
};

TEST_F(UnitControls, StaticsFollowTheUnit)
{
    MStaticUnit plain(L"Height");
    MStaticUnit twice(L"{unit} or {unit}");
    MStaticUnitSquared area(L"{unit}^2");
    MStaticUnitCubed volume(L"{unit}^3");
    Attach(plain, L"Static");
    Attach(twice, L"Static");
    Attach(area, L"Static");
    Attach(volume, L"Static");
    EXPECT_EQ(Text(plain), L"Height");
    EXPECT_EQ(Text(twice), L"mm or mm");
    EXPECT_EQ(Text(area), L"mm^2");
    Switch(MUserUnit::UNIT_INCH);
    EXPECT_EQ(Text(plain), L"Height");
    EXPECT_EQ(Text(twice), L"in or in");
    EXPECT_EQ(Text(area), L"in^2");
    EXPECT_EQ(Text(volume), L"in^3");
}

TEST_F(UnitControls, EditsConvertTheirNumber)
{
    const struct {
        const wchar_t* shown;
        int power;
        bool zeroes;
        const wchar_t* inches;
    } cases[] = {
        {L"25,4", 1, false, L"1"},        {L"25,4", 1, true, L"1,0000"},  {L"645,16", 2, false, L"1"},
        {L"16387,064", 3, false, L"1"},   {L"0", 1, true, L"0"},          {L"", 1, true, L""},
        {L"abc", 1, true, L"abc"},        {L"10", 1, false, L"0,3937"},
    };
    for (const auto& c : cases) {
        Switch(MUserUnit::UNIT_MM);
        MEditUnit length(c.zeroes, false);
        MEditUnitSquared area(c.zeroes, false);
        MEditUnitCubed volume(c.zeroes, false);
        MEditUnit* edits[] = {&length, &area, &volume};
        MEditUnit& edit = *edits[c.power - 1];
        Attach(edit, L"Edit", c.shown);
        Switch(MUserUnit::UNIT_INCH);
        EXPECT_EQ(Text(edit), c.inches) << c.shown << " power " << c.power;
    }
    // There and back rounds at each step: 1 mm shows 0.0394 in, which is 1.00076 mm.
    Switch(MUserUnit::UNIT_MM);
    MEditUnit edit(false, false);
    Attach(edit, L"Edit", L"1");
    Switch(MUserUnit::UNIT_INCH);
    EXPECT_EQ(Text(edit), L"0,0394");
    Switch(MUserUnit::UNIT_MM);
    EXPECT_EQ(Text(edit), L"1,0008");
}

TEST_F(UnitControls, PositiveEditsRefuseALeadingMinus)
{
    MEditUnitPositive edit(false, false);
    Attach(edit, L"Edit");
    edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
    struct Row {
        const char* input;
        bool paste;
        const wchar_t* text; // typed character or clipboard text
        const wchar_t* shown;
    } rows[] = {
        {"typed minus", false, L"-", L""},
        {"typed digit", false, L"5", L"5"},
        {"pasted negative", true, L"-3", L"5"},
        {"pasted number", true, L"2", L"52"},
    };
    for (const Row& r : rows) {
        edit.SetSel(-1, -1);
        if (r.paste) {
            ASSERT_TRUE(CopyStringToClipboard(r.text));
            edit.SendMessage(WM_PASTE);
        } else {
            edit.SendMessage(WM_CHAR, WPARAM(r.text[0]));
        }
        EXPECT_EQ(Text(edit), r.shown) << r.input;
    }
}

TEST_F(UnitControls, DestroyedControlsHearNothing)
{
    auto* edit = new MEditUnit(false, false);
    Attach(*edit, L"Edit", L"25,4");
    HWND handle = edit->GetSafeHwnd();
    edit->UnsubclassWindow();
    delete edit;
    Switch(MUserUnit::UNIT_INCH);
    wchar_t text[16] = {};
    ::GetWindowTextW(handle, text, 16);
    EXPECT_STREQ(text, L"25,4");
    // Without a window a listener is still safe to tell.
    MEditUnit windowless(true, false);
    MStaticUnit label(L"{unit}");
    Switch(MUserUnit::UNIT_MM);
}

} // namespace
