/*
 * Checks that TempFolder makes a private, unique folder, removes it with its content, and leaves
 * other files alone when creation fails.
 */
#include "platform/tests/TempFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// The folder is private to the user and goes with what it holds; when it cannot be made,
// nothing is removed, however the paths read.
TEST(TempFolder, PrivateRemovedWithItsContentAndHarmlessWhenNotMade)
{
    // Declared outside the scope so that it can still be looked up after the folder object is
    // gone.
    std::string path;
    {
        testsupport::TempFolder folder("tempfolder-");
        ASSERT_TRUE(folder.IsValid());
        path = folder.Path();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_TRUE(std::filesystem::create_directory(folder.File("sub")));
        // The explicit length keeps the embedded zero byte, which shows that reading and writing
        // are binary.
        folder.Write("sub/a.bin", std::string("a\0b", 3));
        EXPECT_EQ(folder.Read("sub/a.bin"), std::string("a\0b", 3));
        testsupport::TempFolder other("tempfolder-");
        EXPECT_NE(other.Path(), path);
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    testsupport::TempFolder keep("tempfolder-");
    ASSERT_TRUE(keep.IsValid());
    keep.Write("k", "kept");
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "<unset>";
    {
        // mkdtemp does not create parent directories, so a base folder that does not exist makes
        // it fail.
        testsupport::ScopedEnvironment missing("TMPDIR", keep.Path() + "/missing");
        testsupport::TempFolder none;
        EXPECT_FALSE(none.IsValid());
    }
    const char* after = std::getenv("TMPDIR");
    EXPECT_EQ(after ? after : "<unset>", saved) << "the former value comes back";
    EXPECT_EQ(keep.Read("k"), "kept");
}
