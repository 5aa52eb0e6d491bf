// The session log: its file name, UTF-16 content, header, start and end lines, the module
// column, the folder limit and the path remembered for the next run.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <log4cxx/logger.h>

#include "model/operations/undo/LogUtilities.h"
#include "model/scene/tests/SaxTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/system/WallClock.h"
#include "shell/startup/LanguageLibrary.h"
#include "shell/status/MLogManagerRP.h"
#include "shell/startup/MProductDefinition.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so callers can ask about a log
// that does not exist yet and simply find no lines in it.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file's lines, decoded from UTF-16 in the byte order its mark names (big endian
// without one).
std::vector<std::wstring> Utf16Lines(const std::string& bytes)
{
    // Without a mark the text starts at byte 0 and is read high byte first. With the mark FF FE,
    // the bytes 41 00 that follow it give a = 0x41 and b = 0, hence 0x0041, "A".
    bool little = false;
    size_t at = 0;
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        little = true;
        at = 2;
    } else if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF) {
        at = 2;
    }
    std::u16string units;
    // The bound is on the second byte of the pair, so a single byte left over at the end is
    // dropped and not read past the buffer.
    for (; at + 1 < bytes.size(); at += 2) {
        // The casts are needed where char is signed: a byte from 0x80 up would otherwise be
        // widened with its sign and spoil the other half of the unit.
        const uint8_t a = uint8_t(bytes[at]), b = uint8_t(bytes[at + 1]);
        units.push_back(char16_t(little ? (b << 8 | a) : (a << 8 | b)));
    }
    const std::wstring text = hvn::win::Utf16ToWide(units);
    std::vector<std::wstring> lines;
    size_t start = 0;
    // A line counts only once its line feed is there. Text after the last line feed is not
    // returned, so the line counts in the tests also prove that the last line was ended.
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The line without its time column.
std::wstring Tail(const std::wstring& line)
{
    // Only the first bar is cut at, so an empty module column shows as a leading bar:
    // "14:25:01.000||.||text" becomes "|.||text". The time itself takes 12 characters.
    const size_t bar = line.find(L'|');
    return bar == std::wstring::npos ? line : line.substr(bar + 1);
}

// Gives each test its own registry folder, log folder and a stopped clock, so file names and
// header lines can be compared as literals.
struct Session : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        temp = m_temp.Path();
        // The folder is only named here. A test that needs files in it beforehand makes it itself;
        // in the others StartSession has to work without it.
        logs = temp + "/Logs";
        ::mkdir((temp + "/registry").c_str(), 0700);
        hvn::win::SetRegistryFolder(temp + "/registry");
        prefs.values[L"General/Logging|folder"] = hvn::win::Utf8ToWide(logs);
        std::tm t {};
        // Years count from 1900 and months from 0, so 126 and 4 mean May 2026, the "2026_05" of
        // the expected file names.
        t.tm_year = 126;
        t.tm_mon = 4;
        t.tm_mday = 31;
        t.tm_hour = 14;
        t.tm_min = 25;
        t.tm_sec = 1;
        // A negative value leaves it to mktime to find out whether daylight saving time applies,
        // so the hour stays 14 in any time zone's summer.
        t.tm_isdst = -1;
        // mktime fills in tm_wday, which is not set above; the start line prints it as "Sunday".
        std::tm copy = t;
        std::mktime(&copy); // the weekday
        hvn::win::FixLocalTime(copy);
    }
    void TearDown() override
    {
        // The clock and the registry folder are process-wide, so they must be put back or later
        // tests would run with this test's time and a folder that is gone.
        hvn::win::ReleaseLocalTime();
        hvn::win::SetRegistryFolder("");
    }
    testsupport::TempFolder m_temp{"corvan-log-"};
    std::string temp, logs;
    saxtest::MapPreferences prefs;
};

// Follows one whole session. The 13 lines are the start line and nine header lines (0 to 9), the
// two of the scoped step (10 and 11) and the termination line (12).
TEST_F(Session, OneUtf16FileWithHeaderStartAndEndInOrder)
{
    CWinApp app(L"LogSessionTest");
    ASSERT_TRUE(LoadLanguageLibrary(1));
    MProductDefinition::GetInstance().SetBuildVersion(21, 1, 2, 345);
    std::string file;
    {
        MLogManagerRP manager;
        manager.StartSession();
        file = logs + "/Corvan_2026_05_31_142501.log";
        ASSERT_EQ(hvn::win::ToFsPath(std::wstring_view(manager.GetLogFileName().GET())), file);
        EXPECT_TRUE(manager.WriteLogHeader());
        // The module set here fills the first column of the lines that follow, "Holdrex" for 4.
        // The start and header lines were written before it, so their column is empty.
        manager.SetLogModule(4);
        {
            // The object's lifetime makes two lines, "Started" when it is built and "Finished"
            // when it is destroyed, so it needs a block of its own before the module changes.
            CorvanCore::LogUtilities::ScopedLog step(L"Step");
        }
        // This has to come before StopSession, because the termination line is expected under
        // "Corvan" and would otherwise still carry the step's module.
        manager.SetLogModule(0);
        manager.StopSession();
    }
    // An outside decoder reads it as UTF-16 too.
    EXPECT_EQ(std::system(("iconv -f UTF-16 -t UTF-8 '" + file + "' | grep -q 'Normal Session Termination'").c_str()), 0);
    const std::vector<std::wstring> lines = Utf16Lines(ReadBytes(file));
    ASSERT_EQ(lines.size(), 13u);
    // The time column, then module, type, operation and the message.
    EXPECT_EQ(lines[0].find(L'|'), 12u);
    EXPECT_EQ(Tail(lines[0]), L"|.||# ---------- Session started on: Sunday, May 31, 2026, 14:25:01 ----------");
    EXPECT_EQ(Tail(lines[1]), L"|.||#############################################");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The user name after it differs between machines.
    EXPECT_EQ(Tail(lines[2]).rfind(L"|.||# Current user: ", 0), 0u);
    // The title, the version and the real machine.
    EXPECT_EQ(Tail(lines[3]).rfind(L"|.||# Corvan V21.1.2.345 for ", 0), 0u);
    EXPECT_EQ(Tail(lines[3]).find(L"Intel x86"), std::wstring::npos);
    EXPECT_EQ(Tail(lines[6]).rfind(L"|.||# Physical Memory: ", 0), 0u);
    EXPECT_EQ(Tail(lines[6]).substr(Tail(lines[6]).size() - 4), L" MB ");
    EXPECT_EQ(Tail(lines[9]), L"|.||#############################################");
    EXPECT_EQ(Tail(lines[10]), L"Holdrex|.||Started: Step");
    EXPECT_EQ(Tail(lines[11]), L"Holdrex|.||Finished: Step");
    EXPECT_EQ(Tail(lines.back()),
              L"Corvan|.||---------------------- Normal Session Termination --------------------------------");
    // The resource handle is global and was set up by loading the language library, so it is
    // cleared before the next test.
    AfxSetResourceHandle(nullptr);
}

TEST_F(Session, TheConvertersVersionFollowsTheHeaderWhenThereIsOne)
{
    CWinApp app(L"LogSessionTest");
    ASSERT_TRUE(LoadLanguageLibrary(1));
    std::string file;
    {
        // StartSession alone writes one line. The refused empty version adds nothing, and neither
        // does destroying the manager without StopSession, so the accepted version makes the
        // second and last line.
        MLogManagerRP manager;
        manager.StartSession();
        file = hvn::win::ToFsPath(std::wstring_view(manager.GetLogFileName().GET()));
        EXPECT_FALSE(manager.WriteConverterVersion(L"")) << "no converter, no line";
        EXPECT_TRUE(manager.WriteConverterVersion(L"8.1.2"));
    }
    const std::vector<std::wstring> lines = Utf16Lines(ReadBytes(file));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Tail(lines[1]), L"|.||# CAD converter: 8.1.2");
    AfxSetResourceHandle(nullptr);
}

// Two sessions run one after the other on the stopped clock. Both would get the name ending in
// 142501, so the second has to take the suffix "_1" and must find the first one's path in the
// preferences.
TEST_F(Session, NamesTheNextRunAndRemembersThePreviousFile)
{
    std::wstring first;
    {
        MLogManagerRP manager;
        manager.StartSession();
        EXPECT_TRUE(manager.GetPreviousLogFile().IsEmpty());
        // Copied into a string of the test's own because the manager ends with this block and the
        // second one is compared with it.
        first = manager.GetLogFileName().GET();
    }
    {
        // The same second: a name of its own.
        MLogManagerRP manager;
        manager.StartSession();
        EXPECT_EQ(hvn::win::ToFsPath(std::wstring_view(manager.GetPreviousLogFile().GetString())),
                  hvn::win::ToFsPath(std::wstring_view(first)));
        EXPECT_NE(std::wstring(manager.GetLogFileName().GET()).find(L"Corvan_2026_05_31_142501_1.log"),
                  std::wstring::npos);
    }
    // The second session has replaced the remembered path with its own, ready for a third run. The
    // value must be stored as a wide string, or std::get throws.
    EXPECT_EQ(std::get<std::wstring>(prefs.values[L"General/Undo_Recovery|last_log_file_name"]).find(L"_1.log") !=
                  std::wstring::npos,
              true);
}

TEST_F(Session, NoFolderNoFileNoHeader)
{
    // This text stands for "no folder" and is not taken as a path: the session starts without a
    // file, and the header then reports failure.
    prefs.values[L"General/Logging|folder"] = std::wstring(L"-undefined-");
    MLogManagerRP manager;
    manager.StartSession();
    EXPECT_FALSE(manager.IsLogFile());
    EXPECT_FALSE(manager.WriteLogHeader());
}

// The two Corvan logs hold 1,400,000 bytes together, which is over the limit, and 700,000 once the
// oldest is gone, which is within it. The larger and older other.log stays and is not counted
// either, or the second Corvan log would have had to go too.
TEST_F(Session, TheFolderKeepsItsLimitAndTheOpenFile)
{
    ::mkdir(logs.c_str(), 0700);
    auto make = [&](const std::string& name, size_t bytes, time_t age) {
        const std::string path = logs + "/" + name;
        // The stream is a temporary that closes at the end of this statement. The time must be set
        // after that, since a later write would make the file new again.
        std::ofstream(path) << std::string(bytes, 'x');
        // Both the access and the modification time are moved back by age seconds; files made in
        // the same instant would have no clear order for trimming.
        const timeval times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ::utimes(path.c_str(), times);
        return path;
    };
    const std::string oldest = make("Corvan_a.log", 700000, 300);
    const std::string older = make("Corvan_b.log", 700000, 200);
    const std::string other = make("other.log", 5000000, 400);
    {
        MLogManagerRP manager;
        manager.StartSession();
    }
    EXPECT_NE(::access(oldest.c_str(), F_OK), 0);
    EXPECT_EQ(::access(older.c_str(), F_OK), 0);
    EXPECT_EQ(::access(other.c_str(), F_OK), 0);
    // The file to keep is the oldest: trimming stops there.
    MLogManagerRP::TrimLogFolder(hvn::win::Utf8ToWide(logs), 0, hvn::win::Utf8ToWide(older));
    // A limit of 0 bytes leaves room for no log at all, so this file survives only because it was
    // named as the one to keep.
    EXPECT_EQ(::access(older.c_str(), F_OK), 0);
}

// The log options' file choice: off stops the file, another path moves the log there, and a
// path that cannot be written is said while the log goes on in its file.
TEST_F(Session, TheChosenLogFileIsSwitchedOffMovedOrKeptWithAnError)
{
    CWinApp app(L"LogSessionTest");
    hvn::win::Prompter::ClearLog();
    // Answers each error message at once, so that the refused paths below do not wait for a user.
    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt&) { return IDOK; });
    const std::string moved = temp + "/moved.txt";
    std::string first;
    {
        MLogManagerRP manager;
        manager.StartSession();
        first = hvn::win::ToFsPath(std::wstring_view(manager.GetLogFileName().GET()));
        // The line goes through the shared logger and not through the manager, which shows that
        // code already logging follows the switch without being told.
        auto log = [](const wchar_t* text) { MLogManager::GetLogger()->info(text); };
        struct Case {
            const char* name;
            bool on;
            std::wstring path;
            bool applied;
            std::string writtenTo; // where the next line goes, "" for nowhere
        };
        const std::wstring firstPath = hvn::win::Utf8ToWide(first);
        // The order matters, as each case starts from what the one before left. The two refused
        // paths expect "moved" because the second case put the log there. An empty path is refused
        // only while the file is on; switching off ignores it.
        const Case cases[] = {
            {"the same file", true, firstPath, true, first},
            {"moved", true, hvn::win::Utf8ToWide(moved), true, moved},
            {"a path no one can write", true, L"/proc/corvan-log.txt", false, moved},
            {"an empty path", true, L"", false, moved},
            {"off", false, L"", true, ""},
            {"on again where it was", true, hvn::win::Utf8ToWide(moved), true, moved},
        };
        for (const Case& c : cases) {
            // Only prompts added by this case are counted: one when the choice is refused, none
            // when it is applied.
            const size_t asked = hvn::win::Prompter::Log().size();
            EXPECT_EQ(manager.ApplyLogFileChoice(c.on, c.path), c.applied) << c.name;
            EXPECT_EQ(hvn::win::Prompter::Log().size() - asked, c.applied ? 0u : 1u) << c.name;
            EXPECT_EQ(manager.IsLogFile(), !c.writtenTo.empty()) << c.name;
            // Earlier lines stay in the files, so each case needs a text of its own, and no mark
            // is contained in another.
            const std::wstring mark = L"after " + hvn::win::Utf8ToWide(c.name);
            log(mark.c_str());
            // Both files are searched each time, so a line written to both would be noticed as
            // well. When the log is off, writtenTo is empty and matches neither.
            for (const std::string& file : {first, moved}) {
                bool found = false;
                for (const std::wstring& line : Utf16Lines(ReadBytes(file)))
                    found = found || line.find(mark) != std::wstring::npos;
                EXPECT_EQ(found, file == c.writtenTo) << c.name << " in " << file;
            }
        }
        const std::vector<hvn::win::Prompt> prompts = hvn::win::Prompter::Log();
        // Stops the test before back() is called on an empty vector. The last prompt comes from
        // the empty path case.
        ASSERT_FALSE(prompts.empty());
        EXPECT_NE(prompts.back().text.find(L"cannot be written"), std::wstring::npos);
        EXPECT_EQ(prompts.back().icon, UINT(MB_ICONERROR));
    }
    hvn::win::Prompter::SetResponder(nullptr);
    hvn::win::Prompter::ClearLog();
}

// The module, type, operation and message columns are in all three patterns; the flags add only
// the time, the logger name (%c) and the level (%p) before them. No session has to be started to
// build a pattern.
TEST(LayoutPatterns, ByFlags)
{
    MLogManagerRP manager;
    EXPECT_EQ(manager.BuildLayoutPattern(true, false, false), L"%d{HH:mm:ss.SSS}|%X{module}|%X{type}|%X{operation}|%m%n");
    EXPECT_EQ(manager.BuildLayoutPattern(true, true, true),
              L"%d{HH:mm:ss.SSS}|%c|%p|%X{module}|%X{type}|%X{operation}|%m%n");
    EXPECT_EQ(manager.BuildLayoutPattern(false, false, false), L"%X{module}|%X{type}|%X{operation}|%m%n");
}

} // namespace
