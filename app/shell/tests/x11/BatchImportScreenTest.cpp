// The batch import as a person reaches it in the running program: File > Batch Import (38669)
// shows its dialog; with two STL files of a scripted folder in its list and the results
// going into a folder of its own, Run closes it and shows the report, whose details list
// each written file. In its parameters dialog, automatic fixing greys the manual controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppScreenHarness.h"

#include "exchange/batch/BatchImportDialog.h"
#include "exchange/batch/ParametersDialog.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

using app_screen::AppScreenHarness;

namespace {

namespace fs = std::filesystem;

POINT MiddleOf(HWND window)
{
    const RECT r = AppScreenHarness::ScreenRect(window);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::wstring TextOf(HWND window)
{
    wchar_t text[4096] = {};
    ::GetWindowTextW(window, text, 4096);
    return text;
}

// The first child window of a dialog with exactly this caption.
HWND ChildWithText(HWND dialog, const std::wstring& text)
{
    for (HWND child = ::FindWindowExW(dialog, nullptr, nullptr, nullptr); child;
         child = ::FindWindowExW(dialog, child, nullptr, nullptr))
        if (TextOf(child) == text)
            return child;
    return nullptr;
}

void WriteTriangle(const fs::path& path)
{
    std::string bytes(80, ' ');
    const uint32_t one = 1;
    bytes.append(reinterpret_cast<const char*>(&one), 4);
    const float values[12] = {0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 10, 0};
    bytes.append(reinterpret_cast<const char*>(values), sizeof values);
    bytes.append(2, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(BatchImportScreenTest, TheCommandOpensTheDialogAndRunShowsTheReport)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_NE(run, nullptr) << failure;
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);

    const fs::path folder = fs::temp_directory_path() / ("batch-screen-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    WriteTriangle(folder / "gear.stl");
    WriteTriangle(folder / "lever.stl");

    HWND dialog = nullptr, report = nullptr;
    const std::string stuck = harness.Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, CDlgBatchImport::kCommand, 0); }},
        {"the batch dialog on the screen",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Batch Import");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             auto* batch = dynamic_cast<CDlgBatchImport*>(CWnd::FromHandle(dialog));
             ASSERT_NE(batch, nullptr);
             batch->AddFiles({(folder / "gear.stl").wstring(), (folder / "lever.stl").wstring()});
             ::SetWindowTextW(::GetDlgItem(dialog, int(CDlgBatchImport::kFolder)), (folder / "out").wstring().c_str());
             EXPECT_EQ(batch->Rows().size(), 2u);
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDOK)));
         }},
        {"the report on the screen",
         [&] {
             report = ::FindWindowW(nullptr, L"Batch Import Report");
             return report && AppScreenHarness::Mapped(report);
         },
         [&] {
             EXPECT_FALSE(::IsWindow(dialog));
             const std::wstring details = TextOf(::GetDlgItem(report, int(CDlgBatchImportReport::kDetails)));
             for (const char* name : {"gear.corvan", "lever.corvan"}) {
                 EXPECT_NE(details.find(L"Output file: " + (folder / "out" / name).wstring()), std::wstring::npos)
                     << name << " in " << hvn::win::WideToUtf8(details);
                 EXPECT_TRUE(fs::exists(folder / "out" / name)) << name;
             }
             EXPECT_NE(TextOf(::GetDlgItem(report, int(CDlgBatchImportReport::kSummary))).find(L"2 parts imported"),
                       std::wstring::npos);
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(report, IDOK)));
         }},
        {"the report closed", [&] { return !::IsWindow(report); }, [] {}},
    });
    fs::remove_all(folder);
    EXPECT_TRUE(stuck.empty()) << stuck;
}

TEST(BatchImportScreenTest, AutomaticFixingGreysTheManualControls)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_NE(run, nullptr) << failure;
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);

    HWND dialog = nullptr, parameters = nullptr, automatic = nullptr, manual = nullptr, stitch = nullptr;
    auto find = [&] {
        automatic = ChildWithText(parameters, L"Automatic fixing");
        manual = ChildWithText(parameters, L"Manual fixing");
        stitch = ChildWithText(parameters, L"Stitch");
        return automatic && manual && stitch && ::IsWindowVisible(stitch);
    };
    const std::string stuck = harness.Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, CDlgBatchImport::kCommand, 0); }},
        {"the batch dialog with an enabled parameters button",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Batch Import");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             HWND button = ::GetDlgItem(dialog, int(CDlgBatchImport::kParameters));
             EXPECT_TRUE(::IsWindowEnabled(button));
             AppScreenHarness::Click(MiddleOf(button));
         }},
        {"the parameters dialog with its three pages",
         [&] {
             parameters = ::FindWindowW(nullptr, L"Batch Import Parameters");
             return parameters && AppScreenHarness::Mapped(parameters);
         },
         [&] {
             HWND tree = ::GetDlgItem(parameters, int(CDlgBatchImportParameters::kTree));
             HWND unused = ChildWithText(parameters, L"Units of STL files");
             EXPECT_TRUE(unused && ::IsWindowVisible(unused)) << "the STL page is shown first";
             auto* treeCtrl = static_cast<CTreeCtrl*>(CWnd::FromHandle(tree));
             HTREEITEM fixing = treeCtrl->GetNextSiblingItem(treeCtrl->GetRootItem());
             ASSERT_NE(fixing, nullptr);
             EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(treeCtrl->GetItemText(fixing))), L"Fixing");
             treeCtrl->SelectItem(fixing);
         }},
        {"the fixing page shown", find,
         [&] {
             EXPECT_FALSE(::IsWindowVisible(ChildWithText(parameters, L"Units of STL files")));
             EXPECT_FALSE(::IsWindowEnabled(stitch)) << "automatic fixing is the default";
             AppScreenHarness::Click(MiddleOf(manual));
         }},
        {"manual fixing enables the manual controls", [&] { return ::IsWindowEnabled(stitch) != FALSE; },
         [&] {
             EXPECT_EQ(::SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_UNCHECKED);
             AppScreenHarness::Click(MiddleOf(automatic));
         }},
        {"automatic fixing greys them again", [&] { return !::IsWindowEnabled(stitch); },
         [&] { AppScreenHarness::Click(MiddleOf(::GetDlgItem(parameters, IDCANCEL))); }},
        {"the parameters dialog closed", [&] { return !::IsWindow(parameters); },
         [&] { AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDCANCEL))); }},
        {"the batch dialog closed", [&] { return !::IsWindow(dialog); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
