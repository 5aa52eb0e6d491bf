/*
 * Runs the view's undercut and parting-line questions as modal dialogs and hands the answers back
 * through hooks. The hooks make a new dialog for each question, so the stored settings are read
 * afresh; OK checks the values, stores them and returns them as a choice, while leaving any other
 * way returns an empty optional. The undercut dialog reads its settings in the constructor, the
 * parting-line dialog not before its window is initialised.
 */
#include "tooling/design/dialogs/ViewToolingDialogs.h"

#include <algorithm>
#include <cmath>

#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "ui/view/CorvanView.h"

namespace ToolingDesign {

CDlgUndercutDetector::CDlgUndercutDetector(CWnd* parent) : CDialogCorvan(IDD, parent)
{
    angle = CorvanCore::GetPreference<float>(kChapter, L"angle", 0.f);
    type = CorvanCore::GetPreference<int32_t>(kChapter, L"type", 0) == 1 ? 1 : 0;
}

void CDlgUndercutDetector::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, IDC_ANGLE, angle);
    DDV_MinMaxFloat(dx, angle, -90, 90);
    DDX_Radio(dx, IDC_MARK, type);
}

void CDlgUndercutDetector::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(kChapter, L"angle", angle);
        preferences->SetValue(kChapter, L"type", int32_t(type));
    }
    CDialogCorvan::OnOK();
}

CDlgMouldPartingLine::CDlgMouldPartingLine(CWnd* parent) : CDialogCorvan(IDD, parent) {}

void CDlgMouldPartingLine::LoadSettings()
{
    angle = CorvanCore::GetPreference<float>(kChapter, L"angle", 0.f);
    // The index must name an entry of the combo: a stored 9 becomes 2 and a stored -1 becomes 0.
    position = std::clamp(CorvanCore::GetPreference<int32_t>(kChapter, L"position", 1), 0, int(kPositionCount) - 1);
}

void CDlgMouldPartingLine::SaveSettings()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(kChapter, L"angle", angle);
        preferences->SetValue(kChapter, L"position", int32_t(position));
    }
}

BOOL CDlgMouldPartingLine::OnInitDialog()
{
    // Loading and filling come before the base call, because its data exchange selects the entry
    // at position; in a combo still empty there would be nothing to select.
    LoadSettings();
    if (CWnd* combo = GetDlgItem(IDC_POSITION)) {
        // The name strings have consecutive ids from 34347 to 34349, so an id less the first one
        // is the position index.
        for (UINT i = 0; i < kPositionCount; ++i) {
            CString name;
            name.LoadString(kPositionNames + i);
            combo->SendMessage(CB_ADDSTRING, 0, LPARAM(static_cast<const wchar_t*>(name)));
        }
    }
    return CDialogCorvan::OnInitDialog();
}

void CDlgMouldPartingLine::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, IDC_ANGLE, angle);
    DDV_MinMaxFloat(dx, angle, -90, 90);
    DDX_CBIndex(dx, IDC_POSITION, position);
}

void CDlgMouldPartingLine::OnOK()
{
    // Out-of-range input ends here, before SaveSettings could store it.
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    CDialogCorvan::OnOK();
}

void InstallViewToolingDialogs()
{
    CorvanViewHooks& hooks = CCorvanView::Hooks();
    hooks.undercutDialog = []() -> std::optional<ViewUndercutChoice> {
        CDlgUndercutDetector dialog(AfxGetMainWnd());
        if (dialog.DoModal() != IDOK)
            return std::nullopt;
        return ViewUndercutChoice{dialog.angle, dialog.type == 1};
    };
    // The position index is the divider's second value, as the view passes it on.
    hooks.partingLineDialog = []() -> std::optional<ViewPartingLineChoice> {
        CDlgMouldPartingLine dialog(AfxGetMainWnd());
        if (dialog.DoModal() != IDOK)
            return std::nullopt;
        return ViewPartingLineChoice{dialog.angle, float(dialog.position)};
    };
}

} // namespace ToolingDesign
