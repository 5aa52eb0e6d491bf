#pragma once
// The small window that tells the user the program is busy while the main thread is blocked
// in a long call: a marquee bar, the elapsed time and a Cancel button. It lives on a thread
// of its own so that it keeps painting, and it appears only once the wait has lasted three
// seconds. ScopedBusyUI wraps it with the main window disabled and the focus kept.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/mfc/CString.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

class CCorvanView;
class CWinApp;
class CWnd;

namespace Corvan {

// The elapsed time as shown: "hh:mm:ss" (24-hour, any locale) below one day, else text 524
// with the number of whole days.
CString FormatElapsedTime(uint32_t seconds);

class ElapsedTimeDialog {
public:
    // Starts the helper thread at once; it clears the process-wide cancel flag.
    explicit ElapsedTimeDialog(const CString& title);
    // Stops as Stop does.
    ~ElapsedTimeDialog();
    ElapsedTimeDialog(const ElapsedTimeDialog&) = delete;
    ElapsedTimeDialog& operator=(const ElapsedTimeDialog&) = delete;

    // Ends the window (or the wait before it) and waits for the helper thread to end.
    void Stop();

    enum class State { Waiting, Showing, Ended };
    State GetState() const;
    // The window while it shows, else null.
    HWND GetWindow() const;
    // Blocks until the helper thread reaches `state` or ends; false after `realMs` of real
    // time without it (callers that must see the window appear).
    bool WaitForState(State state, uint32_t realMs) const;

    class HelperThread;

private:
    std::unique_ptr<HelperThread> m_thread;
};

// What PumpPendingMessages needs: the application that pumps, the interval and the tick of
// the last pump.
struct MessagePumpRecord {
    CWinApp* app = nullptr;
    DWORD interval = 500;
    DWORD lastPump = 0;
};

// Lets the application handle waiting messages at most once per interval (a tick count that
// wrapped counts as a full interval).
void PumpPendingMessages(MessagePumpRecord& record);

// For the duration of a long call: the active view stops drawing, the elapsed-time dialog
// runs, the main window is disabled; everything comes back when the scope ends, also when
// the call failed.
class ScopedBusyUI {
public:
    explicit ScopedBusyUI(const CString& title);
    ~ScopedBusyUI();
    ScopedBusyUI(const ScopedBusyUI&) = delete;
    ScopedBusyUI& operator=(const ScopedBusyUI&) = delete;

    // The scope now running, else null.
    static ScopedBusyUI* GetCurrent();
    ElapsedTimeDialog* GetDialog() const { return m_dialog.get(); }
    MessagePumpRecord& GetPumpRecord() { return m_pump; }

private:
    CCorvanView* m_view = nullptr;
    HWND m_viewWindow = nullptr;
    bool m_viewWasRendering = true;
    std::unique_ptr<ElapsedTimeDialog> m_dialog;
    MessagePumpRecord m_pump;
    HWND m_focus = nullptr;
    HWND m_mainWindow = nullptr;
    ScopedBusyUI* m_previous = nullptr;
};

} // namespace Corvan
