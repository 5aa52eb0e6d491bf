#include "support/editing/dialogs/TranslateSupportDialog.h"

#include "platform/mfc/CWinApp.h"
#include "support/editing/dialogs/SupportStructureEdits.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

CDlgTranslateSupport* g_supportTranslate = nullptr;

} // namespace

CDlgTranslateSupport::CDlgTranslateSupport() : CDlgTranslate(Unregistered{})
{
    g_supportTranslate = this;
}

CDlgTranslateSupport::~CDlgTranslateSupport()
{
    if (g_supportTranslate == this)
        g_supportTranslate = nullptr;
}

CDlgTranslateSupport* CDlgTranslateSupport::Instance()
{
    return g_supportTranslate;
}

CDlgTranslateSupport* CDlgTranslateSupport::Open()
{
    if (!g_supportTranslate) {
        auto* dialog = new CDlgTranslateSupport();
        CWinThread* thread = AfxGetThread();
        if (!dialog->Create(kTemplate, thread ? thread->GetMainWnd() : nullptr)) {
            delete dialog;
            return nullptr;
        }
    }
    if (g_supportTranslate && g_supportTranslate->m_hWnd)
        g_supportTranslate->Show(SW_SHOW);
    return g_supportTranslate;
}

BOOL CDlgTranslateSupport::OnInitDialog()
{
    CDlgTranslate::OnInitDialog();
    // A structure is neither copied nor sent to the machine's default position.
    for (int page = 0; page < 2; ++page) {
        ShowDialogControl(GetPage(page), CDlgTranslateTab::kDefaultPosition, false);
        ShowDialogControl(GetPage(page), CDlgTranslateTab::kDuplicate, false);
    }
    return FALSE;
}

bool CDlgTranslateSupport::GetReferencePoint(MMPoint3d<int32_t>& point)
{
    SupportStlItem* structure = SupportGeneration::CurrentStructure();
    SupportGeneration::StructureBox box;
    if (!structure || !SupportGeneration::MeasureStructure(*structure, box))
        return false;
    point = {box.min[0], box.min[1], box.min[2]};
    return true;
}

bool CDlgTranslateSupport::Apply()
{
    CDlgTranslateTab& page = GetPage(GetActivePage());
    if (!page.ReadEdits())
        return false;
    const MMPoint3d<int32_t> values = page.GetFixedValues();
    std::array<int64_t, 3> move{values.x, values.y, values.z};
    if (GetActivePage() != 0) {
        MMPoint3d<int32_t> corner{0, 0, 0};
        // Nothing to move: nothing is recorded, the dialog may close.
        if (!GetReferencePoint(corner))
            return true;
        move = {int64_t(values.x) - corner.x, int64_t(values.y) - corner.y, int64_t(values.z) - corner.z};
    }
    if (!SupportGeneration::CurrentStructure())
        return true;
    bool fits = true;
    for (int64_t m : move)
        fits = fits && m >= INT32_MIN && m <= INT32_MAX;
    if (!fits ||
        !SupportGeneration::TranslateCurrentStructure({int32_t(move[0]), int32_t(move[1]), int32_t(move[2])})) {
        AfxMessageBox(kOutOfRange, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    SaveSettings();
    return true;
}
