// The advanced part tools as a person reaches them in the running program: the
// create-from-image command (33671) maps its dialog, whose Cancel closes it; the sharp-triangle
// filter (33659) on the selected parts maps its dialog, whose OK clicked on the screen runs
// one step of kind 140 that Undo takes back; shrink wrap (38754) on one selected part maps its
// dialog with the figures filled, whose sampling section folds and opens under its button and
// whose OK wraps the part in one step of kind 160 that Undo takes back; refine and smooth (38767)
// maps its window, whose Close clicked on the screen destroys it, and in the jewellery edition
// its window with the part list and marking buttons, always smoothing, whose surface button
// starts the frame's surface marking; the ZIDU preview window (the frame's VendorPreview
// window, reached by 38752 when a machine is active) lists the parts of the active data set
// and its Cancel clicked on the screen ends the preview and destroys it.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <optional>

#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/operations/parts/PartCollection.h"
#include "tools/advanced/parttools/RefineAndSmooth.h"
#include "tools/advanced/parttools/RefineAndSmoothJewel.h"
#include "tools/advanced/parttools/ShrinkWrap.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/machines/ZiduPreviewDialog.h"
#include "ui/mainframe/handlers/FrameServices.h"

using app_screen::AppScreenHarness;

using app_screen::Centre;
using app_screen::UndoSteps;
using app_screen::LastKind;
namespace {

TEST(AdvancedPartToolsScreenTest, ImageFilterRefineAndZiduWindowsMapFromTheFrame)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(run && run->Running() && run->Frame());
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    AppScreenHarness::FocusOnScreen(frame);

    HWND dialog = nullptr;
    size_t before = 0;
    const auto mapped = [&](const wchar_t* title) {
        dialog = ::FindWindowW(nullptr, title);
        return dialog && AppScreenHarness::Mapped(dialog);
    };
    app_screen::CommandRecorder recorder;
    std::optional<CMainFrame::TemporaryCommandTarget> recording;
    // The fold button of the shrink-wrap dialog's sampling section.
    const auto sectionButton = [&] {
        return ::GetDlgItem(::GetDlgItem(dialog, int(CDlgShrinkWrap::kSamplingSection)), int(CDropContainer::kButtonId));
    };
    const std::string stuck = harness.Run({
        {"a part loaded",
         [] {
             CorvanCore::Application* application = CorvanCore::Application::Instance();
             return application && CorvanCore::DataSet::CountParts(application->GetDatabase()->GetActiveDataSet(),
                                                                   false) > 0;
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33671, 0); }}, // Edit.CreateFromBitmap
        {"the image dialog on the screen", [&] { return mapped(L"Create Part from Image"); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL)))); }},
        {"the image dialog closed", [&] { return !::IsWindow(dialog); },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             ::PostMessageW(frame, WM_COMMAND, 33659, 0); // Tools.FilterSharpTriangles
         }},
        {"the filter dialog on the screen", [&] { return mapped(L"Filter Sharp Triangles"); },
         [&] {
             before = UndoSteps();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"one filter step, the dialog closed", [&] { return UndoSteps() == before + 1 && !::IsWindow(dialog); },
         [&] {
             EXPECT_EQ(LastKind(), 140);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the filter undone", [&] { return UndoSteps() == before; },
         [&] {
             // Shrink wrap takes exactly one part.
             std::vector<CorvanCore::Part*> parts;
             CorvanCore::CollectPartsOfDataSet(parts,
                                               CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
             for (size_t i = 0; i < parts.size(); ++i)
                 parts[i]->SetSelected(i == 0);
             ::PostMessageW(frame, WM_COMMAND, 38754, 0); // Tools.ShrinkWrap
         }},
        {"the shrink-wrap dialog on the screen", [&] { return mapped(L"Shrink Wrap"); },
         [&] {
             wchar_t text[256] = {};
             ::GetWindowTextW(::GetDlgItem(dialog, int(CDlgShrinkWrap::kFirstEstimate)), text, 256);
             EXPECT_NE(std::wstring(text).find(L"MB"), std::wstring::npos) << "the memory figure is shown";
             ::GetWindowTextW(::GetDlgItem(dialog, int(CDlgShrinkWrap::kMinimumText)), text, 256);
             EXPECT_FALSE(std::wstring(text).empty());
             // The sampling section folds under its button.
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(sectionButton())));
         }},
        {"the sampling section folded", [&] { return !::IsWindowVisible(::GetDlgItem(dialog, int(CDlgShrinkWrap::kSampleInterval))); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(sectionButton()))); }},
        {"the sampling section open again", [&] { return ::IsWindowVisible(::GetDlgItem(dialog, int(CDlgShrinkWrap::kSampleInterval))); },
         [&] {
             before = UndoSteps();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"one shrink-wrap step, the dialog closed", [&] { return UndoSteps() == before + 1 && !::IsWindow(dialog); },
         [&] {
             EXPECT_EQ(LastKind(), 160);
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        {"the shrink wrap undone", [&] { return UndoSteps() == before; },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             ::PostMessageW(frame, WM_COMMAND, 38767, 0); // Tools.RefineAndSmoothParts
         }},
        {"the refine window on the screen",
         [&] { return CDlgRefineAndSmoothParts::Instance() && mapped(L"Refine and Smooth"); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL)))); }},
        {"the refine window gone", [&] { return CDlgRefineAndSmoothParts::Instance() == nullptr; },
         [&] {
             // The jewellery edition's window, as its product definition would choose it.
             RefineTool::UseJewelleryWindow(true);
             ::PostMessageW(frame, WM_COMMAND, 38767, 0);
         }},
        {"the jewellery refine window on the screen",
         [&] { return dynamic_cast<CDlgRefineAndSmoothJewel*>(CDlgRefineAndSmoothParts::Instance()) && mapped(L"Refine and Smooth"); },
         [&] {
             RefineTool::UseJewelleryWindow(false);
             EXPECT_EQ(CDlgRefineAndSmoothParts::Instance()->tab, 1) << "always the smoothing treatment";
             HWND list = ::GetDlgItem(dialog, int(CDlgRefineAndSmoothJewel::kPartList));
             EXPECT_GT(::SendMessageW(list, CB_GETCOUNT, 0, 0), 0);
             recording.emplace(&recorder);
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgRefineAndSmoothJewel::kSurfaceButton)))));
         }},
        {"its surface button starts the frame's surface marking",
         [&] { return recorder.Heard(MarkingHostSupport::kMarkSurfaceCommand); },
         [&] {
             recording.reset();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL))));
         }},
        {"the jewellery refine window gone", [&] { return CDlgRefineAndSmoothParts::Instance() == nullptr; },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
             FrameHandling::Services().ShowWindow(FrameHandling::Window::VendorPreview, true);
         }},
        {"the ZIDU preview on the screen", [&] { return CDlgZIDUPreview::Instance() && mapped(L"ZIDU Preview"); },
         [&] {
             std::vector<CorvanCore::Part*> parts;
             CorvanCore::CollectPartsOfDataSet(parts,
                                               CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
             HWND list = ::GetDlgItem(dialog, int(CDlgZIDUPreview::kParts));
             ASSERT_FALSE(parts.empty());
             EXPECT_EQ(size_t(::SendMessageW(list, CB_GETCOUNT, 0, 0)), parts.size());
             wchar_t first[256] = {};
             ::SendMessageW(list, CB_GETLBTEXT, 0, LPARAM(first));
             EXPECT_EQ(std::wstring(first), parts[0]->GetName());
             EXPECT_EQ(CDlgZIDUPreview::Instance()->chosen, parts[0]);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL))));
         }},
        {"the preview ended, its window destroyed",
         [&] { return CDlgZIDUPreview::Instance() == nullptr && !::IsWindow(dialog); }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
