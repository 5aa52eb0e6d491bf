// The common dialogs take their answers from the prompter and fill their structures as
// the system's do.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/CommonDialogs.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/window/Prompter.h"

namespace {

// Script and log belong to the Prompter's static state, so they carry over between tests unless
// cleared. Answers left unused are dropped afterwards too, so that they cannot reach a later
// dialog.
class CommonDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ClearScript();
    }
    void TearDown() override { hvn::win::Prompter::ClearScript(); }
};

TEST_F(CommonDialogsTest, OneFileFillsPathOffsetsAndTitle)
{
    wchar_t file[260] = L"start.stl";
    wchar_t title[64] = {0};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // Pairs of description and pattern, each ended by a zero; the literal's own terminator
    // supplies the extra zero that closes the list.
    ofn.lpstrFilter = L"Meshes (*.stl)\0*.stl\0All (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 260;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 64;
    ofn.lpstrDefExt = L"stl";
    // One step answers one dialog, in order. The part "#2" picks the second filter and the rest is
    // the path.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"#2|/data/parts/bracket"}, {IDCANCEL, nullptr, {}}});
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_STREQ(file, L"/data/parts/bracket.stl") << "the default extension is added";
    // "/data/parts/" has 12 characters, so the name starts at 12; "bracket." adds 8, so the
    // extension starts at 20.
    EXPECT_EQ(ofn.nFileOffset, 12);
    EXPECT_EQ(ofn.nFileExtension, 20);
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_STREQ(title, L"bracket.stl");
    EXPECT_FALSE(GetOpenFileNameW(&ofn)) << "cancelled";
    // Zero tells a cancelled dialog from a failed one.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    const auto log = hvn::win::Prompter::Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, L"FileSave");
    EXPECT_NE(log[0].text.find(L"Meshes (*.stl)"), std::wstring::npos);
}

TEST_F(CommonDialogsTest, OptionsComeBeforeTheNamesAlsoOnCancel)
{
    wchar_t file[260] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 260;
    // "@257=2" reports an option with a value and "@4195" one without.
    hvn::win::Prompter::ScriptSteps(
        {{IDOK, nullptr, L"#1|@257=2|@4195|/p/a.stl"}, {IDCANCEL, nullptr, L"@41463=0|"}});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_STREQ(file, L"/p/a.stl");
    std::vector<hvn::win::FileDialogOption> options = hvn::win::LastFileDialogOptions();
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].id, 257);
    EXPECT_TRUE(options[0].hasValue);
    EXPECT_EQ(options[0].value, 2);
    EXPECT_EQ(options[1].id, 4195);
    EXPECT_FALSE(options[1].hasValue);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // The list is replaced by each dialog, not extended, so the two earlier options are gone.
    options = hvn::win::LastFileDialogOptions();
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].id, 41463);
    EXPECT_EQ(options[0].value, 0);
}

TEST_F(CommonDialogsTest, SeveralFilesMakeADoubleNullListAndSmallBuffersFail)
{
    wchar_t file[64] = {0};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 64;
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"/m/a.stl|/m/b.stl"}, {IDOK, nullptr, L"/m/a.stl|/m/b.stl"}});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    // The folder, then the names, each with its zero, and a last zero from the literal: 3 + 6 + 6
    // + 1 = 16 characters. The first name therefore starts at 3.
    const wchar_t expected[] = L"/m\0a.stl\0b.stl\0";
    EXPECT_EQ(std::memcmp(file, expected, sizeof expected), 0);
    EXPECT_EQ(ofn.nFileOffset, 3);

    // The same answer needs 16 characters, so 8 are too few.
    ofn.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    std::memcpy(&needed, file, sizeof needed);
    EXPECT_EQ(needed, 16) << "the size needed, in characters, in the first two bytes";
}

TEST_F(CommonDialogsTest, FrameworkDialogsReadBackTheChoice)
{
    CFileDialog open(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, L"All (*.*)|*.*||");
    CColorDialog colour(RGB(1, 2, 3));
    // The file dialog takes the first step and the colour dialog the second. A colour keeps red in
    // its lowest byte, so 255 reads back as pure red.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"/p/one.cvx|/p/two.cvx"}, {IDOK, nullptr, L"255"}});
    ASSERT_EQ(open.DoModal(), IDOK);
    std::vector<std::wstring> names;
    // GetNextPathName moves pos on and sets it to null after the last name, which ends the loop.
    for (POSITION pos = open.GetStartPosition(); pos;)
        names.push_back(open.GetNextPathName(pos).str());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"/p\\one.cvx", L"/p\\two.cvx"}));
    ASSERT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(255, 0, 0));
}

} // namespace
