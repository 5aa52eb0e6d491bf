#include "shell/services/QuotationTechnologySetup.h"

#include <filesystem>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "shell/services/QuotationDialogs.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/QuotationUi.h"
#include "tooling/quotation/ui/settings/QuotationPaths.h"
#include "tooling/quotation/ui/technology/DlgPricoraSnapshot.h"
#include "tooling/quotation/ui/technology/DlgPricoraSnapshots.h"
#include "platform/win/shell/Shell.h"
#include "tooling/quotation/ui/technology/TechnologyEditing.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/preferences/chapters/PricoraChapters.h"

namespace {

using FrameHandling::Action;

using quotationshell::ActiveQuotation;
using quotationshell::Frame;

// Without preferences the private file is meant, as their defaults say.
std::wstring TuningDataPath()
{
    const CPreferencesRPPricora* pricora = CurrentPricoraPreferences();
    if (pricora && pricora->tuningParameters)
        return quotation::settings::GetTechnologyFilePath(*pricora->tuningParameters);
    return quotation::settings::GetPricoraPrivateTechnologyFile();
}

bool FileExists(const std::wstring& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(hvn::win::WideToUtf8(path), ignored);
}

// Quiet: a quotation just made reads the file when there is one and says nothing otherwise.
bool SaveTuningData(MPricoraData& quotation);

bool LoadTuningData(MPricoraData& quotation, bool quiet)
{
    const std::wstring path = TuningDataPath();
    if (!FileExists(path)) {
        if (!quiet) {
            quotation::Prompts().ShowError(quotation::ResourceText(34034));
            return false;
        }
        // An earlier installation kept the tuning data in the registry: it is taken from
        // there and moved into the file once; the keys stay until the file holds all of it.
        const quotation::technology::RegistryTuning older =
            quotation::technology::LoadTuningFromRegistry(quotation.Calculation(), quotation.customTags);
        if (!older.found)
            return false;
        if (older.complete && SaveTuningData(quotation))
            quotation::technology::ForgetRegistryTuning();
        quotation.Calculation().SelectDefaultTechnology();
        return true;
    }
    std::wstring error;
    if (!quotation::technology::LoadTuningData(path, quotation.Calculation(), quotation.customTags, error)) {
        quotation::Prompts().ShowError(error);
        return false;
    }
    if (quiet)
        quotation.Calculation().SelectDefaultTechnology();
    return true;
}

// Nothing is written without the right to change the tuning data, nor while the preferences
// name no shared file.
bool SaveTuningData(MPricoraData& quotation)
{
    const std::wstring path = TuningDataPath();
    if (!quotation::TuningDataWritable() || path.empty())
        return false;
    std::wstring error;
    return quotation::technology::SaveTuningData(path, quotation.Calculation(), quotation.customTags, error);
}

void EditTechnologies()
{
    MPricoraData* quotation = ActiveQuotation();
    CMainFrame* frame = Frame();
    if (!quotation || !frame)
        return;
    quotation::technology::TechnologyFrame glue;
    glue.save = [quotation] { return SaveTuningData(*quotation); };
    glue.reload = [quotation] { return FileExists(TuningDataPath()) && LoadTuningData(*quotation, false); };
    glue.refreshPricing = [frame] { frame->RefreshPricingPage(); };
    glue.markModified = [quotation] { quotation->modified = true; };
    glue.tags = &quotation->customTags;
    quotation::ui::EditTechnologies(quotation->Calculation(), std::move(glue), frame);
}

constexpr UINT kTakeSnapshot = 33718;

// The pictures go beside the quotation file, else into the working folder, as the take-snapshot
// command puts them.
std::wstring SnapshotFolder(const MPricoraData& quotation)
{
    const size_t slash = quotation.fileName.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        return quotation.fileName.substr(0, slash);
    return FrameHandling::Services().GetWorkingFolder();
}

std::unique_ptr<CWnd> MakeSnapshotsWindow(CMainFrame& frame)
{
    quotation::snapshots::SnapshotsFrame glue;
    glue.snapshots = []() -> std::vector<MPricoraSnapshot>* {
        MPricoraData* quotation = ActiveQuotation();
        return quotation ? &quotation->snapshots : nullptr;
    };
    glue.prepare = [](const std::wstring& group) {
        MPricoraData* quotation = ActiveQuotation();
        return quotation ? quotation->PrepareSnapshot(SnapshotFolder(*quotation), group) : MPricoraSnapshot{};
    };
    glue.analysisGroup = [] { return FrameHandling::Services().GetAnalysisPageTitle(); };
    glue.savePicture = [](const std::wstring& path, int option) {
        return FrameHandling::Services().SaveViewPicture(path, option);
    };
    glue.takeSnapshot = [] {
        if (CMainFrame* main = Frame()) {
            main->RefreshPricingPage();
            main->PostMessage(WM_COMMAND, kTakeSnapshot, 0);
        }
    };
    glue.markModified = [] {
        if (MPricoraData* quotation = ActiveQuotation())
            quotation->modified = true;
    };
    glue.openPicture = [](const std::wstring& path) {
        CMainFrame* main = Frame();
        ShellExecuteW(main ? main->GetSafeHwnd() : nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };
    glue.headingText = [](int which) -> std::wstring* {
        MPricoraData* quotation = ActiveQuotation();
        if (!quotation)
            return nullptr;
        CPricoraStlParameters& part = quotation->Calculation().part;
        return which == 0 ? &part.projectName : &part.productName;
    };
    auto window = std::make_unique<CDlgPricoraSnapshots>(std::move(glue), &frame);
    if (!window->Create(CDlgPricoraSnapshots::kTemplate, &frame))
        return nullptr;
    return window;
}

// At the view's right edge, its top with the view's, where it covers the least of the part.
void PlaceAtTheViewsRightEdge(CMainFrame& frame, CWnd& window)
{
    CWnd* view = frame.GetActiveView();
    if (!view || !view->GetSafeHwnd())
        return;
    CRect area, own;
    view->GetWindowRect(&area);
    window.GetWindowRect(&own);
    window.SetWindowPos(nullptr, area.right - own.Width(), area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The window over the quotation; a window whose handle went with an earlier quotation is
// made anew.
CWnd* SnapshotsWindow(bool show)
{
    CMainFrame* frame = Frame();
    if (!frame)
        return nullptr;
    auto* window = dynamic_cast<CDlgPricoraSnapshots*>(frame->GetToolWindow(FrameToolWindow::QuotationSnapshots));
    if (!show)
        return window && window->GetSafeHwnd() ? window : nullptr;
    if (!ActiveQuotation())
        return nullptr;
    const bool made = !window || !window->GetSafeHwnd();
    if (made) {
        frame->SetToolWindow(FrameToolWindow::QuotationSnapshots, nullptr);
        window = dynamic_cast<CDlgPricoraSnapshots*>(frame->EnsureToolWindow(FrameToolWindow::QuotationSnapshots));
    }
    if (window && window->GetSafeHwnd()) {
        window->Refill();
        window->ShowWindow(SW_SHOW);
        // Placed once, when made, after the dialog base's own first placement (centred);
        // where the user moves it later it stays.
        if (made)
            PlaceAtTheViewsRightEdge(*frame, *window);
    }
    return window;
}

} // namespace

void RegisterQuotationTechnologyDialogs()
{
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::QuotationSnapshots, &MakeSnapshotsWindow);
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::QuotationSnapshots, &SnapshotsWindow);
    FrameHandling::RegisterFrameAction(Action::RefreshSnapshotList, [](int64_t, int64_t, int64_t) {
        if (auto* window = dynamic_cast<CDlgPricoraSnapshots*>(SnapshotsWindow(false)))
            window->Refill();
    });
    FrameHandling::GetServiceSlots().setSnapshotsLabel = [](const std::wstring& label) {
        if (auto* window = dynamic_cast<CDlgPricoraSnapshots*>(SnapshotsWindow(false)))
            window->SetLabel(label);
    };
    // The active document holds quotation data: its technologies and materials are at hand.
    FrameHandling::RegisterFrameFact(FrameHandling::Fact::QuotationProject,
                                     []() -> int64_t { return ActiveQuotation() ? 1 : 0; });
    FrameHandling::RegisterFrameAction(Action::QuotationTechnology, [](int64_t, int64_t, int64_t) { EditTechnologies(); });
    FrameHandling::RegisterFrameAction(Action::InjectionMaterials, [](int64_t, int64_t, int64_t) {
        if (MPricoraData* quotation = ActiveQuotation())
            quotation::ui::EditInjectionMaterials(quotation->Calculation(), Frame());
    });
    // Outside a quotation the user's own tags are edited, kept where they live between
    // quotations.
    FrameHandling::RegisterFrameAction(Action::QuotationList, [](int64_t, int64_t, int64_t) {
        if (MPricoraData* quotation = ActiveQuotation()) {
            quotation::ui::EditCustomTags(quotation->Calculation().technologies, quotation->customTags,
                                          [quotation] { return SaveTuningData(*quotation); }, Frame());
            if (CMainFrame* frame = Frame())
                frame->RefreshPricingPage();
            return;
        }
        CPricoraCalc own;
        MPQCustomTunedTagList tags;
        tags.LoadFromRegistry();
        quotation::ui::EditCustomTags(own.technologies, tags, [&tags] { return tags.SaveToRegistry(); }, Frame());
    });
    // The command is offered outside a quotation too: the catalogue is the user's, so it is
    // edited over a calculation of its own then.
    FrameHandling::RegisterFrameAction(Action::QuotationMachines, [](int64_t, int64_t, int64_t) {
        if (MPricoraData* quotation = ActiveQuotation()) {
            quotation::ui::EditMachines(quotation->Calculation(), Frame());
            return;
        }
        CPricoraCalc own;
        quotation::ui::EditMachines(own, Frame());
    });
    // 1: the quotation was just made; a missing file is no error and the default technology
    // becomes current.
    FrameHandling::RegisterFrameAction(Action::LoadQuotationSettings, [](int64_t quiet, int64_t, int64_t) {
        if (MPricoraData* quotation = ActiveQuotation())
            LoadTuningData(*quotation, quiet != 0);
    });
    FrameHandling::GetServiceSlots().editSnapshot = [](MPricoraSnapshot& snapshot) {
        FrameHandling::SnapshotEdit edit;
        MPricoraData* quotation = ActiveQuotation();
        if (!quotation)
            return edit;
        CDlgPricoraSnapshot dialog(snapshot, quotation->snapshots, Frame());
        edit.accepted = dialog.DoModal() == IDOK;
        edit.pictureOption = dialog.ScreenCapture() ? 1 : 0;
        return edit;
    };
    FrameHandling::RegisterFrameAction(Action::SaveQuotationSettings, [](int64_t, int64_t, int64_t) {
        if (MPricoraData* quotation = ActiveQuotation(); quotation && !SaveTuningData(*quotation) &&
                                                         quotation::TuningDataWritable())
            quotation::Prompts().ShowError(quotation::ResourceText(34033));
    });
}
