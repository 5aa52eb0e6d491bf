// The folder path edit: full paths, the creation question, refused folders and Enter over
// the system's suggestion list.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "KitTestSupport.h"
#include "platform/mfc/AfxException.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/AutoComplete.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ui/controlkit/controls/PathEdit.h"

namespace {

constexpr int kEditId = 300;

class FolderEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dialog.CreateIndirect(kittest::Bytes(m_template)));
        kittest::AddChild(m_dialog, L"Edit", kEditId, CRect(0, 0, 200, 20));
        // The prompt log is shared between tests, and some of them compare it as a whole.
        hvn::win::Prompter::ClearLog();
    }
    void TearDown() override
    {
        hvn::win::Prompter::ClearScript();
        // The edit object lets go of the control while the window still exists.
        m_edit.UnsubclassWindow();
        m_dialog.DestroyWindow();
    }
    // Exchanges from the control with the text typed; false when the exchange failed.
    bool Save(const std::wstring& typed)
    {
        ::SetWindowTextW(::GetDlgItem(m_dialog.m_hWnd, kEditId), typed.c_str());
        // TRUE means from the control to the value.
        CDataExchange dx(&m_dialog, TRUE);
        // A refused value leaves the exchange as a CUserException, which becomes false here. Other
        // exceptions pass through and fail the test.
        try {
            DDX_Path(&dx, kEditId, m_edit);
            return true;
        } catch (CUserException&) {
            return false;
        }
    }
    // Reads the control and not the edit object, so the tests can compare what is displayed with
    // what is stored.
    std::wstring Shown() const
    {
        wchar_t text[1024] = {};
        ::GetWindowTextW(::GetDlgItem(m_dialog.m_hWnd, kEditId), text, 1024);
        return text;
    }
    // The icons, in the order the prompts came, tell a question from an error without tying the
    // tests to the wording.
    static std::vector<UINT> Icons()
    {
        std::vector<UINT> icons;
        for (const auto& p : hvn::win::Prompter::Log())
            icons.push_back(p.icon);
        return icons;
    }

    testsupport::TempFolder m_folder{"path-edit-"};
    std::vector<WORD> m_template = kittest::PlainTemplate();
    CDialog m_dialog;
    PathEdit m_edit;
};

TEST_F(FolderEdit, FullPathsAndTheCreationQuestion)
{
    const std::wstring base = hvn::win::Utf8ToWide(m_folder.Path());
    // Relative input is completed from the current folder, so the test makes its own folder
    // current.
    ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
    ASSERT_EQ(mkdir("here", 0700), 0);
    // The dot falls away, the two dots cancel "sub", which need not exist, and the closing slash
    // is dropped. That leaves the folder "here", which exists, so nothing is asked.
    EXPECT_TRUE(Save(L"here/./sub/../"));
    EXPECT_EQ(Shown(), base + L"/here");
    EXPECT_EQ(m_edit.GetPath(), base + L"/here");
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());

    // No keeps the dialog and the path; Yes makes every missing level at once.
    const std::wstring nested = base + L"/a/b/c";
    // The answers are used up in order: the first Save gets No, the second Yes.
    hvn::win::Prompter::ScriptSteps({{IDNO, nullptr, {}}, {IDYES, nullptr, {}}});
    EXPECT_FALSE(Save(nested));
    EXPECT_FALSE(hvn::win::IsFolder(nested));
    EXPECT_EQ(m_edit.GetPath(), base + L"/here");
    EXPECT_TRUE(Save(nested));
    EXPECT_TRUE(hvn::win::IsFolder(nested));
    EXPECT_EQ(m_edit.GetPath(), nested);
    EXPECT_EQ(Icons(), (std::vector<UINT>{MB_ICONQUESTION, MB_ICONQUESTION}));
    // Moves the process out of the test's folder again.
    ASSERT_EQ(chdir("/"), 0);

    // To the control: the stored path.
    CDataExchange load(&m_dialog, FALSE);
    ::SetWindowTextW(::GetDlgItem(m_dialog.m_hWnd, kEditId), L"typed");
    // The exchange towards the control replaces the text "typed" with the path stored last.
    DDX_Path(&load, kEditId, m_edit);
    EXPECT_EQ(Shown(), nested);
}

TEST_F(FolderEdit, ReadOnlyFoldersAreRefused)
{
    const std::string locked = m_folder.File("locked");
    // Mode 0500 lets the owner read and enter the folder but not write to it.
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    EXPECT_FALSE(Save(hvn::win::Utf8ToWide(locked)));
    EXPECT_EQ(Icons(), std::vector<UINT>{MB_ICONERROR});
    // The refused path is not stored; the edit keeps the empty path it began with.
    EXPECT_EQ(m_edit.GetPath(), L"");
    chmod(locked.c_str(), 0700);
}

TEST_F(FolderEdit, EnterClosesOnlyTheSuggestionList)
{
    ASSERT_EQ(::mkdir(m_folder.File("parts").c_str(), 0700), 0);
    CDataExchange bind(&m_dialog, FALSE);
    // This exchange ties the edit object to the control, which gives it the window handle used
    // from here on.
    DDX_Path(&bind, kEditId, m_edit);
    // The owner switches the system's completion on, for folders.
    ASSERT_EQ(SHAutoComplete(m_edit.GetSafeHwnd(), SHACF_FILESYS_DIRS), S_OK);
    // The text is set without its last letter and that letter is then sent as a keystroke, because
    // the suggestions answer to typing. The caret has to be at the end first, or the letter would
    // land elsewhere.
    const std::wstring typed = hvn::win::Utf8ToWide(m_folder.Path()) + L"/pa";
    ::SetWindowTextW(m_edit.GetSafeHwnd(), typed.substr(0, typed.size() - 1).c_str());
    m_edit.SetSel(int(typed.size()), int(typed.size()));
    m_edit.SendMessage(WM_CHAR, L'a', 0);
    HWND list = hvn::win::AutoSuggestList(m_edit.GetSafeHwnd());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(::IsWindowVisible(list));
    // The same message is sent twice. The first time it is consumed and closes the list; the
    // second time no list is open, so it is passed on.
    MSG enter{m_edit.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(m_edit.PreTranslateMessage(&enter));
    EXPECT_FALSE(::IsWindowVisible(list));
    EXPECT_TRUE(::IsWindow(m_dialog.m_hWnd));
    EXPECT_EQ(Shown(), typed) << "the text stays as typed";
    EXPECT_FALSE(m_edit.PreTranslateMessage(&enter)); // the list is closed: Enter goes on
}

} // namespace
