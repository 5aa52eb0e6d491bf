// The attribute window: handles, folded topics and collapsing rows, control placement,
// values read and written by handle, and every change reaching the host with its handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dyndialog/attributes/CWndAttributes.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

class Sheet : public CWndAttributes {
public:
    using CWndAttributes::_Add3State;
    using CWndAttributes::_AddBool;
    using CWndAttributes::_AddButton;
    using CWndAttributes::_AddComboBox;
    using CWndAttributes::_AddFileNameOpen;
    using CWndAttributes::_AddFloat3D;
    using CWndAttributes::_AddListBox;
    using CWndAttributes::_AddLong;
    using CWndAttributes::_AddLongRanged;
    using CWndAttributes::_AddPathName;
    using CWndAttributes::_AddRadio;
    using CWndAttributes::_AddString;
    using CWndAttributes::_AddTopic;
    using CWndAttributes::_ChangeLabel;
    using CWndAttributes::_GetBool;
    using CWndAttributes::_GetComboBoxCtrl;
    using CWndAttributes::_GetFileName;
    using CWndAttributes::_GetFloat3D;
    using CWndAttributes::_GetLong;
    using CWndAttributes::_GetRadio;
    using CWndAttributes::_GetRowIndex;
    using CWndAttributes::_SetFileName;
    using CWndAttributes::_SetFloat3D;
    using CWndAttributes::_SetLong;
    using CWndAttributes::_SetLongRanged;
    using CWndAttributes::_SetRadio;
    using CWndAttributes::_SetTopicExpanded;

    std::vector<std::wstring> heard;
    void OnDynCheck(uint32_t h, bool s) override { heard.push_back(L"check " + std::to_wstring(h) + L" " + std::to_wstring(s)); }
    void OnDynNumber(uint32_t h, float v, int c) override
    {
        heard.push_back(L"number " + std::to_wstring(h) + L" " + std::to_wstring(int(v)) + L" " + std::to_wstring(c));
    }
    void OnDynFileName(uint32_t h, const CString& p) override { heard.push_back(L"file " + std::to_wstring(h) + L" " + std::wstring(p)); }
    void OnDynPathName(uint32_t h, const CString& p) override { heard.push_back(L"path " + std::to_wstring(h) + L" " + std::wstring(p)); }

protected:
    void _BuildAttributes() override {}
    void _UpdateAttributes() override {}
};

class AttributeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, L"Message", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
        ASSERT_TRUE(m_sheet.Create(&m_host, CRect(0, 0, 412, 300)));
    }
    void TearDown() override
    {
        hvn::win::Prompter::ClearScript();
        m_sheet.DestroyWindow();
        m_host.DestroyWindow();
    }
    long RowHeight(long row)
    {
        long top = 0, bottom = 0;
        m_sheet._GetGrid().GetRowExtent(unsigned(row), top, bottom);
        return bottom - top;
    }
    // The windows of the sheet in creation order.
    std::vector<HWND> Children()
    {
        std::vector<HWND> all;
        for (HWND w = GetWindow(m_sheet.GetSafeHwnd(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            all.push_back(w);
        return all;
    }

    CWnd m_host;
    Sheet m_sheet;
};

} // namespace

TEST_F(AttributeWindow, HandlesCountUpAndOnlyTopicsTakeControls)
{
    const uint32_t topic = m_sheet._AddTopic(L"First", true);
    const uint32_t flag = m_sheet._AddBool(topic, L"Flag", 0);
    EXPECT_EQ(topic, 1u);
    EXPECT_EQ(flag, 2u);
    EXPECT_EQ(m_sheet._AddTopic(L"Second", true), 3u);
    EXPECT_EQ(m_sheet._AddBool(0, L"None", 0), 0u);
    EXPECT_EQ(m_sheet._AddString(flag, L"On a control", 0, 1), 0u);
    EXPECT_EQ(m_sheet._AddBool(topic, L"Next", 1), 4u); // a refused add uses no handle
    EXPECT_TRUE(m_sheet._GetBool(flag)); // made checked
    // Another kind's handle, or none, changes nothing and reads as the default.
    m_sheet._SetLong(flag, 5);
    EXPECT_EQ(m_sheet._GetLong(flag), 0);
    EXPECT_FALSE(m_sheet._GetBool(999));
    EXPECT_EQ(m_sheet._GetComboBoxCtrl(flag), nullptr);
    EXPECT_EQ(m_sheet._GetRowIndex(999), -1);
    const std::vector<HWND> windows = Children();
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ(GetDlgCtrlID(windows[0]), 1000);
    EXPECT_EQ(GetDlgCtrlID(windows[3]), 1003);
}

TEST_F(AttributeWindow, AFoldedTopicsRowsTakeNoHeightUntilItUnfolds)
{
    const uint32_t open = m_sheet._AddTopic(L"Open", true);
    const uint32_t shared = m_sheet._AddString(open, L"Shared", 0, 1);
    const uint32_t folded = m_sheet._AddTopic(L"Folded", false);
    const uint32_t own = m_sheet._AddString(folded, L"Own", 0, 1);
    const uint32_t beside = m_sheet._AddBool(folded, L"Beside", 3, m_sheet._GetRowIndex(shared));
    m_sheet._UpdatePositionControls();
    const long ownRow = m_sheet._GetRowIndex(own), sharedRow = m_sheet._GetRowIndex(shared);
    EXPECT_EQ(RowHeight(ownRow), 0);
    EXPECT_EQ(RowHeight(sharedRow), 20); // the row shows a window of the open topic
    EXPECT_EQ(RowHeight(m_sheet._GetRowIndex(beside)), 20);
    // The header's click unfolds, lays out again and tells the host.
    HWND header = Children()[3];
    SendMessageW(header, BM_CLICK, 0, 0);
    EXPECT_EQ(RowHeight(ownRow), 20);
    EXPECT_EQ(m_sheet.heard, std::vector<std::wstring>{L"check 3 1"});
    m_sheet._SetTopicExpanded(open, false); // quietly
    EXPECT_EQ(RowHeight(sharedRow), 20);    // still holds the visible check box
    EXPECT_EQ(m_sheet.heard.size(), 1u);
}

TEST_F(AttributeWindow, ControlsTakeTheirCells)
{
    const uint32_t topic = m_sheet._AddTopic(L"T", true);
    const uint32_t list = m_sheet._AddListBox(topic, L"List", 0, 3, -1, LBS_NOTIFY);
    const uint32_t combo = m_sheet._AddComboBox(topic, L"Combo", 1, 1, -1);
    m_sheet._AddComboBox(topic, L"Labelled", 0, 3, -1);
    m_sheet._UpdatePositionControls();
    EXPECT_EQ(RowHeight(m_sheet._GetRowIndex(list)), 80);
    // A combo with a label and a span of one loses the label and sits in its own column.
    CComboBox* box = m_sheet._GetComboBoxCtrl(combo);
    ASSERT_NE(box, nullptr);
    CRect r;
    box->GetWindowRect(&r);
    m_sheet.ScreenToClient(&r);
    EXPECT_EQ(r.left, 5 + 100 + 2);
    int labels = 0;
    for (HWND w : Children()) {
        wchar_t text[32] = {};
        GetWindowTextW(w, text, 32);
        labels += std::wstring(text) == L"Combo";
    }
    EXPECT_EQ(labels, 0);
}

TEST_F(AttributeWindow, NumbersAreToldOncePerSettingAndFollowTheSlider)
{
    const uint32_t topic = m_sheet._AddTopic(L"T", true);
    const uint32_t ranged = m_sheet._AddLongRanged(topic, L"Ranged", 0, 4, -1);
    const uint32_t vector = m_sheet._AddFloat3D(topic, L"Vector", 0, 4, -1);
    m_sheet._SetLongRanged(ranged, 2, 0, 10);
    EXPECT_EQ(m_sheet.heard, std::vector<std::wstring>{L"number 2 2 0"});
    m_sheet.heard.clear();
    HWND slider = nullptr;
    for (HWND w : Children()) {
        wchar_t cls[32] = {};
        GetClassNameW(w, cls, 32);
        if (std::wstring(cls) == TRACKBAR_CLASSW)
            slider = w;
    }
    ASSERT_NE(slider, nullptr);
    SendMessageW(slider, TBM_SETPOS, TRUE, 500);
    m_sheet.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500), reinterpret_cast<LPARAM>(slider));
    EXPECT_EQ(m_sheet._GetLong(ranged), 5);
    m_sheet._SetFloat3D(vector, 1, 2, 3);
    float x = 0, y = 0, z = 0;
    EXPECT_TRUE(m_sheet._GetFloat3D(vector, x, y, z));
    EXPECT_EQ(z, 3.0f);
    EXPECT_EQ(m_sheet.heard, (std::vector<std::wstring>{L"number 2 5 0", L"number 3 1 0", L"number 3 2 1",
                                                        L"number 3 3 2"}));
    // A value of more than six digits comes back as it was set, not rounded by its text.
    m_sheet._SetFloat3D(vector, 1234.5678f, -0.000123456789f, 98765.4321f);
    EXPECT_TRUE(m_sheet._GetFloat3D(vector, x, y, z));
    EXPECT_EQ(x, 1234.5678f);
    EXPECT_EQ(y, -0.000123456789f);
    EXPECT_EQ(z, 98765.4321f);
}

TEST_F(AttributeWindow, RadiosCountFromTheGroupsFirst)
{
    const uint32_t topic = m_sheet._AddTopic(L"T", true);
    uint32_t radios[3];
    for (int i = 0; i < 3; ++i)
        radios[i] = m_sheet._AddRadio(topic, i, L"R", i, 1, 1);
    const uint32_t next = m_sheet._AddRadio(topic, 0, L"Next group", 0, 1, -1);
    EXPECT_EQ(m_sheet._GetRadio(radios[0]), 0u);
    m_sheet._SetRadio(radios[2]);
    EXPECT_EQ(m_sheet._GetRadio(radios[0]), 2u);
    EXPECT_EQ(m_sheet._GetRadio(next), 0u); // the other group kept its own
    SendMessageW(Children()[3], BM_SETCHECK, BST_UNCHECKED, 0); // the third radio's window
    EXPECT_EQ(m_sheet._GetRadio(radios[0]), ~0u);
}

TEST_F(AttributeWindow, BrowsingTellsTheFileEvenWhenCancelledAndAFolderOnlyWhenChosen)
{
    const uint32_t topic = m_sheet._AddTopic(L"T", true);
    const uint32_t file = m_sheet._AddFileNameOpen(topic, L"File", 0, 3, -1);
    [[maybe_unused]] const uint32_t folder = m_sheet._AddPathName(topic, L"Folder", 0, 3, -1);
    m_sheet._SetFileName(file, L"/parts/a.stl");
    HWND fileButton = nullptr, folderButton = nullptr;
    for (HWND w : Children()) {
        wchar_t text[8] = {};
        GetWindowTextW(w, text, 8);
        if (std::wstring(text) == L"...")
            (fileButton ? folderButton : fileButton) = w;
    }
    ASSERT_TRUE(fileButton && folderButton);
    struct Case {
        HWND button;
        int answer;
        std::wstring text;
        std::vector<std::wstring> heard;
    };
    const Case cases[] = {
        {fileButton, IDCANCEL, L"", {L"file 2 /parts/a.stl"}},
        {fileButton, IDOK, L"/parts/b.stl", {L"file 2 /parts/b.stl"}},
        {folderButton, IDCANCEL, L"", {}},
    };
    for (const Case& c : cases) {
        m_sheet.heard.clear();
        hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{c.answer, nullptr, c.text}});
        SendMessageW(c.button, BM_CLICK, 0, 0);
        EXPECT_EQ(m_sheet.heard, c.heard) << c.answer;
    }
    CString shown;
    EXPECT_TRUE(m_sheet._GetFileName(file, shown));
    EXPECT_EQ(std::wstring(shown), L"/parts/b.stl");
}
