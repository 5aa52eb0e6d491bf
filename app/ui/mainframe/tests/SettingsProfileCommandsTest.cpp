// The export and import commands over a recording host, each installation in a sandbox.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/mainframe/tests/ProfileTestSupport.h"

#include "platform/mfc/CWinApp.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "ui/mainframe/profiles/SettingsProfileCommands.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "common/progress/MProgress.h"
#include "platform/tests/TempFolder.h"

namespace {

using profiletest::Get;
using profiletest::Put;
using profiletest::Wide;

namespace fs = std::filesystem;
using S = ProfileTransferSettings;

// One installation: its folders in a sandbox, and what the commands asked of it.
class Host : public ProfileCommandHost {
public:
    // A new installation starts with folder names only: apart from the sandbox root, nothing
    // exists on disk until a test or a command makes it.
    Host()
    {
        // mkdtemp rewrites the end of the pattern in place, so it needs a writable buffer that
        // lives through the call; root keeps its own copy of the result.
        std::string folderText = testsupport::TempPattern("profilecommands");
        char* folder = folderText.data();
        root = mkdtemp(folder);
        // The variable belongs to the whole process. With two hosts alive the one built last
        // decides the shell root, and whichever is destroyed first clears it for both.
        setenv("CORVAN_SHELL_ROOT", (root / "shell").c_str(), 1);
        for (int slot = S::FixProfiles; slot < S::SlotCount; ++slot)
            folders[slot] = Wide(root / ("folder" + std::to_string(slot)));
        preferences = Wide(root / "prefs");
    }
    ~Host() override
    {
        unsetenv("CORVAN_SHELL_ROOT");
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of a destructor, which
        // would end the test program.
        fs::remove_all(root, ignored);
    }
    // Answers with the path the test stored in profile; an empty one stands for a cancelled file
    // dialog. Each question is recorded with its direction, true for saving.
    std::wstring AskProfilePath(bool save, const std::wstring& title, const std::wstring&) override
    {
        asked.push_back({save, title});
        return profile;
    }
    bool SaveGuiProfile(const std::wstring& path) override
    {
        // The text carries the name of this host's root folder, so after an import the test can
        // tell whose GUI settings arrived.
        Put(hvn::win::ToFsPath(path), "gui of " + root.filename().string());
        return true;
    }
    void ApplyGuiProfile(const std::wstring& path) override
    {
        // The file is read during the call, because the import empties its temporary folder before
        // it returns and a stored path would then lead nowhere.
        appliedGui = Get(hvn::win::ToFsPath(path)).value_or("(none)");
    }
    // The file gets the mpf_ prefix but the caller gets the bare name: with setName Shop it writes
    // mpf_Shop.xml and returns Shop.
    std::wstring SavePreferenceSet() override
    {
        Put(hvn::win::ToFsPath(preferences + L"\\mpf_" + setName + L".xml"), "<set/>");
        return setName;
    }
    void SetPreferenceSetName(const std::wstring& name) override { setName = name; }
    void LoadPreferenceSet(const std::wstring& path) override { loadedSet = path; }
    std::wstring PreferenceFolder() override { return preferences; }
    // Indexing the map inserts an empty entry for an unknown slot, and the failure test, which
    // compares whole maps, would see that as a change.
    std::wstring Folder(int slot) override { return folders[slot]; }
    void SetFolder(int slot, const std::wstring& folder) override { folders[slot] = folder; }
    // Made on demand, and harmless to call twice. The import test's is_empty check needs the
    // folder to exist, since is_empty throws on a missing path.
    std::wstring TemporaryFolder() override
    {
        fs::create_directories(root / "temp");
        return Wide(root / "temp");
    }
    // Plays a user who ticks everything and confirms. Whether the machine folder is adopted comes
    // from adoptMachines, and the source's machine folder is noted as the profile reported it.
    bool RunImportDialog(S& target, const S& source) override
    {
        dialogRan = true;
        target.import.fill(true);
        target.adopt[S::AdoptMachineFiles] = adoptMachines;
        seenSource = source.SlotPath(S::MachineFiles);
        return true;
    }
    void AfterImport() override { afterImport = true; }
    void Message(const std::wstring& text, unsigned) override { messages.push_back(text); }

    fs::path root;
    // profile is set by the test as the dialog's answer; loadedSet and seenSource are filled by
    // the commands and stay empty if the matching call never comes.
    std::wstring profile, preferences, setName = L"Shop", loadedSet, seenSource;
    std::map<int, std::wstring> folders;
    std::string appliedGui;
    // adoptMachines is an input for the import dialog; the other two only record that a call took
    // place.
    bool adoptMachines = false, dialogRan = false, afterImport = false;
    std::vector<std::wstring> messages;
    std::vector<std::pair<bool, std::wstring>> asked;
};

class SettingsProfileCommands : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the application object is there
    // before the resources and the registry and outlives both.
    CWinApp app{L"SettingsProfileCommandsTest"};
    frametest::EnglishResources english;
    frametest::PrivateRegistry registry;
};

TEST_F(SettingsProfileCommands, ExportThenImportMovesTheInstallation)
{
    fs::path profile;
    std::wstring sourceMachines;
    // Built in place because a copied Host would delete the shared root folder when the copy dies.
    // It is declared outside the loop since both passes export from it.
    std::optional<Host> source(std::in_place);
    Put(hvn::win::ToFsPath(source->folders[S::MachineFiles] + L"\\m.mmcf"), "machine");
    fs::create_directories(hvn::win::ToFsPath(source->folders[S::LogFolder]));
    source->folders[S::WorkingFolder] = L"/proc/corvan-nowhere/work"; // cannot be made elsewhere
    sourceMachines = source->folders[S::MachineFiles];

    for (bool adopt : {false, true}) {
        SCOPED_TRACE(adopt);
        Host target;
        // The profile lies in the target's sandbox and vanishes with it, so each pass exports
        // afresh.
        source->profile = Wide(target.root / "moved.mpf");
        ASSERT_TRUE(ExportCorvanProfile(*source));
        EXPECT_FALSE(fs::exists(source->root / "temp" / "GUISettings.uip"));
        target.profile = source->profile;
        // Differs from the source's Shop, so finding Shop after the import proves that the name
        // came from the profile.
        target.setName = L"Other";
        target.adoptMachines = adopt;
        // Both folders are noted before the import, which may overwrite the entries through
        // SetFolder.
        const std::wstring ownMachines = target.folders[S::MachineFiles];
        const std::wstring ownWork = target.folders[S::WorkingFolder];
        ASSERT_TRUE(ImportCorvanProfile(target));

        EXPECT_TRUE(target.messages.empty());
        EXPECT_EQ(target.seenSource, sourceMachines);
        EXPECT_EQ(target.appliedGui, "gui of " + source->root.filename().string());
        EXPECT_EQ(target.setName, L"Shop");
        EXPECT_EQ(target.loadedSet, target.preferences + L"\\mpf_Shop.xml");
        EXPECT_EQ(Get(hvn::win::ToFsPath(target.loadedSet)), "<set/>");
        EXPECT_TRUE(fs::is_empty(target.root / "temp"));
        // Adopted: the source's folder becomes the one in use, and the files go there.
        const std::wstring machines = adopt ? sourceMachines : ownMachines;
        EXPECT_EQ(target.folders[S::MachineFiles], machines);
        // Without adoption the target's own machine folder did not exist before, so the import had
        // to create it and fill it.
        EXPECT_EQ(Get(hvn::win::ToFsPath(machines + L"\\m.mmcf")), "machine");
        // The log folder of the source is usable here; its working folder is not.
        EXPECT_EQ(target.folders[S::LogFolder], source->folders[S::LogFolder]);
        EXPECT_EQ(target.folders[S::WorkingFolder], ownWork);
        EXPECT_TRUE(target.afterImport);
    }
}

TEST_F(SettingsProfileCommands, APreferenceSetWithoutPrefixIsStoredWithIt)
{
    // A null warning means that no message may appear.
    const struct {
        bool blockedFolder;
        const wchar_t* warning;
    } cases[] = {{false, nullptr},
                 {true, L"The preference set Plain could not be copied into the preference folder."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blockedFolder);
        Host host;
        Put(host.root / "Plain.xml", "<plain/>");
        host.profile = Wide(host.root / "plain.mpf");
        S crafted(host.profile);
        // The false marks the slot as a single file rather than a folder.
        crafted.SetSlot(S::PreferenceSet, Wide(host.root / "Plain.xml"), false);
        SaveSettingsProfileFile(crafted);
        // With a plain file at that path the folder can neither be created nor written into, which
        // forces the copy to fail.
        if (c.blockedFolder)
            Put(hvn::win::ToFsPath(host.preferences), "a file where the folder should be");
        // A set that cannot be copied is a warning and not a failure: the import still returns
        // true, and the set's name and prefixed path are passed on as in the good case.
        ASSERT_TRUE(ImportCorvanProfile(host));
        EXPECT_EQ(host.setName, L"Plain");
        EXPECT_EQ(host.loadedSet, host.preferences + L"\\mpf_Plain.xml");
        if (c.warning) {
            EXPECT_EQ(host.messages, std::vector<std::wstring>{c.warning});
        } else {
            EXPECT_TRUE(host.messages.empty());
            EXPECT_EQ(Get(hvn::win::ToFsPath(host.loadedSet)), "<plain/>");
        }
    }
}

TEST_F(SettingsProfileCommands, FailuresAreReportedAndChangeNothing)
{
    Host host;
    // Not a profile: the folder-list pass fails before the dialog.
    Put(host.root / "junk.mpf", "this is not a zip archive");
    host.profile = Wide(host.root / "junk.mpf");
    const auto folders = host.folders;
    EXPECT_FALSE(ImportCorvanProfile(host));
    EXPECT_FALSE(host.dialogRan);
    // An assertion, because the next check reads the first message and must not run on an empty
    // list.
    ASSERT_EQ(host.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the reason after the colon open.
    EXPECT_EQ(host.messages[0].rfind(L"The profile could not be read: ", 0), 0u) << hvn::win::WideToUtf8(host.messages[0]);
    EXPECT_EQ(host.folders, folders);

    // An export that cannot write its file says so and leaves none behind.
    host.messages.clear();
    // The folder "missing" is never created, so the file cannot be opened for writing.
    host.profile = Wide(host.root / "missing" / "out.mpf");
    EXPECT_FALSE(ExportCorvanProfile(host));
    EXPECT_EQ(host.messages, std::vector<std::wstring>{L"The profile " + host.profile + L" could not be written."});
    EXPECT_FALSE(fs::exists(host.root / "missing" / "out.mpf"));

    // Cancelled: nothing asked, nothing written.
    host.messages.clear();
    host.profile.clear();
    EXPECT_FALSE(ExportCorvanProfile(host));
    EXPECT_FALSE(ImportCorvanProfile(host));
    EXPECT_TRUE(host.messages.empty());
}

// The size question comes in the middle of the writing pass: the window shows then, and
// is gone with its progress level once the command ends.
TEST_F(SettingsProfileCommands, EachPassShowsItsProgressWindowUntilItEnds)
{
    // Without a class name the search goes by window title alone, so the title must match exactly;
    // a hidden window does not count as shown.
    auto progressShown = [](const wchar_t* title) {
        HWND window = FindWindowW(nullptr, title);
        return window && IsWindowVisible(window);
    };
    Host host;
    const fs::path big = hvn::win::ToFsPath(host.folders[S::FixProfiles] + L"\\big.fix");
    Put(big, "");
    // 300 MiB (314,572,800 bytes) without writing any data, enough to raise the size question.
    fs::resize_file(big, 300ull << 20);
    host.profile = Wide(host.root / "big.mpf");
    std::vector<bool> shown;
    // The responder runs inside the export, which is the moment to look for the window. It refers
    // to locals of this test, so it has to be removed before they go out of scope.
    hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt& p) {
        shown.push_back(progressShown(L"Export Corvan Profile"));
        return hvn::win::Prompter::DefaultAnswer(p.type);
    });
    ExportCorvanProfile(host);
    hvn::win::Prompter::SetResponder(nullptr);
    // A single true says two things: one question was asked, and the window was visible while it
    // was.
    EXPECT_EQ(shown, std::vector<bool>{true});
    EXPECT_FALSE(progressShown(L"Export Corvan Profile"));
    EXPECT_EQ(MProgressManager::back(), nullptr);
}

TEST_F(SettingsProfileCommands, TheFrameCommandsRunThroughTheInstalledHost)
{
    // Hands the frame whatever profiles points to, which is null until the test sets it.
    struct ProfileFrameHost : frametest::Host {
        ProfileCommandHost* GetProfileCommandHost() override { return profiles; }
        ProfileCommandHost* profiles = nullptr;
    } frameHost;
    Host profiles;
    frameHost.profiles = &profiles;
    MainFrameHooks::InstallFrameHost(&frameHost);
    {
        // The inner scope destroys the frame while its host is still installed. The profile path
        // is empty, so both commands stop after asking, yet each must count as handled.
        CMainFrame frame;
        for (unsigned id : {38769u, 38768u})
            EXPECT_TRUE(frame.OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr)) << id;
    }
    MainFrameHooks::InstallFrameHost(nullptr);
    EXPECT_EQ(profiles.asked, (std::vector<std::pair<bool, std::wstring>>{{true, L"Export Corvan Profile"},
                                                                          {false, L"Import Corvan Profile"}}));
}

// Whether a mode's layout still lists bar 7 twice.
bool Duplicated(const MGuiProfile& profile)
{
    // A missing mode or dock state counts as not duplicated. Otherwise the entries are added up
    // over all rows: two rows listing {7} give 2 and therefore true.
    const MGuiProfileMode* mode = profile.FindMode(L"Main");
    if (!mode || !mode->m_dockState)
        return false;
    int seen = 0;
    for (const CControlBarInfo* record : mode->m_dockState->m_arrBarInfo)
        seen += int(std::count(record->m_arrBarID.begin(), record->m_arrBarID.end(), DWORD(7)));
    return seen > 1;
}

TEST_F(SettingsProfileCommands, AnImportedGuiProfileGetsTheDefaultsThenTheRepairThenARebuild)
{
    Host sandbox;
    const std::wstring path = Wide(sandbox.root / "GUISettings.uip");
    {
        MGuiProfile written{MSAXProductInfo(), MSAXApplicationInfo()};
        // The name must be the one that FindMode and GetCurrentModeName use below, or the defaults
        // would find no mode to fill.
        written.AddMode(new MGuiProfileMode(L"Main"));
        ASSERT_TRUE(SaveGuiProfileFile(path, written));
    }
    std::vector<std::string> steps;
    struct Profile : MGuiProfile {
        explicit Profile(std::vector<std::string>& s) : MGuiProfile(MSAXProductInfo(), MSAXApplicationInfo()), steps(s) {}
        // The registrars' defaults: here a layout that lists bar 7 in two rows, which the
        // repair after them must mend before the rebuild.
        void ResetToDefaults(bool, bool, const MSAXApplicationInfo*) override
        {
            // Recorded before the mode is looked up, so the step shows even when there is no such
            // mode.
            steps.push_back("defaults");
            MGuiProfileMode* mode = FindMode(L"Main");
            if (!mode)
                return;
            MGuiProfileDockState* state = mode->CreateDockState();
            // Creates rows 59419 and 59420, each holding bar 7, which Duplicated counts as 2.
            for (unsigned i = 0; i < 2; ++i) {
                auto* record = new CControlBarInfo;
                record->m_nBarID = 59419u + i;
                record->m_arrBarID = {7};
                state->m_arrBarInfo.push_back(record);
            }
        }
        std::vector<std::string>& steps;
    };
    auto* profile = new Profile(steps); // the managed GUI owns its profile
    struct Gui : MGuiManaged {
        explicit Gui(std::vector<std::string>& s) : steps(s) {}
        // The layout is inspected at the moment of the rebuild, so the recorded word shows whether
        // the repair came first.
        void Rebuild() override { steps.push_back(Duplicated(*GetProfile()) ? "rebuild unrepaired" : "rebuild"); }
        std::wstring GetCurrentModeName() const override { return L"Main"; }
        std::vector<std::string>& steps;
    } gui(steps);
    gui.SetProfile(profile);
    ASSERT_TRUE(ApplyImportedGuiProfile(gui, path));
    EXPECT_EQ(steps, (std::vector<std::string>{"defaults", "rebuild"}));
    steps.clear();
    // A file that cannot be loaded must stop the work before the defaults are applied, leaving the
    // GUI as it was.
    EXPECT_FALSE(ApplyImportedGuiProfile(gui, path + L".missing"));
    EXPECT_TRUE(steps.empty());
}

} // namespace
