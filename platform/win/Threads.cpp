#include "platform/win/system/Threads.h"

#include <sys/syscall.h>
#include <unistd.h>

extern "C" {

DWORD GetCurrentThreadId()
{
    // Asked once per thread: the id is read on every progress change.
    thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

} // extern "C"
