// The special folders as the freedesktop folders: the table under each override, the user
// folders of user-dirs.dirs, the one join of paths, and the move of an earlier version's
// Windows-named folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/shell/ShellFolders.h"

namespace {

namespace fs = std::filesystem;

// Every variable the folders depend on, set or unset for one test and given back after it.
class Environment {
public:
    // Objects may nest: an inner one saves what the outer scope has set, clears it for its own
    // block and puts it back at the end. Just the names in this list are covered, so a variable
    // given to Set that is missing here would stay set for later tests.
    Environment()
    {
        for (const char* name : {"HOME", "CORVAN_SHELL_ROOT", "CORVAN_CONFIG_DIR", "CORVAN_SHARE_DIR", "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const char* v = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // An empty optional means the variable was unset, which differs from set but empty.
            m_saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
            ::unsetenv(name);
        }
    }
    ~Environment()
    {
        for (const auto& [name, value] : m_saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    // Changes the environment of the whole process and remembers nothing. The change is undone by
    // an Environment object that was alive before the call.
    static void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

class ShellFolders : public ::testing::Test {
protected:
    testsupport::TempFolder m_folder;
    // Declared after the folder, so it is destroyed first: the variables are back before m_folder
    // goes.
    Environment m_environment;
    // Gives a path only; a test that needs the folder on disk creates it.
    std::string Home() const { return m_folder.File("home"); }
};

TEST_F(ShellFolders, EachSpecialFolderIsItsFreedesktopFolder)
{
    ASSERT_TRUE(m_folder.IsValid());
    const std::string h = Home();
    const std::string x = m_folder.File("xdg");
    // One environment and the folders expected under it. A variable that is not named is unset,
    // and an empty path means the number has no folder.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> variables;
        std::vector<std::pair<int, std::string>> folders;
    };
    // The later cases build on the first by adding overrides. In the second, XDG_CACHE_HOME is the
    // relative "cache", so the cache stays at the home folder's .cache, while CSIDL_FLAG_CREATE
    // must be stripped before the lookup and change nothing in the path. In the third,
    // XDG_CONFIG_HOME is still set but loses to the configuration override: CSIDL_APPDATA becomes
    // x + "/corvan/config", not x + "/c".
    const std::vector<Case> cases = {
        {"defaults below the home folder",
         {{"HOME", h}},
         {{CSIDL_APPDATA, h + "/.config"},
          {CSIDL_LOCAL_APPDATA, h + "/.local/share"},
          {CSIDL_COMMON_APPDATA, h + "/.local/share"},
          {CSIDL_INTERNET_CACHE, h + "/.cache"},
          {CSIDL_PERSONAL, h + "/Documents"},
          {CSIDL_COMMON_DOCUMENTS, h + "/Documents"},
          {CSIDL_DESKTOPDIRECTORY, h + "/Desktop"},
          {CSIDL_PROGRAMS, h + "/.local/share/applications"},
          {CSIDL_WINDOWS, ""},
          {CSIDL_SYSTEM, ""},
          {0x7F, ""}}},
        {"the XDG variables, a relative one ignored",
         {{"HOME", h}, {"XDG_CONFIG_HOME", x + "/c"}, {"XDG_DATA_HOME", x + "/d"}, {"XDG_CACHE_HOME", "cache"}},
         {{CSIDL_APPDATA, x + "/c"},
          {CSIDL_LOCAL_APPDATA, x + "/d"},
          {CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, x + "/d"},
          {CSIDL_INTERNET_CACHE, h + "/.cache"}}},
        {"the configuration override keeps everything below it",
         {{"HOME", h}, {"XDG_CONFIG_HOME", x + "/c"}, {"CORVAN_CONFIG_DIR", x + "/corvan"}},
         {{CSIDL_APPDATA, x + "/corvan/config"},
          {CSIDL_COMMON_APPDATA, x + "/corvan/data"},
          {CSIDL_INTERNET_CACHE, x + "/corvan/cache"},
          {CSIDL_PERSONAL, x + "/corvan/Documents"}}},
        {"the shell root stands for the home folder and wins",
         {{"HOME", h}, {"XDG_DATA_HOME", x + "/d"}, {"CORVAN_CONFIG_DIR", x + "/corvan"}, {"CORVAN_SHELL_ROOT", x + "/r"}},
         {{CSIDL_APPDATA, x + "/r/.config"}, {CSIDL_COMMON_APPDATA, x + "/r/.local/share"}, {CSIDL_PERSONAL, x + "/r/Documents"}}},
        {"shipped data from the share override",
         {{"HOME", h}, {"CORVAN_SHARE_DIR", x + "/share"}},
         {{CSIDL_PROGRAM_FILES, x + "/share"}, {CSIDL_PROGRAM_FILES_COMMON, x + "/share"}}},
    };
    for (const Case& c : cases) {
        // A fresh scope for each case drops the variables of the case before. The paths must
        // follow the environment at the time of the call; a result remembered from an earlier case
        // would fail here.
        Environment scope;
        for (const auto& [name, value] : c.variables)
            Environment::Set(name, value);
        for (const auto& [csidl, expected] : c.folders)
            EXPECT_EQ(hvn::win::SpecialFolderPath(csidl), expected) << c.what << ", folder " << csidl;
    }
    // Without an override the shipped data is the share folder of the installation.
    const std::string shipped = hvn::win::SpecialFolderPath(CSIDL_PROGRAM_FILES_COMMON);
    // "/share" has six characters. Only the ending is compared, because the folder in front of it
    // depends on where the program is installed.
    EXPECT_EQ(shipped.substr(shipped.size() - 6), "/share");
    EXPECT_EQ(shipped.find(h), std::string::npos);
}

TEST_F(ShellFolders, UserFoldersComeFromUserDirs)
{
    const std::string h = Home();
    fs::create_directories(h + "/.config");
    Environment::Set("HOME", h);
    m_folder.Write("home/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                  "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                  "XDG_MUSIC_DIR=\"/srv/music\"\n");
    // "$HOME" in a value is replaced by the home folder, so "$HOME/Dokumente" becomes h +
    // "/Dokumente". The file is rewritten twice in this test, so its content has to be read again
    // after each change.
    EXPECT_EQ(hvn::win::SpecialFolderPath(CSIDL_PERSONAL), h + "/Dokumente");
    EXPECT_EQ(hvn::win::SpecialFolderPath(CSIDL_DESKTOPDIRECTORY), h + "/Schreibtisch");
    // An absolute value is taken as it is; a relative or unquoted one is no folder.
    m_folder.Write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/papers/\"\nXDG_DESKTOP_DIR=Desk\n");
    // The slash at the end of the value is dropped. The desktop's value has no quotes, so the line
    // counts as absent and the default below the home folder applies.
    EXPECT_EQ(hvn::win::SpecialFolderPath(CSIDL_PERSONAL), "/srv/papers");
    EXPECT_EQ(hvn::win::SpecialFolderPath(CSIDL_DESKTOPDIRECTORY), h + "/Desktop");
    // Asking for a folder to be made makes it where the table says, with '/' only.
    m_folder.Write("home/.config/user-dirs.dirs", "");
    // SHGetSpecialFolderPathW takes no buffer size and expects room for MAX_PATH characters.
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE));
    EXPECT_EQ(std::wstring(path), hvn::win::Utf8ToWide(h + "/.config"));
    // With the user file empty, this is the default Documents folder, which nothing has created;
    // without the create flag a folder that is not there is a failure. CSIDL_WINDOWS has no path
    // at all, so asking for it to be made fails too.
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE));
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_WINDOWS, TRUE));
}

TEST(JoinPath, OneSlashBetweenLevelsWhateverEitherSideBrings)
{
    // Each row is left side, right side, result. Backslashes count as separators and runs of them
    // shrink to one slash, so "/a" with "b//c\\d/" gives "/a/b/c/d/", keeping the slash at the
    // right side's end. A leading separator on the right does not restart at the root, and an
    // empty side adds no slash, so a relative path stays relative.
    const std::vector<std::vector<std::wstring>> cases = {
        {L"/home/u/.local/share", L"Harrowgrove/MiniCorvan", L"/home/u/.local/share/Harrowgrove/MiniCorvan"},
        {L"/home/u/", L"\\Harrowgrove\\Corvan\\Logs", L"/home/u/Harrowgrove/Corvan/Logs"},
        {L"\\opt\\corvan\\bin\\", L"MachineLibrary", L"/opt/corvan/bin/MachineLibrary"},
        {L"/a", L"b//c\\\\d/", L"/a/b/c/d/"},
        {L"/a", L"", L"/a"},
        {L"", L"b", L"b"},
        {L"/", L"x", L"/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvn::win::JoinPath(c[0], c[1]), c[2]) << hvn::win::WideToUtf8(c[0] + L" + " + c[1]);
}

TEST_F(ShellFolders, AnEarlierVersionsFoldersMoveOnceAndNothingIsLost)
{
    const std::string h = Home();
    Environment::Set("HOME", h);
    fs::create_directories(h + "/AppData/Roaming/Harrowgrove/MiniCorvan/Preferences/1.0.0.00");
    fs::create_directories(h + "/ProgramData/Harrowgrove/Corvan/Logs");
    fs::create_directories(h + "/.local/share/Harrowgrove/Corvan/Logs");
    m_folder.Write("home/AppData/Roaming/Harrowgrove/MiniCorvan/Preferences/1.0.0.00/mpf_defaults_Corvan.xml", "set");
    m_folder.Write("home/ProgramData/Harrowgrove/Corvan/Logs/Corvan_old.log", "old log");
    // The same name with different contents in the old and the new place, so an overwrite in
    // either direction would show in the text read back.
    m_folder.Write("home/ProgramData/Harrowgrove/Corvan/Logs/taken.log", "older");
    m_folder.Write("home/.local/share/Harrowgrove/Corvan/Logs/taken.log", "newer");
    // What another program keeps there is not the program's to move.
    fs::create_directories(h + "/AppData/Local/Other");
    m_folder.Write("home/AppData/Local/Other/x.ini", "other");

    // With the configuration override the home folder is not the program's: nothing moves.
    {
        Environment scope;
        Environment::Set("HOME", h);
        Environment::Set("CORVAN_CONFIG_DIR", m_folder.File("corvan"));
        EXPECT_EQ(hvn::win::MoveEarlierSpecialFolders(), 0);
        EXPECT_TRUE(fs::exists(h + "/AppData"));
    }
    // The two are what moved out of Roaming and what moved out of ProgramData; taken.log stayed
    // and adds nothing.
    EXPECT_EQ(hvn::win::MoveEarlierSpecialFolders(), 2);
    EXPECT_EQ(m_folder.Read("home/.config/Harrowgrove/MiniCorvan/Preferences/1.0.0.00/mpf_defaults_Corvan.xml"), "set");
    EXPECT_EQ(m_folder.Read("home/.local/share/Harrowgrove/Corvan/Logs/Corvan_old.log"), "old log");
    // A name taken in the new place keeps both files where they are.
    EXPECT_EQ(m_folder.Read("home/.local/share/Harrowgrove/Corvan/Logs/taken.log"), "newer");
    EXPECT_EQ(m_folder.Read("home/ProgramData/Harrowgrove/Corvan/Logs/taken.log"), "older");
    // Emptied folders of the old layout are removed. AppData itself remains for now, because the
    // other program's file is still below it.
    EXPECT_FALSE(fs::exists(h + "/AppData/Roaming"));
    // Paths an earlier set stored follow the move, unless what they name stayed behind.
    const std::wstring wh = hvn::win::Utf8ToWide(h);
    // Pairs of stored path and expected path. The result depends on the disk: taken.log is still
    // in the old place, so its path stays, and this check has to run before the newer file is
    // removed below. The first path exists nowhere and is still mapped, with its backslashes
    // turned. A folder whose name merely begins with the vendor's is left alone, as the match must
    // end at a path level.
    const std::vector<std::pair<std::wstring, std::wstring>> stored = {
        {wh + L"/ProgramData\\Harrowgrove\\MiniCorvan\\My Machines", wh + L"/.local/share/Harrowgrove/MiniCorvan/My Machines"},
        {wh + L"/AppData/Roaming/Harrowgrove", wh + L"/.config/Harrowgrove"},
        {wh + L"/ProgramData/Harrowgrove/Corvan/Logs/taken.log", wh + L"/ProgramData/Harrowgrove/Corvan/Logs/taken.log"},
        {wh + L"/ProgramData/Harrowgrovers/x", wh + L"/ProgramData/Harrowgrovers/x"},
        {L"C:\\ProgramData\\Other", L"C:\\ProgramData\\Other"},
        {L"/srv/parts", L"/srv/parts"},
    };
    for (const auto& [before, after] : stored)
        EXPECT_EQ(hvn::win::MovedEarlierPath(before), after) << hvn::win::WideToUtf8(before);
    EXPECT_EQ(m_folder.Read("home/AppData/Local/Other/x.ini"), "other");
    EXPECT_FALSE(fs::exists(h + "/.local/share/Other"));
    // With the other program's folder gone, nothing foreign keeps AppData alive, and the last
    // check can expect it to vanish.
    fs::remove_all(h + "/AppData/Local/Other");
    // A second start finds nothing more to move.
    EXPECT_EQ(hvn::win::MoveEarlierSpecialFolders(), 0);
    // Once the newer file is out of the way, the name is free and the older file can move: one
    // move, after which the old folders are empty and go as well.
    fs::remove(h + "/.local/share/Harrowgrove/Corvan/Logs/taken.log");
    EXPECT_EQ(hvn::win::MoveEarlierSpecialFolders(), 1);
    EXPECT_FALSE(fs::exists(h + "/ProgramData"));
    EXPECT_FALSE(fs::exists(h + "/AppData"));
}

} // namespace
