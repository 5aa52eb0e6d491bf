#include "support/editing/parameters/SupportParametersTypePage.h"

#include "platform/win/controls/Controls.h"
#include "platform/win/window/Window.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/editing/edit2d/CutMode.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/edit2d/DlgVolumeEdit2D.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/LineMode.h"
#include "support/editing/edit2d/SelectMode.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "support/editing/parameters/SupportParametersManager.h"
#include "support/editing/parameters/SupportParametersPage.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

constexpr const wchar_t* kSupportChapter = L"Module_Settings/Support";

// By support type 0-17.
constexpr uint32_t kTypeNames[18] = {36335, 36348, 36348, 36336, 36343, 36337, 36344, 36338, 36339,
                                     36340, 36341, 36341, 36342, 36345, 40624, 40643, 40637, 1480};

CorvanSupportParametersManager* Manager()
{
    return GetSupportParametersManager();
}

int32_t CurrentType()
{
    CorvanSupportParametersManager* manager = Manager();
    return manager ? manager->CurrentSurfaceType() : -1;
}

// A surface with walls to set parameters of: neither cones, imported nor a structure mesh.
bool CurrentEditable()
{
    const int32_t type = CurrentType();
    return type >= 0 && type != 15 && type != 16 && type != 17;
}

} // namespace

CToolPageSupportParametersType::CToolPageSupportParametersType() : CDockToolPage(kToolSheetId, kTemplate)
{
    // The template's view is a window of its own class with the 2D modes it hosts.
    CItemView::RegisterWindowClass();
    RegisterLineMode(true);
    RegisterCutMode(true);
    RegisterSelectMode(true);
    m_gradient_fill = true;
}

CToolPageSupportParametersType::~CToolPageSupportParametersType() = default;

uint32_t CToolPageSupportParametersType::TypeNameId(int32_t type)
{
    return type >= 0 && type < 18 ? kTypeNames[type] : 0;
}

CItemView* CToolPageSupportParametersType::GetView() const
{
    return m_hWnd ? dynamic_cast<CItemView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, int(kView)))) : nullptr;
}

BOOL CToolPageSupportParametersType::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    CItemView* view = GetView();
    if (!view)
        return FALSE;
    view->SetSupport(Manager() ? Manager()->GetCurrentSupport() : nullptr);
    UpdateControls();
    ShowSurfaceTypeName();
    return TRUE;
}

BOOL CToolPageSupportParametersType::OnSetActive()
{
    const BOOL result = CDockToolPage::OnSetActive();
    // The view draws over the page's gradient, never under it.
    if (CItemView* view = GetView())
        ::SetWindowPos(view->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return result;
}

void CToolPageSupportParametersType::OnUpdateCmdUI()
{
    EnableControls(true);
    ShowSurfaceTypeName();
}

bool CToolPageSupportParametersType::SetSelectedType(int choice)
{
    const bool changed = choice != m_choice;
    m_choice = choice;
    ShowSurfaceTypeName();
    return changed;
}

void CToolPageSupportParametersType::RefreshPreview()
{
    CItemView* view = GetView();
    if (!view)
        return;
    view->SetSupport(Manager() ? Manager()->GetCurrentSupport() : nullptr);
    view->SetOrientation(!m_fromAbove);
    if (MMouse2DLine* line = view->GetLineMode())
        line->SetAutomaticApply(true);
    view->ZoomToActiveSurface(false);
    view->SetDrawActiveContent(true);
    view->SetShowAll(false);
    view->RequestRedraw();
    view->RequestOverlayRedraw();
    view->Invalidate(FALSE);
}

void CToolPageSupportParametersType::EnableControls(bool enabled)
{
    if (!m_hWnd)
        return;
    const bool editable = CurrentEditable();
    for (size_t i = 0; i < std::size(kTypeButtons); ++i)
        if (CWnd* button = GetDlgItem(int(kTypeButtons[i])))
            button->EnableWindow((i == 0 ? enabled && editable : editable) ? TRUE : FALSE);
    for (UINT id : {kZoomWindow, kFit, kOrientation})
        if (CWnd* button = GetDlgItem(int(id)))
            button->EnableWindow(enabled ? TRUE : FALSE);
    UpdateSupportParameterButtons(*this, enabled);
}

void CToolPageSupportParametersType::ShowSurfaceTypeName()
{
    if (!m_hWnd)
        return;
    CorvanSupportParametersManager* manager = Manager();
    const bool surface = manager && manager->GetCurrentSurface();
    const uint32_t id = surface ? TypeNameId(manager->CurrentSurfaceType()) : kNoSurfaceText;
    const std::wstring text = id ? SupportParameterPageText(id) : std::wstring();
    CWnd* name = SupportParameterPageStatic(*this, kTypeName);
    if (!name)
        return;
    CString shown;
    name->GetWindowText(shown);
    if (text != shown.GetString())
        name->SetWindowText(text.c_str());
}

void CToolPageSupportParametersType::ToggleOrientation()
{
    m_fromAbove = !m_fromAbove;
    Invalidate(FALSE);
    RefreshPreview();
    SetPreferenceValue<bool>(kSupportChapter, L"SupportViewOrientation2D", m_fromAbove);
    if (CDlgEdit2D* editor = CDlgEdit2D::Instance()) {
        editor->SetOrientation(m_fromAbove);
        if (editor->m_hWnd)
            editor->Invalidate(FALSE);
    }
    if (CDlgVolumeEdit2D* volume = CDlgVolumeEdit2D::Instance()) {
        volume->SetOrientation(m_fromAbove);
        if (volume->m_hWnd)
            volume->Invalidate(FALSE);
    }
}

void CToolPageSupportParametersType::OnTypeButton(int choice)
{
    const int32_t type = CurrentType();
    if (type < 0 || type == 15 || type == 16)
        return;
    m_choice = choice;
    // The list shows the support's surfaces afresh with the current one selected.
    if (CToolPageSupportSurfaceList* list = CToolPageSupportSurfaceList::Instance(); list && list->m_hWnd) {
        list->Reload();
        if (MSupport* support = list->ValidSupport(); support && support->currentSurface)
            list->SetSurfaceSelected(support->currentSurface->index + 1, true);
        list->List().Invalidate();
    }
    ShowSurfaceTypeName();
    EnableControls(true);
}

BOOL CToolPageSupportParametersType::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED)
        return CDockToolPage::OnCommand(wParam, lParam);
    for (size_t i = 0; i < std::size(kTypeButtons); ++i)
        if (kTypeButtons[i] == id) {
            OnTypeButton(int(i));
            return TRUE;
        }
    CItemView* view = GetView();
    switch (id) {
    case kZoomWindow:
        if (view) {
            view->ResetModes();
            view->ActivateZoomWindow();
        }
        return TRUE;
    case kFit:
        if (view) {
            view->ResetModes();
            if (view->FindSupport()) {
                view->ZoomToSupport();
                view->UpdateModeTransforms();
                view->RequestRedraw();
                view->Invalidate(FALSE);
            }
        }
        return TRUE;
    case kOrientation:
        ToggleOrientation();
        return TRUE;
    default:
        break;
    }
    if (RunSupportParameterButton(id))
        return TRUE;
    return CDockToolPage::OnCommand(wParam, lParam);
}
