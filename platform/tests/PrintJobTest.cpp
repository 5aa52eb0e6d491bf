// Print jobs on printer contexts: pages to the sink, the outputs of configured printers
// (PDF, PostScript, PNG pages, the CUPS command), the default printer, and the print and
// page-setup dialogs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/dialogs/PrintDialogs.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/Printing.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"

namespace {

// Process that is finished from the start: it reports exit code 0 and each wait succeeds at once,
// so a print job that waits for its launched program never blocks a test.
struct EndedProcess : hvn::win::IProcess {
    DWORD Id() const override { return 77; }
    bool Ended(DWORD& code) override
    {
        code = 0;
        return true;
    }
    bool Wait(DWORD) override { return true; }
    bool Terminate(UINT) override { return true; }
};

// Stands in for starting programs: it keeps a copy of each request and hands back an EndedProcess.
// A test installs it by pointer and reads the requests after printing; TearDown takes it out
// again.
struct RecordingLauncher : hvn::win::ILauncher {
    std::vector<hvn::win::LaunchRequest> requests;
    std::string firstBytes;
    bool Launch(const hvn::win::LaunchRequest& r, std::shared_ptr<hvn::win::IProcess>& p, DWORD&) override
    {
        // Stored before anything is read, so a test can check the arguments even if the file
        // cannot be opened.
        requests.push_back(r);
        // The file still exists while lp runs.
        std::ifstream file(r.arguments.back(), std::ios::binary);
        // Five zero bytes give read() its room. If the file is missing or shorter, zeros remain
        // and the comparison with "%PDF-" fails.
        firstBytes.assign(5, '\0');
        file.read(firstBytes.data(), 5);
        p = std::make_shared<EndedProcess>();
        return true;
    }
};

// First n bytes of a file, or an empty string when it is missing or shorter than n: a short read
// sets the stream's fail bit, which the return line tests. A truncated output thus never matches a
// signature by accident.
std::string Head(const std::string& path, size_t n)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes(n, '\0');
    file.read(bytes.data(), std::streamsize(n));
    return file ? bytes : std::string();
}

class PrintJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration folder is moved to this test's own temporary folder, so the printers
        // come from what Configure writes there and not from the user's settings.
        const char* old = std::getenv("CORVAN_CONFIG_DIR");
        // An unset variable and an empty one are both kept as "", and TearDown unsets the variable
        // in both cases.
        m_saved = old ? old : "";
        ::setenv("CORVAN_CONFIG_DIR", m_folder.Path().c_str(), 1);
        hvn::win::RemovePrintersForTesting();
    }
    void TearDown() override
    {
        // A sink set by a test captures that test's local vector by reference, so it has to be
        // gone before a later test prints.
        hvn::win::SetPageSink({});
        hvn::win::RemovePrintersForTesting();
        hvn::win::SetLauncherForTesting(nullptr);
        hvn::win::Prompter::ClearScript();
        if (m_saved.empty())
            ::unsetenv("CORVAN_CONFIG_DIR");
        else
            ::setenv("CORVAN_CONFIG_DIR", m_saved.c_str(), 1);
    }
    // Writes printers.ini in the folder SetUp made current; call it before a printer is looked up.
    // The unnamed stream closes at the end of the statement, so the text is on disk when the
    // method returns.
    void Configure(const std::string& text)
    {
        std::ofstream(m_folder.File("printers.ini")) << text;
    }
    // One page with a red square at (10, 10) on the printer named.
    int PrintOnePage(const wchar_t* device, const wchar_t* output = nullptr)
    {
        // Runs one complete job in the order a context demands: StartDocW, StartPage, drawing,
        // EndPage, EndDoc. The steps use EXPECT, not ASSERT, because ASSERT cannot be used in a
        // method that returns a value.
        HDC dc = CreateDCW(L"winspool", device, nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        if (!dc)
            return SP_ERROR;
        // With a null output the printer's configured target is used; a path here replaces it for
        // this document.
        DOCINFOW info{int(sizeof(DOCINFOW)), L"Page", output, nullptr, 0};
        EXPECT_GT(StartDocW(dc, &info), 0);
        EXPECT_GT(StartPage(dc), 0);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Right and bottom are exclusive, so pixels 10 to 19 turn red in both directions.
        const RECT square{10, 10, 20, 20};
        FillRect(dc, &square, red);
        // The brush was passed to FillRect and never selected into the context, so it can be
        // deleted before the page ends.
        DeleteObject(red);
        EXPECT_GT(EndPage(dc), 0);
        // Kept until the context is deleted, because this is what the tests compare: 1 for a
        // delivered document, SP_ERROR when its output could not be written.
        const int ended = EndDoc(dc);
        DeleteDC(dc);
        return ended;
    }

    // Holds printers.ini and the output files of one test.
    testsupport::TempFolder m_folder{"print-job-"};
    std::string m_saved;
};

TEST_F(PrintJob, EndedPagesReachTheSinkAsDrawnAndTheNextPageStartsWhite)
{
    // The page is 40 pixels wide and 60 high at 72 dpi, and the sink must report the same numbers.
    hvn::win::InstallPrinterForTesting(L"Sheet", 40, 60, 72);
    std::vector<hvn::win::PrintedPage> pages;
    // The page is copied, so its pixels can be examined after the job and its context are gone.
    hvn::win::SetPageSink([&](const hvn::win::PrintedPage& page) { pages.push_back(page); });
    ASSERT_EQ(PrintOnePage(L"Sheet"), 1);
    ASSERT_EQ(pages.size(), 1u);
    const hvn::win::PrintedPage& page = pages[0];
    EXPECT_EQ(page.device, L"Sheet");
    EXPECT_EQ(page.document, L"Page");
    EXPECT_EQ(page.width, 40);
    EXPECT_EQ(page.height, 60);
    EXPECT_EQ(page.dpi, 72);
    // Rows run from the top, 40 pixels each: index 12 * 40 + 12 = 492 is pixel (12, 12), inside
    // the square. The value is 0xRRGGBB, the reverse of a COLORREF, where red would be 0x0000FF.
    EXPECT_EQ(page.pixels[size_t(12) * 40 + 12], 0xFF0000u);
    EXPECT_EQ(page.pixels[0], 0xFFFFFFu);

    // Out of order calls are refused and a second document waits for the first.
    HDC dc = CreateDCW(nullptr, L"Sheet", nullptr, nullptr);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DOCINFOW info{int(sizeof(DOCINFOW)), L"Two", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
    // Aborting drops the document, which had no ended page, so the sink's count below stays at 1.
    EXPECT_EQ(AbortDoc(dc), 1);
    DeleteDC(dc);
    EXPECT_EQ(pages.size(), 1u);
    // A memory context is no printer, so even a valid document description is refused.
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(StartDocW(memory, &info), SP_ERROR);
    DeleteDC(memory);
}

TEST_F(PrintJob, ConfiguredPrintersWriteTheirOutput)
{
    const std::string pdf = m_folder.File("out/page.pdf"), ps = m_folder.File("page.ps"),
                      pictures = m_folder.File("pages");
    std::filesystem::create_directories(m_folder.File("out"));
    // Five sections, of which three have both a known kind and a target. "fax" is no known kind
    // and the last section names no path, so those two must drop out without disturbing the
    // others.
    Configure("# printers\n[Pdf]\ndpi = 30\noutput = pdf " + pdf + "\n[Post]\ndpi = 50\nwidth = 100\nheight = 120\n"
              "output = ps " + ps + "\ndefault = 1\n[Pictures]\ndpi = 30\noutput = png " + pictures +
              "\n[Broken]\noutput = fax 123\n[NoTarget]\noutput = pdf\n");
    const std::vector<hvn::win::ConfiguredPrinter> printers = hvn::win::ConfiguredPrinters();
    ASSERT_EQ(printers.size(), 3u) << "a printer without a usable output is not offered";
    // No size is given for this printer, so the sheet is 210 x 297 mm: 210 / 25.4 * 30 = 248.03
    // gives 248, and 297 / 25.4 * 30 = 350.8 rounds to 351.
    EXPECT_EQ(printers[0].width, 248); // A4 at 30 dpi
    EXPECT_EQ(printers[0].height, 351);
    // "default = 1" decides, not the place in the file: Post is the second section.
    EXPECT_EQ(hvn::win::DefaultPrinterName(), L"Post");

    EXPECT_EQ(PrintOnePage(L"Pdf"), 1);
    EXPECT_EQ(Head(pdf, 5), "%PDF-");
    // No work file may stay beside the finished output.
    EXPECT_FALSE(std::filesystem::exists(pdf + ".writing"));
    EXPECT_EQ(PrintOnePage(L"Post"), 1);
    EXPECT_EQ(Head(ps, 4), "%!PS");
    EXPECT_EQ(PrintOnePage(L"Pictures"), 1);
    // For PNG the target is a folder that this test does not create; the pages in it are numbered
    // from 1.
    EXPECT_EQ(Head(pictures + "/page-1.png", 4), "\x89PNG");
    // The document's own output file wins over the printer's.
    const std::string own = m_folder.File("own.ps");
    // The printer writes PDF, yet the result is PostScript: the document's file brings its own
    // format along with its place. The converted path is a temporary that lives until the call
    // returns.
    EXPECT_EQ(PrintOnePage(L"Pdf", hvn::win::Utf8ToWide(own).c_str()), 1);
    EXPECT_EQ(Head(own, 4), "%!PS");
    // A file that cannot be written is a failed document, not a printed one.
    EXPECT_EQ(PrintOnePage(L"Pdf", L"/nonexistent-folder/x.pdf"), SP_ERROR);
}

TEST_F(PrintJob, AQueuePrinterHandsAPdfToLpAsAnArgumentVector)
{
    Configure("[Office]\ndpi = 50\noutput = lp office-queue\n");
    // This path outlives the fixture, whose TearDown does not touch it. It is therefore set back
    // right after printing, before an ASSERT can leave the test.
    hvn::win::SetProgramPath(L"lp", "/bin/true");
    RecordingLauncher launcher;
    hvn::win::SetLauncherForTesting(&launcher);
    EXPECT_EQ(PrintOnePage(L"Office"), 1);
    hvn::win::SetProgramPath(L"lp", "/usr/bin/lp");
    ASSERT_EQ(launcher.requests.size(), 1u);
    // The order matters: "-d" takes the queue after it, and "--" ends the options, so the file
    // name in the last place cannot be read as one.
    const std::vector<std::string>& args = launcher.requests[0].arguments;
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[1], "-d");
    EXPECT_EQ(args[2], "office-queue");
    EXPECT_EQ(args[4], "Page");
    EXPECT_EQ(args[5], "--");
    // Read by the launcher during the call, the only time at which the file is sure to exist.
    EXPECT_EQ(launcher.firstBytes, "%PDF-");
    EXPECT_FALSE(std::filesystem::exists(args[6])) << "the temporary file goes after lp";
}

TEST_F(PrintJob, ThePrintDialogGivesTheDefaultOrTheChosenPrinter)
{
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    // Asks for the default printer without a question. With no printer installed this has to fail
    // with its own error code.
    pd.Flags = PD_RETURNDEFAULT;
    EXPECT_FALSE(PrintDlgW(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_NODEFAULTPRN));

    hvn::win::InstallPrinterForTesting(L"B", 50, 70, 100);
    hvn::win::InstallPrinterForTesting(L"A", 50, 70, 100);
    ASSERT_TRUE(PrintDlgW(&pd));
    // A is the default even though B was installed first.
    EXPECT_EQ(hvn::win::DeviceOfDevNames(pd.hDevNames), L"A");

    pd.Flags = PD_RETURNDC;
    // The script's text is the answer typed into the dialog, here the printer's name. The blocks
    // from the call before are passed in again and now have to name B.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"B"}});
    ASSERT_TRUE(PrintDlgW(&pd));
    EXPECT_EQ(hvn::win::DeviceOfDevNames(pd.hDevNames), L"B");
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), 50);
    // The context belongs to the caller, and the handle is cleared so that the failing calls below
    // do not start with a deleted one.
    DeleteDC(pd.hDC);
    pd.hDC = nullptr;
    // One step for each of the next two calls: an unknown name fails with an error, then a cancel
    // returns FALSE.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L"Nobody"}, {IDCANCEL, nullptr, L""}});
    EXPECT_FALSE(PrintDlgW(&pd));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_PRINTERNOTFOUND));
    EXPECT_FALSE(PrintDlgW(&pd));
    EXPECT_EQ(hvn::win::DeviceOfDevNames(pd.hDevNames), L"B") << "a cancelled dialog keeps the blocks";
    // Both blocks belong to the caller and are freed once, after the last call that uses them.
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
}

TEST_F(PrintJob, PageSetupGivesMarginsAndPaperInItsUnit)
{
    // A page of 2 x 3 inches at 600 dpi.
    hvn::win::InstallPrinterForTesting(L"Fine", 1200, 1800, 600);
    PAGESETUPDLGW psd{};
    psd.lStructSize = sizeof psd;
    // Selects the printer whose sheet limits the margins; the block is freed at the end of the
    // test.
    psd.hDevNames = hvn::win::CreateDevNames(L"winspool", L"Fine", L"");
    // The flags make rtMargin the starting value and rtMinMargin the lower limit, both in
    // thousandths of an inch.
    psd.Flags = PSD_MARGINS | PSD_MINMARGINS | PSD_INTHOUSANDTHSOFINCHES;
    psd.rtMinMargin = RECT{100, 100, 100, 100};
    struct Case {
        std::wstring answer;
        RECT expected;
    };
    // Answers are left, top, right, bottom. The margins start at 0 and are raised to the minimum
    // of 100, which is what an unusable answer leaves. In the last case a left margin of 2000
    // alone takes up the 2-inch width.
    const Case cases[] = {
        {L"500 600 700 800", {500, 600, 700, 800}},
        {L"50 600 700 800", {100, 600, 700, 800}},  // raised to the minimum
        {L"500 600", {100, 100, 100, 100}},         // partial: the margins given stay
        {L"2000 0 0 0", {100, 100, 100, 100}},      // no printable width left
    };
    for (const Case& c : cases) {
        // The previous case left its result here, and the cases with unusable answers depend on
        // the start value.
        psd.rtMargin = RECT{0, 0, 0, 0};
        hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, c.answer}});
        ASSERT_TRUE(PageSetupDlgW(&psd)) << hvn::win::WideToUtf8(c.answer);
        EXPECT_EQ(psd.rtMargin.left, c.expected.left) << hvn::win::WideToUtf8(c.answer);
        EXPECT_EQ(psd.rtMargin.top, c.expected.top);
        EXPECT_EQ(psd.rtMargin.right, c.expected.right);
        EXPECT_EQ(psd.rtMargin.bottom, c.expected.bottom);
    }
    // 1200 pixels / 600 dpi = 2 inches = 2000 thousandths, and 1800 / 600 = 3 inches = 3000.
    EXPECT_EQ(psd.ptPaperSize.x, 2000);
    EXPECT_EQ(psd.ptPaperSize.y, 3000);
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, L""}});
    EXPECT_FALSE(PageSetupDlgW(&psd));
    GlobalFree(psd.hDevNames);
}

} // namespace
