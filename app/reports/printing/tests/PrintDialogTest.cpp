// The print dialog over a plain page: no default printer, the choices reaching the
// settings, printing each selected page once (also when the dialog opens again), the
// settings saved to the registry, a refused document; the scale texts, the choice texts,
// the page-setup units, the model extent of a scaled page and the process's defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings/MRegKey.h"
#include "common/strings/ResStringHooks.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/Printing.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "reports/printing/DlgPrint.h"
#include "reports/printing/MPrintView.h"
#include "reports/printing/PrintSettings.h"
#include "resstrings/HvnResString.h"

namespace {

// Fills its page area black and counts the pages it drew on the printer.
class BlackPage : public MPrint {
public:
    void DrawPage(MPrintInfo& info) override
    {
        if (info.GetTargetDC() == info.GetPrinterDC())
            ++printed;
        const CSize page = info.GetPageSize();
        const RECT all{0, 0, page.cx, page.cy};
        FillRect(info.GetTargetDC(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    int printed = 0;
};

class PrintDialog : public ::testing::Test {
protected:
    PrintDialog()
    {
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        SetMResStringWrapper(GetHvnResStringWrapper());
        m_resources = LoadLibraryW(L"Corvan_English.dll");
        AfxSetResourceHandle(m_resources);
        EXPECT_TRUE(m_main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        hvn::win::SetPageSink([this](const hvn::win::PrintedPage& page) { pages.push_back(page); });
    }
    ~PrintDialog() override
    {
        hvn::win::SetPageSink({});
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        hvn::win::RemovePrintersForTesting();
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        AfxSetResourceHandle(nullptr);
        SetMResStringWrapper(nullptr);
        hvn::win::SetRegistryFolder("");
    }
    // Runs the dialog; the action works on its window, the answers go to what it asks.
    INT_PTR Run(CDlgPrint& dialog, std::function<void(HWND)> action, std::vector<hvn::win::PromptStep> asked = {})
    {
        hvn::win::PromptStep first;
        first.action = std::move(action);
        asked.insert(asked.begin(), first);
        hvn::win::Prompter::ScriptSteps(asked);
        return dialog.DoModal();
    }
    static void Click(HWND d, UINT id) { ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static void Choose(HWND d, UINT id, int index)
    {
        ::SendDlgItemMessageW(d, int(id), CB_SETCURSEL, WPARAM(index), 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(::GetDlgItem(d, int(id))));
    }
    static std::wstring Stored(const wchar_t* name)
    {
        MRegKey key(L"SOFTWARE\\Harrowgrove\\Printing", MRegKey(HKEY_CURRENT_USER, 0));
        std::wstring value;
        if (!key.GetRegStr(name, value))
            return {};
        return value;
    }

    testsupport::TempFolder m_folder{"print-dialog-"};
    CWinApp m_app{L"Reports"};
    CWnd m_main;
    HMODULE m_resources = nullptr;
    std::vector<hvn::win::PrintedPage> pages;
};

TEST_F(PrintDialog, WithoutADefaultPrinterItSaysSoAndCancels)
{
    MPrintInfo settings;
    BlackPage job;
    CDlgPrint dialog(settings, job);
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, L""}});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const std::vector<hvn::win::Prompt> log = hvn::win::Prompter::Log();
    const auto box = std::find_if(log.begin(), log.end(), [](const hvn::win::Prompt& p) { return p.kind == L"MessageBox"; });
    ASSERT_NE(box, log.end());
    EXPECT_NE(box->text.find(L"no default printer"), std::wstring::npos);
    EXPECT_EQ(job.printed, 0);
}

TEST_F(PrintDialog, ChoicesReachTheSettingsAndPrintingPrintsEachPageOnceAndSaves)
{
    hvn::win::InstallPrinterForTesting(L"Desk", 120, 160, 60);
    MPrintInfo settings;
    BlackPage job;
    {
        CDlgPrint dialog(settings, job);
        const INT_PTR result = Run(dialog, [&](HWND d) {
            Choose(d, CDlgPrint::kSize, 0);    // large
            Choose(d, CDlgPrint::kQuality, 0); // highest
            ::CheckDlgButton(d, int(CDlgPrint::kGreyscale), BST_UNCHECKED);
            Click(d, CDlgPrint::kGreyscale);
            EXPECT_EQ(settings.GetLogicalUnits(), 300);
            EXPECT_EQ(settings.GetResolution(), 1.0f);
            EXPECT_FALSE(settings.GetUseWhiteBackground());
            Click(d, CDlgPrint::kPrint);
        });
        EXPECT_EQ(result, IDOK);
    }
    EXPECT_EQ(job.printed, 1);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].device, L"Desk");
    EXPECT_EQ(pages[0].pixels[size_t(80) * 120 + 60], 0u) << "the page is what the job drew";
    EXPECT_EQ(Stored(L"Margins"), L"0 0 0 0");
    EXPECT_EQ(Stored(L"White Background"), L"0");
    EXPECT_EQ(std::stod(Stored(L"Resolution")), 1.0);

    // Again in the same run: the printer context is kept, the pages are selected again and
    // still print once each.
    CDlgPrint again(settings, job);
    EXPECT_EQ(Run(again, [&](HWND d) { Click(d, CDlgPrint::kPrint); }), IDOK);
    EXPECT_EQ(job.printed, 2);
    EXPECT_EQ(pages.size(), 2u);
}

TEST_F(PrintDialog, APrinterThatCannotWriteItsOutputLeavesTheDialogOpen)
{
    hvn::win::InstallPrinterForTesting(L"Desk", 120, 160, 60);
    MPrintInfo settings;
    BlackPage job;
    CDlgPrint dialog(settings, job);
    bool stillOpen = false;
    const INT_PTR result = Run(
        dialog,
        [&](HWND d) {
            // The document start fails on a context that already prints.
            DOCINFOW info{int(sizeof(DOCINFOW)), L"busy", nullptr, nullptr, 0};
            StartDocW(settings.GetPrinterDC(), &info);
            Click(d, CDlgPrint::kPrint);
            stillOpen = ::IsWindow(d) && ::IsWindowVisible(d);
            AbortDoc(settings.GetPrinterDC());
            Click(d, IDCANCEL);
        },
        {{IDOK, nullptr, L""}});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(job.printed, 0);
    EXPECT_TRUE(Stored(L"Margins").empty()) << "nothing printed, nothing saved";
}

// The library texts come with the dialog fixture.
TEST_F(PrintDialog, ScaleTextsChoiceTextsUnitsAndExtents)
{
    struct ScaleCase {
        std::wstring text;
        std::optional<float> scale;
    };
    const ScaleCase scales[] = {
        {L"1 : 1", 1.0f}, {L"1 : 2", 2.0f}, {L"2 : 1", 0.5f}, {L"4", 0.25f},
        {L"0 : 5", std::nullopt}, {L"n", std::nullopt}, {L"", std::nullopt},
    };
    for (const ScaleCase& c : scales)
        EXPECT_EQ(CDlgPrintRP::ScaleOf(c.text), c.scale) << std::string(c.text.begin(), c.text.end());

    EXPECT_EQ(CDlgPrint::DrawingScaleOf(L"Large"), 300);
    EXPECT_EQ(CDlgPrint::DrawingScaleOf(L"Small"), 500);
    EXPECT_EQ(CDlgPrint::DrawingScaleOf(L"large"), 400) << "texts compare exactly";
    EXPECT_EQ(CDlgPrint::QualityOf(L"Lowest"), 0.0625f);
    EXPECT_EQ(CDlgPrint::QualityOf(L"Best"), 0.25f);

    // 12.7 mm at 600 dpi is 300 pixels: 500 thousandths of an inch, 1270 hundredths of a mm.
    EXPECT_EQ(CDlgPrint::PixelsToUnits(300, 600, 1000), 500);
    EXPECT_EQ(CDlgPrint::PixelsToUnits(300, 600, 2540), 1270);
    EXPECT_EQ(CDlgPrint::UnitsToPixels(500, 600, 1000), 300);

    // 1 : 1 at 600 dpi: 1200 pixels cover 50.86 mm of model; 1 : 2 about twice that.
    EXPECT_EQ(MPrintView::ModelExtent(1200, 600, 1.0f), 508600);
    EXPECT_EQ(MPrintView::ModelExtent(1200, 600, 2.0f), 1016600);
    EXPECT_EQ(MPrintView::ModelExtent(1200, 0, 1.0f), 0);

    // The process's settings before anything is loaded.
    const MPrintInfo& process = ProcessPrintSettings();
    EXPECT_EQ(process.GetResolution(), 0.25f);
    EXPECT_EQ(process.GetLogicalUnits(), 400);
    EXPECT_TRUE(process.GetUseHalftoning());
    EXPECT_TRUE(process.GetUseWhiteBackground());
    const CRect& margins = process.GetPaperMargins();
    EXPECT_EQ(margins.left + margins.top + margins.right + margins.bottom, 0);
}

} // namespace
