#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "TestRoots.h"
#include "base/files/Directory.h"
#include "base/files/MFolderLocker.h"
#include "base/files/MTempCleaner.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Environment.h"
#include "platform/win/shell/ShellFolders.h"

namespace fs = std::filesystem;

namespace {

std::wstring W(const std::string& s)
{
    return hvn::win::Utf8ToWide(s);
}

std::string Fs(const std::wstring& s)
{
    std::string u = hvn::win::WideToUtf8(s);
    for (char& c : u)
        if (c == '\\')
            c = '/';
    return u;
}

void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

std::wstring Env(const wchar_t* name)
{
    std::wstring v;
    return hvn::win::GetEnv(name, v) ? v : L"<unset>";
}

class DirectoryTest : public ::testing::Test {
protected:
    TestRoot root;
};

} // namespace

TEST(PathHelpers, IsAbsolutePath)
{
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"C:\\x", true}, {L"C:/x", true}, {L"\\\\server\\x", true}, {L"//server/x", true},
        {L"C:x", false},  {L"\\x", false}, {L"/x", false},           {L"x", false},
        {L"", false},     {nullptr, false}};
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(IsAbsolutePath(path), expected) << (path ? path : L"(null)");
}

TEST(PathHelpers, AssurePathAppend)
{
    std::wstring p = L"C:/a";
    AssurePathAppend(p, L"\\b");
    EXPECT_EQ(p, L"C:\\a\\b");
    std::wstring empty;
    AssurePath(empty);
    EXPECT_EQ(empty, L"");
    std::wstring q = L"x\\";
    AssurePathAppend(q, nullptr);
    EXPECT_EQ(q, L"x\\");
}

TEST(PathHelpers, FixFileName)
{
    const struct {
        const wchar_t* in;
        const wchar_t* out;
        bool changed;
    } cases[] = {{L"/a:b", L"a_b", true},
                 {L"\\:a", L"a", true},
                 {L"/\\a", L"_a", true},
                 {L"2012-Oct-01 10:12:41", L"2012-Oct-01 10_12_41", true},
                 {L"a*b?c<d>e|f\"g", L"a_b_c_d_e_f_g", true},
                 {L"plain name.txt", L"plain name.txt", false}};
    for (const auto& c : cases) {
        std::wstring name = c.in;
        EXPECT_EQ(MFileUtility::FixFileName(name), c.changed) << c.in;
        EXPECT_EQ(name, c.out);
    }
}

TEST_F(DirectoryTest, MkdirChainWithDriveAndDotDot)
{
    fs::path old = fs::current_path();
    fs::current_path(root.Path());
    EXPECT_TRUE(mkdirchain(L"C:\\a\\b\\..\\c\\"));
    EXPECT_TRUE(fs::is_directory("C:/a/b"));
    EXPECT_TRUE(fs::is_directory("C:/a/c"));
    fs::current_path(old);
    EXPECT_FALSE(mkdirchain(L""));
    EXPECT_TRUE(mkdirchain((root.WPath() + L"/x/y/z").c_str()));
    EXPECT_TRUE(fs::is_directory(root.Path() + "/x/y/z"));
    Touch(root.Path() + "/file");
    EXPECT_FALSE(mkdirchain((root.WPath() + L"/file/sub").c_str()));
}

TEST_F(DirectoryTest, EmptyFoldersTemporaryFilesAndSpecialFolders)
{
    EXPECT_TRUE(MDirectory::IsDirectoryEmpty(root.WPath() + L"/missing"));
    fs::create_directory(root.Path() + "/d");
    EXPECT_TRUE(MDirectory::IsDirectoryEmpty(root.WPath() + L"/d"));
    Touch(root.Path() + "/d/f");
    EXPECT_FALSE(MDirectory::IsDirectoryEmpty(root.WPath() + L"/d"));
    EXPECT_TRUE(MDirectory::DirectoryHasAccess(root.WPath() + L"/missing", 1));

    EXPECT_TRUE(MDirectory::CopyDirectoryContents(root.WPath() + L"/d", root.WPath() + L"/copy/deep", false));
    EXPECT_TRUE(fs::exists(root.Path() + "/copy/deep/f"));

    std::wstring old = Env(L"TMP");
    std::wstring tmp = root.WPath();
    hvn::win::SetEnv(L"TMP", &tmp);
    std::wstring name = MDirectory::GetTemporaryFileName(L"hvn");
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(fs::exists(Fs(name)));
    EXPECT_EQ(MDirectory::GetTemporary(), tmp + L"/");
    if (old == L"<unset>")
        hvn::win::SetEnv(L"TMP", nullptr);
    else
        hvn::win::SetEnv(L"TMP", &old);

    setenv("CORVAN_SHELL_ROOT", root.Path().c_str(), 1);
    EXPECT_EQ(MDirectory::GetDocuments(false), L"");
    EXPECT_EQ(MDirectory::GetStandard(CSIDL_PERSONAL, true), root.WPath() + L"/Documents");
    EXPECT_EQ(MDirectory::GetDocuments(false), root.WPath() + L"/Documents");
    unsetenv("CORVAN_SHELL_ROOT");
}

TEST_F(DirectoryTest, FolderLockerExcludesOtherHolders)
{
    std::wstring folder = root.WPath() + L"/locked";
    fs::create_directory(Fs(folder));
    MFolderLocker first;
    ASSERT_EQ(first.Lock(folder.c_str()), 0u);
    EXPECT_TRUE(fs::exists(Fs(folder) + "/__fold__.lock"));
    // The same file named in other letter case is the lock already held.
    std::wstring upper = folder;
    for (wchar_t& c : upper)
        c = towupper(c);
    EXPECT_EQ(first.Lock(upper.c_str()), 0u);
    EXPECT_EQ(first.Lock(L"relative"), 87u);

    pid_t child = fork();
    if (child == 0) {
        MFolderLocker other;
        _exit(static_cast<int>(other.Lock(folder.c_str())));
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 32);

    MFolderLocker second;
    EXPECT_EQ(second.Lock(folder.c_str()), 32u);
    EXPECT_EQ(first.Unlock(), 0u);
    EXPECT_EQ(second.Lock(folder.c_str()), 0u);
    EXPECT_EQ(first.Unlock(), 0u);
}

TEST_F(DirectoryTest, TempCleanerRedirectsSweepsAndRestores)
{
    std::wstring tmp = L"/original/tmp";
    hvn::win::SetEnv(L"TMP", &tmp);
    hvn::win::SetEnv(L"TEMP", nullptr);
    const std::string base = root.Path() + "/";
    // An orphan of an ended run, a folder another holder keeps, and things not ours.
    fs::create_directories(base + "CorvanTmp_01_02_03/sub");
    Touch(base + "CorvanTmp_01_02_03/sub/file");
    fs::create_directories(base + "CorvanTmp_04_05_06");
    fs::create_directories(base + "CorvanTmpOther");
    fs::create_directories(base + "target");
    Touch(base + "target/keep");
    fs::create_directory_symlink(base + "target", base + "CorvanTmp_07_08_09");
    MFolderLocker holder((W(base) + L"CorvanTmp_04_05_06").c_str());
    ASSERT_TRUE(holder.IsLocked());

    MFileName rootName(W(root.Path()).c_str(), true);
    {
        MTempCleaner cleaner(L"CorvanTmp", &rootName);
        ASSERT_TRUE(cleaner.Init());
        std::wstring cur = cleaner.GetCurPath();
        EXPECT_EQ(Env(L"TMP"), cur);
        EXPECT_EQ(Env(L"TEMP"), cur);
        EXPECT_TRUE(fs::is_directory(Fs(cur)));
        EXPECT_FALSE(fs::exists(base + "CorvanTmp_01_02_03"));
        EXPECT_TRUE(fs::exists(base + "CorvanTmp_04_05_06"));
        EXPECT_TRUE(fs::exists(base + "CorvanTmpOther"));
        EXPECT_TRUE(fs::exists(base + "target/keep"));
        EXPECT_EQ(cleaner.EnumerateRootTempFolders(), 2);

        // A second cleaner of the same kind in the same second gets a folder of its own
        // and spares the first one's.
        MTempCleaner second(L"CorvanTmp", &rootName);
        ASSERT_TRUE(second.Init());
        EXPECT_NE(second.GetCurPath(), cur);
        EXPECT_TRUE(fs::is_directory(Fs(cur)));
        {
            // Paused, the variables are what they were before this cleaner's Init.
            MTempCleaner::MPauser pause(&second);
            EXPECT_EQ(Env(L"TMP"), cur);
        }
        EXPECT_EQ(Env(L"TMP"), second.GetCurPath());
        second.Finish();
        EXPECT_FALSE(fs::exists(Fs(second.GetCurPath())));

        Touch(Fs(cur) + "/scratch");
        cleaner.Finish();
        EXPECT_FALSE(fs::exists(Fs(cur)));
        EXPECT_EQ(Env(L"TMP"), tmp);
        EXPECT_EQ(Env(L"TEMP"), L"<unset>");
    }
    hvn::win::SetEnv(L"TMP", nullptr);
}

TEST_F(DirectoryTest, TempCleanerWithoutNameSweepsNothing)
{
    const std::string base = root.Path() + "/";
    fs::create_directories(base + "someone_else");
    MFileName rootName(W(root.Path()).c_str(), true);
    MTempCleaner cleaner(L"", &rootName);
    ASSERT_TRUE(cleaner.Init());
    EXPECT_TRUE(fs::exists(base + "someone_else"));
    EXPECT_EQ(cleaner.EnumerateRootTempFolders(), -1);
    cleaner.Finish();
    EXPECT_TRUE(fs::exists(base + "someone_else"));
}

TEST_F(DirectoryTest, TwoProcessesGetSeparateFolders)
{
    MFileName rootName(W(root.Path()).c_str(), true);
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t child = fork();
    if (child == 0) {
        MTempCleaner cleaner(L"Proc", &rootName);
        bool ok = cleaner.Init();
        std::string path = ok ? Fs(cleaner.GetCurPath()) : std::string();
        ssize_t written = write(toParent[1], path.c_str(), path.size() + 1);
        char c;
        ssize_t got = read(toChild[0], &c, 1); // hold the folder until told
        cleaner.Finish();
        _exit(ok && written > 0 && got >= 0 ? 0 : 1);
    }
    char buffer[4096] = {};
    ASSERT_GT(read(toParent[0], buffer, sizeof(buffer) - 1), 0);
    std::string childPath = buffer;
    ASSERT_FALSE(childPath.empty());
    {
        MTempCleaner cleaner(L"Proc", &rootName);
        ASSERT_TRUE(cleaner.Init());
        EXPECT_NE(Fs(cleaner.GetCurPath()), childPath);
        EXPECT_TRUE(fs::is_directory(childPath)); // held by the other process: spared
        cleaner.Finish();
    }
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(childPath));
    hvn::win::SetEnv(L"TMP", nullptr);
    hvn::win::SetEnv(L"TEMP", nullptr);
}
