#pragma once
// The framework's command-line record: what the program was asked to do (open a file,
// print, register or unregister its automation server, run embedded or automated), filled
// one parameter at a time by ParseParam, which derived records extend.
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/win/Export.h"
#include "platform/win/Types.h"

class HVN_PLATFORM_API CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    CCommandLineInfo();
    virtual ~CCommandLineInfo();

    // One parameter without its leading '/' or '-' (`isFlag` tells whether it had one).
    // Flags (any letter case): "pt" print to, "p" print, "dde", "Embedding", "Automation",
    // "Register"/"Regserver", "Unregister"/"Unregserver"; the last three and the
    // embedding also hide the splash. Plain parameters: the first is the file (open), the
    // next three after "pt" the printer, driver and port.
    virtual void ParseParam(const wchar_t* param, BOOL isFlag, BOOL isLast);

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    int m_nShellCommand;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

private:
    void ParseFlag(const wchar_t* flag);
    void ParsePlain(const wchar_t* param);
};

namespace hvn::mfc {
// Hands each argument (the program name excluded) to the record, with its leading "-" (or
// "/", unless the argument is a path: one with a further "/", or one that exists) removed
// and the flag set for such an argument.
HVN_PLATFORM_API void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::wstring>& arguments);
} // namespace hvn::mfc
