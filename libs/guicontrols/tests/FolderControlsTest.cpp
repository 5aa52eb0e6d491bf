/*
 * Checks folder browsing against a shell namespace whose desktop is a temporary directory.
 * FolderHelpers calls the static identifier-list functions and copies list records without making
 * a window. FolderControls puts a real tree and a real file list on one parent: a window is
 * created, subclassed and given INIT, the tree is connected to the list, and from then on
 * selecting a folder with GOTO fills the list. The list stands on records that belong to the tree,
 * so rebuilding the tree also clears the list's folder. AttributeFolder wraps a real folder to
 * supply sharing and ghosting flags that the overlay test needs.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "GuiTestSupport.h"
#include "guicontrols/lists/MCtrlDirTree.h"
#include "guicontrols/lists/MCtrlFileList.h"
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

// An identifier list is a run of items, each starting with a two-byte size that counts itself,
// closed by a zero size. The tests below use valid, empty, null and damaged lists, and free each
// list that they own.
TEST_F(FolderHelpers, LengthsCopiesAndCombinationsStayInsideTheirLists)
{
    LPITEMIDLIST self = nullptr;
    // The desktop is the empty list, just the closing zero, so its length is 0 although the
    // pointer is not null.
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &self), S_OK);
    LPITEMIDLIST a = Parse("a"), ab = Parse("a/b");
    // "b" alone, relative to a: the last item of a/b.
    LPITEMIDLIST bOnly = Raw({4, 0, 'N', 'b', 0, 0});
    // The item claims 30 bytes while the data holds 4 and the closing zero. The helpers have to
    // notice this and not read past the end.
    LPITEMIDLIST damaged = Raw({30, 0, 'N', 'b', 0, 0});
    // Lengths leave out the two closing bytes: the item for "a" is 2 size bytes plus 'N' and 'a',
    // which makes 4, and a/b has two such items, which makes 8.
    struct Case {
        const char* what;
        LPCITEMIDLIST list;
        unsigned length;
    } lengths[] = {
        {"null", nullptr, 0}, {"desktop", self, 0}, {"one item", a, 4}, {"two items", ab, 8}, {"damaged", damaged, 0},
    };
    for (const Case& c : lengths)
        EXPECT_EQ(MCtrlDir::Pidl_GetLength(c.list), c.length) << c.what;

    // A list of length 0 has no copy, so null, the desktop and the damaged list all give null.
    EXPECT_EQ(MCtrlDir::Pidl_Copy(nullptr), nullptr);
    EXPECT_EQ(MCtrlDir::Pidl_Copy(self), nullptr);
    EXPECT_EQ(MCtrlDir::Pidl_Copy(damaged), nullptr);
    LPITEMIDLIST copy = MCtrlDir::Pidl_Copy(ab);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ab);
    // 10 bytes are the 8 of the two items and the 2 of the closing zero, so a missing terminator
    // would show here.
    EXPECT_EQ(std::memcmp(copy, ab, 10), 0);
    // The source is freed before the copy is read, which proves that the copy shares no memory
    // with it.
    CoTaskMemFree(ab);
    EXPECT_EQ(PathOf(copy), temp.File("a/b"));

    // Joining drops the first list's terminator and appends the second list. A null side counts as
    // empty, so two nulls still give a valid list, the desktop, while a damaged side gives no list
    // at all.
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
        // The result is a new list that the caller has to free; neither input is changed or taken
        // over, and both are used again by later cases.
        LPITEMIDLIST joined = MCtrlDir::Pidl_Combine(j.first, j.second);
        if (j.path.empty()) {
            EXPECT_EQ(joined, nullptr) << j.what;
            continue;
        }
        ASSERT_NE(joined, nullptr) << j.what;
        EXPECT_EQ(PathOf(joined), j.path) << j.what;
        CoTaskMemFree(joined);
    }
    // ab is missing here because it was freed above, before its copy was read.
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
    // Room for 4 characters means 3 of the path and the closing null. A name that is too long is
    // cut and still reported as success.
    ASSERT_TRUE(MCtrlDir::GetPIDLName(desktop, a, SHGDN_FORPARSING, buffer, 4));
    EXPECT_EQ(std::wstring(buffer), hvn::win::Utf8ToWide(temp.Path().substr(0, 3)));
    EXPECT_FALSE(MCtrlDir::GetPIDLName(nullptr, a, SHGDN_NORMAL, buffer, 260));
    // A damaged list has to fail like a null folder does, without a name being made up from it.
    LPITEMIDLIST damaged = Raw({30, 0, 'N', 'b', 0, 0});
    EXPECT_FALSE(MCtrlDir::GetPIDLName(desktop, damaged, SHGDN_NORMAL, buffer, 260));

    // The structure starts zeroed, so the mask checked below can come from GetPIDLIcons alone: it
    // sets both image fields and marks them as valid.
    TVITEMW item{};
    MCtrlDir::GetPIDLIcons(a, &item);
    EXPECT_EQ(item.iImage, hvn::win::kIconFolder);
    EXPECT_EQ(item.iSelectedImage, hvn::win::kIconFolderOpen);
    EXPECT_EQ(item.mask, static_cast<UINT>(TVIF_IMAGE | TVIF_SELECTEDIMAGE));
    EXPECT_EQ(MCtrlDir::Pidl_GetIcon(damaged, SHGFI_SMALLICON), -1);
    CoTaskMemFree(a);
    CoTaskMemFree(damaged);
}

// A record holds a folder reference and two identifier lists. Copying and assigning must duplicate
// the lists and take a further folder reference, or deleting one record would pull them away from
// the others.
TEST_F(FolderHelpers, RecordCopiesOwnWhatTheyFree)
{
    // Made on the heap so that it can be deleted while its copies live on.
    auto* original = new MCtrlFileListEntry;
    original->m_pFolder = desktop;
    // The record gives its folder reference back when it goes, so it needs one apart from the
    // fixture's own.
    desktop->AddRef();
    original->m_pRelative = Parse("a");
    original->m_pAbsolute = Parse("a/b");
    original->m_ulAttributes = SFGAO_FOLDER;
    MCtrlFileListEntry copy(*original);
    MCtrlFileListEntry assigned;
    assigned = *original;
    const MCtrlFileListEntry& same = assigned; // self-assignment, through a name the compiler does not flag
    // Assigning a record to itself must not free its lists before they are copied.
    assigned = same;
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

// A desktop holding folders a (files of several kinds, a link, folders b/c below), d (empty)
// and .hid (hidden), and the file top.txt; a tree and a list on a parent that hears the
// tree's selection changes.
class FolderControls : public testsupport::ShellFixture {
protected:
    // Counts the selection changes that reach the parent. A test compares the counter before and
    // after a step, because selections made earlier stay in the total.
    class Parent : public CWnd {
    public:
        int selectionChanges = 0;

    protected:
        BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
        {
            // The base class goes first, and a notification it reports as handled is not counted.
            // The count therefore rises only if the tree's own handling lets the selection change
            // travel on.
            if (CWnd::OnNotify(wParam, lParam, result))
                return TRUE;
            if (reinterpret_cast<const NMHDR*>(lParam)->code == TVN_SELCHANGEDW)
                ++selectionChanges;
            return FALSE;
        }
    };

    // The namespace has to be filled before a tree or list reads it, and the parent window has to
    // exist before MakeTree or MakeList creates a child on it.
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (const char* folder : {"a/b/c", "d", ".hid"})
            std::filesystem::create_directories(temp.File(folder));
        for (const char* file : {"top.txt", "a/x.stl", "a/Y.STL", "a/z.stlx", "a/n.txt", "a/noext", "a/.h.stl"})
            std::ofstream(temp.File(file)) << "x";
        // The target is relative to the folder of the link, so it resolves to a/x.stl.
        ASSERT_EQ(::symlink("x.stl", temp.File("a/link.stl").c_str()), 0);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED, CRect(0, 0, 500, 400), nullptr, 0));
    }
    void TearDown() override
    {
        // A test may have made neither control, or may have destroyed the tree itself, hence the
        // handle checks. The controls go before their parent, and the shell namespace they show
        // goes last.
        if (list.m_hWnd)
            list.DestroyWindow();
        if (tree.m_hWnd)
            tree.DestroyWindow();
        parent.DestroyWindow();
        guitest::PumpMessages();
        ShellFixture::TearDown();
    }
    // Made as a dialog makes them: the window first, then subclassed.
    void MakeTree(bool desktopRoot)
    {
        HWND hwnd = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 380, parent.m_hWnd,
                                    reinterpret_cast<HMENU>(UINT_PTR(21)), nullptr, nullptr);
        ASSERT_TRUE(tree.SubclassWindow(hwnd));
        // With true the tree has the single root "Desktop"; with false the folders on the desktop
        // are the roots.
        ASSERT_TRUE(tree.INIT(desktopRoot));
    }
    // The view style decides about check boxes: the default report view gets them, LVS_LIST does
    // not.
    void MakeList(DWORD view = LVS_REPORT)
    {
        HWND hwnd = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | view, 200, 0, 300, 380,
                                    parent.m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(22)), nullptr, nullptr);
        ASSERT_TRUE(list.SubclassWindow(hwnd));
        ASSERT_TRUE(list.INIT());
    }
    // Follows siblings and does not descend, so the result is one level in display order. A null
    // first item gives an empty vector, which is what an unfilled or childless level looks like.
    std::vector<std::wstring> Texts(HTREEITEM first)
    {
        std::vector<std::wstring> out;
        for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item))
            out.push_back(static_cast<LPCWSTR>(tree.GetItemText(item)));
        return out;
    }
    // Searches one level, from the given item onwards, and returns null when no text matches
    // exactly.
    HTREEITEM Find(HTREEITEM first, const wchar_t* text)
    {
        for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == text)
                return item;
        return nullptr;
    }
    std::vector<std::wstring> Files()
    {
        std::vector<std::wstring> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(static_cast<LPCWSTR>(list.GetItemText(i, 0)));
        return out;
    }
    static std::wstring Wide(const std::string& text) { return hvn::win::Utf8ToWide(text); }

    Parent parent;
    MCtrlDirTree tree;
    MCtrlFileList list{true};
};

// Delegates to a real folder and adds attributes to the items of given names.
class AttributeFolder final : public IShellFolder {
public:
    // Takes its own reference to the inner folder, so the caller may release its pointer straight
    // after construction.
    AttributeFolder(IShellFolder* inner, std::map<std::wstring, ULONG> extra) : m_inner(inner), m_extra(std::move(extra))
    {
        m_inner->AddRef();
    }
    HRESULT QueryInterface(REFIID iid, void** object) override { return m_inner->QueryInterface(iid, object); }
    ULONG AddRef() override { return ++m_refs; }
    // The remaining count is kept in a local because m_refs is gone once the object has deleted
    // itself.
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0) {
            m_inner->Release();
            delete this;
        }
        return left;
    }
    HRESULT ParseDisplayName(HWND o, void* c, LPWSTR n, ULONG* e, LPITEMIDLIST* l, ULONG* a) override
    {
        return m_inner->ParseDisplayName(o, c, n, e, l, a);
    }
    HRESULT EnumObjects(HWND o, DWORD f, IEnumIDList** i) override { return m_inner->EnumObjects(o, f, i); }
    HRESULT BindToObject(PCUIDLIST_RELATIVE l, void* c, REFIID i, void** o) override
    {
        return m_inner->BindToObject(l, c, i, o);
    }
    HRESULT BindToStorage(PCUIDLIST_RELATIVE l, void* c, REFIID i, void** o) override
    {
        return m_inner->BindToStorage(l, c, i, o);
    }
    HRESULT CompareIDs(LPARAM c, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b) override
    {
        return m_inner->CompareIDs(c, a, b);
    }
    HRESULT CreateViewObject(HWND o, REFIID i, void** v) override { return m_inner->CreateViewObject(o, i, v); }
    HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* items, ULONG* attributes) override
    {
        // The attribute word goes in as the question and comes out as the answer, so the question
        // has to be saved before the inner call overwrites it.
        const ULONG asked = *attributes;
        const HRESULT hr = m_inner->GetAttributesOf(count, items, attributes);
        wchar_t name[MAX_PATH] = {0};
        // Extras are added for a single item and for the bits asked about. If x.stl carries
        // SFGAO_SHARE and the caller asks only for SFGAO_FOLDER, the answer stays as the inner
        // folder gave it.
        if (count == 1 && MCtrlDir::GetPIDLName(m_inner, items[0], SHGDN_INFOLDER, name, MAX_PATH))
            if (auto it = m_extra.find(name); it != m_extra.end())
                *attributes |= it->second & asked;
        return hr;
    }
    HRESULT GetUIObjectOf(HWND o, UINT n, LPCITEMIDLIST* l, REFIID i, UINT* r, void** v) override
    {
        return m_inner->GetUIObjectOf(o, n, l, i, r, v);
    }
    HRESULT GetDisplayNameOf(PCUITEMID_CHILD item, DWORD flags, STRRET* name) override
    {
        return m_inner->GetDisplayNameOf(item, flags, name);
    }
    HRESULT SetNameOf(HWND o, PCUITEMID_CHILD i, LPCWSTR n, DWORD f, LPITEMIDLIST* out) override
    {
        return m_inner->SetNameOf(o, i, n, f, out);
    }

private:
    // Private, so the object cannot sit on the stack or be deleted from outside; Release is the
    // way to end it.
    ~AttributeFolder() = default;
    IShellFolder* m_inner;
    std::map<std::wstring, ULONG> m_extra;
    // Starts at 1 for the creator, who has to call Release once.
    ULONG m_refs = 1;
};

// A level is read from the shell when its item is first expanded. Until then the item merely
// announces children so that the expand button appears.
TEST_F(FolderControls, TreeLevelsHoldFoldersOnlyAndFillOnFirstExpansion)
{
    MakeTree(true);
    ASSERT_EQ(Texts(tree.GetRootItem()), std::vector<std::wstring>{L"Desktop"}) << "the desktop is the one root";
    const HTREEITEM desktopItem = tree.GetRootItem();
    EXPECT_EQ(tree.GetChildItem(desktopItem), nullptr) << "filled only when expanded";
    TVITEMW announced{};
    announced.mask = TVIF_CHILDREN;
    announced.hItem = desktopItem;
    ASSERT_TRUE(tree.GetItem(&announced));
    EXPECT_EQ(announced.cChildren, 1) << "the expand button shows before the level is filled";
    tree.Expand(desktopItem, TVE_EXPAND);
    EXPECT_EQ(Texts(tree.GetChildItem(desktopItem)), (std::vector<std::wstring>{L"a", L"d"}))
        << "no files, no hidden folders, sorted";
    const HTREEITEM a = Find(tree.GetChildItem(desktopItem), L"a");
    ASSERT_NE(a, nullptr);
    tree.Expand(a, TVE_EXPAND);
    EXPECT_EQ(Texts(tree.GetChildItem(a)), std::vector<std::wstring>{L"b"});
    // Collapsing and expanding again must not read the level a second time, which would list b
    // twice.
    tree.Expand(a, TVE_COLLAPSE);
    tree.Expand(a, TVE_EXPAND);
    EXPECT_EQ(Texts(tree.GetChildItem(a)), std::vector<std::wstring>{L"b"}) << "a level is filled once";

    // The setting is followed by a new INIT, which rebuilds the tree and shows .hid among the
    // roots.
    tree.SET_HIDDEN(true);
    ASSERT_TRUE(tree.INIT(false));
    EXPECT_EQ(Texts(tree.GetRootItem()), (std::vector<std::wstring>{L".hid", L"a", L"d"}))
        << "without the desktop root its folders are the roots; hidden ones on request";
    int image = -1, selected = -1;
    ASSERT_TRUE(tree.GetItemImage(tree.GetRootItem(), image, selected));
    EXPECT_EQ(image, hvn::win::kIconFolder);
    EXPECT_EQ(selected, hvn::win::kIconFolderOpen);
}

// Each case builds a new tree, selects d first and then goes to the path under test. A hit has to
// raise exactly one selection change; a miss raises none and leaves d selected.
TEST_F(FolderControls, GotoFindsFoldersAndKeepsTheSelectionOnAMiss)
{
    // The paths cover both kinds of root, a trailing backslash, the desktop itself, a missing
    // folder, a file in place of a folder, and a name of 300 characters, longer than MAX_PATH.
    struct Case {
        bool desktopRoot;
        std::string path;
        bool found;
        const wchar_t* selected;
    } cases[] = {
        {true, temp.File("a/b"), true, L"b"},
        {false, temp.File("a/b"), true, L"b"},
        {true, temp.File("a/b") + "\\", true, L"b"},
        {false, temp.File("a/b/c") + "\\", true, L"c"},
        {true, temp.Path(), true, L"Desktop"},
        {true, temp.File("a/missing"), false, L"d"},
        {false, temp.File("a/x.stl"), false, L"d"},
        {false, temp.Path() + "/" + std::string(300, 'q'), false, L"d"},
    };
    for (const Case& c : cases) {
        MakeTree(c.desktopRoot);
        // Starting from d makes every hit a real change of selection, since no case has d as its
        // target.
        ASSERT_TRUE(tree.GOTO(Wide(temp.File("d")).c_str(), false, false));
        const int heard = parent.selectionChanges;
        EXPECT_EQ(tree.GOTO(Wide(c.path).c_str(), false, false), c.found) << c.path;
        EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), c.selected) << c.path;
        EXPECT_EQ(parent.selectionChanges - heard, c.found ? 1 : 0) << "the parent hears the selection too";
        // GET_DIRECTORY gives the path without the trailing backslash, so it is cut from the
        // expected text too. The desktop case is left out of this check.
        if (c.found && c.selected != std::wstring(L"Desktop"))
            EXPECT_EQ(tree.GET_DIRECTORY(), Wide(c.path.back() == '\\' ? c.path.substr(0, c.path.size() - 1) : c.path));
        // Frees the tree object from its window so that MakeTree can subclass another one in the
        // next case.
        tree.DestroyWindow();
    }
    EXPECT_FALSE(tree.GOTO(nullptr, false, false));
}

TEST_F(FolderControls, GotoLeavesTheTargetExpandedOnlyWhenAsked)
{
    // The outcome follows one rule: keepExpanded leaves the folder open; otherwise restoreState
    // brings back the state from before; with neither, the folder ends collapsed even if it was
    // open.
    struct Case {
        bool keepExpanded;
        bool restoreState;
        bool expandedBefore;
        bool expandedAfter;
    } cases[] = {
        {false, false, false, false}, {false, false, true, false}, {true, false, false, true},
        {false, true, true, true},    {false, true, false, false}, {true, true, false, true},
    };
    MakeTree(false);
    const HTREEITEM a = Find(tree.GetRootItem(), L"a");
    ASSERT_NE(a, nullptr);
    const std::wstring path = Wide(temp.File("a"));
    for (const Case& c : cases) {
        // The cases share one tree, so the state before GOTO is set afresh and does not depend on
        // the previous case.
        tree.Expand(a, c.expandedBefore ? TVE_EXPAND : TVE_COLLAPSE);
        ASSERT_TRUE(tree.GOTO(path.c_str(), c.keepExpanded, c.restoreState));
        EXPECT_EQ((tree.GetItemState(a, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, c.expandedAfter)
            << c.keepExpanded << c.restoreState << c.expandedBefore;
        EXPECT_EQ(tree.GetSelectedItem(), a);
    }
    tree.Expand(a, TVE_EXPAND);
    EXPECT_TRUE(tree.REFRESH());
    EXPECT_NE(tree.GetItemState(a, TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << "a refresh keeps an open folder open";
}

TEST_F(FolderControls, AConnectedListShowsTheFilteredFilesOfTheSelectedFolder)
{
    // The text table has to be in place before MakeList, because INIT creates the column and takes
    // its heading from text 411.
    guitest::Texts texts({{411, L"File name"}});
    MakeTree(false);
    MakeList();
    ASSERT_TRUE(tree.CONNECT(&list));
    wchar_t header[40] = {0};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = header;
    column.cchTextMax = 40;
    ASSERT_TRUE(list.GetColumn(0, &column));
    EXPECT_EQ(std::wstring(header), L"File name");
    EXPECT_EQ(column.cx, 290);
    EXPECT_TRUE(list.HasCheckBoxes());
    EXPECT_EQ(list.GetExtendedStyle(), DWORD(LVS_EX_CHECKBOXES));

    EXPECT_FALSE(list.REFRESH()) << "no folder yet";
    EXPECT_EQ(list.GET_SHELL_FOLDER(), nullptr);
    // Nothing is called on the list here: the selection made by GOTO reaches it through the
    // connection.
    ASSERT_TRUE(tree.GOTO(Wide(temp.File("a")).c_str(), false, false));
    EXPECT_EQ(PathOf(list.GET_SHELL_FOLDER()), temp.File("a"));
    // ".*" lets every visible file through, even noext. ".stl" ignores case and also accepts
    // z.stlx, whose extension merely starts that way. An empty filter shows nothing, and neither
    // folder b nor the hidden .h.stl appears under any filter. The sort ignores case as well, so
    // x.stl stands before Y.STL.
    struct Filter {
        std::vector<CString> patterns;
        std::vector<std::wstring> files;
    } filters[] = {
        {{L".*"}, {L"link.stl", L"n.txt", L"noext", L"x.stl", L"Y.STL", L"z.stlx"}},
        {{L".stl"}, {L"link.stl", L"x.stl", L"Y.STL", L"z.stlx"}},
        {{L".txt", L".stl"}, {L"link.stl", L"n.txt", L"x.stl", L"Y.STL", L"z.stlx"}},
        {{}, {}},
    };
    for (const Filter& f : filters) {
        list.SET_FILTER(f.patterns);
        EXPECT_EQ(Files(), f.files) << f.patterns.size();
    }
    list.SET_FILTER(L".txt");
    EXPECT_EQ(Files(), std::vector<std::wstring>{L"n.txt"});
    EXPECT_EQ(PathOf(list.GET_SHELL_ITEM(0)), temp.File("a/n.txt"));
    EXPECT_EQ(list.GET_SHELL_ITEM(1), nullptr);
    // Back to all files, since the lookups below count on the full list: link.stl 0, n.txt 1,
    // noext 2, x.stl 3, Y.STL 4, z.stlx 5.
    list.SET_FILTER(L".*");

    IShellFolder* a = nullptr;
    LPITEMIDLIST aList = Parse("a");
    // Names have to be parsed by folder a itself, because LOOKUP_ITEM compares identifiers
    // relative to the folder shown.
    ASSERT_EQ(desktop->BindToObject(aList, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&a)), S_OK);
    struct Lookup {
        const wchar_t* name;
        int index;
    } lookups[] = {{L"x.stl", 3}, {L"Y.STL", 4}, {L"b", -1}, {L".h.stl", -1}};
    for (const Lookup& l : lookups) {
        LPITEMIDLIST relative = nullptr;
        // ParseDisplayName takes a writable string, so the literal is copied first. The names b
        // and .h.stl parse well, as they exist on disk, yet give -1 because the list does not show
        // them.
        std::wstring name = l.name;
        ASSERT_EQ(a->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &relative, nullptr), S_OK) << name;
        EXPECT_EQ(list.LOOKUP_ITEM(relative), l.index) << name;
        CoTaskMemFree(relative);
    }
    a->Release();
    CoTaskMemFree(aList);

    std::wstring full;
    ASSERT_TRUE(list.GetFileName(3, full));
    EXPECT_EQ(full, Wide(temp.File("a/x.stl")));
    MString named;
    ASSERT_TRUE(list.GET_FILENAME(4, named));
    EXPECT_TRUE(named == Wide(temp.File("a/Y.STL")).c_str());
    // An index past the end is refused, not answered with an empty name.
    EXPECT_FALSE(list.GetFileName(99, full));

    // A folder elsewhere in the tree fills the list anew; one with no files empties it.
    ASSERT_TRUE(tree.GOTO(Wide(temp.File("d")).c_str(), false, false));
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(PathOf(list.GET_SHELL_FOLDER()), temp.File("d"));
    // A new tree drops the records the list stood on.
    ASSERT_TRUE(tree.INIT(false));
    // The list borrows the tree's record, so it must forget the folder when INIT deletes that
    // record, and a later refresh has nothing to read.
    EXPECT_EQ(list.GET_SHELL_FOLDER(), nullptr);
    EXPECT_FALSE(list.REFRESH());
}

// Fills the list through a wrapped folder with chosen attributes, then through the real one, and
// compares the overlay and cut state the list reports for its items.
TEST_F(FolderControls, ImagesAndOverlaysComeWhenShown)
{
    MakeTree(false);
    MakeList();
    const HTREEITEM aItem = Find(tree.GetRootItem(), L"a");
    // The item data of a tree item is its record, which stays the tree's property; the test must
    // not delete it.
    auto* record = reinterpret_cast<MCtrlFileListEntry*>(tree.GetItemData(aItem));
    // The bound folder comes with a reference for the caller, which is given back as soon as the
    // wrapper has taken its own.
    IShellFolder* real = MCtrlDir::BindEntryFolder(record);
    ASSERT_NE(real, nullptr);
    auto* folder = new AttributeFolder(real, {{L"x.stl", SFGAO_SHARE},
                                               {L"link.stl", SFGAO_SHARE},
                                               {L"n.txt", SFGAO_GHOSTED}});
    real->Release();
    ASSERT_TRUE(list.FILL(record, folder));
    // From here on the wrapper lives only if the list has taken its own reference.
    folder->Release();
    // The shared attribute gives overlay 1 and takes precedence over the link overlay, as link.stl
    // shows. A ghosted item is drawn as cut and gets no overlay.
    struct Case {
        const wchar_t* name;
        UINT overlay;
        bool cut;
    } cases[] = {
        {L"x.stl", 1, false}, {L"link.stl", 1, false}, {L"n.txt", 0, true}, {L"z.stlx", 0, false},
    };
    const std::vector<std::wstring> files = Files();
    for (const Case& c : cases) {
        // A name that is not found gives an index equal to the number of files, which the next
        // check catches.
        const int index = int(std::find(files.begin(), files.end(), c.name) - files.begin());
        ASSERT_LT(index, int(files.size())) << c.name;
        LVITEMW item{};
        item.mask = LVIF_IMAGE | LVIF_STATE;
        item.iItem = index;
        item.stateMask = LVIS_OVERLAYMASK | LVIS_CUT;
        ASSERT_TRUE(list.GetItem(&item));
        EXPECT_EQ(item.iImage, hvn::win::kIconFile) << c.name;
        // The overlay index sits in bits 8 to 11 of the state, so 0x100 shifted down by 8 gives 1.
        EXPECT_EQ((item.state & LVIS_OVERLAYMASK) >> 8, c.overlay) << c.name;
        EXPECT_EQ((item.state & LVIS_CUT) != 0, c.cut) << c.name;
    }
    // Without the shared attribute a link shows overlay 2.
    ASSERT_TRUE(list.FILL(record, nullptr));
    LVITEMW link{};
    link.mask = LVIF_IMAGE | LVIF_STATE;
    link.iItem = 0;
    link.stateMask = LVIS_OVERLAYMASK;
    ASSERT_TRUE(list.GetItem(&link));
    EXPECT_EQ(list.GetItemText(0, 0), L"link.stl");
    EXPECT_EQ(link.state, UINT(INDEXTOOVERLAYMASK(2u)));
    // Without a record the call fails, and it also empties the list so that no files of the
    // previous folder stay visible.
    EXPECT_FALSE(list.FILL(nullptr, nullptr));
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(FolderControls, FileNamesAreWholeAndCheckBoxesNeedTheReportView)
{
    std::filesystem::create_directories(temp.File("long"));
    // The file name has 254 characters. "/long/" adds 6, which already makes 260, so with the
    // temporary folder in front the full path is longer than MAX_PATH and must come back uncut.
    const std::string name = std::string(250, 'q') + ".stl";
    std::ofstream(temp.File("long/" + name)) << "x";
    MakeTree(false);
    MakeList(LVS_LIST);
    // The fixture's list is made the same way as in the report view tests, so the view style alone
    // accounts for the missing check boxes.
    EXPECT_FALSE(list.HasCheckBoxes()) << "check boxes only in the report view";
    EXPECT_EQ(list.GetExtendedStyle() & LVS_EX_CHECKBOXES, 0u);
    ASSERT_TRUE(tree.CONNECT(&list));
    ASSERT_TRUE(tree.GOTO(Wide(temp.File("long")).c_str(), false, false));
    std::wstring full;
    ASSERT_TRUE(list.GetFileName(0, full));
    EXPECT_GT(full.size(), size_t(MAX_PATH));
    EXPECT_EQ(full, Wide(temp.File("long/" + name)));

    // The record passed is a valid one from the tree, so the refusal comes from the list, which
    // has had neither a window nor INIT.
    MCtrlFileList early;
    EXPECT_FALSE(early.FILL(reinterpret_cast<MCtrlFileListEntry*>(tree.GetItemData(tree.GetRootItem())), nullptr))
        << "nothing before INIT";
}

} // namespace
