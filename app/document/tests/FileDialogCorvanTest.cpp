/*
 * Checks in which folder CFileDialogCorvan opens, which folder it stores when it is confirmed, and
 * how it handles an oversized selection and a changed file type. A test sets the folder
 * preferences and queues a scripted answer where it runs the dialog, then compares the dialog's
 * paths or the preferences afterwards. The preferences are a singleton and the script is shared as
 * well, so both have to be set before the dialog uses them, and the fixture clears the script at
 * both ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "document/dialogs/FileDialogCorvan.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

// The dialog starts and remembers by the General chapter's folder mode, working folder and
// the session's last-used folder.
class FileDialogCorvanTest : public ::testing::Test {
protected:
    // Folders a and b really exist, while c and gone are never created. The tests use that
    // difference to tell an existing folder from a missing one.
    FileDialogCorvanTest()
    {
        hvn::win::Prompter::ClearScript();
        ::mkdir(folder.File("a").c_str(), 0700);
        ::mkdir(folder.File("b").c_str(), 0700);
        Set(1, W("b"), W("a"));
    }
    ~FileDialogCorvanTest() override
    {
        hvn::win::Prompter::ClearScript();
        general.ResetWorkingFolder();
    }
    void Set(int32_t mode, const std::wstring& working, const std::wstring& last)
    {
        general.other->folderMode->SetValue(mode);
        general.workingFolders->applicationWorkingFolder->SetValue(working);
        general.workingFolders->lastUsedFolder = last;
    }
    // Widens byte by byte, so the path has to be plain ASCII.
    std::wstring W(const std::string& name) const
    {
        const std::string s = folder.File(name);
        return std::wstring(s.begin(), s.end());
    }
    // Queues one answer, which the next DoModal consumes, so it has to be called before the dialog
    // runs.
    static void Answer(int answer, const std::wstring& text)
    {
        hvn::win::PromptStep step;
        step.answer = answer;
        step.text = text;
        hvn::win::Prompter::ScriptSteps({step});
    }

    CPreferencesRPGeneral& general = *CPreferencesRP::GetInstance()->GetGeneral();
    testsupport::TempFolder folder;
};

TEST_F(FileDialogCorvanTest, StartFolderFollowsTheFolderMode)
{
    // Modes 1 and 2 start alike, from the last-used folder; they differ only in what a confirmed
    // dialog stores. An empty last folder falls back to the working folder, but one that is gone
    // does not.
    const struct {
        int32_t mode;
        const char* last;
        const char* expected;
    } cases[] = {
        {0, "a", "b"},       // mode 0: always the working folder
        {1, "a", "a"},
        {2, "a", "a"},
        {1, "", "b"},        // nothing remembered yet
        {1, "gone", ""},     // a remembered folder that no longer exists: the system's choice
    };
    for (const auto& c : cases) {
        // An empty name has to give an empty path. Passing it through W would build a path from
        // the temporary folder instead.
        Set(c.mode, W("b"), *c.last ? W(c.last) : std::wstring());
        CFileDialogCorvan dialog(TRUE);
        const std::wstring expected = *c.expected ? W(c.expected) : std::wstring();
        EXPECT_EQ(expected, dialog.GetInitialFolder()) << c.mode << " " << c.last;
        // With no folder to offer, the pointer must be null and not point to an empty string,
        // which leaves the choice to the system.
        EXPECT_EQ(expected.empty(), dialog.m_ofn.lpstrInitialDir == nullptr);
    }
}

TEST_F(FileDialogCorvanTest, ConfirmedFolderIsStoredWhereTheModeSays)
{
    const std::wstring chosen = W("c") + L"/part.stl";
    // Mode 0 stores nothing, mode 1 stores the last-used folder, and mode 2 stores the working
    // folder and empties the last-used one, which the null pointer stands for. Cancelling changes
    // neither.
    const struct {
        int32_t mode;
        int answer;
        const char* last;
        const char* working;
    } cases[] = {
        {0, IDOK, "a", "b"},
        {1, IDOK, "c", "b"},
        {2, IDOK, nullptr, "c"},
        {1, IDCANCEL, "a", "b"},
    };
    for (const auto& c : cases) {
        Set(c.mode, W("b"), W("a"));
        Answer(c.answer, chosen);
        auto dialog = CFileDialogCorvan::CreateInstance(TRUE, L"Open", nullptr, OFN_FILEMUSTEXIST, L"stl",
                                                        L"STL (*.stl)|*.stl||", L"");
        EXPECT_EQ(c.answer, dialog->DoModal());
        EXPECT_EQ(c.last ? W(c.last) : std::wstring(), general.workingFolders->lastUsedFolder) << c.mode;
        EXPECT_EQ(W(c.working), general.workingFolders->applicationWorkingFolder->GetValue()) << c.mode;
    }
}

TEST_F(FileDialogCorvanTest, SelectionOverflowingTheBufferIsStillConfirmed)
{
    // Forty names of 200 characters overflow the 4096-character buffer.
    std::wstring answer;
    // The index at the end keeps the names distinct, since the letters repeat after 26: names 0
    // and 26 both consist of the letter a.
    for (int i = 0; i < 40; ++i)
        answer += (i ? L"|" : L"") + W("c") + L"/" + std::wstring(200, wchar_t(L'a' + i % 26)) + std::to_wstring(i);
    Set(1, W("b"), W("a"));
    Answer(IDOK, answer);
    CFileDialogCorvan dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The overflow is still reported although DoModal returned OK, so a caller cannot take this
    // error alone for a cancel.
    EXPECT_EQ(DWORD(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());
    EXPECT_EQ(W("c"), general.workingFolders->lastUsedFolder);
    ASSERT_EQ(40u, dialog.GetSelectedPaths().size());
    // The answer used a forward slash before the name, but the selected path is joined with a
    // backslash.
    EXPECT_EQ(W("c") + L"\\" + std::wstring(200, L'a') + L"0", dialog.GetSelectedPaths()[0]);
}

TEST_F(FileDialogCorvanTest, DefaultExtensionFollowsTheChosenType)
{
    // The number after # is the chosen file type, counted from 1. Type 2 takes the second
    // extension, .stl; without a number the constructor's extension applies.
    const struct {
        const wchar_t* answer;
        const wchar_t* path;
    } cases[] = {
        {L"#2|/x/name", L"/x/name.stl"},
        {L"#1|/x/name", L"/x/name.corvan"},
        {L"#7|/x/name", L"/x/name.corvan"}, // beyond the list: unchanged
        {L"/x/name", L"/x/name.corvan"},
    };
    for (const auto& c : cases) {
        Answer(IDOK, c.answer);
        CFileDialogCorvan dialog(FALSE, L"corvan", nullptr, OFN_OVERWRITEPROMPT,
                                 L"Project|*.corvan|STL|*.stl|AMF|*.amf||");
        dialog.SetDefaultExtensions({L".corvan", L".stl"});
        ASSERT_EQ(IDOK, dialog.DoModal()) << c.answer;
        EXPECT_EQ(std::wstring(c.path), static_cast<LPCWSTR>(dialog.GetPathName())) << c.answer;
    }
}

} // namespace
