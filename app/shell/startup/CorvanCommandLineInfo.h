#pragma once
// The program's command line: the framework's record plus the keywords other programs
// start it with ("command", "in", "mod", "event", "call"/"caller", and the switches
// "BugTrap" and "test:ExportPlatform", and the help "-h", "--help", "/?"). A keyword's value never reaches the framework's
// parser, so it can never become the framework's file name or shell command.
#include <cstdint>
#include <vector>

#include "platform/mfc/CommandLineInfo.h"

class CorvanCommandLineInfo : public CCommandLineInfo {
public:
    enum PendingKeyword : int32_t { None = 0, CommandFile, File, Module, Caller, Event, ExportPlatformTest };

    CorvanCommandLineInfo();

    void ParseParam(const wchar_t* param, BOOL isFlag, BOOL isLast) override;

    // Both test files given: the export-platform self-test was asked for.
    bool HasExportPlatformTest() const { return !m_firstTestFile.IsEmpty() && !m_secondTestFile.IsEmpty(); }

    // The program's usage: its command line, options and exit codes.
    static const char* Usage();

    std::vector<CString> m_files;
    CString m_commandFile;
    CString m_module;
    CString m_caller;
    CString m_event;
    int32_t m_pending;
    bool m_crashReport;
    CString m_firstTestFile;
    CString m_secondTestFile;
    // "-h", "--help" or "/?" was given.
    bool m_helpAsked;
    // The first flag (without its prefix) that is no option and no existing file.
    CString m_unknownOption;
};
