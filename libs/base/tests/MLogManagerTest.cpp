/*
 * Exercises the logging layer that MLogManager and MLogPlugIn put over log4cxx. A message enters
 * through a plug-in or the manager, passes the plug-in's level bits for the three outputs (file,
 * window, debugger), and is then formatted by a pattern derived from the manager's show word.
 * Managers register themselves globally on construction, and loggers are shared by name across the
 * whole process. So each test destroys its managers before it ends and mostly uses plug-in names
 * of its own. Fakes for the window and the debugger sink, together with files under a TestRoot,
 * capture what comes out.
 */
#include <gtest/gtest.h>

#include <boost/ptr_container/exception.hpp>
#include <filesystem>
#include <fstream>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <sstream>

#include "TestRoots.h"
#include "base/logging/LogWindowAppender.h"
#include "base/logging/MLogManager.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/DebugOutput.h"

namespace {

// Republishes inherited members with using-declarations, so tests can call them without changing
// their behaviour.
class ManagerProbe : public MLogManager {
public:
    using MLogManager::_GetConversionPattern;
    using MLogManager::_GetPlugIn;
    using MLogManager::_GetPlugInCount;
};

// Adds a constructor that names the manager explicitly. A null manager can be passed, whereas the
// two-argument MLogPlugIn form used elsewhere takes no manager at all.
class PlugInProbe : public MLogPlugIn {
public:
    using MLogPlugIn::MLogPlugIn;
    PlugInProbe(const wchar_t* id, MLogManager* manager) : MLogPlugIn(id, L"probe", manager) {}
};

struct Line {
    std::wstring source;
    std::wstring description;
    LONG level;
    std::wstring text;
};

// Stands in for the log window: it records what AddLog receives and keeps the show word it is
// handed. The manager also reads that word back, so m_show is public for tests to change as a user
// of the window would.
class FakeWindow : public ILogWnd {
public:
    LONG GetShow() const override { return m_show; }
    void SetShow(LONG show) override { m_show = show; }
    DWORD AddLog(const MLogPlugIn& source, LONG level, const wchar_t* text) override
    {
        lines.push_back({source.GetID(), source.GetDescription(), level, text});
        return 0;
    }
    void ClearAll() override { lines.clear(); }
    std::vector<Line> lines;
    LONG m_show = 7;
};

// Binary mode keeps line ends as they are on disk, so callers can compare exact bytes. A file that
// cannot be opened also reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// getLogger creates the logger if the name is new, so an unknown id counts 0 appenders instead of
// failing.
size_t AppenderCount(const wchar_t* id)
{
    return log4cxx::Logger::getLogger(std::wstring(id))->getAllAppenders().size();
}

class LogTest : public ::testing::Test {
protected:
    TestRoot root;
    std::string File(const char* name) const { return root.Path() + "/" + name; }
    // Widens byte by byte, which is right only for ASCII. Names beyond that go through Utf8ToWide,
    // as in LogFilesKeepTheirNamesBeyondAscii.
    std::wstring WFile(const char* name) const
    {
        std::string p = File(name);
        return std::wstring(p.begin(), p.end());
    }
};

} // namespace

TEST_F(LogTest, NewManagerIsCurrentAndNoneGivesTheDummy)
{
    // Holds only if no earlier test in the process left a manager alive.
    EXPECT_EQ(MLogManager::GetManager(), nullptr);
    MLogPlugIn& dummy = MLogManager::GetPlugIn();
    EXPECT_EQ(dummy.GetID(), L"Log");
    EXPECT_STREQ(dummy.GetDescription(), L"Dummy plugin");
    // The return value tells whether the message was accepted. The dummy accepts nothing, and
    // callers can use it without a null check.
    EXPECT_FALSE(dummy.Error(L"nothing"));
    {
        MLogManager first;
        EXPECT_EQ(MLogManager::GetManager(), &first);
        EXPECT_STREQ(MLogManager::GetPlugIn().GetDescription(), L"Application plugin");
        {
            MLogManager second;
            EXPECT_EQ(MLogManager::GetManager(), &second);
        }
        // Managers nest: when the newest one goes, the one constructed before it becomes current
        // again.
        EXPECT_EQ(MLogManager::GetManager(), &first);
    }
    EXPECT_EQ(MLogManager::GetManager(), nullptr);
}

TEST_F(LogTest, DestroyingAManagerOutOfOrderRemovesThatOne)
{
    auto* first = new MLogManager;
    auto* second = new MLogManager;
    // The older manager goes first here, so removal has to find that very object and not just drop
    // the newest.
    delete first;
    EXPECT_EQ(MLogManager::GetManager(), second);
    delete second;
    EXPECT_EQ(MLogManager::GetManager(), nullptr);
}

TEST_F(LogTest, ConversionPatternsFollowTheShowWord)
{
    FakeWindow window;
    ManagerProbe manager;
    // A new manager starts with all twelve show bits set, which gives the full pattern for each
    // output.
    EXPECT_EQ(manager.GetShow(), 0xFFF);
    EXPECT_EQ(manager._GetConversionPattern(MLogPlugIn::OUTPUT_FILE), L"%d{HH:mm:ss}|%c|%p|%m%n");
    manager.SetPutLevelLogFile(false);
    EXPECT_EQ(manager._GetConversionPattern(MLogPlugIn::OUTPUT_FILE), L"%d{HH:mm:ss}|%c|%m%n");
    manager.SetPutTimeStampLogFile(false);
    manager.SetPutPluginIDLogFile(false);
    EXPECT_EQ(manager._GetConversionPattern(MLogPlugIn::OUTPUT_FILE), L"%m%n");
    // The file switches leave the debugger output alone, as each output has its own bits in the
    // show word.
    EXPECT_EQ(manager._GetConversionPattern(MLogPlugIn::OUTPUT_STD), L"%d{HH:mm:ss}|%c|%p|%m%n");

    manager.SetPutLevelLogWindow(false);
    // The three file switches cleared 0x070 and the window's level switch cleared 0x004, together
    // 0x074, which leaves 0xF8B.
    EXPECT_EQ(manager.GetShow(), 0xFFF & ~0x074);
    // The window pattern is the bare message without a line end, since the window receives source
    // and level as separate arguments.
    EXPECT_EQ(manager._GetConversionPattern(MLogPlugIn::OUTPUT_WND), L"%m");

    manager.OpenLogWnd(&window);
    manager.SetShow(0);
    // With a window open, SetShow also hands the word on to the window.
    EXPECT_EQ(window.m_show, 0);
    EXPECT_EQ(manager._GetConversionPattern(MLogPlugIn::OUTPUT_FILE), L"%m%n");
    EXPECT_EQ(manager._GetConversionPattern(MLogPlugIn::OUTPUT_STD), L"%m%n");
    // The window's low bits come back into the word.
    window.m_show = 5;
    EXPECT_EQ(manager.GetShow(), 5);
}

TEST_F(LogTest, WindowGetsBareMessagesWithLevelFlags)
{
    FakeWindow window;
    MLogManager manager;
    ASSERT_TRUE(manager.OpenLogWnd(&window));
    PlugInProbe source(L"WndSource", nullptr);
    MLogPlugIn plugged(L"WndSource", L"desc");
    // 15 is 8 + 4 + 2 + 1. The default of 7 lacks bit 8, so the trace case below would be dropped
    // without this call.
    plugged.SetLevel(MLogPlugIn::OUTPUT_WND, 15);
    auto logger = log4cxx::Logger::getLogger(std::string("WndSource"));
    // Six log4cxx levels fold into four flags: debug shares 4 with info, and fatal shares 1 with
    // error.
    const std::pair<log4cxx::LevelPtr, LONG> cases[] = {
        {log4cxx::Level::getTrace(), 8}, {log4cxx::Level::getDebug(), 4}, {log4cxx::Level::getInfo(), 4},
        {log4cxx::Level::getWarn(), 2},  {log4cxx::Level::getError(), 1}, {log4cxx::Level::getFatal(), 1}};
    for (const auto& [level, flag] : cases) {
        window.lines.clear();
        // forcedLog skips the logger's own level check, so only the appenders' thresholds and
        // filters decide what arrives.
        logger->forcedLog(level, std::string("text"));
        ASSERT_EQ(window.lines.size(), 1u) << flag;
        EXPECT_EQ(window.lines[0].level, flag);
        EXPECT_EQ(window.lines[0].text, L"text");
        EXPECT_EQ(window.lines[0].source, L"WndSource");
        // The text is not the "desc" given to plugged: the window gets a source with the logger's
        // name but a description of its own.
        EXPECT_EQ(window.lines[0].description, L"Window plugin");
    }
    manager.CloseLogWnd();
    window.lines.clear();
    plugged.Error(L"after close");
    EXPECT_TRUE(window.lines.empty());
    EXPECT_FALSE(manager.IsLogWnd());

    LogWindowAppender appender;
    EXPECT_TRUE(appender.requiresLayout());
    appender.SetLogWnd(&window);
    appender.close();
    // Closing the appender does not clear its window pointer.
    EXPECT_EQ(appender.GetLogWnd(), &window);
    EXPECT_TRUE(appender.instanceof(LogWindowAppender::getStaticClass()));
    EXPECT_TRUE(appender.instanceof(log4cxx::Appender::getStaticClass()));
}

TEST_F(LogTest, SecondWindowClosesTheFirstAndNullWindowDrops)
{
    FakeWindow a, b;
    MLogManager manager;
    manager.OpenLogWnd(&a);
    // Imitates a user changing the options inside the first window.
    a.m_show = 2;
    manager.OpenLogWnd(&b);
    // Opening b closes a and takes over its low bits first. The upper bits 0xFF0 stay and the low
    // digit becomes 2, so b is handed 0xFF2.
    EXPECT_EQ(b.m_show, (0xFFF & 0xFF0) | 2);
    // A null window counts as success but leaves the manager without a window, so later messages
    // have nowhere to go.
    EXPECT_TRUE(manager.OpenLogWnd(nullptr));
    EXPECT_FALSE(manager.IsLogWnd());
    manager.Error(nullptr, L"dropped");
    EXPECT_TRUE(a.lines.empty());
    EXPECT_TRUE(b.lines.empty());
}

TEST_F(LogTest, FileOutputAndTestLog)
{
    MLogManager manager;
    // A zero word strips time, source and level from the pattern, so the file contents can be
    // compared exactly.
    manager.SetShow(0);
    ASSERT_TRUE(manager.OpenLogFile(MFileName(WFile("log.txt").c_str()), true));
    manager.PutTestLog();
    EXPECT_EQ(ReadFile(File("log.txt")), "Test info log\nTest warning log\nTest error log\n");
    manager.CloseLogFile();
    manager.Error(nullptr, L"hidden");
    // True means the level filter let the message through, not that an output wrote it: the file
    // is closed at this point.
    EXPECT_TRUE(manager.Error(nullptr, L"still true"));
    // With true as the second argument the existing contents stay and new lines are appended. The
    // line logged while the file was closed must not appear.
    ASSERT_TRUE(manager.OpenLogFile(MFileName(WFile("log.txt").c_str()), true));
    manager.InfoF(nullptr, L"value %d %s", 42, L"x");
    EXPECT_EQ(ReadFile(File("log.txt")), "Test info log\nTest warning log\nTest error log\nvalue 42 x\n");

    // 0x070 holds the three file bits, so time, source and level come back for the file alone.
    manager.SetShow(0x070);
    manager.Warning(nullptr, L"full");
    std::string text = ReadFile(File("log.txt"));
    // "value 42 x\n" is 11 characters long, so this cuts out just what was written after it.
    std::string last = text.substr(text.rfind("value 42 x\n") + 11);
    // The parts are an 8-character time, "Log", "WARN" and "full", with three bars and a line end:
    // 23 in all. The time varies, so only its length is checked.
    ASSERT_EQ(last.size(), 8 + 1 + 3 + 1 + 4 + 1 + 4 + 1);
    // A null plug-in makes the manager log under its own source, "Log".
    EXPECT_EQ(last.substr(8), "|Log|WARN|full\n");
}

TEST_F(LogTest, OpenLogFileReportsAFileItCannotOpen)
{
    MLogManager manager;
    // The folders in the path do not exist, so the open fails, and the manager must not then claim
    // to have a log file.
    EXPECT_FALSE(manager.OpenLogFile(MFileName(WFile("missing/dir/log.txt").c_str()), true));
    EXPECT_FALSE(manager.IsLogFile());
}

TEST_F(LogTest, LogFilesKeepTheirNamesBeyondAscii)
{
    // log4cxx would spell every such character as '?' outside a UTF-8 locale.
    const char* names[] = {"plain.log", ("gr\xC3\xB6\xC3\x9F" "e.log"), "\xE9\x83\xA8\xE5\x93\x81 log.log",
                           "a &<>;'\" b.log"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Each name gets a folder of its own, so a file created under a wrong spelling shows up in
        // the entry count below.
        const std::string folder = File(name) + ".d";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string path = folder + "/" + name;
        {
            MLogManager manager;
            manager.SetShow(0);
            ASSERT_TRUE(manager.OpenLogFile(MFileName(hvn::win::Utf8ToWide(path).c_str()), false));
            manager.Info(nullptr, L"first");
            // Opened anew (as the session does to change the encoding): the same file.
            ASSERT_TRUE(manager.OpenLogFile(MFileName(hvn::win::Utf8ToWide(path).c_str()), true));
            manager.Info(nullptr, L"second");
        }
        EXPECT_EQ(ReadFile(path), "first\nsecond\n");
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++entries;
        EXPECT_EQ(entries, 1u);
    }
}

TEST_F(LogTest, DebuggerOutputCarriesTheFullPattern)
{
    std::vector<std::wstring> seen;
    // The call returns the previous sink, which is put back below. That must happen before seen
    // goes out of scope, because the lambda refers to it.
    auto old = hvn::win::SetDebugOutputSink([&](std::wstring_view t) { seen.emplace_back(t); });
    {
        MLogManager manager;
        // Without the time the line is the same on each run and can be compared whole.
        manager.SetPutTimeStampSTD(false);
        manager.Info(nullptr, L"hello");
        manager.CloseLogStd();
        manager.Info(nullptr, L"not shown");
    }
    hvn::win::SetDebugOutputSink(old);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], L"Log|INFO|hello\n");
}

TEST_F(LogTest, PlugInLevelsAndFilters)
{
    FakeWindow window;
    MLogManager manager;
    manager.OpenLogWnd(&window);
    MLogPlugIn first(L"Levels", L"first");
    first.SetLevel(MLogPlugIn::OUTPUT_WND, 15);
    EXPECT_TRUE(first.Trace(L"t1"));
    ASSERT_EQ(window.lines.size(), 1u);
    MLogPlugIn second(L"Levels2", L"second"); // sets every output's minimum back to INFO
    // Still true, because the plug-in's own level is 15. The window's minimum is now INFO, though,
    // so the trace line never reaches it.
    EXPECT_TRUE(first.Trace(L"t2"));
    EXPECT_EQ(window.lines.size(), 1u);

    // Outputs are numbered 0 to 2. An index of 3 is ignored when setting and reads as 0.
    first.SetLevel(3, 0);
    EXPECT_EQ(first.GetLevel(3), 0);
    first.SetLevel(MLogPlugIn::OUTPUT_WND, 1);
    first.SetLevel(MLogPlugIn::OUTPUT_FILE, 1);
    first.SetLevel(MLogPlugIn::OUTPUT_STD, 8);
    // The levels are now 1, 1 and 8. The mask 6 is 4 + 2 and meets none of them, while 9 is 8 + 1
    // and does.
    EXPECT_FALSE(first.CanPutFor(6));
    EXPECT_TRUE(first.CanPutFor(9));
    for (int output = 0; output < 3; ++output)
        first.SetLevel(output, 0);
    EXPECT_FALSE(first.Info(L"x"));
    // The formatted variant answers true even with each output at level 0, where the plain Info
    // answers false.
    EXPECT_TRUE(first.InfoF(L"%d", 1));
    EXPECT_FALSE(manager.Error(&first, L"x"));
}

TEST_F(LogTest, UnpluggedPlugInWritesNothing)
{
    MLogPlugIn orphan(L"Orphan", L"none");
    EXPECT_FALSE(orphan.Error(L"x"));
    EXPECT_FALSE(orphan.ErrorF(L"%d", 1));
    orphan.SetLevel(MLogPlugIn::OUTPUT_FILE, 0);
    // Without a manager SetLevel has no effect, so the default 7 (error, warning, info) stays in
    // place.
    EXPECT_EQ(orphan.GetLevel(MLogPlugIn::OUTPUT_FILE), 7);
}

TEST_F(LogTest, SharedLoggerGetsEachAppenderOnceAndKeepsThemWhileShared)
{
    ManagerProbe manager;
    {
        MLogPlugIn a(L"Shared", L"a");
        {
            MLogPlugIn b(L"Shared", L"b");
            // Both plug-ins write through one log4cxx logger. Three appenders, one for each
            // output, must not become six, or each line would appear twice.
            EXPECT_EQ(AppenderCount(L"Shared"), 3u);
        }
        EXPECT_EQ(AppenderCount(L"Shared"), 3u); // a still writes
        EXPECT_TRUE(a.Info(L"x"));
    }
    // The appenders leave with the last plug-in of that name. The logger itself lives on in
    // log4cxx.
    EXPECT_EQ(AppenderCount(L"Shared"), 0u);
}

TEST_F(LogTest, ForeignLoggerBecomesAnAuxiliaryPlugIn)
{
    TestRoot regRoot;
    // This logger is made directly in log4cxx, with no plug-in of its name. The manager has to
    // wrap it and give it the same three appenders.
    auto foreign = log4cxx::Logger::getLogger(std::string("ForeignSource"));
    ManagerProbe manager;
    DWORD count = manager._GetPlugInCount();
    bool found = false;
    for (DWORD i = 0; i < count; ++i)
        found = found || manager._GetPlugIn(i)->GetID() == L"ForeignSource";
    EXPECT_TRUE(found);
    EXPECT_EQ(foreign->getAllAppenders().size(), 3u);
    // Out-of-range access is reported by the exception of Boost's pointer containers, not by a
    // null pointer.
    EXPECT_THROW(manager._GetPlugIn(count + 5), boost::bad_index);

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"LogSettings", &key), ERROR_SUCCESS);
    EXPECT_TRUE(manager.RegSave(key));
    HKEY sub = nullptr;
    // Each plug-in is saved in a subkey named after its id, and this covers wrapped loggers too.
    EXPECT_EQ(RegOpenKeyW(key, L"ForeignSource", &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    RegCloseKey(key);
}

TEST_F(LogTest, RegistryRoundTrip)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"LogRoundTrip", &key), ERROR_SUCCESS);
    {
        MLogManager manager;
        MLogPlugIn source(L"RoundTrip", L"described");
        source.SetLevel(MLogPlugIn::OUTPUT_FILE, 15);
        source.SetLevel(MLogPlugIn::OUTPUT_WND, 1);
        source.SetLevel(MLogPlugIn::OUTPUT_STD, 0);
        ASSERT_TRUE(manager.OpenLogFile(MFileName(WFile("round.txt").c_str()), true));
        source.Info(L"old line");
        manager.CloseLogStd();
        manager.SetShow(0x123);
        EXPECT_TRUE(manager.RegSave(key));
    }
    {
        MLogManager manager;
        // The plug-in exists before RegLoad so that there is an object to receive the settings.
        // Its different description shows that "described" came from the registry.
        MLogPlugIn source(L"RoundTrip", L"other");
        EXPECT_TRUE(manager.RegLoad(key));
        EXPECT_TRUE(manager.IsLogFile());
        EXPECT_FALSE(manager.IsLogStd());
        EXPECT_EQ(manager.GetShow(), 0x123);
        EXPECT_STREQ(source.GetDescription(), L"described");
        EXPECT_EQ(source.GetLevel(MLogPlugIn::OUTPUT_FILE), 15);
        EXPECT_EQ(source.GetLevel(MLogPlugIn::OUTPUT_WND), 1);
        EXPECT_EQ(source.GetLevel(MLogPlugIn::OUTPUT_STD), 0);
        // The stored file is started afresh.
        EXPECT_EQ(ReadFile(File("round.txt")), "");
        MLogPlugIn missing(L"NeverSaved", L"keep");
        // A failed load leaves the plug-in's description as it was.
        EXPECT_FALSE(missing.RegLoad(key));
        EXPECT_STREQ(missing.GetDescription(), L"keep");
    }
    DWORD type = 0, size = 0;
    // A null data pointer asks only for type and size, which is enough to check how the word is
    // stored.
    EXPECT_EQ(RegQueryValueExW(key, L"Log Show", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    RegCloseKey(key);
    EXPECT_TRUE(MLogManager().RegSave(nullptr));
}
