#include "shell/startup/CorvanCommandLineInfo.h"

#include <unistd.h>

#include "platform/win/files/Paths.h"

namespace {

// Blanks, then double quotes, off both ends.
CString Normalised(const wchar_t* param)
{
    CString value(param);
    value.Trim();
    value.Trim(L'"');
    return value;
}

bool Is(const wchar_t* param, const wchar_t* keyword)
{
    return CString(param).CompareNoCase(keyword) == 0;
}

bool IsHelp(const wchar_t* flag)
{
    return Is(flag, L"h") || Is(flag, L"?") || Is(flag, L"help") || Is(flag, L"-help");
}

// The flags the framework's record takes (printing, embedding, automation, registration).
bool IsFrameworkFlag(const wchar_t* flag)
{
    for (const wchar_t* known : {L"pt", L"p", L"dde", L"Embedding", L"Automation", L"Register", L"Regserver",
                                 L"Unregister", L"Unregserver"})
        if (Is(flag, known))
            return true;
    return false;
}

bool Exists(const CString& path)
{
    return ::access(hvn::win::ToFsPath(std::wstring_view(path.GetString())).c_str(), F_OK) == 0;
}

} // namespace

CorvanCommandLineInfo::CorvanCommandLineInfo() : m_pending(None), m_crashReport(false), m_helpAsked(false) {}

const char* CorvanCommandLineInfo::Usage()
{
    return "Usage: Corvan [files...] [-command <file>] [-in <file>] [-mod <module>] [-event <name>]\n"
           "              [-call <program>] [/BugTrap] [/test:ExportPlatform <project> <platform file>]\n"
           "\n"
           "Prepares triangle-mesh parts for 3D printing. The first file given is opened (a\n"
           "project, or an STL part in a new project); the others are imported into it as parts.\n"
           "\n"
           "Options (a leading '-' or '/', any letter case):\n"
           "  -command <file>          run the external commands of this XML command file\n"
           "  -in <file>               one more file to open, even one named like an option\n"
           "  -mod <module>            the module to start in: tl (mould tooling), hj (fixture\n"
           "                           design), pq (tooling quotation)\n"
           "  -event <name>            the event set once the program is up, for the program\n"
           "                           that started it\n"
           "  -call, -caller <program> the program that started Corvan (trivex, medrix: no splash)\n"
           "  /BugTrap                 report a crash with this session's log\n"
           "  /test:ExportPlatform <project> <platform file>\n"
           "                           the platform export self-test\n"
           "  /Register, /Unregister   register or unregister the automation server, then end\n"
           "  -h, --help, /?           print this help and end\n"
           "A parameter that begins with '-' or '/' and is neither an option nor an existing\n"
           "file is an unknown option: the usage is printed and the program ends with 2.\n"
           "\n"
           "Exit codes:\n"
           "  0  done\n"
           "  1  the program did not start\n"
           "  2  the command line or the input script (CORVAN_INPUT_SCRIPT) is wrong\n"
           "  3  the program ran, but a file it was given or a command of its command file failed\n";
}

void CorvanCommandLineInfo::ParseParam(const wchar_t* param, BOOL isFlag, BOOL isLast)
{
    if (!param)
        return;
    switch (m_pending) {
    case CommandFile:
        m_commandFile = Normalised(param);
        m_pending = None;
        return;
    case File:
        m_files.push_back(Normalised(param));
        m_pending = None;
        return;
    case Module:
        m_module = Normalised(param);
        m_pending = None;
        return;
    case Caller:
        m_caller = Normalised(param);
        m_pending = None;
        return;
    case Event:
        m_event = Normalised(param);
        m_pending = None;
        return;
    case ExportPlatformTest:
        if (m_firstTestFile.IsEmpty()) {
            m_firstTestFile = Normalised(param);
        } else {
            m_secondTestFile = Normalised(param);
            m_pending = None;
        }
        return;
    default:
        break;
    }
    if (Is(param, L"command")) {
        m_pending = CommandFile;
    } else if (Is(param, L"in")) {
        m_pending = File;
    } else if (Is(param, L"mod")) {
        m_pending = Module;
    } else if (Is(param, L"event")) {
        m_pending = Event;
    } else if (Is(param, L"call") || Is(param, L"caller")) {
        m_pending = Caller;
    } else if (isFlag && Is(param, L"BugTrap")) {
        m_crashReport = true;
    } else if (isFlag && Is(param, L"test:ExportPlatform")) {
        m_pending = ExportPlatformTest;
    } else if (isFlag && IsHelp(param)) {
        m_helpAsked = true;
    } else if (isFlag && !IsFrameworkFlag(param)) {
        // A name with a leading '-' that is a file here is that file (a leading '/' that
        // names a file never reaches here as a flag); anything else is no option of ours.
        CString asGiven(L"-");
        asGiven += param;
        if (Exists(asGiven))
            m_files.push_back(Normalised(asGiven.GetString()));
        else if (m_unknownOption.IsEmpty())
            m_unknownOption = param;
        m_pending = None;
    } else {
        // The framework's own flags (embedding, printing, registration) are its record's,
        // never a file to open; nor are the printer, driver and port that follow the file
        // of a print-to, or the program would fail on opening a printer's name.
        const bool printerPart = m_nShellCommand == FilePrintTo && !m_strFileName.IsEmpty() &&
                                 (m_strPrinterName.IsEmpty() || m_strDriverName.IsEmpty() || m_strPortName.IsEmpty());
        if (!isFlag && !printerPart)
            m_files.push_back(Normalised(param));
        m_pending = None;
        CCommandLineInfo::ParseParam(param, isFlag, isLast);
    }
}
