#include "ui/preferences/PreferencePageBase.h"

#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/shell/HtmlHelp.h"

CPreferencesPageRP::CPreferencesPageRP(UINT templateId)
{
    m_lpszTemplateName = MAKEINTRESOURCEW(templateId);
}

bool CPreferencesPageRP::CreatePageWindow(CWnd* parent, const RECT*)
{
    return CreateChildPage(*this, parent);
}

BOOL CPreferencesPageRP::OnInitDialog()
{
    _UpdateControls();
    return CDlgPreferencesPage::OnInitDialog();
}

void CPreferencesToCustomizeHelp::ShowHelp()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(m_helpTopic + kDialogHelpBase, HH_HELP_CONTEXT);
}
