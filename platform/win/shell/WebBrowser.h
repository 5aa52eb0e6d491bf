#pragma once
// The system's web browser control. There is no browser engine here: the window class
// WC_WEBBROWSERW makes a plain child window that records the address it was given (its
// window name at creation, then each navigation) and paints nothing but its background.
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

#define WC_WEBBROWSERW L"Shell.Explorer.2"

namespace hvn::win {
// Registers the class once; later calls do nothing.
HVN_PLATFORM_API void RegisterWebBrowserClass();
// Goes to the address; false for a window that is not a browser.
HVN_PLATFORM_API bool WebBrowserNavigate(HWND browser, const std::wstring& url);
// The address shown, empty for a window that is not a browser.
HVN_PLATFORM_API std::wstring WebBrowserUrl(HWND browser);
} // namespace hvn::win
