#pragma once
// The system's web browser control. There is no browser engine here: the window class
// WC_WEBBROWSERW makes a plain child window that records the address it was given (its
// window name at creation, then each navigation) and shows it as plain text in the window
// colours and the GUI font, word-wrapped: for a file: address of an HTML file the file's
// text (tags dropped, blocks as paragraphs, headings bold), else one line naming the
// address. A "#name" after a file's address starts the view at the element of that id or
// name. A click on a link follows it: another place or page is shown here, an outside
// address goes to the desktop (SetOutsideLinkOpener); a paragraph that is one link shows in
// the link colour. The wheel (three paragraphs a notch) and the arrow and page keys move through the
// page; they stay with it. An <img> is a paragraph of its own: the picture (BMP, PNG or
// JPEG beside the page) in the text's flow, scaled down to the window's width when wider,
// else its alt text where it cannot be read.
#include <cstdint>
#include <functional>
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
    // A picture's address as the page gives it; `text` is then its alt text.
    std::wstring picture;
    bool operator==(const WebPageBlock&) const = default;
};
// The paragraphs the window shows; empty for a window that is not a browser.
HVN_PLATFORM_API std::vector<WebPageBlock> WebBrowserPage(HWND browser);
// The size a picture is drawn at in a page `room` pixels wide: its own, or scaled down to
// the room with its proportions kept (never below a pixel either way).
HVN_PLATFORM_API SIZE WebPagePictureSize(uint32_t width, uint32_t height, int room);
// Where the window lays out the paragraphs from its top one on, in client coordinates, as
// far as they reach into the window.
HVN_PLATFORM_API std::vector<RECT> WebBrowserBlockRects(HWND browser);
// The index of the paragraph at the window's top; 0 for a window that is not a browser.
HVN_PLATFORM_API size_t WebBrowserTop(HWND browser);

// The program's own window for a help page, for a desktop that cannot open it: a top-level
// window titled with the page's title whose browser window fills it. `page` is a local
// HTML file's path, "#name" after it for a place in it. One window serves every page: a
// later call shows its page there and brings it forward. Null when the file cannot be read.
HVN_PLATFORM_API HWND ShowHelpPageWindow(const std::wstring& page);
// That window while it is open, else null.
HVN_PLATFORM_API HWND HelpPageWindow();
// Where an address no page of this window opens (http, mailto ...) goes when its link is
// followed: the desktop's opener by default.
HVN_PLATFORM_API void SetOutsideLinkOpener(std::function<void(const std::wstring& address)> opener);

// A link of a page: the paragraph and the characters of its text, and its address.
struct WebPageLink {
    size_t block = 0, start = 0, end = 0;
    std::wstring href;
    bool operator==(const WebPageLink&) const = default;
};
// An HTML text's paragraphs: what head, script, style and comments hold is dropped, the
// other tags too; block tags end a paragraph, headings are marked, blanks are folded into
// one and the common character references are decoded. `links` gets the page's links with
// an address, in order.
HVN_PLATFORM_API std::vector<WebPageBlock> HtmlTextBlocks(std::wstring_view html,
                                                          std::vector<WebPageLink>* links = nullptr);
// The links of the page the window shows; empty for a window that is not a browser.
HVN_PLATFORM_API std::vector<WebPageLink> WebBrowserLinks(HWND browser);
} // namespace hvn::win
