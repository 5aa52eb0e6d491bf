// The program's command-line keywords over the framework's record.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "shell/startup/CorvanCommandLineInfo.h"

namespace {

using Args = std::vector<std::wstring>;

CorvanCommandLineInfo Parse(const Args& args)
{
    CorvanCommandLineInfo info;
    hvn::mfc::ParseCommandLine(info, args);
    return info;
}

std::vector<std::wstring> Files(const CorvanCommandLineInfo& info)
{
    std::vector<std::wstring> out;
    for (const CString& f : info.m_files)
        out.emplace_back(f.GetString());
    return out;
}

TEST(CommandLine, Keywords)
{
    struct Case {
        const char* what;
        Args args;
        std::vector<std::wstring> files;
        std::wstring command, module, caller, event, first, second;
        bool crash;
        int shell;
    };
    const int open = CCommandLineInfo::FileOpen, none = CCommandLineInfo::FileNew;
    const Case cases[] = {
        {"command", {L"command", L"C:\\job.xml"}, {}, L"C:\\job.xml", L"", L"", L"", L"", L"", false, none},
        {"switched command", {L"/COMMAND", L"job.xml"}, {}, L"job.xml", L"", L"", L"", L"", L"", false, none},
        {"quoted file", {L" \"a b.stl\" "}, {L"a b.stl"}, L"", L"", L"", L"", L"", L"", false, open},
        {"in appends, a keyword value stays a file",
         {L"x.stl", L"-in", L"command", L"in", L"y.stl"},
         {L"x.stl", L"command", L"y.stl"}, L"", L"", L"", L"", L"", L"", false, open},
        {"module, caller, event", {L"mod", L"tl", L"caller", L"trivex", L"event", L"/Go"}, {}, L"", L"tl", L"trivex",
         L"Go", L"", L"", false, none},
        {"call", {L"-call", L"medrix"}, {}, L"", L"", L"medrix", L"", L"", L"", false, none},
        {"switches", {L"/BugTrap", L"/test:ExportPlatform", L"a.corvan", L"b.xml"}, {}, L"", L"", L"", L"", L"a.corvan",
         L"b.xml", true, none},
        {"one test file", {L"/test:ExportPlatform", L"a.corvan"}, {}, L"", L"", L"", L"", L"a.corvan", L"", false, none},
        {"switches without a prefix are files", {L"BugTrap", L"test:ExportPlatform"},
         {L"BugTrap", L"test:ExportPlatform"}, L"", L"", L"", L"", L"", L"", false, open},
        {"a keyword last keeps its field empty", {L"event"}, {}, L"", L"", L"", L"", L"", L"", false, none},
        {"repeated keywords overwrite", {L"mod", L"tl", L"mod", L"pq"}, {}, L"", L"pq", L"", L"", L"", L"", false, none},
        {"register is the framework's, no file", {L"/Register"}, {}, L"", L"", L"", L"", L"", L"", false,
         CCommandLineInfo::AppRegister},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CorvanCommandLineInfo info = Parse(c.args);
        EXPECT_EQ(Files(info), c.files);
        EXPECT_EQ(std::wstring(info.m_commandFile.GetString()), c.command);
        EXPECT_EQ(std::wstring(info.m_module.GetString()), c.module);
        EXPECT_EQ(std::wstring(info.m_caller.GetString()), c.caller);
        EXPECT_EQ(std::wstring(info.m_event.GetString()), c.event);
        EXPECT_EQ(std::wstring(info.m_firstTestFile.GetString()), c.first);
        EXPECT_EQ(std::wstring(info.m_secondTestFile.GetString()), c.second);
        EXPECT_EQ(info.HasExportPlatformTest(), !c.second.empty());
        EXPECT_EQ(info.m_crashReport, c.crash);
        EXPECT_EQ(info.m_nShellCommand, c.shell);
    }
}

TEST(CommandLine, KeywordValuesNeverReachTheFramework)
{
    const CorvanCommandLineInfo info = Parse({L"command", L"/Unregister", L"event", L"/Embedding", L"doc.corvan"});
    EXPECT_EQ(std::wstring(info.m_strFileName.GetString()), L"doc.corvan");
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_FALSE(info.m_bRunEmbedded);
    EXPECT_EQ(std::wstring(info.m_commandFile.GetString()), L"Unregister");
}

TEST(CommandLine, PrintToKeepsItsPrinterInTheFrameworksRecord)
{
    const CorvanCommandLineInfo info = Parse({L"-pt", L"a.stl", L"Office printer", L"driver", L"port"});
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FilePrintTo);
    EXPECT_EQ(std::wstring(info.m_strFileName.GetString()), L"a.stl");
    EXPECT_EQ(std::wstring(info.m_strPrinterName.GetString()), L"Office printer");
    EXPECT_EQ(std::wstring(info.m_strDriverName.GetString()), L"driver");
    EXPECT_EQ(std::wstring(info.m_strPortName.GetString()), L"port");
}

} // namespace

namespace {

// The help, unknown options, and files named like options.
TEST(CommandLine, HelpUnknownOptionsAndDashedFiles)
{
    const testsupport::TempFolder temp{"cmdline-dashed-"};
    ASSERT_TRUE(temp.IsValid());
    const std::string folder = temp.Path();
    const std::string dashed = folder + "/-part.stl";
    std::ofstream(dashed) << "solid x\nendsolid x\n";
    // "-" + "/tmp/.../-part.stl" is no file: only a name relative to here could be one.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    struct Case {
        const char* what;
        Args args;
        bool help;
        std::wstring unknown;
        std::vector<std::wstring> files;
    };
    const Case cases[] = {
        {"--help", {L"--help"}, true, L"", {}},
        {"-h and /?", {L"-h", L"/?"}, true, L"", {}},
        {"unknown", {L"-verbose", L"/x", L"a.stl"}, false, L"verbose", {L"a.stl"}},
        {"a dashed name that exists is a file", {L"-part.stl"}, false, L"", {L"-part.stl"}},
        {"framework flags are neither unknown options nor files", {L"/Embedding", L"-p", L"-dde", L"a.stl"}, false, L"", {L"a.stl"}},
        {"a keyword value is never the help", {L"-command", L"--help"}, false, L"", {}},
        {"every framework flag, any case, is no file", {L"/embedding", L"-Automation", L"/REGSERVER", L"-Unregserver", L"/pt"},
         false, L"", {}},
        {"a print-to's printer, driver and port are no files",
         {L"/pt", L"a.stl", L"Office printer", L"driver", L"port", L"b.stl"}, false, L"", {L"a.stl", L"b.stl"}},
        {"a print's file is the file", {L"-p", L"a.stl", L"b.stl"}, false, L"", {L"a.stl", L"b.stl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CorvanCommandLineInfo info = Parse(c.args);
        EXPECT_EQ(info.m_helpAsked, c.help);
        EXPECT_EQ(std::wstring(info.m_unknownOption.GetString()), c.unknown);
        EXPECT_EQ(Files(info), c.files);
    }
    std::filesystem::current_path(here);
    EXPECT_NE(std::string(CorvanCommandLineInfo::Usage()).find("Exit codes:"), std::string::npos);
}

} // namespace
