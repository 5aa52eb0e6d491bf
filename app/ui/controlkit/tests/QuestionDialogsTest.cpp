// The shared question dialogs: their answers, the never-ask-again box, the rename dialog's
// growth for long names and its refusal of a name.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "KitTestSupport.h"
#include "platform/win/window/Prompter.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"

using namespace questiondialogs;

namespace {

struct Item {
    DWORD style;
    short x, y, cx, cy;
    int id;
    WORD atom; // 0x80 button, 0x81 edit, 0x82 static
};

std::vector<uint8_t> Template(const std::vector<Item>& items)
{
    std::vector<uint8_t> b;
    const auto word = [&](uint32_t v) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    };
    const auto dword = [&](uint32_t v) {
        word(v & 0xFFFF);
        word(v >> 16);
    };
    dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    dword(0);
    word(uint32_t(items.size()));
    word(0), word(0), word(200), word(80);
    word(0), word(0), word(0);
    for (const Item& i : items) {
        while (b.size() % 4)
            b.push_back(0);
        dword(WS_CHILD | WS_VISIBLE | i.style);
        dword(0);
        word(uint16_t(i.x)), word(uint16_t(i.y)), word(uint16_t(i.cx)), word(uint16_t(i.cy)), word(uint32_t(i.id));
        word(0xFFFF), word(i.atom), word(0), word(0);
    }
    return b;
}

const DLGTEMPLATE* Bytes(const std::vector<uint8_t>& b) { return reinterpret_cast<const DLGTEMPLATE*>(b.data()); }

std::wstring Text(HWND window)
{
    wchar_t buffer[256] = {};
    ::GetWindowTextW(window, buffer, 256);
    return buffer;
}

class Questions : public ::testing::Test {
protected:
    void TearDown() override { hvn::win::Prompter::ClearScript(); }
    kittest::InstalledGui gui;
};

TEST_F(Questions, YesToAllAnswersAndItsCloseBoxCancels)
{
    const auto bytes = Template({{0, 10, 10, 180, 20, kQuestionText, 0x82},
                                 {BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 50, 40, 14, IDYES, 0x80},
                                 {BS_PUSHBUTTON | WS_TABSTOP, 60, 50, 50, 14, CDlgYesToAll::kYesToAll, 0x80},
                                 {BS_PUSHBUTTON | WS_TABSTOP, 120, 50, 40, 14, IDNO, 0x80}});
    const auto close = [](HWND d) { ::SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); };
    const struct {
        int answer;
        std::function<void(HWND)> action;
        INT_PTR result;
    } cases[] = {{IDYES, nullptr, IDYES}, {IDNO, nullptr, IDNO}, {CDlgYesToAll::kYesToAll, nullptr, 5409},
                 {0, close, IDCANCEL}};
    for (const auto& c : cases) {
        std::wstring shown;
        hvn::win::Prompter::ScriptSteps(
            {{0, [&](HWND d) { shown = Text(::GetDlgItem(d, kQuestionText)); }, {}}, {c.answer, c.action, {}}});
        CDlgYesToAll dialog(L"Replace part.stl?");
        ASSERT_TRUE(dialog.InitModalIndirect(Bytes(bytes)));
        EXPECT_EQ(dialog.DoModal(), c.result) << c.answer;
        EXPECT_EQ(shown, L"Replace part.stl?");
    }
}

TEST_F(Questions, NeverAskAgainIsReadAfterTheAnswer)
{
    const auto bytes = Template({{0, 10, 10, 180, 20, kQuestionText, 0x82},
                                 {BS_AUTOCHECKBOX | WS_TABSTOP, 10, 35, 120, 12, kNeverAskAgain, 0x80},
                                 {BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 55, 40, 14, IDOK, 0x80},
                                 {BS_PUSHBUTTON | WS_TABSTOP, 60, 55, 40, 14, IDCANCEL, 0x80}});
    std::wstring title, question;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          title = Text(d);
                                          question = Text(::GetDlgItem(d, kQuestionText));
                                          ::SendMessageW(::GetDlgItem(d, kNeverAskAgain), BM_SETCHECK, BST_CHECKED, 0);
                                      },
                                      {}},
                                     {IDOK, nullptr, {}}});
    CDlgYesNoNeverAskAgain dialog(L"Units", L"Convert to millimetres?");
    ASSERT_TRUE(dialog.InitModalIndirect(Bytes(bytes)));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.m_neverAskAgain);
    EXPECT_EQ(title, L"Units");
    EXPECT_EQ(question, L"Convert to millimetres?");
}

class Refuser : public IRenameValidator {
public:
    bool IsValidName(const std::wstring& name) override
    {
        asked.push_back(name);
        return name != L"taken";
    }
    std::vector<std::wstring> asked;
};

TEST_F(Questions, RenameGrowsForLongNamesAndKeepsARefusedOne)
{
    const auto bytes = Template({{ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 10, 100, 12, kNameEdit, 0x81},
                                 {BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 10, 40, 14, IDOK, 0x80},
                                 {BS_PUSHBUTTON | WS_TABSTOP, 120, 30, 40, 14, IDCANCEL, 0x80}});
    struct Layout {
        int frame, edit, okOffset, editClient;
    };
    const auto measure = [&](const std::wstring& name) {
        Layout l{};
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              RECT frame, edit, ok, client;
                                              ::GetWindowRect(d, &frame);
                                              ::GetWindowRect(::GetDlgItem(d, kNameEdit), &edit);
                                              ::GetWindowRect(::GetDlgItem(d, IDOK), &ok);
                                              ::GetClientRect(::GetDlgItem(d, kNameEdit), &client);
                                              l = {frame.right - frame.left, edit.right - edit.left,
                                                   ok.left - frame.left, client.right};
                                          },
                                          {}},
                                         {IDCANCEL, nullptr, {}}});
        CDlgRename dialog(L"Rename", name);
        EXPECT_TRUE(dialog.InitModalIndirect(Bytes(bytes)));
        dialog.DoModal();
        return l;
    };
    // Dialog, edit and the buttons' place grow alike: not for a short name, at most up to
    // 400 pixels of edit for a long one, whatever its length.
    const Layout plain = measure(L"short");
    const Layout wide = measure(std::wstring(40, L'W'));
    const Layout longest = measure(std::wstring(500, L'W'));
    EXPECT_EQ(measure(L"").frame, plain.frame);
    const int cap = CDlgRename::kMaxGrowth - plain.editClient;
    const int growth = wide.frame - plain.frame;
    EXPECT_GT(growth, 0);
    EXPECT_LE(growth, cap);
    EXPECT_EQ(wide.edit - plain.edit, growth);
    EXPECT_EQ(wide.okOffset - plain.okOffset, growth);
    EXPECT_EQ(longest.frame - plain.frame, cap);
    EXPECT_EQ(longest.editClient, CDlgRename::kMaxGrowth);

    // A refused name keeps the dialog open with the whole name selected.
    Refuser refuser;
    DWORD selection = 0;
    bool open = false;
    hvn::win::Prompter::ScriptSteps({{0, [](HWND d) { ::SetWindowTextW(::GetDlgItem(d, kNameEdit), L"taken"); }, {}},
                                     {IDOK, nullptr, {}},
                                     {0,
                                      [&](HWND d) {
                                          open = ::IsWindow(d);
                                          selection = DWORD(::SendMessageW(::GetDlgItem(d, kNameEdit), EM_GETSEL, 0, 0));
                                          ::SetWindowTextW(::GetDlgItem(d, kNameEdit), L"free");
                                      },
                                      {}},
                                     {IDOK, nullptr, {}}});
    CDlgRename dialog(L"Rename", L"part", &refuser);
    ASSERT_TRUE(dialog.InitModalIndirect(Bytes(bytes)));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(open);
    EXPECT_EQ(selection, DWORD(5) << 16);
    EXPECT_EQ(refuser.asked, (std::vector<std::wstring>{L"taken", L"free"}));
    EXPECT_EQ(dialog.m_name, L"free");
}

} // namespace
