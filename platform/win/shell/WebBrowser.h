#pragma once
// The system's web browser control. There is no browser engine here: the window class
// WC_WEBBROWSERW makes a plain child window that records the address it was given (its
// window name at creation, then each navigation) and shows it as plain text in the window
// colours and the GUI font, word-wrapped: for a file: address of an HTML file the file's
// text (tags dropped, blocks as paragraphs, headings bold), else one line naming the
// address. The wheel stays with the page.
#include <string>
#include <string_view>
#include <vector>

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

// One paragraph of a page as the window shows it.
struct WebPageBlock {
    std::wstring text;
    bool heading = false;
    bool operator==(const WebPageBlock&) const = default;
};
// The paragraphs the window shows; empty for a window that is not a browser.
HVN_PLATFORM_API std::vector<WebPageBlock> WebBrowserPage(HWND browser);
// An HTML text's paragraphs: what head, script, style and comments hold is dropped, the
// other tags too; block tags end a paragraph, headings are marked, blanks are folded into
// one and the common character references are decoded.
HVN_PLATFORM_API std::vector<WebPageBlock> HtmlTextBlocks(std::wstring_view html);
} // namespace hvn::win
