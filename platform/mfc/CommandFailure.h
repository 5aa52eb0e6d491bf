#pragma once
// What the command dispatchers do with a handler that throws.
#include <exception>
#include <functional>
#include <string>

#include "platform/mfc/CCmdTarget.h"

// A handler that throws abandons its command, not the program: a command (or notification)
// tells the user what failed in a box, a status request greys its command, and the failure
// goes to the program's log. A CUserException has already told the user and only abandons.
// The log line goes to the installed writer (standard error without one); a status failure
// is written once per command, as status requests repeat on every idle pass.
using CommandFailureLog = std::function<void(const std::wstring& line)>;
HVN_PLATFORM_API void AfxSetCommandFailureLog(CommandFailureLog log);
// The name a person knows a command by (its menu caption, without the key), given by the
// program that registers the commands; empty where it has none.
using CommandNamer = std::function<std::wstring(UINT nID)>;
HVN_PLATFORM_API void AfxSetCommandNamer(CommandNamer namer);
// What the user is told about the failure `what` of command `nID` (the box's text): the
// command by its name where the namer knows one, by its number otherwise; a notification
// of a control without a command number is "the action".
HVN_PLATFORM_API std::wstring AfxCommandFailureText(UINT nID, const std::wstring& what);
// Reports the exception being handled (called inside a catch block).
HVN_PLATFORM_API void AfxReportCommandFailure(UINT nID, int nCode, void* pExtra);

// A window message whose handler threw, reported from inside the catch block; returns what
// the window answers instead (-1 refuses a creation). A painting window is validated, or it
// would be asked again at once. The log line is written once per message kind; the box is
// shown only for what a person's single action sends (a press, a key, a creation), never
// for messages that repeat by themselves (paints, timers, moves).
HVN_PLATFORM_API LRESULT AfxReportWindowMessageFailure(HWND hwnd, UINT message);

// Runs one handler the way the dispatchers do: its failure is reported and the command
// counts as handled, so the routing stops there.
template <class Run>
BOOL AfxRunCommandHandler(UINT nID, int nCode, void* pExtra, Run&& run)
{
    try {
        return run();
    } catch (...) {
        AfxReportCommandFailure(nID, nCode, pExtra);
    }
    return TRUE;
}
