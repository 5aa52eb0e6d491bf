#pragma once
// The older nested progress bars: each MProgress is one level of a stack; the process-wide
// manager keeps the active levels in order and sends each level's begin, end, text and
// percentage to the window attached for that level.
#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "common/CommonExport.h"
#include "common/Locking.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

class MProgress;

// Told whenever a level's text changes or it is incremented.
class IProgressSink {
public:
    virtual void OnProgressChanged() = 0;

protected:
    ~IProgressSink() = default;
};

class HVN_COMMON_API MProgressManager : public StdBase::GlobalLocking<MProgressManager> {
public:
    // Messages to the windows of the levels; wParam is the level, except for the abort button.
    static constexpr UINT WM_PROGRESS_BEGIN = WM_USER + 1000;    // lParam 0
    static constexpr UINT WM_PROGRESS_POSITION = WM_USER + 1001; // lParam the percentage (32-bit)
    static constexpr UINT WM_PROGRESS_END = WM_USER + 1002;      // lParam 0
    static constexpr UINT WM_PROGRESS_TEXT = WM_USER + 1003;     // lParam const wchar_t* text
    static constexpr UINT WM_PROGRESS_ABORT_BUTTON = WM_USER + 1004; // wParam 0, lParam 1 enable / 0 disable

    // The plain stack of pointers offered to callers; the manager does not use it.
    class HVN_COMMON_API vector_facade {
    public:
        explicit vector_facade(MProgressManager* manager) : m_manager(manager) {}
        size_t size() const;
        void push_back(MProgress* progress);
        void pop_back();
        // Null when the stack is empty.
        MProgress* back() const;

    private:
        MProgressManager* m_manager;
    };

    static void AttachUITarget(HWND window);
    static void ResetUITargets();
    static void SetSink(IProgressSink* sink);
    static void NotifySink();
    static void SetAbortFlag(bool abort);
    static bool GetAbortFlag();
    static void ResetAbortFlag();
    static void EnableAbortButton(bool enable);
    // True (the default): messages for windows of other threads are dropped; false: posted.
    static void SetProcessOnlyCurrentThreadWindows(bool only);

    // Appends the level and returns its index; sends its text, then begin, to its window.
    static unsigned Begin(MProgress* progress);
    // Ends the level: end to its window, the text of the level before it again to that
    // level's window; always 0xFFFFFFFF.
    static unsigned End(MProgress* progress);
    static void SetText(MProgress* progress);
    static void SendMessageUpdate(int32_t percent, MProgress* progress);
    // Sends the last percentage again to the window that shows the level (its own, else the
    // nearest outer level's) when that window belongs to this thread, so that it handles its
    // input while the percentage stands still.
    static void RefreshWindow(MProgress* progress);
    // How long a level may report the same percentage before its window is refreshed.
    static constexpr uint64_t kRefreshIntervalMs = 50;
    static void IncrementLast(double amount);

    static void push_back(MProgress* progress);
    static void pop_back();
    // Null when the stack is empty.
    static MProgress* back();
    static vector_facade GetProgressPointers();

    // Index of the level in the active list now, or -1.
    static int CurrentLevel(const MProgress* progress);

private:
    friend class MProgress;
    using Guard = StdBase::GlobalLocking<MProgressManager>::Guard;

    MProgressManager() = default;
    static MProgressManager& Instance();

    // Sends to a window of this thread at once; to another thread's window only by posting,
    // and only when the thread rule allows. text, when given, is the message's lParam.
    void SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::wstring* text = nullptr);
    HWND TargetLocked(int level) const;
    int IndexLocked(const MProgress* progress) const;

    std::atomic<bool> m_abort{false};
    std::list<MProgress*> m_active;
    std::vector<HWND> m_uiTargets;
    IProgressSink* m_sink = nullptr;
    std::vector<MProgress*> m_pointers;
    std::atomic<bool> m_processOnlyCurrentThreadWindows{true};
};

class HVN_COMMON_API MProgress : public StdBase::LocalLocking {
public:
    MProgress();
    MProgress(double a, double b, bool begin = true);
    virtual ~MProgress();
    MProgress(const MProgress&) = delete;
    MProgress& operator=(const MProgress&) = delete;

    void Begin(double a, double b);
    void End();
    bool SetText(const wchar_t* text);
    bool SetText(unsigned id);
    const std::wstring& GetText() const { return m_text; }
    void Increment(double amount);
    void Increment();
    void SetNextPosition(double position);
    void SetChildWeight(double weight);
    void SetNextIncrement(double weight);
    void SetCurrentPosition(double position);
    void Count(double position);
    void SetAdjustByLowerLevels(bool adjust);
    // For a step that asks whether to stop without moving its percentage: once its window has
    // not heard from this level for the refresh interval, the window takes its input.
    void RefreshWhenDue();

    bool IsActive() const { return m_active; }
    int GetLevel() const { return m_level; }
    double GetPosition() const { return m_position; }

    static void IncrementLast(double ignored);
    static void AttachUITarget(int32_t ignored, HWND window);
    static void ResetUITargets();
    static void SetAbortFlag(bool abort);
    static bool GetAbortFlag();
    static void ResetAbortFlag();
    static void EnableAbortButton(bool enable);
    static void SetProcessOnlyCurrentThreadWindows(bool only);
    static MProgressManager::vector_facade GetProgressPointers();

protected:
    // Called after a new percentage has been sent.
    virtual void _OnActualUpdate(int32_t percent);

private:
    friend class MProgressManager;

    void _SetRange(double a, double b);
    void _Begin();
    void _End();
    void _SendMessageUpdate(int32_t percent);
    // A child level reached percent: fill this level's next step with it.
    void _AdjustFromChild(int32_t percent);
    void _SendText(HWND window, int level);

    bool m_active = false;
    bool m_adjustByLowerLevels = false;
    int m_level = -1;
    double m_start = 0.0;
    double m_end = 0.0;
    double m_length = 1.0;
    double m_scaler = -1.0;
    double m_position = 0.0;
    double m_nextIncrement = 1.0;
    int32_t m_lastSent = -1;
    uint64_t m_lastSentAt = 0; // clock milliseconds of the last message to the window
    std::wstring m_text;
};
