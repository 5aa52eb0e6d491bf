#include "dyndialog/progress/MProgressController.h"

#include "common/progress/MProgress.h"
#include "dyndialog/progress/CDlgProgress.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Window.h"

namespace {

CWnd* ThreadMainWindow()
{
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

void PumpThreadMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The thread's filters (the modeless windows' dialog keys) first, as in the program's loop.
        if (hvn::win::PreTranslate(msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

} // namespace

MProgressController::MProgressController(CWnd* target)
{
    MProgressManager::ResetUITargets();
    MProgressManager::AttachUITarget(target ? target->GetSafeHwnd() : nullptr);
}

MProgressController::MProgressController(const wchar_t* title, bool twoBars, bool remainingTime, bool abort,
                                         bool start, CWnd* parent, bool foreground, bool show)
    : m_dialog(new CDlgProgress(twoBars, remainingTime, abort, nullptr, foreground)), m_parent(parent),
      m_title(title ? title : L""), m_twoTargets(twoBars), m_show(show)
{
    if (start)
        Start();
}

MProgressController::~MProgressController()
{
    _EnableMainWindow();
    if (m_started && m_dialog)
        m_dialog->DestroyWindow();
    MProgressManager::ResetUITargets();
    delete m_dialog;
}

void MProgressController::DisableMainFrameWindow()
{
    if (m_mainWindowDisabled)
        return;
    CWnd* main = ThreadMainWindow();
    if (main && main->GetSafeHwnd() && main->IsWindowEnabled()) {
        main->EnableWindow(FALSE);
        m_mainWindowDisabled = true;
    }
}

void MProgressController::_EnableMainWindow()
{
    if (!m_mainWindowDisabled)
        return;
    if (CWnd* main = ThreadMainWindow(); main && main->GetSafeHwnd())
        main->EnableWindow(TRUE);
    m_mainWindowDisabled = false;
}

void MProgressController::Start()
{
    if (m_started)
        return;
    if (m_dialog) {
        CWnd* owner = m_parent ? m_parent : ThreadMainWindow();
        DisableMainFrameWindow();
        m_dialog->Create(m_title.c_str(), owner, m_show);
        MProgressManager::ResetUITargets();
        MProgressManager::AttachUITarget(m_dialog->GetSafeHwnd());
        if (m_twoTargets)
            MProgressManager::AttachUITarget(m_dialog->GetSafeHwnd());
    }
    m_started = true;
}

void MProgressController::Stop()
{
    _EnableMainWindow();
    if (m_started) {
        if (m_dialog)
            m_dialog->DestroyWindow();
        m_started = false;
    }
}

void MProgressController::SetTitle(const wchar_t* caption)
{
    if (m_dialog)
        m_dialog->SetTitle(caption);
}

void MProgressController::Refresh()
{
    if (m_dialog && m_dialog->GetSafeHwnd())
        m_dialog->ProcessQueuedMessages();
    else
        PumpThreadMessages();
}

// ---- MProgressDialogThreadController --------------------------------------------------------

MProgressDialogThreadController::MProgressDialogThreadController(const wchar_t* header)
    : m_header(header ? header : L"")
{
    m_thread = std::thread(ProgressDialogThread{this});
    std::unique_lock<std::mutex> guard(m_lock);
    m_readyChanged.wait(guard, [this] { return m_ready; });
}

MProgressDialogThreadController::~MProgressDialogThreadController()
{
    End();
}

void MProgressDialogThreadController::End()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished = true;
    }
    if (m_thread.joinable())
        m_thread.join();
}

bool MProgressDialogThreadController::GetIsFinished()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_finished;
}

void MProgressDialogThreadController::ProgressDialogThread::operator()() const
{
    // The worker reports from another thread: its messages must be posted here.
    MProgressManager::SetProcessOnlyCurrentThreadWindows(false);
    MProgressController progress(controller->m_header.c_str(), true, false, true, false, nullptr, false);
    progress.Start();
    {
        std::lock_guard<std::mutex> guard(controller->m_lock);
        controller->m_ready = true;
    }
    controller->m_readyChanged.notify_all();
    while (!controller->GetIsFinished()) {
        progress.Refresh();
        Sleep(10);
    }
}
