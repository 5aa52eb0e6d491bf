// The batch import as a person reaches it in the running program: File > Batch Import (38669)
// shows its dialog; with two STL files of a scripted folder in its list and the results
// going into a folder of its own, Run closes it and shows the report, whose details list
// each written file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppScreenHarness.h"

#include "exchange/batch/BatchImportDialog.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/CodePage.h"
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

} // namespace
