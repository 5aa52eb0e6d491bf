#include "base/system/WorkerThread.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/win/system/Clock.h"

// Shared by the object and its thread, so the thread's last steps never touch a freed object.
struct MWorkerThread::State {
    std::mutex lock;
    std::condition_variable ended;
    bool running = false;
};

MWorkerThread::MWorkerThread() : m_stop(true), m_state(std::make_shared<State>()) {}

MWorkerThread::~MWorkerThread()
{
    TerminateAndWait(0xFFFFFFFFu);
}

bool MWorkerThread::IsRunning() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->running;
}

bool MWorkerThread::StartThread()
{
    std::shared_ptr<State> state = m_state;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        if (state->running)
            return true;
        state->running = true;
    }
    m_stop = false;
    try {
        std::thread([this, state] {
            Run();
            m_stop = true;
            std::lock_guard<std::mutex> guard(state->lock);
            state->running = false;
            state->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        m_stop = true;
        std::lock_guard<std::mutex> guard(state->lock);
        state->running = false;
        return false;
    }
    return true;
}

bool MWorkerThread::TerminateAndWait(DWORD ms)
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (!m_state->running)
        return true;
    m_stop = true;
    guard.unlock();
    std::this_thread::yield();
    guard.lock();
    if (ms == 0xFFFFFFFFu)
        m_state->ended.wait(guard, [&] { return !m_state->running; });
    else
        m_state->ended.wait_for(guard, std::chrono::milliseconds(ms), [&] { return !m_state->running; });
    return !m_state->running;
}

// ---------------------------------------------------------------------------------------
namespace {
std::atomic<int64_t (*)()> g_wallClock{nullptr};
}

void MTimeout::SetWallClockForTesting(int64_t (*source)())
{
    g_wallClock.store(source);
}

int64_t MTimeout::_Now()
{
    if (auto source = g_wallClock.load())
        return source();
    return static_cast<int64_t>(std::time(nullptr));
}

MTimeout::MTimeout(DWORD timeoutMs) : m_lastTick(0), m_lastTime(0), m_timeout(timeoutMs)
{
    _UpdateLastAliveTime();
}

void MTimeout::_UpdateLastAliveTime()
{
    m_lastTick = GetTickCount();
    m_lastTime = _Now();
}

void MTimeout::_ShiftLastAliveTime(DWORD ms)
{
    m_lastTick += ms;
    m_lastTime += ms / 1000;
}

bool MTimeout::IsTimeout() const
{
    if (m_timeout == 0)
        return false;
    DWORD timeout = m_timeout > mg_max_timeout ? mg_max_timeout : m_timeout;
    uint32_t now = static_cast<uint32_t>(_Now());
    uint32_t last = static_cast<uint32_t>(m_lastTime);
    uint32_t seconds = now >= last ? now - last : last - now;
    if (seconds < timeout / 1000)
        return false;
    DWORD tick = GetTickCount();
    if (tick < m_lastTick)
        tick -= 60762496u;
    return timeout < DWORD(tick - m_lastTick);
}
