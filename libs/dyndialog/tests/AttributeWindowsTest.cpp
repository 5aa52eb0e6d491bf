// The attribute controls' child windows: what each tells its notification pointer, the input
// filter of number fields, text commits, the swatch dialogs and the topic header's drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dyndialog/attributes/DynCtrlWindows.h"
#include "hvnmaterialdlg/HvnMaterialDlg.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

struct Recorder : IDynCtrlNotify {
    std::vector<std::wstring> log;
    void Add(const std::wstring& s) { log.push_back(s); }
    void OnDynCheck(uint32_t h, bool s) override { Add(L"check " + std::to_wstring(h) + L" " + std::to_wstring(s)); }
    void OnDyn3State(uint32_t, int s) override { Add(L"3state " + std::to_wstring(s)); }
    void OnDynNumber(uint32_t, float v, int c) override { Add(L"number " + std::to_wstring(v) + L" " + std::to_wstring(c)); }
    void OnDynButton(uint32_t, int i) override { Add(L"button " + std::to_wstring(i)); }
    void OnDynStringChange(uint32_t, const CString& t) override { Add(L"change " + std::wstring(t)); }
    void OnDynStringCommit(uint32_t, const CString& t) override { Add(L"commit " + std::wstring(t)); }
    void OnDynColor(uint32_t, const MColor& c) override { Add(L"colour " + std::to_wstring(int(c.red * 255 + 0.5f))); }
    void OnDynMaterial(uint32_t, const MMaterial& m) override { Add(L"material " + std::to_wstring(m.GetShininess())); }
    void OnDynComboSelChange(uint32_t) override { Add(L"combo selchange"); }
    void OnDynListDblClk(uint32_t) override { Add(L"list dblclk"); }
    bool OnDynListDeleteKey(uint32_t) override
    {
        Add(L"delete key");
        return true;
    }
    bool OnDynListContextMenu(uint32_t, UINT, MenuItems& items) override
    {
        items = menu;
        return true;
    }
    bool OnDynListContextCommand(uint32_t, UINT, int command, const std::wstring& text) override
    {
        Add(L"menu " + std::to_wstring(command) + L" " + text);
        return true;
    }
    MenuItems menu;
};

class AttributeWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, L"Message", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        hvn::win::Prompter::SetResponder(nullptr);
        hvn::win::Prompter::ClearScript();
        m_host.DestroyWindow();
    }
    template <class W> void Make(W& w, LPCWSTR cls, DWORD style, LPCWSTR text = L"")
    {
        ASSERT_TRUE(w.CreateEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 80, 20), &m_host, m_id++));
        w.SetNotify(&m_rec);
    }
    // A child's notification as its control sends it to the parent.
    void Notify(CWnd& w, UINT code)
    {
        m_host.SendMessage(WM_COMMAND, MAKEWPARAM(w.GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(w.GetSafeHwnd()));
    }

    CWnd m_host;
    Recorder m_rec;
    UINT m_id = 1000;
};

} // namespace

TEST_F(AttributeWindows, ButtonsTellTheirClicks)
{
    CDynButton push;
    CDynButtonCheck check;
    CDynButton3State three;
    CDynButtonRadio radio(2);
    Make(push, WC_BUTTONW, BS_PUSHBUTTON);
    Make(check, WC_BUTTONW, BS_AUTOCHECKBOX);
    Make(three, WC_BUTTONW, BS_3STATE);
    Make(radio, WC_BUTTONW, BS_AUTORADIOBUTTON);
    three.SetCheck(1);
    push.SendMessage(BM_CLICK);
    check.SendMessage(BM_CLICK);
    check.SendMessage(BM_CLICK);
    for (int i = 0; i < 4; ++i)
        three.SendMessage(BM_CLICK);
    radio.SendMessage(BM_CLICK);
    const std::vector<std::wstring> expected{L"button 0",   L"check 0 1",  L"check 0 0",  L"3state 2",
                                             L"3state 0",   L"3state 1",   L"3state 2",   L"button 2"};
    EXPECT_EQ(m_rec.log, expected);
    CDynButton silent;
    ASSERT_TRUE(silent.CreateEx(0, WC_BUTTONW, L"", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 5, 5), &m_host, 99));
    silent.SendMessage(BM_CLICK); // no pointer: nothing told, nothing breaks
    EXPECT_EQ(m_rec.log.size(), expected.size());
}

TEST_F(AttributeWindows, NumberFieldsDropWhatTheirTypeCannotHold)
{
    CDynEditNumber<float> real;
    CDynEditNumber<int32_t> whole;
    CDynEditNumber<uint32_t> count;
    Make(real, WC_EDITW, ES_AUTOHSCROLL);
    Make(whole, WC_EDITW, ES_AUTOHSCROLL);
    Make(count, WC_EDITW, ES_AUTOHSCROLL);
    auto type = [](CWnd& w, const wchar_t* keys) {
        w.SetWindowText(L"");
        for (const wchar_t* k = keys; *k; ++k)
            w.SendMessage(WM_CHAR, *k);
        CString t;
        w.GetWindowText(t);
        return std::wstring(t);
    };
    EXPECT_EQ(type(real, L"-1a.5e"), L"-1.5");
    EXPECT_EQ(type(whole, L"-1a.5"), L"-15");
    EXPECT_EQ(type(count, L"-1a.5 "), L"15");
}

TEST_F(AttributeWindows, ANumberSetByProgramIsToldOnceAndTheSliderFollows)
{
    CDynEditNumber<int32_t> edit;
    CDynSliderNumber<int32_t> slider;
    Make(edit, WC_EDITW, 0);
    ASSERT_TRUE(slider.CreateEx(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE, CRect(0, 30, 200, 50), &m_host, 50));
    slider.SetRange(0, 1000);
    edit.m_slider = &slider;
    slider.m_edit = &edit;
    edit.m_maximum = 10;
    edit.SetValue(3);
    EXPECT_EQ(m_rec.log, std::vector<std::wstring>{L"number 3.000000 0"});
    EXPECT_EQ(slider.GetPos(), 300);
    m_rec.log.clear();
    slider.SetPos(500);
    m_host.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500), reinterpret_cast<LPARAM>(slider.GetSafeHwnd()));
    EXPECT_EQ(m_rec.log, std::vector<std::wstring>{L"number 5.000000 0"});
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(std::wstring(text), L"5");
    // A text beyond the type's range keeps the value and tells nothing.
    m_rec.log.clear();
    edit.SetWindowText(L"99999999999");
    Notify(edit, EN_UPDATE);
    int32_t value = 7;
    EXPECT_FALSE(edit.GetValue(value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(m_rec.log.empty());
    EXPECT_EQ(slider.GetPos(), 500);
}

TEST_F(AttributeWindows, ATextCommitsOnlyWhatChangedSinceItGotTheFocus)
{
    CDynStringEdit edit;
    Make(edit, WC_EDITW, ES_AUTOHSCROLL, L"old");
    Notify(edit, EN_SETFOCUS);
    Notify(edit, EN_KILLFOCUS); // left unchanged
    EXPECT_TRUE(m_rec.log.empty());
    Notify(edit, EN_SETFOCUS);
    edit.SetWindowText(L"new"); // the edit tells its change itself
    edit.SendMessage(WM_KEYUP, VK_RETURN);
    edit.SendMessage(WM_KEYUP, VK_RETURN);
    edit.SendMessage(WM_KEYUP, 'A');
    EXPECT_EQ(m_rec.log, (std::vector<std::wstring>{L"change new", L"commit new", L"commit new"}));
}

TEST_F(AttributeWindows, ListsTellTheirNotificationsKeysAndMenus)
{
    CDynListBox list;
    CDynComboBox combo;
    Make(list, WC_LISTBOXW, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
    Make(combo, WC_COMBOBOXW, CBS_DROPDOWNLIST);
    list.AddString(L"one");
    Notify(list, LBN_DBLCLK);
    Notify(combo, CBN_SELCHANGE);
    list.SendMessage(WM_KEYDOWN, VK_DELETE);
    // Separators and command 0 only: the menu still opens, with its separators.
    m_rec.menu = {{-1, L""}, {0, L"none"}, {-1, L""}};
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::Script({0});
    list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    const auto asked = hvn::win::Prompter::Log();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, L"Menu");
    m_rec.menu = {{7, L"Seven"}, {-1, L""}, {9, L"Nine"}};
    hvn::win::Prompter::Script({9});
    list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(m_rec.log, (std::vector<std::wstring>{L"list dblclk", L"combo selchange", L"delete key", L"menu 9 Nine"}));
}

TEST_F(AttributeWindows, SwatchesTakeOnlyAcceptedDialogs)
{
    CDynButtonColor colour;
    Make(colour, WC_BUTTONW, BS_OWNERDRAW);
    colour.m_color = MColor{0.2f, 0.4f, 0.6f, 1.0f};
    colour.SetColor(RGB(1, 2, 3), false);
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDCANCEL, nullptr, L""}});
    colour.SendMessage(BM_CLICK);
    EXPECT_TRUE(m_rec.log.empty());
    EXPECT_EQ(colour.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(colour.m_color.red, 0.2f);

    CDynButtonMaterial material;
    Make(material, WC_BUTTONW, BS_OWNERDRAW);
    const MMaterial before = material.GetMaterial();
    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt&) { return IDCANCEL; });
    material.SendMessage(BM_CLICK);
    EXPECT_TRUE(material.GetMaterial() == before);
    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt& p) {
        auto* dlg = static_cast<IMaterialDlg*>(p.subject);
        EXPECT_EQ(dlg->GetShininess(), 20.0f); // given the material's own values
        dlg->SetDiffuse(0xFF336699u);
        dlg->SetSpecular(0xFF000000u);
        dlg->SetShininess(42.0f);
        return IDOK;
    });
    hvn::win::Prompter::ClearLog();
    material.SendMessage(BM_CLICK);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(m_rec.log, std::vector<std::wstring>{L"material 42.000000"});
    EXPECT_EQ(material.GetMaterial().GetDiffuse(), 0xFF336699u);
    EXPECT_EQ(material.GetMaterial().GetSpecular(), 0xFF000000u);
    EXPECT_EQ(material.GetColor(), 0x336699u);
}

TEST_F(AttributeWindows, TheTopicHeaderFoldsAndDrawsInBothStyles)
{
    CDynButtonTopic topic;
    Make(topic, WC_BUTTONW, BS_OWNERDRAW, L"Topic");
    topic.SendMessage(BM_CLICK);
    topic.SendMessage(BM_CLICK);
    EXPECT_EQ(m_rec.log, (std::vector<std::wstring>{L"check 0 0", L"check 0 1"}));
    auto draw = [&](bool expanded) {
        topic.SetExpanded(expanded);
        HDC dc = hvn::win::CreateRecordingDC(200, 20);
        DRAWITEMSTRUCT dis{};
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 200, 20};
        topic.DrawItem(&dis);
        auto records = hvn::win::RecordedPrimitives(dc);
        DeleteDC(dc);
        return records;
    };
    auto find = [](const std::vector<hvn::win::DrawRecord>& all, const char* op) {
        for (const auto& r : all)
            if (r.op == op)
                return r;
        return hvn::win::DrawRecord{};
    };
    ASSERT_EQ(CDynButtonTopic::GetStyle(), 2);
    const auto down = find(draw(true), "Polygon"), right = find(draw(false), "Polygon");
    ASSERT_EQ(down.points.size(), 3u);
    ASSERT_EQ(right.points.size(), 3u);
    EXPECT_EQ(down.points[1].x - down.points[0].x, 8); // pointing down
    EXPECT_EQ(right.points[2].y - right.points[0].y, 8); // pointing right
    EXPECT_EQ(find(draw(true), "DrawText").text.empty() && find(draw(true), "TextOut").text.empty(), false);

    topic.SendMessage(WM_RBUTTONUP); // every header switches
    EXPECT_EQ(CDynButtonTopic::GetStyle(), 1);
    EXPECT_EQ(topic.SendMessage(WM_ERASEBKGND), TRUE);
    const auto captioned = draw(false);
    EXPECT_TRUE(find(captioned, "Polygon").points.empty());
    EXPECT_EQ(find(captioned, "FillRect").brush, GetSysColor(COLOR_ACTIVECAPTION));
    topic.SendMessage(WM_RBUTTONUP);
    EXPECT_EQ(CDynButtonTopic::GetStyle(), 2);
}
