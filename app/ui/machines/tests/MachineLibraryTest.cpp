#include <algorithm>
#include <filesystem>
#include <map>

#include "MachineUiTestSupport.h"
#include "document/dialogs/SmallDialogs.h"
#include "ui/machines/MachineFileUpdate.h"
#include "ui/machines/MachineFileUpdateDialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/machines/MachineLibrary.h"
#include "ui/machines/MachineLibraryDialog.h"
#include "ui/machines/MachineLibraryTree.h"
#include "model/scene/core/IPreferences.h"
#include "ui/machines/MachineSetup.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Module.h"
#include "platform/win/CodePage.h"
#include "machines/support/MSupportGlobal.h"

namespace {

namespace fs = std::filesystem;
using namespace machines_ui;
using hvn::win::Prompter;
using machines_ui_test::MachineUiTest;

hvn::win::PromptStep Answer(int answer)
{
    hvn::win::PromptStep step;
    step.answer = answer;
    return step;
}

// Types the name into the text entry dialog and presses OK.
hvn::win::PromptStep EnterName(const std::wstring& name)
{
    hvn::win::PromptStep step;
    step.action = [name](HWND dialog) {
        SetDlgItemTextW(dialog, CDlgTextEntry::IDC_VALUE, name.c_str());
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    return step;
}

class MachineLibrary : public MachineUiTest {
protected:
    std::wstring LibraryFile(const std::string& name) { return temp.WFile("library/" + name); }
    std::string UserFile(const std::wstring& title) { return hvn::win::ToFsPath(MachineFilePath(folders, title)); }
};

TEST_F(MachineLibrary, TreeListsOnlyExactMmcfFilesOfTheFolderItself)
{
    WriteMachine(LibraryFile("Zeta.mmcf"), L"Zeta");
    WriteMachine(LibraryFile("Alpha.mmcf"), L"Alpha");
    WriteMachine(LibraryFile("Upper.MMCF"), L"Upper");
    WriteMachine(LibraryFile("Other.mdf"), L"Other");
    fs::create_directories(temp.File("library/Folder.mmcf"));
    fs::create_directories(temp.File("library/Sub"));
    WriteMachine(LibraryFile("Sub/Deep.mmcf"), L"Deep");
    WriteMachine(LibraryFile(".mmcf"), L"Hidden");
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 300, 400), nullptr, 0));
    // The folder as a setting holds it, with backslashes.
    std::wstring setting = folders.libraryFolder;
    std::replace(setting.begin(), setting.end(), L'/', L'\\');
    CMachineLibraryCtrlDirectory tree(setting);
    ASSERT_TRUE(tree.Create(WS_CHILD, CRect(0, 0, 300, 400), &host, 3));
    std::vector<std::wstring> titles;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        titles.emplace_back(tree.GetItemText(item).GetString());
        EXPECT_EQ(tree.GetChildItem(item), nullptr);
    }
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Alpha", L"Zeta"}));
    tree.SelectItem(tree.GetRootItem());
    EXPECT_EQ(hvn::win::ToFsPath(tree.GetSelectedPath().GetString()), temp.File("library/Alpha.mmcf"));

    CMachineLibraryCtrlDirectory missing(temp.WFile("missing"));
    ASSERT_TRUE(missing.Create(WS_CHILD, CRect(0, 0, 300, 400), &host, 4));
    for (HTREEITEM item = missing.GetRootItem(); item; item = missing.GetNextSiblingItem(item))
        EXPECT_EQ(missing.GetItemData(item), 0u) << "only the placeholder of an unreadable folder";
}

TEST_F(MachineLibrary, CopyAsksBeforeOverwritingAndClearsReadOnly)
{
    WriteMachine(LibraryFile("Press.mmcf"), L"Press");
    fs::permissions(temp.File("library/Press.mmcf"), fs::perms::owner_write, fs::perm_options::remove);
    std::vector<std::wstring> names{L"Old"};
    ASSERT_EQ(CopyLibraryMachine(folders, L"Press", names), CopyResult::Copied);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Old", L"Press"}));
    EXPECT_NE(fs::status(UserFile(L"Press")).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_TRUE(PromptTexts().empty());

    // No on the overwrite question leaves the list and the file alone.
    temp.Write("user/Press.mdf", "mine");
    names = {L"Old"};
    Prompter::Script({IDNO});
    EXPECT_EQ(CopyLibraryMachine(folders, L"Press", names), CopyResult::Refused);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Old"}));
    EXPECT_EQ(temp.Read("user/Press.mdf"), "mine");
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_NE(PromptTexts()[0].find(L"\n'" + MachineFilePath(folders, L"Press") + L"'"), std::wstring::npos);

    Prompter::Script({IDYES});
    EXPECT_EQ(CopyLibraryMachine(folders, L"Press", names), CopyResult::Copied);
    EXPECT_NE(temp.Read("user/Press.mdf"), "mine");
}

TEST_F(MachineLibrary, FailedCopyTakesTheNameBackAndTellsSo)
{
    std::vector<std::wstring> names{L"Old"};
    EXPECT_EQ(CopyLibraryMachine(folders, L"Missing", names), CopyResult::Failed);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Old"}));
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_EQ(PromptTexts()[0], L"The machine could not be copied.");
    // A title that would leave the user's folder writes nothing.
    EXPECT_EQ(CopyLibraryMachine(folders, L"..", names), CopyResult::Refused);
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(MachineLibrary, ImportTakesMachineFilesAndConfigurationFilesAndNamesWhatItRefuses)
{
    // A machine file as the library keeps them, one as the program ships them (plain text),
    // a configuration file, and three files that are none of these.
    WriteMachine(temp.WFile("Kept.mmcf"), L"Other name");
    temp.Write("Shipped.mdf", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hvn:ProjectFile xmlns:hvn=\"urn:harrowgrove\">"
                              "<Machine><Name>Shipped</Name><Comments>from the program</Comments></Machine>"
                              "</hvn:ProjectFile>\n");
    temp.Write("Config.mcf", "mcf_file 9.6001\nunit mm\nname Config\nmaterial Resin\ncomments configured\n");
    temp.Write("notes.xml", "<?xml version=\"1.0\"?><Notes><Name>not a machine</Name></Notes>\n");
    temp.Write("part.stl", "solid part\nendsolid part\n");
    temp.Write("Old.mcf", "mcf_file 1.0\n");
    const std::vector<std::wstring> paths{temp.WFile("Kept.mmcf"), temp.WFile("Shipped.mdf"),
                                          temp.WFile("Config.mcf"), temp.WFile("notes.xml"),
                                          temp.WFile("part.stl"),  temp.WFile("Old.mcf"),
                                          temp.WFile("absent.mdf")};
    std::vector<std::wstring> names;
    EXPECT_EQ(ImportConfigurationFiles(folders, paths, names), 3);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Kept", L"Shipped", L"Config"}));
    const struct {
        const wchar_t* title;
        const wchar_t* comments;
    } imported[] = {{L"Kept", L""}, {L"Shipped", L"from the program"}, {L"Config", L"configured"}};
    for (const auto& i : imported) {
        MSAXMachine machine;
        ASSERT_TRUE(machine.Load(MFileName(MachineFilePath(folders, i.title).c_str()), false)) << i.title;
        EXPECT_EQ(machine.GetName(), i.title);
        EXPECT_EQ(machine.GetComments(), i.comments) << i.title;
    }
    // Each refused file once, by name; the configuration file of an unknown version is told
    // why by the reader first.
    const std::wstring notAMachine = L"This file holds no machine: the machine library imports machine files (.mdf, "
                                     L".mmcf) and machine configuration files (.mcf). Not imported: ";
    EXPECT_EQ(PromptTexts(), (std::vector<std::wstring>{
                                 notAMachine + paths[3], notAMachine + paths[4],
                                 L"The version of the machine configuration file is not supported.",
                                 L"This is not a machine configuration file." + paths[5], notAMachine + paths[6]}));
}

// The machines that come with the program, as the build places them beside the program and
// this test: the same machines in the folder copied to new users and in the library.
TEST(ShippedMachines, OneOfEachFamilyLoadsWithItsPlatformLayersAndSupports)
{
    const struct {
        const wchar_t* title;
        float x, y, z;
        int32_t layer;
        int32_t support;
    } shipped[] = {
        {L"Resin vat printer", 1450000, 1450000, 1750000, 500, MSupportGlobal::StereoSupport},
        {L"Powder bed printer", 2500000, 2500000, 3000000, 1000, MSupportGlobal::NoSupport},
        {L"Filament extrusion printer", 2200000, 2200000, 2500000, 2000, MSupportGlobal::VolumeSupport},
    };
    const std::wstring program = hvn::win::Utf8ToWide(hvn::win::ProgramFolder());
    for (const auto& m : shipped) {
        for (const std::wstring& path : {program + L"/MyMachines/" + m.title + L".mdf",
                                         program + L"/MachineLibrary/" + m.title + L".mmcf"}) {
            MSAXMachine machine;
            ASSERT_TRUE(machine.Load(MFileName(path.c_str()), false)) << hvn::win::ToFsPath(path);
            EXPECT_EQ(machine.GetName(), m.title);
            EXPECT_FALSE(machine.GetMaterialName().empty());
            EXPECT_EQ(machine.GetUnit(), 0);
            EXPECT_EQ(machine.GetPlatformSizeX(), m.x);
            EXPECT_EQ(machine.GetPlatformSizeY(), m.y);
            EXPECT_EQ(machine.GetPlatformSizeZ(), m.z);
            EXPECT_EQ(machine.GetSlicer().slice.Thickness, m.layer);
            EXPECT_EQ(machine.GetSupport().SupportMethod, m.support);
            EXPECT_FALSE(machine.IsTuskorMachine());
        }
    }
}

TEST_F(MachineLibrary, SaveAsAsksAgainUntilTheNameMayBeWritten)
{
    WriteMachine(MachineFilePath(folders, L"Taken"), L"Taken");
    MSAXMachine machine;
    machine.SetComments(L"copied");
    // A refused name is told and asked again; the overwrite question first Cancel, then OK.
    Prompter::ScriptSteps({EnterName(L"a/b"), Answer(IDOK), EnterName(L"Taken"), Answer(IDCANCEL),
                           EnterName(L"Taken"), Answer(IDOK)});
    ASSERT_TRUE(SaveMachineAs(folders, machine, L"Source"));
    MSAXMachine back;
    ASSERT_TRUE(back.Load(MFileName(MachineFilePath(folders, L"Taken").c_str()), false));
    EXPECT_EQ(back.GetComments(), L"copied");
    EXPECT_EQ(back.GetName(), L"Taken");
    EXPECT_FALSE(fs::exists(temp.File("user/a")));
    EXPECT_EQ(Prompter::StepsLeft(), 0u);
    // Cancelling the name entry writes nothing.
    Prompter::ScriptSteps({Answer(IDCANCEL)});
    EXPECT_FALSE(SaveMachineAs(folders, machine, L"Source"));
}

TEST_F(MachineLibrary, DeleteAsksAndDropsTheActiveName)
{
    WriteMachine(MachineFilePath(folders, L"Doomed"), L"Doomed");
    ActiveMachineList active;
    active.Add(L"Doomed");
    Prompter::Script({IDNO, IDYES, IDYES});
    EXPECT_FALSE(DeleteMachine(folders, L"Doomed", active));
    EXPECT_TRUE(fs::exists(UserFile(L"Doomed")));
    EXPECT_TRUE(DeleteMachine(folders, L"Doomed", active));
    EXPECT_FALSE(fs::exists(UserFile(L"Doomed")));
    EXPECT_FALSE(active.Contains(L"Doomed"));
    EXPECT_FALSE(DeleteMachine(folders, L"Doomed", active));
    const auto texts = PromptTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], L"Delete the machine \"Doomed\"?");
    EXPECT_EQ(texts[3], L"The machine file could not be deleted.");
}

// The two folder preferences, kept in a map.
class FolderPreferences : public CorvanCore::IPreferences {
public:
    std::map<std::wstring, std::wstring> values;
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        const auto it = values.find(name);
        if (chapter != L"General/Working_Folders" || it == values.end())
            return std::nullopt;
        return it->second;
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        if (chapter != L"General/Working_Folders" || !std::holds_alternative<std::wstring>(value))
            return false;
        values[name] = std::get<std::wstring>(value);
        return true;
    }
};

TEST_F(MachineLibrary, DialogCopiesTheSelectedLibraryMachine)
{
    WriteMachine(LibraryFile("Alpha.mmcf"), L"Alpha");
    WriteMachine(LibraryFile("Beta.mmcf"), L"Beta");
    FolderPreferences preferences;
    preferences.values = {{L"machines_user_folder", folders.userFolder},
                          {L"machines_library_folder", folders.libraryFolder}};
    std::wstring destination;
    std::vector<std::wstring> tree;
    int listed = 0;
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        CTreeCtrl* library = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(d, CDlgMachineLibrary::IDC_LIBRARY)));
        for (HTREEITEM item = library->GetRootItem(); item; item = library->GetNextSiblingItem(item))
            tree.emplace_back(library->GetItemText(item).GetString());
        library->SelectItem(library->GetNextSiblingItem(library->GetRootItem()));
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineLibrary::IDC_COPY, BN_CLICKED), 0);
        listed = static_cast<int>(::SendDlgItemMessageW(d, CDlgMachineLibrary::IDC_MACHINES, LB_GETCOUNT, 0, 0));
        wchar_t text[512] = {};
        ::GetDlgItemTextW(d, CDlgMachineLibrary::IDC_DESTINATION, text, 512);
        destination = text;
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    Prompter::ScriptSteps({step});
    CDlgMachineLibrary dialog(preferences, {L"Old"});
    dialog.DoModal();
    EXPECT_EQ(tree, (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(destination, folders.userFolder);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(dialog.Names(), (std::vector<std::wstring>{L"Old", L"Beta"}));
    EXPECT_TRUE(fs::exists(UserFile(L"Beta")));
}

class MachineUpdate : public MachineUiTest {};

TEST_F(MachineUpdate, FolderTextsLoseTrailingBlanksTabsAndBackslashes)
{
    const struct {
        const wchar_t* text;
        const wchar_t* trimmed;
    } cases[] = {{L"C:\\Machines\\ \t\\", L"C:\\Machines"}, {L"/a/b", L"/a/b"}, {L" \t\\", L""}, {L" a b ", L" a b"}};
    for (const auto& c : cases)
        EXPECT_EQ(TrimFolderText(c.text), c.trimmed) << c.text;
}

TEST_F(MachineUpdate, TreeIsRewrittenWithClassAndNamesFromTitles)
{
    fs::create_directories(temp.File("src/.hidden/deeper"));
    fs::create_directories(temp.File("dst"));
    WriteMachine(temp.WFile("src/Top.mmcf"), L"Inner name", L"Kyvern");
    WriteMachine(temp.WFile("src/LOUD.MMCF"), L"x");
    WriteMachine(temp.WFile("src/.hidden/deeper/Low.mmcf"), L"y");
    temp.Write("src/readme.txt", "skip");
    fs::create_directory_symlink(temp.File("src"), temp.File("src/loop"));

    for (const auto& [keep, radio, cls] : {std::tuple{true, 1, L"Kyvern"}, std::tuple{false, 1, L"Zezedav Ozovuri"}}) {
        MachineFileUpdate update{temp.WFile("src") + L"\\ ", temp.WFile("dst") + L"\t", keep, radio};
        ASSERT_TRUE(RunMachineFileUpdate(update));
        MSAXMachine top, low, loud;
        ASSERT_TRUE(top.Load(MFileName(temp.WFile("dst/Top.mmcf").c_str()), false));
        ASSERT_TRUE(low.Load(MFileName(temp.WFile("dst/.hidden/deeper/Low.mmcf").c_str()), false));
        ASSERT_TRUE(loud.Load(MFileName(temp.WFile("dst/LOUD.MMCF").c_str()), false));
        EXPECT_EQ(top.GetName(), L"Top");
        EXPECT_EQ(low.GetName(), L"Low");
        EXPECT_EQ(top.GetMachineClass(), cls);
        if (!keep) {
            EXPECT_EQ(low.GetMachineClass(), L"Zezedav Ozovuri");
        }
    }
    EXPECT_FALSE(fs::exists(temp.File("dst/readme.txt")));
    EXPECT_FALSE(fs::exists(temp.File("dst/loop")));
    EXPECT_TRUE(PromptTexts().empty());
}

TEST_F(MachineUpdate, WrongFoldersAreToldAndNothingIsWritten)
{
    fs::create_directories(temp.File("src/inside"));
    WriteMachine(temp.WFile("src/A.mmcf"), L"A");
    fs::create_directory_symlink(temp.File("src"), temp.File("link"));
    const struct {
        std::wstring source, destination, message;
    } cases[] = {
        {temp.WFile("nowhere"), temp.WFile("user"), L"Wrong source path"},
        {temp.WFile("src"), temp.WFile("nowhere"), L"Wrong destination path"},
        {temp.WFile("src"), temp.WFile("src/inside"), L"Wrong destination path"},
        {temp.WFile("src"), temp.WFile("src"), L"Wrong destination path"},
        {temp.WFile("link"), temp.WFile("user"), L"Wrong source path"},
    };
    for (const auto& c : cases) {
        Prompter::ClearLog();
        EXPECT_FALSE(RunMachineFileUpdate({c.source, c.destination, true, 0}));
        EXPECT_EQ(PromptTexts(), std::vector<std::wstring>{c.message}) << c.source << " " << c.destination;
    }
    EXPECT_TRUE(fs::is_empty(temp.File("src/inside")));
    EXPECT_TRUE(fs::is_empty(temp.File("user")));
}

TEST_F(MachineUpdate, DialogEnablesTheClassOnlyWhenNotKeptAndStaysOpenOnWrongPaths)
{
    fs::create_directories(temp.File("src"));
    fs::create_directories(temp.File("dst"));
    WriteMachine(temp.WFile("src/One.mmcf"), L"x");
    std::vector<bool> radioEnabled;
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        radioEnabled.push_back(::IsWindowEnabled(::GetDlgItem(d, CDlgUpdateMMCF::IDC_CLASS_KYVERN)));
        ::CheckDlgButton(d, CDlgUpdateMMCF::IDC_KEEP_CLASS, BST_UNCHECKED);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgUpdateMMCF::IDC_KEEP_CLASS, BN_CLICKED), 0);
        radioEnabled.push_back(::IsWindowEnabled(::GetDlgItem(d, CDlgUpdateMMCF::IDC_CLASS_KYVERN)));
        ::CheckDlgButton(d, CDlgUpdateMMCF::IDC_CLASS_GENERAL, BST_UNCHECKED);
        ::CheckDlgButton(d, CDlgUpdateMMCF::IDC_CLASS_KYVERN, BST_CHECKED);
        ::SetDlgItemTextW(d, CDlgUpdateMMCF::IDC_SOURCE, temp.WFile("nowhere").c_str());
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); // stays open
        ::SetDlgItemTextW(d, CDlgUpdateMMCF::IDC_SOURCE, (temp.WFile("src") + L"\\").c_str());
        ::SetDlgItemTextW(d, CDlgUpdateMMCF::IDC_DESTINATION, temp.WFile("dst").c_str());
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    Prompter::ScriptSteps({step, Answer(IDOK)});
    CDlgUpdateMMCF dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(radioEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(PromptTexts(), std::vector<std::wstring>{L"Wrong source path"});
    MSAXMachine one;
    ASSERT_TRUE(one.Load(MFileName(temp.WFile("dst/One.mmcf").c_str()), false));
    EXPECT_EQ(one.GetMachineClass(), L"Kyvern");
}

} // namespace
