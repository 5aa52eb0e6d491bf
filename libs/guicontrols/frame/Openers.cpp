#include "guicontrols/frame/Openers.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/files/MFileName.h"
#include "guicontrols/frame/MessageBox.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/system/Environment.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"

namespace {

constexpr UINT kTempFileFailed = 108;
constexpr UINT kHelpFileMissing = 109;
constexpr UINT kHelpFileNotOpened = 110;
constexpr unsigned kPartLimit = 256;
constexpr DWORD kValueBytes = 260;

bool Opened(HINSTANCE result)
{
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// The default value of a key of the classes root, a string of at most 260 bytes; empty
// when the key, the value or a string of that size is not there.
std::wstring ClassesRootDefault(const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    wchar_t buffer[kValueBytes / 2 + 1] = {};
    DWORD type = 0, bytes = kValueBytes;
    const LONG read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    buffer[std::min<DWORD>(bytes / 2, kValueBytes / 2)] = 0;
    return buffer;
}

// The registered command split as the system splits command lines. The argument holding
// the first "%1" ends the command: what precedes the placeholder in it stays an argument of
// its own, the address follows as one argument, and anything after the placeholder is
// dropped. Without a placeholder the address is appended.
std::vector<std::wstring> BrowserArguments(const std::wstring& command, const std::wstring& address)
{
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(command.c_str(), &count);
    if (!argv)
        return args;
    for (int i = 0; i < count; ++i)
        args.emplace_back(argv[i]);
    LocalFree(argv);
    if (args.empty() || args[0].empty())
        return {};
    for (size_t i = 1; i < args.size(); ++i) {
        const size_t at = args[i].find(L"%1");
        if (at == std::wstring::npos)
            continue;
        const std::wstring before = args[i].substr(0, at);
        args.resize(i);
        if (!before.empty())
            args.push_back(before);
        args.push_back(address);
        return args;
    }
    args.push_back(address);
    return args;
}

// The program's folder joined with a relative folder and a file name.
MFileName BesideProgram(const wchar_t* folder, const wchar_t* name)
{
    MFileName path;
    if (!path.FILL_WITH_MODULE_PATH())
        return MFileName();
    path.SET_FILE_EXT_PARTS(nullptr);
    if (folder)
        path.APPEND(MFileName(folder, true));
    path.SET_FILE_EXT_PARTS(name, kPartLimit, kPartLimit);
    return path;
}

// The program gets the file as its file-system path.
bool StartWith(const std::wstring& program, const std::wstring& file)
{
    const std::wstring path = hvn::win::Utf8ToWide(hvn::win::ToFsPath(std::wstring_view(file)));
    return hvn::win::StartProgram(program, {program, path}, L"");
}

} // namespace

bool OPEN_URL(const wchar_t* address, int show)
{
    if (!address || !address[0])
        return false;
    if (Opened(ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, show)))
        return true;
    const std::wstring type = ClassesRootDefault(L".htm");
    if (type.empty())
        return false;
    const std::wstring command = ClassesRootDefault(type + L"\\shell\\open\\command");
    const std::vector<std::wstring> args = BrowserArguments(command, address);
    if (args.empty())
        return false;
    return hvn::win::StartProgram(args[0], args, L"", nullptr, WORD(show == 0 ? SW_HIDE : SW_SHOWDEFAULT));
}

bool OPEN_HELP_FILE(const wchar_t* page, const wchar_t* anchor)
{
    const MFileName path = BesideProgram(L".\\help\\pages", page);
    const std::wstring full = path.GET();
    if (path.IS_EMPTY() || !path.DOES_EXIST()) {
        MESSAGE_BOX(MB_ICONERROR, kHelpFileMissing, full.c_str());
        return false;
    }
    std::wstring target = full;
    if (anchor)
        target += std::wstring(L"#") + anchor;
    const bool opened = OPEN_URL(target.c_str(), SW_SHOWNORMAL);
    if (!opened)
        MESSAGE_BOX(MB_ICONERROR, kHelpFileNotOpened, target.c_str());
    return opened;
}

bool OPEN_FILE(const wchar_t* name, DWORD location)
{
    if (!name || !name[0])
        return false;
    MFileName path;
    if (location == 0)
        path = BesideProgram(nullptr, name);
    else if (location == 1)
        path = BesideProgram(L".\\help\\pages", name);
    else
        path = MFileName(name);
    const std::wstring file = path.GET();
    const std::wstring folder = path.GET_DRIVE_DIR_PARTS();
    if (file.empty())
        return false;
    if (Opened(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL)))
        return true;

    wchar_t program[MAX_PATH] = {};
    const HINSTANCE found = FindExecutableW(file.c_str(), folder.c_str(), program);
    if (Opened(found)) {
        // The desktop refuses to start programs; neither does the association.
        const std::string fs = hvn::win::ToFsPath(std::wstring_view(file));
        if (hvn::win::WideToUtf8(program) == fs)
            return false;
        return StartWith(program, file);
    }
    if (reinterpret_cast<INT_PTR>(found) != SE_ERR_FNF)
        return false;

    // A missing file: ask for the program of its type through an empty file of that type.
    MFileName temporary;
    std::wstring probe;
    if (!temporary.FILL_WITH_TEMPORARY_PATH() ||
        !hvn::win::CreateUniqueFile(temporary.GET(), path.GET_EXT_PART(), probe)) {
        MESSAGE_BOX(MB_ICONERROR, kTempFileFailed);
        return false;
    }
    const bool associated = Opened(FindExecutableW(probe.c_str(), nullptr, program));
    ::unlink(hvn::win::ToFsPath(std::wstring_view(probe)).c_str());
    if (!associated)
        return false;
    return StartWith(program, file);
}
