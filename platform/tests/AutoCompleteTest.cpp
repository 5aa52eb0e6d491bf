// The file-system completion of edits: what a typed path offers, and the drop-down that
// shows it under the edit, walked with the arrow keys and closed with Escape.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/shell/AutoComplete.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

class AutoComplete : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        for (const char* folder : {"alpha", "Alps", "beta", ".hidden", "alpha/inner"})
            ASSERT_EQ(::mkdir(temp.File(folder).c_str(), 0700), 0);
        temp.Write("alpine.txt", "x");
        ASSERT_EQ(::symlink(temp.File("alpha").c_str(), temp.File("alink").c_str()), 0);
        ASSERT_EQ(::symlink(temp.File("alpine.txt").c_str(), temp.File("alfile").c_str()), 0);
        root = hvn::win::Utf8ToWide(temp.Path());
    }
    testsupport::TempFolder temp{"corvan-autocomplete-"};
    std::wstring root;
};

TEST_F(AutoComplete, ATypedPathOffersTheEntriesBelowItsFolder)
{
    const struct {
        std::wstring typed;
        bool foldersOnly;
        std::vector<std::wstring> offered; // names below the root
    } cases[] = {
        {L"/al", true, {L"Alps", L"alpha"}},
        {L"/AL", false, {L"Alps", L"alpha", L"alpine.txt"}}, // links are left out
        {L"/", true, {L"Alps", L"alpha", L"beta"}},
        {L"/.h", true, {L".hidden"}},
        {L"/alpha/", true, {L"alpha/inner"}},
        {L"\\b", true, {L"beta"}},
        {L"/gamma", true, {}},
        {L"/nowhere/a", true, {}},
        {L"/alink/", true, {}}, // a link typed as the folder is not entered
        {L"/alink/i", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hvn::win::WideToUtf8(c.typed));
        std::vector<std::wstring> expected;
        const std::wstring folder = root + c.typed.substr(0, c.typed.find_last_of(L"/\\") + 1);
        for (const std::wstring& name : c.offered)
            expected.push_back(folder + name.substr(name.find_last_of(L'/') + 1));
        EXPECT_EQ(hvn::win::FileSystemSuggestions(root + c.typed, c.foldersOnly), expected);
    }
    EXPECT_TRUE(hvn::win::FileSystemSuggestions(L"alpha", true).empty()) << "no folder typed";
    EXPECT_EQ(hvn::win::FileSystemSuggestions(root + L"/", false, 2).size(), 2u);
}

TEST_F(AutoComplete, TheDropDownFollowsTypingAndTheArrowKeys)
{
    HWND top = ::CreateWindowExW(0, L"Static", L"top", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND edit = ::CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 300, 24, top,
                                  nullptr, nullptr, nullptr);
    EXPECT_EQ(SHAutoComplete(top, SHACF_FILESYS_DIRS), E_INVALIDARG);
    ASSERT_EQ(SHAutoComplete(edit, SHACF_FILESYS_DIRS), S_OK);
    ::SetWindowTextW(edit, root.c_str());
    ::SetFocus(edit);
    EXPECT_EQ(hvn::win::AutoSuggestList(edit), nullptr) << "setting the text offers nothing";

    const auto text = [&] {
        wchar_t buffer[1024] = {};
        ::GetWindowTextW(edit, buffer, 1024);
        return std::wstring(buffer);
    };
    ::SendMessageW(edit, EM_SETSEL, root.size(), root.size());
    for (wchar_t c : std::wstring(L"/al"))
        ::SendMessageW(edit, WM_CHAR, c, 0);
    HWND list = hvn::win::AutoSuggestList(edit);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(::IsWindowVisible(list));
    wchar_t cls[64] = {};
    ::GetClassNameW(list, cls, 64);
    EXPECT_EQ(std::wstring(cls), L"Auto-Suggest Dropdown");
    EXPECT_EQ(::GetAncestor(list, GA_PARENT), ::GetDesktopWindow()) << "a top-level window";
    RECT e{}, l{};
    ::GetWindowRect(edit, &e);
    ::GetWindowRect(list, &l);
    EXPECT_EQ(l.top, e.bottom);
    EXPECT_EQ(l.left, e.left);
    HWND rows = ::GetWindow(list, GW_CHILD);
    EXPECT_EQ(::SendMessageW(rows, LB_GETCOUNT, 0, 0), 2);

    ::SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(text(), root + L"/Alps");
    ::SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(text(), root + L"/alpha");
    EXPECT_TRUE(::IsWindowVisible(list)) << "walking keeps the list";
    ::SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(::IsWindowVisible(list));

    // Typing on offers the folder's own entries; a name nothing begins with hides the list.
    ::SendMessageW(edit, WM_CHAR, L'/', 0);
    EXPECT_TRUE(::IsWindowVisible(list));
    EXPECT_EQ(::SendMessageW(rows, LB_GETCOUNT, 0, 0), 1);
    ::SendMessageW(edit, WM_CHAR, L'z', 0);
    EXPECT_FALSE(::IsWindowVisible(list));
    // A click on an entry takes it.
    ::SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    ASSERT_TRUE(::IsWindowVisible(list));
    ::SendMessageW(rows, LB_SETCURSEL, 0, 0);
    ::SendMessageW(list, WM_COMMAND, MAKEWPARAM(1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(rows));
    EXPECT_EQ(text(), root + L"/alpha/inner");
    EXPECT_FALSE(::IsWindowVisible(list));
    ::DestroyWindow(top);
    hvn::win::PumpMessages();
}

} // namespace
