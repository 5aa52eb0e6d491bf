#pragma once
// The information page: a web page in the view's browser window under the tab strip. While
// it covers the view the tool box is hidden and the view blocks all but a few commands. Its
// address is the information server's start page for the product and language when the
// server has it, else the start page installed with the program. Whether the server has it
// is asked off the interface thread, so a slow or absent server never holds up the window.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/mfc/CDocView.h"
#include "ui/view/TabViewController.h"

class CCorvanView;
class CWebBrowserCtrl;
class ICommandBlocker;

// Shows (true) or hides the frame's tool box, its right dock bar; 0.
int ShowToolBox(CFrameWnd* frame, bool show);

class InformationPageTab : public CorvanTabBase {
public:
    // The view and its browser window are the caller's.
    InformationPageTab(CCorvanView& view, CWnd& browser) : m_view(view), m_browser(browser) {}
    ~InformationPageTab() override;
    InformationPageTab(const InformationPageTab&) = delete;
    InformationPageTab& operator=(const InformationPageTab&) = delete;

    // False when the browser has no window or already shows.
    bool Activate() override;
    // Takes back the page's own blocker in any case; false when the browser has no window or
    // does not show.
    bool Deactivate() override;
    bool Focus() override;
    bool IsCaptionUpright() const override { return true; }
    std::wstring GetCaption() const override;

private:
    CFrameWnd* Frame() const;
    bool Shown() const;
    void TakeBackBlocker();

    CCorvanView& m_view;
    CWnd& m_browser;
    // The blocker this page put on the view, while it shows.
    ICommandBlocker* m_blocker = nullptr;
};

namespace InformationPage {

constexpr UINT kCaption = 7100;
// The longest error text the log gets of a failed request.
constexpr size_t kLoggedErrorLength = 64;
// What the server is given to answer, in milliseconds.
constexpr uint32_t kProbeTimeout = 3000;

// The product definition's product and language name, lower case, with only ASCII letters,
// digits, '-' and '_' kept.
std::wstring GetProductPageWord();
std::wstring GetLanguagePageWord();
// "start-" product "-" language; "stl-fix-" language.
std::wstring StartPageName();
std::wstring FixPageName();
// The information server, a setting of the program; empty: none (or a setting that is no
// host name), the local page is shown.
std::wstring GetServerHost();
// A HEAD request for the page: true exactly for status 200. A failed request logs
// "Information page error: " and its text; it blocks for up to the time-out.
bool IsWebPageAvailable(const std::wstring& server, const std::wstring& page);
// The addresses, asking the server (blocking): the web page when it has it, else for the
// start page the local one and for the fix page the start page.
std::wstring GetInformationPageUrl();
std::wstring GetFixInformationPageUrl();

enum class Page { Start, Fix };

// Sends the browser to the page's address once it is known: the server is asked on a
// thread of its own and the answer comes back through the browser's window, so the call
// returns at once and the browser keeps what it shows meanwhile. A browser without a window
// gets nothing. A later call for the same browser replaces the earlier.
void NavigateWhenKnown(CWebBrowserCtrl& browser, Page page);
// Tests: waits until every question asked so far has its answer posted.
void WaitForPendingProbes();

// The information tab of the active view becomes the active tab and shows.
void ShowInformationPage(CCorvanView* view);
// As ShowInformationPage, then the browser goes to the fix page (once known).
void ShowFixInformationPage(CCorvanView* view);

} // namespace InformationPage
