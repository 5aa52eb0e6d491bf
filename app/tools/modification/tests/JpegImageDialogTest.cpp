// The view picture's file dialog: "jpg" added to a chosen name, the question before a typed
// path replaces a file (none for a file chosen in the file dialog), a folder that cannot be
// written keeps the dialog open, an existing picture keeps its bytes, and the choice is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/tests/TempFolder.h"
#include "ModificationTestSupport.h"
#include "tools/modification/JpegImageDialog.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using Dlg = CDlgCreateJPEGViewImage;

class JpegDialog : public modtest::DialogTest {
protected:
    JpegDialog()
    {
        folder = temp.Path();
        existing = (folder / "old.jpg").wstring();
        std::ofstream(folder / "old.jpg") << "old picture";
    }

    // Runs the dialog; the steps answer its own window first, then what it asks.
    INT_PTR Run(std::function<void(HWND)> action, std::vector<hvn::win::PromptStep> asked = {})
    {
        hvn::win::PromptStep first;
        first.action = std::move(action);
        asked.insert(asked.begin(), first);
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ScriptSteps(asked);
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
        return result;
    }
    static hvn::win::PromptStep Answer(int answer, const std::wstring& text = {})
    {
        hvn::win::PromptStep step;
        step.answer = answer;
        step.text = text;
        return step;
    }
    static void Click(HWND d, UINT id) { ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static void TypePath(HWND d, const std::wstring& path)
    {
        ::SetDlgItemTextW(d, int(Dlg::kPath), path.c_str());
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kPath, EN_CHANGE), LPARAM(::GetDlgItem(d, int(Dlg::kPath))));
    }
    std::string Content(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testsupport::TempFolder temp{"jpeg-dialog-"};
    std::filesystem::path folder;
    std::wstring existing;
    Dlg dialog{&main};
};

TEST_F(JpegDialog, AChosenNameGetsJpgAndIsNotAskedAboutAgain)
{
    const std::wstring chosen = (folder / "view").wstring();
    EXPECT_EQ(Run([&](HWND d) {
                  Click(d, Dlg::kBrowse);
                  Click(d, IDOK);
              },
              {Answer(IDOK, chosen)}),
              IDOK);
    EXPECT_EQ(dialog.path, chosen + L".jpg");
    EXPECT_FALSE(std::filesystem::exists(folder / "view.jpg")) << "the test of writing leaves no file";
    // The existing picture through the file dialog: no second question, its bytes kept.
    EXPECT_EQ(Run([&](HWND d) {
                  Click(d, Dlg::kBrowse);
                  Click(d, IDOK);
              },
              {Answer(IDOK, existing)}),
              IDOK);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 2u) << "the dialog and its file dialog only";
    EXPECT_EQ(Content(folder / "old.jpg"), "old picture");
    EXPECT_EQ(PreferenceValue<std::wstring>(Dlg::kChapter, L"file_name", L""), existing);
}

TEST_F(JpegDialog, ATypedExistingPathIsAskedAboutAndAnUnwritableFolderKeepsTheDialog)
{
    // Asked; Cancel keeps the dialog, which then is cancelled itself.
    EXPECT_EQ(Run([&](HWND d) {
                  TypePath(d, existing);
                  Click(d, IDOK);
                  EXPECT_TRUE(::IsWindow(d));
                  Click(d, IDCANCEL);
              },
              {Answer(IDCANCEL)}),
              IDCANCEL);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 2u);
    // What it asks is logged before the dialog itself.
    EXPECT_EQ(hvn::win::Prompter::Log()[0].type & MB_OKCANCEL, UINT(MB_OKCANCEL));
    // A folder that does not exist and an empty path: an error each, the dialog stays.
    EXPECT_EQ(Run([&](HWND d) {
                  TypePath(d, (folder / "missing" / "view.jpg").wstring());
                  Click(d, IDOK);
                  TypePath(d, L"");
                  Click(d, IDOK);
                  Click(d, IDCANCEL);
              },
              {Answer(IDOK), Answer(IDOK)}),
              IDCANCEL);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 3u);
    EXPECT_TRUE(hvn::win::Prompter::Log()[0].type & MB_ICONERROR);
    EXPECT_EQ(Content(folder / "old.jpg"), "old picture");
}

TEST_F(JpegDialog, TheBackgroundIsKeptAsFractionsOfAByte)
{
    dialog.background = RGB(255, 255, 255);
    EXPECT_EQ(Run([&](HWND d) {
                  Click(d, Dlg::kColour);
                  TypePath(d, (folder / "new.jpg").wstring());
                  Click(d, IDOK);
              },
              {Answer(IDOK, L"0x804020")}),
              IDOK);
    EXPECT_EQ(dialog.background, COLORREF(0x804020));
    const MColor saved = PreferenceValue<MColor>(Dlg::kChapter, L"color", MColor(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(saved.red, 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(saved.blue, 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(saved.alpha, -1.0f);
}

} // namespace
