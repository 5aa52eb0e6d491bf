#pragma once
// The one way the application starts its companion programs (converters, the support
// program, the job tool, viewers): a small value the caller fills, uses for one start and
// discards. It starts the program shown or hidden, waits for it as asked (without limit, or
// in steps while the elapsed-time dialog offers a Cancel, handling the thread's messages
// between steps), and reports a failed start in a
// message box unless it is silent. A started program is never ended by the launcher.
#include <cstdint>

#include "platform/mfc/CString.h"

class ApplicationLauncher {
public:
    enum : uint32_t {
        FlagShowWindow = 1,     // clear: the program starts hidden
        FlagWait = 2,           // wait without limit until it ends
        FlagSilent = 4,         // no message box when the start fails
        FlagWaitWithDialog = 8, // wait while the elapsed-time dialog shows; cancellable
    };
    // The step of a cancellable wait, in milliseconds.
    static constexpr uint32_t kWaitStepMs = 500;

    ApplicationLauncher() = default;
    virtual ~ApplicationLauncher() = default;

    // Starts "\"<program>\" <arguments>"; the arguments are passed as they are.
    static bool Launch(const CString& arguments, const CString& programPath, ApplicationLauncher& launcher);
    // Starts the command line as it is (the program is its first token). True when the
    // program started and a cancellable wait was not cancelled.
    static bool Run(const CString& commandLine, ApplicationLauncher& launcher);

    uint32_t m_flags = 0;
    // Resource text shown when the start fails; 0: the system's text for the error.
    uint32_t m_errorMessage = 0;
    // The program's exit code after a start; 259 while it still runs.
    uint32_t m_exitCode = 0;
    CString m_waitText;
};
