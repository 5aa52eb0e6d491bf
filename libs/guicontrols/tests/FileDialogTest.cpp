// The extended file dialog reading its file-name field: quoted names, a bare name, full
// paths, the default extension, shortcuts resolved or not, a save name with characters file
// names cannot have, and a selection larger than the dialog's buffer; the path static.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/CFileDialogEx.h"
#include "guicontrols/MCtrlStaticPath.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"

namespace {

// The string id of the refusal. The test supplies its text and expects to find that text in the
// message box.
constexpr UINT kBadName = 11478;

class FileDialogTest : public ::testing::Test {
protected:
    // The script and the log are static and so shared by all tests in the process. They are
    // cleared before and after each test, so that no leftover answer feeds a later dialog.
    void SetUp() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    void TearDown() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    // Queues one step for each prompt, in the order they will appear. Message boxes use up a step
    // too, so they need an entry of their own.
    static void Answer(std::vector<std::pair<int, std::wstring>> answers)
    {
        std::vector<hvn::win::PromptStep> steps;
        for (auto& [answer, text] : answers)
            steps.push_back(hvn::win::PromptStep{answer, nullptr, text});
        hvn::win::Prompter::ScriptSteps(steps);
    }
    std::wstring Folder() const { return hvn::win::Utf8ToWide(m_folder.Path()); }
    std::wstring Touch(const std::string& name)
    {
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream(m_folder.File(name)) << "solid\n";
        return hvn::win::Utf8ToWide(m_folder.File(name));
    }

    testsupport::TempFolder m_folder{"filedialog-test-"};
};

} // namespace

TEST_F(FileDialogTest, NamesComeFromTheFieldAsTyped)
{
    const std::wstring dir = Folder();
    // A bar separates several names in one answer. A bare name is placed under the initial folder
    // and gains the default extension only if it has no dot, while a full path is returned
    // unchanged both as name and as path. A quote that is never closed yields no names, although
    // the dialog still ends with IDOK.
    struct Case {
        std::wstring answer;
        const wchar_t* defaultExt;
        std::vector<std::wstring> names;
        std::vector<std::wstring> paths;
    } cases[] = {
        {dir + L"/a.stl|" + dir + L"/b.stl|" + dir + L"/c d.stl", nullptr,
         {L"a.stl", L"b.stl", L"c d.stl"},
         {dir + L"\\a.stl", dir + L"\\b.stl", dir + L"\\c d.stl"}},
        {L"part", L"stl", {L"part.stl"}, {L"C:\\start\\part.stl"}},
        {L"part.obj", L"stl", {L"part.obj"}, {L"C:\\start\\part.obj"}},
        {L"D:\\models\\part.stl", nullptr, {L"D:\\models\\part.stl"}, {L"D:\\models\\part.stl"}},
        // A dot anywhere, a folder's too, keeps the default extension off.
        {L"D:\\v1.2\\part", L"stl", {L"D:\\v1.2\\part"}, {L"D:\\v1.2\\part"}},
        {L"\"a.stl", nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        CFileDialogEx dialog(TRUE, c.defaultExt, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY);
        // The structure keeps only the pointer, so the text must outlive DoModal; a literal does.
        dialog.GetOFN_EX().ofn->lpstrInitialDir = L"C:\\start";
        Answer({{IDOK, c.answer}});
        ASSERT_EQ(dialog.DoModal(), IDOK) << c.answer;
        // The count is an ASSERT because the loop below asks for names by index.
        ASSERT_EQ(dialog.GetNumFiles(), c.names.size()) << c.answer;
        for (unsigned i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(dialog.GetFileName(i), c.names[i]) << c.answer;
            EXPECT_EQ(dialog.GetPathName(i), c.paths[i]) << c.answer;
        }
    }
}

TEST_F(FileDialogTest, ExtensionsAndTitlesOfNames)
{
    CFileDialogEx dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
    Answer({{IDOK, Folder() + L"/x.tar.gz|" + Folder() + L"/plain"}});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetDirectory(), Folder());
    // The extension is what follows the last dot and the title is what precedes it, so x.tar.gz
    // splits into x.tar and gz. A name with no dot has an empty extension and is its own title.
    EXPECT_EQ(dialog.GetFileExt(0u), L"gz");
    EXPECT_EQ(dialog.GetFileExt(1u), L"");
    EXPECT_EQ(dialog.GetFileTitle(0u), L"x.tar");
    EXPECT_EQ(dialog.GetFileTitle(1u), L"plain");
    // The base's own accessors stay.
    EXPECT_FALSE(dialog.GetPathName().IsEmpty());
}

TEST_F(FileDialogTest, ShortcutsResolveUnlessTheDialogKeepsThem)
{
    const std::wstring target = Touch("target.stl");
    // Symbolic links play the part of shortcuts. The first has a relative target, which counts
    // from the link's own folder; the second tests the suffix in capitals, and the third points to
    // a file that does not exist.
    std::filesystem::create_symlink("target.stl", m_folder.File("model.lnk"));
    std::filesystem::create_symlink(m_folder.File("target.stl"), m_folder.File("Upper.LNK"));
    std::filesystem::create_symlink(m_folder.File("gone.stl"), m_folder.File("broken.lnk"));
    // Only a working shortcut is replaced by its target. With OFN_NODEREFERENCELINKS, or when the
    // target is gone, the link's own path is returned, and a plain file passes through as it is.
    struct Case {
        const wchar_t* name;
        DWORD flags;
        std::wstring expected;
    } cases[] = {
        {L"model.lnk", 0, target},
        {L"Upper.LNK", 0, target},
        {L"model.lnk", OFN_NODEREFERENCELINKS, Folder() + L"/model.lnk"},
        {L"broken.lnk", 0, Folder() + L"/broken.lnk"},
        {L"target.stl", 0, Folder() + L"/target.stl"},
    };
    for (const Case& c : cases) {
        CFileDialogEx dialog(TRUE, nullptr, nullptr, c.flags);
        Answer({{IDOK, Folder() + L"/" + c.name}});
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPathName(0u), c.expected) << c.name;
    }
    // A save dialog takes the name as it is.
    CFileDialogEx save(FALSE);
    Answer({{IDOK, Folder() + L"/model.lnk"}});
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(0u), Folder() + L"/model.lnk");
}

TEST_F(FileDialogTest, ASaveNameWithForbiddenCharactersIsRefusedAndAskedAgain)
{
    guitest::Texts texts({{kBadName, L"No such characters."}});
    // When saving, the bar counts as a forbidden character instead of a separator between names.
    for (const wchar_t* bad : {L"a|b.stl", L"what?.stl", L"x<y", L"star*", L"say\"so"}) {
        CFileDialogEx dialog(FALSE, L"stl");
        // The file name, the message box's OK, the file name again.
        Answer({{IDOK, Folder() + L"/" + bad}, {IDOK, L""}, {IDOK, Folder() + L"/good"}});
        ASSERT_EQ(dialog.DoModal(), IDOK) << bad;
        // Taking the prompts also empties the log, so each pass of the loop counts its own three.
        const std::vector<hvn::win::Prompt> asked = guitest::TakePrompts();
        ASSERT_EQ(asked.size(), 3u) << bad;
        EXPECT_EQ(asked[0].kind, L"FileSave");
        EXPECT_EQ(asked[1].kind, L"MessageBox");
        EXPECT_EQ(asked[1].text, L"No such characters.");
        EXPECT_EQ(asked[1].buttons, UINT(MB_OK));
        EXPECT_EQ(asked[2].kind, L"FileSave");
        // The path the dialog composed, with its default extension.
        EXPECT_EQ(dialog.GetPathName(0u), Folder() + L"/good.stl") << bad;
    }
    // Refused and then cancelled: cancel.
    CFileDialogEx dialog(FALSE);
    // The refusal returns to the file name prompt, and cancelling there ends the whole call with
    // IDCANCEL instead of reporting the earlier OK.
    Answer({{IDOK, L"bad|name"}, {IDOK, L""}, {IDCANCEL, L""}});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(FileDialogTest, ASelectionLargerThanTheBufferIsConfirmed)
{
    std::wstring answer;
    std::vector<std::wstring> names;
    for (int i = 0; i < 30; ++i) {
        // Each name is 205 or 206 characters long, so thirty come to 6170 even without their
        // folders. The number keeps them distinct once the letters repeat after 26.
        names.push_back(std::wstring(200, wchar_t(L'a' + i % 26)) + std::to_wstring(i) + L".stl");
        answer += (i ? L"|" : L"") + Folder() + L"/" + names.back();
    }
    CFileDialogEx dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
    Answer({{IDOK, answer}});
    // The call succeeds even though the common dialog error reports a buffer too small. The names
    // come from the selection collected separately, so all thirty are there, the last one
    // included.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    ASSERT_EQ(dialog.GetNumFiles(), 30u);
    EXPECT_EQ(dialog.GetPathName(29u), Folder() + L"\\" + names[29]);
    EXPECT_EQ(dialog.GetSelectedPaths().size(), 30u) << "the collected selection stays";
}

TEST_F(FileDialogTest, TheFileNameBufferAndTheTemplate)
{
    CFileDialogEx dialog(TRUE);
    // Longer than the dialog's buffer: the name is cut to nMaxFile - 1 characters, which leaves
    // room for the terminating null.
    dialog.SetFileName(std::wstring(5000, L'n'));
    dialog.DoModal(); // no script: cancelled, but the buffer went to the dialog
    ASSERT_NE(dialog.m_ofn.lpstrFile, nullptr);
    EXPECT_EQ(std::wstring(dialog.m_ofn.lpstrFile).size(), size_t(dialog.m_ofn.nMaxFile - 1));
    // The buffer is in place by now, so a new name is visible in it at once, with nothing left
    // over from the longer one.
    dialog.SetFileName(L"start.stl");
    EXPECT_EQ(std::wstring(dialog.m_ofn.lpstrFile), L"start.stl");
    // With a first id of 0, the second becomes the template's name. The flag 0x40 is
    // OFN_ENABLETEMPLATE, without which Windows ignores lpTemplateName.
    dialog.SetTemplate(0u, 120u);
    EXPECT_EQ(dialog.m_ofn.lpTemplateName, MAKEINTRESOURCEW(120));
    EXPECT_NE(dialog.m_ofn.Flags & 0x40u, 0u);
    EXPECT_EQ(dialog.GetNumFiles(), 0u) << "a cancelled dialog has no names";
}

TEST(StaticPath, LongPathsLoseTheirMiddleAndAmpersandsShow)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED, CRect(0, 0, 300, 100), nullptr, 0));
    // The width of 160 pixels decides what gets shortened: the first path below fits and the
    // second does not.
    const HWND control = ::CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 160, 20, parent.m_hWnd,
                                           nullptr, nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    MCtrlStaticPath path;
    ASSERT_TRUE(path.SubclassWindow(control));
    struct Case {
        std::wstring path;
        bool shortened;
    } cases[] = {
        {L"C:\\a\\b & c.stl", false},
        {L"C:\\projects\\customers\\a very long folder name\\another level\\part & co.stl", true},
    };
    for (const Case& c : cases) {
        path.SetPath(c.path);
        CString shown;
        path.GetWindowText(shown);
        const std::wstring text = static_cast<LPCWSTR>(shown);
        if (!c.shortened) {
            // A static control takes a single ampersand as the mark of a shortcut key, so each one
            // is doubled to be shown.
            EXPECT_EQ(text, L"C:\\a\\b && c.stl");
            continue;
        }
        EXPECT_NE(text.find(L"..."), std::wstring::npos) << text;
        EXPECT_LT(text.size(), c.path.size()) << text;
        // 15 is the length of the last part with its ampersand already doubled. The cut falls in
        // the middle, so the drive and the file name both survive.
        EXPECT_EQ(text.substr(text.size() - 15), L"\\part && co.stl") << "the file name stays whole";
        EXPECT_EQ(text.substr(0, 3), L"C:\\") << text;
    }
    // The control is released before its parent destroys it, so the path object is no longer
    // attached to a window that is going away.
    path.UnsubclassWindow();
    parent.DestroyWindow();
}
