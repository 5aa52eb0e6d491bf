#include "platform/mfc/CommandLineInfo.h"

#include <unistd.h>

#include "platform/win/files/Paths.h"

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew)
{
}

CCommandLineInfo::~CCommandLineInfo() = default;

void CCommandLineInfo::ParseParam(const wchar_t* param, BOOL isFlag, BOOL /*isLast*/)
{
    if (!param)
        return;
    if (isFlag)
        ParseFlag(param);
    else
        ParsePlain(param);
}

void CCommandLineInfo::ParseFlag(const wchar_t* flag)
{
    const CString f(flag);
    if (f.CompareNoCase(L"pt") == 0) {
        m_nShellCommand = FilePrintTo;
    } else if (f.CompareNoCase(L"p") == 0) {
        m_nShellCommand = FilePrint;
    } else if (f.CompareNoCase(L"dde") == 0) {
        m_nShellCommand = FileDDE;
    } else if (f.CompareNoCase(L"Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (f.CompareNoCase(L"Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    } else if (f.CompareNoCase(L"Register") == 0 || f.CompareNoCase(L"Regserver") == 0) {
        m_nShellCommand = AppRegister;
        m_bShowSplash = FALSE;
    } else if (f.CompareNoCase(L"Unregister") == 0 || f.CompareNoCase(L"Unregserver") == 0) {
        m_nShellCommand = AppUnregister;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParsePlain(const wchar_t* param)
{
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
        m_strPrinterName = param;
    } else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) {
        m_strDriverName = param;
    } else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) {
        m_strPortName = param;
    }
}

namespace hvn::mfc {

void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::wstring>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& a = arguments[i];
        // A '/' starts a flag the Windows way unless the argument is a path here: one with
        // a further '/', or a file or folder that exists.
        const bool slashFlag = !a.empty() && a[0] == L'/' && a.find(L'/', 1) == std::wstring::npos &&
                               ::access(hvn::win::ToFsPath(std::wstring_view(a)).c_str(), F_OK) != 0;
        const bool flag = !a.empty() && (a[0] == L'-' || slashFlag);
        const std::wstring param = flag ? a.substr(1) : a;
        info.ParseParam(param.c_str(), flag ? TRUE : FALSE, i + 1 == arguments.size() ? TRUE : FALSE);
    }
}

} // namespace hvn::mfc
