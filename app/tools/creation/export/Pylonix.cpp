/*
 * Runs the external program pylonix.exe on a parameter file and learns the outcome from the log it
 * writes, not from an exit code. ValidatePylonixParameters reserves a log file, CallPylonix starts
 * the program and waits for it, and ReadValidationCode takes the code from the log through
 * PylonixLog. The log is removed afterwards, and -1 stands for a failure on the way.
 */
#include "tools/creation/export/Pylonix.h"

#include <cerrno>
#include <cwctype>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <log4cxx/level.h>

#include "common/MUserUnit.h"
#include "model/operations/undo/LogUtilities.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/Environment.h"
#include "platform/win/system/Process.h"
#include "tools/creation/export/ExportPlatform.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace Pylonix {

namespace {

// Case does not matter, but surrounding blanks do: "YES" is true, " yes" is false.
bool TextIsTrue(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text == L"true" || text == L"yes" || text == L"1";
}

bool Exists(const std::wstring& path)
{
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(hvn::win::ToFsPath(path), ignored);
}

} // namespace

// Hands out a reference to one shared string; a path written through it takes precedence over the
// preference in GetPylonixProgramPath.
std::wstring& ProgramPath()
{
    static std::wstring path;
    return path;
}

std::wstring GetPylonixProgramPath()
{
    if (!ProgramPath().empty())
        return ProgramPath();
    const std::wstring folder = PreferenceValue<std::wstring>(L"Pylonix", L"browse_map");
    if (folder.empty())
        return {};
    const wchar_t last = folder.back();
    return folder + (last == L'\\' || last == L'/' ? L"" : L"\\") + L"pylonix.exe";
}

// The order is fixed: a validation in inches gives program, parameter file, "/l:" joined with the
// log path, "/a:validate", "/i". Empty options add no argument.
std::vector<std::wstring> Arguments(const std::wstring& program, const std::wstring& options,
                                    const std::wstring& parameterFile, const std::wstring& logFile, bool inches)
{
    std::vector<std::wstring> arguments{program, parameterFile, L"/l:" + logFile};
    if (!options.empty())
        arguments.push_back(options);
    if (inches)
        arguments.push_back(L"/i");
    return arguments;
}

bool CallPylonix(const std::wstring& options, const std::wstring& parameterFile, const std::wstring& logFile)
{
    const std::wstring program = GetPylonixProgramPath();
    const bool inches = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    std::shared_ptr<hvn::win::IProcess> process;
    if (program.empty() ||
        !hvn::win::StartProgram(program, Arguments(program, options, parameterFile, logFile, inches), std::wstring(),
                                &process, 1) ||
        !process) {
        CorvanCore::LogUtilities::LogMultilineMessage(L"Could not start Velmora Pylonix: " + program,
                                                      log4cxx::Level::ERROR_INT);
        return false;
    }
    // Blocks the caller until the program has ended, since the log is complete only then.
    process->Wait(INFINITE);
    return Exists(logFile);
}

bool PylonixLog::Read(const std::wstring& path)
{
    // A log the program left unfinished or malformed throws the reader's own error.
    try {
        return Parse(path.c_str());
    } catch (...) {
        return false;
    }
}

// The value is read before the tag is looked at, for container tags too. Unknown tags return false
// and leave the fields unchanged.
bool PylonixLog::_HandleTag(const std::wstring& tag)
{
    std::wstring text;
    ReadValue(text);
    if (tag == L"PylonixLogInfo" || tag == L"Errors" || tag == L"PylonixParameterEditorLogInfo" ||
        tag == L"Feedback" || tag == L"Status")
        return true;
    if (tag == L"Error") {
        ++errorCount;
        return true;
    }
    if (tag == L"Description") {
        descriptions.push_back(text);
        return true;
    }
    if (tag == L"SubInfo") {
        subInfos.push_back(text);
        return true;
    }
    if (tag == L"ValidationInfo") {
        if (!text.empty()) {
            // A code that is no number leaves the validation failed, not a made-up value.
            wchar_t* end = nullptr;
            // wcstol sets errno on overflow but does not clear it, so an old error would reject a
            // good code. "2" is taken; "2x" stops at the x and is ignored.
            errno = 0;
            const long code = std::wcstol(text.c_str(), &end, 10);
            if (end != text.c_str() && *end == 0 && errno == 0 && code >= INT32_MIN && code <= INT32_MAX)
                validationCode = int(code);
        }
        return false;
    }
    if (tag == L"ParameterFilePath") {
        parameterFilePath = text;
        return false;
    }
    if (tag == L"Finished") {
        if (!text.empty())
            finished = TextIsTrue(text);
        return true;
    }
    return false;
}

int ReadValidationCode(const std::wstring& logFile)
{
    PylonixLog log;
    return log.Read(logFile) ? log.validationCode : -1;
}

} // namespace Pylonix

namespace ExportPlatform {

namespace {

// "Pylonix_log", eight hexadecimal digits counted on from the tick count, ".tmp": made
// exclusively in the temporary folder; empty when none can be made.
std::wstring MakeValidationLog()
{
    wchar_t folder[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH, folder) == 0)
        return {};
    // Keeps its value between calls and moves past each name used, so the next call starts with a
    // fresh one. O_EXCL makes the open fail on a name already taken, and the loop then tries the
    // next.
    static DWORD counter = GetTickCount();
    for (int attempt = 0; attempt < 0x10000; ++attempt, ++counter) {
        const std::wstring path = std::wstring(folder) + hvn::win::FormatW(L"Pylonix_log%08X.tmp", unsigned(counter));
        const int fd = ::open(hvn::win::ToFsPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ++counter;
            return path;
        }
        // Only a taken name is worth another try; other errors end the search.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

int ValidatePylonixParameters(const std::wstring& parameterFile)
{
    // The empty file holds the name while the program runs; it writes its log over it.
    const std::wstring log = MakeValidationLog();
    // Without a log name the program is not started at all.
    const int code =
        !log.empty() && Pylonix::CallPylonix(L"/a:validate", parameterFile, log) ? Pylonix::ReadValidationCode(log) : -1;
    if (!log.empty()) {
        std::error_code ignored;
        std::filesystem::remove(hvn::win::ToFsPath(log), ignored);
    }
    return code;
}

} // namespace ExportPlatform
