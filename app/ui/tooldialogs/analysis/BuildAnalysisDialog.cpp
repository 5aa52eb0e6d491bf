/*
 * Turns the flags and counts set by the caller into three dialog rows, or into one line of text
 * that needs no window. The two state icons belong to the dialog object and are shared by the
 * rows, so they must exist before the first ShowRow call.
 */
#include "ui/tooldialogs/analysis/BuildAnalysisDialog.h"

CDlgBuildAnalysis::CDlgBuildAnalysis() : CDialogCorvan(kTemplate, nullptr) {}

CDlgBuildAnalysis::~CDlgBuildAnalysis()
{
    if (m_problemIcon)
        ::DestroyIcon(m_problemIcon);
    if (m_noProblemIcon)
        ::DestroyIcon(m_noProblemIcon);
}

BOOL CDlgBuildAnalysis::OnInitDialog()
{
    {
        CImageList images;
        if (images.Create(kStrip, 16, 1, RGB(255, 0, 255))) {
            // ExtractIcon makes a separate icon, so the list can go at once while the destructor
            // frees the icons.
            m_noProblemIcon = images.ExtractIcon(2);
            m_problemIcon = images.ExtractIcon(1);
            images.DeleteImageList();
        }
    }
    ShowRow(kCollidedIcon, kCollidedText, collisionsChecked, collidedParts);
    ShowRow(kOutOfBoundsIcon, kOutOfBoundsText, boundsChecked, partsOutOfBounds);
    ShowRow(kNoBuildZoneIcon, kNoBuildZoneText, noBuildZonesChecked, partsInNoBuildZones);
    return CDialogCorvan::OnInitDialog();
}

// The control's template text serves as the format string and is overwritten by the result, so a
// row can be filled only once. An unchecked row keeps its template icon and is greyed.
void CDlgBuildAnalysis::ShowRow(UINT iconId, UINT textId, bool checked, int32_t count)
{
    CWnd* icon = GetDlgItem(int(iconId));
    if (icon && checked)
        icon->SendMessage(STM_SETICON, WPARAM(count != 0 ? m_problemIcon : m_noProblemIcon), 0);
    if (CWnd* text = GetDlgItem(int(textId))) {
        CString format, shown;
        text->GetWindowText(format);
        shown.Format(format.GetString(), int(count));
        text->SetWindowText(shown);
        text->EnableWindow(checked);
    }
    if (icon)
        icon->EnableWindow(checked);
}

std::wstring BuildAnalysisReportText(const CDlgBuildAnalysis& analysis)
{
    // A count of 2 gives "Collided parts: 2;  "; a failed check with 0 gives "Collided parts: 0
    // [operation failed];  ".
    const auto entry = [](const wchar_t* label, int32_t count, bool checked) {
        return label + std::to_wstring(count) + (checked ? L"" : L" [operation failed]") + L";  ";
    };
    return entry(L"Collided parts: ", analysis.collidedParts, analysis.collisionsChecked) +
           entry(L"Out of bounds: ", analysis.partsOutOfBounds, analysis.boundsChecked) +
           entry(L"Collision with no-build zones: ", analysis.partsInNoBuildZones, analysis.noBuildZonesChecked);
}
