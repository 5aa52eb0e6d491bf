#pragma once
// Processes: a launcher over posix_spawn with an argument vector (never a shell). A program
// is named by a path that exists (drive letters resolved) or by a name in the configured
// program table ("calc.exe", "IGTOSTL.EXE", "xdg-open" and the like mapped to absolute
// paths); nothing is looked up on PATH. Descriptors of this process stay closed in the
// child. GetExitCodeProcess answers STILL_ACTIVE (259) while the program runs, then its
// exit code. Tests install a launcher double that records what would start.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define STILL_ACTIVE 259u
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define CREATE_NO_WINDOW 0x08000000u
#define STARTF_USESHOWWINDOW 0x00000001u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define PROCESS_NAME_NATIVE 0x00000001u

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

extern "C" {
// The program is `application` when given, else the first argument of `commandLine`
// (split by CommandLineToArgvW's rules); the arguments are those of the command line.
// hThread is null; close hProcess with CloseHandle.
HVN_PLATFORM_API BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void* processAttributes,
                                     void* threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                                     LPCWSTR currentDirectory, STARTUPINFOW* startup, PROCESS_INFORMATION* info);
HVN_PLATFORM_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
HVN_PLATFORM_API BOOL TerminateProcess(HANDLE process, UINT exitCode);
HVN_PLATFORM_API DWORD GetProcessId(HANDLE process);
// Processes only: WAIT_OBJECT_0 once it has ended, WAIT_TIMEOUT, or WAIT_FAILED.
HVN_PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
// A handle on a running process for questions about it (PROCESS_QUERY_LIMITED_INFORMATION
// is all it grants); ERROR_INVALID_PARAMETER for a process that does not exist. Close it
// with CloseHandle.
HVN_PLATFORM_API HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// The process's program file as a full path (both name forms are the same here), from
// /proc/<pid>/exe. *size holds the buffer's characters and receives those written, the null
// not counted; ERROR_INSUFFICIENT_BUFFER when it does not fit, and nothing is written.
HVN_PLATFORM_API BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR name, LPDWORD size);
}

namespace hvn::win {

// A started program as the launcher reports it.
class HVN_PLATFORM_API IProcess {
public:
    virtual ~IProcess();
    virtual DWORD Id() const = 0;
    // True with the exit code once it has ended (does not wait).
    virtual bool Ended(DWORD& exitCode) = 0;
    // True once it ended within ms (INFINITE: no limit).
    virtual bool Wait(DWORD ms) = 0;
    virtual bool Terminate(UINT exitCode) = 0;
};

struct LaunchRequest {
    std::string program;                // absolute path
    std::vector<std::string> arguments; // the first is the program's own name
    std::string folder;                 // empty: this process's folder
    WORD show = 1;                      // SW_ value of the start-up record
};

class HVN_PLATFORM_API ILauncher {
public:
    virtual ~ILauncher();
    // Starts the program; false with a Windows error number when it cannot.
    virtual bool Launch(const LaunchRequest& request, std::shared_ptr<IProcess>& process, DWORD& error) = 0;
};

// Installs a launcher (not owned); null returns to posix_spawn. Returns the previous one.
HVN_PLATFORM_API ILauncher* SetLauncherForTesting(ILauncher* launcher);

// The program table: a name (letter case ignored) and the absolute path it stands for;
// an empty path removes the entry. "xdg-open" starts as /usr/bin/xdg-open, "lp" as
// /usr/bin/lp.
HVN_PLATFORM_API void SetProgramPath(const std::wstring& name, const std::string& path);
// The path of a program given by name or path; empty when it is neither in the table nor
// an existing file.
HVN_PLATFORM_API std::string ResolveProgram(const std::wstring& nameOrPath);
// Starts a program through the launcher, as CreateProcessW does; false with the error set.
// `arguments` is the whole argument vector, argv[0] first: that first word is the program's
// own name, which the started program sees as the resolved path instead, so callers put
// the program (or a name standing for it) there and the real arguments after it; an empty
// vector starts the program without arguments.
// `show` is the SW_ value the program's window is asked to take (0 hides it).
HVN_PLATFORM_API bool StartProgram(const std::wstring& nameOrPath, const std::vector<std::wstring>& arguments,
                                   const std::wstring& folder, std::shared_ptr<IProcess>* process = nullptr,
                                   WORD show = 1);

// Test hook: answers QueryFullProcessImageNameW in place of /proc (false: the name cannot
// be read, ERROR_ACCESS_DENIED); an empty function removes it.
using ImageNameHook = std::function<bool(DWORD processId, std::wstring& imageName)>;
HVN_PLATFORM_API void SetProcessImageNameForTesting(ImageNameHook hook);

} // namespace hvn::win
