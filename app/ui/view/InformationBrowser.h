#pragma once
// The browser window of the information page, a hidden child of the view under its tab
// strip until the page is shown. No web engine runs here: the window keeps the address it was
// sent to, which is what the page's owner and the tests read.
#include <string>

#include "platform/mfc/CWnd.h"

class CWebBrowserCtrl : public CWnd {
public:
    BOOL Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // False without a window.
    bool Navigate(const std::wstring& address);
    const std::wstring& GetLocation() const { return m_location; }

private:
    std::wstring m_location;
};

// The start page installed with the program: "file://", the program folder, then
// "help/information/InfoPage.html".
std::wstring LocalInformationPageUrl();
