#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "TestRoots.h"
#include "base/files/MDirectoryWithMap.h"
#include "base/text/StringMaps.h"
#include "platform/win/system/Clock.h"
#include "platform/win/files/Paths.h"

namespace fs = std::filesystem;

namespace {

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Recorder : public IDirectoryRemoveAsker {
public:
    DWORD AskRemove(bool isFolder, const wchar_t*, const wchar_t* name) override
    {
        asked.emplace_back(std::wstring(isFolder ? L"D:" : L"F:") + name);
        return answer;
    }
    std::vector<std::wstring> asked;
    DWORD answer = 0;
};

class DirMapTest : public ::testing::Test {
protected:
    DirMapTest() { fs::create_directory(root.Path() + "/work"); }
    TestRoot root;
    std::string base() const { return root.Path() + "/work/"; }
    std::wstring Folder() const { return root.WPath() + L"/work"; }
    // The folder as the class writes it back: "\" separators.
    std::wstring Normal() const
    {
        std::wstring p = Folder();
        for (wchar_t& c : p)
            if (c == L'/')
                c = L'\\';
        return p;
    }
};

} // namespace

TEST(CMapStringIToString, KeysIgnoreCaseAndKeepTheirSpelling)
{
    CMapStringIToString map;
    map[L"Name"] = L"x";
    std::wstring value;
    EXPECT_TRUE(map.Lookup(L"NAME", value));
    EXPECT_EQ(value, L"x");
    EXPECT_TRUE(map.Lookup(L"name", value));
    map[L"NAME"] = L"y";
    EXPECT_EQ(map.GetCount(), 1u);
    auto pos = map.GetStartPosition();
    std::wstring key;
    map.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, L"Name");
    EXPECT_EQ(value, L"y");
    EXPECT_TRUE(map.IsEnd(pos));
    EXPECT_TRUE(map.RemoveKey(L"nAmE"));
    EXPECT_FALSE(map.RemoveKey(L"nAmE"));
    EXPECT_TRUE(map.IsEmpty());
}

TEST(CMapStringIToString, CopiesAreIndependent)
{
    CMapStringIToString map;
    map[L"Key"] = L"1";
    CMapStringIToString copy(map);
    map.RemoveAll();
    std::wstring value;
    ASSERT_TRUE(copy.Lookup(L"KEY", value));
    EXPECT_EQ(value, L"1");
    copy[L"kEy"] = L"2";
    CMapStringIToString assigned;
    assigned = copy;
    copy.RemoveKey(L"key");
    ASSERT_TRUE(assigned.Lookup(L"key", value));
    EXPECT_EQ(value, L"2");
    EXPECT_EQ(assigned.GetCount(), 1u);
}

TEST_F(DirMapTest, MapFileEntriesAndPruning)
{
    fs::create_directory(base() + "map1f");
    Write(base() + ".map", "\r\nmap1f->Big: name?\r\n[section]\r\nno arrow\r\n  ->empty\r\n");
    MDirectoryWithMap dir;
    ASSERT_EQ(dir.Read(Folder().c_str(), 5), 0u);
    std::wstring out;
    EXPECT_TRUE(dir.Name2MappedName(L"MAP1F", &out));
    EXPECT_EQ(out, L"Big: name?");
    EXPECT_TRUE(dir.GetNonmappedName(out, L"big: NAME?"));
    EXPECT_EQ(out, L"map1f");
    unsigned int index = dir.GetNameIndex(L"map1f");
    ASSERT_NE(index, 0xFFFFFFFFu);
    EXPECT_EQ(dir.GetNameFlags(index), 5);
    dir.GetMappedName(out, index);
    EXPECT_EQ(out, L"Big: name?");
    EXPECT_EQ(dir.GetMappedNameIndex(L"BIG: name?"), index);
    EXPECT_THROW(dir.GetNameFlags(dir.GetCount()), std::invalid_argument);

    fs::remove(base() + "map1f");
    ASSERT_EQ(dir.Read(Folder().c_str(), 5), 0u);
    EXPECT_FALSE(dir.Name2MappedName(L"map1f", &out));
    EXPECT_FALSE(dir.GetNonmappedName(out, L"Big: name?"));
}

TEST_F(DirMapTest, DoubleClaimOfAMappedNameIsRefused)
{
    fs::create_directory(base() + "a");
    fs::create_directory(base() + "b");
    Write(base() + ".map", "\r\na->Same\r\nb->same");
    MDirectoryWithMap dir;
    EXPECT_EQ(dir.Read(Folder().c_str(), 5), 1017u);
    EXPECT_EQ(dir.GetCount(), 0u);
}

TEST_F(DirMapTest, ListingFlags)
{
    fs::create_directory(base() + "sub");
    Write(base() + "file.txt", "x");
    Write(base() + ".map", "");
    MDirectoryWithMap dir;
    ASSERT_EQ(dir.Read(Folder().c_str(), 8), 0u);
    EXPECT_EQ(dir.GetCount(), 2u); // the file and the map file
    ASSERT_EQ(dir.Read(Folder().c_str(), 9), 0u);
    ASSERT_EQ(dir.GetCount(), 1u);
    std::wstring name;
    dir.GetName(name, 0);
    EXPECT_EQ(name, L"file.txt");
    EXPECT_EQ(dir.GetNameFlags(0), 8);
    ASSERT_EQ(dir.Read(Folder().c_str(), 6), 0u);
    EXPECT_EQ(dir.GetCount(), 3u);
    EXPECT_EQ(dir.GetNameFlags(dir.GetNameIndex(L"..")), 6);
    EXPECT_EQ(dir.Read((Folder() + L"/missing").c_str(), 4), 3u);
}

TEST_F(DirMapTest, CheckCreateFolderPlainAndSubstituted)
{
    MDirectoryWithMap dir;
    std::wstring parent = Folder();
    ASSERT_EQ(dir.CheckCreateFolder(parent, L"A", true), 0u);
    EXPECT_EQ(parent, Normal() + L"\\A\\");
    EXPECT_TRUE(fs::is_directory(base() + "A"));
    parent = Folder();
    ASSERT_EQ(dir.CheckCreateFolder(parent, L"A", true), 0u);
    EXPECT_FALSE(fs::exists(base() + ".map"));

    hvn::win::VirtualClockScope clock(0x1000);
    parent = Folder();
    ASSERT_EQ(dir.CheckCreateFolder(parent, L"Big: name?", true), 0u);
    EXPECT_EQ(parent, Normal() + L"\\map1001\\");
    EXPECT_TRUE(fs::is_directory(base() + "map1001"));
    EXPECT_EQ(ReadFile(base() + ".map"), "\r\nmap1001->Big: name?");
    std::wstring disk;
    EXPECT_TRUE(dir.MappedName2Name(L"big: name?", &disk));
    EXPECT_EQ(disk, L"map1001");

    MDirectoryWithMap again;
    parent = Folder();
    ASSERT_EQ(again.CheckCreateFolder(parent, L"Big: name?", true), 0u);
    EXPECT_EQ(parent, Normal() + L"\\map1001\\");
    EXPECT_EQ(ReadFile(base() + ".map"), "\r\nmap1001->Big: name?");
}

TEST_F(DirMapTest, DeleteFolderContentFirstAndCancel)
{
    fs::create_directories(base() + "top/inner");
    Write(base() + "top/a.txt", "x");
    Write(base() + "top/inner/b.txt", "x");
    MDirectoryWithMap dir;
    Recorder cancel;
    cancel.answer = 0xFFFFFFFFu;
    std::wstring parent = Folder();
    EXPECT_EQ(dir.DeleteFolder(parent, L"top", true, &cancel), 1223u);
    EXPECT_EQ(cancel.asked.size(), 1u);
    EXPECT_TRUE(fs::exists(base() + "top/inner/b.txt"));

    Recorder record;
    parent = Folder();
    ASSERT_EQ(dir.DeleteFolder(parent, L"top", true, &record), 0u);
    EXPECT_FALSE(fs::exists(base() + "top"));
    ASSERT_EQ(record.asked.size(), 4u);
    EXPECT_EQ(record.asked.back(), L"D:top");
    EXPECT_EQ(record.asked[record.asked.size() - 2], L"F:a.txt");
    EXPECT_EQ(record.asked[0], L"F:b.txt");
}

TEST_F(DirMapTest, DeleteAMappedFolderRewritesTheMap)
{
    MDirectoryWithMap dir;
    std::wstring parent = Folder();
    ASSERT_EQ(dir.CheckCreateFolder(parent, L"What?", true), 0u);
    // A link inside is removed as a link; its target survives.
    fs::create_directories(base() + "outside");
    Write(base() + "outside/keep", "x");
    fs::create_directory_symlink(base() + "outside", hvn::win::ToFsPath(std::wstring_view(parent)) + "link");
    parent = Folder();
    ASSERT_EQ(dir.DeleteFolder(parent, L"what?", true, nullptr), 0u);
    EXPECT_EQ(ReadFile(base() + ".map"), "");
    EXPECT_TRUE(fs::exists(base() + "outside/keep"));
    std::wstring disk;
    EXPECT_FALSE(dir.MappedName2Name(L"What?", &disk));
}
