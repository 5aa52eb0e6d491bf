#pragma once
// Named kernel objects that cross processes: a mutex and an event, each a set of small
// files in a private per-user folder (<configuration folder>/objects, mode 0700). A mutex
// is a lock file held with a blocking flock, so the kernel frees it when its holder dies. An
// event keeps its state in a file; every open handle holds a shared flock on its guard file,
// and the last handle to close removes both, so a later creation starts afresh as on
// Windows. Waits poll the state file on the real clock (never the virtual one).
#include <cstdint>
#include <string>

#include "platform/win/Export.h"
#include "platform/win/system/Process.h"
#include "platform/win/Types.h"

namespace hvn::win {

// The file-system path of a named object's file (the name made safe for a file name).
HVN_PLATFORM_API std::string NamedObjectPath(const std::wstring& name, const char* suffix);

class HVN_PLATFORM_API NamedMutex {
public:
    // Opens (creating when missing) the mutex of the name; nothing is held yet.
    explicit NamedMutex(const std::wstring& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    // Waits for the mutex (INFINITE: without a limit); recursive within this object.
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    DWORD Lock(DWORD ms);
    // False when this object does not hold it.
    bool Unlock();
    bool IsHeld() const { return m_count > 0; }

private:
    int m_fd = -1;
    int m_count = 0;
};

class HVN_PLATFORM_API NamedEvent {
public:
    // Creates the event of the name, or opens it when another handle made it first
    // (AlreadyExisted() then tells so and `manualReset`/`initialState` are ignored).
    NamedEvent(const std::wstring& name, bool manualReset, bool initialState);
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    bool IsValid() const { return m_guard >= 0; }
    bool AlreadyExisted() const { return m_existed; }
    bool Set();
    bool Reset();
    bool IsSignalled() const;
    // WAIT_OBJECT_0 once signalled (an auto-reset event is reset by the waiter),
    // WAIT_TIMEOUT, or WAIT_FAILED.
    DWORD Wait(DWORD ms);

private:
    bool WriteState(char state, char mode) const;
    bool ReadState(char& state, char& mode) const;

    std::string m_statePath;
    std::string m_guardPath;
    int m_guard = -1;
    bool m_existed = false;
};

// Opens an existing event only; null-like (IsValid false) when none of the name exists.
HVN_PLATFORM_API bool NamedEventExists(const std::wstring& name);

} // namespace hvn::win
