/*
 * Checks path conversion, wildcard matching, and the file operations that must not lose or expose
 * contents: exchanging two files, replacing a target through a sibling file, and creating a file
 * for its owner alone. The file tests work in temporary folders. Besides contents and permissions,
 * several count the folder's entries, so that a forgotten helper file fails the test.
 */
#include "platform/win/files/Paths.h"

#include <cstdio>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "platform/win/files/NoFollow.h"

TEST(Paths, BackslashesBecomeSlashes)
{
    EXPECT_EQ(hvn::win::ToFsPath(std::wstring_view(L"\\tmp\\a b\\c.txt")), "/tmp/a b/c.txt");
    EXPECT_EQ(hvn::win::ToFsPath(std::wstring_view(L"rel/x\\y")), "rel/x/y");
}

TEST(Paths, WildcardsFollowWindowsRules)
{
    // A '?' takes exactly one character, so "a?c" refuses "ac", while '*' may take none. The
    // pattern must cover the whole name, and case is ignored beyond ASCII too, as with é and É.
    const struct { const wchar_t* pattern; const wchar_t* name; bool match; } cases[] = {
        {L"*", L"", true},          {L"*", L"abc", true},         {L"", L"", true},
        {L"", L"a", false},         {L"a?c", L"ABC", true},       {L"a?c", L"ac", false},
        {L"*.txt", L"Notes.TXT", true}, {L"*.txt", L"notes.txt.bak", false},
        {L"x_*_*", L"x_12_30", true}, {L"*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", false},
        {L"**?", L"z", true},       {L"é*", L"Éclair", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvn::win::WildcardMatch(c.pattern, c.name), c.match) << std::wstring(c.pattern).size();
}

TEST(Paths, ManyStarsStayFast)
{
    // A backtracking matcher would take exponential time here.
    const std::wstring name(5000, L'a');
    // The name has no 'b', so a naive matcher would try every way of sharing the letters among the
    // stars before giving up.
    EXPECT_FALSE(hvn::win::WildcardMatch(L"*a*a*a*a*a*a*a*a*a*a*a*a*b", name.c_str()));
}

namespace {

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Both routes exchange the two files and leave nothing else behind; a missing file is
// refused with the other file kept.
TEST(Paths, ExchangeFilesSwapsContentsAndLosesNothing)
{
    namespace fs = std::filesystem;
    const testsupport::TempFolder temp("paths-exchange-");
    const fs::path dir = temp.Path();
    const fs::path a = dir / "a.cli", b = dir / "b.cli";
    for (bool (*exchange)(const std::wstring&, const std::wstring&) : {&hvn::win::ExchangeFiles, &hvn::win::ExchangeFilesByRenames}) {
        // Both files are written anew for each route, since the round before removed b and left a
        // with the other text. The texts differ in length, so a partial overwrite would show.
        std::ofstream(a) << "first";
        std::ofstream(b) << "second file";
        ASSERT_TRUE(exchange(a.wstring(), b.wstring()));
        EXPECT_EQ(Slurp(a), "second file");
        EXPECT_EQ(Slurp(b), "first");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
        fs::remove(b);
        EXPECT_FALSE(exchange(a.wstring(), b.wstring()));
        EXPECT_EQ(Slurp(a), "second file");
        // Only a is left: a refused exchange must not leave a temporary name or an empty b behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

// What is written through the sibling's handle lands in the file made, even when its name
// was replaced in between; such a file is never put in place of the target, and the
// stranger's file under the name is left alone.
TEST(Paths, SiblingFilesAreWrittenThroughTheirHandle)
{
    namespace fs = std::filesystem;
    const testsupport::TempFolder temp("paths-sibling-");
    const fs::path dir = temp.Path();
    const fs::path target = dir / "t.mmcf";
    const auto count = [&] { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); };
    struct Case {
        const char* what;
        bool replaceName;
        bool put; // ReplaceTarget, else the object just goes
    };
    // Only the first case replaces the target. In the second ReplaceTarget must refuse, and in the
    // third the destructor alone cleans up.
    for (const Case c : {Case{"put in place", false, true}, Case{"name replaced", true, true}, Case{"dropped", false, false}}) {
        SCOPED_TRACE(c.what);
        std::ofstream(target) << "old";
        // Mode 0640, checked again after the replacement: the new file must take over the target's
        // permissions, not those it was created with.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        bool replaced = false;
        // Kept outside the block because the name is checked after the sibling is destroyed.
        fs::path name;
        {
            hvn::win::SiblingFile sibling(target.wstring());
            ASSERT_TRUE(sibling.IsOpen());
            name = fs::path(sibling.Name());
            if (c.replaceName) {
                fs::remove(name);
                std::ofstream(name) << "stranger";
            }
            // OpenPath leads to the file made, not to whatever has its name now; in the second
            // case "new" goes to the removed file and "stranger" stays as it is.
            std::ofstream(fs::path(sibling.OpenPath())) << "new";
            EXPECT_EQ(sibling.StillNamed(), !c.replaceName);
            if (c.put)
                replaced = sibling.ReplaceTarget();
        }
        EXPECT_EQ(replaced, c.put && !c.replaceName);
        EXPECT_EQ(Slurp(target), replaced ? "new" : "old");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // A file under the name can only be the stranger's: the sibling's own was either renamed
        // onto the target or removed.
        EXPECT_EQ(fs::exists(name), c.replaceName);
        if (c.replaceName)
            EXPECT_EQ(Slurp(name), "stranger");
        // Removing a name that does not exist is no error, so this serves all three cases.
        fs::remove(name);
        EXPECT_EQ(count(), 1);
    }
    // A rename that fails (a folder that is not empty in the target's place) leaves the
    // target and removes the file made.
    fs::remove(target);
    fs::create_directories(target / "inside");
    {
        hvn::win::SiblingFile sibling(target.wstring());
        ASSERT_TRUE(sibling.IsOpen());
        EXPECT_FALSE(sibling.ReplaceTarget());
        // Checked while the sibling still lives, so it is the failed ReplaceTarget that removes
        // the file, not the destructor.
        EXPECT_FALSE(fs::exists(fs::path(sibling.Name())));
    }
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(count(), 1);
}

TEST(Paths, PrivateFilesAreTheOwnersAloneAndNeverALinksTarget)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    folder.Write("shared.txt", "old text");
    // The file starts out readable by others and longer than "new", so the call has to tighten the
    // mode of an existing file and also empty it.
    std::filesystem::permissions(folder.File("shared.txt"), std::filesystem::perms(0644));
    std::FILE* file = hvn::win::CreatePrivateFileNoFollow(folder.File("shared.txt"));
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);
    EXPECT_EQ(folder.Read("shared.txt"), "new");
    EXPECT_EQ(std::filesystem::status(folder.File("shared.txt")).permissions(), std::filesystem::perms(0600));

    // The link's target does not exist; opening through the link would create it, which the last
    // check rules out.
    std::filesystem::create_symlink(folder.File("target.txt"), folder.File("link.txt"));
    EXPECT_EQ(hvn::win::CreatePrivateFileNoFollow(folder.File("link.txt")), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.File("target.txt")));
}
