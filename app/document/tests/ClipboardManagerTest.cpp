// Parts through the clipboard and files dropped on the window: the reserved file and its
// name, the file drop the clipboard carries, pastes between data sets, cuts, and which
// dropped files are opened, imported, skipped or refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "DocumentFixture.h"
#include "document/ClipboardManager.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandReasons.h"
#include "document/commands/CommandStatus.h"
#include "document/parts/OperationImport.h"
#include "document/project/DocumentProjects.h"
#include "document/project/ProjectFile.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/window/Input.h"

using namespace doctest_support;

namespace {

class Clipboard : public DocumentTest {
protected:
    Clipboard()
    {
        InstallDocumentProjectFiles();
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
        document->AddView(&view);
    }
    ~Clipboard() override
    {
        document->RemoveView(&view);
        Import::ContainsHistorySlot() = nullptr;
        SetDocumentProjectFiles({});
    }

    CorvanCore::DataSet* Platform()
    {
        auto* platform = new CorvanCore::DataSet();
        Db()->AddDataSet(platform);
        return platform;
    }
    std::wstring Folder() const { return W(folder.Path()) + L"/"; }
    void Drop(ClipboardManager& clipboard, const std::vector<std::string>& names)
    {
        std::vector<std::wstring> files;
        for (const std::string& name : names)
            files.push_back(W(folder.File(name)));
        HGLOBAL block = hvn::win::MakeDropFiles(files, POINT{0, 0});
        clipboard.ImportFiles(reinterpret_cast<HDROP>(block), true, document.get());
        GlobalFree(block);
    }
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (CorvanCore::Part* part : Parts())
            names.push_back(part->GetName());
        return names;
    }

    // Records the hints the document sends its views (a positive one fits the camera).
    struct HintView : CView {
        void OnDraw(CDC*) override {}
        void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
        std::vector<LPARAM> hints;
    } view;
};

TEST_F(Clipboard, TheReservedNameCountsInLowerCaseHexPastTakenNames)
{
    const struct {
        uint32_t counter;
        const wchar_t* name;
    } cases[] = {{0, L"cvx0.corvan"}, {26, L"cvx1a.corvan"}, {255, L"cvxff.corvan"}, {4096, L"cvx1000.corvan"}};
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardManager::ReservedName(L"/t/", c.counter), std::wstring(L"/t/") + c.name);
    EXPECT_EQ(ClipboardManager::ReservedName(L"/t", 0), L"/t/cvx0.corvan") << "a folder without its slash";

    for (uint32_t taken = 0; taken < 26; ++taken)
        WriteFile(hvn::win::ToFsPath(ClipboardManager::ReservedName(Folder(), taken)), "x");
    std::wstring reserved;
    {
        ClipboardManager clipboard(Folder());
        reserved = clipboard.GetFileName();
        EXPECT_EQ(reserved, Folder() + L"cvx1a.corvan");
        struct stat info {};
        EXPECT_EQ(::stat(hvn::win::ToFsPath(reserved).c_str(), &info), 0);
    }
    // The reserved file goes with the manager; the names it skipped stay.
    struct stat info {};
    EXPECT_NE(::stat(hvn::win::ToFsPath(reserved).c_str(), &info), 0);
    EXPECT_EQ(::stat(hvn::win::ToFsPath(ClipboardManager::ReservedName(Folder(), 25)).c_str(), &info), 0);

    // No folder to reserve in: nothing is offered.
    Import("a.stl", 0);
    ClipboardManager none(Folder() + L"missing/");
    EXPECT_TRUE(none.GetFileName().empty());
    EXPECT_FALSE(none.CanCopy());
    EXPECT_FALSE(none.CanPaste());
}

TEST_F(Clipboard, ThePrivateFolderIsTheUsersAlone)
{
    const char* previous = std::getenv("TMP");
    const std::string saved = previous ? previous : "";
    setenv("TMP", folder.Path().c_str(), 1);
    const std::wstring privateFolder = ClipboardManager::PrivateFolder();
    ASSERT_FALSE(privateFolder.empty());
    EXPECT_EQ(privateFolder.rfind(Folder(), 0), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(hvn::win::ToFsPath(privateFolder).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Opened to others (or made so by someone else), it is not used.
    ::chmod(hvn::win::ToFsPath(privateFolder).c_str(), 0755);
    EXPECT_TRUE(ClipboardManager::PrivateFolder().empty());
    if (previous)
        setenv("TMP", saved.c_str(), 1);
    else
        unsetenv("TMP");
}

TEST_F(Clipboard, ACopyPutsTheFileOnTheClipboardAndAPasteAddsTheParts)
{
    ClipboardManager clipboard(Folder());
    CorvanCore::Part* a = Import("a.stl", 0);
    CorvanCore::Part* b = Import("b.stl", 10);
    // Nothing selected: nothing is copied.
    a->SetSelected(false);
    b->SetSelected(false);
    clipboard.Copy(false);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    a->SetSelected(true);
    b->SetSelected(true);
    ASSERT_TRUE(clipboard.CanCopy());
    EXPECT_FALSE(clipboard.CanCut()); // the main data set keeps its parts
    EXPECT_FALSE(clipboard.CanPaste());
    clipboard.Copy(false);
    EXPECT_EQ(Parts().size(), 2u);
    ASSERT_TRUE(clipboard.CanPaste());

    // The file drop: the header, the name in UTF-16 and the two characters that end the list.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE block = GetClipboardData(CF_HDROP);
    ASSERT_TRUE(block);
    const std::string name = hvn::win::WideToUtf16LE(clipboard.GetFileName());
    ASSERT_EQ(GlobalSize(block), 24 + name.size());
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    auto u32 = [bytes](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    EXPECT_EQ(u32(0), 20u);
    EXPECT_EQ(u32(4), 0u);
    EXPECT_EQ(u32(12), 0u);
    EXPECT_EQ(u32(16), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 20, name.size()), name);
    EXPECT_EQ(u32(20 + name.size()), 0u);
    GlobalUnlock(block);
    CloseClipboard();

    // Pasted into another data set: the new parts are the selected ones, the camera fits.
    CorvanCore::DataSet* platform = Platform();
    Db()->ActivateDataSet(platform);
    auto* earlier = new CorvanCore::Part(new MStlBase());
    Db()->MoveItemToDataSet(platform, earlier, false);
    earlier->SetSelected(true);
    const size_t steps = manager.GetUndoList().size();
    view.hints.clear();
    clipboard.Paste();
    const std::vector<CorvanCore::Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    for (CorvanCore::Part* part : parts)
        EXPECT_EQ(part->IsSelected(), part != earlier) << hvn::win::WideToUtf8(part->GetName());
    EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), 1), view.hints.end());
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
    EXPECT_FALSE(ClipboardManager::IsOperationRunning());
}

// Paste follows what the clipboard names: another instance's file with parts, or an empty one.
TEST_F(Clipboard, PasteIsOfferedForTheFileTheClipboardNames)
{
    ClipboardManager clipboard(Folder());
    Stl("other.stl", BinaryStl(Cube(0, 0, 0, 4)));
    Stl("empty.stl", "");
    auto put = [&](const char* name) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_HDROP, hvn::win::MakeDropFiles({W(folder.File(name))}, POINT{0, 0}));
        CloseClipboard();
    };
    put("other.stl");
    EXPECT_TRUE(clipboard.CanPaste()) << "our own file is still empty";
    // Our own file holds parts from an earlier copy; the clipboard now names something else.
    Stl(hvn::win::WideToUtf8(clipboard.GetFileName().substr(Folder().size())), BinaryStl(Cube(0, 0, 0, 4)));
    put("empty.stl");
    EXPECT_FALSE(clipboard.CanPaste());
}

// The clipboard is opened again only once it changed; the file it names is looked at each
// time. Another thread holds the clipboard open meanwhile, so opening it would fail.
TEST_F(Clipboard, PasteIsDecidedWithoutOpeningAnUnchangedClipboard)
{
    ClipboardManager clipboard(Folder());
    Stl("other.stl", BinaryStl(Cube(0, 0, 0, 4)));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, hvn::win::MakeDropFiles({W(folder.File("other.stl"))}, POINT{0, 0}));
    CloseClipboard();
    ASSERT_TRUE(clipboard.CanPaste());
    std::promise<void> opened, release;
    std::thread holder([&] {
        OpenClipboard(nullptr);
        opened.set_value();
        release.get_future().wait();
        CloseClipboard();
    });
    opened.get_future().wait();
    const bool unchanged = clipboard.CanPaste();
    Stl("other.stl", "");
    const bool emptied = clipboard.CanPaste();
    release.set_value();
    holder.join();
    EXPECT_TRUE(unchanged);
    EXPECT_FALSE(emptied);
    Stl("other.stl", BinaryStl(Cube(0, 0, 0, 4)));
    EXPECT_TRUE(clipboard.CanPaste());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(clipboard.CanPaste());
}

TEST_F(Clipboard, ACutRemovesThePartsOnlyWhenTheClipboardTookThem)
{
    ClipboardManager clipboard(Folder());
    CorvanCore::DataSet* platform = Platform();
    Db()->ActivateDataSet(platform);
    for (int i = 0; i < 2; ++i) {
        auto* part = new CorvanCore::Part(CubeMesh(1000, 3000 * i));
        Db()->MoveItemToDataSet(platform, part, false);
        part->SetSelected(true);
    }
    ASSERT_TRUE(clipboard.CanCut());

    // Another program holds the clipboard: the file is written, nothing is cut.
    std::promise<void> release;
    std::promise<void> held;
    std::thread other([&] {
        OpenClipboard(nullptr);
        held.set_value();
        release.get_future().wait();
        CloseClipboard();
    });
    held.get_future().wait();
    clipboard.Copy(true);
    EXPECT_EQ(Parts().size(), 2u);
    release.set_value();
    other.join();

    const size_t steps = manager.GetUndoList().size();
    clipboard.Copy(true);
    EXPECT_TRUE(Parts().empty());
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
}

TEST_F(Clipboard, DroppedMeshesAreOneImportInTheOrderOfTheDrop)
{
    ClipboardManager clipboard(Folder());
    for (const char* name : {"c.stl", "a.stl", "b.stl"})
        Stl(name, BinaryStl(Cube(0, 0, 0, 4)));
    Stl("tool.ruv", "x");
    const size_t steps = manager.GetUndoList().size();
    Drop(clipboard, {"c.stl", "a.stl", "b.stl", "tool.ruv"});
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"c", L"a", L"b"}));
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);

    // A module file alone in the normal mode: nothing at all.
    Drop(clipboard, {"tool.ruv"});
    EXPECT_EQ(Parts().size(), 3u);
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
    EXPECT_EQ(MessageBoxes(), 0u);

    // Files that cannot be read change nothing, so they leave no step to undo.
    Stl("broken.stl", "solid x\nfacet normal");
    Drop(clipboard, {"broken.stl", "missing.stl"});
    EXPECT_EQ(Parts().size(), 3u);
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
}

TEST_F(Clipboard, ADroppedProjectIsOpenedAfterTheSaveQuestionAndTheMeshesJoinIt)
{
    ClipboardManager clipboard(Folder());
    // The saved projects carry their parts' history; the history question is another test's.
    Import::ContainsHistorySlot() = [](const std::wstring&) { return false; };
    Import("p.stl", 0);
    for (const char* name : {"one.corvan", "two.corvan"}) {
        CorvanSAXProjectFile file;
        ASSERT_TRUE(SaveProjectFile(file, W(folder.File(name))));
    }
    document->OnNewDocument();
    Stl("m1.stl", BinaryStl(Cube(20, 0, 0, 4)));
    Stl("m2.stl", BinaryStl(Cube(40, 0, 0, 4)));

    // Two projects: refused with a message.
    Drop(clipboard, {"one.corvan", "two.corvan"});
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(40581)});
    EXPECT_TRUE(Parts().empty());

    // One project of a modified document: the save question first; Cancel keeps the scene.
    Import("kept.stl", 60);
    document->SetModifiedFlag(TRUE);
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::Script({IDCANCEL});
    Drop(clipboard, {"one.corvan", "m1.stl"});
    EXPECT_EQ(MessageBoxes(), 1u);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"kept"});

    // Answered No: the project replaces the scene, then the meshes are imported.
    hvn::win::Prompter::Script({IDNO});
    Drop(clipboard, {"one.corvan", "m1.stl", "m2.stl"});
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"p", L"m1", L"m2"}));

    // Wherever the project sits in the drop, it replaces the scene before the meshes join it.
    const std::vector<std::string> orders[] = {{"m1.stl", "one.corvan", "m2.stl"}, {"m1.stl", "m2.stl", "one.corvan"}};
    for (const std::vector<std::string>& order : orders) {
        SCOPED_TRACE(order.back());
        document->SetModifiedFlag(TRUE);
        hvn::win::Prompter::Script({IDNO});
        Drop(clipboard, order);
        EXPECT_EQ(Names(), (std::vector<std::wstring>{L"p", L"m1", L"m2"}));
    }
}

// A drop cannot wait for a held drag's release: the project would take away the item the
// pointer holds and the import would open a step inside the drag's.
TEST_F(Clipboard, ADropWhileADragIsHeldIsRefusedWithABeep)
{
    ClipboardManager clipboard(Folder());
    Import::ContainsHistorySlot() = [](const std::wstring&) { return false; };
    Import("p.stl", 0);
    CorvanSAXProjectFile file;
    ASSERT_TRUE(SaveProjectFile(file, W(folder.File("one.corvan"))));
    document->OnNewDocument();
    Import("kept.stl", 60);
    document->SetModifiedFlag(FALSE);
    Stl("m1.stl", BinaryStl(Cube(20, 0, 0, 4)));
    const size_t steps = manager.GetUndoList().size();
    bool held = true;
    DocumentHooks::GetDragInProgress() = [&] { return held; };
    hvn::win::Prompter::ClearLog();
    hvn::win::ClearBeeps();
    for (const std::vector<std::string>& drop : {std::vector<std::string>{"one.corvan", "m1.stl"},
                                                 std::vector<std::string>{"m1.stl"}}) {
        Drop(clipboard, drop);
        EXPECT_EQ(Names(), std::vector<std::wstring>{L"kept"});
    }
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    EXPECT_EQ(MessageBoxes(), 0u);
    EXPECT_EQ(hvn::win::Beeps(), (std::vector<UINT>{MB_ICONWARNING, MB_ICONWARNING}));
    held = false;
    Drop(clipboard, {"one.corvan", "m1.stl"});
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"p", L"m1"}));
    DocumentHooks::GetDragInProgress() = nullptr;
}

// A paste during a held drag would open its import step inside the drag's: greyed with the
// reason, and the shortcut that skips the update does nothing until the release.
TEST_F(Clipboard, APasteWaitsForAHeldDrag)
{
    ClipboardManager clipboard(Folder());
    Import("a.stl", 0);
    clipboard.Copy(false);
    ASSERT_TRUE(clipboard.CanPaste());
    const size_t steps = manager.GetUndoList().size();
    bool held = true;
    DocumentHooks::GetDragInProgress() = [&] { return held; };
    CommandFacts facts = GatherCommandFacts();
    facts.canPaste = true;
    const wchar_t* reason = nullptr;
    EXPECT_EQ(IsDocumentCommandEnabled(57637, facts, &reason), std::optional<bool>(false));
    EXPECT_EQ(reason ? std::wstring(reason) : L"", CommandReason::kDragHeld);
    clipboard.Paste();
    EXPECT_EQ(Parts().size(), 1u);
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    held = false;
    clipboard.Paste();
    EXPECT_EQ(Parts().size(), 2u) << "released: the paste adds the part";
    DocumentHooks::GetDragInProgress() = nullptr;
}

TEST_F(Clipboard, FilesWithHistoryAreAskedForOnceForTheWholeDrop)
{
    ClipboardManager clipboard(Folder());
    for (const char* name : {"h1.stl", "h2.stl", "plain.stl"})
        Stl(name, BinaryStl(Cube(0, 0, 0, 4)));
    Import::ContainsHistorySlot() = [](const std::wstring& path) { return path.find(L"/h") != std::wstring::npos; };
    hvn::win::Prompter::Script({IDCANCEL});
    Drop(clipboard, {"h1.stl", "plain.stl", "h2.stl"});
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(40622)});
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"plain"});
    hvn::win::Prompter::Script({IDOK});
    Drop(clipboard, {"h1.stl", "h2.stl"});
    EXPECT_EQ(Parts().size(), 3u);
}

// A damaged clipboard file, a folder and a name with no file behind it: nothing is added,
// the scene keeps its parts and the paste ends.
TEST_F(Clipboard, ADamagedFileOrADroppedFolderAddsNothing)
{
    ClipboardManager clipboard(Folder());
    Import("a.stl", 0);
    clipboard.Copy(false);
    ASSERT_EQ(Parts().size(), 1u);
    const std::string own = hvn::win::ToFsPath(clipboard.GetFileName());
    std::filesystem::resize_file(own, std::filesystem::file_size(own) / 2);
    ASSERT_TRUE(clipboard.CanPaste());
    const size_t steps = manager.GetUndoList().size();
    clipboard.Paste();
    EXPECT_EQ(Parts().size(), 1u);
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    EXPECT_FALSE(ClipboardManager::IsOperationRunning());

    std::filesystem::create_directory(folder.File("folder.stl"));
    Drop(clipboard, {"folder.stl", "missing.stl"});
    EXPECT_EQ(Parts().size(), 1u);
}

TEST(ModuleFiles, TheModulesOwnFilesByApplicationMode)
{
    const struct {
        const wchar_t* path;
        int32_t mode;
        bool module;
    } cases[] = {{L"a.MTL", 0, true},  {L"a.ruv", 0, true},  {L"a.ruv", 6, false}, {L"a.mte", 6, true},
                 {L"a.MTS", 0, true},  {L"a.mts", 1, false}, {L"a.stl", 0, false}, {L"a.mtl", 2, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsModuleFile(c.path, c.mode), c.module) << hvn::win::WideToUtf8(c.path) << " " << c.mode;
}

} // namespace
