#include "document/dialogs/ConversionParametersPage.h"

#include <algorithm>

#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Window.h"

namespace ImportExport {

HvnConvertParametersUI::HvnConvertParametersUI(CPreferencesRP& preferences, IConversionParameterSets* component,
                                               CWnd* parent)
    : CDlgResize(IDD, parent), m_preferences(preferences), m_component(component)
{
}

BOOL HvnConvertParametersUI::OnInitDialog()
{
    CDlgResize::OnInitDialog();
    m_sets.SubclassDlgItem(IDC_SETS, this);
    if (m_standalone) {
        CString title;
        title.LoadString(41448);
        SetWindowText(title.GetString());
        UpdateData(FALSE);
    } else {
        for (const int id : {IDOK, IDCANCEL})
            if (const HWND button = ::GetDlgItem(m_hWnd, id))
                ::ShowWindow(button, SW_HIDE);
    }
    RefillList();
    return TRUE;
}

void HvnConvertParametersUI::RefillList()
{
    m_sets.ResetContent();
    const ConversionChoices choices = FillConversionChoices(m_component, GetStoredConversionVersion(m_preferences));
    for (const std::wstring& item : choices.items)
        m_sets.AddString(item.c_str());
    if (!choices.items.empty())
        m_sets.SetCurSel(choices.selected);
    m_sets.EnableWindow(choices.enabled ? TRUE : FALSE);
    // Room for every item in the drop-down (at most 50 rows).
    const int rows = std::min(int(choices.items.size()), 50);
    RECT r{};
    m_sets.GetWindowRect(&r);
    ScreenToClient(&r);
    const int field = int(m_sets.SendMessage(CB_GETITEMHEIGHT, WPARAM(-1)));
    const int item = int(m_sets.SendMessage(CB_GETITEMHEIGHT, 0));
    // From the field's own height, so that refilling never makes it grow.
    r.bottom = r.top + field + item * (rows + 1);
    m_sets.MoveWindow(&r);
    // Without parameter sets the label keeps what it showed.
    if (choices.enabled)
        ::SetDlgItemTextW(m_hWnd, IDC_LABEL, choices.label.c_str());
}

void HvnConvertParametersUI::StoreChoice()
{
    ConversionChoices choices;
    const int selected = m_sets.GetCurSel();
    if (selected >= 0) {
        CString text;
        m_sets.GetLBText(selected, text);
        choices.items.push_back(text.GetString());
        choices.selected = 0;
    }
    StoreConversionChoice(choices, m_preferences, m_component);
}

void HvnConvertParametersUI::OnOK()
{
    UpdateData(TRUE);
    StoreChoice();
    if (m_standalone)
        EndDialog(IDOK);
}

void HvnConvertParametersUI::OnCancel()
{
    // Embedded pages ignore Cancel; the standalone dialog remembers where it was.
    if (!m_standalone)
        return;
    KeepWindowPlacement(true, kPlacementSection);
    CDlgResize::OnCancel();
}

bool HvnConvertParametersUI::Activate()
{
    UpdateData(FALSE);
    RefillList();
    return true;
}

bool HvnConvertParametersUI::Deactivate()
{
    UpdateData(TRUE);
    StoreChoice();
    return true;
}

bool HvnConvertParametersUI::Apply()
{
    return Deactivate();
}

bool HvnConvertParametersUI::CreatePageWindow(CWnd* parent, const RECT*)
{
    return CreateChildPage(*this, parent);
}

BOOL HvnConvertParametersUI::DestroyPageWindow()
{
    return m_hWnd ? DestroyWindow() : FALSE;
}

} // namespace ImportExport
