// Printing the view as a person does it: File > Print opens the print dialog with the page's
// preview; a click on Greyscale redraws the preview black on white; Print writes the page
// through the configured printer into a PDF file, which `file` reads as one, and the choice
// is kept in the registry. The bottom-plane window from Tools.BottomPlane shows the picture
// of the plane choice clicked; the print dialog's Labels... opens the label sheet, whose New
// label lists "<new label 1>".
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "AppScreenHarness.h"

#include "base/settings/MRegKey.h"
#include "ui/guiframework/MGuiController.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/gdi/Printing.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "reports/printing/DlgPrint.h"
#include "reports/printing/ReportSheet.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/tooldialogs/parttools/BottomPlaneDialog.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::Step;

namespace {

// The first line `file` prints about the file; empty when it cannot run.
std::string FileType(const std::string& path)
{
    // The quotes keep a path with spaces in one piece. -b leaves out the file's name, so the
    // answer starts with the type itself, which the test's prefix check relies on.
    const std::string command = "file -b '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char line[256] = {};
    // Without a `file` program the shell still starts and popen succeeds; it is this read that
    // fails then, and the result is empty. A line that was read keeps its line break.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    return read ? std::string(line) : std::string();
}

// Adds nothing to the shared base; it gives the tests below a suite name of their own.
class PrintScreenTest : public app_screen::SharedRunTest {};

// A 50 dpi printer writing PDF to the file, listed in the configuration while it lives.
struct ScreenPrinter {
    // Both members have their initial values before this body runs, so `path` can be used here
    // although it is declared further down.
    explicit ScreenPrinter(const std::string& pdf)
    {
        // A printers.ini that is already there is left as it is, and `made` stays false, which
        // stops a test at its first assertion.
        made = !std::filesystem::exists(path);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // whole entry is in the file before a dialog is opened.
        if (made)
            std::ofstream(path) << "[Screen PDF]\ndpi = 50\noutput = pdf " << pdf << "\n";
    }
    ~ScreenPrinter()
    {
        // Removes the file just when this object wrote it, never one it found.
        if (made)
            std::filesystem::remove(path);
    }
    const std::string path = hvn::win::UserConfigFolder() + "/printers.ini";
    bool made = false;
};

// The report list draws its rows from its own data: the sheet's label rows hold the names.
bool SheetLists(HWND sheet, const std::wstring& name)
{
    // A handle with no report sheet behind it gives false instead of failing, so a step that waits
    // on this simply asks again.
    auto* object = dynamic_cast<CReportSheet*>(CWnd::FromHandlePermanent(sheet));
    if (!object)
        return false;
    // The name is looked for in the model, then the list control must hold as many items as the
    // model has rows. With three rows and two items the answer is still false: the label exists
    // but the list has not caught up.
    for (const PrintLabelList::Row& row : object->GetLabelPage().GetModel().Rows())
        if (row.name == name)
            return object->GetLabelPage().GetList().GetItemCount() == int(object->GetLabelPage().GetModel().Rows().size());
    return false;
}

// Walks from the File menu to a written PDF. A step names a state, waits for its condition and
// then acts; the conditions also fill in the window handles that later actions use, so the order
// of the steps matters. After the run the page, the PDF and the registry are checked.
TEST_F(PrintScreenTest, FilePrintOpensTheDialogAndPrintsThePageIntoThePrintersPdfFile)
{
    // The last step waits for this file to exist, so it must not be there before the print.
    const std::string pdf = harness->Folder() + "/printed-view.pdf";
    const ScreenPrinter printer(pdf);
    ASSERT_TRUE(printer.made) << "the test's configuration holds no printers of its own";

    HMENU bar = GetMenu(frame);
    ASSERT_NE(bar, nullptr);
    HMENU file = GetSubMenu(bar, 0);
    MGuiController* controller = harness->Frame()->GetController();
    const int32_t printId = controller ? controller->GetCommandId(L"File.Print") : -1;
    int entry = -1;
    // The check for a positive id matters: GetMenuItemID answers -1 for an entry that opens a
    // submenu, and an unknown command is -1 here too, so without it such an entry would pass for
    // Print.
    for (int i = 0; i < GetMenuItemCount(file) && entry < 0; ++i)
        if (printId > 0 && GetMenuItemID(file, i) == UINT(printId))
            entry = i;
    ASSERT_GE(entry, 0) << "File holds Print";

    std::vector<hvn::win::PrintedPage> pages;
    // The sink writes into the local `pages`, so it must be taken out before this test returns.
    hvn::win::SetPageSink([&](const hvn::win::PrintedPage& page) { pages.push_back(page); });
    HWND dialog = nullptr, preview = nullptr;
    uint64_t before = 0;
    const std::string stuck = harness->Run({
        Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); },
             [&] {
                 RECT item{};
                 GetMenuItemRect(frame, bar, 0, &item);
                 AppScreenHarness::Click(Centre(item));
             }},
        Step{"File opens with Print enabled",
             [&] {
                 // An open menu alone is not enough, since a click on a greyed entry would not
                 // open the dialog.
                 return AppScreenHarness::MenuPopup() != nullptr &&
                        !(GetMenuState(file, UINT(entry), MF_BYPOSITION) & MF_GRAYED);
             },
             [&] {
                 // The rectangle is asked for at the moment of the click, when the popup is on the
                 // screen and has its place.
                 RECT item{};
                 GetMenuItemRect(frame, file, UINT(entry), &item);
                 AppScreenHarness::Click(Centre(item));
             }},
        Step{"the print dialog on the screen",
             [&] {
                 dialog = ::FindWindowW(nullptr, L"Print");
                 preview = dialog ? ::GetDlgItem(dialog, int(CDlgPrint::kPlaceholder + 1)) : nullptr;
                 // Greyscale has to start unchecked, because the click toggles it and the next
                 // step expects it checked.
                 return preview && AppScreenHarness::Mapped(dialog) &&
                        ::IsDlgButtonChecked(dialog, int(CDlgPrint::kGreyscale)) == BST_UNCHECKED;
             },
             [&] {
                 // Taken before the click, so the next step can tell a redrawn preview from the
                 // old picture.
                 before = AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(preview));
                 AppScreenHarness::FocusOnScreen(dialog);
                 AppScreenHarness::Click(
                     Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgPrint::kGreyscale)))));
             }},
        // Black on white: the view's background turns white over most of the preview.
        Step{"greyscale on and the preview drawn again black on white",
             [&] {
                 // The check mark alone does not prove a redraw, so the pixels must differ from
                 // the earlier hash and more than a quarter be white: for a preview of 200 by 200,
                 // more than 10000 of 40000.
                 const RECT area = AppScreenHarness::ScreenRect(preview);
                 const int pixels = (area.right - area.left) * (area.bottom - area.top);
                 return ::IsDlgButtonChecked(dialog, int(CDlgPrint::kGreyscale)) == BST_CHECKED &&
                        AppScreenHarness::PixelHash(area) != before &&
                        AppScreenHarness::CountPixels(area, RGB(255, 255, 255)) > pixels / 4;
             },
             [&] {
                 AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgPrint::kPrint)))));
             }},
        Step{"the dialog closed and the page written",
             [&] { return !::IsWindow(dialog) && std::filesystem::exists(pdf); }, {}},
    });
    // Comes before the first assertion that can leave the test, so the sink is gone on that way
    // out too.
    hvn::win::SetPageSink({});
    EXPECT_TRUE(stuck.empty()) << stuck;
    // One A4 page at 50 dpi, white where the view's background was, the parts drawn on it.
    ASSERT_EQ(pages.size(), 1u);
    // A4 is 210 by 297 mm: 210 / 25.4 * 50 is 413.4 and 297 / 25.4 * 50 is 584.6, rounded to 413
    // and 585.
    EXPECT_EQ(pages[0].width, 413);
    EXPECT_EQ(pages[0].height, 585);
    size_t white = 0;
    // The comparison adds 1 for a pure white pixel and 0 for another. At one value per pixel the
    // page has 241605, so the count must lie above 120802 and below 241605.
    for (uint32_t pixel : pages[0].pixels)
        white += pixel == 0xFFFFFFu;
    EXPECT_GT(white, pages[0].pixels.size() / 2);
    EXPECT_LT(white, pages[0].pixels.size()) << "the parts are on the page";
    // With this variable set to a path, the page is also written there as a PNG to look at; unset,
    // nothing happens.
    if (const char* keep = std::getenv("CORVAN_KEEP_PRINTED_PAGE"))
        hvn::win::WritePrintedPages(pages, L"png", hvn::win::Utf8ToWide(keep));
    // rfind with position 0 can match just at the start, so this is a prefix test. An empty answer
    // from FileType fails it.
    EXPECT_EQ(FileType(pdf).rfind("PDF document", 0), 0u) << FileType(pdf);
    std::wstring stored;
    MRegKey key(L"SOFTWARE\\Harrowgrove\\Printing", MRegKey(HKEY_CURRENT_USER, 0));
    // The greyscale choice is stored as text under this name, "1" for on.
    EXPECT_TRUE(key.GetRegStr(L"White Background", stored));
    EXPECT_EQ(stored, L"1");
    // A file left behind would satisfy the exists check of a later run in the same folder too
    // early.
    std::filesystem::remove(pdf);
}

// Goes through the bottom-plane window first and then the print dialog and its label sheet,
// closing them from the inside out. Nothing is printed, so the printer's PDF path goes unused.
TEST_F(PrintScreenTest, TheBottomPlanePictureAndTheLabelSheetAnswerClicks)
{
    constexpr UINT kBottomPlane = 32889;
    // The print dialog needs a printer to open.
    const ScreenPrinter printer(harness->Folder() + "/unused.pdf");
    ASSERT_TRUE(printer.made) << "the test's configuration holds no printers of its own";
    HMENU bar = GetMenu(frame);
    ASSERT_NE(bar, nullptr);
    HMENU file = GetSubMenu(bar, 0);
    const int entry = AppScreenHarness::MenuPosition(harness->Frame(), file, L"File.Print");
    ASSERT_GE(entry, 0) << "File holds Print";
    // Filled in by the step conditions and shared with later steps through the reference captures.
    CDlgBottomPlane* bottom = nullptr;
    HWND print = nullptr, sheet = nullptr, labels = nullptr;
    const auto click = [](HWND control) { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control))); };
    const std::string stuck = harness->Run({
        Step{"a part selected",
             [] {
                 // Waits for at least one part, so the loop in the action has something to select.
                 CorvanCore::Application* application = CorvanCore::Application::Instance();
                 return application && application->GetDatabase() &&
                        CorvanCore::DataSet::CountParts(application->GetDatabase()->GetActiveDataSet(), false) > 0;
             },
             [&] {
                 CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
                 // The query is used for its first part; the break leaves the others unselected.
                 for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
                     part->SetSelected(true);
                     break;
                 }
                 ::PostMessageW(frame, WM_COMMAND, kBottomPlane, 0);
             }},
        Step{"the bottom-plane window on the screen",
             [&] {
                 bottom = dynamic_cast<CDlgBottomPlane*>(harness->Frame()->GetToolWindow(FrameToolWindow::BottomPlane));
                 return bottom && bottom->m_hWnd && AppScreenHarness::Mapped(bottom->m_hWnd);
             },
             [&] {
                 AppScreenHarness::FocusOnScreen(bottom->m_hWnd);
                 click(bottom->GetDlgItem(int(CDlgBottomPlane::kPlaneSecond))->m_hWnd);
             }},
        // Picture 1211 shows the picked face, drawn red, at the bottom.
        Step{"the second plane's picture shown",
             [&] {
                 const RECT picture = AppScreenHarness::ScreenRect(bottom->GetDlgItem(int(CDlgBottomPlane::kPicture))->m_hWnd);
                 // Both are needed: the dialog's own state says which picture was chosen, the red
                 // pixels that it was really drawn.
                 return bottom->GetShownPicture() == CDlgBottomPlane::kPictureSecond &&
                        AppScreenHarness::CountPixels(picture, RGB(0xD0, 0x20, 0x20), 8) > 20;
             },
             [&] { click(bottom->GetDlgItem(IDCANCEL)->m_hWnd); }},
        Step{"the bottom-plane window hidden", [&] { return !bottom->IsWindowVisible() && !AppScreenHarness::MenuPopup(); },
             [&] {
                 // The bottom-plane window had the focus, so the frame takes it back before its
                 // menu is clicked.
                 AppScreenHarness::FocusOnScreen(frame);
                 RECT item{};
                 GetMenuItemRect(frame, bar, 0, &item);
                 AppScreenHarness::Click(Centre(item));
             }},
        Step{"File opens with Print enabled",
             [&] {
                 return AppScreenHarness::MenuPopup() != nullptr &&
                        !(GetMenuState(file, UINT(entry), MF_BYPOSITION) & MF_GRAYED);
             },
             [&] {
                 RECT item{};
                 GetMenuItemRect(frame, file, UINT(entry), &item);
                 AppScreenHarness::Click(Centre(item));
             }},
        Step{"the print dialog on the screen",
             [&] {
                 print = ::FindWindowW(nullptr, L"Print");
                 return print && AppScreenHarness::Mapped(print) &&
                        ::IsWindowVisible(::GetDlgItem(print, int(CDlgPrintRP::kLabelSheet)));
             },
             [&] {
                 AppScreenHarness::FocusOnScreen(print);
                 click(::GetDlgItem(print, int(CDlgPrintRP::kLabelSheet)));
             }},
        // With parts in the scene the information page comes first: the Labels tab is the last.
        Step{"the label sheet on the screen",
             [&] {
                 sheet = ::FindWindowW(nullptr, L"Print labels");
                 // GetDlgItem looks at direct children, and the label list sits one level deeper,
                 // inside a page of the sheet, so the sheet's children are asked in turn until one
                 // has it.
                 for (HWND child = sheet ? ::GetWindow(sheet, GW_CHILD) : nullptr; child && !labels;
                      child = ::GetWindow(child, GW_HWNDNEXT))
                     labels = ::GetDlgItem(child, int(CLabelPage::kList));
                 return labels && AppScreenHarness::Mapped(sheet);
             },
             [&] {
                 AppScreenHarness::FocusOnScreen(sheet);
                 HWND tabs = ::GetDlgItem(sheet, int(CReportSheet::kTabs));
                 // Tabs count from 0: with two tabs the last is 1.
                 const int last = int(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) - 1;
                 RECT tab{};
                 ::SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(last), LPARAM(&tab));
                 // The tab's rectangle is relative to the tab control, while the click needs
                 // screen coordinates.
                 POINT middle = Centre(tab);
                 ::ClientToScreen(tabs, &middle);
                 AppScreenHarness::Click(middle);
             }},
        Step{"the label page shown", [&] { return ::IsWindowVisible(labels) != FALSE; },
             [&] { click(::GetDlgItem(::GetParent(labels), int(CLabelPage::kNewLabel))); }},
        // Its name is open for editing; Escape leaves it as it is.
        Step{"the new label listed", [&] { return SheetLists(sheet, L"<new label 1>"); },
             [] { AppScreenHarness::Key(XK_Escape); }},
        Step{"the name no longer edited",
             [&] {
                 // The name is edited in an Edit window inside the list. No such window, a hidden
                 // one or a sheet that is already gone all count as finished.
                 HWND editor = ::IsWindow(sheet) ? ::FindWindowExW(labels, nullptr, L"Edit", nullptr) : nullptr;
                 return !editor || !::IsWindowVisible(editor);
             },
             [&] {
                 // The step before may pass with the sheet gone, and then there is no Cancel to
                 // click.
                 if (::IsWindow(sheet))
                     click(::GetDlgItem(sheet, IDCANCEL));
             }},
        Step{"the sheet closed", [&] { return !::IsWindow(sheet); }, [&] { click(::GetDlgItem(print, IDCANCEL)); }},
        Step{"the print dialog closed", [&] { return !::IsWindow(print); }, {}},
    });
    // An empty text means the run got through its steps; otherwise it tells where it stopped.
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
