#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "guicontrols/menus/MCtrlDir.h"
#include "platform/tests/ShellFixture.h"
#include "platform/win/CodePage.h"

namespace {

// A namespace whose desktop is a private folder holding folder a with a/b inside.
class FolderHelpers : public testsupport::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        std::filesystem::create_directories(temp.File("a/b"));
    }
};

TEST_F(FolderHelpers, LengthsCopiesAndCombinationsStayInsideTheirLists)
{
    LPITEMIDLIST self = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &self), S_OK);
    LPITEMIDLIST a = Parse("a"), ab = Parse("a/b");
    // "b" alone, relative to a: the last item of a/b.
    LPITEMIDLIST bOnly = Raw({4, 0, 'N', 'b', 0, 0});
    LPITEMIDLIST damaged = Raw({30, 0, 'N', 'b', 0, 0});
    struct Case {
        const char* what;
        LPCITEMIDLIST list;
        unsigned length;
    } lengths[] = {
        {"null", nullptr, 0}, {"desktop", self, 0}, {"one item", a, 4}, {"two items", ab, 8}, {"damaged", damaged, 0},
    };
    for (const Case& c : lengths)
        EXPECT_EQ(MCtrlDir::Pidl_GetLength(c.list), c.length) << c.what;

    EXPECT_EQ(MCtrlDir::Pidl_Copy(nullptr), nullptr);
    EXPECT_EQ(MCtrlDir::Pidl_Copy(self), nullptr);
    EXPECT_EQ(MCtrlDir::Pidl_Copy(damaged), nullptr);
    LPITEMIDLIST copy = MCtrlDir::Pidl_Copy(ab);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ab);
    EXPECT_EQ(std::memcmp(copy, ab, 10), 0);
    CoTaskMemFree(ab);
    EXPECT_EQ(PathOf(copy), temp.File("a/b"));

    struct Join {
        const char* what;
        LPCITEMIDLIST first;
        LPCITEMIDLIST second;
        std::string path; // "" for no answer
    } joins[] = {
        {"parent and child", a, bOnly, temp.File("a/b")},
        {"desktop and child", self, a, temp.File("a")},
        {"null first", nullptr, a, temp.File("a")},
        {"null second", a, nullptr, temp.File("a")},
        {"both null", nullptr, nullptr, temp.Path()},
        {"damaged first", damaged, a, ""},
        {"damaged second", a, damaged, ""},
    };
    for (const Join& j : joins) {
        LPITEMIDLIST joined = MCtrlDir::Pidl_Combine(j.first, j.second);
        if (j.path.empty()) {
            EXPECT_EQ(joined, nullptr) << j.what;
            continue;
        }
        ASSERT_NE(joined, nullptr) << j.what;
        EXPECT_EQ(PathOf(joined), j.path) << j.what;
        CoTaskMemFree(joined);
    }
    for (LPITEMIDLIST list : {self, a, bOnly, damaged, copy})
        CoTaskMemFree(list);
}

TEST_F(FolderHelpers, NamesAndIconsComeFromTheShell)
{
    LPITEMIDLIST a = Parse("a");
    ASSERT_NE(a, nullptr);
    wchar_t buffer[260] = {0};
    ASSERT_TRUE(MCtrlDir::GetPIDLName(desktop, a, SHGDN_NORMAL, buffer, 260));
    EXPECT_EQ(std::wstring(buffer), L"a");
    ASSERT_TRUE(MCtrlDir::GetPIDLName(desktop, a, SHGDN_FORPARSING, buffer, 4));
    EXPECT_EQ(std::wstring(buffer), hvn::win::Utf8ToWide(temp.Path().substr(0, 3)));
    EXPECT_FALSE(MCtrlDir::GetPIDLName(nullptr, a, SHGDN_NORMAL, buffer, 260));
    LPITEMIDLIST damaged = Raw({30, 0, 'N', 'b', 0, 0});
    EXPECT_FALSE(MCtrlDir::GetPIDLName(desktop, damaged, SHGDN_NORMAL, buffer, 260));

    TVITEMW item{};
    MCtrlDir::GetPIDLIcons(a, &item);
    EXPECT_EQ(item.iImage, hvn::win::kIconFolder);
    EXPECT_EQ(item.iSelectedImage, hvn::win::kIconFolderOpen);
    EXPECT_EQ(item.mask, static_cast<UINT>(TVIF_IMAGE | TVIF_SELECTEDIMAGE));
    EXPECT_EQ(MCtrlDir::Pidl_GetIcon(damaged, SHGFI_SMALLICON), -1);
    CoTaskMemFree(a);
    CoTaskMemFree(damaged);
}

TEST_F(FolderHelpers, RecordCopiesOwnWhatTheyFree)
{
    auto* original = new MCtrlFileListEntry;
    original->m_pFolder = desktop;
    desktop->AddRef();
    original->m_pRelative = Parse("a");
    original->m_pAbsolute = Parse("a/b");
    original->m_ulAttributes = SFGAO_FOLDER;
    MCtrlFileListEntry copy(*original);
    MCtrlFileListEntry assigned;
    assigned = *original;
    assigned = assigned;
    EXPECT_NE(copy.m_pRelative, original->m_pRelative);
    delete original;
    // Each survivor still reads its own identifiers and folder (the sanitizer sees any
    // double free or use after free).
    EXPECT_EQ(PathOf(copy.m_pAbsolute), temp.File("a/b"));
    EXPECT_EQ(PathOf(assigned.m_pRelative), temp.File("a"));
    EXPECT_EQ(assigned.m_ulAttributes, static_cast<ULONG>(SFGAO_FOLDER));
    wchar_t buffer[260] = {0};
    EXPECT_TRUE(MCtrlDir::GetPIDLName(copy.m_pFolder, copy.m_pRelative, SHGDN_NORMAL, buffer, 260));
    EXPECT_EQ(std::wstring(buffer), L"a");
}

} // namespace
