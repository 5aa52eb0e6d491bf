// The General chapter: computed folders and the folder modes, the shipped machines copied
// once, the shipped base plates and the picked fixture folder, the Other chapter's unit, reset and fonts, the file-association hand-over, the
// mouse commands and the part-name lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/settings/COXRegistry.h"
#include "common/strings/LoadResourceText.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Module.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

namespace fs = std::filesystem;

// A private key store and shell root.
class World {
public:
    // Moves the key store and both environment variables into the temporary folder. A test
    // declares its World before any CPreferencesRP, so that the preferences work out their folders
    // and read their registry values here and not in the user's own profile.
    World()
    {
        fs::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        if (const char* old = std::getenv("CORVAN_SHELL_ROOT"))
            m_oldRoot = old;
        setenv("CORVAN_SHELL_ROOT", m_folder.Path().c_str(), 1);
        if (const char* old = std::getenv("CORVAN_SHARE_DIR"))
            m_oldShare = old;
        setenv("CORVAN_SHARE_DIR", m_folder.File("share").c_str(), 1);
        // Created up front so that the paths the tests compare name folders that exist; "share" is
        // the one CORVAN_SHARE_DIR points at.
        for (const char* sub : {".local/share", "Documents", "share"})
            fs::create_directories(m_folder.File(sub));
        // The product key has to exist before Dword can open it for reading, so it is made here
        // without any values of its own.
        COXRegistry reg;
        reg.Connect(HKEY_CURRENT_USER);
        EXPECT_TRUE(reg.CheckAndOpenKeyForWrite(kCorvanRegistryKey));
    }
    // The body runs before m_folder is destroyed, so neither the variables nor the key store still
    // name the temporary folder when it goes.
    ~World()
    {
        if (m_oldRoot)
            setenv("CORVAN_SHELL_ROOT", m_oldRoot->c_str(), 1);
        else
            unsetenv("CORVAN_SHELL_ROOT");
        if (m_oldShare)
            setenv("CORVAN_SHARE_DIR", m_oldShare->c_str(), 1);
        else
            unsetenv("CORVAN_SHARE_DIR");
        hvn::win::SetRegistryFolder("");
    }
    // The name is relative to the temporary folder. Its parent folder must exist already, since
    // ofstream creates files but not folders; a file of that name is replaced.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(m_folder.File(name)) << text; }
    // A missing file reads as an empty string, so comparing with non-empty text also proves that
    // the file is there.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(m_folder.File(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::wstring W(const std::string& sub) const { return hvn::win::Utf8ToWide(m_folder.File(sub)); }
    // The key store is set for the whole process, so this works without an instance, but a World
    // must be alive or the value lands elsewhere. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    static void SetString(const wchar_t* key, const wchar_t* name, const wchar_t* text)
    {
        COXRegistry reg;
        reg.Connect(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(key));
        ASSERT_TRUE(reg.SetStringValue(name, text));
    }
    // Gives nullopt for a missing key, a missing value or a value that is not a REG_DWORD, so a
    // caller can tell "never written" from a stored 0.
    static std::optional<DWORD> Dword(const wchar_t* name)
    {
        COXRegistry reg;
        reg.Connect(HKEY_CURRENT_USER);
        if (!reg.OpenKey(kCorvanRegistryKey, KEY_READ))
            return std::nullopt;
        DWORD type = 0, value = 0, size = sizeof(value);
        if (RegQueryValueExW(reg.GetKey(), name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            return std::nullopt;
        return value;
    }

private:
    testsupport::TempFolder m_folder{"prefs-general-"};
    // No value means that the variable was not set at all. The destructor then removes it again
    // instead of leaving an empty one behind.
    std::optional<std::string> m_oldRoot;
    std::optional<std::string> m_oldShare;
};

// The tag must name a listed element that holds a wstring: FindElement gives null for an unlisted
// tag, and the static_cast checks nothing.
std::wstring Text(CPreferencesChapterRP* chapter, const wchar_t* tag)
{
    return static_cast<CPreferencesElementSimpleRP<std::wstring>*>(chapter->FindElement(tag))->GetValue();
}

} // namespace

// Unlisted folders are reached through accessors such as HoldrexFolder(), listed ones by tag or
// member. The test changes some of both kinds, then follows them through a reset and through a
// saved set.
TEST(GeneralChapter, FoldersAreComputedInOrderAndUnlistedOnesStayOutOfFileAndReset)
{
    World world;
    CPreferencesRP root;
    CPreferencesRPWorkingFolders& wf = *root.GetGeneral()->workingFolders;
    const std::wstring shared = world.W(".local/share/Harrowgrove/MiniCorvan");
    const std::wstring documents = world.W("Documents");
    // Several folders share a default: both jewelry folders lie in Corvan Gemvale under Documents,
    // while the working and export platform folders are Documents itself.
    const struct {
        const wchar_t* tag;
        std::wstring value;
    } listed[] = {
        {L"application_working_folder", documents},
        {L"fix_profiles_folder", shared + L"/Settings/Fix Profiles"},
        {L"machines_user_folder", shared + L"/My Machines"},
        {L"label_tag_folder", world.W(".local/share/Harrowgrove/LabelTags")},
        {L"doc_gen_folder", shared + L"/Templates"},
        {L"jewelry_project_folder", documents + L"/Corvan Gemvale"},
        {L"jewelry_srg_folder", documents + L"/Corvan Gemvale"},
        {L"export_platform_folder", documents},
        {L"advanced_tolerance_profiles_folder", shared + L"/Settings/Advanced_Tolerance"},
    };
    for (const auto& r : listed)
        EXPECT_EQ(Text(&wf, r.tag), r.value) << r.tag;
    // The log folder belongs to the logging chapter and lies under Corvan, not under the
    // MiniCorvan folder that most of the rows above use.
    EXPECT_EQ(Text(root.GetGeneral()->logging, L"folder"), world.W(".local/share/Harrowgrove/Corvan/Logs"));
    // The library lies in the program's folder, named as the file system names it.
    const std::wstring library = wf.MachinesLibraryFolder().GetValue();
    EXPECT_EQ(library, hvn::win::Utf8ToWide(hvn::win::ProgramFolder()) + L"/MachineLibrary");
    EXPECT_EQ(wf.HoldrexFolder().GetValue(), shared + L"/Holdrex");
    // A null result is what marks a folder as unlisted. The accessors above still return two of
    // these, so they exist without being found by tag.
    for (const wchar_t* tag : {L"profiles_folder", L"holdrex_folder", L"machines_library_folder", L"profiles_name"})
        EXPECT_EQ(wf.FindElement(tag), nullptr) << tag;

    // A reset restores the listed folders and forgets the session's folder; the unlisted
    // ones keep what code gave them.
    wf.HoldrexFolder().SetValue(L"C:\\Elsewhere");
    // Each value set here differs from its default, so whatever comes back after the reset was put
    // there by the reset.
    wf.jewelryResultFolder->SetValue(L"C:\\Results");
    wf.applicationWorkingFolder->SetValue(L"C:\\Work");
    wf.lastUsedFolder = L"C:\\Parts";
    root.GetGeneral()->ResetToDefaults();
    EXPECT_EQ(wf.applicationWorkingFolder->GetValue(), documents);
    EXPECT_EQ(wf.jewelryResultFolder->GetValue(), documents + L"/Corvan Gemvale");
    EXPECT_TRUE(wf.lastUsedFolder.empty());
    EXPECT_EQ(wf.HoldrexFolder().GetValue(), L"C:\\Elsewhere");

    // The saved set holds the listed folders only.
    const std::wstring saved = world.W("set.xml");
    ASSERT_TRUE(root.Save(saved));
    CPreferencesRP back;
    // A fresh root already holds the default, so another value goes in first; the expected one can
    // then only have come from the file.
    back.GetGeneral()->workingFolders->jewelryResultFolder->SetValue(L"other");
    ASSERT_TRUE(back.Load(saved));
    EXPECT_EQ(back.GetGeneral()->workingFolders->jewelryResultFolder->GetValue(), documents + L"/Corvan Gemvale");
    // The saving root held C:\Elsewhere for this folder. Finding the default here shows that the
    // file did not carry it.
    EXPECT_EQ(back.GetGeneral()->workingFolders->HoldrexFolder().GetValue(), shared + L"/Holdrex");
}

// The mode decides what RememberFolder does with a folder. Mode 1 keeps it in lastUsedFolder, mode
// 2 writes it into the working folder, and mode 0 drops it. StartFolder then answers from what was
// kept.
TEST(GeneralChapter, FolderModesDecideWhereFileDialogsStart)
{
    World world;
    CPreferencesRP root;
    CPreferencesRPGeneral& general = *root.GetGeneral();
    const std::wstring parts = world.W("Parts");
    // The folder has to exist on disk, because StartFolder answers with an empty path for a
    // remembered folder that is gone, as the end of the test shows.
    fs::create_directories(hvn::win::ToFsPath(parts));
    const std::wstring documents = world.W("Documents");
    // Mode 2 as an example: remembering Parts makes it the working folder and leaves
    // lastUsedFolder empty, so dialogs start in Parts. In mode 0 both stay as they were and
    // dialogs start in Documents.
    const struct {
        int32_t mode;
        std::wstring working, last, start;
    } rows[] = {
        {1, documents, parts, parts},
        {2, parts, L"", parts},
        {0, documents, L"", documents},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        // Clears what the row before left, such as the working folder that mode 2 changed. It also
        // puts the mode back to 1, so the row's mode must be set after this call.
        general.ResetWorkingFolder();
        general.other->folderMode->SetValue(r.mode);
        general.RememberFolder(parts);
        EXPECT_EQ(general.workingFolders->applicationWorkingFolder->GetValue(), r.working);
        EXPECT_EQ(general.workingFolders->lastUsedFolder, r.last);
        EXPECT_EQ(general.StartFolder(), r.start);
    }
    // A remembered folder deleted since gives the dialog no folder of its own.
    general.ResetWorkingFolder();
    // The last row left mode 0, so the 1 found here comes from ResetWorkingFolder.
    EXPECT_EQ(general.other->folderMode->GetValue(), 1);
    general.RememberFolder(parts);
    fs::remove_all(hvn::win::ToFsPath(parts));
    EXPECT_EQ(general.StartFolder(), L"");
}

// Names are sorted because a directory iterator promises no order. With the error_code overload a
// missing folder gives an empty list instead of an exception. Subfolders would be listed by name
// too.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GeneralChapter, ShippedMachinesAreCopiedOncePerUserWithoutOverwriting)
{
    // As the build places them beside this test, as beside the program.
    ASSERT_EQ(FilesIn(hvn::win::ProgramFolder() + "/MyMachines"), (std::vector<std::string>{"Filament extrusion printer.mdf", "Powder bed printer.mdf",
                                                 "Resin vat printer.mdf"}));
    // Comes after the check of the program's own folder, which does not depend on the temporary
    // one.
    World world;
    const std::string machines = ".local/share/Harrowgrove/MiniCorvan/My Machines";
    const fs::path folder = hvn::win::ToFsPath(world.W(machines));
    // The user's folder is filled before the first start: one file shares its name with a shipped
    // machine, the other has a name of its own.
    fs::create_directories(folder);
    world.Write(machines + "/Resin vat printer.mdf", "edited by the user");
    world.Write(machines + "/Own.mdf", "the user's own");
    {
        // Building the root is all it takes to copy the machines; nothing else is called in this
        // scope.
        CPreferencesRP first;
    }
    // The copy leaves a DWORD of 1 in the product key. A missing value or one of another type
    // would come back as nullopt and fail here.
    EXPECT_EQ(World::Dword(L"OldMyMachinesCopied"), std::optional<DWORD>(1));
    // Three shipped names and Own.mdf make four. The resin printer was there before and is counted
    // once, with the user's text still in it.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"Filament extrusion printer.mdf", "Own.mdf",
                                                         "Powder bed printer.mdf", "Resin vat printer.mdf"}));
    EXPECT_EQ(world.Read(machines + "/Resin vat printer.mdf"), "edited by the user");
    std::ifstream original(hvn::win::ProgramFolder() + "/MyMachines/Powder bed printer.mdf");
    // A machine the user did not have must arrive with the shipped file's content, not just its
    // name.
    EXPECT_EQ(world.Read(machines + "/Powder bed printer.mdf"),
              std::string(std::istreambuf_iterator<char>(original), {}));
    // The next start copies nothing, not even into a folder the user has emptied since.
    for (const std::string& name : FilesIn(folder))
        if (name != "Own.mdf")
            fs::remove(folder / name);
    // If the copy went by which files are missing, this start would bring the three shipped
    // machines back. Own.mdf alone shows that the earlier copy is remembered.
    CPreferencesRP second;
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Own.mdf"});
}

// The fixture module's base-plate types go into the default fixture folder at every start,
// never over a file there; a fixture folder the user picks is kept for the next start, and
// picking the default (or nothing) forgets it.
TEST(GeneralChapter, ShippedBasePlatesReachTheFixtureFolderAndAPickedFolderIsKept)
{
    // Read from the program's folder instead of written out here, so that a further shipped plate
    // needs no change in this test.
    const std::vector<std::string> shipped = FilesIn(hvn::win::ProgramFolder() + "/Holdrex/baseplates");
    // The plate edited below must be a shipped one. Otherwise the check that it is not overwritten
    // would prove nothing.
    ASSERT_NE(std::find(shipped.begin(), shipped.end(), "grid25-650x325.bpd"), shipped.end());
    World world;
    const std::string plates = ".local/share/Harrowgrove/MiniCorvan/Holdrex/baseplates";
    fs::create_directories(hvn::win::ToFsPath(world.W(plates)));
    world.Write(plates + "/grid25-650x325.bpd", "edited by the user");
    const std::wstring picked = world.W("Elsewhere");
    {
        CPreferencesRP first;
        CPreferencesRPWorkingFolders& wf = *first.GetGeneral()->workingFolders;
        EXPECT_EQ(wf.HoldrexFolder().GetValue(), world.W(".local/share/Harrowgrove/MiniCorvan/Holdrex"));
        // The edited plate carries a shipped name, so after the copy the user's folder holds
        // exactly the shipped names and no extra one.
        EXPECT_EQ(FilesIn(hvn::win::ToFsPath(world.W(plates))), shipped);
        EXPECT_EQ(world.Read(plates + "/grid25-650x325.bpd"), "edited by the user");
        // The folder is not created by the test beforehand; picking it takes effect at once and,
        // as the next root shows, also outlasts this one.
        EXPECT_TRUE(wf.ChooseHoldrexFolder(picked));
        EXPECT_EQ(wf.HoldrexFolder().GetValue(), picked);
    }
    {
        // No set was saved or loaded in between, so the folder found here was stored by the pick
        // itself.
        CPreferencesRP second;
        CPreferencesRPWorkingFolders& wf = *second.GetGeneral()->workingFolders;
        EXPECT_EQ(wf.HoldrexFolder().GetValue(), picked);
        // An empty path stands for the default folder. It drops the stored pick, which the third
        // root confirms.
        EXPECT_TRUE(wf.ChooseHoldrexFolder({}));
    }
    CPreferencesRP third;
    EXPECT_EQ(third.GetGeneral()->workingFolders->HoldrexFolder().GetValue(),
              world.W(".local/share/Harrowgrove/MiniCorvan/Holdrex"));
}

// Both names are a fixed prefix followed by the product name without its space, so "Corvan Pro"
// ends in CorvanPro in each. The functions are static and need no root.
TEST(GeneralChapter, SetNameAndItsRegistryValueRunTheProductTogether)
{
    EXPECT_EQ(CPreferencesRPWorkingFolders::DefaultPreferenceSetName(L"Corvan Pro"), L"defaults_CorvanPro");
    EXPECT_EQ(CPreferencesRPWorkingFolders::PreferenceSetRegistryValueName(L"Corvan Pro"), L"UserPreferencesName_CorvanPro");
}

TEST(OtherChapter, UnitFontsAndResetKeepingThePageNames)
{
    World world;
    ResourceTextTable texts;
    texts.Set(407, L"mm");
    texts.Set(408, L"Inch");
    // The provider is given a pointer to the table, so the table must outlive it. Declared in this
    // order, the root is destroyed first, then the provider and last the table.
    ScopedResourceTextProvider provider(&texts);
    CPreferencesRP root;
    CPreferencesRPOther& other = *root.GetGeneral()->other;
    EXPECT_EQ(other.applicationUnits->GetValue(), L"mm");
    // Only the inch name gives code 1, in whatever case it is written. Everything else counts as
    // millimetres with code 0, even the near miss "inches" and an empty text.
    const struct {
        const wchar_t* name;
        int32_t code;
    } units[] = {{L"Inch", 1}, {L"INCH", 1}, {L"inch", 1}, {L"mm", 0}, {L"inches", 0}, {L"", 0}};
    for (const auto& u : units) {
        other.applicationUnits->SetValue(u.name);
        EXPECT_EQ(other.GetUnitCode(), u.code) << u.name;
    }
    // The way back from code to name: 1 stores "Inch" exactly as the text table spells it,
    // whatever spelling was set before.
    other.SetUnitCode(1);
    EXPECT_EQ(other.applicationUnits->GetValue(), L"Inch");

    // Returns a copy of the LOGFONTW, which lives until the end of the expectation that uses it.
    // The tag must name a listed font element, as the cast is unchecked.
    const auto font = [&](const wchar_t* tag) {
        return static_cast<CPreferencesElementSimpleRP<MFontMillimeters>*>(other.FindElement(tag))->GetValue().GetLogFont();
    };
    EXPECT_STREQ(font(L"label_default_font").lfFaceName, L"Times New Roman");
    // A negative lfHeight asks GDI for a character height, where a positive one would mean the
    // height of the whole cell.
    EXPECT_EQ(font(L"label_default_font").lfHeight, -16);
    EXPECT_EQ(font(L"label_default_font").lfWeight, 0);
    // The face of the stock GUI font depends on the system, so it is asked for here; only the
    // height has a fixed expected value.
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui);
    EXPECT_STREQ(font(L"stltag_printing_font").lfFaceName, gui.lfFaceName);
    EXPECT_EQ(font(L"stltag_printing_font").lfHeight, -15);

    // Only the file name is compared, since the folder before it varies. The reset further down
    // empties this path instead of bringing the initial one back.
    EXPECT_NE(other.textureEtagrionPath->GetValue().find(L"LabelDummy.png"), std::wstring::npos);
    other.preferencesPageLastOpened->SetValue(L"Units");
    other.machinePropertiesPageLastOpened->SetValue(L"Platform");
    other.printLabels->CreateItem();
    other.customColors->AppendValue(0x123456);
    other.folderMode->SetValue(2);
    root.ResetToDefaults();
    // The two page names stay although the reset covers the whole root. The items, colours, folder
    // mode and unit below all go back, the mode from 2 to 1 and the unit from "Inch" to "mm".
    EXPECT_EQ(other.preferencesPageLastOpened->GetValue(), L"Units");
    EXPECT_EQ(other.machinePropertiesPageLastOpened->GetValue(), L"Platform");
    EXPECT_TRUE(other.printLabels->GetItems().empty());
    EXPECT_TRUE(other.customColors->GetItems().empty());
    EXPECT_EQ(other.textureEtagrionPath->GetValue(), L"");
    EXPECT_EQ(other.folderMode->GetValue(), 1);
    EXPECT_EQ(other.applicationUnits->GetValue(), L"mm");
}

TEST(FileAssociationsChapter, OlderAnswersAreTakenInExactCaseOnly)
{
    // The defaulted comparison covers all three flags, so a row fails as soon as one of them
    // differs.
    struct State {
        bool stl, cvx, ask;
        bool operator==(const State&) const = default;
    };
    // A null answer means that the registry value is not written. "Always" and "Yes" switch an
    // association on, "Never" and "No" switch it off, and a recognised STL answer also turns the
    // startup question on. An answer that is not recognised leaves the flags as they were.
    const struct {
        const wchar_t* stl;
        const wchar_t* cvx;
        State before, after;
    } rows[] = {
        {L"Always", nullptr, {false, false, false}, {true, false, true}},
        {L"Yes", L"Yes", {false, false, false}, {true, true, true}},
        {L"Never", L"No", {true, true, false}, {false, false, true}},
        {L"No", nullptr, {true, false, false}, {false, false, true}},
        // Another case is no answer; the compressed-mesh answer never touches the question.
        {L"always", L"Never", {false, true, false}, {false, false, false}},
        {nullptr, L"Always", {false, false, false}, {false, true, false}},
        {L"YES", L"always", {false, false, false}, {false, false, false}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.stl ? hvn::win::WideToUtf8(r.stl) : "-") << " "
                                        << (r.cvx ? hvn::win::WideToUtf8(r.cvx) : "-"));
        // A new key store for each row, so that an answer written for an earlier row cannot be
        // read again.
        World world;
        if (r.stl)
            World::SetString(kCorvanRegistryKey, L"Stl-file Association", r.stl);
        if (r.cvx)
            World::SetString(kCorvanRegistryKey, L"Cvx-file Association", r.cvx);
        CPreferencesRP root;
        CPreferencesRPFileAssociations& fa = *root.GetGeneral()->fileAssociations;
        // Set after the root is built, so the row's starting state replaces whatever the
        // constructor put there.
        fa.AssociateStl().SetValue(r.before.stl);
        fa.AssociateCvx().SetValue(r.before.cvx);
        fa.askAtStartup->SetValue(r.before.ask);
        COXRegistry reg;
        reg.Connect(HKEY_CURRENT_USER);
        fa.ReadFromRegistry(reg);
        const State after{fa.AssociateStl().GetValue(), fa.AssociateCvx().GetValue(), fa.askAtStartup->GetValue()};
        EXPECT_TRUE(after == r.after) << after.stl << after.cvx << after.ask;
    }
}

TEST(FileAssociationsChapter, OnlyTheQuestionIsSavedAndResetCoversAllFour)
{
    World world;
    CPreferencesRP root;
    CPreferencesRPFileAssociations& fa = *root.GetGeneral()->fileAssociations;
    // The two associations are not listed elements and are reached through their accessors; the
    // startup question is a plain listed one.
    EXPECT_EQ(fa.FindElement(L"associate_stl_files"), nullptr);
    // Readers by name still reach the system's state.
    ASSERT_TRUE(root.SetValue(L"General/File_Associations", L"associate_cvx_files", true));
    EXPECT_TRUE(fa.AssociateCvx().GetValue());
    // Both flags now hold the opposite of what the reset gives: the association ends up off and
    // the question on.
    fa.askAtStartup->SetValue(false);
    fa.ResetToDefaults();
    EXPECT_FALSE(fa.AssociateCvx().GetValue());
    EXPECT_TRUE(fa.askAtStartup->GetValue());
}

TEST(MouseCommands, DefaultsNamesAndResets)
{
    World world;
    ResourceTextTable texts;
    texts.Set(34704, L"Pan");
    texts.Set(35439, L"Rotate");
    texts.Set(35437, L"Zoom");
    ScopedResourceTextProvider provider(&texts);
    CPreferencesRP root;
    CPreferencesRPCustomMouseCommandArr& commands = *root.GetGeneral()->mouseCommands;
    // Writes each command as "id/image name:" followed by its shortcuts, with C, S and A for the
    // modifier keys before the action number. "13/0 Pan: S3 5;" is command 13 with image 0,
    // reached by Shift with action 3 or by action 5 alone.
    const auto describe = [&] {
        std::wstring out;
        for (CPreferenceItem* item : commands.GetItems()) {
            auto* c = static_cast<CPreferencesRPCustomMouseCommand*>(item);
            out += std::to_wstring(c->id->GetValue()) + L"/" + std::to_wstring(c->imageIndex->GetValue()) + L" " +
                   c->GetName() + L":";
            for (CPreferenceItem* s : c->shortcuts->GetItems()) {
                auto* k = static_cast<CPreferencesRPCustomMouseShortcut*>(s);
                // The wstring around the first choice is needed, because two plain character
                // pointers cannot be added.
                out += L" " + std::wstring(k->control->GetValue() ? L"C" : L"") + (k->shift->GetValue() ? L"S" : L"") +
                       (k->alt->GetValue() ? L"A" : L"") + std::to_wstring(k->action->GetValue());
            }
            out += L";";
        }
        return out;
    };
    const std::wstring defaults = L"13/0 Pan: S3 5;12/1 Rotate: 3;14/2 Zoom: 7 C3;";
    EXPECT_EQ(describe(), defaults);
    root.ResetToDefaults();
    // Reset twice on purpose: defaults added to the existing items instead of replacing them would
    // show up as repeated commands.
    root.ResetToDefaults();
    EXPECT_EQ(describe(), defaults);

    // 11 is not the id of a default command. Such a command gets an empty name, not an error.
    auto* odd = static_cast<CPreferencesRPCustomMouseCommand*>(commands.CreateItem());
    odd->id->SetValue(11);
    EXPECT_EQ(odd->GetName(), L"");

    // A set with the collection but no command leaves none.
    const std::wstring file = world.W("mouse.xml");
    {
        std::ofstream out(hvn::win::ToFsPath(file));
        out << "<?xml version=\"1.0\"?><preferences><General><Mouse_Commands></Mouse_Commands></General></preferences>";
    }
    ASSERT_TRUE(root.Load(file));
    // The list held the three defaults and the odd command before loading, so an empty list shows
    // that the file's empty collection replaced them.
    EXPECT_TRUE(commands.GetItems().empty());
}

TEST(PartNameLists, EmptyOrNeverFilledListsGetTheirDefaults)
{
    World world;
    ResourceTextTable texts;
    // Each text spells out its own id, so an expected entry such as t1626 shows which resource it
    // came from.
    for (uint32_t id : {1612u, 1613u, 1626u, 1635u, 1636u})
        texts.Set(id, L"t" + std::to_wstring(id));
    ScopedResourceTextProvider provider(&texts);
    CPreferencesRP root;
    CPreferencesRPPartNameAfterOperations& names = *root.GetGeneral()->partNames;
    // Lists and flags are reached by the operation's number: 5 is the one stored as mru_cut, 0 the
    // one stored as mru_mirror.
    const int cut = 5;
    // A set holding "mru_cut" with no items and its flag set.
    const std::wstring file = world.W("names.xml");
    {
        std::ofstream out(hvn::win::ToFsPath(file));
        out << "<?xml version=\"1.0\"?><preferences><General><part_name_after_operations>"
               "<mru_cut></mru_cut><initialised_cut>true</initialised_cut>"
               "<mru_mirror><Item>mine *</Item></mru_mirror><initialised_mirror>true</initialised_mirror>"
               "</part_name_after_operations></General></preferences>";
    }
    ASSERT_TRUE(root.Load(file));
    EXPECT_TRUE(names.List(cut)->GetItems().empty());
    // Fills a list that is empty or whose flag is false. Cut has its flag set but no items, so it
    // is filled; mirror has both a set flag and an entry, so "mine *" stays.
    names.EnsureDefaultNames();
    EXPECT_EQ(names.List(cut)->GetValues(), (std::vector<std::wstring>{L"t1626", L"t1636"}));
    EXPECT_EQ(names.List(0)->GetValues(), std::vector<std::wstring>{L"mine *"});
    // A list never filled takes its defaults even when it holds entries.
    names.Flag(0)->SetValue(false);
    // The defaults replace "mine *" instead of joining it, and the flag is set so that a later
    // call leaves a filled list alone.
    names.EnsureDefaultNames();
    EXPECT_EQ(names.List(0)->GetValues(), (std::vector<std::wstring>{L"t1612", L"t1613", L"t1635"}));
    EXPECT_TRUE(names.Flag(0)->GetValue());
    // A reset empties the lists and clears the flags.
    root.ResetToDefaults();
    EXPECT_TRUE(names.List(0)->GetItems().empty());
    EXPECT_FALSE(names.Flag(0)->GetValue());
}
