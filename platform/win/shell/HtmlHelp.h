#pragma once
// The HTML Help viewer. HtmlHelpW records each request in a viewer model that tests read
// back. Headless it answers from a script of the topics and context numbers each help file
// holds (a file without a script holds everything). On a display a topic or context opens
// the help file's HTML page (<folder>/<stem>.html, the folders matched ignoring letter case;
// a relative file lies in the program's folder), else the fallback page, with the desktop's
// opener, or in the program's own page window (WebBrowser.h) where the desktop opens none;
// with neither page it shows the missing-help message once per request. It answers null
// whenever nothing opened.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

#define HH_DISPLAY_TOPIC 0x0000u
#define HH_DISPLAY_TEXT_POPUP 0x000Eu
#define HH_HELP_CONTEXT 0x000Fu
// The WinHelp command of a context number; the application object asks the viewer for it.
#define HELP_CONTEXT 0x0001u

struct HH_POPUP {
    int cbStruct;
    HINSTANCE hinst;
    UINT idString;
    LPCWSTR pszText;
    POINT pt;
    COLORREF clrForeground;
    COLORREF clrBackground;
    struct {
        LONG left, top, right, bottom;
    } rcMargins;
    LPCWSTR pszFont;
};

// WM_HELP's record: what the help was asked for, a window or a menu item.
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};

extern "C" {
// The viewer's window for a shown page, null when the page does not exist.
HVN_PLATFORM_API HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
}

namespace hvn::win {

struct HelpRequest {
    std::wstring file;  // as given (for pop-ups the file with its "::\..." part)
    UINT command;
    DWORD_PTR data;     // context number; 0 for topics
    bool shown;
    // Pop-ups: the record's fields.
    UINT popupStringId = 0;
    POINT popupAt{0, 0};
    COLORREF popupForeground = 0;
    COLORREF popupBackground = 0;
};

class HVN_PLATFORM_API HelpViewer {
public:
    static HelpViewer& Instance();

    // From now on the file holds exactly these contexts (and any topic).
    void ScriptContexts(const std::wstring& file, const std::vector<DWORD>& contexts);
    // The page opened on a display when a help file has no HTML page of its own, and the
    // message shown when that page is missing too (empty: none set).
    void SetFallbackPage(const std::wstring& page, const std::wstring& missingMessage);
    // The place (an anchor of the page) a help context opens at in the program's own
    // window; a context without one opens the page's start.
    void SetContextAnchors(const std::map<DWORD, std::wstring>& anchors);
    std::wstring AnchorOf(DWORD context) const;
    // What SetFallbackPage set: the page and the message.
    std::pair<std::wstring, std::wstring> FallbackPage() const;
    // The HTML page a help file stands for on this disk, empty when there is none.
    static std::wstring PageFor(const std::wstring& file);
    void Reset(); // no scripts, no requests, no fallback
    std::vector<HelpRequest> Requests() const;

private:
    HelpViewer() = default;
    friend HWND(::HtmlHelpW)(HWND, LPCWSTR, UINT, DWORD_PTR);
    struct Impl;
    Impl& _Impl() const;
};

} // namespace hvn::win
