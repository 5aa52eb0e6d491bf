/*
 * Builds the "General" part of the preference tree: working folders, undo, logging, file
 * associations, mouse commands, part names and assorted settings. Constructors fix each element's
 * tag, default and, for some, the registry value behind it; folder defaults are computed from the
 * system's special folders at run time. CPreferencesRPGeneral adds the chapters and answers which
 * folder a file dialog starts in, from the folder mode in "Other" and two folders in
 * "Working_Folders". A few elements stay out of the chapters' lists and are reached through
 * FindUnlisted; their owners handle them separately.
 */
#include "ui/preferences/chapters/GeneralChapters.h"

#include <filesystem>
#include <system_error>

#include "base/settings/COXRegistry.h"
#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CString.h"
#include "platform/win/files/Paths.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/CodePage.h"
#include "ui/preferences/chapters/PreferenceChapters.h"

namespace {

// Placeholder for folders whose real default is only known at run time. Compute has to replace it
// before the element is used, or the text itself would be taken for a path.
const wchar_t* const kUndefined = L"-undefined-";
const wchar_t* const kUndoKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\Undo";
const wchar_t* const kDivazozKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\DivazozOdire";
const wchar_t* const kHoldrexFolderValue = L"HoldrexFolder";

// Sets value and default alike, so that a later reset returns to the computed folder and not to
// the placeholder the element was built with.
void Compute(PreferenceText& folder, const std::wstring& value)
{
    folder.SetValue(value);
    folder.SetDefault(value);
}

// A special folder whether it exists yet or not: a default below no folder at all would
// send files to the file-system root.
std::wstring SpecialFolder(int csidl)
{
    return hvn::win::Utf8ToWide(hvn::win::SpecialFolderPath(csidl));
}

// For elements the chapter owns through a member of its own instead of its list. The tag comes
// first here, while PreferenceText wants the value first.
std::unique_ptr<PreferenceText> Unlisted(const wchar_t* tag, const wchar_t* value = kUndefined)
{
    return std::make_unique<PreferenceText>(value, tag);
}

} // namespace

// ---- Working_Folders ----

CPreferencesRPWorkingFolders::CPreferencesRPWorkingFolders() : CPreferencesChapterRP(L"Working_Folders")
{
    // Built first, listed last, so that the computed values below are what a reset restores.
    m_profilesFolder = Unlisted(L"profiles_folder");
    m_holdrexFolder = Unlisted(L"holdrex_folder");
    m_machinesLibraryFolder = Unlisted(L"machines_library_folder");
    m_profilesName = Unlisted(L"profiles_name", L"");
    auto folder = [](const wchar_t* tag) { return std::make_unique<PreferenceText>(kUndefined, tag); };
    auto application = folder(L"application_working_folder");
    auto fixProfiles = folder(L"fix_profiles_folder");
    auto machinesUser = folder(L"machines_user_folder");
    auto pylonix = folder(L"pylonix_working_folder");
    auto lattice = folder(L"lattice_structure_working_folder");
    auto labelTag = folder(L"label_tag_folder");
    // Of the folders built here, this one alone is given a registry key and value name.
    auto docGen = std::make_unique<PreferenceText>(kUndefined, L"doc_gen_folder", kCorvanRegistryKey,
                                                   L"Document Generation Folder", 0);
    auto jewelryProject = folder(L"jewelry_project_folder");
    auto jewelryResult = folder(L"jewelry_result_folder");
    auto jewelrySrg = folder(L"jewelry_srg_folder");
    auto supports = folder(L"supports_library_folder");
    auto batch = folder(L"batch_parameters_folder");
    auto exportPlatform = folder(L"export_platform_folder");
    auto stowvane = folder(L"stowvane_profiles_folder");
    auto tolerance = folder(L"advanced_tolerance_profiles_folder");

    // All folders below derive from three roots: the common data folder, the user's documents and
    // the program's own folder. The shared folder lies two levels below the first.
    const std::wstring commonData = SpecialFolder(CSIDL_COMMON_APPDATA);
    const std::wstring maker = hvn::win::JoinPath(commonData, L"Harrowgrove");
    const std::wstring shared = hvn::win::JoinPath(maker, L"MiniCorvan");
    const std::wstring documents = SpecialFolder(CSIDL_PERSONAL);
    // The machines that come with the program lie beside it, in the build tree as installed.
    const std::wstring program = hvn::win::Utf8ToWide(hvn::win::ProgramFolder());

    Compute(*m_profilesFolder, hvn::win::JoinPath(shared, L"Settings/GUI Profiles"));
    Compute(*fixProfiles, hvn::win::JoinPath(shared, L"Settings/Fix Profiles"));
    Compute(*m_holdrexFolder, hvn::win::JoinPath(shared, L"Holdrex"));
    // The fixture module writes its bases beside the plates, so the shipped plate types go
    // into the writable default folder rather than being read from beside the program.
    hvn::win::CopyMissingFiles(hvn::win::JoinPath(program, L"Holdrex/baseplates"),
                               hvn::win::JoinPath(m_holdrexFolder->GetValue(), L"baseplates"));
    // Has to follow both steps above. Compute would overwrite the user's choice, and the plates
    // are meant for the default folder, which m_holdrexFolder still names until this call. Only
    // the value changes here, so the default stays the computed folder.
    ReadChosenHoldrexFolder();
    Compute(*application, documents);
    Compute(*jewelryProject, hvn::win::JoinPath(documents, L"Corvan Gemvale"));
    // Result and srg folder start at the project folder's value, so that one must be computed
    // first; otherwise both would receive the placeholder.
    Compute(*jewelryResult, jewelryProject->GetValue());
    Compute(*jewelrySrg, jewelryProject->GetValue());
    // Shown to the user as the folder of their machines: one path with one separator.
    Compute(*machinesUser, hvn::win::JoinPath(shared, L"My Machines"));
    Compute(*pylonix, hvn::win::JoinPath(shared, L"Pylonix Parameters"));
    Compute(*lattice, hvn::win::JoinPath(shared, L"Structures"));
    Compute(*labelTag, hvn::win::JoinPath(maker, L"LabelTags"));
    Compute(*docGen, hvn::win::JoinPath(shared, L"Templates"));
    // Set before the copy on the next line, which takes its target from this member.
    machinesUserFolder = machinesUser.get();
    CopyShippedMachines(hvn::win::JoinPath(program, L"MyMachines"));
    Compute(*m_machinesLibraryFolder, hvn::win::JoinPath(program, L"MachineLibrary"));
    Compute(*supports, hvn::win::JoinPath(shared, L"SupportsLibrary"));
    Compute(*batch, hvn::win::JoinPath(shared, L"BatchParameters"));
    Compute(*exportPlatform, documents);
    Compute(*stowvane, hvn::win::JoinPath(shared, L"Settings/3D Nester"));
    Compute(*tolerance, hvn::win::JoinPath(shared, L"Settings/Advanced_Tolerance"));

    // The raw pointers are taken while the local unique_ptrs still own the elements. After the
    // moves into Adopt below, get() would return null; the elements themselves stay at the same
    // address.
    applicationWorkingFolder = application.get();
    fixProfilesFolder = fixProfiles.get();
    exportPlatformFolder = exportPlatform.get();
    jewelryProjectFolder = jewelryProject.get();
    jewelryResultFolder = jewelryResult.get();
    jewelrySrgFolder = jewelrySrg.get();
    docGenFolder = docGen.get();
    for (auto* e : {&application, &fixProfiles, &machinesUser, &pylonix, &lattice, &labelTag})
        Adopt(std::move(*e));
    // Added between the two rounds of Adopt, so these two are listed after label_tag_folder and
    // before doc_gen_folder. The Logging chapter has elements with the same tags; those are
    // separate objects.
    AddSimple(L"max_log_files_size", 1.0f);
    AddSimple(L"enable_log_folder_size_limit", true);
    for (auto* e : {&docGen, &jewelryProject, &jewelryResult, &jewelrySrg, &supports, &batch, &exportPlatform,
                    &stowvane, &tolerance})
        Adopt(std::move(*e));
}

// Copies the shipped machines into the user's machine folder, normally once per user: a nonzero
// OldMyMachinesCopied value ends the call early. It needs machinesUserFolder to be set and
// computed.
void CPreferencesRPWorkingFolders::CopyShippedMachines(const std::wstring& shipped)
{
    COXRegistry registry;
    bool opened = registry.Connect(HKEY_CURRENT_USER) && registry.OpenKey(kCorvanRegistryKey, KEY_READ | KEY_WRITE);
    if (opened) {
        DWORD type = 0;
        DWORD copied = 0;
        DWORD size = sizeof(copied);
        // Only a successful read of a nonzero REG_DWORD counts as done. A missing value, a value
        // of another type or a stored 0 lets the copy go ahead.
        if (RegQueryValueExW(registry.GetKey(), L"OldMyMachinesCopied", nullptr, &type,
                             reinterpret_cast<LPBYTE>(&copied), &size) == ERROR_SUCCESS &&
            type == REG_DWORD && copied != 0)
            return;
        const DWORD one = 1;
        RegSetValueExW(registry.GetKey(), L"OldMyMachinesCopied", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                       sizeof(one));
    }
    // Without the key the copy runs at every start; skipping existing files keeps that
    // from undoing the user's edits.
    hvn::win::CopyMissingFiles(shipped, machinesUserFolder->GetValue());
}

// The fixture folder is not part of the saved set (it belongs to the installation), so a folder
// the user picks in the preferences is kept beside the program's other per-user values.
void CPreferencesRPWorkingFolders::ReadChosenHoldrexFolder()
{
    // The conditions run in order and stop at the first failure, so a missing key, a missing value
    // or an empty text leaves the default folder in place.
    COXRegistry registry;
    CString text;
    if (registry.Connect(HKEY_CURRENT_USER) && registry.OpenKey(kCorvanRegistryKey, KEY_READ) &&
        registry.GetStringValue(kHoldrexFolderValue, text) && !text.IsEmpty())
        m_holdrexFolder->SetValue(text.GetString());
}

// Applies the user's choice at once and then stores it. An empty text means the default folder. A
// false return says that the registry did not take the choice; the element already holds it by
// then.
bool CPreferencesRPWorkingFolders::ChooseHoldrexFolder(const std::wstring& folder)
{
    // The comparison is exact, so another spelling of the default folder, such as different letter
    // case, counts as a choice of its own and is stored.
    const bool isDefault = folder.empty() || folder == m_holdrexFolder->GetDefault();
    m_holdrexFolder->SetValue(isDefault ? m_holdrexFolder->GetDefault() : folder);
    COXRegistry registry;
    if (!registry.Connect(HKEY_CURRENT_USER) || !registry.OpenKey(kCorvanRegistryKey, KEY_READ | KEY_WRITE))
        return false;
    // The default is recorded by having no value at all. That way a default computed differently
    // at a later start still takes effect instead of being hidden by an old path.
    if (isDefault) {
        // A value that is not there is already the default.
        RegDeleteValueW(registry.GetKey(), kHoldrexFolderValue);
        return true;
    }
    return registry.SetStringValue(kHoldrexFolderValue, folder.c_str()) != FALSE;
}

// The last used folder is a plain member and no element, so the base class cannot clear it. Left
// alone, it would still win over the reset working folder in StartFolder.
void CPreferencesRPWorkingFolders::ResetToDefaults()
{
    CPreferencesChapterRP::ResetToDefaults();
    lastUsedFolder.clear();
}

// Gives access by tag to the four elements held outside the list; any other tag gives null. The
// chapter keeps ownership of what it returns.
CPreferenceElement* CPreferencesRPWorkingFolders::FindUnlisted(const std::wstring& tag) const
{
    for (PreferenceText* e : {m_profilesFolder.get(), m_profilesName.get(), m_holdrexFolder.get(), m_machinesLibraryFolder.get()})
        if (e->GetTag() == tag)
            return e;
    return nullptr;
}

std::wstring CPreferencesRPWorkingFolders::DefaultPreferenceSetName(const std::wstring& product)
{
    // Only the space character is dropped: "Corvan Lite" gives "defaults_CorvanLite", and an empty
    // product gives just the prefix.
    std::wstring name = L"defaults_";
    for (wchar_t c : product)
        if (c != L' ')
            name += c;
    return name;
}

std::wstring CPreferencesRPWorkingFolders::PreferenceSetRegistryValueName(const std::wstring& product)
{
    // The 9 is the length of "defaults_", so "Corvan Lite" gives "UserPreferencesName_CorvanLite".
    // Change the prefix above and this number together.
    return L"UserPreferencesName_" + DefaultPreferenceSetName(product).substr(9);
}

// ---- Undo_Recovery, Logging ----

CPreferencesRPUndoRecovery::CPreferencesRPUndoRecovery() : CPreferencesChapterRP(L"Undo_Recovery")
{
    // Three elements share the registry value UndoSettings and differ in the last number: 0, 2 and
    // 1 in the order added. Reordering the lines must not renumber them.
    AddSimple(L"enable_undo", true, kUndoKey, L"UndoSettings", 0);
    AddSimple(L"undo_file_size", 1000.0f, kUndoKey, L"UndoSettings", 2);
    AddSimple(L"enable_autorecovery", true, kUndoKey, L"UndoSettings", 1);
    AddSimple(L"last_log_file_name", std::wstring(), kUndoKey, L"LastLogFileUsed", 0);
}

// Turns the size from megabytes into bytes: the default 1000 gives 1,048,576,000. The 64-bit
// result matters from 2048 on, where the byte count no longer fits a signed 32-bit integer.
int64_t CPreferencesRPUndoRecovery::UndoBytes() const
{
    // The cast is unchecked and relies on the constructor having added this tag with a float
    // default. Changing the tag or the type there has to be matched here.
    const auto* size = static_cast<CPreferencesElementSimpleRP<float>*>(FindElement(L"undo_file_size"));
    return int64_t(double(size->GetValue()) * 1024.0 * 1024.0);
}

std::wstring CPreferencesRPLogging::DefaultFolder()
{
    return hvn::win::JoinPath(SpecialFolder(CSIDL_COMMON_APPDATA), L"Harrowgrove/Corvan/Logs");
}

CPreferencesRPLogging::CPreferencesRPLogging() : CPreferencesChapterRP(L"Logging")
{
    // Built with the placeholder, then given the computed folder as both value and default on the
    // next line.
    folder = AddSimple(L"folder", std::wstring(kUndefined));
    Compute(*folder, DefaultFolder());
    AddSimple(L"max_log_files_size", 1.0f);
    AddSimple(L"enable_log_folder_size_limit", true);
}

// ---- Other ----

CPreferencesElementPrintLabel::CPreferencesElementPrintLabel() : CPreferencesChapterRP(L"print_label")
{
    AddSimple(L"label", std::wstring());
    AddSimple<int32_t>(L"type", 0);
}

namespace {

MFontMillimeters LabelFont()
{
    LOGFONTW font{};
    // A negative lfHeight asks GDI for a character height, a positive one for a cell height that
    // includes internal leading. The sign therefore affects the size of the text.
    font.lfHeight = -16;
    MLogFont::SetFaceName(font, L"Times New Roman");
    MFontMillimeters out;
    out.SetLogFont(font);
    return out;
}

MFontMillimeters TagPrintingFont()
{
    LOGFONTW font{};
    // Starts from the system's stock GUI font and replaces only its height, so face, weight and
    // character set follow the system.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfHeight = -15;
    MFontMillimeters out;
    out.SetLogFont(font);
    return out;
}

} // namespace

CPreferencesRPOther::CPreferencesRPOther() : CPreferencesChapterRP(L"Other")
{
    // The unit is kept as display text, not as a code. Text 407 is the default; GetUnitCode and
    // SetUnitCode translate between the text and the codes 0 and 1.
    applicationUnits = AddSimple(L"application_units", LoadResourceText(407), kCorvanRegistryKey, L"Units", 0);
    AddSimple<int32_t>(L"boolean_type", 1, kCorvanRegistryKey, L"Boolean Version", 0);
    AddSimple(L"use_material_editor", false, kRenderingRegistryKey, L"Force Material Editor", 0);
    folderMode = AddSimple<int32_t>(L"show_advanced_options_every_file_dialog", 1, kCorvanRegistryKey,
                                    L"Working Folder Use Always", 0);
    AddSimple<int32_t>(L"show_advanced_options_every_file_dialog_export_platform", 1, kCorvanRegistryKey,
                       L"Export Platform Working Folder Use Always", 0);
    preferencesPageLastOpened = AddSimple(L"preferences_page_last_opened", std::wstring());
    machinePropertiesPageLastOpened = AddSimple(L"machine_properties_page_last_opened", std::wstring());
    AddSimple(L"machine_setup_on_new_project", true);
    AddSimple(L"label_default_font", LabelFont());
    AddSimple(L"stltag_printing_font", TagPrintingFont());
    AddSimple(L"label_show_user_font", true);
    AddSimple(L"part_info_auto_update", true);
    AddSimple(L"part_fix_info_auto_update", false);
    AddSimple(L"part_scene_visible", true);
    AddSimple<int32_t>(L"part_list_columns", 479);
    printLabels = AddElement<CPreferencesElementCollectionChapterRP<CPreferencesElementPrintLabel>>(L"print_labels");
    AddSimple(L"razedaz_izozo_predefined_name", std::wstring(), kDivazozKey, L"DefaultPredefined", 0);
    AddSimple(L"m_razedaz_izozo_working_folder", std::wstring());
    customColors = AddElement<CPreferencesElementCollectionSimpleRP<uint32_t>>(L"CustomColors");
    // The shipped dummy picture at first; a reset leaves no picture.
    textureEtagrionPath = AddSimple(L"m_texture_etagrion_path", std::wstring());
    textureEtagrionPath->SetValue(hvn::win::JoinPath(SpecialFolder(CSIDL_COMMON_APPDATA), L"Harrowgrove/Corvan/Texture for e-Tagrion/LabelDummy.png"));
}

// Resets the chapter but keeps the two last opened pages, so a reset does not move the user to
// another page next time. The label and colour collections end up empty.
void CPreferencesRPOther::ResetToDefaults()
{
    // Both texts are held as local copies, because the base reset overwrites the elements they
    // come from.
    const std::wstring preferencesPage = preferencesPageLastOpened->GetValue();
    const std::wstring machinePage = machinePropertiesPageLastOpened->GetValue();
    CPreferencesChapterRP::ResetToDefaults();
    printLabels->Clear();
    customColors->Clear();
    preferencesPageLastOpened->SetValue(preferencesPage);
    machinePropertiesPageLastOpened->SetValue(machinePage);
}

// Returns 1 when the stored text equals text 408, ignoring case, and 0 for anything else. If text
// 408 cannot be loaded, the empty check keeps an empty stored unit from matching it.
int32_t CPreferencesRPOther::GetUnitCode() const
{
    const std::wstring inch = LoadResourceText(408);
    return !inch.empty() && CString(applicationUnits->GetValue().c_str()).CompareNoCase(inch.c_str()) == 0 ? 1 : 0;
}

void CPreferencesRPOther::SetUnitCode(int32_t code)
{
    // Code 1 selects text 408; every other code falls back to 407, which GetUnitCode reads as 0.
    applicationUnits->SetValue(LoadResourceText(code == 1 ? 408 : 407));
}

// ---- File_Associations ----

CPreferencesRPFileAssociations::CPreferencesRPFileAssociations() : CPreferencesChapterRP(L"File_Associations")
{
    // These three are owned directly and not listed, so ResetToDefaults below resets them one by
    // one and FindUnlisted hands them out. Only the startup question is an ordinary listed
    // element.
    m_stl = std::make_unique<CPreferencesElementSimpleRP<bool>>(false, L"associate_stl_files");
    m_cvx = std::make_unique<CPreferencesElementSimpleRP<bool>>(false, L"associate_cvx_files");
    m_hvnamx = std::make_unique<CPreferencesElementSimpleRP<bool>>(false, L"associate_hvnamx_files");
    askAtStartup = AddSimple(L"associate_stl_files_ask_at_startup", true);
}

void CPreferencesRPFileAssociations::ResetToDefaults()
{
    CPreferencesChapterRP::ResetToDefaults();
    m_stl->ResetToDefault();
    m_cvx->ResetToDefault();
    m_hvnamx->ResetToDefault();
}

CPreferenceElement* CPreferencesRPFileAssociations::FindUnlisted(const std::wstring& tag) const
{
    for (CPreferencesElementSimpleRP<bool>* e : {m_stl.get(), m_cvx.get(), m_hvnamx.get()})
        if (e->GetTag() == tag)
            return e;
    return nullptr;
}

// Takes over answers stored under the program's registry key. Without the key the elements keep
// their values, as they do for a value that is missing or holds another text.
void CPreferencesRPFileAssociations::OnRegistryRead()
{
    COXRegistry registry;
    if (!registry.Connect(HKEY_CURRENT_USER) || !registry.OpenKey(kCorvanRegistryKey, KEY_READ))
        return;
    // Exact texts only: older versions wrote these four and nothing else means an answer.
    const auto answer = [&](const wchar_t* name) -> int {
        CString text;
        if (!registry.GetStringValue(name, text))
            return -1;
        const std::wstring t = text.GetString();
        if (t == L"Always" || t == L"Yes")
            return 1;
        if (t == L"Never" || t == L"No")
            return 0;
        return -1;
    };
    if (const int stl = answer(L"Stl-file Association"); stl >= 0) {
        m_stl->SetValue(stl == 1);
        askAtStartup->SetValue(true);
    }
    if (const int cvx = answer(L"Cvx-file Association"); cvx >= 0)
        m_cvx->SetValue(cvx == 1);
    registry.CloseKey();
}

// ---- Mouse commands ----

CPreferencesRPCustomMouseShortcut::CPreferencesRPCustomMouseShortcut() : CPreferencesChapterRP(L"Mouse_Shortcut")
{
    control = AddSimple(L"control", false);
    shift = AddSimple(L"shift", false);
    alt = AddSimple(L"alt", false);
    action = AddSimple<int32_t>(L"action", 0);
}

CPreferencesRPCustomMouseCommand::CPreferencesRPCustomMouseCommand() : CPreferencesChapterRP(L"Mouse_Command")
{
    id = AddSimple<int32_t>(L"id", 0);
    imageIndex = AddSimple<int32_t>(L"image_index", 0);
    shortcuts = AddElement<CPreferencesElementCollectionChapterRP<CPreferencesRPCustomMouseShortcut>>(L"mouse_shortcuts");
}

// Names exist for the three ids the defaults use; any other id gives an empty text.
std::wstring CPreferencesRPCustomMouseCommand::GetName() const
{
    switch (id->GetValue()) {
    case 12: return LoadResourceText(35439);
    case 13: return LoadResourceText(34704);
    case 14: return LoadResourceText(35437);
    default: return std::wstring();
    }
}

// Replaces whatever the collection holds with the built-in commands. The General constructor calls
// it too, to fill the new collection.
void CPreferencesRPCustomMouseCommandArr::ResetToDefault()
{
    struct Shortcut {
        bool control, shift;
        int32_t action;
    };
    struct Command {
        int32_t id, image;
        std::vector<Shortcut> shortcuts;
    };
    // Each row is id, image index and shortcuts, each shortcut being control, shift and action.
    // The last row gives command 14 action 7 without a modifier and action 3 with control held.
    static const Command kDefaults[] = {
        {13, 0, {{false, true, 3}, {false, false, 5}}},
        {12, 1, {{false, false, 3}}},
        {14, 2, {{false, false, 7}, {true, false, 3}}},
    };
    // Clearing comes first, because CreateItem adds to what is there and a second reset would
    // otherwise double the commands.
    Clear();
    for (const Command& c : kDefaults) {
        auto* command = static_cast<CPreferencesRPCustomMouseCommand*>(CreateItem());
        command->id->SetValue(c.id);
        command->imageIndex->SetValue(c.image);
        for (const Shortcut& s : c.shortcuts) {
            auto* shortcut = static_cast<CPreferencesRPCustomMouseShortcut*>(command->shortcuts->CreateItem());
            shortcut->control->SetValue(s.control);
            shortcut->shift->SetValue(s.shift);
            shortcut->alt->SetValue(false);
            shortcut->action->SetValue(s.action);
        }
    }
}

// ---- part_name_after_operations ----

namespace {

// One operation's name list: the tag of its list element, the tag of the flag that marks it as
// filled, and the resource ids of its default names.
struct NameList {
    const wchar_t* list;
    const wchar_t* flag;
    std::vector<uint32_t> texts;
};

// A row's position is the operation's index in m_lists and m_flags, so reordering rows changes
// which list belongs to which operation. The table needs kOperations full rows; absent ones would
// have null tags.
const NameList kNameLists[CPreferencesRPPartNameAfterOperations::kOperations] = {
    {L"mru_mirror", L"initialised_mirror", {1612, 1613, 1635}},
    {L"mru_rescale", L"initialised_rescale", {1615, 1635}},
    {L"mru_shells_to_parts", L"initialised_shells_to_parts", {1617, 1618, 1636}},
    {L"mru_copy_marked", L"initialised_copy_marked", {1620, 1621, 1636}},
    {L"mru_merge", L"initialised_merge", {1623, 1624, 1635}},
    {L"mru_cut", L"initialised_cut", {1626, 1636}},
    {L"mru_hollow", L"initialised_hollow", {1628, 1629, 1635}},
    {L"mru_z_compensation", L"initialised_z_compensation", {1631, 1635}},
    {L"mru_foam_fit", L"initialised_foam_fit", {1633, 1634}},
    {L"mru_hull_and_core", L"initialised_hull_and_core", {1659, 1660, 1635}},
};

} // namespace

CPreferencesRPPartNameAfterOperations::CPreferencesRPPartNameAfterOperations()
    : CPreferencesChapterRP(L"part_name_after_operations")
{
    for (int i = 0; i < kOperations; ++i) {
        m_lists[i] = AddElement<CPreferencesElementCollectionSimpleRP<std::wstring>>(kNameLists[i].list);
        m_flags[i] = AddSimple(kNameLists[i].flag, false);
    }
}

// Fills each list that is unmarked or empty with its default names, and leaves marked lists with
// entries alone. The names are loaded when this runs, not at construction, so until then a new
// chapter has empty lists.
void CPreferencesRPPartNameAfterOperations::EnsureDefaultNames()
{
    for (int i = 0; i < kOperations; ++i) {
        if (m_flags[i]->GetValue() && !m_lists[i]->GetItems().empty())
            continue;
        // An unmarked list may already hold entries; they are dropped so that the defaults do not
        // pile up behind them. For the first operation the result is texts 1612, 1613 and 1635, in
        // that order.
        m_lists[i]->Clear();
        for (uint32_t id : kNameLists[i].texts) {
            m_lists[i]->AppendValue(LoadResourceText(id));
            m_flags[i]->SetValue(true);
        }
    }
}

// ---- General ----

CPreferencesRPGeneral::CPreferencesRPGeneral() : CPreferencesChapterRP(L"General")
{
    workingFolders = static_cast<CPreferencesRPWorkingFolders*>(AddChapter(std::make_unique<CPreferencesRPWorkingFolders>()));
    undoRecovery = static_cast<CPreferencesRPUndoRecovery*>(AddChapter(std::make_unique<CPreferencesRPUndoRecovery>()));
    history = AddChapter(std::make_unique<CPreferencesChapterRP>(L"History"));
    history->AddSimple(L"enable_history", true);
    fileAssociations =
        static_cast<CPreferencesRPFileAssociations*>(AddChapter(std::make_unique<CPreferencesRPFileAssociations>()));
    logging = static_cast<CPreferencesRPLogging*>(AddChapter(std::make_unique<CPreferencesRPLogging>()));
    other = static_cast<CPreferencesRPOther*>(AddChapter(std::make_unique<CPreferencesRPOther>()));
    mouseCommands = AddElement<CPreferencesRPCustomMouseCommandArr>();
    // Done here because the collection's own defaults are items, which are made by this call.
    mouseCommands->ResetToDefault();
    partNames = static_cast<CPreferencesRPPartNameAfterOperations*>(
        AddChapter(std::make_unique<CPreferencesRPPartNameAfterOperations>()));
}

// What happens to a folder just used depends on the folder mode: 1 keeps it in a plain member
// outside the saved elements, 2 makes it the application working folder, and any other mode
// ignores it.
void CPreferencesRPGeneral::RememberFolder(const std::wstring& folder)
{
    switch (other->folderMode->GetValue()) {
    case 1: workingFolders->lastUsedFolder = folder; break;
    case 2: SetApplicationWorkingFolder(folder); break;
    default: break;
    }
}

void CPreferencesRPGeneral::SetApplicationWorkingFolder(const std::wstring& folder)
{
    workingFolders->applicationWorkingFolder->SetValue(folder);
    // An explicit working folder has to win from now on; a last used folder left in place would
    // still come first in StartFolder.
    workingFolders->lastUsedFolder.clear();
}

void CPreferencesRPGeneral::ResetWorkingFolder()
{
    // The mode returns to its default of 1, so the next folder passed to RememberFolder is
    // remembered again.
    other->folderMode->ResetToDefault();
    workingFolders->applicationWorkingFolder->ResetToDefault();
    workingFolders->lastUsedFolder.clear();
}

std::wstring CPreferencesRPGeneral::StartFolder() const
{
    const std::wstring& last = workingFolders->lastUsedFolder;
    // The last used folder wins if there is one and the mode is not 0. In mode 0 the application
    // working folder is used even if a last folder is still set from before.
    const std::wstring folder =
        !last.empty() && other->folderMode->GetValue() != 0 ? last : workingFolders->applicationWorkingFolder->GetValue();
    std::error_code ec;
    // The error_code overload reports a bad or unreachable path as false instead of throwing. The
    // caller then gets an empty text; a last used folder that has vanished is not replaced by the
    // application working folder.
    return std::filesystem::is_directory(hvn::win::ToFsPath(folder), ec) ? folder : std::wstring();
}
