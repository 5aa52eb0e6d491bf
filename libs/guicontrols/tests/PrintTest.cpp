// Print settings and print surfaces: defaults, the settings in the registry, the paper turned
// with its margins and a new printer context, unit conversions of Windows and DICOM printers,
// the page selection, copies that own their own handles, and page bitmaps drawn onto a
// printer and onto a preview in halftone, colour and grey; the preview of a page with its
// paper, margins and red cross.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "GuiTestSupport.h"
#include "base/settings/MRegKey.h"
#include "guicontrols/printing/MCtrlPrintPreview.h"
#include "guicontrols/printing/MPrint.h"
#include "guicontrols/printing/MPrintInfo.h"
#include "guicontrols/printing/MPrintSurface.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/Printing.h"

namespace {

constexpr wchar_t kPrinter[] = L"Test Printer";
// The tests read and write raw values here, so this path has to match the key that MPrintInfo's
// Save and Load use.
constexpr wchar_t kKey[] = L"SOFTWARE\\Harrowgrove\\Printing";

// Gives each test its own registry folder and two installed test printers. A test calls OnPrinter
// to attach a job to one of them and Key to look at the stored values directly.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before the registry is pointed at it.
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        // A small portrait page at 60 dpi, and one at 600 dpi for the conversions.
        hvn::win::InstallPrinterForTesting(kPrinter, 100, 140, 60);
        hvn::win::InstallPrinterForTesting(L"Fine", 20, 30, 600);
    }
    void TearDown() override
    {
        // Installed printers and the registry folder are set through free functions, not held by
        // the fixture, so they are reset here or they would carry over into the next test.
        hvn::win::RemovePrintersForTesting();
        hvn::win::SetRegistryFolder("");
    }
    // The job set up on a printer as the printer dialog hands it over.
    static void OnPrinter(MPrintInfo& info, const wchar_t* device, short orientation = DMORIENT_PORTRAIT,
                          short colour = DMCOLOR_MONOCHROME)
    {
        // The job takes over both global blocks; the test never frees them.
        info.SetDevNames(hvn::win::CreateDevNames(L"winspool", device, L"LPT1:"));
        info.SetDevMode(hvn::win::CreateDevMode(device, orientation, DMPAPER_A4, colour));
        // The device mode is locked only while CreateDCW reads it. The pointer must not be used
        // after the unlock below, and the lock count has to return to zero so that the block can
        // be moved or freed later.
        const auto* mode = static_cast<const DEVMODEW*>(GlobalLock(info.GetDevMode()));
        info.SetPrinterDC(CreateDCW(L"winspool", device, nullptr, mode));
        GlobalUnlock(info.GetDevMode());
    }
    static MRegKey Key() { return MRegKey(kKey, MRegKey(HKEY_CURRENT_USER, 0)); }

    testsupport::TempFolder m_folder{"print-test-"};
};

// Fills its whole page blue and remembers what it was asked.
class BluePage : public MPrint {
public:
    int drawn = 0;
    // Starts at a number no test selects, so a page of 2 afterwards can only have come from
    // DrawPage.
    unsigned long page = 99;
    void DrawPage(MPrintInfo& info) override
    {
        ++drawn;
        page = info.GetCurrentPage();
        const CSize size = info.GetPageSize();
        // The fill is given in page units from the origin. Scaling to pixels and keeping clear of
        // the margins are left to the mapping of the target context.
        const RECT all{0, 0, size.cx, size.cy};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(info.GetTargetDC(), &all, blue);
        DeleteObject(blue);
    }
};

// Hosts the preview control in a real parent window. No printer is installed here: the page size
// and margins are set by hand, and the control works from those alone.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
        m_settings.SetPageSize(CSize(4960, 7016)); // A4 at 600 dpi
        m_settings.SetPaperMargins(CRect(600, 600, 600, 600));
        m_settings.SetCurrentPage(2);
        ASSERT_TRUE(m_preview.Create(CRect(0, 0, 400, 300), &m_parent, 31));
    }
    void TearDown() override
    {
        // The child goes before its parent, and the pump then clears messages still queued for
        // either, so none reach the next test.
        m_preview.DestroyWindow();
        m_parent.DestroyWindow();
        guitest::PumpMessages();
    }
    // Reads the control's off-screen picture, not the window. There is no picture until the first
    // rebuild, so Update has to run before this is called.
    COLORREF At(int x, int y) { return m_preview.GetPicture()->GetDC()->GetPixel(x, y); }
    // Counts exact colour matches. The right and bottom edges are excluded, as usual for a RECT.
    int Count(const RECT& r, COLORREF colour)
    {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += At(int(x), int(y)) == colour ? 1 : 0;
        return n;
    }

    CWnd m_parent;
    MPrintInfo m_settings;
    BluePage m_document;
    // Built from the two members above, so it must stay declared after them. It works on the same
    // settings object, not a snapshot: tests change m_settings after Create and see the effect at
    // the next Update.
    MCtrlPrintPreview m_preview{m_settings, m_document};
};

constexpr COLORREF kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

} // namespace

TEST_F(PrintTest, AFreshJobHasTheDefaults)
{
    MPrintInfo info;
    EXPECT_EQ(info.GetResolution(), 0.5f);
    EXPECT_EQ(info.GetLogicalUnits(), 400);
    EXPECT_TRUE(info.GetUseHalftoning());
    EXPECT_TRUE(info.GetUseWhiteBackground());
    EXPECT_EQ(info.GetPrinterKind(), MPrintInfo::ePrinterKindWindows);
    EXPECT_EQ(info.GetNumberOfPages(), 0u);
    // Without a device mode there is no orientation to report, hence -1.
    EXPECT_EQ(info.GetPageOrientation(), -1);
    EXPECT_EQ(info.GetPageSize(), CSize(0, 0));
    EXPECT_EQ(info.GetPrinterDC(), nullptr);
    EXPECT_EQ(info.ConvertMmToPointsInX(100), 0u) << "no printer, no points";
}

TEST_F(PrintTest, SettingsSurviveTheRegistryAndOddTextsAreReadByTheirRules)
{
    MPrintInfo saved;
    OnPrinter(saved, kPrinter);
    saved.SetPaperMargins(CRect(1, 2, 3, 4));
    saved.SetResolution(0.75f);
    saved.SetUseHalftoning(false);
    saved.SetUseWhiteBackground(false);
    EXPECT_TRUE(saved.Save());
    std::wstring text;
    ASSERT_TRUE(Key().GetRegStr(L"Resolution", text));
    // The value is stored as text with six decimals. 0.75 has an exact binary form, so the
    // comparison after loading can be exact too.
    EXPECT_EQ(text, L"0.750000");
    ASSERT_TRUE(Key().GetRegStr(L"Margins", text));
    EXPECT_EQ(text, L"1 2 3 4");
    ASSERT_TRUE(Key().GetRegStr(L"Device Name", text));
    EXPECT_EQ(text, kPrinter);

    MPrintInfo loaded;
    OnPrinter(loaded, kPrinter);
    // The block is changed to Letter first, so finding A4 after Load proves that the saved device
    // mode replaced the one set up here.
    static_cast<DEVMODEW*>(GlobalLock(loaded.GetDevMode()))->dmPaperSize = DMPAPER_LETTER;
    GlobalUnlock(loaded.GetDevMode());
    EXPECT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GetPaperMargins(), CRect(1, 2, 3, 4));
    EXPECT_EQ(loaded.GetResolution(), 0.75f);
    EXPECT_FALSE(loaded.GetUseHalftoning());
    EXPECT_FALSE(loaded.GetUseWhiteBackground());
    EXPECT_EQ(loaded.GetDeviceName(), kPrinter);
    EXPECT_EQ(static_cast<const DEVMODEW*>(GlobalLock(loaded.GetDevMode()))->dmPaperSize, DMPAPER_A4);
    GlobalUnlock(loaded.GetDevMode());

    // Margins are four whole numbers that leave the page (when known) a printable area,
    // else none; a quality that does not read as a positive number is 0.25.
    struct Case {
        // Margins are in the order left, top, right, bottom. On a 100 x 100 page, 50 + 49 and 60 +
        // 39 both leave one point and are kept; 50 + 50 or 60 + 40 leaves nothing, and then all
        // four become 0. A page of 0 x 0 counts as unknown and skips that check. Text after the
        // fourth number is ignored, while a negative or overlarge number discards the whole set.
        const wchar_t* margins;
        const wchar_t* resolution;
        CSize page;
        CRect expectedMargins;
        float expectedResolution;
    } cases[] = {
        {L"10 20", L"", {0, 0}, CRect(0, 0, 0, 0), 0.25f},
        {L"  ", L"abc", {0, 0}, CRect(0, 0, 0, 0), 0.25f},
        {L"5 x 7", L"  ", {0, 0}, CRect(0, 0, 0, 0), 0.25f},
        {L"-1 -2 -3 -4 9", L"2.5", {0, 0}, CRect(0, 0, 0, 0), 2.5f},
        {L"7 8 9 10 and more", L"0", {0, 0}, CRect(7, 8, 9, 10), 0.25f},
        {L"99999999999 0 0 0", L"-1", {0, 0}, CRect(0, 0, 0, 0), 0.25f},
        {L"50 60 49 39", L"0.125", {100, 100}, CRect(50, 60, 49, 39), 0.125f},
        {L"50 60 50 39", L"1", {100, 100}, CRect(0, 0, 0, 0), 1.0f},
        {L"50 60 49 40", L"1", {100, 100}, CRect(0, 0, 0, 0), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page.cx);
        Key().SetRegStr(L"Margins", c.margins);
        Key().SetRegStr(L"Resolution", c.resolution);
        MPrintInfo info;
        info.SetPageSize(c.page);
        // Margins and resolution start away from both the defaults and the fallbacks, so a Load
        // that left them untouched would show.
        info.SetPaperMargins(CRect(1, 2, 3, 4));
        info.SetResolution(0.75f);
        info.Load();
        EXPECT_EQ(info.GetPaperMargins(), c.expectedMargins) << c.margins;
        EXPECT_EQ(info.GetResolution(), c.expectedResolution) << c.resolution;
    }
    // A value of another type counts as missing.
    Key().DeleteValue(L"Resolution");
    Key().SetRegDWORD(L"Resolution", 3);
    MPrintInfo info;
    info.Load();
    // A missing value yields the default of 0.5, unlike text that is present but unreadable, which
    // yields 0.25.
    EXPECT_EQ(info.GetResolution(), 0.5f);
}

TEST_F(PrintTest, TurningThePaperTurnsTheMarginsAndMakesANewPrinterContext)
{
    MPrintInfo info;
    OnPrinter(info, kPrinter);
    // OnPrinter sets no page size; it is taken from the printer context when that is handed over.
    EXPECT_EQ(info.GetPageSize(), CSize(100, 140));
    info.SetPaperMargins(CRect(10, 20, 30, 40));
    info.SetPageOrientation(DMORIENT_LANDSCAPE);
    EXPECT_EQ(info.GetPageOrientation(), DMORIENT_LANDSCAPE);
    // Left trades places with top and right with bottom: 10, 20, 30, 40 becomes 20, 10, 40, 30.
    EXPECT_EQ(info.GetPaperMargins(), CRect(20, 10, 40, 30));
    EXPECT_EQ(info.GetPageSize(), CSize(140, 100)) << "the new context's page";
    ASSERT_NE(info.GetPrinterDC(), nullptr);
    EXPECT_EQ(GetDeviceCaps(info.GetPrinterDC(), PHYSICALWIDTH), 140);
    // The same orientation again: the margins stay, the context is made anew all the same.
    info.SetPageSize(CSize(1, 1));
    // The page size was spoiled with 1 x 1 just before, so 140 x 100 can only come back by being
    // read from a new context.
    info.SetPageOrientation(DMORIENT_LANDSCAPE);
    EXPECT_EQ(info.GetPaperMargins(), CRect(20, 10, 40, 30));
    EXPECT_EQ(info.GetPageSize(), CSize(140, 100));
    CRect minimum;
    info.GetMinMargins(minimum);
    EXPECT_EQ(minimum, CRect(0, 0, 0, 0));
}

TEST_F(PrintTest, UnitsConvertForWindowsAndDicomPrinters)
{
    MPrintInfo info;
    OnPrinter(info, L"Fine");
    // 100 mm / 25.4 * 600 dpi is 2362.2, cut to whole points. The next line takes exactly one
    // inch, which gives the 600 itself.
    EXPECT_EQ(info.ConvertMmToPointsInX(100), 2362u);
    EXPECT_EQ(info.ConvertMmToPointsInY(25.4f), 600u);
    EXPECT_NEAR(info.ConvertPointsToMmInX(600), 25.4f, 1e-4);
    EXPECT_EQ(info.GetBitsPixel(), 24);

    MPrintInfo film;
    film.SetPrinterKind(MPrintInfo::ePrinterKindDicom);
    EXPECT_EQ(film.ConvertMmToPointsInX(10), 0u) << "no frame yet: 0, not a division by zero";
    EXPECT_EQ(film.ConvertPointsToMmInY(10), 0.0f);
    // A DICOM printer has no device context to ask. Its scale is the frame size in millimetres
    // against the frame resolution in points, here 350 mm to 2048 points, so 1024 points are 175
    // mm. The frame is square, so one resolution gives both sides of the page.
    film.SetDicomFrameSize(350);
    film.SetDicomFrameResolution(2048);
    EXPECT_EQ(film.GetPageSize(), CSize(2048, 2048));
    EXPECT_EQ(film.GetBitsPixel(), 8);
    EXPECT_EQ(film.GetNumColors(), 256);
    EXPECT_EQ(film.ConvertMmToPointsInX(350), 2048u);
    EXPECT_NEAR(film.ConvertPointsToMmInX(1024), 175.0f, 1e-3);
    EXPECT_FALSE(film.IsPrinterColored());
    film.SetDicomSupportsColor(true);
    EXPECT_TRUE(film.IsPrinterColored());
    // A Windows printer's colour is its device mode's.
    MPrintInfo colour;
    OnPrinter(colour, kPrinter, DMORIENT_PORTRAIT, DMCOLOR_COLOR);
    EXPECT_TRUE(colour.IsPrinterColored());
    // The first job was set up with OnPrinter's default, monochrome, although its context reports
    // 24 bits per pixel: colour depth does not decide this.
    EXPECT_FALSE(info.IsPrinterColored());
}

TEST_F(PrintTest, PagesAreSelectedAsASet)
{
    MPrintInfo info;
    // The pages arrive out of order and 5 comes twice; neither may matter.
    for (unsigned long page : {5ul, 2ul, 9ul, 5ul})
        info.SelectPage(page);
    // Runs past the highest selected page, so neighbours on both sides of each one are checked as
    // well.
    for (unsigned long page = 0; page < 11; ++page)
        EXPECT_EQ(info.IsPageSelected(page), page == 2 || page == 5 || page == 9) << page;
    info.DeselectAllPages();
    // SelectAllPages works from the page count, so that is set first. Pages count from 0: three
    // pages are 0, 1 and 2.
    info.SetNumberOfPages(3);
    info.SelectAllPages();
    EXPECT_TRUE(info.IsPageSelected(0) && info.IsPageSelected(1) && info.IsPageSelected(2));
    EXPECT_FALSE(info.IsPageSelected(3));
}

TEST_F(PrintTest, CopiesOwnTheirHandlesAndReplacedBlocksAreFreed)
{
    // Kept on the heap so that it can be destroyed while the copy lives on.
    auto original = std::make_unique<MPrintInfo>();
    OnPrinter(*original, kPrinter);
    original->SetNumberOfPages(4);
    original->SelectPage(1);
    // With the target equal to the printer context, a plain copy of the handle would leave the
    // copy drawing on a context owned by the original.
    original->SetTargetDC(original->GetPrinterDC());
    MPrintInfo copy;
    copy = *original;
    EXPECT_NE(copy.GetDevNames(), original->GetDevNames());
    EXPECT_NE(copy.GetDevMode(), original->GetDevMode());
    EXPECT_NE(copy.GetPrinterDC(), nullptr);
    EXPECT_NE(copy.GetPrinterDC(), original->GetPrinterDC());
    EXPECT_EQ(copy.GetTargetDC(), copy.GetPrinterDC()) << "the target follows the copy's own printer";
    // Assignment carries over the printer setup but not the page count or the selection.
    EXPECT_EQ(copy.GetNumberOfPages(), 0u);
    EXPECT_FALSE(copy.IsPageSelected(1));
    original.reset();
    EXPECT_EQ(copy.GetPageOrientation(), DMORIENT_PORTRAIT) << "the copy's blocks outlive the original";
    EXPECT_EQ(GetDeviceCaps(copy.GetPrinterDC(), PHYSICALWIDTH), 100);

    // Only the handle's value is kept, to ask about it after the block has been replaced.
    // GlobalSize reports 0 for a handle that is no longer valid.
    const HGLOBAL first = copy.GetDevNames();
    copy.SetDevNames(hvn::win::CreateDevNames(L"winspool", L"Other", L""));
    EXPECT_EQ(GlobalSize(first), SIZE_T(0)) << "the replaced block is freed";
}

TEST_F(PrintTest, SurfacesMapMillimetresOntoTheirBitmap)
{
    MPrintInfo info;
    OnPrinter(info, kPrinter); // 60 dpi: 100 mm are 236 points
    info.SetTargetDC(info.GetPrinterDC());
    info.SetResolution(0.5f);
    MPrintSurface surface(&info);
    EXPECT_EQ(surface.GetDC(), nullptr);
    ASSERT_TRUE(surface.Create(CSize(100, 140)));
    // The bitmap is the page times the resolution: 100 * 0.5 by 140 * 0.5.
    EXPECT_EQ(surface.GetHeader().biWidth, 50);
    EXPECT_EQ(surface.GetHeader().biHeight, 70);
    EXPECT_EQ(surface.GetHeader().biBitCount, 24);
    // 100 mm make 400 logical units, so 100 page points are 400 * 100 / 236 units wide.
    SIZE window{};
    GetWindowExtEx(surface.GetDC(), &window);
    // 400 * 100 / 236 is 169.5 and 400 * 140 / 236 is 237.3; both are cut to whole units.
    EXPECT_EQ(window.cx, 169);
    EXPECT_EQ(window.cy, 237);
    // A square of half the logical width covers half the bitmap's width.
    const RECT half{0, 0, 169 / 2, 169 / 2};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(surface.GetDC(), &half, red);
    DeleteObject(red);
    // Rows are padded to four bytes: 50 pixels of three bytes are 150, rounded up to 152. Bytes
    // run blue, green, red, so top[2] is red and top[1] green.
    const BYTE* top = surface.GetBits() + size_t(69) * ((50 * 3 + 3) / 4 * 4); // bottom-up: the last row is the top
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(top[1], 0);
    // Green tells red (0) from white (255), where the red byte is 255 in both. The edge lies at 84
    // of 169 units over 50 pixels, about 24.9, so pixels 24 and 26 are checked and 25, which hangs
    // on rounding, is left out.
    EXPECT_EQ(top[24 * 3 + 1], 0);
    EXPECT_EQ(top[26 * 3 + 1], 255) << "white beyond half the width";

    surface.Destroy();
    EXPECT_EQ(surface.GetDC(), nullptr);
    EXPECT_EQ(surface.GetHeader().biWidth, 0);
    surface.Destroy(); // safe twice
    // One empty side is enough to refuse the surface.
    EXPECT_FALSE(surface.Create(CSize(0, 10)));
    MPrintInfo none;
    MPrintSurface nowhere(&none);
    EXPECT_FALSE(nowhere.Create(CSize(100, 100))) << "no printer to measure millimetres";
}

TEST_F(PrintTest, APreviewSurfaceIsCappedAtWhatItsTargetShows)
{
    MPrintInfo info;
    OnPrinter(info, kPrinter);
    guitest::Raster preview(400, 300, RGB(9, 9, 9));
    // The mapping mode comes first, because GDI ignores extents set while a fixed mode such as
    // MM_TEXT is selected.
    SetMapMode(preview.Hdc(), MM_ANISOTROPIC);
    SetWindowExtEx(preview.Hdc(), 4000, 3000, nullptr);
    SetViewportExtEx(preview.Hdc(), 400, 300, nullptr);
    info.SetTargetDC(preview.Hdc());
    MPrintSurface surface(&info);
    // The default resolution of 0.5 would ask for 2000 x 1500 pixels. The target shows 4000 x 3000
    // units on 400 x 300 pixels, so the smaller size wins.
    ASSERT_TRUE(surface.Create(CSize(4000, 3000)));
    EXPECT_EQ(surface.GetHeader().biWidth, 400);
    EXPECT_EQ(surface.GetHeader().biHeight, 300);
    // On the printer itself the resolution alone decides.
    info.SetTargetDC(info.GetPrinterDC());
    // Create is called on a surface that already holds a bitmap; the new one takes its place
    // without a Destroy in between.
    ASSERT_TRUE(surface.Create(CSize(4000, 3000)));
    EXPECT_EQ(surface.GetHeader().biWidth, 2000);
}

TEST_F(PrintTest, PreviewsShowHalftoneColourOrGrey)
{
    guitest::Raster target(40, 40, RGB(9, 9, 9));
    struct Case {
        // Halftoning is looked at before colour: with it on, a monochrome printer still shows red,
        // and with it off the device mode chooses between colour and grey.
        bool halftone;
        short colour;
        COLORREF expected;
    } cases[] = {
        {false, DMCOLOR_MONOCHROME, RGB(76, 76, 76)}, // (30 * 255) / 100
        {false, DMCOLOR_COLOR, RGB(255, 0, 0)},
        {true, DMCOLOR_MONOCHROME, RGB(255, 0, 0)}, // the halftone palette holds pure red
    };
    for (const Case& c : cases) {
        MPrintInfo info;
        OnPrinter(info, kPrinter, DMORIENT_PORTRAIT, c.colour);
        info.SetUseHalftoning(c.halftone);
        info.SetTargetDC(target.Hdc());
        MPrintSurface surface(&info);
        ASSERT_TRUE(surface.Create(CSize(40, 40)));
        // Far larger than the logical window of this small page, so GDI clips it and the whole
        // bitmap turns red whatever the mapping.
        const RECT all{0, 0, 10000, 10000};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(surface.GetDC(), &all, red);
        DeleteObject(red);
        // Covers pixels 10 to 29 of the 40 x 40 target. All cases share that target, so each one
        // has to paint over the result of the last.
        surface.Draw(CRect(10, 10, 30, 30));
        EXPECT_EQ(target.At(20, 20), c.expected) << c.halftone << " " << c.colour;
        EXPECT_EQ(target.At(5, 5), RGB(9, 9, 9)) << "outside the rectangle";
    }
    // A colour the palette lacks comes out as its nearest entry on the printer too.
    MPrintInfo info;
    OnPrinter(info, kPrinter);
    info.SetTargetDC(info.GetPrinterDC());
    MPrintSurface surface(&info);
    ASSERT_TRUE(surface.Create(CSize(20, 20)));
    const RECT all{0, 0, 10000, 10000};
    HBRUSH orange = CreateSolidBrush(RGB(250, 100, 10));
    FillRect(surface.GetDC(), &all, orange);
    DeleteObject(orange);
    surface.Draw(CRect(0, 0, 20, 20));
    // Halftoning is on by default, so the colour goes through the palette: 250, 100, 10 moves to
    // 255, 102, 0.
    EXPECT_EQ(GetPixel(info.GetPrinterDC(), 10, 10), RGB(255, 102, 0));
}

TEST_F(PreviewTest, AnA4PageFitsItsAreaWithItsMarginsInside)
{
    EXPECT_EQ(m_preview.GetPicture(), nullptr) << "nothing before the first rebuild";
    m_preview.Update();
    ASSERT_NE(m_preview.GetPicture(), nullptr);
    EXPECT_EQ(m_document.drawn, 1);
    EXPECT_EQ(m_document.page, 2u);
    // The area is 380 x 275 from (10, 15): the paper is 275 high and 194 wide, centred.
    const int left = 10 + 190 - 97, right = left + 194, top = 15, bottom = 290;
    // 275 * 4960 / 7016 gives the width of 194, so left is 103 and right 297. Right and bottom lie
    // one past the paper, which is why the far outlines are looked up at right - 1 and bottom - 1.
    EXPECT_EQ(At(left, 150), kBlack);
    EXPECT_NE(At(left - 1, 150), kBlack);
    EXPECT_EQ(At(right - 1, 150), kBlack);
    EXPECT_EQ(At(150, top), kBlack);
    EXPECT_EQ(At(150, bottom - 1), kBlack);
    // 600 page units are 23 pixels: white margin, then the page, up to the guides.
    EXPECT_EQ(At(left + 10, 150), kWhite);
    // The margin is 600 * 194 / 4960, or 23 pixels, so 10 pixels in is still margin and 30 is
    // already page.
    EXPECT_EQ(At(left + 30, 150), kBlue);
    EXPECT_EQ(At(right - 30, 150), kBlue);
    EXPECT_EQ(At(right - 10, 150), kWhite);
    EXPECT_EQ(Count(RECT{0, 0, left + 20, 300}, kBlue), 0) << "the page stays inside its left margin";
    // Looks at the single pixel column where the left guide runs. The line is dotted, so grey
    // pixels are counted rather than one chosen point being tested.
    EXPECT_GT(Count(RECT{left + 23, top + 1, left + 24, bottom - 1}, RGB(128, 128, 128)), 20) << "a dotted guide";
    // The group frame of the caption along the control's edge.
    EXPECT_EQ(At(0, 150), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(PreviewTest, MarginsThatLeaveNothingShowARedCross)
{
    // 3000 + 3000 is more than the page width of 4960, so no printable width remains and the
    // document is not asked to draw.
    m_settings.SetPaperMargins(CRect(3000, 600, 3000, 600));
    m_preview.Update();
    EXPECT_EQ(m_document.drawn, 0);
    // The paper still spans 275 rows from 15, which puts its middle at row 152; column 200 is the
    // centre of the area.
    EXPECT_EQ(At(200, 152), RGB(255, 64, 64)) << "the cross through the paper's centre";
    EXPECT_EQ(Count(RECT{0, 0, 400, 300}, kBlue), 0);
}

TEST_F(PreviewTest, APageWithoutSizeShowsTheEmptyPaper)
{
    m_settings.SetPageSize(CSize(0, 0));
    m_preview.Update();
    EXPECT_EQ(m_document.drawn, 0);
    // With no proportions to keep, the paper takes the whole area, so its outline sits at column
    // 10 instead of 103.
    EXPECT_EQ(At(10, 150), kBlack);
    EXPECT_EQ(At(200, 150), kWhite);
}

TEST_F(PreviewTest, ResizingRebuildsOnlyWithPagesAndUpdateLeavesThePaintToTheCaller)
{
    m_preview.Update();
    // Kept to compare identity: the same pointer and the old width of 400 after a resize show that
    // nothing was rebuilt.
    WDC* first = m_preview.GetPicture();
    m_preview.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(m_preview.GetPicture(), first) << "no pages: the old picture stays";
    EXPECT_EQ(first->GetWidth(), 400);
    m_settings.SetNumberOfPages(1);
    m_preview.SetWindowPos(nullptr, 0, 0, 320, 220, SWP_NOMOVE | SWP_NOZORDER);
    // The picture is fetched again instead of using the earlier pointer, since a rebuild may
    // replace the object.
    ASSERT_NE(m_preview.GetPicture(), nullptr);
    EXPECT_EQ(m_preview.GetPicture()->GetWidth(), 320);
    // Finishes all painting still owed from the resizes, so an update region found below could
    // only come from the Update call.
    guitest::PumpMessages();
    m_preview.UpdateWindow();
    m_preview.Update();
    RECT dirty{};
    // GetUpdateRect returns FALSE when nothing is waiting to be painted. Update renews the picture
    // only; a caller that wants it on screen has to invalidate the window itself.
    EXPECT_FALSE(GetUpdateRect(m_preview.m_hWnd, &dirty, FALSE));
}
