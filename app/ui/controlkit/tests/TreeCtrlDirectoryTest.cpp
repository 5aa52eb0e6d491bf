// The folder tree: entries under the root, names with or without extensions, the selected
// path, unreadable folders, folder links never entered and the depth bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/tests/TempFolder.h"
#include "common/strings/LoadResourceText.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/controlkit/trees/TreeCtrlDirectory.h"

namespace fs = std::filesystem;

namespace {

class DirectoryTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = temp.Path();
        fs::create_directories(root / "parts");
        std::ofstream(root / "parts" / "bracket.stl") << "solid";
        std::ofstream(root / "notes.txt") << "x";
        fs::create_directory_symlink(root, root / "loop"); // a link back to the root
        texts.Set(CTreeCtrlDirectory::kUnreadableText, L"(cannot be read)");
        ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 300, 400), nullptr, 0));
    }
    void TearDown() override
    {
        host.DestroyWindow();
    }
    void Make(const fs::path& folder, bool extensions = true, bool rootItem = true)
    {
        tree.SetRootFolder(folder.wstring());
        tree.SetShowExtensions(extensions);
        tree.SetShowRootItem(rootItem);
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), &host, 3));
    }
    // The texts of parent's children in order.
    std::wstring Children(HTREEITEM parent) const
    {
        std::wstring all;
        for (HTREEITEM c = parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent); c;
             c = tree.GetNextSiblingItem(c))
            all += (all.empty() ? L"" : L"|") + std::wstring(tree.GetItemText(c).GetString());
        return all;
    }
    HTREEITEM Child(HTREEITEM parent, const wchar_t* text) const
    {
        for (HTREEITEM c = tree.GetChildItem(parent); c; c = tree.GetNextSiblingItem(c))
            if (tree.GetItemText(c) == text)
                return c;
        return nullptr;
    }

    testsupport::TempFolder temp{"corvan-dirtree-"};
    fs::path root;
    ResourceTextTable texts;
    ScopedResourceTextProvider installed{&texts};
    CWnd host;
    CTreeCtrlDirectory tree;
};

TEST_F(DirectoryTree, ListsTheRootFolderAndEntersNoLink)
{
    Make(root);
    const HTREEITEM top = tree.GetRootItem();
    EXPECT_EQ(std::wstring(tree.GetItemText(top).GetString()), root.wstring());
    EXPECT_TRUE(tree.GetItemState(top, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(tree.GetStyle() & TVS_HASBUTTONS);
    EXPECT_EQ(Children(top), L"loop|notes.txt|parts");
    EXPECT_EQ(Children(Child(top, L"parts")), L"bracket.stl");
    const HTREEITEM loop = Child(top, L"loop");
    EXPECT_EQ(tree.GetChildItem(loop), nullptr) << "the link is listed once and not entered";
    int image = -1, selected = -1;
    tree.GetItemImage(loop, image, selected);
    EXPECT_EQ(image, CTreeCtrlDirectory::kFolderImage);
    tree.GetItemImage(Child(top, L"notes.txt"), image, selected);
    EXPECT_EQ(image, CTreeCtrlDirectory::kFileImage);

    EXPECT_STREQ(tree.GetSelectedPath().GetString(), L"");
    tree.SelectItem(Child(Child(top, L"parts"), L"bracket.stl"));
    EXPECT_EQ(std::wstring(tree.GetSelectedPath().GetString()), (root / "parts" / "bracket.stl").wstring());
    EXPECT_STREQ(tree.GetSelectedText().GetString(), L"bracket.stl");
    tree.SelectItem(top);
    EXPECT_EQ(std::wstring(tree.GetSelectedPath().GetString()), root.wstring()) << "the root is not repeated";
}

TEST_F(DirectoryTree, WithoutRootItemOrExtensions)
{
    Make(root, false, false);
    EXPECT_EQ(Children(TVI_ROOT), L"loop|notes|parts");
    for (HTREEITEM c = tree.GetRootItem(); c; c = tree.GetNextSiblingItem(c))
        if (tree.GetItemText(c) == L"parts")
            tree.SelectItem(tree.GetChildItem(c));
    EXPECT_STREQ(tree.GetSelectedText().GetString(), L"bracket");
    EXPECT_EQ(std::wstring(tree.GetSelectedPath().GetString()), (root / "parts" / "bracket.stl").wstring())
        << "the path names the file, not its shown text";
}

TEST_F(DirectoryTree, AnUnreadableFolderShowsOnePlaceholder)
{
    Make(root / "missing");
    EXPECT_EQ(Children(tree.GetRootItem()), L"(cannot be read)");
}

TEST_F(DirectoryTree, DeepFoldersStopAtTheDepthBound)
{
    fs::path deep = root / "parts";
    for (int i = 0; i < CTreeCtrlDirectory::kMaxDepth + 8; ++i)
        deep /= "d";
    fs::create_directories(deep);
    Make(root / "parts");
    int levels = 0;
    for (HTREEITEM at = Child(tree.GetRootItem(), L"d"); at; at = Child(at, L"d"))
        ++levels;
    EXPECT_EQ(levels, CTreeCtrlDirectory::kMaxDepth);
}

} // namespace

namespace {
// Counts how often the folder is listed: each listing asks about every entry once.
struct CountingTree : CTreeCtrlDirectory {
    bool IsExcluded(const std::wstring& name) const override
    {
        if (name == L"notes.txt")
            ++asked;
        return CTreeCtrlDirectory::IsExcluded(name);
    }
    mutable int asked = 0;
};
} // namespace

TEST_F(DirectoryTree, ATreeMadeByCreateListsItsFolderOnce)
{
    CountingTree counted;
    counted.SetRootFolder(root.wstring());
    ASSERT_TRUE(counted.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), &host, 4));
    EXPECT_EQ(counted.asked, 1);
    EXPECT_TRUE(counted.GetStyle() & TVS_HASBUTTONS);
    counted.DestroyWindow();
}
