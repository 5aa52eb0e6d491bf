#include "dyndialog/preferences/IPreferencesPage.h"

bool CDlgPreferencesPage::Activate()
{
    _UpdateControls();
    UpdateData(FALSE);
    // Help asked for in the dialog around the page is about the active page.
    if (auto* around = dynamic_cast<CDialog*>(CWnd::FromHandle(::GetParent(m_hWnd))))
        around->m_nIDHelp = m_nIDHelp;
    return true;
}

bool CDlgPreferencesPage::_TakeValues()
{
    if (!UpdateData(TRUE))
        return false;
    _UpdateValues();
    return true;
}

bool CDlgPreferencesPage::Deactivate()
{
    return _TakeValues();
}

bool CDlgPreferencesPage::Apply()
{
    return _TakeValues();
}
