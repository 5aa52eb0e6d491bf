/*
 * Runs the Windows registry calls and the hvn::win helpers against a registry that is stored as
 * files in a temporary folder. The fixture points the store at a new folder, collects the handles
 * that tests open and closes them at the end. Calling SetRegistryFolder again drops what is
 * loaded, which is how tests force a fresh read from disk. Byte counts follow Windows, two per
 * character, although wchar_t is wider in memory here, so buffers and counts have to be worked out
 * separately. Two tests also fork, to check that processes sharing the store see each other's
 * changes.
 */
#include "platform/win/files/Registry.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"

namespace {

// Gives a test an empty store of its own and cleans up its handles. Tests that need no store, such
// as the one for the upper-case table, use plain TEST instead.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.IsValid());
        folder_ = temp_.Path();
        // The folder is process-wide state, so it has to be set before the test body makes its
        // first registry call.
        hvn::win::SetRegistryFolder(folder_);
    }
    void TearDown() override
    {
        // The result is ignored because the list may hold a null handle from a failed Create or
        // Open, for which RegCloseKey just returns an error.
        for (HKEY k : open_)
            RegCloseKey(k);
        hvn::win::SetRegistryFolder("");
    }

    // Returns a handle that TearDown closes, so the caller must not close it as well. It checks
    // with EXPECT because ASSERT can't be used in a function that returns a value; after a failure
    // the test goes on with a null handle.
    HKEY Create(HKEY root, const wchar_t* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr)
    {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &k, disposition), ERROR_SUCCESS) << path;
        open_.push_back(k);
        return k;
    }
    // Handles are read-only unless the caller asks for more, so a test that writes through one
    // must pass KEY_ALL_ACCESS or similar. TearDown closes these too.
    HKEY Open(HKEY root, const wchar_t* path, REGSAM access = KEY_READ)
    {
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyExW(root, path, 0, access, &k), ERROR_SUCCESS) << path;
        open_.push_back(k);
        return k;
    }

    testsupport::TempFolder temp_{"corvan-reg-"};
    std::string folder_;
    std::vector<HKEY> open_;
};

// Stores the text with its terminator and counts two bytes per character: "hello" gives (5 + 1) *
// 2 = 12, whatever its size in memory. The type can be changed to REG_EXPAND_SZ for the same
// layout.
LONG SetString(HKEY k, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ)
{
    return RegSetValueExW(k, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * 2));
}

// Asks for type and size first, then for the data. Failures come back as marker texts, so a
// comparison in a test shows which step went wrong; a value of any type but REG_SZ also counts as
// missing.
std::wstring GetString(HKEY k, const wchar_t* name)
{
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return L"<missing>";
    // The count is in two-byte characters, so 12 bytes give 6 elements, plus one. The extra zero
    // ends the text even if the value was stored without a terminator.
    std::vector<wchar_t> buf(bytes / 2 + 1, 0);
    if (RegQueryValueExW(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()), &bytes) != ERROR_SUCCESS)
        return L"<failed>";
    return buf.data();
}

// Neither the result nor the type is checked. The start value is one that no test here expects, so
// a query that fails without writing can't pass for a stored number.
DWORD GetDword(HKEY k, const wchar_t* name)
{
    DWORD v = 0xDEADBEEF, bytes = sizeof v;
    RegQueryValueExW(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &bytes);
    return v;
}

TEST_F(Registry, EveryTypeRoundTrips)
{
    HKEY k = Create(HKEY_CURRENT_USER, L"Software\\Corvan\\Types");
    const DWORD dword = 0x12345678;
    const QWORD qword = 0x0123456789ABCDEFull;
    const BYTE blob[] = {1, 2, 0, 255};
    const wchar_t sz[] = L"hello";
    const wchar_t expand[] = L"%HOME%\\x";
    const wchar_t multi[] = L"one\0two\0"; // with the array's own zero: two terminators
    // Holds both sizes because they differ for strings: L"hello" is 6 characters, thus 12 bytes
    // for the API, but sizeof sz in memory. For the binary and number types they are equal. The
    // "custom" row stores just the first three bytes of blob under a type number without a name.
    struct Case {
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD bytes;     // Windows size
        size_t memBytes; // size in memory
    } cases[] = {
        {L"sz", REG_SZ, sz, 12, sizeof sz},
        {L"expand", REG_EXPAND_SZ, expand, 18, sizeof expand},
        {L"multi", REG_MULTI_SZ, multi, 18, sizeof multi},
        {L"dword", REG_DWORD, &dword, 4, 4},
        {L"qword", REG_QWORD, &qword, 8, 8},
        {L"binary", REG_BINARY, blob, 4, 4},
        {L"none", REG_NONE, nullptr, 0, 0},
        {L"custom", 0x4711, blob, 3, 3},
        {L"", REG_SZ, sz, 12, sizeof sz}, // the key's default value
    };
    // All values are written before any is read, so a write that disturbed an earlier value would
    // show.
    for (const Case& c : cases) {
        ASSERT_EQ(RegSetValueExW(k, c.name, 0, c.type, static_cast<const BYTE*>(c.data), c.bytes), ERROR_SUCCESS)
            << c.name;
    }
    for (const Case& c : cases) {
        DWORD type = 0, bytes = 0;
        ASSERT_EQ(RegQueryValueExW(k, c.name, nullptr, &type, nullptr, &bytes), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        // The buffer must be sized by memBytes, not by the count passed in: with bytes = 12 the
        // call fills six whole wchar_t. Filling it with 0xAA keeps leftover zeros from passing as
        // data.
        std::vector<BYTE> buf(c.memBytes + 16, 0xAA);
        bytes = c.bytes;
        ASSERT_EQ(RegQueryValueExW(k, c.name, nullptr, nullptr, buf.data(), &bytes), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(bytes, c.bytes);
        // The REG_NONE row has a null data pointer, which memcmp must not be given even for a
        // length of zero.
        if (c.memBytes) {
            EXPECT_EQ(std::memcmp(buf.data(), c.data, c.memBytes), 0) << c.name;
        }
    }
    // Type only.
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(k, L"qword", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_QWORD));
    // A null name and an empty one mean the same default value; it was written above under L"".
    EXPECT_EQ(GetString(k, nullptr), L"hello");
}

TEST_F(Registry, SmallBufferReportsTheSizeNeeded)
{
    HKEY k = Create(HKEY_CURRENT_USER, L"Sizes");
    ASSERT_EQ(SetString(k, L"s", L"hello"), ERROR_SUCCESS);
    const BYTE blob[] = {9, 8, 7, 6};
    ASSERT_EQ(RegSetValueExW(k, L"b", 0, REG_BINARY, blob, 4), ERROR_SUCCESS);

    wchar_t text[5];
    DWORD bytes = 10; // five characters
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(k, L"s", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes), ERROR_MORE_DATA);
    // The failed call still reports the type and replaces the count of 10 with the 12 that "hello"
    // and its terminator need, so a caller can allocate and try again.
    EXPECT_EQ(bytes, 12u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    BYTE small[3];
    bytes = sizeof small;
    EXPECT_EQ(RegQueryValueExW(k, L"b", nullptr, nullptr, small, &bytes), ERROR_MORE_DATA);
    EXPECT_EQ(bytes, 4u);

    wchar_t name[1];
    DWORD chars = 1; // no room for the terminator of "b"
    // Index 0 is "b" although "s" was written first, because values are listed by name.
    EXPECT_EQ(RegEnumValueW(k, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
}

TEST_F(Registry, UnterminatedStringReadsBackWithinTheBuffer)
{
    HKEY k = Create(HKEY_CURRENT_USER, L"Raw");
    const wchar_t abc[] = {L'a', L'b', L'c'};
    ASSERT_EQ(RegSetValueExW(k, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(abc), 6), ERROR_SUCCESS);
    DWORD bytes = 0;
    ASSERT_EQ(RegQueryValueExW(k, L"v", nullptr, nullptr, nullptr, &bytes), ERROR_SUCCESS);
    // The size is kept as it was set: three characters, 6 bytes, with no terminator counted in.
    EXPECT_EQ(bytes, 6u);

    wchar_t roomy[4] = {L'x', L'x', L'x', L'x'};
    // Eight bytes leave room for a fourth character, so a terminator is written after "abc", yet
    // the count returned stays at the stored 6.
    bytes = 8;
    ASSERT_EQ(RegQueryValueExW(k, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(roomy), &bytes), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(roomy), L"abc");
    EXPECT_EQ(bytes, 6u);

    wchar_t exact[4] = {L'x', L'x', L'x', L'#'};
    bytes = 6; // three characters: no room for a terminator, none written
    ASSERT_EQ(RegQueryValueExW(k, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &bytes), ERROR_SUCCESS);
    // The length is given because this array has no terminator. The '#' in the last element shows
    // that nothing was written past the 6 bytes allowed.
    EXPECT_EQ(std::wstring(exact, 4), L"abc#");
}

// The string helper: strings of either kind with or without their null, and no answer (the
// text left as it was) for anything else.
TEST_F(Registry, StringHelperReadsStringsOnly)
{
    HKEY k = Create(HKEY_CURRENT_USER, L"Software\\Strings");
    ASSERT_EQ(SetString(k, L"plain", L"C:\\Tools"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, L"expand", L"%TEMP%\\x", REG_EXPAND_SZ), ERROR_SUCCESS);
    const wchar_t abc[] = {L'a', L'b', L'c'};
    ASSERT_EQ(RegSetValueExW(k, L"raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(abc), 6), ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(k, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    // The rows reach the key by path, by a path in another case, and by an open handle with a null
    // or empty sub-key. The failing rows cover a number, an absent value, an absent key and
    // another root. Text of type REG_EXPAND_SZ comes back with %TEMP% left as it is.
    const struct {
        HKEY root;
        const wchar_t* subKey;
        const wchar_t* value;
        bool found;
        std::wstring text;
    } cases[] = {
        {HKEY_CURRENT_USER, L"Software\\Strings", L"plain", true, L"C:\\Tools"},
        {HKEY_CURRENT_USER, L"software\\strings", L"EXPAND", true, L"%TEMP%\\x"},
        {HKEY_CURRENT_USER, L"Software\\Strings", L"raw", true, L"abc"},
        {k, nullptr, L"plain", true, L"C:\\Tools"},
        {k, L"", L"raw", true, L"abc"},
        {HKEY_CURRENT_USER, L"Software\\Strings", L"number", false, L"as before"},
        {HKEY_CURRENT_USER, L"Software\\Strings", L"none", false, L"as before"},
        {HKEY_CURRENT_USER, L"Software\\Nothing", L"plain", false, L"as before"},
        {HKEY_LOCAL_MACHINE, L"Software\\Strings", L"plain", false, L"as before"},
    };
    for (const auto& c : cases) {
        // Set again for each row, so that a failed read which cleared or changed the text would be
        // noticed.
        std::wstring text = L"as before";
        EXPECT_EQ(hvn::win::ReadRegistryString(c.root, c.subKey, c.value, text), c.found) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST_F(Registry, MissingKeysValuesAndBadHandles)
{
    // Starts as a non-null value to prove that a failed open sets the handle to null.
    HKEY k = reinterpret_cast<HKEY>(0x1234);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"No\\Such\\Key", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    HKEY real = Create(HKEY_CURRENT_USER, L"Here");
    EXPECT_EQ(RegQueryValueExW(real, L"absent", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(real, L"absent"), ERROR_FILE_NOT_FOUND);
    // The key exists but its default value was never set, which is reported like any other absent
    // value.
    EXPECT_EQ(RegQueryValueExW(real, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);

    // Opened directly and not through the helper, since the test closes it itself and TearDown
    // would close it a second time.
    HKEY closed = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Here", 0, KEY_READ, &closed), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // A handle already closed, a null one, and a number close to the predefined roots that is none
    // of them; every call below must refuse all three in the same way.
    const HKEY bad[] = {closed, nullptr, reinterpret_cast<HKEY>(0x80000010u)};
    for (HKEY b : bad) {
        EXPECT_EQ(RegCloseKey(b), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExW(b, L"x", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(SetString(b, L"x", L"y"), ERROR_INVALID_HANDLE);
        HKEY sub = nullptr;
        EXPECT_EQ(RegOpenKeyExW(b, L"Here", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
    }
    // Closing a predefined root succeeds and leaves it usable: the open below fails for its path,
    // not for its handle.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    HKEY sub = nullptr;
    // A leading backslash is a bad path, whereas a trailing one is accepted, as the test of
    // dispositions shows.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\Here", 0, KEY_READ, &sub), ERROR_BAD_PATHNAME);
}

TEST_F(Registry, CreateMakesEveryLevelAndReportsDisposition)
{
    DWORD disposition = 0;
    Create(HKEY_CURRENT_USER, L"software\\Company\\Product\\1.0", KEY_WRITE, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // Same key in another case and with a trailing backslash, so it must be found and not made
    // anew.
    Create(HKEY_CURRENT_USER, L"SOFTWARE\\company\\product\\1.0\\", KEY_WRITE, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    HKEY mid = Open(HKEY_CURRENT_USER, L"software\\Company", KEY_ALL_ACCESS);
    HKEY leaf = Open(mid, L"Product\\1.0");
    EXPECT_NE(leaf, nullptr);
    // Product exists already and only 2.0 is made; the disposition speaks of the last level of the
    // path.
    Create(mid, L"Product\\2.0", KEY_WRITE, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirSpelling)
{
    HKEY k = Create(HKEY_CURRENT_USER, L"Software\\MyCo");
    ASSERT_EQ(SetString(k, L"Window Pos", L"1"), ERROR_SUCCESS);
    HKEY again = Open(HKEY_CURRENT_USER, L"SOFTWARE\\myco", KEY_ALL_ACCESS);
    EXPECT_EQ(GetString(again, L"WINDOW POS"), L"1");
    // Replaces the data of the existing value instead of adding a second one, and leaves the name
    // as first spelled, which the enumeration at the end confirms.
    ASSERT_EQ(SetString(again, L"window pos", L"2"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, L"Window Pos"), L"2");
    // Non-ASCII letters compare without case too.
    ASSERT_EQ(SetString(k, L"Größe É", L"3"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, L"GRÖßE é"), L"3");

    wchar_t name[64];
    DWORD chars = 64;
    ASSERT_EQ(RegEnumKeyExW(HKEY_CURRENT_USER, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(name), L"Software");
    // The length returned leaves out the terminator, though the 64 passed in has to include room
    // for it.
    EXPECT_EQ(chars, 8u);
    chars = 64;
    // Index 1, because the other value, starting with G, sorts before "Window Pos".
    ASSERT_EQ(RegEnumValueW(k, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(name), L"Window Pos"); // the first writer's spelling
}

// Checks the mapping behind the caseless names, without a store. A fixed offset would not do: 0xE9
// drops by 0x20 to 0xC9, 0xF7 in the same range stays, and 0xFF goes up to 0x178. Characters that
// are upper case already, or have no case, map to themselves.
TEST(RegistryNames, UpperCaseTable)
{
    const struct {
        wchar_t in, out;
    } cases[] = {
        {L'a', L'A'},       {L'Z', L'Z'},       {L'1', L'1'},       {0xE9, 0xC9},   {0xF7, 0xF7},   {0xFF, 0x178},
        {0x178, 0x178},     {0x101, 0x100},     {0x131, 0x131},     {0x13A, 0x139}, {0x14B, 0x14A}, {0x17A, 0x179},
        {0x3C2, 0x3A3},     {0x3AC, 0x386},     {0x44F, 0x42F},     {0x451, 0x401}, {0xFF41, 0xFF21},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(hvn::win::NameUpcase(c.in)), static_cast<uint32_t>(c.out)) << std::hex << static_cast<uint32_t>(c.in);
}

TEST_F(Registry, EnumerationAndKeyInformation)
{
    HKEY k = Create(HKEY_CURRENT_USER, L"Enum");
    // Created out of order and in mixed case. The expected list is sorted without regard to case;
    // by plain character codes "beta" would come last.
    for (const wchar_t* sub : {L"beta", L"Alpha", L"Gamma-long-name"})
        Create(k, sub);
    ASSERT_EQ(SetString(k, L"a", L"12345"), ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(k, L"longer name", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_SUCCESS);

    std::vector<std::wstring> keys;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // The count is both input and output, so it must be reset to the buffer size on each pass;
        // otherwise the length of the last name would limit the next one.
        DWORD chars = 256;
        const LONG r = RegEnumKeyExW(k, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        keys.emplace_back(name, chars);
    }
    EXPECT_EQ(keys, (std::vector<std::wstring> {L"Alpha", L"beta", L"Gamma-long-name"}));
    wchar_t shortName[5];
    DWORD chars = 5;
    EXPECT_EQ(RegEnumKeyExW(k, 2, shortName, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // Index 3 is past the three keys, and that is reported instead of the buffer being too short.
    EXPECT_EQ(RegEnumKeyW(k, 3, shortName, 5), ERROR_NO_MORE_ITEMS);

    DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName, &maxData,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // Name lengths are in characters without terminator: 15 for "Gamma-long-name", 11 for "longer
    // name". The largest data is in bytes with terminator, (5 + 1) * 2 = 12 for "12345", which
    // beats the 4 of the number.
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSub, 15u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 11u);
    EXPECT_EQ(maxData, 12u);

    wchar_t name[32];
    chars = 32;
    DWORD type = 0, bytes = 0;
    // With a null data pointer the call still gives type and size, so the caller learns what to
    // allocate.
    ASSERT_EQ(RegEnumValueW(k, 0, name, &chars, nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(name), L"a");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(bytes, 12u);
    chars = 32;
    EXPECT_EQ(RegEnumValueW(k, 2, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, DeleteKeyRefusesSubkeysDeleteTreeRemovesAll)
{
    HKEY root = Create(HKEY_CURRENT_USER, L"Del");
    HKEY child = Create(root, L"Parent\\Child");
    ASSERT_EQ(SetString(child, L"v", L"x"), ERROR_SUCCESS);

    // Parent still has Child, and the plain delete takes only keys without sub-keys. The tree
    // delete below removes both.
    EXPECT_EQ(RegDeleteKeyW(root, L"Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(root, L"Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(root, L"Missing"), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegDeleteTreeW(root, L"PARENT"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(root, L"Parent", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    // A handle to a deleted key reports it.
    EXPECT_EQ(RegQueryValueExW(child, L"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);

    Create(root, L"Leaf");
    EXPECT_EQ(RegDeleteKeyW(root, L"leaf"), ERROR_SUCCESS);

    // Without a sub-key the tree call empties the key and keeps it.
    Create(root, L"A\\B");
    ASSERT_EQ(SetString(root, L"v", L"x"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(root, nullptr), ERROR_SUCCESS);
    // Preset to 9 so that the zeros checked below must come from the call.
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys + values, 0u);
    // Opening the key by path proves that it was emptied but not removed.
    Open(HKEY_CURRENT_USER, L"Del");
}

TEST_F(Registry, EmptySubKeyOpensTheSameKey)
{
    HKEY k = Create(HKEY_CURRENT_USER, L"Same");
    for (const wchar_t* sub : {static_cast<const wchar_t*>(nullptr), L""}) {
        HKEY copy = Open(k, sub, KEY_ALL_ACCESS);
        // RegOpenKeyExW hands out a separate handle to the same key, which has to be closed on its
        // own. RegOpenKeyW, further down, returns the handle it was given.
        EXPECT_NE(copy, k);
        ASSERT_EQ(SetString(copy, L"v", L"via copy"), ERROR_SUCCESS);
        EXPECT_EQ(GetString(k, L"v"), L"via copy");
    }
    HKEY plain = nullptr;
    EXPECT_EQ(RegOpenKeyW(k, L"", &plain), ERROR_SUCCESS);
    // Not added to open_, since it equals k, which is there already; adding it would close the
    // same handle twice. The next open returns a handle of its own and is added.
    EXPECT_EQ(plain, k);
    EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, L"Same", &plain), ERROR_SUCCESS);
    open_.push_back(plain);
    EXPECT_EQ(GetString(plain, L"v"), L"via copy");
}

// Rights belong to the handle and not to the key: three handles to one key are opened with
// different access, and each is held to what it asked for.
TEST_F(Registry, HandlesKeepTheirAccessRights)
{
    HKEY writable = Create(HKEY_CURRENT_USER, L"Rights");
    ASSERT_EQ(SetString(writable, L"v", L"1"), ERROR_SUCCESS);

    HKEY reader = Open(HKEY_CURRENT_USER, L"Rights", KEY_READ);
    EXPECT_EQ(SetString(reader, L"v", L"2"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(reader, L"v"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(reader, L"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetString(reader, L"v"), L"1");

    // The key exists, so this merely opens it, with write access alone; even a query for existence
    // is then refused.
    HKEY writer = Create(HKEY_CURRENT_USER, L"Rights", KEY_WRITE);
    EXPECT_EQ(RegQueryValueExW(writer, L"v", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetString(writer, L"v", L"3"), ERROR_SUCCESS);
    // The older read handle sees the new data, so handles share the key's content.
    EXPECT_EQ(GetString(reader, L"v"), L"3");
}

TEST_F(Registry, TreesPersistAndStaySeparate)
{
    // Used as both name and data: space, percent sign, backslash, line break and characters beyond
    // ASCII must all survive being written to a text file and read back.
    const wchar_t odd[] = L"with space, 100% \\ back\nslash\x00e9\x4e2d\x1f600";
    {
        HKEY cu = Create(HKEY_CURRENT_USER, L"Software\\Persist");
        ASSERT_EQ(SetString(cu, odd, odd), ERROR_SUCCESS);
        const wchar_t multi[] = L"a\0\0b\0";
        // Twelve bytes are six characters: a, two nulls, b, a null and the array's own null. The
        // empty string in the middle must not cut the value short.
        ASSERT_EQ(RegSetValueExW(cu, L"multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), 12),
                  ERROR_SUCCESS);
        const DWORD n = 42;
        HKEY lm = Create(HKEY_LOCAL_MACHINE, L"Software\\Persist");
        ASSERT_EQ(RegSetValueExW(lm, L"n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4), ERROR_SUCCESS);
        Create(HKEY_CLASSES_ROOT, L"Empty\\Key");
    }
    hvn::win::SetRegistryFolder(folder_); // forgets what was loaded
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/HKEY_CURRENT_USER.reg"));

    HKEY cu = Open(HKEY_CURRENT_USER, L"Software\\Persist");
    EXPECT_EQ(GetString(cu, odd), odd);
    wchar_t multi[6] = {};
    DWORD bytes = 12;
    ASSERT_EQ(RegQueryValueExW(cu, L"multi", nullptr, nullptr, reinterpret_cast<BYTE*>(multi), &bytes), ERROR_SUCCESS);
    // Compared with an explicit length, because a plain string comparison would stop at the first
    // null.
    EXPECT_EQ(std::wstring(multi, 6), std::wstring(L"a\0\0b\0\0", 6));
    EXPECT_EQ(GetDword(Open(HKEY_LOCAL_MACHINE, L"Software\\Persist"), L"n"), 42u);
    // The value was written to the user's tree only, so finding it here would mean that the trees
    // had been mixed.
    EXPECT_EQ(GetString(Open(HKEY_LOCAL_MACHINE, L"Software\\Persist"), odd), L"<missing>");
    Open(HKEY_CLASSES_ROOT, L"Empty\\Key");
    HKEY none = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, L"Software", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, CorruptFilesAreReadWithoutHarm)
{
    const std::string file = folder_ + "/HKEY_CURRENT_USER.reg";
    // Builds a path of 601 levels, 600 from the loop and one more at the end, which must be
    // dropped as too deep.
    std::string deep = "K =";
    for (int i = 0; i < 600; ++i)
        deep += "d\\";
    deep += "d\n";
    std::string text = "corvan-registry 1 zz\n\x01\x02\xff\xfe garbage";
    // Added by itself because a null inside the literal would end the text there.
    text += '\0';
    // K lines name a key, and V lines give a type, a name and data for it. Values after the bad
    // path belong to no key. Under Good, only "v" is well formed: 2a000000 is 42 with the low byte
    // first, and its line may end in a carriage return. The escape %41; stands for A, so the next
    // key is SubA, whose value is an x and a null. The last line has no line break and still
    // counts.
    text += "\nK =bad\\\\path\nV 1 =lost =x\n"
            "V 4 =orphan =00\n" + deep +
            "K =Good\n"
            "V 99999999999 =big =00\n"
            "V 1 =escape =%zz;\n"
            "V 1 =open =%41\n"
            "V 3 =odd =abc\n"
            "V 3 =nothex =zz\n"
            "V 4 =too many =00 00\n"
            "V 4 =v =2a000000\r\n"
            "K =Good\\Sub%41;\n"
            "V 1 =s =x%0;\n"
            "K =trunc";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the next call reads it.
    std::ofstream(file, std::ios::binary) << text;

    HKEY good = Open(HKEY_CURRENT_USER, L"Good", KEY_ALL_ACCESS);
    EXPECT_EQ(GetDword(good, L"v"), 42u);
    for (const wchar_t* bad : {L"big", L"escape", L"open", L"odd", L"nothex", L"too many"})
        EXPECT_EQ(RegQueryValueExW(good, bad, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND) << bad;
    EXPECT_EQ(GetString(Open(good, L"SubA"), L"s"), L"x");
    DWORD subKeys = 0, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Zero values on the root show that "lost" and "orphan" were not attached to it for want of a
    // valid key.
    EXPECT_EQ(values, 0u);
    EXPECT_EQ(subKeys, 2u); // Good and trunc; the bad and the too deep paths made nothing

    // A change rewrites the file in good order.
    ASSERT_EQ(SetString(good, L"after", L"ok"), ERROR_SUCCESS);
    hvn::win::SetRegistryFolder(folder_);
    EXPECT_EQ(GetString(Open(HKEY_CURRENT_USER, L"Good"), L"after"), L"ok");

    // Random mixtures of valid and broken fragments.
    const char* fragments[] = {"K =", "V ", "1 ", "4 ", "=", "%", ";", "41", "\\", "\n", " ", "\r", "zz", "\xff", "%ffffffff;"};
    // A fixed seed repeats the same 200 files on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // Odd rounds start with a well-formed first line and even rounds with none, so both ways
        // into the reader get the broken fragments.
        std::string junk = round % 2 ? "corvan-registry 1 0123456789abcdef\n" : "";
        for (int i = 0; i < 60; ++i)
            junk += fragments[rng() % std::size(fragments)];
        std::ofstream(file, std::ios::binary | std::ios::trunc) << junk;
        hvn::win::SetRegistryFolder(folder_);
        DWORD count = 0;
        // The content is random, so only success is required and the number of keys found is not
        // checked.
        EXPECT_EQ(RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
}

// Two processes write to the same key at once, each under names of its own, so a lost update shows
// up as a count that is too low at the end.
TEST_F(Registry, ParallelProcessesLoseNoUpdate)
{
    constexpr int kEach = 30;
    // Opened before the fork, so parent and child each carry on with their own copy of the same
    // handle.
    HKEY shared = Create(HKEY_CURRENT_USER, L"Shared");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const wchar_t* who = child == 0 ? L"child" : L"parent";
    bool ok = true;
    // A pass writes one value and one sub-key. After the first failure ok stays false and the
    // remaining calls are skipped; own is then null, and closing it has no effect.
    for (int i = 0; i < kEach; ++i) {
        const std::wstring name = std::wstring(who) + std::to_wstring(i);
        const DWORD v = static_cast<DWORD>(i);
        ok = ok && RegSetValueExW(shared, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) ==
                       ERROR_SUCCESS;
        HKEY own = nullptr;
        ok = ok && RegCreateKeyExW(shared, (std::wstring(who) + L"\\" + name).c_str(), 0, nullptr, 0, KEY_WRITE,
                                   nullptr, &own, nullptr) == ERROR_SUCCESS;
        RegCloseKey(own);
    }
    // The child must leave through _exit: returning would run TearDown and the rest of the tests a
    // second time. Its exit code is how the parent learns of a failure.
    if (child == 0)
        ::_exit(ok ? 0 : 1);
    int status = 0;
    // Waiting first makes sure that all the child's writes are done before anything is counted.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ok);

    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // Thirty values from each process, 60 in all. The sub-keys are counted per process below, and
    // value 7 is sampled to check data as well as number.
    EXPECT_EQ(values, 2u * kEach);
    for (const wchar_t* w : {L"child", L"parent"}) {
        HKEY sub = Open(shared, w);
        DWORD subKeys = 0;
        ASSERT_EQ(RegQueryInfoKeyW(sub, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(subKeys, static_cast<DWORD>(kEach)) << w;
        EXPECT_EQ(GetDword(shared, (std::wstring(w) + L"7").c_str()), 7u);
    }
}

} // namespace

namespace {

TEST_F(Registry, ClassesRootMergesUserOverMachine)
{
    // The same extension is registered in both trees, in different case, while .obj exists in the
    // machine's tree alone. That tells the precedence of the user's entry apart from the fallback
    // to the machine's.
    ASSERT_EQ(SetString(Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.stl"), L"", L"Machine.Type"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.obj"), L"", L"Machine.Obj"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(Create(HKEY_CURRENT_USER, L"Software\\classes\\.STL"), L"", L"User.Type"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(Open(HKEY_CLASSES_ROOT, L".stl"), L""), L"User.Type");
    EXPECT_EQ(GetString(Open(HKEY_CLASSES_ROOT, L".obj"), L""), L"Machine.Obj");
    // A change through the merged view lands where the key was found.
    ASSERT_EQ(SetString(Open(HKEY_CLASSES_ROOT, L".obj", KEY_ALL_ACCESS), L"", L"Changed"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.obj"), L""), L"Changed");
    // Keys of neither tree live in the classes root's own.
    Create(HKEY_CLASSES_ROOT, L"CLSID\\{X}");
    HKEY none = nullptr;
    // Creating through the merged view must not have added the key to the machine's classes, yet
    // the next line has to find it through the view.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\CLSID", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
    Open(HKEY_CLASSES_ROOT, L"CLSID\\{X}");
}

TEST_F(Registry, ADeniedTreeRefusesEveryChangeAndStillReads)
{
    ASSERT_EQ(SetString(Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corvan"), L"v", L"kept"), ERROR_SUCCESS);
    // Set after the value is written, as the denial would refuse that as well.
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, true);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corvan", 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corvan"), ERROR_ACCESS_DENIED);
    const wchar_t text[] = L"x";
    // The root handle was not opened with any access of its own, so here the denial has to act on
    // the write itself. Four bytes are "x" and its terminator.
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetString(Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corvan"), L"v"), L"kept");
    // The user's tree is not touched by it.
    Create(HKEY_CURRENT_USER, L"SOFTWARE\\Corvan");
    // Lifted again so that the path refused above can now be created. TearDown makes no such call,
    // so the test has to do this itself.
    hvn::win::SetRegistryWriteDenied(HKEY_LOCAL_MACHINE, false);
    Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\New");
}

} // namespace

TEST_F(Registry, TheChangeCountGrowsWithChangesNotWithReads)
{
    HKEY k = Create(HKEY_CURRENT_USER, L"Software\\Corvan\\Counted");
    ASSERT_EQ(SetString(k, L"Folder", L"/opt/a"), ERROR_SUCCESS);
    // Taken after the key and value are made, so that only what follows is measured.
    const uint64_t start = hvn::win::RegistryChangeCount();
    std::wstring text;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(hvn::win::ReadRegistryString(HKEY_CURRENT_USER, L"Software\\Corvan\\Counted", L"Folder", text));
    EXPECT_EQ(hvn::win::RegistryChangeCount(), start) << "reads change nothing";
    ASSERT_EQ(SetString(k, L"Folder", L"/opt/b"), ERROR_SUCCESS);
    const uint64_t afterOwn = hvn::win::RegistryChangeCount();
    // Only growth is checked, so nothing here depends on how far one write moves the count.
    EXPECT_GT(afterOwn, start);

    // Another process's change counts once this process has read the store again.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(SetString(k, L"Folder", L"/opt/c") == ERROR_SUCCESS ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // This read has to come before the count is compared, because it is what makes the parent
    // notice the child's write.
    ASSERT_TRUE(hvn::win::ReadRegistryString(HKEY_CURRENT_USER, L"Software\\Corvan\\Counted", L"Folder", text));
    EXPECT_EQ(text, L"/opt/c");
    EXPECT_GT(hvn::win::RegistryChangeCount(), afterOwn);
}
