/*
 * Shows the active data set's support view parameters in check boxes and a shading button, and
 * writes each click back to them. Check boxes and transparency change the parameters through a
 * short-lived edit object, while the shading commands go through the operation manager as an
 * operation. Controls are filled in one place, RefreshFromViewParameters, which runs at start, on
 * the flags notification, on data set activation and after changes that affect other controls.
 * Listening starts once the dialog is initialised and stops when its window is destroyed.
 */
#include "support/editing/pages/SupportViewModePage.h"

#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationShadingMode.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/window/Input.h"
#include "support/MSupport.h"
#include "support/SupportServices.h"
#include "support/items/ViewParameters.h"

namespace {

using SupportGeneration::ViewParameters;

// Ties a check box to the display flag it shows, so that filling the boxes and writing them back
// use the same table.
struct FlagBox {
    UINT id;
    uint32_t bit;
};
constexpr FlagBox kFlagBoxes[] = {
    {CToolPageSupportViewMode::kAutoSelection, ViewParameters::SectionCut},
    {CToolPageSupportViewMode::kShowSurface, ViewParameters::ShowSurface},
    {CToolPageSupportViewMode::kSurfaceOutline, ViewParameters::SurfaceAsOutline},
    {CToolPageSupportViewMode::kProjectedSupport, ViewParameters::ShowProjectedSupport},
};

// One entry of the shading menu: the flag bits it turns on, those it turns off, and its text. Bits
// in neither set keep their value.
struct ShadingRow {
    UINT command;
    uint32_t set, clear;
    const wchar_t* text;
};
// Shade clears 0x42, that is 0x02, which the triangle row sets, and 0x40, which the hide row sets.
// Show sets nothing and clears only 0x40, so the shading chosen before hiding comes back.
constexpr ShadingRow kShadingRows[] = {
    {CToolPageSupportViewMode::kShade, 0x01, 0x42, L"Shaded"},
    {CToolPageSupportViewMode::kShadeTriangles, 0x03, 0x40, L"Shaded with triangle edges"},
    {CToolPageSupportViewMode::kHide, 0x40, 0x00, L"Hide supports"},
    {CToolPageSupportViewMode::kShow, 0x00, 0x40, L"Show supports"},
};

// The support model's and the display's perforations follow the data set.
void ApplyPerforations(bool show)
{
    MSupport::SetPerforationsShown(show);
    CorvanCore::RedrawAllViews();
}

} // namespace

// The tests run by precedence: hidden wins over shading, and triangle edges over plain shading.
// Only 0, 3 and 6 can come back, which UpdateShadingButton relies on for its table.
int CToolPageSupportViewMode::ButtonImage(uint32_t flags)
{
    if (flags & ViewParameters::Hidden)
        return 6;
    if (flags & ViewParameters::ShadedTriangles)
        return 3;
    return flags & ViewParameters::Shaded ? 0 : 6;
}

CToolPageSupportViewMode::CToolPageSupportViewMode() : CDockToolPage(kToolSheetId, kTemplate) {}

CToolPageSupportViewMode::~CToolPageSupportViewMode() = default;

BOOL CToolPageSupportViewMode::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    RefreshFromViewParameters();
    if (const ViewParameters* parameters = SupportGeneration::GetViewParameters())
        MSupport::SetPerforationsShown(parameters->showPerforations);
    // Started last, so a notification finds the controls already filled.
    m_notifications.Start();
    return TRUE;
}

void CToolPageSupportViewMode::UpdateShadingButton()
{
    const ViewParameters* parameters = SupportGeneration::GetViewParameters();
    const int image = ButtonImage(parameters ? parameters->displayFlags : ViewParameters::kDefaultFlags);
    // m_image starts at -1, which no flags give, so the first call sets the text; later calls
    // touch the button only when the image changes.
    if (image == m_image)
        return;
    m_image = image;
    // Indexed by ButtonImage's result; the empty entries only fill the gaps between 0, 3 and 6.
    static const wchar_t* const names[] = {L"Shaded", L"", L"", L"Triangle edges", L"", L"", L"Hidden"};
    SetDlgItemText(int(kShading), names[image]);
}

void CToolPageSupportViewMode::RefreshFromViewParameters()
{
    if (!m_hWnd)
        return;
    const ViewParameters* parameters = SupportGeneration::GetViewParameters();
    // Without an active set of parameters the controls show a default-constructed one.
    const ViewParameters defaults;
    const ViewParameters& shown = parameters ? *parameters : defaults;
    UpdateShadingButton();
    for (const FlagBox& box : kFlagBoxes)
        CheckDlgButton(int(box.id), (shown.displayFlags & box.bit) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kPerforations), shown.showPerforations ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kHighlight), shown.highlightSurface ? BST_CHECKED : BST_UNCHECKED);
    // The outline is a way of showing the surface: without the surface there is none.
    if (CWnd* outline = GetDlgItem(int(kSurfaceOutline)))
        outline->EnableWindow((shown.displayFlags & ViewParameters::ShowSurface) ? TRUE : FALSE);
}

void CToolPageSupportViewMode::OnCheckBox(UINT id)
{
    const bool checked = IsDlgButtonChecked(int(id)) == BST_CHECKED;
    if (id == kPerforations) {
        {
            // The inner scope destroys the edit object before ApplyPerforations redraws the views.
            SupportGeneration::ViewParametersEdit edit;
            edit.values.showPerforations = checked;
        }
        ApplyPerforations(checked);
        return;
    }
    {
        SupportGeneration::ViewParametersEdit edit;
        if (id == kHighlight)
            edit.values.highlightSurface = checked;
        for (const FlagBox& box : kFlagBoxes)
            if (box.id == id)
                edit.values.displayFlags = checked ? edit.values.displayFlags | box.bit : edit.values.displayFlags & ~box.bit;
    }
    // Showing or hiding the surface decides whether the outline box is enabled, so the controls
    // are filled again; no other box affects another control.
    if (id == kShowSurface)
        RefreshFromViewParameters();
    CorvanCore::RedrawAllViews();
}

// Looks the command up in the table and hands its bits to an operation; an unknown command does
// nothing. For the triangle row the mode is 0x03 and the mask 0x03 | 0x40 = 0x43.
void CToolPageSupportViewMode::RunShadingCommand(UINT command)
{
    for (const ShadingRow& row : kShadingRows) {
        if (row.command != command)
            continue;
        auto operation = std::make_unique<OperationShadingMode>();
        ParametersShadingMode& parameters = operation->GetParameters();
        parameters.target = 4;
        parameters.mode = int32_t(row.set);
        // The mask of the bits replaced: those cleared and those set.
        parameters.extra = int32_t(row.set | row.clear);
        // Execute takes a named pointer of the base type, so the concrete one is moved into it
        // after its parameters are set. Without a manager the operation is destroyed unexecuted.
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        if (OperationManager* manager = ::GetGlobalOperationManager())
            manager->Execute(owned);
        return;
    }
}

void CToolPageSupportViewMode::ToggleTransparency()
{
    {
        SupportGeneration::ViewParametersEdit edit;
        edit.values.displayFlags ^= ViewParameters::Transparent;
    }
    RefreshFromViewParameters();
    CorvanCore::RedrawAllViews();
}

void CToolPageSupportViewMode::ShowShadingMenu()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (const ShadingRow& row : kShadingRows)
        menu.AppendMenu(MF_STRING, row.command, row.text);
    const ViewParameters* parameters = SupportGeneration::GetViewParameters();
    const bool transparent = parameters && (parameters->displayFlags & ViewParameters::Transparent);
    menu.AppendMenu(MF_SEPARATOR, 0, L"");
    menu.AppendMenu(MF_STRING | (transparent ? MF_CHECKED : MF_UNCHECKED), kTransparent, L"Transparent supports");
    RECT r{};
    // Without the button the rectangle stays zero and the menu opens at the screen's top left
    // corner.
    if (CWnd* button = GetDlgItem(int(kShading)))
        button->GetWindowRect(&r);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, r.left, r.bottom, this);
}

BOOL CToolPageSupportViewMode::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // A menu command also carries code 0, the value of BN_CLICKED, so it enters this block,
    // matches none of the control ids and goes on to the tests below.
    if (code == BN_CLICKED) {
        for (UINT box : {kAutoSelection, kShowSurface, kSurfaceOutline, kProjectedSupport, kPerforations, kHighlight})
            if (id == box) {
                OnCheckBox(id);
                return TRUE;
            }
        if (id == kShading) {
            ShowShadingMenu();
            return TRUE;
        }
    }
    if (id == kTransparent) {
        ToggleTransparency();
        return TRUE;
    }
    for (const ShadingRow& row : kShadingRows)
        if (id == row.command) {
            RunShadingCommand(id);
            return TRUE;
        }
    return CDockToolPage::OnCommand(wParam, lParam);
}

void CToolPageSupportViewMode::OnNotify(INotification* notification)
{
    // Coded notifications end here whatever their code; only the flags code refreshes the
    // controls.
    if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification)) {
        if (coded->GetCode() == kFlagsChangedCode)
            RefreshFromViewParameters();
        return;
    }
    if (dynamic_cast<CorvanCore::Notifications::DataSetActivated*>(notification)) {
        // The perforation setting lies outside the controls, in MSupport, so a newly active data
        // set has to push its own value there.
        if (const ViewParameters* parameters = SupportGeneration::GetViewParameters())
            ApplyPerforations(parameters->showPerforations);
        RefreshFromViewParameters();
        CorvanCore::RedrawAllViews();
    }
}

LRESULT CToolPageSupportViewMode::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stopped before the base class handles the message, so no notification reaches controls that
    // are being torn down.
    if (message == WM_DESTROY)
        m_notifications.Stop();
    return CDockToolPage::WindowProc(message, wParam, lParam);
}
