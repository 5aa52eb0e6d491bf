#include "shell/startup/CorvanCommandLineInfo.h"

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

} // namespace

CorvanCommandLineInfo::CorvanCommandLineInfo() : m_pending(None), m_crashReport(false) {}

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
    } else {
        m_files.push_back(Normalised(param));
        m_pending = None;
        CCommandLineInfo::ParseParam(param, isFlag, isLast);
    }
}
