#include "tools/creation/export/Pylonix.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <log4cxx/level.h>

#include "common/MUserUnit.h"
#include "model/operations/undo/LogUtilities.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/system/Process.h"
#include "tools/creation/export/ExportPlatform.h"

namespace Pylonix {

std::wstring& ProgramPath()
{
    static std::wstring path;
    return path;
}

std::wstring CommandLine(const std::wstring& program, const std::wstring& arguments, const std::wstring& parameterFile,
                         const std::wstring& logFile, bool inches)
{
    return L"\"" + program + L"\" \"" + parameterFile + L"\" /l:\"" + logFile + L"\" " + arguments + (inches ? L" /i" : L"");
}

bool CallPylonix(const std::wstring& arguments, const std::wstring& parameterFile, const std::wstring& logFile)
{
    const std::wstring program = ProgramPath();
    std::wstring line =
        CommandLine(program, arguments, parameterFile, logFile, MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (program.empty() ||
        !CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CorvanCore::LogUtilities::LogMultilineMessage(L"Could not start Velmora Pylonix: " + program,
                                                      log4cxx::Level::ERROR_INT);
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    return std::ifstream(hvn::win::ToFsPath(logFile)).good();
}

int ReadValidationCode(const std::wstring& logFile)
{
    std::ifstream in(hvn::win::ToFsPath(logFile));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ValidationCode=", 0) != 0)
            continue;
        char* end = nullptr;
        const long code = std::strtol(line.c_str() + 15, &end, 10);
        return end != line.c_str() + 15 && code >= 0 && code <= 3 ? int(code) : -1;
    }
    return -1;
}

} // namespace Pylonix

namespace ExportPlatform {

int ValidatePylonixParameters(const std::wstring& parameterFile)
{
    // A private log file of the temporary folder, named before the program starts.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/Pylonix_logXXXXXX.tmp";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0)
        return -1;
    close(fd);
    const std::string narrow(name.data());
    std::remove(narrow.c_str());
    const std::wstring log(narrow.begin(), narrow.end());
    const int code = Pylonix::CallPylonix(L"/a:validate", parameterFile, log) ? Pylonix::ReadValidationCode(log) : -1;
    std::remove(narrow.c_str());
    return code;
}

} // namespace ExportPlatform
