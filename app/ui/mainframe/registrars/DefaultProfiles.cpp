#include "ui/mainframe/registrars/DefaultProfiles.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/win/controls/Menu.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/mainframe/registrars/GuiRegistrarCorvan.h"
#include "ui/mainframe/MainFrameHooks.h"

namespace {

constexpr const wchar_t* kSeparator = L"Gui.Separator";

using Names = std::initializer_list<const wchar_t*>;

void AddItems(MGuiProfileMenu& menu, Names commands)
{
    for (const wchar_t* command : commands)
        menu.AddSubItem(new MGuiProfileMenuItem(command));
}

MGuiProfileMenu* AddSubMenu(MGuiProfileMenu& parent, const wchar_t* name, Names commands = {})
{
    auto* menu = new MGuiProfileMenu(name);
    AddItems(*menu, commands);
    parent.AddSubItem(menu);
    return menu;
}

// A mode of that name, made with its help page when the profile has none; an existing mode
// keeps its page.
MGuiProfileMode& ModeOf(MGuiProfile& profile, const wchar_t* name, const wchar_t* helpPage)
{
    if (MGuiProfileMode* mode = profile.FindMode(name))
        return *mode;
    auto* mode = new MGuiProfileMode(name);
    mode->m_mainHelpPage = helpPage;
    profile.AddMode(mode);
    return *mode;
}

struct AcceleratorPair {
    const wchar_t* command;
    uint16_t number;
};

void AddPairs(const MGuiRegistrarCorvan& registrar, MGuiProfileMode& mode, std::initializer_list<AcceleratorPair> pairs)
{
    for (const AcceleratorPair& pair : pairs)
        if (auto accelerator = registrar.MakeAccelerator(pair.command, pair.number))
            mode.m_accelerators.push_back(std::move(accelerator));
}

// The language's table of the shortcut library read into the registrar; false when the
// library or the table is missing.
bool LoadModeShortcuts(MGuiRegistrarCorvan& registrar)
{
    const HMODULE library = MainFrameHooks::FrameHost().GetShortcutLibrary();
    if (!library)
        return false;
    HACCEL table = LoadAcceleratorsW(library, MAKEINTRESOURCEW(ShortcutTableId()));
    if (!table)
        return false;
    const bool loaded = registrar.LoadShortcutTable(table);
    DestroyAcceleratorTable(table);
    return loaded;
}

struct SheetEntry {
    const wchar_t* name;
    bool visible;
};

// The tool box, built whole, put in the place of the mode's tool box of its id.
void AddToolbox(MGuiProfileMode& mode, MGuiProfileMenu* menu, const wchar_t* name, uint32_t toolboxId, bool minimized,
                const std::vector<SheetEntry>& sheets)
{
    auto* toolbox = new MGuiProfileToolbox(name);
    toolbox->m_toolboxId = toolboxId;
    toolbox->m_minimized = minimized ? 1 : 0;
    for (const SheetEntry& entry : sheets) {
        auto* sheet = new MGuiProfileToolsheet();
        sheet->m_name = entry.name;
        sheet->m_visible = entry.visible;
        sheet->m_grouped = true;
        sheet->m_tabPosition = 0;
        toolbox->AddToolsheet(sheet);
    }
    PutToolbox(mode, menu, toolbox);
}

// The view and measuring tool boxes, which both modes have.
const std::vector<SheetEntry> kViewSheets = {{L"View.Toolsheet.View.View", true},
                                             {L"View.Toolsheet.View.Section", false},
                                             {L"View.Toolsheet.View.MultiSection", true},
                                             {L"View.Toolsheet.View.Support", true}};
const std::vector<SheetEntry> kMeasureSheets = {{L"View.Toolsheet.Measure.Distance", true},
                                                {L"View.Toolsheet.Measure.Radius", true},
                                                {L"View.Toolsheet.Measure.Angle", true},
                                                {L"View.Toolsheet.Measure.Info", true}};

struct DockedBar {
    uint32_t barId;
    int32_t y;
    CRect dockedRect;
    uint32_t floatStyle;
};

// The tabbed toolbar's container across the top and the tool boxes stacked in the right
// column in the order given, on the 1024 x 768 reference screen (an existing layout keeps
// its screen size).
void SetDockState(MGuiProfileMode& mode, std::initializer_list<DockedBar> bars, std::initializer_list<uint32_t> column)
{
    MGuiProfileDockState* state = mode.m_dockState.get();
    if (!state) {
        state = mode.CreateDockState();
        state->SetScreenSize(CSize(1024, 768));
    }
    for (const DockedBar& bar : bars) {
        MGuiProfileControlBarInfo record;
        record.SetDocked(bar.barId, CPoint(-2, bar.y), bar.dockedRect, bar.floatStyle);
        state->SetBar(record);
    }
    MGuiProfileControlBarInfo top;
    top.m_info.m_nBarID = AFX_IDW_DOCKBAR_TOP;
    CControlBarInfo* topBar = state->SetBar(top);
    topBar->m_arrBarID = {0, 5000, 0};
    MGuiProfileControlBarInfo right;
    right.m_info.m_nBarID = AFX_IDW_DOCKBAR_RIGHT;
    CControlBarInfo* rightBar = state->SetBar(right);
    rightBar->m_arrBarID = {0};
    for (uint32_t id : column)
        rightBar->m_arrBarID.push_back(id);
    rightBar->m_arrBarID.push_back(0);
}

const DockedBar kTabbedToolbar{5000, -2, CRect(-2, -2, 1288, 78), 4096};

// The View menu of a module's mode: the tool sheets (returned, for the mode's tool boxes),
// the standard views, the shading and the navigation.
MGuiProfileMenu* AddModuleViewMenu(MGuiProfileMode& mode)
{
    MGuiProfileMenu& view = *mode.GetOrCreateMenu(L"View");
    MGuiProfileMenu* toolsheets = AddSubMenu(view, L"View.Toolsheets");
    AddItems(view, {kSeparator});
    AddDefaultViewsMenu(*AddSubMenu(view, L"View.DefaultViews"));
    AddShadingMenu(*AddSubMenu(view, L"View.Shading"));
    AddItems(view, {kSeparator});
    AddViewNavigationMenu(view);
    return toolsheets;
}


// The File, Edit and View menus of a module that keeps the undo list, and its keys.
MGuiProfileMenu* AddModuleFileEditViewMenus(MGuiProfileMode& mode)
{
    AddItems(*mode.GetOrCreateMenu(L"File"), {L"File.Print", kSeparator, L"File.Exit"});
    AddItems(*mode.GetOrCreateMenu(L"Edit"), {L"Edit.Undo", L"Edit.Redo"});
    return AddModuleViewMenu(mode);
}

void AddModuleEditViewKeys(MGuiRegistrarCorvan& registrar, MGuiProfileMode& mode)
{
    if (mode.m_accelerators.empty() && LoadModeShortcuts(registrar)) {
        AddEditAccelerators(registrar, mode);
        AddViewAccelerators(registrar, mode);
    }
}

} // namespace

void FillMarkingToolbar(MGuiProfileToolbar& toolbar)
{
    for (const wchar_t* command :
         {L"Tools.Mark.Triangle", L"Tools.Mark.Window", L"Tools.Mark.Polyline", L"Tools.Mark.Polygon",
          L"Tools.Mark.Shell", L"Tools.Mark.Surface", L"Tools.Mark.Edge", L"Tools.Mark.Plane", kSeparator,
          L"Tools.Mark.Expand", L"Tools.Mark.Shrink", L"Tools.Mark.Connect", L"Tools.Mark.Toggle",
          L"Tools.Mark.Unmark", kSeparator, L"Tools.Mark.BordersMarked"})
        toolbar.m_commands.push_back(command);
}

void AddMainModeToolbars(MGuiProfileMode& mode)
{
    MGuiProfileToolbar* main = mode.GetOrCreateToolbar(L"Main", L"");
    for (const wchar_t* command :
         {L"File.Project.New", L"File.Project.Load", L"File.Project.Save", kSeparator, L"File.Part.Import",
          L"File.Part.Save", L"File.Part.Unload", kSeparator, L"Edit.Undo", L"Edit.Redo", kSeparator, L"Edit.Select",
          L"Edit.PickAndPlace", kSeparator, L"View.Rotate", L"View.Pan", L"View.Zoom.Window", L"View.Zoom.Unzoom",
          L"View.BuildPlatform", kSeparator, L"Tools.Translate", L"Tools.Rotate", L"Tools.Rescale", L"Tools.Mirror",
          L"Tools.BottomPlane", kSeparator, L"Tools.Boolean", L"Tools.Cut", L"Tools.Perforator", L"Tools.Label",
          L"Tools.ShrinkWrap", kSeparator, L"Tools.FixWizard", L"Tools.Shells.Unify", kSeparator,
          L"MultiPlatform.MachineLibrary", L"MultiPlatform.SelectMachine", kSeparator, L"Support.Enter.Generate",
          L"Support.Enter.GenerateAngled", L"Support.Enter.GenerateSelectedParts", L"Support.Enter.Manual",
          kSeparator, L"Support.File.Unload", L"Support.File.Export", kSeparator, L"Help.Manual"})
        main->m_commands.push_back(command);
    FillMarkingToolbar(*mode.GetOrCreateToolbar(L"Mark"));
}

void BuildDesktopDefaultProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar)
{
    MainFrameHooks::IFrameHost& host = MainFrameHooks::FrameHost();
    if (!host.GetShortcutLibrary())
        host.SetShortcutLibrary(LoadLibraryW(MGuiRegistrarCorvan::kShortcutLibrary));

    MGuiProfileMode& mode = ModeOf(profile, L"Main", L"Welcome_to_Corvan.htm");
    mode.m_menus.clear();

    AddItems(*mode.GetOrCreateMenu(L"File"),
             {L"File.Project.New", L"File.Project.Load", L"File.Project.Save", L"File.Project.SaveAs", kSeparator,
              L"File.Part.Import", L"File.BatchImport", L"File.Part.Save", L"File.Part.SaveAllInDirectory",
              L"File.Part.Unload", kSeparator, L"Fluxmere.DesignLinkImport", L"Fluxmere.UdmExport", kSeparator,
              L"MultiPlatform.MachineLibrary", L"MultiPlatform.SelectMachine", kSeparator, L"File.Print",
              kSeparator, L"File.Zirov3I", kSeparator, L"File.Recent.Parts1", kSeparator, L"File.Recent.Projects1", kSeparator,
              L"File.Exit"});

    MGuiProfileMenu& edit = *mode.GetOrCreateMenu(L"Edit");
    AddItems(edit, {L"Edit.Undo", L"Edit.Redo", L"Edit.UndoList", L"Edit.RedoList", kSeparator, L"MultiPlatform.Edit.Cut", L"MultiPlatform.Edit.Copy",
                    L"MultiPlatform.Edit.Paste", kSeparator, L"Edit.Create", kSeparator, L"Edit.Select",
                    L"Edit.SelectAll", L"Edit.SelectedInvert", L"Edit.SelectedHide", kSeparator});
    AddSubMenu(edit, L"Edit.Units", {L"Edit.Units.ConversionMmInch", L"Edit.Units.ConversionInchMm"});

    MGuiProfileMenu& view = *mode.GetOrCreateMenu(L"View");
    AddItems(view, {L"Gui.Toolbars"});
    MGuiProfileMenu* toolsheets = AddSubMenu(view, L"View.Toolsheets");
    AddItems(view, {L"View.PartsScene", L"View.Logwindow", kSeparator});
    AddDefaultViewsMenu(*AddSubMenu(view, L"View.DefaultViews"));
    AddShadingMenu(*AddSubMenu(view, L"View.Shading"));
    AddSubMenu(view, L"View.Triangles",
               {L"View.Triangles.MarkedInvisible", L"View.Triangles.ToggleInvisible", L"View.Triangles.AllVisible"});
    AddItems(view, {kSeparator, L"View.CoordinateSystem", L"View.OrientationIndicator", kSeparator});
    AddViewNavigationMenu(view);
    AddItems(view, {L"View.Zoom.PlatformUnzoom", kSeparator, L"View.BuildPlatform", L"View.PartDimensions",
                    L"View.TagNames", kSeparator, L"View.CopyToClipboard", L"View.ExportToJpeg",
                    L"View.ExportToImage", L"View.DoRenderTest"});

    MGuiProfileMenu& tools = *mode.GetOrCreateMenu(L"Tools");
    AddMarkMenu(*AddSubMenu(tools, L"Mark"));
    AddItems(tools, {kSeparator});
    AddSubMenu(tools, L"Tools.AutoFix",
               {L"Tools.AutoFix.Normal", L"Tools.AutoFix.Stitching", L"Tools.AutoFix.NoiseShells",
                L"Tools.AutoFix.Holes", L"Tools.AutoFix.Triangles", L"Tools.AutoFix.Overlaps",
                L"Tools.AutoFix.Shells"});
    AddItems(tools, {L"Tools.FixWizard", kSeparator, L"Tools.Translate", L"Tools.Rotate", L"Tools.Rescale",
                     L"Tools.Mirror", kSeparator, L"Edit.PickAndPlace", L"MultiPlatform.AddPartToPlatform",
                     L"Tools.AutoPlacement.BoundingBox", kSeparator, L"Tools.Label", L"Tools.Cut",
                     L"Tools.ShrinkWrap", L"Tools.Boolean", L"Tools.Perforator", L"Tools.Offset", L"Tools.Hollow",
                     L"Tools.Shells.Unify", kSeparator, L"Tools.TriangleReduction", L"Tools.SmallPartFilter",
                     kSeparator, L"Tools.BottomPlane", kSeparator, L"Tools.UserCoordinateSystem",
                     L"Tools.LoadUcsFile"});

    MGuiProfileMenu& modules = *mode.GetOrCreateMenu(L"Modules");
    AddSubMenu(modules, L"Support",
               {L"Support.Enter.Generate", L"Support.Enter.GenerateAngled", L"Support.Enter.GenerateSelectedParts",
                L"Support.Enter.Manual", kSeparator, L"Support.File.Import", L"Support.File.Unload",
                L"Support.File.Export", L"Support.File.Save"});
    AddItems(modules, {kSeparator, L"VuvivOV.Slice.Preview", L"DivazozOdire.Slice.Preview", L"DivazozOdire.Enter"});
    AddItems(modules, {kSeparator, L"Tooling.Preprocessor", L"Tooling.MouldSetup",
                       L"Tooling.MouldSetupEdit", L"Tooling.DrillingPoints", L"Tooling.Edit2D", kSeparator, L"Quotation.Enter", L"Quotation.Leave",
                       kSeparator, L"Quotation.Pricing", L"Quotation.Window", L"Quotation.Snapshots",
                       L"Quotation.TakeSnapshot", L"Quotation.CurrencyRates", kSeparator,
                       L"Quotation.Spreadsheet.Standard", L"Quotation.Spreadsheet.Template",
                       L"Quotation.Reports.Folder", kSeparator, L"Alignment.Enter", L"Holdrex.Enter"});
    // Crash and Hang are the developers' (their hot keys and the main edition's menu), not
    // the desktop user's.
    AddItems(*mode.GetOrCreateMenu(L"Options"), {L"Options.Main.Customize.All", L"Options.Options"});
    AddItems(*mode.GetOrCreateMenu(L"Help"), {L"Help.Manual", L"Help.Tutorial", kSeparator, L"Help.UserCommunity",
                                              L"Help.Mendwick", kSeparator, L"Help.About"});

    AddMainModeToolbars(mode);

    if (mode.m_accelerators.empty() && LoadModeShortcuts(registrar)) {
        AddPairs(registrar, mode,
                 {{L"File.Part.Save", 3835}, {L"File.Part.Import", 3836}, {L"File.Print", 3837},
                  {L"File.Part.Unload", 3838}});
        AddEditAccelerators(registrar, mode);
        AddPairs(registrar, mode,
                 {{L"MultiPlatform.Edit.Cut", 3882}, {L"MultiPlatform.Edit.Copy", 3846},
                  {L"MultiPlatform.Edit.Paste", 3817}});
        AddMarkAccelerators(registrar, mode);
        AddPairs(registrar, mode,
                 {{L"Tools.Rescale", 3833}, {L"Tools.Slice.Preview", 3856}, {L"Tools.Slice.Selected", 3840},
                  {L"Tools.FixWizard", 3844}, {L"Tools.AutoFix.Normal", 3906}, {L"Tools.AutoFix.Stitching", 3912},
                  {L"Tools.AutoFix.NoiseShells", 3911}, {L"Tools.AutoFix.Holes", 3908},
                  {L"Tools.AutoFix.Triangles", 3907}, {L"Tools.AutoFix.Overlaps", 3909},
                  {L"Tools.AutoFix.Shells", 3910}, {L"Tools.TriangleReduction", 3845}});
        AddViewAccelerators(registrar, mode);
        AddPairs(registrar, mode,
                 {{L"Remesh.Enter", 3889}, {L"Help.Manual", 3821}, {L"Options.Main.Customize.All", 3899},
                  {L"Edit.Delete.Selected.TrianglesOrMeasurements", 3848}, {L"View.ActivateNextScene", 3903}});
    }

    AddItems(*toolsheets, {L"View.Toolsheet.View.All", L"View.Toolsheet.Fix.All", L"View.Toolsheet.Part.All",
                           L"View.Toolsheet.Measure.All", kSeparator});
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.View"), L"View.Toolsheet.View", 61440, false,
               kViewSheets);
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.Fix"), L"View.Toolsheet.Fix", 61441, false,
               {{L"View.Toolsheet.Fix.Auto", true},
                {L"View.Toolsheet.Fix.Basic", true},
                {L"View.Toolsheet.Fix.Hole", true},
                {L"View.Toolsheet.Fix.Triangle", true},
                {L"View.Toolsheet.Fix.Shells", true},
                {L"View.Toolsheet.Fix.Overlaps", true},
                {L"View.Toolsheet.Fix.Point", true}});
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.Part"), L"View.Toolsheet.Part", 61442, false,
               {{L"View.Toolsheet.Part.List", true},
                {L"View.Toolsheet.Part.Info", true},
                {L"View.Toolsheet.Part.FixInfo", true}});
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.Measure"), L"View.Toolsheet.Measure", 61443, false,
               kMeasureSheets);

    SetDockState(mode,
                 {kTabbedToolbar,
                  {61440, -2, CRect(-2, -2, 338, 199), 4},
                  {61441, 601, CRect(-2, 599, 338, 850), 4},
                  {61442, 199, CRect(-2, 197, 338, 398), 4},
                  {61443, 400, CRect(-2, 398, 338, 599), 4}},
                 {61440, 61442, 61443, 61441});

    BuildSupportModeProfile(profile, registrar);
    BuildQuotationModeProfile(profile);
    BuildToolingModeProfile(profile, registrar);
    BuildFixtureModeProfile(profile, registrar);
    BuildVolumeRemovalModeProfile(profile, registrar);
}

void BuildVolumeRemovalModeProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar)
{
    MGuiProfileMode& mode = ModeOf(profile, L"Divazoz Odire", L"");
    mode.m_menus.clear();
    // The wizard's Cancel takes its first step back by undo, which the module keeps.
    MGuiProfileMenu* toolsheets = AddModuleFileEditViewMenus(mode);
    // The wizard works on marked triangles; its own buttons lead out of the module.
    AddMarkMenu(*mode.GetOrCreateMenu(L"Mark"));
    AddItems(*mode.GetOrCreateMenu(L"Help"), {L"Help.Manual", kSeparator, L"Help.About"});
    AddModuleEditViewKeys(registrar, mode);
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.View"), L"View.Toolsheet.View", 61440, false,
               kViewSheets);
    SetDockState(mode, {kTabbedToolbar, {61440, -2, CRect(-2, -2, 338, 199), 4}}, {61440});
}

void BuildFixtureModeProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar)
{
    MGuiProfileMode& mode = ModeOf(profile, L"Holdrex", L"");
    mode.m_menus.clear();
    AddItems(*mode.GetOrCreateMenu(L"File"),
             {L"Holdrex.File.Load", kSeparator, L"Holdrex.File.ExportStl", L"Holdrex.File.ExportScene", kSeparator,
              L"File.Print", kSeparator, L"File.Exit"});
    MGuiProfileMenu* toolsheets = AddModuleViewMenu(mode);
    // Undo is off while the module is active, so there is no Edit menu; leaving it is the
    // last entry, as in the tooling's mode.
    AddItems(*mode.GetOrCreateMenu(L"Modules"),
             {L"Holdrex.Toolsheet", kSeparator, L"Holdrex.Page.Fixtures", L"Holdrex.Page.Beams",
              L"Holdrex.Page.BasePlates", kSeparator, L"Holdrex.Beams.Edit", L"Holdrex.BasePlates.Move", kSeparator,
              L"Holdrex.Leave"});
    AddItems(*mode.GetOrCreateMenu(L"Help"), {L"Help.Manual", kSeparator, L"Help.About"});

    if (mode.m_accelerators.empty() && LoadModeShortcuts(registrar))
        AddViewAccelerators(registrar, mode);

    // The view's sheets with the fixture items' shading page; the fixture sheet itself comes
    // from its command.
    std::vector<SheetEntry> viewSheets = kViewSheets;
    viewSheets.push_back({L"View.Toolsheet.View.Holdrex", true});
    AddItems(*toolsheets, {L"View.Toolsheet.View.All", kSeparator});
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.View"), L"View.Toolsheet.View", 61440, false,
               viewSheets);
    SetDockState(mode, {kTabbedToolbar, {61440, -2, CRect(-2, -2, 338, 199), 4}}, {61440});
}

void BuildToolingModeProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar)
{
    MGuiProfileMode& mode = ModeOf(profile, L"Tooling", L"");
    mode.m_menus.clear();
    MGuiProfileMenu* toolsheets = AddModuleFileEditViewMenus(mode);
    AddItems(*mode.GetOrCreateMenu(L"Modules"),
             {L"Tooling.PartingPlanes", L"Tooling.FeatureEdit", L"Tooling.Draft", L"Tooling.EndStep", kSeparator,
              L"Tooling.MouldSetupEdit", L"Tooling.Edit2D", L"Tooling.DrillingPoints", kSeparator, L"Tooling.Leave"});
    AddItems(*mode.GetOrCreateMenu(L"Help"), {L"Help.Manual", kSeparator, L"Help.About"});

    AddModuleEditViewKeys(registrar, mode);

    // The view's sheets and the part list, where the step's result parts show.
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.View"), L"View.Toolsheet.View", 61440, false,
               kViewSheets);
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.Part"), L"View.Toolsheet.Part", 61442, false,
               {{L"View.Toolsheet.Part.List", true}, {L"View.Toolsheet.Part.Info", true}});
    SetDockState(mode,
                 {kTabbedToolbar,
                  {61440, -2, CRect(-2, -2, 338, 199), 4},
                  {61442, 199, CRect(-2, 197, 338, 398), 4}},
                 {61440, 61442});
}

void BuildQuotationModeProfile(MGuiProfile& profile)
{
    MGuiProfileMode& mode = ModeOf(profile, L"Pricora", L"");
    mode.m_menus.clear();
    AddItems(*mode.GetOrCreateMenu(L"File"), {L"File.Print", kSeparator, L"File.Exit"});
    AddItems(*mode.GetOrCreateMenu(L"Edit"), {L"Edit.Undo", L"Edit.Redo"});
    AddItems(*mode.GetOrCreateMenu(L"Modules"),
             {L"Quotation.Leave", kSeparator, L"Quotation.Pricing", L"Quotation.Window", L"Quotation.Snapshots",
              L"Quotation.TakeSnapshot", L"Quotation.CurrencyRates", kSeparator, L"Quotation.TechnologySettings",
              L"Quotation.InjectionMaterials", L"Quotation.Machines", L"Quotation.CustomTunedTags", kSeparator,
              L"Quotation.AllAnalyses", L"Quotation.Analysis.RefreshFiltered", L"Quotation.Analysis.RefreshReduced",
              kSeparator, L"Quotation.Excel.Template", L"Quotation.Excel.Document", L"Quotation.Excel.Unlink",
              kSeparator, L"Quotation.Spreadsheet.Standard", L"Quotation.Spreadsheet.Template",
              L"Quotation.Reports.Folder"});
    AddItems(*mode.GetOrCreateMenu(L"Help"), {L"Help.Manual", kSeparator, L"Help.About"});
}

void BuildSupportModeProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar)
{
    MGuiProfileMode& mode = ModeOf(profile, L"Support", L"Support_Generation1.htm");
    mode.m_menus.clear();

    AddItems(*mode.GetOrCreateMenu(L"File"),
             {L"Support.File.Save", L"File.Part.Save", L"Support.File.Export", kSeparator,
              L"Support.Tools.Regenerate", kSeparator, L"File.Print", kSeparator, L"Support.Exit"});

    MGuiProfileMenu& edit = *mode.GetOrCreateMenu(L"Edit");
    AddItems(edit, {L"Edit.Undo", L"Edit.Redo", kSeparator, L"Support.Select.Item", L"Support.Select.Polyline",
                    L"Support.Select.Support", L"Support.Select.DeselectAll", kSeparator, L"Support.Delete.Selected",
                    kSeparator});
    AddSubMenu(edit, L"Edit.SetSupportType",
               {L"Support.Set.Empty", L"Support.Set.Block", L"Support.Set.Line", L"Support.Set.Point",
                L"Support.Set.Web", L"Support.Set.Contour", L"Support.Set.Gusset", L"Support.Set.Combi"});

    MGuiProfileMenu& view = *mode.GetOrCreateMenu(L"View");
    AddItems(view, {L"Gui.Toolbars"});
    MGuiProfileMenu* toolsheets = AddSubMenu(view, L"View.Toolsheets");
    AddItems(view, {kSeparator});
    AddDefaultViewsMenu(*AddSubMenu(view, L"View.DefaultViews"));
    AddShadingMenu(*AddSubMenu(view, L"View.Shading"));
    AddItems(view, {kSeparator, L"View.CoordinateSystem", L"View.OrientationIndicator", kSeparator});
    AddViewNavigationMenu(view);
    AddItems(view, {L"View.Zoom.PlatformUnzoom", kSeparator, L"View.BuildPlatform", L"View.PartDimensions",
                    L"View.TagNames", L"Support.View.AllSupports", kSeparator, L"View.CopyToClipboard",
                    L"View.ExportToJpeg", L"View.ExportToImage"});

    MGuiProfileMenu& tools = *mode.GetOrCreateMenu(L"Tools");
    AddMarkMenu(*AddSubMenu(tools, L"Mark"));
    AddItems(tools, {kSeparator, L"Support.Tools.ConeSupport", kSeparator, L"Support.Tools.Regenerate",
                     L"Support.Delete.Range", kSeparator, L"Support.Tools.AddToSurface",
                     L"Support.Tools.RemoveFromSurface", L"Support.Tools.NewSurface", L"Support.Tools.MergeSurfaces",
                     L"Support.Tools.ChangeSurfaceAngle", kSeparator, L"Support.Tools.AddPointSupport",
                     L"Support.Tools.AddLineSupport", L"Support.Tools.AddGussetSupport"});
    AddItems(*mode.GetOrCreateMenu(L"Options"), {L"Options.Main.Customize.All", kSeparator, L"Options.Options"});
    AddItems(*mode.GetOrCreateMenu(L"Help"), {L"Help.Manual", L"Help.Tutorial", kSeparator, L"Help.UserCommunity",
                                              L"Help.Mendwick", kSeparator, L"Help.About"});
    AddItems(*mode.GetOrCreateMenu(L"Zozaded"), {L"Support.Zozaded.Help", kSeparator, L"Support.Zozaded.About"});

    MGuiProfileToolbar* main = mode.GetOrCreateToolbar(L"Main", L"");
    for (const wchar_t* command :
         {L"Support.Tools.Regenerate", kSeparator, L"File.Part.Save", L"Support.File.Export", kSeparator,
          L"Edit.Undo", L"Edit.Redo", kSeparator, L"View.Rotate", L"View.Pan", L"View.Zoom.Window",
          L"View.Zoom.Unzoom", L"View.BuildPlatform", L"Support.View.AllSupports", kSeparator,
          L"Support.Tools.ConeSupport", kSeparator, L"Support.Tools.AddToSurface", L"Support.Tools.RemoveFromSurface",
          L"Support.Tools.NewSurface", L"Support.Tools.MergeSurfaces", kSeparator, L"Support.Tools.ChangeSurfaceAngle",
          kSeparator, L"Support.Tools.AddPointSupport", L"Support.Tools.AddLineSupport",
          L"Support.Tools.AddGussetSupport", kSeparator, L"Support.Select.Item", L"Support.Select.Polyline",
          L"Support.Select.Support", L"Support.Select.DeselectAll", kSeparator, L"Support.Delete.Selected",
          kSeparator, L"Support.Delete.Range", kSeparator, L"Help.Manual", kSeparator, L"Support.Exit"})
        main->m_commands.push_back(command);
    FillMarkingToolbar(*mode.GetOrCreateToolbar(L"Mark"));

    if (mode.m_accelerators.empty() && LoadModeShortcuts(registrar)) {
        AddPairs(registrar, mode, {{L"File.Print", 3837}});
        AddViewAccelerators(registrar, mode);
        AddMarkAccelerators(registrar, mode);
        AddPairs(registrar, mode,
                 {{L"Edit.Undo", 3854}, {L"Edit.Undo", 3834}, {L"Support.NextSupport", 3883},
                  {L"Support.PreviousSupport", 3884}, {L"Support.Delete.Selected", 3848},
                  {L"Support.Set.Empty", 3802}, {L"Support.Set.Block", 3801}, {L"Support.Set.Line", 3804},
                  {L"Support.Set.Point", 3803}, {L"Support.Set.Web", 3805}, {L"Support.Set.Contour", 3806},
                  {L"Support.Set.Gusset", 3807}, {L"Support.Set.Combi", 3808}, {L"Help.Manual", 3821}});
    }

    AddItems(*toolsheets, {L"View.Toolsheet.View.All", L"View.Toolsheet.Measure.All", kSeparator});
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.View"), L"View.Toolsheet.View", 61440, true,
               kViewSheets);
    AddToolbox(mode, AddSubMenu(*toolsheets, L"View.Toolsheet.Measure"), L"View.Toolsheet.Measure", 61441, true,
               kMeasureSheets);
    AddToolbox(mode, toolsheets, L"", 61442, false,
               {{L"Support.View.Toolsheet.SurfaceList", true},
                {L"Support.View.Toolsheet.SurfaceInfo", true},
                {L"View.Toolsheet.Part.Info", true}});
    AddToolbox(mode, nullptr, L"", 61443, false,
               {{L"Support.View.Toolsheet.SupportParameters.Type", true},
                {L"Support.View.Toolsheet.SupportParameters.Common", false},
                {L"Support.View.Toolsheet.SupportParameters.Advanced", false},
                {L"Support.View.Toolsheet.SupportParameters.Block", false},
                {L"Support.View.Toolsheet.SupportParameters.Line", false},
                {L"Support.View.Toolsheet.SupportParameters.LineSpecial", false},
                {L"Support.View.Toolsheet.SupportParameters.Point", false},
                {L"Support.View.Toolsheet.SupportParameters.Web", false},
                {L"Support.View.Toolsheet.SupportParameters.Contour", false},
                {L"Support.View.Toolsheet.SupportParameters.Gusset", false},
                {L"Support.View.Toolsheet.SupportParameters.Combi", false},
                {L"Support.View.Toolsheet.SupportParameters.Cones", false},
                {L"Support.View.Toolsheet.SupportParameters.PostProcessing", false}});

    SetDockState(mode,
                 {kTabbedToolbar,
                  {61440, -2, CRect(-2, -2, 338, 199), 4},
                  {61441, 199, CRect(-2, 197, 338, 398), 4},
                  {61442, 400, CRect(-2, 398, 338, 599), 4},
                  {61443, 601, CRect(-2, 599, 338, 850), 4}},
                 {61440, 61441, 61442, 61443});
}

void PutToolbox(MGuiProfileMode& mode, MGuiProfileMenu* menu, MGuiProfileToolbox* toolbox)
{
    auto& boxes = mode.m_toolboxes;
    const uint32_t id = toolbox->m_toolboxId;
    // The box as the person left it (a profile stored at the last exit): its pages are made
    // anew, its fold, chosen tab and size are kept.
    for (const auto& held : boxes)
        if (held->m_toolboxId == id) {
            toolbox->m_minimized = held->m_minimized;
            if (held->m_activeTab < toolbox->GetToolsheets().size())
                toolbox->m_activeTab = held->m_activeTab;
            toolbox->m_width = held->m_width;
            toolbox->m_height = held->m_height;
        }
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [&](const auto& held) { return held->m_toolboxId == id; }),
                boxes.end());
    mode.AddToolbox(menu, toolbox);
}
