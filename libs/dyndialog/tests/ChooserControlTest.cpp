// The rows chosen through standard dialogs: files (the names held, what the row shows, the
// folder shared by every file row), a folder through the browser and a font with its colour.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlChoosers.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

using namespace MControls;
using hvn::win::Prompter;
using hvn::win::PromptStep;

// Scripts the standard dialogs and keeps the files in a temporary folder, so each row can be
// driven by Space without anyone answering.
class ChooserTest : public topictest::PageTest<topictest::CountingPage, 300, 200> {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Prompter::ClearLog();
        // The last used folder is static and shared by all file rows, so a path left by an earlier
        // test would change where the dialogs start.
        MControlFileSelection::mg_last_used_path.Empty();
    }
    // Must be called before the row is activated, because the dialog is modal and OnSpaceKey
    // returns only after it has been answered.
    static void Answer(int answer, const std::wstring& text) { Prompter::ScriptSteps({PromptStep{answer, nullptr, text}}); }
    std::wstring Touch(const std::string& name)
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when its name is returned.
        std::ofstream(m_folder.File(name)) << "solid\n";
        return hvn::win::Utf8ToWide(m_folder.File(name));
    }

    testsupport::TempFolder m_folder{"chooser-test-"};
};

} // namespace

// Goes from an empty row through a choice of several files to a second row that takes over the
// folder. The order matters, as each step starts from the shared folder the one before left.
TEST_F(ChooserTest, FileRowsHoldNamesAndShareTheLastFolder)
{
    auto* files = m_page.Add<MControlFileSelection>(true, true);
    auto* other = m_page.Add<MControlFileSelection>(true, false);
    Layout();
    EXPECT_EQ(files->GetNumberOfFileNames(), 0) << "one empty name is none";
    topictest::Picture empty(300, 200);
    files->Draw(empty.DC(), MDrawInfo{});
    EXPECT_EQ(empty.Inked(Cell(files)), 0) << "nothing chosen draws nothing";

    files->SetFileName(L"x.stl", 3);
    EXPECT_EQ(files->GetNumberOfFileNames(), 0) << "an index past the names is ignored";
    // A new row already has a slot at index 0, which is why this index works while 3 was ignored.
    files->SetFileName(L"x.stl", 0);
    EXPECT_EQ(files->GetNumberOfFileNames(), 1);

    const std::wstring a = Touch("a.stl"), b = Touch("b.stl"), c = Touch("c.stl");
    // Several files are scripted as full paths joined by a bar; the row splits them into names in
    // the same order.
    Answer(IDOK, a + L"|" + b + L"|" + c);
    EXPECT_TRUE(files->OnSpaceKey());
    ASSERT_EQ(files->GetNumberOfFileNames(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(files->GetFileName(i).Find((std::wstring(1, wchar_t(L'a' + i)) + L".stl").c_str()), -1) << i;
    // Three files chosen in one dialog make one report.
    EXPECT_EQ(m_page.told, 1);
    const std::wstring folder = hvn::win::Utf8ToWide(m_folder.Path());
    EXPECT_EQ(std::wstring(MControlFileSelection::mg_last_used_path), folder) << "the first file's folder";
    topictest::Picture chosen(300, 200);
    files->Draw(chosen.DC(), MDrawInfo{});
    EXPECT_GT(chosen.Inked(Cell(files)), 0);

    // Another row starts where the first chose, unless its own folder exists.
    Answer(IDCANCEL, L"");
    other->OnSpaceKey();
    EXPECT_EQ(other->GetNumberOfFileNames(), 0) << "a cancel changes nothing";
    EXPECT_EQ(m_page.told, 1) << "and tells nothing";
    EXPECT_EQ(std::wstring(MControlFileSelection::mg_last_used_path), folder);
    // The folder is checked when the dialog is opened: this one does not exist, so the shared
    // folder stays.
    other->SetInitialDirectory(L"/no/such/folder/here");
    Answer(IDCANCEL, L"");
    other->OnSpaceKey();
    EXPECT_EQ(std::wstring(MControlFileSelection::mg_last_used_path), folder) << "a missing folder is ignored";
    const std::string sub = m_folder.File("sub");
    std::filesystem::create_directory(sub);
    other->SetInitialDirectory(hvn::win::Utf8ToWide(sub).c_str());
    Answer(IDCANCEL, L"");
    other->OnSpaceKey();
    // The row's own folder becomes the shared one even though the dialog was cancelled.
    EXPECT_EQ(std::wstring(MControlFileSelection::mg_last_used_path), hvn::win::Utf8ToWide(sub));
}

// The target is never created, so a save row accepts a name without an existing file. It holds
// exactly one name.
TEST_F(ChooserTest, SaveRowsTakeTheSavedName)
{
    auto* save = m_page.Add<MControlFileSelection>(false, false);
    Layout();
    const std::wstring target = hvn::win::Utf8ToWide(m_folder.File("out.stl"));
    Answer(IDOK, target);
    EXPECT_TRUE(save->OnSpaceKey());
    EXPECT_EQ(save->GetNumberOfFileNames(), 1);
    EXPECT_NE(save->GetFileName(0).Find(L"out.stl"), -1);
    EXPECT_EQ(m_page.told, 1);
}

// The browser starts at the current folder; a cancel keeps it and answers false.
TEST_F(ChooserTest, TheFolderBrowser)
{
    auto* path = m_page.Add<MControlPathSelection>(true);
    Layout();
    path->SetPathName(L"/start/here");
    Answer(IDCANCEL, L"");
    // Unlike the file and font rows, whose OnSpaceKey also returns true after a cancel, this one
    // passes the browser's result on.
    EXPECT_FALSE(path->OnSpaceKey());
    EXPECT_EQ(std::wstring(path->GetPathName()), L"/start/here");
    EXPECT_EQ(m_page.told, 0);
    ASSERT_FALSE(Prompter::Log().empty());
    // The log records what the browser was given, so this shows the row's current folder arriving
    // as the starting selection.
    EXPECT_EQ(Prompter::Log().back().text, L"/start/here") << "preselected through the callback";
    EXPECT_TRUE(m_host.IsWindowEnabled()) << "the owner is enabled again";

    const std::wstring folder = hvn::win::Utf8ToWide(m_folder.Path());
    Answer(IDOK, folder);
    EXPECT_TRUE(path->OnSpaceKey());
    EXPECT_EQ(std::wstring(path->GetPathName()), folder);
    EXPECT_EQ(m_page.told, 1);
    topictest::Picture drawn(300, 200);
    path->Draw(drawn.DC(), MDrawInfo{});
    EXPECT_GT(drawn.Inked(Cell(path)), 0);

    // The browser of the pages and commands without a row: titled, owned as asked.
    CString chosen;
    Answer(IDOK, folder);
    // The result comes back in the last argument, and the return value tells whether a folder was
    // chosen.
    EXPECT_TRUE(MControls::BrowseForFolder(m_host.m_hWnd, L"Save Part", CString(), chosen));
    EXPECT_EQ(std::wstring(chosen), folder);
    EXPECT_EQ(Prompter::Log().back().caption, L"Save Part");
    EXPECT_EQ(Prompter::Log().back().owner, m_host.m_hWnd);
}

// One row ignores the colour of the font dialog and the other takes it over. In both, the row's
// height depends on the font, so a new font makes the layout invalid.
TEST_F(ChooserTest, FontRowsFollowTheFontAndKeepTheirColour)
{
    auto* plain = m_page.Add<MControlFont>(false);
    auto* effects = m_page.Add<MControlFont>(true);
    EXPECT_EQ(plain->GetLOGFONT().lfHeight, 0) << "a font starts zeroed";
    EXPECT_EQ(plain->GetLOGFONT().lfFaceName[0], L'\0');
    LOGFONTW small{};
    // A negative height gives the size of the characters without the internal leading, so the step
    // from -10 to -40 adds about 30 pixels, well above the 20 asked for below.
    small.lfHeight = -10;
    wcscpy(small.lfFaceName, L"Sans");
    LOGFONTW large = small;
    large.lfHeight = -40;
    plain->SetLOGFONT(small);
    const int smallHeight = plain->GetMinHeight();
    plain->SetLOGFONT(large);
    EXPECT_GT(plain->GetMinHeight(), smallHeight + 20) << "the row is as tall as the font";

    plain->SetColor(RGB(1, 2, 3));
    // The scripted answer lists face, size, style and colour. The colour is there although this
    // row must not use it.
    Answer(IDOK, L"Sans|12|Bold|255");
    EXPECT_TRUE(plain->OnSpaceKey());
    EXPECT_EQ(plain->GetColor(), RGB(1, 2, 3)) << "without effects the colour stays";
    EXPECT_EQ(plain->GetLOGFONT().lfWeight, FW_BOLD);
    EXPECT_EQ(plain->GetLOGFONT().lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(m_page.told, 1);
    EXPECT_FALSE(m_page.IsLayoutValid()) << "the row height may have changed";

    effects->SetLOGFONT(small);
    Answer(IDOK, L"Sans|12|Regular|255");
    EXPECT_TRUE(effects->OnSpaceKey());
    EXPECT_EQ(effects->GetColor(), RGB(255, 0, 0)) << "the colour picked with effects";
    Answer(IDCANCEL, L"");
    EXPECT_TRUE(effects->OnSpaceKey());
    // The total of 2 is one report from each row's accepted answer.
    EXPECT_EQ(m_page.told, 2) << "a cancel tells nothing";

    // The new fonts made the old layout invalid, so the cells are laid out again before one is
    // asked for.
    Layout();
    topictest::Picture drawn(300, 400);
    effects->Draw(drawn.DC(), MDrawInfo{});
    const CRect cell = Cell(effects);
    int red = 0;
    // Counts pixels of the cell that are clearly red. The limits admit softened letter edges but
    // not the white background, whose green is as high as its red.
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            red += GetRValue(drawn.At(x, y)) > 200 && GetGValue(drawn.At(x, y)) < 100;
    EXPECT_GT(red, 0) << "the face name in the row's colour";
}
