// The program's state folder: which variable names it, and that it is the user's own.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "platform/win/files/StateFolder.h"

namespace {

struct Variables {
    std::optional<testsupport::ScopedEnvironment> config, state, home;
    void Set(const char* name, std::optional<testsupport::ScopedEnvironment>& slot, const std::string& value)
    {
        slot.reset();
        if (value == "-")
            slot.emplace(name, std::string()); // set but empty: counts as not set
        else
            slot.emplace(name, value);
    }
};

TEST(StateFolder, TheVariablesChooseTheFolder)
{
    testsupport::TempFolder temp("corvan-state-");
    ASSERT_TRUE(temp.IsValid());
    const std::string t = temp.Path();
    const struct {
        const char* config;
        const char* state;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/c", "/s", "/h", t + "/c/recovery/"},
        {"-", "/s", "/h", t + "/s/Corvan/recovery/"},
        {"-", "-", "/h", t + "/h/.local/state/Corvan/recovery/"},
        // A relative state home is ignored, as the base directory rules say.
        {"-", "relative", "/h", t + "/h/.local/state/Corvan/recovery/"},
        {"-", "-", "-", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Variables v;
        auto value = [&](const char* s) { return std::string(s) == "-" || std::string(s) == "relative" ? std::string(s) : t + s; };
        v.Set("CORVAN_CONFIG_DIR", v.config, value(c.config));
        v.Set("XDG_STATE_HOME", v.state, value(c.state));
        v.Set("HOME", v.home, value(c.home));
        EXPECT_EQ(hvn::win::PrivateStateFolder("recovery"), c.expected);
        if (c.expected.empty())
            continue;
        struct stat st {};
        ASSERT_EQ(::lstat(c.expected.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST(StateFolder, OnlyAFolderOfTheUsersOwnIsTaken)
{
    testsupport::TempFolder temp("corvan-state-"), elsewhere("corvan-elsewhere-");
    ASSERT_TRUE(temp.IsValid() && elsewhere.IsValid());
    testsupport::ScopedEnvironment config("CORVAN_CONFIG_DIR", temp.Path());
    // A link in the folder's place is refused and left alone.
    ASSERT_EQ(::symlink(elsewhere.Path().c_str(), (temp.Path() + "/linked").c_str()), 0);
    EXPECT_EQ(hvn::win::PrivateStateFolder("linked"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(temp.Path() + "/linked"));
    // A plain file in its place too.
    std::ofstream(temp.Path() + "/file") << "x";
    EXPECT_EQ(hvn::win::PrivateStateFolder("file"), "");
    // The user's own folder that others may enter is narrowed to the user.
    ASSERT_EQ(::mkdir((temp.Path() + "/open").c_str(), 0777), 0);
    ::chmod((temp.Path() + "/open").c_str(), 0777);
    EXPECT_EQ(hvn::win::PrivateStateFolder("open"), temp.Path() + "/open/");
    struct stat st {};
    ASSERT_EQ(::stat((temp.Path() + "/open").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Names that would leave the state root are refused.
    for (const char* name : {"", ".", "..", "a/b"})
        EXPECT_EQ(hvn::win::PrivateStateFolder(name), "") << name;
}

} // namespace
