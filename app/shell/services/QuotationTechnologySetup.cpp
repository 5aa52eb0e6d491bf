#include "shell/services/QuotationTechnologySetup.h"

#include <filesystem>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/QuotationUi.h"
#include "tooling/quotation/ui/settings/QuotationPaths.h"
#include "tooling/quotation/ui/technology/DlgPricoraSnapshot.h"
#include "tooling/quotation/ui/technology/TechnologyEditing.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/preferences/PricoraChapters.h"

namespace {

using FrameHandling::Action;

CMainFrame* Frame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

MPricoraData* ActiveQuotation()
{
    CMainFrame* frame = Frame();
    auto* document = frame ? dynamic_cast<ICorvanDoc*>(frame->GetActiveDocument()) : nullptr;
    return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
}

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
bool LoadTuningData(MPricoraData& quotation, bool quiet)
{
    const std::wstring path = TuningDataPath();
    if (!FileExists(path)) {
        if (!quiet)
            quotation::Prompts().ShowError(quotation::ResourceText(34034));
        return false;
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

// Nothing is written without the right to change the tuning data.
bool SaveTuningData(MPricoraData& quotation)
{
    if (!quotation::TuningDataWritable())
        return false;
    std::wstring error;
    return quotation::technology::SaveTuningData(TuningDataPath(), quotation.Calculation(), quotation.customTags,
                                                 error);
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

} // namespace

void RegisterQuotationTechnologyDialogs()
{
    FrameHandling::RegisterFrameAction(Action::QuotationTechnology, [](int64_t, int64_t, int64_t) { EditTechnologies(); });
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
