/*
 * Turns tables of command ids, names and shortcut numbers into framework registrations and profile
 * contents, and passes commands on to the command target. FillProfile tries the edition's profile
 * file through MergeEditionProfile first and calls the virtual BuildDefaultProfile only when that
 * returns false. The accelerator helpers look their keys up in the map that LoadShortcutTable
 * fills, so the table has to be loaded before they run; with an empty map they add nothing. The
 * Register and Add functions are tied together only by the command names, which must be spelled
 * alike in both.
 */
#include "ui/mainframe/registrars/GuiRegistrarCorvan.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/system/SystemInfo.h"
#include "document/GuiProfileCorvan.h"
#include "document/project/ProjectFile.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

// A program path longer than this is no path the program can use.
constexpr DWORD kLongestPath = 32768;

// The program's own path, however long; empty when it cannot be had whole.
std::wstring ProgramPath()
{
    std::vector<wchar_t> buffer(260);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return std::wstring();
        // A cut path fills the buffer.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        // Tested only after a cut result. The sizes tried are 260, 520, 1040 and so on up to
        // 33280, the first doubling that reaches the limit; a path cut even there gives an empty
        // string, not a shortened path.
        if (buffer.size() >= kLongestPath)
            return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
}

// Tells by virtual-key code which keys carry the extended-key mark on a PC keyboard: 0x21 to 0x28
// are Page Up, Page Down, End, Home and the arrows, 0x2D and 0x2E Insert and Delete, 0x6F the
// keypad's divide key, 0x90 Num Lock. A letter such as 0x5A gives false.
bool IsExtendedKey(uint16_t key)
{
    return (key >= 0x21 && key <= 0x28) || key == 0x2D || key == 0x2E || key == 0x6F || key == 0x90;
}

struct GroupEntry {
    uint32_t id;
    const wchar_t* name;
    bool popup;
};

// popup goes into the last argument of RegisterCommand, where RegisterCommandTable passes kHidden,
// so a group's pop-up entry is registered just like a hidden row of an edition's table.
void RegisterGroup(MGuiRegistrar& registrar, const std::vector<GroupEntry>& entries)
{
    for (const GroupEntry& e : entries)
        registrar.RegisterCommand(e.id, e.name, false, false, e.popup);
}

void AddItems(MGuiProfileMenu& menu, const std::vector<const wchar_t*>& commands)
{
    for (const wchar_t* command : commands)
        menu.AddSubItem(new MGuiProfileMenuItem(command));
}

struct AcceleratorEntry {
    const wchar_t* command;
    uint16_t number;
};

// A number that the loaded shortcut table lacks yields no accelerator and its entry is passed
// over. A command listed with two numbers gets a key for each one found. Nothing is compared with
// what the mode holds already, so a second call on the same mode appends the same keys again.
void AddAccelerators(const MGuiRegistrarCorvan& registrar, MGuiProfileMode& mode,
                     const std::vector<AcceleratorEntry>& entries)
{
    for (const AcceleratorEntry& e : entries)
        if (std::unique_ptr<MGuiProfileAccelerator> accelerator = registrar.MakeAccelerator(e.command, e.number))
            mode.m_accelerators.push_back(std::move(accelerator));
}

// The target takes the whole source list or none of it; the two are not mixed. With 3 records in
// the target and 5 in the source, the target keeps its 3 and the 5 are destroyed by the clear.
template <class Record>
void TakeWhenEmpty(std::vector<std::unique_ptr<Record>>& target, std::vector<std::unique_ptr<Record>>& source)
{
    if (target.empty())
        target = std::move(source);
    source.clear();
}

} // namespace

// The mode name starts empty. A derived registrar sets it before FillProfile runs, because
// MergeEditionProfile looks the mode up by that name in both profiles.
MGuiRegistrarCorvan::MGuiRegistrarCorvan(CCmdTarget* target) : MGuiRegistrar(target) {}

bool MGuiRegistrarCorvan::ShowDropDown(uint32_t localId, int left, int, int, int bottom)
{
    CWnd* list = localId == ID_EDIT_UNDO ? m_undoList : localId == ID_EDIT_REDO ? m_redoList : nullptr;
    if (list && list->m_hWnd) {
        list->SetWindowPos(nullptr, left, bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        list->ShowWindow(SW_SHOW);
    }
    return true;
}

void MGuiRegistrarCorvan::FillProfile(MGuiProfile& profile)
{
    // MergeEditionProfile returns false only from checks that come before its first change, so the
    // default is built on the profile just as the caller passed it.
    if (!MergeEditionProfile(profile))
        BuildDefaultProfile(profile);
}

bool MGuiRegistrarCorvan::RouteCommand(uint32_t localId, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    const std::wstring name = GetCommandName(localId);
    CCmdTarget* target = GetCommandTarget();
    if (!target)
        return false;
    // -1 is MFC's CN_UPDATE_COMMAND_UI. Only with that code is extra taken for a CCmdUI; for other
    // codes it is handed on uncast.
    auto* update = code == -1 ? static_cast<CCmdUI*>(extra) : nullptr;
    if (update)
        update->m_nID = localId;
    // The target's handlers come first. An update request that none of them answers takes its
    // state from CheckCommand by the command's name; a plain command that nobody handles still
    // ends in true.
    if (target->OnCmdMsg(localId, code, extra, handlerInfo) != TRUE && update)
        update->Enable(CheckCommand(name, 1) ? TRUE : FALSE);
    return true;
}

std::wstring MGuiRegistrarCorvan::GetEditionProfilePath() const
{
    const std::wstring program = ProgramPath();
    const size_t slash = program.find_last_of(L"\\/");
    if (program.empty() || slash == std::wstring::npos)
        return std::wstring();
    // slash + 1 keeps the separator: in C:\App\x.exe the last one has index 6, so the first 7
    // characters go before the profile name.
    return program.substr(0, slash + 1) + MainFrameHooks::FrameHost().GetProduct().editionProfileName + L".uip";
}

// Runs in two phases. Until the source mode is found, profile is not touched and each failure
// returns false; from there on the merge runs through to true. A mode that profile lacks is
// created empty, so it takes over everything the file's mode has. The file's profile is a local,
// so whatever is to be kept must be moved or copied out before the return.
bool MGuiRegistrarCorvan::MergeEditionProfile(MGuiProfile& profile)
{
    const std::wstring path = GetEditionProfilePath();
    if (path.empty())
        return false;
    auto* corvan = dynamic_cast<MGuiProfileCorvan*>(&profile);
    MGuiProfileCorvan file(profile.GetProductInfo(), profile.GetApplicationInfo(),
                           corvan ? corvan->GetVisualisationChapter() : nullptr);
    if (!file.LoadFile(path))
        return false;
    MGuiProfileMode* source = file.FindMode(m_modeName);
    if (!source)
        return false;
    MGuiProfileMode* target = profile.FindMode(m_modeName);
    if (!target) {
        target = new MGuiProfileMode(m_modeName);
        profile.AddMode(target);
    }

    for (auto& menu : source->m_menus) {
        if (MGuiProfileMenu* same = MGuiProfileMode::FindMenu(target->m_menus, menu->m_id)) {
            // The existing menu is emptied and assigned to, not exchanged for the new one, so its
            // place in the list and pointers to it stay valid.
            same->Clear();
            *same = *menu;
            menu = std::make_unique<MGuiProfileMenu>();
        } else {
            target->m_menus.push_back(std::move(menu));
        }
    }
    for (auto& toolbar : source->m_toolbars) {
        if (MGuiProfileToolbar* same = MGuiProfileMode::FindToolbar(target->m_toolbars, toolbar->m_id, true)) {
            *same = *toolbar;
            toolbar = std::make_unique<MGuiProfileToolbar>();
        } else {
            target->m_toolbars.push_back(std::move(toolbar));
        }
    }
    TakeWhenEmpty(target->m_accelerators, source->m_accelerators);
    TakeWhenEmpty(target->m_modalDialogs, source->m_modalDialogs);
    TakeWhenEmpty(target->m_toolboxes, source->m_toolboxes);
    // Only a dock state taken from the file is rid of empty floating frames; one that the mode
    // already had stays as it is.
    if (!target->m_dockState && source->m_dockState) {
        target->m_dockState = std::move(source->m_dockState);
        RemoveEmptyFloatingFrames(*target->m_dockState);
    }
    source->Clear();
    return true;
}

bool MGuiRegistrarCorvan::IsMakerProgramInstalled()
{
    std::wstring folder;
    return ReadMakerProgramFolder(folder);
}

bool MGuiRegistrarCorvan::ReadMakerProgramFolder(std::wstring& folder)
{
    return hvn::win::ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerProgramKey, kMakerProgramValue, folder);
}

void MGuiRegistrarCorvan::RegisterToolbarResources(std::span<const wchar_t* const> names)
{
    const HINSTANCE module = AfxGetResourceHandle();
    for (const wchar_t* name : names)
        RegisterToolbar(module, name);
}

void MGuiRegistrarCorvan::RegisterMenuResources(std::span<const UINT> ids)
{
    for (UINT id : ids)
        RegisterMenu(id);
}

// CopyAcceleratorTableW without a buffer returns the number of entries; the second call fills a
// buffer of that size. A null table counts as one without entries: the map ends up empty and the
// result is still true.
bool MGuiRegistrarCorvan::LoadShortcutTable(HACCEL table)
{
    const int count = table ? CopyAcceleratorTableW(table, nullptr, 0) : 0;
    std::vector<ACCEL> entries(size_t(count > 0 ? count : 0));
    if (count > 0)
        CopyAcceleratorTableW(table, entries.data(), count);
    // Without this, keys of an earlier table, say for another language, would survive under
    // numbers that the new table lacks.
    m_shortcuts.clear();
    for (const ACCEL& entry : entries)
        m_shortcuts[uint16_t(entry.cmd)] = {uint8_t(entry.fVirt), uint16_t(entry.key)};
    return true;
}

std::unique_ptr<MGuiProfileAccelerator> MGuiRegistrarCorvan::MakeAccelerator(const std::wstring& command,
                                                                             uint16_t number) const
{
    // The number is the cmd value inside the accelerator table, not the id the command is
    // registered with: Edit.Undo is looked up as 3854 and 3834, while the desktop edition
    // registers it as 57643.
    const auto found = m_shortcuts.find(number);
    if (found == m_shortcuts.end())
        return nullptr;
    const auto [flags, key] = found->second;
    // The bits are FSHIFT, FCONTROL and FALT of the ACCEL structure. An entry with flags 0x0D and
    // key 0x2E gives shift and ctrl without alt, and extended because 0x2E is Delete.
    return MakeProfileAccelerator(command, key, (flags & 0x04) != 0, (flags & 0x08) != 0, (flags & 0x10) != 0,
                                  IsExtendedKey(key));
}

std::unique_ptr<MGuiProfileAccelerator> MakeProfileAccelerator(const std::wstring& command, uint16_t key, bool shift,
                                                               bool ctrl, bool alt, bool extended)
{
    auto accelerator = std::make_unique<MGuiProfileAccelerator>();
    accelerator->m_command = command;
    accelerator->m_key = key;
    accelerator->m_shift = shift;
    accelerator->m_ctrl = ctrl;
    accelerator->m_alt = alt;
    accelerator->m_extended = extended;
    accelerator->m_virtual = true;
    return accelerator;
}

UINT ShortcutTableId(int32_t languageCode)
{
    switch (languageCode) {
    case 3:
        return 1002;
    case 6:
        return 1001;
    default:
        return 1000;
    }
}

MGuiProfileCorvan* CreateApplicationProfile()
{
    int32_t version[4] = {0, 0, 0, 0};
    MVersionInfo info;
    if (info.GET_MODULE_VERSION_INFO(nullptr)) {
        const VS_FIXEDFILEINFO& fixed = info.GetFixedInfo();
        // Each 32-bit value packs two numbers: a dwFileVersionMS of 0x00020005 gives 2 and 5.
        version[0] = HIWORD(fixed.dwFileVersionMS);
        version[1] = LOWORD(fixed.dwFileVersionMS);
        version[2] = HIWORD(fixed.dwFileVersionLS);
        version[3] = LOWORD(fixed.dwFileVersionLS);
    }
    CPreferencesRP* preferences = CPreferencesRP::GetInstance();
    CPreferenceChapter* visualisation = nullptr;
    if (preferences) {
        // A saved set records the version that wrote it.
        if (auto* corvan = dynamic_cast<CPreferencesRPCorvan*>(preferences->FindChapter(L"Corvan")))
            corvan->SetVersion(version[0], version[1], version[2], version[3]);
        visualisation = preferences->FindChapterPath(L"Visualisation");
    }
    const MSAXProductInfo product(L"Corvan", version[0], version[1], version[2], version[3]);
    const MainFrameHooks::ProductFacts facts = MainFrameHooks::FrameHost().GetProduct();
    const MSAXApplicationInfo application = MakeApplicationInfo(facts.editionProfileName, facts.externalVersion,
                                                                facts.internalVersion, facts.languageName);
    return new MGuiProfileCorvan(product, application, visualisation);
}

// ---------------------------------------------------------------- default command groups

void RegisterCommandTable(MGuiRegistrar& registrar, std::span<const RegistrarCommand> commands)
{
    // The id of a kSharedGroup row is an index into this array, so its order is part of the
    // tables' meaning: the row {2, nullptr, kSharedGroup} calls RegisterViewNavigationCommands. A
    // new group belongs at the end.
    static void (*const sharedGroups[])(MGuiRegistrar&) = {RegisterDefaultViewCommands, RegisterShadingCommands,
                                                           RegisterViewNavigationCommands, RegisterMarkCommands,
                                                           RegisterFixtureCommands};
    const bool makerProgram = MGuiRegistrarCorvan::IsMakerProgramInstalled();
    for (const RegistrarCommand& e : commands) {
        // Tested before the other flags because such a row has a null name and an index for its
        // id, which must not reach RegisterCommand. An index of 5 or more is passed over silently.
        if (e.flags & RegistrarCommand::kSharedGroup) {
            if (e.id < std::size(sharedGroups))
                sharedGroups[e.id](registrar);
            continue;
        }
        if ((e.flags & RegistrarCommand::kInstalledOnly) && !makerProgram)
            continue;
        registrar.RegisterCommand(e.id, e.name, false, (e.flags & RegistrarCommand::kDropDown) != 0,
                                  (e.flags & RegistrarCommand::kHidden) != 0);
    }
}

void RegisterDefaultViewCommands(MGuiRegistrar& registrar)
{
    RegisterGroup(registrar, {{38596, L"View.DefaultViews", true},
                              {32786, L"View.DefaultViews.Back", false},
                              {32787, L"View.DefaultViews.Front", false},
                              {32788, L"View.DefaultViews.Left", false},
                              {32789, L"View.DefaultViews.Right", false},
                              {32790, L"View.DefaultViews.Top", false},
                              {32791, L"View.DefaultViews.Bottom", false},
                              {38631, L"View.DefaultViews.ISO", true},
                              {32802, L"View.DefaultViews.ISO.FrontRightTop", false},
                              {32804, L"View.DefaultViews.ISO.FrontRightBottom", false},
                              {32806, L"View.DefaultViews.ISO.BackRightTop", false},
                              {32808, L"View.DefaultViews.ISO.BackRightBottom", false},
                              {32801, L"View.DefaultViews.ISO.FrontLeftTop", false},
                              {32803, L"View.DefaultViews.ISO.FrontLeftBottom", false},
                              {32805, L"View.DefaultViews.ISO.BackLeftTop", false},
                              {32807, L"View.DefaultViews.ISO.BackLeftBottom", false},
                              {32799, L"View.DefaultViews.PerpendicularTriangle", false}});
}

void RegisterShadingCommands(MGuiRegistrar& registrar)
{
    RegisterGroup(registrar, {{38598, L"View.Shading", true},
                              {32783, L"View.Shading.Shade", false},
                              {32781, L"View.Shading.Wireframe", false},
                              {32782, L"View.Shading.ShadeAndWire", false},
                              {32784, L"View.Shading.Triangle", false},
                              {33440, L"View.Shading.BoundingBox", false}});
}

void RegisterViewNavigationCommands(MGuiRegistrar& registrar)
{
    RegisterGroup(registrar, {{32810, L"View.Rotate", false},
                              {32811, L"View.Pan", false},
                              {32812, L"View.Zoom.Window", false},
                              {32823, L"View.Zoom.In25", false},
                              {32824, L"View.Zoom.Out25", false},
                              {32813, L"View.Zoom.Unzoom", false},
                              {32932, L"View.Zoom.PlatformUnzoom", false},
                              {33384, L"View.Zoom.Previous", false}});
}

// The ids 5173, 161 and 5175 lie far from the rest of the group. An edition's own rows have to
// avoid them too, since only the first registration of an id counts.
void RegisterFixtureCommands(MGuiRegistrar& registrar)
{
    RegisterGroup(registrar, {{33536, L"Holdrex.Enter", false},
                              {33535, L"Holdrex.Leave", false},
                              {33545, L"Holdrex.File.Load", false},
                              {33544, L"Holdrex.File.ExportStl", false},
                              {33722, L"Holdrex.File.ExportScene", false},
                              {38738, L"Holdrex.Toolsheet", false},
                              {33534, L"Holdrex.Page.Fixtures", false},
                              {5173, L"Holdrex.Page.Beams", false},
                              {161, L"Holdrex.Page.BasePlates", false},
                              {5175, L"Holdrex.Beams.Edit", false},
                              {33757, L"Holdrex.BasePlates.Move", false}});
}

// Tools.Mark.ColorSurfaces is registered here, but AddMarkMenu has no item for it.
void RegisterMarkCommands(MGuiRegistrar& registrar)
{
    // The window marking keeps its old id, outside the 32768 range.
    RegisterGroup(registrar, {{38603, L"Mark", true},
                              {32910, L"Tools.Mark.Triangle", false},
                              {164, L"Tools.Mark.Window", false},
                              {32911, L"Tools.Mark.Shell", false},
                              {33232, L"Tools.Mark.Surface", false},
                              {32912, L"Tools.Mark.Edge", false},
                              {32913, L"Tools.Mark.Plane", false},
                              {33533, L"Tools.Mark.Color", false},
                              {38135, L"Tools.Mark.Polyline", false},
                              {38458, L"Tools.Mark.Polygon", false},
                              {38137, L"Tools.Mark.Shrink", false},
                              {38136, L"Tools.Mark.Expand", false},
                              {33669, L"Tools.Mark.Connect", false},
                              {32915, L"Tools.Mark.Toggle", false},
                              {32916, L"Tools.Mark.Unmark", false},
                              {32920, L"Tools.Mark.BordersMarked", false},
                              {38676, L"Tools.Mark.ColorSurfaces", false}});
}

void AddDefaultViewsMenu(MGuiProfileMenu& menu)
{
    AddItems(menu, {L"View.DefaultViews.Back", L"View.DefaultViews.Front", L"View.DefaultViews.Left",
                    L"View.DefaultViews.Right", L"View.DefaultViews.Top", L"View.DefaultViews.Bottom",
                    L"View.DefaultViews.PerpendicularTriangle"});
    // The submenu comes last, after the seven plain items, and is filled before it is attached.
    auto* iso = new MGuiProfileMenu(L"View.DefaultViews.ISO");
    AddItems(*iso, {L"View.DefaultViews.ISO.FrontRightTop", L"View.DefaultViews.ISO.FrontRightBottom",
                    L"View.DefaultViews.ISO.BackRightTop", L"View.DefaultViews.ISO.BackRightBottom",
                    L"View.DefaultViews.ISO.FrontLeftTop", L"View.DefaultViews.ISO.FrontLeftBottom",
                    L"View.DefaultViews.ISO.BackLeftTop", L"View.DefaultViews.ISO.BackLeftBottom"});
    menu.AddSubItem(iso);
}

void AddShadingMenu(MGuiProfileMenu& menu)
{
    AddItems(menu, {L"View.Shading.Shade", L"View.Shading.Wireframe", L"View.Shading.ShadeAndWire",
                    L"View.Shading.Triangle", L"View.Shading.BoundingBox"});
}

void AddViewNavigationMenu(MGuiProfileMenu& menu)
{
    // The platform unzoom is registered but has no item.
    AddItems(menu, {L"View.Rotate", L"View.Pan", L"View.Zoom.Window", L"View.Zoom.In25", L"View.Zoom.Out25",
                    L"View.Zoom.Unzoom", L"View.Zoom.Previous"});
}

// Tools.Shells.NoiseSelection and Edit.Delete.Selected.TrianglesOrMeasurements are not among the
// commands of RegisterMarkCommands. The desktop edition registers both in its own table, and
// another edition using this menu has to do likewise.
void AddMarkMenu(MGuiProfileMenu& menu)
{
    AddItems(menu, {L"Tools.Mark.Triangle", L"Tools.Mark.Window", L"Tools.Mark.Polyline", L"Tools.Mark.Polygon",
                    L"Tools.Mark.Shell", L"Tools.Mark.Surface", L"Tools.Mark.Edge", L"Tools.Mark.Plane",
                    L"Tools.Mark.Color", L"Gui.Separator", L"Tools.Mark.Expand", L"Tools.Mark.Shrink",
                    L"Tools.Mark.Connect", L"Tools.Mark.Toggle", L"Tools.Mark.Unmark", L"Tools.Shells.NoiseSelection",
                    L"Edit.Delete.Selected.TrianglesOrMeasurements", L"Gui.Separator", L"Tools.Mark.BordersMarked"});
}

void AddEditAccelerators(const MGuiRegistrarCorvan& registrar, MGuiProfileMode& mode)
{
    AddAccelerators(registrar, mode,
                    {{L"Edit.PickAndPlace", 3880},
                     {L"Edit.Select", 3852},
                     {L"Edit.Select", 3819},
                     {L"Edit.Undo", 3854},
                     {L"Edit.Undo", 3834}});
}

void AddMarkAccelerators(const MGuiRegistrarCorvan& registrar, MGuiProfileMode& mode)
{
    AddAccelerators(registrar, mode,
                    {{L"Tools.Mark.Unmark", 3822},
                     {L"Tools.Mark.Plane", 3823},
                     {L"Tools.Mark.Shell", 3824},
                     {L"Tools.Mark.Triangle", 3825}});
}

// The shared view groups do not cover this whole list: View.BuildPlatform, View.TagNames and
// View.ShowFramerate, for example, are rows of the desktop edition's own table. View.Rotate has
// two numbers and so up to two keys.
void AddViewAccelerators(const MGuiRegistrarCorvan& registrar, MGuiProfileMode& mode)
{
    AddAccelerators(registrar, mode,
                    {{L"View.Pan", 3857},
                     {L"View.Rotate", 3858},
                     {L"View.Rotate", 3830},
                     {L"View.Zoom.Unzoom", 3859},
                     {L"View.Zoom.Window", 3860},
                     {L"View.BuildPlatform", 3831},
                     {L"View.TagIndex", 3820},
                     {L"View.TagNames", 3832},
                     {L"View.TagPathes", 3885},
                     {L"View.Zoom.Previous", 3847},
                     {L"View.Zoom.In25", 3849},
                     {L"View.Zoom.Out25", 3850},
                     {L"View.ShowFramerate", 3873}});
}
