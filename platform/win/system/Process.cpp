#include "platform/win/system/Process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <cwctype>
#include <map>
#include <mutex>
#include <spawn.h>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/Shell.h"

extern char** environ;

namespace hvn::win {

IProcess::~IProcess() = default;
ILauncher::~ILauncher() = default;

namespace {

std::atomic<ILauncher*> g_launcher{nullptr};

std::mutex& TableLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<std::wstring, std::string>& Table()
{
    static auto* table = new std::map<std::wstring, std::string>{{L"XDG-OPEN", "/usr/bin/xdg-open"}, {L"LP", "/usr/bin/lp"}};
    return *table;
}

std::wstring Upper(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A child started with posix_spawn; reaped once it has ended.
class PosixProcess : public IProcess {
public:
    explicit PosixProcess(pid_t pid) : m_pid(pid) {}
    ~PosixProcess() override
    {
        DWORD code;
        if (Ended(code))
            return;
        // A child still running is left to run and reaped when it ends.
        const pid_t pid = m_pid;
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    DWORD Id() const override { return static_cast<DWORD>(m_pid); }
    bool Ended(DWORD& exitCode) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_ended) {
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid)
                Record(status);
            else if (r < 0 && errno == ECHILD)
                m_ended = true;
        }
        exitCode = m_code;
        return m_ended;
    }
    bool Wait(DWORD ms) override
    {
        DWORD code;
        if (ms == INFINITE) {
            std::lock_guard<std::mutex> guard(m_lock);
            while (!m_ended) {
                int status = 0;
                const pid_t r = waitpid(m_pid, &status, 0);
                if (r == m_pid)
                    Record(status);
                else if (r < 0 && errno != EINTR)
                    m_ended = true;
            }
            return true;
        }
        // A real process takes real time: poll it up to the limit.
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            if (Ended(code))
                return true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long passed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (passed >= static_cast<long long>(ms))
                return false;
            timespec pause{0, 2000000};
            nanosleep(&pause, nullptr);
        }
    }
    bool Terminate(UINT exitCode) override
    {
        DWORD code;
        if (Ended(code))
            return false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_terminateCode = exitCode;
            m_terminated = true;
        }
        return kill(m_pid, SIGKILL) == 0;
    }

private:
    void Record(int status)
    {
        m_ended = true;
        if (m_terminated)
            m_code = m_terminateCode;
        else if (WIFEXITED(status))
            m_code = static_cast<DWORD>(WEXITSTATUS(status));
        else
            m_code = 0xC000013Au; // ended by a signal, as a program stopped by force
    }

    pid_t m_pid;
    std::mutex m_lock;
    bool m_ended = false;
    bool m_terminated = false;
    UINT m_terminateCode = 0;
    DWORD m_code = STILL_ACTIVE;
};

bool PosixLaunch(const LaunchRequest& request, std::shared_ptr<IProcess>& process, DWORD& error)
{
    std::vector<char*> argv;
    for (const auto& a : request.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard input, output and error reach the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!request.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, request.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = ErrnoToWin32(rc);
        return false;
    }
    process = std::make_shared<PosixProcess>(pid);
    return true;
}

class ProcessObject : public KernelObject {
public:
    explicit ProcessObject(std::shared_ptr<IProcess> p) : process(std::move(p)) {}
    std::shared_ptr<IProcess> process;
};

// A process opened by id for questions, not started by us: nothing to wait for.
class OpenedProcessObject : public KernelObject {
public:
    explicit OpenedProcessObject(DWORD id) : pid(id) {}
    DWORD pid;
};

std::mutex& ImageNameHookLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

ImageNameHook& ImageNameHookSlot()
{
    static auto* hook = new ImageNameHook;
    return *hook;
}

bool ReadProcessImageName(DWORD pid, std::wstring& name)
{
    {
        std::lock_guard<std::mutex> guard(ImageNameHookLock());
        if (ImageNameHookSlot())
            return ImageNameHookSlot()(pid, name);
    }
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
        if (n < 0)
            return false;
        if (size_t(n) < target.size()) {
            target.resize(size_t(n));
            break;
        }
        if (target.size() >= (1u << 16))
            return false;
        target.resize(target.size() * 2);
    }
    name = Utf8ToWide(target);
    return !name.empty();
}

IProcess* ProcessOf(HANDLE handle)
{
    auto* object = dynamic_cast<ProcessObject*>(LookupKernelObject(handle));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object->process.get();
}

} // namespace

void SetProcessImageNameForTesting(ImageNameHook hook)
{
    std::lock_guard<std::mutex> guard(ImageNameHookLock());
    ImageNameHookSlot() = std::move(hook);
}

ILauncher* SetLauncherForTesting(ILauncher* launcher)
{
    return g_launcher.exchange(launcher);
}

void SetProgramPath(const std::wstring& name, const std::string& path)
{
    std::lock_guard<std::mutex> guard(TableLock());
    if (path.empty())
        Table().erase(Upper(name));
    else
        Table()[Upper(name)] = path;
}

std::string ResolveProgram(const std::wstring& nameOrPath)
{
    if (nameOrPath.empty())
        return {};
    const size_t sep = nameOrPath.find_last_of(L"\\/");
    if (sep != std::wstring::npos) {
        const std::string fs = ToFsPath(std::wstring_view(nameOrPath));
        if (!fs.empty() && fs[0] == '/' && IsExecutableFile(fs))
            return fs;
    }
    // A name (or a path that is not here) by the table alone.
    const std::wstring name = sep == std::wstring::npos ? nameOrPath : nameOrPath.substr(sep + 1);
    std::lock_guard<std::mutex> guard(TableLock());
    auto it = Table().find(Upper(name));
    return it == Table().end() ? std::string() : it->second;
}

bool StartProgram(const std::wstring& nameOrPath, const std::vector<std::wstring>& arguments, const std::wstring& folder,
                  std::shared_ptr<IProcess>* process, WORD show)
{
    LaunchRequest request;
    request.show = show;
    request.program = ResolveProgram(nameOrPath);
    if (request.program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    request.arguments.push_back(request.program);
    for (size_t i = 1; i < arguments.size(); ++i)
        request.arguments.push_back(WideToUtf8(arguments[i]));
    if (!folder.empty()) {
        request.folder = ToFsPath(std::wstring_view(folder));
        struct stat st {};
        if (stat(request.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return false;
        }
    }
    std::shared_ptr<IProcess> started;
    DWORD error = 0;
    ILauncher* launcher = g_launcher.load();
    const bool ok = launcher ? launcher->Launch(request, started, error) : PosixLaunch(request, started, error);
    if (!ok || !started) {
        SetLastError(error ? error : ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (process)
        *process = std::move(started);
    return true;
}

} // namespace hvn::win

extern "C" {

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void*, void*, BOOL, DWORD, LPVOID,
                    LPCWSTR currentDirectory, STARTUPINFOW* startup, PROCESS_INFORMATION* info)
{
    std::vector<std::wstring> args;
    if (commandLine && commandLine[0]) {
        int argc = 0;
        LPWSTR* argv = CommandLineToArgvW(commandLine, &argc);
        if (!argv) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        for (int i = 0; i < argc; ++i)
            args.emplace_back(argv[i]);
        LocalFree(argv);
    }
    std::wstring program = application ? application : (args.empty() ? std::wstring() : args[0]);
    if (args.empty())
        args.push_back(program);
    std::shared_ptr<hvn::win::IProcess> process;
    // The program hears the window state asked for (its windows are not shown here).
    const WORD show = startup && (startup->dwFlags & STARTF_USESHOWWINDOW) ? startup->wShowWindow : WORD(1);
    if (!hvn::win::StartProgram(program, args, currentDirectory ? currentDirectory : L"", &process, show))
        return FALSE;
    const DWORD pid = process->Id();
    HANDLE handle = hvn::win::RegisterKernelObject(new hvn::win::ProcessObject(std::move(process)));
    if (info)
        *info = PROCESS_INFORMATION{handle, nullptr, pid, 0};
    else
        CloseHandle(handle);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode)
{
    hvn::win::IProcess* p = hvn::win::ProcessOf(handle);
    if (!p || !exitCode)
        return FALSE;
    DWORD code = STILL_ACTIVE;
    *exitCode = p->Ended(code) ? code : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode)
{
    hvn::win::IProcess* p = hvn::win::ProcessOf(handle);
    if (!p)
        return FALSE;
    if (!p->Terminate(exitCode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

DWORD GetProcessId(HANDLE handle)
{
    hvn::win::IProcess* p = hvn::win::ProcessOf(handle);
    return p ? p->Id() : 0;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms)
{
    hvn::win::IProcess* p = hvn::win::ProcessOf(handle);
    if (!p)
        return WAIT_FAILED;
    return p->Wait(ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

HANDLE OpenProcess(DWORD /*access*/, BOOL /*inheritHandle*/, DWORD processId)
{
    if (processId == 0 || processId > DWORD(INT32_MAX) ||
        (::kill(pid_t(processId), 0) != 0 && errno != EPERM)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return hvn::win::RegisterKernelObject(new hvn::win::OpenedProcessObject(processId));
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD /*flags*/, LPWSTR name, LPDWORD size)
{
    auto* object = dynamic_cast<hvn::win::OpenedProcessObject*>(hvn::win::LookupKernelObject(process));
    DWORD pid = object ? object->pid : 0;
    if (!object) {
        auto* started = dynamic_cast<hvn::win::ProcessObject*>(hvn::win::LookupKernelObject(process));
        pid = started ? started->process->Id() : 0;
    }
    if (pid == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!name || !size || *size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring image;
    if (!hvn::win::ReadProcessImageName(pid, image)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (image.size() >= *size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(image.begin(), image.end(), name);
    name[image.size()] = L'\0';
    *size = DWORD(image.size());
    return TRUE;
}

} // extern "C"
