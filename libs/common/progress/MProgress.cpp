/*
 * Turns the steps of nested levels into window messages. A level scales its position to a
 * percentage and, when that exceeds the last one sent, hands it to the manager, which finds the
 * window by the level's index in the active list and then lets the next outer level adjust, so a
 * change can climb to the outermost bar. Locks are taken from inner to outer level and from level
 * to manager; the manager releases its own before it calls a level, the sink or a window. Level
 * methods call one another while locked, so the level lock has to be recursive.
 */
#include "common/progress/MProgress.h"

#include <algorithm>
#include <climits>

#include "common/strings/ResStringHooks.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/Threads.h"

namespace {

// Percentages are Windows LONGs: whole numbers of 32 bits, truncated toward zero.
int32_t ToPercent(double x)
{
    // The negated comparison also catches NaN, which fails every ordering test; converting NaN or
    // an out-of-range double to an integer is undefined.
    if (!(x > static_cast<double>(INT32_MIN)))
        return INT32_MIN;
    if (x >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(x);
}

} // namespace

// ---- manager ---------------------------------------------------------------------------------

MProgressManager& MProgressManager::Instance()
{
    static MProgressManager instance;
    return instance;
}

// Scans the list afresh, since an index shifts when an earlier level ends; -1 means not active.
// The caller holds the manager's lock.
int MProgressManager::IndexLocked(const MProgress* progress) const
{
    int i = 0;
    for (const MProgress* p : m_active) {
        if (p == progress)
            return i;
        ++i;
    }
    return -1;
}

HWND MProgressManager::TargetLocked(int level) const
{
    // Covers the -1 of IndexLocked as well as levels beyond the attached windows, so callers may
    // pass an index unchecked.
    if (level < 0 || static_cast<size_t>(level) >= m_uiTargets.size())
        return nullptr;
    return m_uiTargets[static_cast<size_t>(level)];
}

void MProgressManager::SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::wstring* text)
{
    if (!window)
        return;
    const DWORD owner = GetWindowThreadProcessId(window, nullptr);
    if (owner == 0)
        return;
    // SendMessageW returns once the window has handled the message, so the string's own pointer
    // will do. For another thread's window it would wait for that thread, which may be waiting for
    // this one; hence the posting below.
    if (owner == GetCurrentThreadId()) {
        SendMessageW(window, message, wParam, text ? reinterpret_cast<LPARAM>(text->c_str()) : lParam);
    } else if (!m_processOnlyCurrentThreadWindows.load(std::memory_order_acquire)) {
        // A posted text travels as a copy that the queue keeps until it has been handled.
        if (text)
            hvn::win::PostMessageWithText(window, message, wParam, *text);
        else
            PostMessageW(window, message, wParam, lParam);
    }
}

void MProgressManager::AttachUITarget(HWND window)
{
    MProgressManager& m = Instance();
    Guard guard(m);
    // The place in the vector is the level: the first window attached serves level 0, the second
    // level 1.
    m.m_uiTargets.push_back(window);
}

void MProgressManager::ResetUITargets()
{
    MProgressManager& m = Instance();
    Guard guard(m);
    m.m_uiTargets.clear();
}

void MProgressManager::SetSink(IProgressSink* sink)
{
    MProgressManager& m = Instance();
    Guard guard(m);
    m.m_sink = sink;
}

void MProgressManager::NotifySink()
{
    MProgressManager& m = Instance();
    IProgressSink* sink;
    {
        // Only the pointer is read under the lock; the sink runs outside it and may call the
        // manager.
        Guard guard(m);
        sink = m.m_sink;
    }
    if (sink)
        sink->OnProgressChanged();
}

void MProgressManager::SetAbortFlag(bool abort)
{
    // One flag serves the whole process. Setting it stops nothing by itself: work has to poll
    // GetAbortFlag, and beginning a new level does not clear it.
    Instance().m_abort.store(abort, std::memory_order_release);
}

bool MProgressManager::GetAbortFlag()
{
    return Instance().m_abort.load(std::memory_order_acquire);
}

void MProgressManager::ResetAbortFlag()
{
    SetAbortFlag(false);
}

void MProgressManager::EnableAbortButton(bool enable)
{
    MProgressManager& m = Instance();
    HWND target;
    {
        Guard guard(m);
        target = m.TargetLocked(0);
    }
    m.SendToWindow(target, WM_PROGRESS_ABORT_BUTTON, 0, enable ? 1 : 0);
}

void MProgressManager::SetProcessOnlyCurrentThreadWindows(bool only)
{
    Instance().m_processOnlyCurrentThreadWindows.store(only, std::memory_order_release);
}

unsigned MProgressManager::Begin(MProgress* progress)
{
    MProgressManager& m = Instance();
    int level;
    HWND target;
    {
        Guard guard(m);
        m.m_active.push_back(progress);
        level = static_cast<int>(m.m_active.size()) - 1;
        target = m.TargetLocked(level);
    }
    if (target) {
        // Reads the text without locking the level, because _Begin already holds that lock.
        m.SendToWindow(target, WM_PROGRESS_TEXT, static_cast<WPARAM>(level), 0, &progress->m_text);
        m.SendToWindow(target, WM_PROGRESS_BEGIN, static_cast<WPARAM>(level), 0);
    }
    return static_cast<unsigned>(level);
}

unsigned MProgressManager::End(MProgress* progress)
{
    MProgressManager& m = Instance();
    int level;
    HWND target = nullptr;
    HWND previousTarget = nullptr;
    MProgress* previous = nullptr;
    {
        Guard guard(m);
        level = m.IndexLocked(progress);
        // A level that was never begun or has already ended is not in the list, so no message goes
        // out.
        if (level < 0)
            return 0xFFFFFFFFu;
        target = m.TargetLocked(level);
        if (level > 0) {
            // Looked up before the removal, while the neighbour can still be found.
            previous = *std::prev(std::find(m.m_active.begin(), m.m_active.end(), progress));
            previousTarget = m.TargetLocked(level - 1);
        }
        m.m_active.remove(progress);
    }
    m.SendToWindow(target, WM_PROGRESS_END, static_cast<WPARAM>(level), 0);
    if (previous && previousTarget)
        previous->_SendText(previousTarget, level - 1);
    return 0xFFFFFFFFu;
}

// For a level that is not active the index is -1 and the target null, so only the sink is told;
// the stored text goes out when the level begins.
void MProgressManager::SetText(MProgress* progress)
{
    NotifySink();
    MProgressManager& m = Instance();
    int level;
    HWND target;
    {
        Guard guard(m);
        level = m.IndexLocked(progress);
        target = m.TargetLocked(level);
    }
    if (target)
        progress->_SendText(target, level);
}

void MProgressManager::SendMessageUpdate(int32_t percent, MProgress* progress)
{
    MProgressManager& m = Instance();
    int level;
    HWND target;
    MProgress* parent = nullptr;
    {
        Guard guard(m);
        level = m.IndexLocked(progress);
        target = m.TargetLocked(level);
        if (level > 0)
            parent = *std::prev(std::find(m.m_active.begin(), m.m_active.end(), progress));
    }
    // The level's current index, which may differ from the one it was begun with when a
    // level before it ended out of order.
    m.SendToWindow(target, WM_PROGRESS_POSITION, static_cast<WPARAM>(level), static_cast<LPARAM>(percent));
    // The parent decides in its own _SendMessageUpdate whether to send, and that comes back here
    // for the next level out.
    if (parent)
        parent->_AdjustFromChild(percent);
}

void MProgressManager::RefreshWindow(MProgress* progress)
{
    MProgressManager& m = Instance();
    MProgress* shown = nullptr;
    HWND target = nullptr;
    int level;
    {
        Guard guard(m);
        level = m.IndexLocked(progress);
        if (level < 0)
            return;
        // An inner level without a window of its own is seen through the outer one's bar.
        auto it = std::find(m.m_active.begin(), m.m_active.end(), progress);
        // Level and iterator step outward together. With a window only on level 0, a refresh of
        // level 2 ends at level 0; if no window is found, target stays null and nothing is sent.
        for (; level >= 0; --level) {
            if ((target = m.TargetLocked(level)) != nullptr) {
                shown = *it;
                break;
            }
            if (it != m.m_active.begin())
                --it;
        }
    }
    // A window of another thread pumps by itself; posting to it would only fill its queue.
    if (!target || GetWindowThreadProcessId(target, nullptr) != GetCurrentThreadId())
        return;
    int32_t percent;
    {
        MProgress::Guard levelGuard(*shown);
        // Before the first percentage m_lastSent is -1, which goes out as 0.
        percent = std::max(shown->m_lastSent, 0);
    }
    SendMessageW(target, WM_PROGRESS_POSITION, static_cast<WPARAM>(level), static_cast<LPARAM>(percent));
}

void MProgressManager::IncrementLast(double amount)
{
    MProgressManager& m = Instance();
    MProgress* last;
    {
        Guard guard(m);
        if (m.m_active.empty())
            return;
        last = m.m_active.back();
    }
    // Called after the manager's lock is released: Increment takes the level's lock first and the
    // manager's second, and the opposite order here could deadlock.
    last->Increment(amount);
}

void MProgressManager::push_back(MProgress* progress)
{
    MProgressManager& m = Instance();
    Guard guard(m);
    m.m_pointers.push_back(progress);
}

void MProgressManager::pop_back()
{
    MProgressManager& m = Instance();
    Guard guard(m);
    if (!m.m_pointers.empty())
        m.m_pointers.pop_back();
}

MProgress* MProgressManager::back()
{
    MProgressManager& m = Instance();
    Guard guard(m);
    return m.m_pointers.empty() ? nullptr : m.m_pointers.back();
}

MProgressManager::vector_facade MProgressManager::GetProgressPointers()
{
    return vector_facade(&Instance());
}

// Can differ from MProgress::GetLevel: when level 1 of 0, 1 and 2 ends, this gives 1 for the last
// one, while its GetLevel still says 2.
int MProgressManager::CurrentLevel(const MProgress* progress)
{
    MProgressManager& m = Instance();
    Guard guard(m);
    return m.IndexLocked(progress);
}

size_t MProgressManager::vector_facade::size() const
{
    Guard guard(*m_manager);
    return m_manager->m_pointers.size();
}

void MProgressManager::vector_facade::push_back(MProgress* progress)
{
    MProgressManager::push_back(progress);
}

void MProgressManager::vector_facade::pop_back()
{
    MProgressManager::pop_back();
}

MProgress* MProgressManager::vector_facade::back() const
{
    return MProgressManager::back();
}

// ---- levels ------------------------------------------------------------------------------------

MProgress::MProgress() : MProgress(0.0, 100.0, true) {}

MProgress::MProgress(double a, double b, bool begin)
{
    _SetRange(a, b);
    if (begin)
        _Begin();
}

// The manager keeps raw pointers, so an active level must leave the list before its memory goes.
MProgress::~MProgress()
{
    if (m_active)
        _End();
}

// Only the length enters the scaling, and positions count from zero, not from the lower bound: a
// range of 20 to 60 has length 40 and scaler 2.5, so position 10 is 25 percent. Reversed bounds
// are swapped, and equal bounds get length 1 to avoid a division by zero.
void MProgress::_SetRange(double a, double b)
{
    Guard guard(*this);
    if (a < b) {
        m_start = a;
        m_end = b;
        m_length = b - a;
    } else if (a == b) {
        m_start = a;
        m_end = b;
        m_length = 1.0;
    } else {
        m_start = b;
        m_end = a;
        m_length = a - b;
    }
    if (m_active)
        m_scaler = 100.0 / m_length;
}

void MProgress::_Begin()
{
    Guard guard(*this);
    m_level = static_cast<int>(MProgressManager::Begin(this));
    m_scaler = 100.0 / m_length;
    m_position = 0.0;
    m_active = true;
    m_lastSentAt = hvn::win::ClockMilliseconds();
}

void MProgress::_End()
{
    Guard guard(*this);
    MProgressManager::End(this);
    m_level = -1;
    m_active = false;
}

void MProgress::Begin(double a, double b)
{
    Guard guard(*this);
    _SetRange(a, b);
    _Begin();
}

void MProgress::End()
{
    Guard guard(*this);
    _End();
}

bool MProgress::SetText(const wchar_t* text)
{
    Guard guard(*this);
    m_text = text ? text : L"";
    MProgressManager::SetText(this);
    return true;
}

bool MProgress::SetText(unsigned id)
{
    std::wstring text;
    HvnResLoadStringEx(text, id);
    return SetText(text.c_str());
}

void MProgress::_SendText(HWND window, int level)
{
    Guard guard(*this);
    MProgressManager::Instance().SendToWindow(window, MProgressManager::WM_PROGRESS_TEXT, static_cast<WPARAM>(level), 0,
                                              &m_text);
}

void MProgress::Increment(double amount)
{
    Guard guard(*this);
    // The sink runs with this level's lock held and before the position changes, so it still reads
    // the old position.
    MProgressManager::NotifySink();
    m_position += amount;
    const double v = m_position * m_scaler;
    // Adding 0.5 before the truncation rounds to the nearest: in a range of length 7, position 3
    // gives 42.86 and is sent as 43.
    if (v > 0)
        _SendMessageUpdate(ToPercent(v + 0.5));
    else
        RefreshWhenDue();
    // A weight holds for one step; the next one counts 1 unless it is set again.
    m_nextIncrement = 1.0;
}

void MProgress::Increment()
{
    Guard guard(*this);
    Increment(m_nextIncrement);
}

void MProgress::SetNextPosition(double position)
{
    Guard guard(*this);
    // At position 30, a next position of 50 makes the step 20; the position itself stays until
    // Increment() is called.
    m_nextIncrement = position - m_position;
}

void MProgress::SetChildWeight(double weight)
{
    Guard guard(*this);
    m_nextIncrement = weight;
}

void MProgress::SetNextIncrement(double weight)
{
    SetChildWeight(weight);
}

// Unlike Increment, this does not tell the sink and keeps the pending step. A lower position is
// stored, but the bar does not move back, because _SendMessageUpdate drops lower percentages.
void MProgress::SetCurrentPosition(double position)
{
    Guard guard(*this);
    m_position = position;
    _SendMessageUpdate(ToPercent(position * m_scaler + 0.5));
}

void MProgress::Count(double position)
{
    SetCurrentPosition(position);
}

void MProgress::SetAdjustByLowerLevels(bool adjust)
{
    Guard guard(*this);
    m_adjustByLowerLevels = adjust;
}

void MProgress::_SendMessageUpdate(int32_t percent)
{
    Guard guard(*this);
    if (percent <= m_lastSent) {
        RefreshWhenDue();
        return;
    }
    // Recorded before sending, because a window of this thread handles the message at once and its
    // handler may call this level again.
    m_lastSent = percent;
    m_lastSentAt = hvn::win::ClockMilliseconds();
    MProgressManager::SendMessageUpdate(percent, this);
    _OnActualUpdate(percent);
}

void MProgress::RefreshWhenDue()
{
    Guard guard(*this);
    // A coarse clock read is all a hot loop pays between two refreshes.
    const uint64_t now = hvn::win::ClockMilliseconds();
    // With the last message at 1000 ms, a call at 1049 returns here and one at 1050 refreshes.
    if (now - m_lastSentAt < MProgressManager::kRefreshIntervalMs)
        return;
    m_lastSentAt = now;
    MProgressManager::RefreshWindow(this);
}

void MProgress::_AdjustFromChild(int32_t percent)
{
    Guard guard(*this);
    if (!m_adjustByLowerLevels)
        return;
    // m_position is left alone, so the Increment that completes the step does not count it twice.
    // In a range of 0 to 10, at position 4 with a next step of 2, a child at 50 percent gives (1 +
    // 4) * 10 = 50.
    _SendMessageUpdate(ToPercent((percent * m_nextIncrement / 100.0 + m_position) * m_scaler));
}

// Overrides run with the level's lock held, after the outer levels have been adjusted.
void MProgress::_OnActualUpdate(int32_t) {}

void MProgress::IncrementLast(double)
{
    // The argument is ignored: the innermost active level moves by 1, whatever step it has
    // pending.
    MProgressManager::IncrementLast(1.0);
}

void MProgress::AttachUITarget(int32_t, HWND window)
{
    MProgressManager::AttachUITarget(window);
}

void MProgress::ResetUITargets()
{
    MProgressManager::ResetUITargets();
}

void MProgress::SetAbortFlag(bool abort)
{
    MProgressManager::SetAbortFlag(abort);
}

bool MProgress::GetAbortFlag()
{
    return MProgressManager::GetAbortFlag();
}

void MProgress::ResetAbortFlag()
{
    MProgressManager::ResetAbortFlag();
}

void MProgress::EnableAbortButton(bool enable)
{
    MProgressManager::EnableAbortButton(enable);
}

void MProgress::SetProcessOnlyCurrentThreadWindows(bool only)
{
    MProgressManager::SetProcessOnlyCurrentThreadWindows(only);
}

MProgressManager::vector_facade MProgress::GetProgressPointers()
{
    return MProgressManager::GetProgressPointers();
}
