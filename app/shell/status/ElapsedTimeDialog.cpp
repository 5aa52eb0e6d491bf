#include "shell/status/ElapsedTimeDialog.h"

#include <chrono>
#include <future>

#include "common/progress/MProgress.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/Clock.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/system/Threads.h"
#include "shell/startup/LanguageLibrary.h"
#include "ui/mainframe/MainFrame.h"

namespace Corvan {

namespace {

constexpr UINT kTemplate = 1389;
constexpr int kProgressBar = 1002;
constexpr int kTimeText = 6414;
constexpr UINT_PTR kTimer = 1;
constexpr DWORD kShowAfterMs = 3000;
// Wakes the helper thread when its event is signalled (a thread message, no window).
constexpr UINT kWakeMessage = WM_APP + 0x142;

CString Text(UINT id)
{
    CString text;
    return LoadResourceString(text, id);
}

// The dialog of the helper thread. It reads the stop flag on every timer tick and on every
// wake of its thread; Cancel only raises the process-wide cancel flag.
class ElapsedTimeDialogImpl : public CDialog {
public:
    ElapsedTimeDialogImpl(const CString* title, const std::atomic<bool>* stop)
        : CDialog(kTemplate), m_title(title), m_stop(stop), m_start(GetTickCount()), m_lastUpdate(m_start)
    {
        MProgress::SetAbortFlag(false);
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (HWND bar = ::GetDlgItem(m_hWnd, kProgressBar)) {
            SetWindowLongPtrW(bar, GWL_STYLE, GetWindowLongPtrW(bar, GWL_STYLE) | PBS_MARQUEE);
            ::SendMessageW(bar, PBM_SETMARQUEE, TRUE, 100);
        }
        ::SetWindowTextW(m_hWnd, m_title->GetString());
        m_lastUpdate = GetTickCount();
        ShowElapsed();
        ::SetTimer(m_hWnd, kTimer, 1000, nullptr);
        return TRUE;
    }

    void CheckStop()
    {
        if (m_stop->load(std::memory_order_acquire) && m_hWnd)
            DestroyWindow();
    }

protected:
    void OnTimer(UINT_PTR id)
    {
        if (m_stop->load(std::memory_order_acquire)) {
            DestroyWindow();
            return;
        }
        if (id != kTimer)
            return;
        const DWORD now = GetTickCount();
        if (DWORD(now - m_lastUpdate) >= 1000) {
            m_lastUpdate = now;
            ShowElapsed();
        }
    }

    // The window stays until the caller stops it: the long call may take a while to notice.
    void OnCancel() override
    {
        MProgress::SetAbortFlag(true);
        if (HWND button = ::GetDlgItem(m_hWnd, IDCANCEL)) {
            ::EnableWindow(button, FALSE);
            ::SetWindowTextW(button, Text(33818).GetString());
        }
    }

    void OnOK() override {}

    void OnDestroy()
    {
        ::KillTimer(m_hWnd, kTimer);
        PostQuitMessage(0);
    }

    DECLARE_MESSAGE_MAP()

private:
    void ShowElapsed()
    {
        const CString text = FormatElapsedTime(DWORD(m_lastUpdate - m_start) / 1000u);
        ::SetDlgItemTextW(m_hWnd, kTimeText, text.GetString());
    }

    const CString* m_title;
    const std::atomic<bool>* m_stop;
    DWORD m_start;
    DWORD m_lastUpdate;
};

BEGIN_MESSAGE_MAP(ElapsedTimeDialogImpl, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

} // namespace

CString FormatElapsedTime(uint32_t seconds)
{
    CString text;
    if (seconds < 86400u) {
        text.Format(L"%02u:%02u:%02u", seconds / 3600u, (seconds / 60u) % 60u, seconds % 60u);
        return text;
    }
    text.Format(Text(524).GetString(), int(seconds / 86400u));
    return text;
}

// The thread that owns the window. It shares with the caller's thread only the stop flag,
// the event (a flag and a wake message) and the process-wide cancel flag, and never waits
// for the caller's thread.
class ElapsedTimeDialog::HelperThread {
public:
    explicit HelperThread(const CString& title) : m_title(title)
    {
        std::promise<DWORD> started;
        std::future<DWORD> id = started.get_future();
        // The thread owns the promise: set_value may still be running when get() returns.
        m_thread = std::thread([this, promise = std::move(started)]() mutable { Run(promise); });
        m_threadId = id.get();
    }
    ~HelperThread() { Stop(); }
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    void Stop()
    {
        // Once joined, the thread id may belong to another thread: post nothing more.
        if (!m_thread.joinable())
            return;
        m_stop.store(true, std::memory_order_release);
        Signal();
        m_thread.join();
    }

    State GetState() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_state;
    }
    HWND GetWindow() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_window;
    }
    bool WaitForState(State state, uint32_t realMs) const
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(realMs),
                                  [&] { return m_state == state || m_state == State::Ended; }) &&
               m_state == state;
    }

private:
    void Signal()
    {
        m_signalled.store(true, std::memory_order_release);
        PostThreadMessageW(m_threadId, kWakeMessage, 0, 0);
    }

    void SetState(State state, HWND window)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_state = state;
            m_window = window;
        }
        m_changed.notify_all();
    }

    // Waits for the event (auto-reset) until the timer, set before the caller went on, is
    // due on the program's clock; true when it was signalled.
    bool WaitForEvent(UINT_PTR timer)
    {
        bool signalled = false;
        MSG msg;
        for (;;) {
            if (m_signalled.exchange(false, std::memory_order_acq_rel)) {
                signalled = true;
                break;
            }
            if (timer == 0 || GetMessageW(&msg, nullptr, 0, 0) <= 0)
                break;
            if (msg.hwnd == nullptr && msg.message == WM_TIMER && msg.wParam == timer)
                break;
        }
        if (timer)
            KillTimer(nullptr, timer);
        return signalled;
    }

    void Run(std::promise<DWORD>& started)
    {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the queue exists before anyone posts
        {
            ElapsedTimeDialogImpl dialog(&m_title, &m_stop);
            const UINT_PTR timer = SetTimer(nullptr, 0, kShowAfterMs, nullptr);
            started.set_value(GetCurrentThreadId());
            WaitForEvent(timer);
            if (!m_stop.load(std::memory_order_acquire) && dialog.Create(kTemplate, nullptr)) {
                ::ShowWindow(dialog.m_hWnd, SW_SHOW);
                SetState(State::Showing, dialog.m_hWnd);
                // A stop that came while the window was being made is seen at once.
                dialog.CheckStop();
                while (dialog.m_hWnd && GetMessageW(&msg, nullptr, 0, 0) > 0) {
                    if (msg.hwnd == nullptr && msg.message == kWakeMessage) {
                        dialog.CheckStop();
                        continue;
                    }
                    if (!dialog.m_hWnd || !IsDialogMessageW(dialog.m_hWnd, &msg)) {
                        TranslateMessage(&msg);
                        DispatchMessageW(&msg);
                    }
                }
                if (dialog.m_hWnd)
                    dialog.DestroyWindow();
            }
        }
        SetState(State::Ended, nullptr);
    }

    CString m_title;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_signalled{false};
    std::thread m_thread;
    DWORD m_threadId = 0;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    State m_state = State::Waiting;
    HWND m_window = nullptr;
};

ElapsedTimeDialog::ElapsedTimeDialog(const CString& title) : m_thread(std::make_unique<HelperThread>(title)) {}

ElapsedTimeDialog::~ElapsedTimeDialog()
{
    Stop();
    m_thread.reset();
}

void ElapsedTimeDialog::Stop()
{
    if (m_thread)
        m_thread->Stop();
}

ElapsedTimeDialog::State ElapsedTimeDialog::GetState() const
{
    return m_thread ? m_thread->GetState() : State::Ended;
}

HWND ElapsedTimeDialog::GetWindow() const
{
    return m_thread ? m_thread->GetWindow() : nullptr;
}

bool ElapsedTimeDialog::WaitForState(State state, uint32_t realMs) const
{
    return m_thread ? m_thread->WaitForState(state, realMs) : state == State::Ended;
}

void PumpPendingMessages(MessagePumpRecord& record)
{
    const DWORD now = GetTickCount();
    // A tick count below the last one has wrapped: that counts as a full interval.
    if (now >= record.lastPump && now - record.lastPump < record.interval)
        return;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // The thread's filters (a running application's among them), else the application.
        if (!hvn::win::PreTranslate(msg) && !(record.app && record.app->PreTranslateMessage(&msg))) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    record.lastPump = GetTickCount();
}

namespace {
ScopedBusyUI* g_currentScope = nullptr;
} // namespace

ScopedBusyUI::ScopedBusyUI(const CString& title)
{
    m_previous = g_currentScope;
    g_currentScope = this;
    CWnd* main = AfxGetMainWnd();
    if (auto* frame = dynamic_cast<CFrameWnd*>(main)) {
        m_view = dynamic_cast<CCorvanView*>(frame->GetActiveView());
        if (m_view) {
            m_viewWindow = m_view->GetSafeHwnd();
            m_viewWasRendering = m_view->IsRenderingEnabled();
            m_view->SetRenderingEnabled(false);
        }
    }
    try {
        m_dialog = std::make_unique<ElapsedTimeDialog>(title);
    } catch (...) {
        // No thread could be started: nothing of the scope stays behind.
        if (m_view)
            m_view->SetRenderingEnabled(m_viewWasRendering);
        g_currentScope = m_previous;
        throw;
    }
    m_pump.app = AfxGetApp();
    m_pump.interval = 500;
    m_pump.lastPump = GetTickCount();
    m_focus = ::GetFocus();
    m_mainWindow = main ? main->GetSafeHwnd() : nullptr;
    if (m_mainWindow)
        ::EnableWindow(m_mainWindow, FALSE);
}

ScopedBusyUI::~ScopedBusyUI()
{
    if (m_mainWindow && IsWindow(m_mainWindow))
        ::EnableWindow(m_mainWindow, TRUE);
    if (m_focus && IsWindow(m_focus))
        ::SetFocus(m_focus);
    m_dialog.reset();
    // The view may have gone while the call ran.
    if (m_view && m_viewWindow && CWnd::FromHandlePermanent(m_viewWindow) == m_view)
        m_view->SetRenderingEnabled(m_viewWasRendering);
    if (g_currentScope == this)
        g_currentScope = m_previous;
}

ScopedBusyUI* ScopedBusyUI::GetCurrent()
{
    return g_currentScope;
}

} // namespace Corvan
