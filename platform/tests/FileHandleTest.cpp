/*
 * Exercises Windows-style file handles, folder searches, global memory blocks and message boxes.
 * The file tests work on real files in a temporary folder held by the fixture, with Path turning a
 * short name into a wide path inside it. Steps within a test build on each other: a file created
 * by one call is reopened, truncated or deleted by later ones. GetLastError is read directly after
 * the call it belongs to, before another call can replace the value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/win/files/FileHandle.h"
#include "platform/win/files/FindFiles.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Prompter.h"

namespace {

class FileHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // m_dir.
        ASSERT_TRUE(m_temp.IsValid());
        m_dir = m_temp.Path();
    }
    std::wstring Path(const char* name) const
    {
        const std::string p = m_dir + "/" + name;
        // Widens byte by byte, which holds as long as the folder path and the name are ASCII.
        return std::wstring(p.begin(), p.end());
    }
    // gtest builds a new fixture object for each test, so every test starts with a folder of its
    // own.
    testsupport::TempFolder m_temp{"hvnplatform-files-"};
    std::string m_dir;
};

TEST_F(FileHandleTest, DispositionsAndErrors)
{
    const std::wstring path = Path("a.bin");
    // OPEN_EXISTING must not create the file, or the CREATE_NEW below would fail.
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(h, "hello", 5, &done, nullptr));
    EXPECT_EQ(done, 5u);
    LONGLONG size = 0, at = -1;
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(SetFilePointerEx(h, 1, &at, FILE_BEGIN));
    EXPECT_EQ(at, 1);
    char buffer[8] = {};
    // Asks for 8 bytes from offset 1 of a 5-byte file: a short read of 4 still counts as success.
    // The zeroed buffer supplies the terminator for the string comparison.
    EXPECT_TRUE(ReadFile(h, buffer, 8, &done, nullptr));
    EXPECT_EQ(done, 4u);
    EXPECT_STREQ(buffer, "ello");
    // The read left the position at 5, so moving by -10 would end at -5, before the start of the
    // file.
    EXPECT_FALSE(SetFilePointerEx(h, -10, nullptr, FILE_CURRENT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_TRUE(CloseHandle(h));
    // The closed handle is passed in again on purpose: both a second close and a read have to
    // recognise it as invalid.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReadFile(h, buffer, 1, &done, nullptr));
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // CREATE_ALWAYS succeeds on an existing file yet sets ERROR_ALREADY_EXISTS, so a last error
    // alone does not mean failure here. The old 5 bytes are cut to 0.
    h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size, 0);
    CloseHandle(h);
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
}

// A folder opens only with backup semantics; for writing, a refused folder answers
// access denied until the refusal ends.
TEST_F(FileHandleTest, FoldersOpenWithBackupSemanticsAndCanBeRefusedForWriting)
{
    // An empty name yields the temporary folder itself, with a trailing slash.
    const std::wstring folder = Path("");
    // Without the backup flag even reading is refused. The last row shows that a refusal concerns
    // writing only: the folder still opens for reading.
    const struct {
        DWORD access;
        DWORD flags;
        bool denied;
        bool opens;
    } rows[] = {
        {GENERIC_READ, 0, false, false},
        {GENERIC_READ, FILE_FLAG_BACKUP_SEMANTICS, false, true},
        {GENERIC_WRITE, FILE_FLAG_BACKUP_SEMANTICS, false, true},
        {GENERIC_WRITE, FILE_FLAG_BACKUP_SEMANTICS, true, false},
        {GENERIC_READ, FILE_FLAG_BACKUP_SEMANTICS, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.access << " " << r.flags << " " << r.denied);
        // Set anew for every row, so that no row inherits the refusal of the one before; a null
        // path lifts it.
        hvn::win::DenyFolderWrites(r.denied ? folder.c_str() : nullptr);
        HANDLE h = CreateFileW(folder.c_str(), r.access, 0, nullptr, OPEN_EXISTING, r.flags, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, r.opens);
        if (h != INVALID_HANDLE_VALUE)
            EXPECT_TRUE(CloseHandle(h));
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // The last row leaves the refusal on, and it would otherwise reach into later tests.
    hvn::win::DenyFolderWrites(nullptr);
}

TEST_F(FileHandleTest, AppendOnlyWritesAtTheEnd)
{
    const std::wstring path = Path("log.txt");
    HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(h, "ab", 2, &done, nullptr);
    // Moving to the start must not matter to an append-only handle: "cd" goes after "ab" and the
    // size is 4. If the position counted, "cd" would overwrite "ab" and the size would stay 2.
    SetFilePointerEx(h, 0, nullptr, FILE_BEGIN);
    WriteFile(h, "cd", 2, &done, nullptr);
    LONGLONG size = 0;
    GetFileSizeEx(h, &size);
    EXPECT_EQ(size, 4);
    CloseHandle(h);
}

TEST(GlobalMemoryTest, Blocks)
{
    // GHND asks for a movable, zero-filled block, so the handle must be locked to get an address
    // and the last byte reads 0.
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(p[15], 0);
    GlobalUnlock(block);
    // A null result means success. The stale handle is then looked up once more and must report
    // size 0.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
}

TEST(PrompterTest, DefaultsAndResponder)
{
    // The log is shared state, and the count of 6 below (five defaults and one answered prompt)
    // holds only from an empty log.
    hvn::win::Prompter::ClearLog();
    // With no responder set, the default button answers: MB_YESNO gives the first, Yes, and
    // MB_DEFBUTTON2 moves it to No. An icon flag changes nothing.
    const struct {
        UINT type;
        int answer;
    } defaults[] = {{MB_OK, IDOK}, {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO},
                    {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_OKCANCEL | MB_ICONWARNING, IDOK}};
    for (const auto& d : defaults)
        EXPECT_EQ(MessageBoxW(nullptr, L"Q", L"T", d.type), d.answer);
    hvn::win::Prompter::SetResponder([](const hvn::win::Prompt& p) { return p.text == L"Delete?" ? IDNO : IDOK; });
    EXPECT_EQ(MessageBoxW(nullptr, L"Delete?", nullptr, MB_YESNO), IDNO);
    // Removing the responder keeps the log, which is read afterwards.
    hvn::win::Prompter::SetResponder(nullptr);
    const auto log = hvn::win::Prompter::Log();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log.back().text, L"Delete?");
    EXPECT_EQ(log.back().answer, IDNO);
}

} // namespace

TEST_F(FileHandleTest, FolderSearchesMatchWildcardsWithoutCaseAndMarkFolders)
{
    // "long.fixture" is there to show that *.fix has to match up to the end of the name.
    for (const char* name : {"Default.fix", "a.fix", "b.txt", "long.fixture"}) {
        const std::wstring path = Path(name);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(h, "abc", 3, &done, nullptr);
        CloseHandle(h);
    }
    std::filesystem::create_directory(m_dir + "/c.fix");
    // Collects all matches by name and checks how a search ends. firstError is 0 if the search
    // opened; otherwise it holds the error and the map is empty, with no handle to close.
    const auto Search = [](const std::wstring& pattern, DWORD& firstError) {
        std::map<std::wstring, WIN32_FIND_DATAW> found;
        WIN32_FIND_DATAW data{};
        HANDLE h = FindFirstFileW(pattern.c_str(), &data);
        firstError = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (h == INVALID_HANDLE_VALUE)
            return found;
        // FindFirstFileW has already filled data with the first match, so it is stored before the
        // next one is requested.
        do
            found[data.cFileName] = data;
        while (FindNextFileW(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        EXPECT_FALSE(FindClose(h)) << "a closed search is no handle";
        return found;
    };
    // An existing folder without a match gives ERROR_FILE_NOT_FOUND, a missing folder
    // ERROR_PATH_NOT_FOUND. The sets are compared exactly, so "*" must not report "." or ".."
    // either.
    const struct {
        std::wstring pattern;
        std::set<std::wstring> names;
        DWORD error;
    } cases[] = {
        {Path("*.fix"), {L"Default.fix", L"a.fix", L"c.fix"}, 0},
        {Path("*.FIX"), {L"Default.fix", L"a.fix", L"c.fix"}, 0},
        {Path("?.txt"), {L"b.txt"}, 0},
        {Path("*"), {L"Default.fix", L"a.fix", L"b.txt", L"c.fix", L"long.fixture"}, 0},
        {Path("*.stl"), {}, ERROR_FILE_NOT_FOUND},
        {Path("missing/*.fix"), {}, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        DWORD error = 0;
        const auto found = Search(c.pattern, error);
        std::set<std::wstring> names;
        for (const auto& [name, data] : found)
            names.insert(name);
        EXPECT_EQ(names, c.names) << std::string(c.pattern.begin(), c.pattern.end());
        EXPECT_EQ(error, static_cast<DWORD>(c.error));
    }
    DWORD error = 0;
    const auto all = Search(Path("*"), error);
    EXPECT_EQ(all.at(L"c.fix").dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(all.at(L"a.fix").dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(all.at(L"a.fix").nFileSizeLow, 3u);
    // File times count 100 ns steps from 1601, so the high half is nonzero for any present-day
    // date.
    EXPECT_NE(all.at(L"a.fix").ftLastWriteTime.dwHighDateTime, 0u);

    WIN32_FIND_DATAW data{};
    EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(FindFirstFileW(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
