/*
 * Checks the shell namespace, file information, shell allocator and STRRET conversion against real
 * files in a temporary folder. The fixture lets ShellFixture make that folder the desktop, then
 * fills it; the tests turn paths into item lists with Parse, or build damaged ones with Raw, and
 * put them to the desktop folder and the shell functions. Item lists are owned by the test that
 * obtained them and go back through CoTaskMemFree, while folders and enumerators are released. The
 * allocator and text tests at the end need no files and run without the fixture.
 */
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/ShellFixture.h"
#include "platform/win/CodePage.h"
#include "platform/win/shell/ShellFileInfo.h"
#include "platform/win/shell/ShellNamespace.h"

namespace {

// A namespace whose desktop is a private folder: folders A, b (with b/deep), files x.stl,
// Y.STL and a hidden one.
class ShellNamespace : public testsupport::ShellFixture {
protected:
    void SetUp() override
    {
        // The base part comes first: it points the namespace at the temporary folder and obtains
        // the desktop folder that the tests use.
        ShellFixture::SetUp();
        std::filesystem::create_directories(temp.File("A"));
        std::filesystem::create_directories(temp.File("b/deep"));
        temp.Write("x.stl", "solid");
        temp.Write("Y.STL", "solid");
        temp.Write(".hidden", "");
    }
    // Returns the names in the order the enumerator gives them, without sorting, so the tests
    // check that order too. An answer other than S_OK, such as S_FALSE for no items, gives an
    // empty vector and the enumerator is not touched.
    std::vector<std::wstring> Names(IShellFolder* folder, DWORD flags)
    {
        std::vector<std::wstring> out;
        IEnumIDList* items = nullptr;
        if (folder->EnumObjects(nullptr, flags, &items) != S_OK)
            return out;
        LPITEMIDLIST item = nullptr;
        ULONG fetched = 0;
        // Items are asked for one at a time, and Next returns S_OK only when it delivers the full
        // number asked for. Each item belongs to the caller and is freed once its name is taken.
        while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) {
            out.push_back(Name(folder, item, SHGDN_INFOLDER));
            CoTaskMemFree(item);
        }
        items->Release();
        return out;
    }
    static std::wstring Name(IShellFolder* folder, LPCITEMIDLIST item, DWORD flags)
    {
        STRRET text{};
        wchar_t buffer[260] = {0};
        if (folder->GetDisplayNameOf(item, flags, &text) != S_OK ||
            StrRetToBufW(&text, item, buffer, 260) != S_OK)
            return L"<none>";
        return buffer;
    }
};

TEST_F(ShellNamespace, EnumerationSeparatesFoldersFromFilesAndHidesDotNamesUnlessAsked)
{
    using V = std::vector<std::wstring>;
    EXPECT_EQ(Names(desktop, SHCONTF_FOLDERS), (V{L"A", L"b"}));
    // The order is by character code: 'Y' (0x59) comes before 'x' (0x78). CompareIDs, tested
    // below, ignores case and puts x.stl before Y.STL.
    EXPECT_EQ(Names(desktop, SHCONTF_NONFOLDERS), (V{L"Y.STL", L"x.stl"}));
    EXPECT_EQ(Names(desktop, SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN), (V{L".hidden", L"Y.STL", L"x.stl"}));
    IShellFolder* b = nullptr;
    LPITEMIDLIST bList = Parse("b");
    ASSERT_NE(bList, nullptr);
    ASSERT_EQ(desktop->BindToObject(bList, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&b)), S_OK);
    // Just the direct children are listed, named relative to the folder: "deep", not "b/deep".
    EXPECT_EQ(Names(b, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS), (V{L"deep"}));
    b->Release();
    CoTaskMemFree(bList);
}

TEST_F(ShellNamespace, PathsBecomeListsAndBack)
{
    // The given forms cover a trailing slash, backslashes, and paths relative to the desktop.
    // Whatever the form, the path read back is absolute and has no slash at the end.
    struct Case {
        std::string given;
        std::string path; // "" when parsing fails
    } cases[] = {
        {temp.File("b/deep"), temp.File("b/deep")},
        {temp.File("b/deep") + "/", temp.File("b/deep")},
        {"b\\deep\\", temp.File("b/deep")},
        {temp.File("x.stl"), temp.File("x.stl")},
        {temp.Path(), temp.Path()},
        // Outside the desktop's folder: still named, through the anchor at the top.
        {"/tmp", "/tmp"},
        {temp.File("missing"), ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        LPITEMIDLIST list = Parse(c.given);
        if (c.path.empty()) {
            EXPECT_EQ(list, nullptr) << c.given;
            continue;
        }
        ASSERT_NE(list, nullptr) << c.given;
        EXPECT_EQ(PathOf(list), c.path) << c.given;
        // The parsing name is the full path even when the list is several levels deep below the
        // desktop.
        EXPECT_EQ(Name(desktop, list, SHGDN_FORPARSING), hvn::win::Utf8ToWide(c.path)) << c.given;
        CoTaskMemFree(list);
    }
    LPITEMIDLIST self = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &self), S_OK);
    // The desktop's own list is nothing but the terminator. The size leaves the terminator's two
    // bytes out, so it is 0, which is distinct from the -1 of a refused list.
    EXPECT_EQ(hvn::win::CheckedItemListSize(self), 0);
    EXPECT_EQ(PathOf(self), temp.Path());
    EXPECT_EQ(Name(desktop, self, SHGDN_NORMAL), L"Desktop");
    CoTaskMemFree(self);
}

TEST_F(ShellNamespace, DamagedListsAreRefusedNeverReadPastTheirBlock)
{
    // One item and the end mark: a 16-bit length, low byte first, that counts itself (2 + 1 + 1 =
    // 4), the kind 'N', the name "b", then a zero length.
    const std::vector<BYTE> good = {4, 0, 'N', 'b', 0, 0};
    // Each entry breaks one rule of the layout above. The second claims 40 bytes in a block of 6;
    // in the last, the length of 5 takes the first zero into the name instead of leaving it to the
    // terminator.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"length too short for an item", {2, 0, 0, 0}},
        {"length runs past the block", {40, 0, 'N', 'b', 0, 0}},
        {"no terminator", {4, 0, 'N', 'b'}},
        {"half a terminator", {4, 0, 'N', 'b', 0}},
        {"unknown kind", {4, 0, 'Z', 'b', 0, 0}},
        {"a name with a slash", {6, 0, 'N', 'a', '/', 'b', 0, 0}},
        {"a parent step", {5, 0, 'N', '.', '.', 0, 0}},
        {"a name holding a zero", {5, 0, 'N', 'b', 0, 0, 0}},
    };
    LPITEMIDLIST fine = Raw(good);
    EXPECT_EQ(hvn::win::CheckedItemListSize(fine), 4);
    EXPECT_EQ(PathOf(fine), temp.File("b"));
    CoTaskMemFree(fine);
    for (const Case& c : cases) {
        // The block is exactly as long as the bytes, so the size known to the allocator is the
        // limit that the lengths are checked against.
        LPITEMIDLIST list = Raw(c.bytes);
        EXPECT_EQ(hvn::win::CheckedItemListSize(list), -1) << c.what;
        EXPECT_EQ(PathOf(list), "<false>") << c.what;
        // Starts as a non-null value so that the check below proves the failing call clears it.
        void* bound = reinterpret_cast<void*>(1);
        EXPECT_EQ(desktop->BindToObject(list, nullptr, IID_IShellFolder, &bound), E_INVALIDARG) << c.what;
        EXPECT_EQ(bound, nullptr) << c.what;
        ULONG attributes = SFGAO_FOLDER;
        LPCITEMIDLIST one[] = {list};
        EXPECT_EQ(desktop->GetAttributesOf(1, one, &attributes), E_INVALIDARG) << c.what;
        STRRET text{};
        EXPECT_EQ(desktop->GetDisplayNameOf(list, SHGDN_NORMAL, &text), E_INVALIDARG) << c.what;
        CoTaskMemFree(list);
    }
    // Memory the allocator did not hand out has no known end: refused, and not freed.
    BYTE stack[] = {4, 0, 'N', 'b', 0, 0};
    // The bytes equal the good list, so it can only be their place on the stack that makes the
    // check refuse them.
    auto* foreign = reinterpret_cast<LPITEMIDLIST>(stack);
    EXPECT_EQ(hvn::win::CheckedItemListSize(foreign), -1);
    EXPECT_EQ(hvn::win::CheckedItemListSize(nullptr), -1);
    CoTaskMemFree(foreign);
}

TEST_F(ShellNamespace, CompareOrdersFoldersFirstThenNamesInAnyCase)
{
    // CompareIDs returns its result as a signed 16-bit number in the low half of the HRESULT: -1
    // arrives as 0xFFFF and needs the cast to short, or it would read as 65535. The checks are
    // EXPECT, because ASSERT returns without a value and cannot be used in a lambda that returns
    // an int.
    auto sign = [&](const char* a, const char* b) {
        LPITEMIDLIST la = Parse(a), lb = Parse(b);
        EXPECT_NE(la, nullptr) << a;
        EXPECT_NE(lb, nullptr) << b;
        const HRESULT hr = desktop->CompareIDs(0, la, lb);
        CoTaskMemFree(la);
        CoTaskMemFree(lb);
        return static_cast<int>(static_cast<short>(HRESULT_CODE(hr)));
    };
    // A list that is the beginning of a longer one comes first, so "b" sorts before "b/deep".
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"A", "A", 0},   {"A", "b", -1},     {"b", "A", 1},          {"b", "x.stl", -1},
        {"x.stl", "Y.STL", -1}, {"b", "b/deep", -1}, {"b/deep", "b/deep", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign(c.a, c.b), c.sign) << c.a << " vs " << c.b;
}

TEST_F(ShellNamespace, AttributesTellFoldersFilesLinksAndHiddenItems)
{
    // The link is made here and not in SetUp, where it would appear in the lists that the
    // enumeration test expects.
    ASSERT_EQ(::symlink(temp.File("x.stl").c_str(), temp.File("link.stl").c_str()), 0);
    const ULONG asked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR |
                        SFGAO_LINK | SFGAO_HIDDEN;
    struct Case {
        const char* name;
        ULONG expected;
    } cases[] = {
        {"A", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR},
        {"b", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER},
        {"x.stl", SFGAO_FILESYSTEM},
        {"link.stl", SFGAO_FILESYSTEM | SFGAO_LINK},
        {".hidden", SFGAO_FILESYSTEM | SFGAO_HIDDEN},
    };
    for (const Case& c : cases) {
        LPITEMIDLIST list = Parse(c.name);
        ASSERT_NE(list, nullptr) << c.name;
        // In and out: it carries the attributes asked for and comes back with those that hold. It
        // is set again for each item, since the call before has cut it down.
        ULONG attributes = asked;
        LPCITEMIDLIST one[] = {list};
        EXPECT_EQ(desktop->GetAttributesOf(1, one, &attributes), S_OK);
        EXPECT_EQ(attributes, c.expected) << c.name;
        CoTaskMemFree(list);
    }
}

TEST_F(ShellNamespace, FileInfoGivesSystemIconsNamesAndTypes)
{
    // Without SHGFI_USEFILEATTRIBUTES a missing path has no answer. With it the disk is not
    // consulted: the given attributes decide between folder and file, and the extension gives the
    // type, so "missing.txt" becomes "TXT File".
    struct Case {
        std::string path;
        UINT flags;
        DWORD attributes;
        int icon; // -1: no answer
        const wchar_t* name;
        const wchar_t* type;
    } cases[] = {
        {temp.File("A"), 0, 0, hvn::win::kIconFolder, L"A", L"File folder"},
        {temp.File("A"), SHGFI_OPENICON, 0, hvn::win::kIconFolderOpen, L"A", L"File folder"},
        {temp.File("x.stl"), 0, 0, hvn::win::kIconFile, L"x.stl", L"STL File"},
        {temp.File("missing"), 0, 0, -1, L"", L""},
        {temp.File("missing.dir"), SHGFI_USEFILEATTRIBUTES, FILE_ATTRIBUTE_DIRECTORY, hvn::win::kIconFolder,
         L"missing.dir", L"File folder"},
        {temp.File("missing.txt"), SHGFI_USEFILEATTRIBUTES, FILE_ATTRIBUTE_NORMAL, hvn::win::kIconFile,
         L"missing.txt", L"TXT File"},
    };
    for (const Case& c : cases) {
        SHFILEINFOW info{};
        const std::wstring wide = hvn::win::Utf8ToWide(c.path);
        const DWORD_PTR answer =
            SHGetFileInfoW(wide.c_str(), c.attributes, &info, sizeof info,
                           c.flags | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_DISPLAYNAME | SHGFI_TYPENAME);
        if (c.icon < 0) {
            EXPECT_EQ(answer, 0u) << c.path;
            continue;
        }
        EXPECT_NE(answer, 0u) << c.path;
        EXPECT_EQ(info.iIcon, c.icon) << c.path;
        EXPECT_EQ(std::wstring(info.szDisplayName), c.name) << c.path;
        EXPECT_EQ(std::wstring(info.szTypeName), c.type) << c.path;
    }
    // The two system lists, whatever drive root asks (drives are folders).
    SHFILEINFOW info{};
    // With SHGFI_SYSICONINDEX the return value is the handle of the system image list, hence the
    // cast. The lists are shared by the system, so the test does not destroy them.
    auto small = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    auto large = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(small, &cx, &cy));
    EXPECT_EQ(cx, 16);
    ASSERT_TRUE(ImageList_GetIconSize(large, &cx, &cy));
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(ImageList_GetImageCount(small), hvn::win::kSystemIconCount);
    // By item list: the desktop has its own icon; a damaged list has no answer.
    LPITEMIDLIST self = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &self), S_OK);
    // With SHGFI_PIDL the first argument is an item list and not text, so it is cast to the string
    // type. No small icon is asked for, so the answer is the large list from above.
    EXPECT_EQ(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(self), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX),
              reinterpret_cast<DWORD_PTR>(large));
    EXPECT_EQ(info.iIcon, hvn::win::kIconDesktop);
    CoTaskMemFree(self);
    // The length of 9 runs past the block of 6 bytes.
    LPITEMIDLIST damaged = Raw({9, 0, 'N', 'b', 0, 0});
    EXPECT_EQ(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(damaged), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX),
              0u);
    CoTaskMemFree(damaged);
}

TEST(ShellAllocator, KnowsItsBlocksAndLeavesOthersAlone)
{
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    void* block = allocator->Alloc(12);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator->GetSize(block), 12u);
    EXPECT_EQ(allocator->DidAlloc(block), 1);
    // Realloc may move the block, so the old pointer is replaced and must not be used again.
    block = allocator->Realloc(block, 40);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator->GetSize(block), 40u);
    int local = 0;
    EXPECT_EQ(allocator->DidAlloc(&local), 0);
    EXPECT_EQ(allocator->GetSize(&local), static_cast<SIZE_T>(-1));
    EXPECT_EQ(allocator->Realloc(&local, 8), nullptr);
    // Freeing an address the allocator did not hand out must do nothing; local lives on the stack.
    allocator->Free(&local);
    allocator->Free(block);
    // The pointer is only looked up here, not read through, as its block is gone.
    EXPECT_EQ(allocator->DidAlloc(block), 0);
}

TEST(ShellText, StrRetCopiesAndCutsToTheBuffer)
{
    STRRET text{};
    text.uType = STRRET_CSTR;
    std::strcpy(text.cStr, "abcdef");
    wchar_t buffer[4] = {0};
    // The size counts the terminating zero, so three of the six characters fit; cutting the text
    // still counts as success.
    EXPECT_EQ(StrRetToBufW(&text, nullptr, buffer, 4), S_OK);
    EXPECT_EQ(std::wstring(buffer), L"abc");
    // An offset outside the item's bytes is refused.
    text.uType = STRRET_OFFSET;
    // The desktop's list consists of its two-byte terminator, so an offset of 100 lies far outside
    // it.
    text.uOffset = 100;
    LPITEMIDLIST self = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &self), S_OK);
    EXPECT_EQ(StrRetToBufW(&text, self, buffer, 4), E_INVALIDARG);
    CoTaskMemFree(self);
    // The known forms are numbered 0 to 2, so 7 is a form the function cannot read.
    text.uType = 7;
    EXPECT_EQ(StrRetToBufW(&text, nullptr, buffer, 4), E_INVALIDARG);
}

} // namespace
