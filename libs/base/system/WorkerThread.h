#pragma once
// A background thread owned by an object, and an inactivity timeout.
#include <atomic>
#include <cstdint>
#include <memory>

#include "base/BaseExport.h"
#include "platform/win/Types.h"

class HVN_BASE_API MWorkerThread {
public:
    MWorkerThread();
    // Asks the body to stop and waits until it has ended. A derived class whose Run uses
    // its own members must call TerminateAndWait in its own destructor: by the time this
    // one runs, the derived part is gone.
    virtual ~MWorkerThread();
    MWorkerThread(const MWorkerThread&) = delete;
    MWorkerThread& operator=(const MWorkerThread&) = delete;

    // Starts the body on a new thread; true when a thread runs afterwards. An object whose
    // thread still runs is not started a second time.
    bool StartThread();
    // Asks the body to stop and waits at most ms milliseconds (0xFFFFFFFF: no limit);
    // true when no thread runs afterwards.
    bool TerminateAndWait(DWORD ms);
    bool IsRunning() const;

protected:
    // The body; it should return soon after IsStopRequested becomes true.
    virtual void Run() = 0;
    bool IsStopRequested() const { return m_stop.load(); }

private:
    struct State;
    std::atomic<bool> m_stop;
    std::shared_ptr<State> m_state;
};

// Reports when a period has passed since the last sign of life, judged by wall-clock
// seconds and by the tick count. Periods above 72 hours count as 72 hours; 0 never expires.
class HVN_BASE_API MTimeout {
public:
    explicit MTimeout(DWORD timeoutMs);

    DWORD GetTimeout() const { return m_timeout; }
    int64_t GetLastActivityTime() const { return m_lastTime; }
    bool IsTimeout() const;

    // Wall-clock seconds since 1970 for tests (null: the system's clock).
    static void SetWallClockForTesting(int64_t (*source)());

    static constexpr DWORD mg_max_timeout = 259200000;

protected:
    void _UpdateLastAliveTime();
    void _ShiftLastAliveTime(DWORD ms);

private:
    static int64_t _Now();

    DWORD m_lastTick;
    int64_t m_lastTime;
    DWORD m_timeout;
};
