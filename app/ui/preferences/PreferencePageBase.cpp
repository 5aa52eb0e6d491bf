/*
 * Gives the preference pages their window, help and folder sentence, where a sentence set before
 * the window exists waits in m_sentence until OnInitDialog has _UpdateControls show it.
 */
#include "ui/preferences/PreferencePageBase.h"

#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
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
    // Topic 830 becomes context 0x2033E: 0x33E in the range that starts at 0x20000.
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(m_helpTopic + kDialogHelpBase, HH_HELP_CONTEXT);
}

void CPreferencesPageRPEmpty::SetChapters(const std::vector<CString>& names)
{
    CString list;
    for (const CString& name : names)
        list += (list.IsEmpty() ? L"" : L", ") + name;
    CString format;
    // The string resource serves as the format, so it must take exactly one wide string; the names
    // "A" and "B" arrive as "A, B".
    m_sentence = names.empty() || !format.LoadString(kChaptersText)
                     ? CString()
                     : CString(hvn::win::FormatW(format.GetString(), list.GetString()).c_str());
    if (m_hWnd)
        _UpdateControls();
}

bool CPreferencesPageRPEmpty::_UpdateControls()
{
    if (m_hWnd)
        SetDlgItemText(int(kChapters), m_sentence);
    return true;
}
