#include "ui/toolpages/view/InformationPage.h"

#include <atomic>
#include <map>
#include <set>
#include <vector>

#include <log4cxx/level.h>

#include "document/DocumentHooks.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/shell/HttpProbe.h"
#include "platform/win/window/Window.h"
#include "ui/view/CommandBlocker.h"
#include "ui/view/CorvanView.h"
#include "ui/view/InformationBrowser.h"
#include "ui/view/TabCtrlView.h"

int ShowToolBox(CFrameWnd* frame, bool show)
{
    if (CControlBar* box = frame ? frame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT) : nullptr)
        frame->ShowControlBar(box, show ? TRUE : FALSE, FALSE);
    return 0;
}

InformationPageTab::~InformationPageTab()
{
    TakeBackBlocker();
}

CFrameWnd* InformationPageTab::Frame() const
{
    if (CFrameWnd* frame = m_browser.m_hWnd ? m_browser.GetParentFrame() : nullptr)
        return frame;
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

bool InformationPageTab::Shown() const
{
    // The browser's own state: a frame that is not shown yet (start-up) hides it as well.
    return (m_browser.GetStyle() & WS_VISIBLE) != 0;
}

bool InformationPageTab::Activate()
{
    if (!m_browser.m_hWnd || Shown())
        return false;
    ShowToolBox(Frame(), false);
    m_browser.ShowWindow(SW_SHOW);
    Focus();
    if (!m_blocker) {
        m_blocker = new CommandBlocker;
        m_view.AddCommandBlocker(m_blocker);
    }
    return true;
}

void InformationPageTab::TakeBackBlocker()
{
    // Only the page's own: one that a long call put on the view meanwhile stays with its
    // owner.
    if (m_blocker) {
        m_view.RemoveCommandBlocker(m_blocker);
        delete m_blocker;
        m_blocker = nullptr;
    }
}

bool InformationPageTab::Deactivate()
{
    // The blocker goes whether or not the page still shows: one left behind by a page that
    // something else hid would drop every command and press on the view.
    TakeBackBlocker();
    if (!m_browser.m_hWnd || !Shown())
        return false;
    m_browser.ShowWindow(SW_HIDE);
    ShowToolBox(Frame(), true);
    return true;
}

bool InformationPageTab::Focus()
{
    if (m_browser.m_hWnd)
        m_browser.SetFocus();
    return true;
}

std::wstring InformationPageTab::GetCaption() const
{
    CString text;
    text.LoadString(InformationPage::kCaption);
    return std::wstring(text);
}

namespace InformationPage {
namespace {

// A page name's word from outside text: ASCII letters, lowered, digits, '-' and '_'; all
// else (blanks, other letters, '/', '.', '?', '#', '%') is dropped, so the word can only
// ever name a page at the server's top level.
std::wstring PageWord(const std::wstring& text)
{
    std::wstring word;
    for (wchar_t c : text)
        if (c >= L'A' && c <= L'Z')
            word += wchar_t(c - L'A' + L'a');
        else if ((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_')
            word += c;
    return word;
}

// A host name: ASCII letters, digits, '.' and '-' only.
bool IsHostName(const std::wstring& host)
{
    for (wchar_t c : host)
        if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'.' ||
              c == L'-'))
            return false;
    return true;
}

// What one request found: whether the page is there, and the error of a failed request.
struct Probe {
    bool available = false;
    std::wstring error;
};

Probe AskServer(const std::wstring& server, const std::wstring& page)
{
    Probe probe;
    const hvn::win::HttpProbeResult result = hvn::win::HttpProbeHead(server, 80, L"/" + page, kProbeTimeout);
    if (!result.connected)
        probe.error = result.error.substr(0, kLoggedErrorLength);
    probe.available = result.connected && result.status == 200;
    return probe;
}

void LogProbeError(const std::wstring& error)
{
    CorvanCore::LogUtilities::LogMultilineMessage(L"Information page error: " + error, log4cxx::Level::ERROR_INT);
}

// What an address depends on, read on the interface thread.
struct Question {
    Page page = Page::Start;
    std::wstring host, start, fix;
};

Question Ask(Page page)
{
    return Question{page, GetServerHost(), StartPageName(), FixPageName()};
}

struct Answer {
    std::wstring url;
    std::vector<std::wstring> errors;
};

// Runs on any thread: only the probe is called.
Answer Resolve(const Question& question)
{
    Answer answer;
    const auto web = [&](const std::wstring& page) {
        if (question.host.empty())
            return false;
        const Probe probe = AskServer(question.host, page);
        if (!probe.error.empty())
            answer.errors.push_back(probe.error);
        if (!probe.available)
            return false;
        answer.url = L"http://" + question.host + L"/" + page;
        return true;
    };
    if (question.page == Page::Fix && web(question.fix))
        return answer;
    if (!web(question.start))
        answer.url = LocalInformationPageUrl();
    return answer;
}

std::wstring Report(const Answer& answer)
{
    for (const std::wstring& error : answer.errors)
        LogProbeError(error);
    return answer.url;
}

constexpr UINT kProbeAnswered = WM_APP + 0x131;

struct Mailbox {
    std::mutex lock;
    std::map<WPARAM, Answer> answers;
};

// The questions on their way; joined when a new one starts after they finished, by the
// tests, and at the end of the process.
struct Workers {
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex lock;
    std::vector<Worker> workers;

    template <class Work> void Start(Work work)
    {
        std::vector<Worker> finished;
        std::lock_guard<std::mutex> guard(lock);
        for (auto at = workers.begin(); at != workers.end();)
            if (*at->done) {
                finished.push_back(std::move(*at));
                at = workers.erase(at);
            } else {
                ++at;
            }
        for (Worker& worker : finished)
            worker.thread.join();
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers.push_back({std::thread([work = std::move(work), done] {
                               work();
                               *done = true;
                           }),
                           done});
    }
    std::vector<Worker> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::move(workers);
    }
    ~Workers()
    {
        for (Worker& worker : Take())
            worker.thread.join();
    }
};

Workers& PendingWorkers()
{
    static Workers workers;
    return workers;
}

// A hidden child of the browser that the answers are posted to: it goes with the browser,
// and an answer for a browser that is gone finds no window and is dropped.
class ProbeWindow : public CWnd {
public:
    explicit ProbeWindow(CWebBrowserCtrl& browser) : m_browser(browser) { Windows().insert(this); }
    ~ProbeWindow() override { Windows().erase(this); }

    static ProbeWindow* For(CWebBrowserCtrl& browser)
    {
        for (ProbeWindow* window : Windows())
            if (&window->m_browser == &browser && window->m_hWnd)
                return window;
        auto* window = new ProbeWindow(browser);
        if (!window->CreateEx(0, AfxRegisterWndClass(0), L"InformationPageProbe", WS_CHILD, CRect(0, 0, 0, 0), &browser,
                              0)) {
            delete window;
            return nullptr;
        }
        return window;
    }

    void Start(const Question& question)
    {
        const WPARAM ticket = ++m_latest;
        const HWND target = m_hWnd;
        std::shared_ptr<Mailbox> mailbox = m_mailbox;
        PendingWorkers().Start([question, ticket, target, mailbox] {
            Answer answer = Resolve(question);
            {
                std::lock_guard<std::mutex> lock(mailbox->lock);
                mailbox->answers[ticket] = std::move(answer);
            }
            ::PostMessageW(target, kProbeAnswered, ticket, 0);
        });
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kProbeAnswered)
            return CWnd::WindowProc(message, wParam, lParam);
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(m_mailbox->lock);
            const auto found = m_mailbox->answers.find(wParam);
            if (found == m_mailbox->answers.end())
                return 0;
            answer = std::move(found->second);
            m_mailbox->answers.erase(found);
        }
        const std::wstring url = Report(answer);
        // An older question answered late leaves the newer one's page alone.
        if (wParam == m_latest)
            m_browser.NavigateByDispatch(url);
        return 0;
    }
    void PostNcDestroy() override { delete this; }

private:
    static std::set<ProbeWindow*>& Windows()
    {
        static std::set<ProbeWindow*> windows;
        return windows;
    }

    CWebBrowserCtrl& m_browser;
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
    WPARAM m_latest = 0;
};

} // namespace

std::wstring GetProductPageWord()
{
    return PageWord(DocumentHooks::GetProductNames().product);
}

std::wstring GetLanguagePageWord()
{
    return PageWord(DocumentHooks::GetProductNames().language);
}

std::wstring StartPageName()
{
    return L"start-" + GetProductPageWord() + L"-" + GetLanguagePageWord();
}

std::wstring FixPageName()
{
    return L"stl-fix-" + GetLanguagePageWord();
}

std::wstring GetServerHost()
{
    const std::wstring host =
        CorvanCore::GetPreference<std::wstring>(L"General/Other", L"InformationServerHost", std::wstring());
    return IsHostName(host) ? host : std::wstring();
}

bool IsWebPageAvailable(const std::wstring& server, const std::wstring& page)
{
    const Probe probe = AskServer(server, page);
    if (!probe.error.empty())
        LogProbeError(probe.error);
    return probe.available;
}

std::wstring GetInformationPageUrl()
{
    return Report(Resolve(Ask(Page::Start)));
}

std::wstring GetFixInformationPageUrl()
{
    return Report(Resolve(Ask(Page::Fix)));
}

void NavigateWhenKnown(CWebBrowserCtrl& browser, Page page)
{
    if (!browser.m_hWnd)
        return;
    if (ProbeWindow* window = ProbeWindow::For(browser))
        window->Start(Ask(page));
}

void WaitForPendingProbes()
{
    for (auto& worker : PendingWorkers().Take())
        worker.thread.join();
}

namespace {
// Step one of both: the first tab, the information tab, becomes the active one.
CWebBrowserCtrl* ActivateInformationTab(CCorvanView* view)
{
    if (!view)
        return nullptr;
    if (CTabCtrlView* strip = view->GetTabStrip()) {
        TabViewController& controller = strip->GetController();
        if (!controller.GetTabs().empty()) {
            const CorvanTabPtr first = controller.GetTabs().front();
            controller.DeactivateActiveTab();
            controller.SetActiveTab(first);
            first->Activate();
        }
    }
    return view->GetInformationBrowser();
}
} // namespace

void ShowInformationPage(CCorvanView* view)
{
    CWebBrowserCtrl* browser = ActivateInformationTab(view);
    if (browser && browser->m_hWnd && !browser->IsWindowVisible())
        browser->ShowWindow(SW_SHOW);
}

void ShowFixInformationPage(CCorvanView* view)
{
    if (CWebBrowserCtrl* browser = ActivateInformationTab(view))
        NavigateWhenKnown(*browser, Page::Fix);
}

} // namespace InformationPage
