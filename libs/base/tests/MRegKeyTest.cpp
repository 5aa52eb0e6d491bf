/*
 * Checks the registry wrappers: MRegKey, the application-key classes MSoftKey and MSoftKeyCU, and
 * the static helpers in CRegUtils. An MRegKey stands for a root and a path and touches the
 * registry on use: reads open existing keys, writes create what is lacking. Failed calls return
 * false and leave a code in GetLastError. The fixture's TestRoot is set up anew for each test,
 * while the names set by MSoftKey::Init are static and outlast the test that sets them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestRoots.h"
#include "base/settings/MRegKey.h"

namespace {

class MRegKeyTest : public ::testing::Test {
protected:
    TestRoot root;
};

// Uses the plain registry call, which opens but never creates, so asking does not alter what is
// being checked.
bool KeyExists(HKEY rootKey, const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyW(rootKey, path, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class SoftKeyProbe : public MSoftKey {
public:
    using MSoftKey::_GetSubKeyName;
    using MSoftKey::_ProductNameFromPath;
    SoftKeyProbe() : MSoftKey(L"Settings", HKEY_CURRENT_USER) {}
};

} // namespace

TEST_F(MRegKeyTest, ReadersNeverCreateWritersCreateTheChain)
{
    // The root handle alone, without a path, serves as parent for the keys below.
    MRegKey parent(HKEY_CURRENT_USER, 0);
    MRegKey key(L"Test\\A\\B", parent);
    std::wstring value;
    EXPECT_FALSE(key.GetRegStr(L"x", value));
    EXPECT_EQ(key.GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Test\\A"));

    // A child of the missing key: one write creates parent and child.
    MRegKey child(L"C", key);
    EXPECT_TRUE(child.SetRegStr(L"x", L"hello"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Test\\A\\B\\C"));
    EXPECT_TRUE(child.GetRegStr(L"x", value));
    EXPECT_EQ(value, L"hello");

    HKEY r;
    std::wstring path;
    // Returns the root and the full path joined through all parents, not just the child's own
    // name.
    child.GetParams(r, path);
    EXPECT_EQ(r, HKEY_CURRENT_USER);
    EXPECT_EQ(path, L"Test\\A\\B\\C");
}

TEST_F(MRegKeyTest, NumbersAsDecimalText)
{
    // The parent is a temporary that dies at the end of this statement, so the key must work
    // without it from here on.
    MRegKey key(L"Numbers", MRegKey(HKEY_CURRENT_USER, 0));
    ASSERT_TRUE(key.SetRegInt(L"n", -5));
    std::wstring text;
    EXPECT_TRUE(key.GetRegStr(L"n", text));
    EXPECT_EQ(text, L"-5");
    int n = 0;
    EXPECT_TRUE(key.GetRegInt(L"n", n));
    EXPECT_EQ(n, -5);
    ULONG u = 0;
    // 4000000000 does not fit a signed 32-bit integer, so unsigned numbers need their own
    // conversion to and from text.
    EXPECT_TRUE(key.SetRegULong(L"u", 4000000000u));
    EXPECT_TRUE(key.GetRegULong(L"u", u));
    EXPECT_EQ(u, 4000000000u);

    // The whole text must be a number in range. Trailing letters, an empty text, no digits, a
    // value beyond 32 bits and a trailing blank all fail, and the output keeps its 77.
    for (const wchar_t* bad : {L"12ab", L"", L"abc", L"99999999999", L"1 "}) {
        key.SetRegStr(L"bad", bad);
        int out = 77;
        EXPECT_FALSE(key.GetRegInt(L"bad", out)) << bad;
        EXPECT_EQ(out, 77);
        EXPECT_EQ(key.GetLastError(), E_FAIL);
        // The D variant returns the given default where the plain reader fails.
        EXPECT_EQ(key.GetRegIntD(L"bad", 3), 3);
    }
    // A DWORD is not read as text, nor text as a DWORD.
    key.SetRegDWORD(L"d", 9);
    EXPECT_FALSE(key.GetRegStr(L"d", text));
    EXPECT_EQ(key.GetLastError(), E_FAIL);
    DWORD d = 0;
    EXPECT_FALSE(key.GetRegDWORD(L"n", d));
    EXPECT_EQ(key.GetLastError(), E_FAIL);
    EXPECT_EQ(key.GetRegDWORDD(L"d", 0), 9u);
}

TEST_F(MRegKeyTest, StructSizeMustMatch)
{
    MRegKey key(L"Structs", MRegKey(HKEY_CURRENT_USER, 0));
    const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(key.SetRegStruct(L"s", data, 8));
    BYTE buf[9];
    std::memset(buf, 0xAA, sizeof(buf));
    // Eight bytes are stored and nine requested, so the read is refused before the buffer is
    // touched, as its first byte shows.
    EXPECT_FALSE(key.GetRegStruct(L"s", buf, 9));
    EXPECT_EQ(key.GetLastError(), E_UNEXPECTED);
    EXPECT_EQ(buf[0], 0xAA);
    // With a null buffer the call only confirms that a value of this size exists.
    EXPECT_TRUE(key.GetRegStruct(L"s", nullptr, 8));
    EXPECT_TRUE(key.GetRegStruct(L"s", buf, 8));
    EXPECT_EQ(0, std::memcmp(buf, data, 8));

    BYTE* raw = nullptr;
    DWORD size = 0;
    // The buffer comes from new[], and the caller must release it with delete[].
    EXPECT_TRUE(key.GetRegBinary(L"s", raw, size));
    EXPECT_EQ(size, 8u);
    delete[] raw;
    EXPECT_FALSE(key.GetRegBinary(L"missing", raw, size));
    // Failure resets the pointer. It still held the address freed above, so this keeps a caller
    // from freeing it twice.
    EXPECT_EQ(raw, nullptr);
}

TEST_F(MRegKeyTest, CaseOnlyUpdateWritesNothing)
{
    MRegKey key(L"Upd", MRegKey(HKEY_CURRENT_USER, 0));
    ASSERT_TRUE(key.SetRegStr(L"v", L"Hello"));
    // The comparison ignores case, so "HELLO" counts as unchanged and the stored spelling
    // survives.
    EXPECT_TRUE(key.UpdRegStr(L"v", L"HELLO"));
    std::wstring value;
    key.GetRegStr(L"v", value);
    EXPECT_EQ(value, L"Hello");
    EXPECT_TRUE(key.UpdRegStr(L"v", L"World"));
    key.GetRegStr(L"v", value);
    EXPECT_EQ(value, L"World");
    // In the E variant an empty text deletes the value instead of storing an empty one.
    EXPECT_TRUE(key.UpdRegStrE(L"v", L""));
    EXPECT_FALSE(key.GetRegStr(L"v", value));
    EXPECT_TRUE(key.DeleteValue(L"v")); // already gone: still success
}

TEST_F(MRegKeyTest, RecursiveDeleteRefusesVitalClassKeys)
{
    MRegKey classes(HKEY_CLASSES_ROOT, 0);
    MRegKey clsid(L"CLSID\\{X}", classes);
    ASSERT_TRUE(clsid.SetRegStr(nullptr, L"x"));
    // The refusal ignores case: "clsid" is caught although the key was created as "CLSID". The
    // same name under HKEY_CURRENT_USER below is an ordinary key and may go.
    EXPECT_FALSE(classes.DeleteSubKey(L"clsid"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\{X}"));

    MRegKey user(HKEY_CURRENT_USER, 0);
    MRegKey deep(L"clsid\\a\\b", user);
    MRegKey sibling(L"clsid\\c", user);
    ASSERT_TRUE(deep.SetRegStr(L"v", L"1"));
    ASSERT_TRUE(sibling.SetRegDWORD(L"v", 1));
    // Assigning an empty key detaches deep from its path before the tree is deleted.
    deep = MRegKey();
    EXPECT_TRUE(user.DeleteSubKey(L"clsid"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"clsid"));
    // An empty name is refused; in the registry it would mean the key itself.
    EXPECT_FALSE(user.DeleteSubKey(L""));
}

TEST_F(MRegKeyTest, SubKeyEnumeration)
{
    MRegKey parent(L"Enum", MRegKey(HKEY_CURRENT_USER, 0));
    for (const wchar_t* name : {L"one", L"two", L"three"})
        MRegKey(name, parent).Create();
    std::vector<std::wstring> names;
    parent.GetSubKeyNames(names);
    // Only the count is checked, so the test does not depend on the order of enumeration.
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(MRegKeyTest, SoftKeyPath)
{
    // The folder and the last extension are removed and inner dots stay. Both kinds of slash count
    // as separators, and a name without an extension is kept whole.
    EXPECT_EQ(SoftKeyProbe::_ProductNameFromPath(L"C:\\bin\\Corvan.test.exe"), L"Corvan.test");
    EXPECT_EQ(SoftKeyProbe::_ProductNameFromPath(L"/opt/bin/corvan"), L"corvan");

    // With null arguments the company falls back to a default and the product name is filled in
    // too. Only the version is given.
    MSoftKey::Init(nullptr, L"2.0", nullptr);
    EXPECT_EQ(MSoftKey::m_CompanyName, L"!TestCompany");
    EXPECT_FALSE(MSoftKey::m_ProductName.empty());
    SoftKeyProbe probe;
    EXPECT_EQ(probe._GetSubKeyName(), L"software\\!TestCompany\\" + MSoftKey::m_ProductName + L"\\2.0\\Settings");

    MSoftKeyCU key(L"Window");
    ASSERT_TRUE(key.SetRegDWORD(L"w", 3));
    std::wstring expected = L"software\\!TestCompany\\" + MSoftKey::m_ProductName + L"\\2.0\\Window";
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, expected.c_str()));
    MSoftKeyCU copy(key);
    EXPECT_EQ(copy.GetRegDWORDD(L"w", 0), 3u);

    MSoftKey::Init(L"Prod", nullptr, L"Co");
    SoftKeyProbe noVersion;
    // Without a version that level is left out of the path, with no empty part between two
    // separators.
    EXPECT_EQ(noVersion._GetSubKeyName(), L"software\\Co\\Prod\\Settings");
}

TEST_F(MRegKeyTest, RegUtils)
{
    EXPECT_EQ(CRegUtils::GetRegKeySize(L"Utils", L"missing"), -1);
    EXPECT_TRUE(CRegUtils::SaveRegKey(L"Utils", L"text", std::wstring(L"abc")));
    // The size is in bytes and counts the terminator: (3 + 1) * 2 = 8. A missing value gives -1,
    // as above.
    EXPECT_EQ(CRegUtils::GetRegKeySize(L"Utils", L"text"), 8);
    std::wstring text;
    EXPECT_TRUE(CRegUtils::LoadRegKey(L"Utils", L"text", text));
    EXPECT_EQ(text, L"abc");

    // 259 characters and the terminator make 260, the longest text that loads. One more can still
    // be saved but is refused on loading.
    EXPECT_TRUE(CRegUtils::SaveRegKey(L"Utils", L"long", std::wstring(259, L'x')));
    EXPECT_TRUE(CRegUtils::LoadRegKey(L"Utils", L"long", text));
    EXPECT_EQ(text.size(), 259u);
    EXPECT_TRUE(CRegUtils::SaveRegKey(L"Utils", L"long", std::wstring(260, L'x')));
    EXPECT_FALSE(CRegUtils::LoadRegKey(L"Utils", L"long", text));

    const int data[2] = {7, 9};
    EXPECT_TRUE(CRegUtils::SaveRegKey(L"Utils", L"bin", data, sizeof(data)));
    int back[2] = {};
    EXPECT_TRUE(CRegUtils::LoadRegKey(L"Utils", L"bin", back, sizeof(back)));
    EXPECT_EQ(back[1], 9);
    char small[4];
    // Eight bytes are stored and only four fit, so the load fails instead of cutting the data
    // short.
    EXPECT_FALSE(CRegUtils::LoadRegKey(L"Utils", L"bin", small, sizeof(small)));
    char utf16[8] = {};
    // The buffer overload does not check for text and copies the raw UTF-16 bytes, so the low byte
    // of "a" comes first and then a zero.
    EXPECT_TRUE(CRegUtils::LoadRegKey(L"Utils", L"text", utf16, sizeof(utf16)));
    EXPECT_EQ(utf16[0], 'a');
    EXPECT_EQ(utf16[1], 0);
}
