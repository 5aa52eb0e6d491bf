// The view's picture out of the window: image files by extension, a file drawn again on the
// software back-end while OpenGL runs, the clipboard's bitmap, the enabled states of the
// commands and the print font that the print dialog may change.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "common/MInternalUnits.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/AtlImage.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Prompter.h"
#include "render/Render.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/view/ViewPictureExport.h"

namespace {

// Initialised at namespace scope so the variable is set before a test creates an OpenGL context:
// Mesa reads it from the environment when it chooses its driver.
const bool kSoftwareGl = [] {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}();

// Cuts the result to what was really read, so a missing file gives an empty string and a short one
// no zero padding.
std::string Head(const std::string& path, size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), std::streamsize(bytes));
    return head.substr(0, size_t(in.gcount()));
}

// A file that cannot be loaded gives an empty list, which then fails the comparison with the
// window's pixels.
std::vector<uint32_t> FilePixels(const std::string& path)
{
    CImage image;
    if (FAILED(image.Load(hvn::win::Utf8ToWide(path).c_str())))
        return {};
    return viewtest::BitmapPixels(image, image.GetWidth(), image.GetHeight());
}

class PictureExport : public ::testing::Test {
protected:
    viewtest::ViewRig rig;
    testsupport::TempFolder temp{"pictureexport-"};
    CorvanCore::Part* part = nullptr;

    void SetUp() override
    {
        CorvanCore::Database* database = rig.app.GetDatabase();
        // The cube gives the pictures something to show, and copy and print are enabled only while
        // there is a part.
        part = new CorvanCore::Part(viewtest::CubeMesh(int32_t(StdBase::MInternalUnits::Get())));
        database->MoveItemToDataSet(database->GetActiveDataSet(), part, false);
        // The view's own passes draw the part, so the pictures compared here hold the real scene.
        rig.view->SetPasses(rig.view->OwnPasses());
    }
    void TearDown() override
    {
        // The hooks are shared by all views, and those set in the tests capture locals or the
        // fixture. They must be emptied before these are gone.
        CCorvanView::Hooks() = CorvanViewHooks{};
        hvn::win::Prompter::ClearScript();
    }
    bool Use(int type) { return rig.Use(type); }
    std::vector<uint32_t> Paint() { return rig.PaintFull(); }
    std::wstring File(const std::string& name) const { return hvn::win::Utf8ToWide(temp.File(name)); }
    // A COLORREF keeps red in its low byte while the pixels keep blue there, so the ends are
    // swapped: RGB(0, 0, 128) becomes 0x000080.
    uint32_t Background() const
    {
        const COLORREF c = rig.view->GetBackgroundColour();
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    bool Enabled(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        // Starts enabled, so a false result shows that the view's handler switched the command
        // off.
        ui.m_bEnabled = TRUE;
        EXPECT_TRUE(rig.view->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return ui.m_bEnabled != FALSE;
    }
    void Command(UINT id) { EXPECT_TRUE(rig.view->OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr)) << id; }
};

TEST_F(PictureExport, TheExtensionChoosesTheEncoderAndAnUnknownOneWritesNothing)
{
    Paint();
    const struct {
        const char* name;
        std::string magic;
    } cases[] = {{"view.png", "\x89PNG"}, {"view.JPG", "\xFF\xD8\xFF"}, {"view.bmp", "BM"}};
    // The upper-case JPG shows that the case of the extension does not matter, and the first bytes
    // prove the format actually written.
    for (const auto& c : cases) {
        EXPECT_TRUE(RenderViewImage(*rig.view, File(c.name), RGB(255, 255, 255), false)) << c.name;
        EXPECT_EQ(Head(temp.File(c.name), c.magic.size()), c.magic) << c.name;
    }
    EXPECT_FALSE(RenderViewImage(*rig.view, File("view.xyz"), RGB(255, 255, 255), false));
    EXPECT_FALSE(std::filesystem::exists(temp.File("view.xyz")));
}

TEST_F(PictureExport, UnderOpenGLTheFileIsTheWindowsPictureAndOpenGLComesBack)
{
    ASSERT_TRUE(Use(kRenderOpenGLBufferObjects));
    const std::vector<uint32_t> shown = Paint();
    int switches = 0;
    CCorvanView::Hooks().backEndChanged = [&switches](int) { ++switches; };
    ASSERT_TRUE(RenderViewImage(*rig.view, File("gl.png"), rig.view->GetBackgroundColour(), false));
    EXPECT_EQ(GetRenderBackEndType(), kRenderOpenGLBufferObjects);
    // One switch to the software back-end for the file and one back to OpenGL.
    EXPECT_EQ(switches, 2);
    const std::vector<uint32_t> file = FilePixels(temp.File("gl.png"));
    // Must stop the test on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(file.size(), shown.size());
    // The same cube over the same background; the back-ends differ on its edge pixels only.
    const uint32_t background = Background();
    int covered = 0, differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        covered += shown[i] != background;
        // Counts pixels that only one of the two pictures covers; a different shade inside the
        // cube does not count.
        differing += (shown[i] != background) != (file[i] != background);
    }
    // Guards against two blank pictures, which would agree perfectly.
    EXPECT_GT(covered, 1000);
    EXPECT_LT(differing, 2 * (viewtest::kW + viewtest::kH));

    // On the software back-end nothing switches.
    ASSERT_TRUE(Use(kRenderSoftware));
    Paint();
    switches = 0;
    ASSERT_TRUE(RenderViewImage(*rig.view, File("soft.bmp"), rig.view->GetBackgroundColour(), false));
    EXPECT_EQ(switches, 0);
    // BMP loses nothing, so here the pixels must be equal, with no allowance for edges.
    EXPECT_EQ(FilePixels(temp.File("soft.bmp")), Paint());
}

TEST_F(PictureExport, TheImageCommandSavesWhatTheWindowShows)
{
    // The error count further down reads the whole log, so it has to start empty.
    hvn::win::Prompter::ClearLog();
    const std::vector<uint32_t> shown = Paint();
    hvn::win::PromptStep save;
    save.answer = IDOK;
    save.text = File("saved.bmp");
    hvn::win::Prompter::ScriptSteps({save});
    Command(38705);
    EXPECT_EQ(FilePixels(temp.File("saved.bmp")), shown);
    // The image dialog's choice is drawn again on its background.
    CCorvanView::Hooks().askJpegExport = [this] { return std::optional(ViewImageChoice{File("white.jpg")}); };
    Command(33670);
    EXPECT_TRUE(std::filesystem::exists(temp.File("white.jpg")));
    EXPECT_FALSE(std::filesystem::exists(temp.File("white.writing.jpg"))) << "written beside, then moved over";
    const auto errors = [] {
        size_t n = 0;
        // Counts over the log since it was cleared, so the totals add up: one after the first
        // failed command, two after the second.
        for (const hvn::win::Prompt& prompt : hvn::win::Prompter::Log())
            n += prompt.kind == L"MessageBox" && (prompt.type & MB_ICONERROR);
        return n;
    };
    EXPECT_EQ(errors(), 0u);

    // A file that cannot be written is said so, by both commands.
    save.text = File("missing/saved.bmp");
    hvn::win::Prompter::ScriptSteps({save});
    Command(38705);
    EXPECT_EQ(errors(), 1u);
    CCorvanView::Hooks().askJpegExport = [this] { return std::optional(ViewImageChoice{File("missing/white.jpg")}); };
    Command(33670);
    EXPECT_EQ(errors(), 2u);
}

TEST_F(PictureExport, TheClipboardBitmapIsTheComposersPicture)
{
    const std::vector<uint32_t> shown = Paint();
    Command(33377);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle stays the clipboard's: it is not deleted here, and its pixels are read before the
    // clipboard is closed.
    auto* bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(viewtest::BitmapPixels(bitmap, viewtest::kW, viewtest::kH), shown);
    CloseClipboard();

    // Copy and print need a part; the exports do not.
    for (UINT id : {33377u, 57607u, 33670u, 38705u})
        EXPECT_TRUE(Enabled(id)) << id;
    rig.app.GetDatabase()->RemoveItem(part, false);
    EXPECT_FALSE(Enabled(33377));
    EXPECT_FALSE(Enabled(57607));
    EXPECT_TRUE(Enabled(33670));
    EXPECT_TRUE(Enabled(38705));
}

TEST_F(PictureExport, ThePrintDialogRunsOnSoftwareAndKeepsItsFont)
{
    ASSERT_TRUE(Use(kRenderOpenGLBufferObjects));
    std::vector<int> typesInDialog;
    std::vector<LONG> heightsSeen;
    // Stands in for the dialog: notes the back-end and the font height it was given, then changes
    // the font as a user would.
    CCorvanView::Hooks().runPrintDialog = [&](CCorvanView&, LOGFONTW& font) {
        typesInDialog.push_back(GetRenderBackEndType());
        heightsSeen.push_back(font.lfHeight);
        font.lfHeight = -27;
        std::wcscpy(font.lfFaceName, L"Caf\u00e9");
    };
    Command(57607);
    EXPECT_EQ(GetRenderBackEndType(), kRenderOpenGLBufferObjects);
    // The next print starts from the font the dialog left.
    Command(57607);
    EXPECT_EQ(typesInDialog, (std::vector<int>{kRenderSoftware, kRenderSoftware}));
    ASSERT_EQ(heightsSeen.size(), 2u);
    // Only the second height is known: the first is whatever the font held before, the second is
    // what the first dialog left.
    EXPECT_EQ(heightsSeen[1], -27);
    EXPECT_STREQ(PrintFont().lfFaceName, L"Caf\u00e9");

    // A dialog that fails on its way out still gives OpenGL back.
    CCorvanView::Hooks().runPrintDialog = [](CCorvanView&, LOGFONTW&) { throw std::runtime_error("printer gone"); };
    // The dispatch abandons the failed command and tells the user why.
    hvn::win::Prompter::ClearLog();
    Command(57607);
    const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back().text.find(L"printer gone"), std::wstring::npos) << asked.back().text;
    // The back-end is restored on the way out of an exception as well, not only after a normal
    // return.
    EXPECT_EQ(GetRenderBackEndType(), kRenderOpenGLBufferObjects);
}

TEST_F(PictureExport, FromTheScreenTheFileIsWhatTheWindowShowsAfterTheSettlingPause)
{
    // Lets the pause pass in virtual time, which GetTickCount reads.
    hvn::win::VirtualClockScope clock;
    const std::vector<uint32_t> shown = Paint();
    const DWORD before = GetTickCount();
    ASSERT_TRUE(RenderViewImage(*rig.view, File("screen.png"), RGB(255, 255, 255), true));
    // The unsigned difference stays right even if the tick count wraps round to zero in between.
    EXPECT_GE(GetTickCount() - before, 400u);
    // White was passed as the background, yet the file equals the window: taken from the screen,
    // the picture keeps the colours shown.
    EXPECT_EQ(FilePixels(temp.File("screen.png")), shown);
}

} // namespace
