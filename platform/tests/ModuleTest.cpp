/*
 * Exercises the Windows module calls as they work over shared libraries: mapping names to paths,
 * loading, finding by address, freeing, and reading string resources. The module tests use the
 * platform library and the running program themselves. The string tests share a fixture that
 * registers a small table under a handle of its own before each test and removes it afterwards.
 */
#include "platform/win/modules/Module.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/win/Errors.h"

namespace {

// Id, text, and length without the terminator: L" three " counts 7 with its two spaces, so they
// must survive. The ids are unsorted, so a lookup cannot rely on their order.
const hvn::win::StringTableEntry kTable[] = {
    {7, L"seven", 5},
    {3, L" three ", 7},
    {9, L"", 0}, // empty counts as absent
};

// A module of its own: this program's compiled resources stay registered beside it.
const char kTableModule = 0;

class StringTable : public ::testing::Test {
protected:
    // The count must match the entries of kTable.
    void SetUp() override { hvn::win::RegisterStringTable(m_module, kTable, 3); }
    void TearDown() override { hvn::win::UnregisterStringTable(m_module); }
    // The handle is only the address of a static byte: unique in the process, and no loaded
    // library has it as its handle.
    HMODULE m_module = reinterpret_cast<HMODULE>(const_cast<char*>(&kTableModule));
};

} // namespace

TEST(Modules, WindowsNamesOpenLibrariesOfTheProgramFolder)
{
    const std::string folder = hvn::win::ProgramFolder();
    // Only the last extension goes, in either case, so "HvnSDK.Common" keeps its dot. A Windows
    // folder is dropped, while a path with slashes passes unchanged.
    const struct {
        const wchar_t* name;
        std::string path;
    } cases[] = {
        {L"HvnResString.dll", folder + "/libHvnResString.so"},
        {L"HvnSDK.Common.DLL", folder + "/libHvnSDK.Common.so"},
        {L"C:\\Program Files\\Corvan\\X.dll", folder + "/libX.so"},
        {L"X", folder + "/libX.so"},
        {L"/opt/lib/libY.so", "/opt/lib/libY.so"},
        {L"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvn::win::ModulePathFor(c.name), c.path);
}

TEST(Modules, LoadFindAndFree)
{
    const HMODULE module = LoadLibraryW(L"HvnPlatform.dll");
    ASSERT_NE(module, nullptr);
    // GetLastError lives in the library just loaded, so its address must lead back to the same
    // handle.
    EXPECT_EQ(module, hvn::win::ModuleOfAddress(reinterpret_cast<const void*>(&GetLastError)));
    EXPECT_EQ(GetModuleHandleW(L"HvnPlatform.dll"), module);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "GetLastError")),
              reinterpret_cast<void*>(&GetLastError));
    EXPECT_EQ(GetProcAddress(module, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    wchar_t path[4096];
    const DWORD n = GetModuleFileNameW(module, path, 4096);
    ASSERT_GT(n, 0u);
    // L"/libHvnPlatform.so" has 18 characters, and n leaves out the terminator.
    EXPECT_EQ(std::wstring(path).substr(n - 18), L"/libHvnPlatform.so");

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module)); // no longer loaded through LoadLibraryW
}

TEST(Modules, MissingLibrariesFail)
{
    EXPECT_EQ(LoadLibraryW(L"NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST(Modules, TheProgramIsAModuleToo)
{
    const HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    // kTable is compiled into the test program, so its address belongs to the program's own
    // handle.
    EXPECT_EQ(self, hvn::win::ModuleOfAddress(&kTable));
    wchar_t small[4];
    // A truncated name returns the buffer size, 4, although only three characters and the
    // terminator fit.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u); // truncated, terminated
    EXPECT_EQ(small[3], L'\0');
}

TEST_F(StringTable, CopiesTruncatesAndTerminates)
{
    // The size includes the terminator: 6 holds "seven" whole, 5 cuts it to "seve", and 1 leaves
    // room for the terminator alone.
    const struct {
        UINT id;
        int size;
        int expected;
        const wchar_t* text;
    } cases[] = {
        {7, 64, 5, L"seven"}, {7, 6, 5, L"seven"}, {7, 5, 4, L"seve"}, {7, 1, 0, L""},
        {3, 64, 7, L" three "}, {8, 64, 0, L""}, {9, 64, 0, L""},
    };
    for (const auto& c : cases) {
        wchar_t buffer[64];
        // With no zero left in the buffer beforehand, a match shows that the call wrote the
        // terminator itself.
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        EXPECT_EQ(LoadStringW(m_module, c.id, buffer, c.size), c.expected) << c.id << "/" << c.size;
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST_F(StringTable, ZeroSizeGivesAPointerIntoTheTable)
{
    // With size 0 the buffer argument is really the address of a pointer, which receives the
    // table's own text, or null for an unknown id.
    const wchar_t* text = nullptr;
    EXPECT_EQ(LoadStringW(m_module, 3, reinterpret_cast<LPWSTR>(&text), 0), 7);
    EXPECT_EQ(text, kTable[1].text);
    EXPECT_EQ(LoadStringW(m_module, 8, reinterpret_cast<LPWSTR>(&text), 0), 0);
    EXPECT_EQ(text, nullptr);
}

TEST_F(StringTable, OtherModulesAndBadArguments)
{
    wchar_t buffer[8] = L"x";
    EXPECT_EQ(LoadStringW(hvn::win::ModuleOfAddress(reinterpret_cast<const void*>(&GetLastError)), 7, buffer, 8), 0);
    EXPECT_EQ(LoadStringW(m_module, 7, nullptr, 8), 0);
    EXPECT_EQ(LoadStringW(m_module, 7, buffer, -1), 0);
    // TearDown unregisters the same handle again, so a repeated call has to be harmless.
    hvn::win::UnregisterStringTable(m_module);
    EXPECT_EQ(LoadStringW(m_module, 7, buffer, 8), 0);
}
