// Message boxes by text identifier, and pages, help pages and documents opened through the
// desktop or the program registered for ".htm" files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "base/text/CHvnResource.h"
#include "common/files/MFileName.h"
#include "guicontrols/frame/MessageBox.h"
#include "guicontrols/frame/Openers.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/Environment.h"

namespace {

// The last number is the length of the text without a terminator: 6 + 2 + 6 = 14. It has to change
// together with the text.
const hvn::win::StringTableEntry kProgramTexts[] = {{4711, L"Saved %d parts", 14}};

// The registry, the prompt log and the program paths belong to the process and not to the test.
// The fixture points them at test values and puts them back, and as each test gets its own folder,
// it starts without an association for ".htm".
class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        // Prompts left by an earlier test would be counted by the size checks.
        hvn::win::Prompter::ClearLog();
        hvn::win::SetProgramPath(L"web.exe", "/opt/web/web");
    }
    void TearDown() override
    {
        // Answers that a failed test did not use up would otherwise be given to the next test's
        // boxes.
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        hvn::win::SetProgramPath(L"web.exe", "");
        hvn::win::SetRegistryFolder("");
    }
    // The classes root's ".htm" association with the given open command.
    static void Associate(const std::wstring& command)
    {
        // The association takes two steps: the extension's default value names a type, and the
        // type's key holds the open command. Calling this again replaces the command.
        SetDefault(L"SOFTWARE\\Classes\\.htm", L"WebPage");
        SetDefault(L"SOFTWARE\\Classes\\WebPage\\shell\\open\\command", command);
    }
    static void SetDefault(const std::wstring& path, const std::wstring& value)
    {
        HKEY key = nullptr;
        // The key is opened if it exists and created if not, parents included. A failed assertion
        // leaves only this helper; the test itself goes on.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // A null value name means the key's default value. The size is in bytes and includes the
        // terminator: "WebPage" has 7 characters and takes (7 + 1) * 2 = 16.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * 2));
        RegCloseKey(key);
    }
    static std::vector<std::string> Args(const std::vector<std::wstring>& wide)
    {
        std::vector<std::string> out;
        for (const auto& w : wide)
            out.push_back(hvn::win::WideToUtf8(w));
        return out;
    }
    std::wstring W(const std::string& s) const { return hvn::win::Utf8ToWide(s); }

    testsupport::TempFolder m_folder{"corvan-frame-"};
};

// A page in the help folder beside the test program, gone again at the end.
class HelpPage {
public:
    HelpPage()
    {
        // Which folders are missing must be found out before create_directories makes them, or the
        // destructor could not know what to remove.
        const std::filesystem::path help = std::filesystem::path(hvn::win::ProgramFolder()) / "help";
        const std::filesystem::path folder = help / "pages";
        // Only what this made goes again: the help folder also holds the program's manual.
        if (!std::filesystem::exists(help))
            m_made.push_back(help);
        // The inner folder goes to the front, because the destructor removes in list order and the
        // outer folder can only go once the inner one has gone.
        if (!std::filesystem::exists(folder))
            m_made.insert(m_made.begin(), folder);
        std::filesystem::create_directories(folder);
        // The process number keeps test programs that run at the same time from sharing a page.
        m_path = folder / ("frame-test-" + std::to_string(::getpid()) + ".htm");
        // An empty file will do, as the tests only need the page to exist.
        std::FILE* f = std::fopen(m_path.c_str(), "w");
        if (f)
            std::fclose(f);
    }
    ~HelpPage()
    {
        // With an error code the removals report failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
        for (const std::filesystem::path& made : m_made)
            std::filesystem::remove(made, ec); // only while empty
    }
    std::wstring Name() const { return hvn::win::Utf8ToWide(m_path.filename().string()); }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
    std::vector<std::filesystem::path> m_made; // innermost first
};

} // namespace

TEST_F(Frame, MessageBoxesFormatTheirTextAndReturnTheButton)
{
    guitest::Texts texts({{300, L"%s has %d holes"}});
    // The answers are given in this order, one for each box.
    hvn::win::Prompter::Script({IDNO, IDYES});
    EXPECT_EQ(MESSAGE_BOX(MB_YESNO, 300, L"Part A", 3), IDNO);
    EXPECT_EQ(MESSAGE_BOX(MB_YESNO, 301), IDYES) << "an identifier without a text still asks";
    // Taking the prompts also empties the log, so the second batch below is counted from zero.
    auto prompts = guitest::TakePrompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].text, L"Part A has 3 holes");
    EXPECT_EQ(prompts[1].text, L"");
    EXPECT_EQ(prompts[1].buttons, MB_YESNO);

    // From the application's own texts; type 0 is an error box with OK.
    const HMODULE program = GetModuleHandleW(nullptr);
    hvn::win::RegisterStringTable(program, kProgramTexts, 1);
    // This static makes the program's own string table available for lookup. It is reset before
    // the table is unregistered, so that it does not point to a module whose texts are gone.
    CHvnResource::mh_AppInstance = program;
    AfxMessageBoxV(0, 4711, 5);
    AfxMessageBoxV(MB_YESNO, 4711, 2);
    CHvnResource::mh_AppInstance = nullptr;
    hvn::win::UnregisterStringTable(program);
    prompts = guitest::TakePrompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].text, L"Saved 5 parts");
    EXPECT_EQ(prompts[0].icon, MB_ICONERROR);
    EXPECT_EQ(prompts[0].buttons, MB_OK);
    EXPECT_EQ(prompts[1].icon, 0u);
    EXPECT_EQ(prompts[1].buttons, MB_YESNO);
}

TEST_F(Frame, TheHtmFallbackGivesProgramAndAddressAsSeparateArguments)
{
    guitest::RecordingLauncher launcher;
    const std::wstring address = L"ftp://example.invalid/a b.htm"; // the desktop does not open ftp
    EXPECT_FALSE(OPEN_URL(address.c_str())) << "no association";
    // The address takes the place of %1 and stays one argument despite its blank. Text stuck to
    // the front of %1 becomes an argument of its own, as with "-url=", and whatever follows %1 is
    // dropped. A command without %1 gets the address at the end.
    struct Case {
        std::wstring command;
        std::vector<std::wstring> arguments; // after the program
    } cases[] = {
        {L"\"C:\\Web\\web.exe\" -nohome \"%1\" -trailing", {L"-nohome", address}},
        {L"C:\\Web\\web.exe -url=%1", {L"-url=", address}},
        {L"\"C:\\Web\\web.exe\" -new", {L"-new", address}},
        {L"web.exe \"%1\"; rm -rf x", {address}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hvn::win::WideToUtf8(c.command));
        Associate(c.command);
        // The list grows with every start, so it is emptied to count this call alone.
        launcher.requests.clear();
        ASSERT_TRUE(OPEN_URL(address.c_str()));
        ASSERT_EQ(launcher.requests.size(), 1u);
        const auto& r = launcher.requests[0];
        EXPECT_EQ(r.program, "/opt/web/web");
        // Argument 0 is the program itself, as in argv. That is why other tests look for the file
        // or page in argument 1.
        std::vector<std::string> expected{"/opt/web/web"};
        for (const auto& a : Args(c.arguments))
            expected.push_back(a);
        EXPECT_EQ(r.arguments, expected);
        EXPECT_EQ(r.show, SW_SHOWDEFAULT);
    }
    launcher.requests.clear();
    // The association of the last case still holds. SW_HIDE has the value 0, so it must not be
    // taken for a show command left out, which gives SW_SHOWDEFAULT.
    ASSERT_TRUE(OPEN_URL(address.c_str(), SW_HIDE));
    EXPECT_EQ(launcher.requests.at(0).show, SW_HIDE) << "show command 0 starts the browser hidden";

    // Addresses the desktop opens never reach the fallback.
    launcher.requests.clear();
    ASSERT_TRUE(OPEN_URL(L"https://example.invalid/"));
    EXPECT_EQ(launcher.requests.at(0).program, "/usr/bin/xdg-open");
}

TEST_F(Frame, HelpPagesOpenBesideTheProgramOrSayWhatIsMissing)
{
    guitest::Texts texts({{109, L"missing: %s"}, {110, L"not opened: %s"}});
    guitest::RecordingLauncher launcher;
    // The page does not exist, so there is one message and no start.
    EXPECT_FALSE(OPEN_HELP_FILE(L"no-such-page.htm", nullptr));
    auto prompts = guitest::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    MFileName expected;
    ASSERT_TRUE(expected.FILL_WITH_MODULE_PATH());
    // The expected path is built in steps: null parts cut the program's file name off, the help
    // folders are appended to what remains, and the page becomes the new file name.
    expected.SET_FILE_EXT_PARTS(nullptr);
    expected.APPEND(MFileName(L"help\\pages\\", true));
    expected.SET_FILE_EXT_PARTS(L"no-such-page.htm");
    EXPECT_EQ(prompts[0].text, std::wstring(L"missing: ") + expected.GET());
    EXPECT_EQ(prompts[0].icon, MB_ICONERROR);
    EXPECT_TRUE(launcher.requests.empty());

    HelpPage page;
    ASSERT_TRUE(OPEN_HELP_FILE(page.Name().c_str(), nullptr));
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].arguments.at(1), page.Path());

    // With an anchor the page goes to the registered browser as one target.
    EXPECT_FALSE(OPEN_HELP_FILE(page.Name().c_str(), L"intro"));
    prompts = guitest::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix.
    // The 6 in the next check is the length of "#intro".
    EXPECT_EQ(prompts[0].text.rfind(L"not opened: ", 0), 0u);
    EXPECT_EQ(prompts[0].text.substr(prompts[0].text.size() - 6), L"#intro");
    Associate(L"web.exe \"%1\"");
    launcher.requests.clear();
    ASSERT_TRUE(OPEN_HELP_FILE(page.Name().c_str(), L"intro"));
    ASSERT_EQ(launcher.requests.size(), 1u);
    const std::string target = launcher.requests[0].arguments.at(1);
    EXPECT_EQ(target.substr(target.size() - 6), "#intro");
    EXPECT_TRUE(guitest::TakePrompts().empty());
}

TEST_F(Frame, DocumentsOpenThroughTheDesktopOrTheirTypesProgram)
{
    guitest::Texts texts({{108, L"no temporary file"}});
    guitest::RecordingLauncher launcher;
    const std::string doc = m_folder.File("report.pdf");
    std::FILE* f = std::fopen(doc.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The document exists, so it goes to the desktop as it is. An empty file is enough for that.
    ASSERT_TRUE(OPEN_FILE(W(doc).c_str(), 2)) << "a complete path ignores the program's folder";
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].arguments.at(1), doc);

    // A program is not started, neither by the desktop nor as its own association.
    const std::string tool = m_folder.File("tool.sh");
    f = std::fopen(tool.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The execute permission is what makes this file a program.
    chmod(tool.c_str(), 0755);
    launcher.requests.clear();
    EXPECT_FALSE(OPEN_FILE(W(tool).c_str(), 2));
    EXPECT_TRUE(launcher.requests.empty());

    // A missing file: the type's program through an empty temporary file, which goes again.
    const std::string temp = m_folder.File("temp");
    std::filesystem::create_directories(temp);
    std::wstring oldTemp, oldTmp;
    // Whether each variable was set is kept apart from its value, since an empty variable and a
    // missing one are different states to restore.
    const bool hadTemp = hvn::win::GetEnv(L"TEMP", oldTemp), hadTmp = hvn::win::GetEnv(L"TMP", oldTmp);
    const std::wstring tempW = W(temp);
    hvn::win::SetEnv(L"TEMP", &tempW);
    const std::string missing = m_folder.File("missing.pdf");
    ASSERT_TRUE(OPEN_FILE(W(missing).c_str(), 2));
    ASSERT_EQ(launcher.requests.size(), 1u);
    // The program is given the name that was asked for, not that of the temporary file used to
    // find it.
    EXPECT_EQ(launcher.requests[0].arguments.at(1), missing);
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << "the probe is removed";

    // With both variables gone there is no place for the temporary file, so the lookup fails with
    // text 108. A null pointer removes a variable.
    hvn::win::SetEnv(L"TEMP", nullptr);
    hvn::win::SetEnv(L"TMP", nullptr);
    EXPECT_FALSE(OPEN_FILE(W(missing).c_str(), 2));
    // This is the first time the test takes the prompts, so a count of one also shows that the
    // calls before, the refused program among them, asked nothing.
    const auto prompts = guitest::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, L"no temporary file");
    // The environment belongs to the whole process, so later tests would see these changes.
    hvn::win::SetEnv(L"TEMP", hadTemp ? &oldTemp : nullptr);
    hvn::win::SetEnv(L"TMP", hadTmp ? &oldTmp : nullptr);
}
