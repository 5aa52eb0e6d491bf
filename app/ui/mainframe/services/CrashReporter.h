#pragma once
// The optional crash reporter library: loaded once at start-up when it is installed beside
// the program, told the program's title and version, its flags and the session's log file.
// Without it the program runs as before and says nothing.
#include "platform/win/Types.h"

class CrashReporterLibrary {
public:
    // Flag bits 1, 4 and 16 of the library.
    static constexpr DWORD kFlags = 21;

    explicit CrashReporterLibrary(HMODULE module) : m_module(module) {}
    ~CrashReporterLibrary();
    CrashReporterLibrary(const CrashReporterLibrary&) = delete;
    CrashReporterLibrary& operator=(const CrashReporterLibrary&) = delete;

    HMODULE GetModule() const { return m_module; }

private:
    HMODULE m_module;
};

// Once per process: a second call while the library is held does nothing. `library` names
// the module in the program's folder; it is loaded by that full path, never from a search
// path. False when there is no library.
bool SetUpCrashReporter(const wchar_t* library = L"BugTrap.dll");
// The process's holder (null without a library); ReleaseCrashReporter frees it.
const CrashReporterLibrary* GetCrashReporter();
void ReleaseCrashReporter();
