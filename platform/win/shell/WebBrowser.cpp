#include "platform/win/shell/WebBrowser.h"

#include <mutex>

#include "platform/win/controls/ControlSupport.h"

namespace {

struct BrowserData {
    std::wstring url;
};

LRESULT BrowserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace hvn::win::detail;
    switch (message) {
    case WM_NCCREATE: {
        auto* data = new BrowserData;
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpszName)
            data->url = create->lpszName;
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(data));
        break;
    }
    case WM_NCDESTROY:
        delete reinterpret_cast<BrowserData*>(GetWindowLongPtrW(hwnd, 0));
        SetWindowLongPtrW(hwnd, 0, 0);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

BrowserData* DataOf(HWND browser)
{
    if (!browser || !IsWindow(browser))
        return nullptr;
    wchar_t name[64] = {};
    GetClassNameW(browser, name, 64);
    if (std::wstring(name) != WC_WEBBROWSERW)
        return nullptr;
    return reinterpret_cast<BrowserData*>(GetWindowLongPtrW(browser, 0));
}

} // namespace

namespace hvn::win {

void RegisterWebBrowserClass()
{
    static std::once_flag once;
    std::call_once(once, [] { detail::RegisterControlClass(WC_WEBBROWSERW, BrowserProc, CS_GLOBALCLASS); });
}

bool WebBrowserNavigate(HWND browser, const std::wstring& url)
{
    BrowserData* data = DataOf(browser);
    if (!data)
        return false;
    data->url = url;
    return true;
}

std::wstring WebBrowserUrl(HWND browser)
{
    BrowserData* data = DataOf(browser);
    return data ? data->url : std::wstring();
}

} // namespace hvn::win
