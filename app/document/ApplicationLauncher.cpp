#include "document/ApplicationLauncher.h"

#include <vector>

#include "common/progress/MProgress.h"
#include "document/DocumentHooks.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/Errors.h"
#include "platform/win/MessageText.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

void ReportStartFailure(const ApplicationLauncher& launcher, DWORD error)
{
    if (launcher.m_errorMessage != 0) {
        AfxMessageBox(launcher.m_errorMessage, MB_ICONERROR);
        return;
    }
    wchar_t text[1024] = {};
    CString message;
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, DWORD(std::size(text)), nullptr) != 0)
        message = text;
    else
        message.Format(L"Error code 0x%08X", unsigned(error));
    AfxMessageBox(message, MB_ICONERROR);
}

} // namespace

bool ApplicationLauncher::Launch(const CString& arguments, const CString& programPath, ApplicationLauncher& launcher)
{
    CString commandLine = L"\"";
    commandLine += programPath;
    commandLine += L"\" ";
    commandLine += arguments;
    return Run(commandLine, launcher);
}

bool ApplicationLauncher::Run(const CString& commandLine, ApplicationLauncher& launcher)
{
    // Process creation may write into its command line.
    std::vector<wchar_t> buffer(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength());
    buffer.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD((launcher.m_flags & FlagShowWindow) ? SW_SHOWNORMAL : SW_HIDE);
    PROCESS_INFORMATION info{};
    // No caller redirects the child's standard handles, so it inherits none of ours (open
    // project files, the log).
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &info)) {
        const DWORD error = GetLastError();
        if (!(launcher.m_flags & FlagSilent))
            ReportStartFailure(launcher, error);
        return false;
    }
    if (info.hThread)
        CloseHandle(info.hThread);

    bool result = true;
    if (launcher.m_flags & FlagWait) {
        WaitForSingleObject(info.hProcess, INFINITE);
    } else if (launcher.m_flags & FlagWaitWithDialog) {
        std::unique_ptr<DocumentHooks::IOpenDialog> dialog =
            DocumentHooks::GetApplicationHost().OpenElapsedTimeDialog(launcher.m_waitText.GetString());
        while (WaitForSingleObject(info.hProcess, kWaitStepMs) == WAIT_TIMEOUT) {
            // The dialog's Cancel, and the paints of the waiting windows, arrive only
            // through the thread's queue.
            hvn::win::PumpMessages();
            if (MProgress::GetAbortFlag()) {
                result = false;
                break;
            }
        }
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    launcher.m_exitCode = code;
    CloseHandle(info.hProcess);
    return result;
}
