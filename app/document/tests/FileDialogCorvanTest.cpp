#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "document/DocumentPreferences.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

using namespace filedialogprefs;

class FileDialogCorvanTest : public ::testing::Test {
protected:
    FileDialogCorvanTest()
    {
        AddDocumentPreferences(*CPreferencesRP::GetInstance());
        prefs = CorvanCore::IPreferences::GetInstance();
        hvn::win::Prompter::ClearScript();
        ::mkdir(folder.File("a").c_str(), 0700);
        ::mkdir(folder.File("b").c_str(), 0700);
        Set(DEFAULT_FOLDER, W("b"));
        Set(LAST_FOLDER, W("a"));
        Set(WORKING_FOLDER, std::wstring(L"unchanged"));
        Set(WORKING_FILE, std::wstring(L"file"));
    }
    ~FileDialogCorvanTest() override
    {
        hvn::win::Prompter::ClearScript();
        for (const wchar_t* name : {DEFAULT_FOLDER, LAST_FOLDER, WORKING_FOLDER, WORKING_FILE})
            Set(name, std::wstring());
        prefs->SetValue(CHAPTER, FOLDER_MODE, int32_t(1));
    }
    template <class T>
    void Set(const wchar_t* name, T value)
    {
        ASSERT_TRUE(prefs->SetValue(CHAPTER, name, value));
    }
    static std::wstring Get(const wchar_t* name) { return CorvanCore::GetPreference<std::wstring>(CHAPTER, name, L"?"); }
    std::wstring W(const std::string& name) const
    {
        const std::string s = folder.File(name);
        return std::wstring(s.begin(), s.end());
    }
    static void Answer(int answer, const std::wstring& text)
    {
        hvn::win::PromptStep step;
        step.answer = answer;
        step.text = text;
        hvn::win::Prompter::ScriptSteps({step});
    }

    CorvanCore::IPreferences* prefs = nullptr;
    testsupport::TempFolder folder;
};

TEST_F(FileDialogCorvanTest, StartFolderFollowsTheFolderMode)
{
    const struct {
        int32_t mode;
        const char* last;
        const char* expected;
    } cases[] = {
        {0, "a", "b"},       // mode 0: always the default folder
        {1, "a", "a"},
        {2, "a", "a"},
        {1, "", "b"},        // nothing remembered yet
        {1, "gone", ""},     // a remembered folder that no longer exists: the system's choice
    };
    for (const auto& c : cases) {
        Set(FOLDER_MODE, c.mode);
        Set(LAST_FOLDER, *c.last ? W(c.last) : std::wstring());
        CFileDialogCorvan dialog(TRUE);
        const std::wstring expected = *c.expected ? W(c.expected) : std::wstring();
        EXPECT_EQ(expected, dialog.GetInitialFolder()) << c.mode << " " << c.last;
        EXPECT_EQ(expected.empty(), dialog.m_ofn.lpstrInitialDir == nullptr);
    }
}

TEST_F(FileDialogCorvanTest, ConfirmedFolderIsStoredWhereTheModeSays)
{
    const std::wstring chosen = W("c") + L"/part.stl";
    const struct {
        int32_t mode;
        int answer;
        const char* last;
        const wchar_t* working;
        const wchar_t* workingFile;
    } cases[] = {
        {0, IDOK, "a", L"unchanged", L"file"},
        {1, IDOK, "c", L"unchanged", L"file"},
        {2, IDOK, "a", nullptr, L""},
        {1, IDCANCEL, "a", L"unchanged", L"file"},
    };
    for (const auto& c : cases) {
        Set(FOLDER_MODE, c.mode);
        Set(LAST_FOLDER, W("a"));
        Set(WORKING_FOLDER, std::wstring(L"unchanged"));
        Set(WORKING_FILE, std::wstring(L"file"));
        Answer(c.answer, chosen);
        auto dialog = CFileDialogCorvan::CreateInstance(TRUE, L"Open", nullptr, OFN_FILEMUSTEXIST, L"stl",
                                                        L"STL (*.stl)|*.stl||", L"");
        EXPECT_EQ(c.answer, dialog->DoModal());
        EXPECT_EQ(W(c.last), Get(LAST_FOLDER)) << c.mode;
        EXPECT_EQ(c.working ? std::wstring(c.working) : W("c"), Get(WORKING_FOLDER)) << c.mode;
        EXPECT_EQ(c.workingFile, Get(WORKING_FILE)) << c.mode;
    }
}

TEST_F(FileDialogCorvanTest, SelectionOverflowingTheBufferIsStillConfirmed)
{
    // Forty names of 200 characters overflow the 4096-character buffer.
    std::wstring answer;
    for (int i = 0; i < 40; ++i)
        answer += (i ? L"|" : L"") + W("c") + L"/" + std::wstring(200, wchar_t(L'a' + i % 26)) + std::to_wstring(i);
    Set(FOLDER_MODE, int32_t(1));
    Answer(IDOK, answer);
    CFileDialogCorvan dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(DWORD(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());
    EXPECT_EQ(W("c"), Get(LAST_FOLDER));
    ASSERT_EQ(40u, dialog.GetSelectedPaths().size());
    EXPECT_EQ(W("c") + L"\\" + std::wstring(200, L'a') + L"0", dialog.GetSelectedPaths()[0]);
}

TEST_F(FileDialogCorvanTest, DefaultExtensionFollowsTheChosenType)
{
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
