#pragma once
// Ties a progress window to the progress manager: either a window of the caller becomes the
// manager's target, or the controller owns a progress dialog that it shows over the disabled
// main window while it is started. MProgressDialogThreadController runs such a dialog on a
// thread of its own, fed by the messages the manager posts across threads.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "dyndialog/DynDialogExport.h"
#include "platform/mfc/CWnd.h"

class CDlgProgress;

class HVN_DYNDIALOG_API MProgressController {
public:
    // Only makes `target` (none when null) the manager's one window target.
    explicit MProgressController(CWnd* target);
    // Owns a progress dialog; `twoBars` also registers it for the manager's second level.
    // `show` false creates the window hidden.
    MProgressController(const wchar_t* title, bool twoBars, bool remainingTime, bool abort, bool start,
                        CWnd* parent, bool foreground, bool show = true);
    ~MProgressController();
    MProgressController(const MProgressController&) = delete;
    MProgressController& operator=(const MProgressController&) = delete;

    // Creates and shows the dialog over the disabled main window and registers it; a second
    // call does nothing.
    void Start();
    // Enables the main window again and destroys the dialog's window (the object stays and
    // can be started again).
    void Stop();
    // Disables the calling thread's main window while this controller runs, once.
    void DisableMainFrameWindow();
    void SetTitle(const wchar_t* caption);
    // Handles the thread's waiting messages, then refreshes the dialog.
    void Refresh();

    bool IsStarted() const { return m_started; }
    CDlgProgress* GetDialog() const { return m_dialog; }

private:
    void _EnableMainWindow();

    CDlgProgress* m_dialog = nullptr;
    CWnd* m_parent = nullptr;
    bool m_mainWindowDisabled = false;
    std::wstring m_title;
    bool m_started = false;
    bool m_twoTargets = false;
    bool m_show = true;
};

class HVN_DYNDIALOG_API MProgressDialogThreadController {
public:
    // Starts the dialog's thread and returns once its dialog is the manager's target, so
    // that no progress reported right after construction is lost. The dialog has two bars
    // and a Cancel button.
    explicit MProgressDialogThreadController(const wchar_t* header = L"Test: ShrinkWrap");
    // Ends the thread when End was not called.
    ~MProgressDialogThreadController();
    MProgressDialogThreadController(const MProgressDialogThreadController&) = delete;
    MProgressDialogThreadController& operator=(const MProgressDialogThreadController&) = delete;

    // Returns once the dialog's window is gone and the thread has ended.
    void End();
    bool GetIsFinished();

    // The dialog's thread: refreshes every 10 milliseconds until End.
    struct ProgressDialogThread {
        MProgressDialogThreadController* controller;
        void operator()() const;
    };

private:
    std::wstring m_header;
    std::thread m_thread;
    bool m_finished = false;
    bool m_ready = false; // the dialog's controller has started
    std::mutex m_lock;
    std::condition_variable m_readyChanged;
};
