#include "ui/view/InformationBrowser.h"

#include "platform/win/CodePage.h"
#include "platform/win/modules/Module.h"

BOOL CWebBrowserCtrl::Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(AfxRegisterWndClass(0), windowName, style, rect, parent, id);
}

bool CWebBrowserCtrl::Navigate(const std::wstring& address)
{
    if (!m_hWnd)
        return false;
    m_location = address;
    return true;
}

std::wstring LocalInformationPageUrl()
{
    return L"file://" + hvn::win::Utf8ToWide(hvn::win::ProgramFolder()) + L"/help/information/InfoPage.html";
}
