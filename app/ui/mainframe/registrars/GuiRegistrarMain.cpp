/*
 * Holds the main program's registration tables and builds its default profile. The Register
 * methods only pass the constant tables on to helpers, while BuildDefaultProfile does the real
 * work: it finds or makes the mode, fills its shortcuts from the shortcut library if it has none,
 * puts in two toolboxes and adds the dock records that place them. A toolbox and its dock record
 * are tied by number alone, so both must use the same value of one running id counter. Strings tie
 * the rest together: shortcuts and toolsheets refer to commands by name.
 */
#include "ui/mainframe/registrars/GuiRegistrarMain.h"

#include <initializer_list>

#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileDockState.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/mainframe/registrars/DefaultProfiles.h"

namespace {

using enum RegistrarCommand::Flag;

// In registration order; the command records' order follows it.
const RegistrarCommand kCommands[] = {
    {38619, L"Options", kHidden},
    {38321, L"Options.Main.Customize.All", 0},
    {38548, L"View.Show.History", 0},
    {33809, L"Options.Options", 0},
    {38768, L"Options.ImportCorvanProfile", 0},
    {38769, L"Options.ExportCorvanProfile", 0},
    {38587, L"File", kHidden},
    {57600, L"File.Project.New", 0},
    {38254, L"File.Project.Load", 0},
    {38256, L"File.Project.Save", 0},
    {38257, L"File.Project.SaveAs", 0},
    {32925, L"File.Part.Import", 0},
    {32865, L"File.Part.Save", 0},
    {33622, L"File.Part.SaveAllInDirectory", 0},
    {32879, L"File.Part.Unload", 0},
    {32877, L"MultiPlatform.MachineLibrary", 0},
    {57607, L"File.Print", 0},
    {828, L"File.Email.Part", 0},
    {33677, L"File.Word.Template", 0},
    {33636, L"File.Word.Document", 0},
    {38669, L"File.BatchImport", 0},
    {38343, L"File.Recent.Parts1", 0},
    {38344, L"File.Recent.Parts2", 0},
    {38345, L"File.Recent.Parts3", 0},
    {38346, L"File.Recent.Parts4", 0},
    {38339, L"File.Recent.Projects1", 0},
    {38340, L"File.Recent.Projects2", 0},
    {38341, L"File.Recent.Projects3", 0},
    {38342, L"File.Recent.Projects4", 0},
    {57665, L"File.Exit", 0},
    {33093, L"File.ExportPlatform", 0},
    {38675, L"Platforms", 0},
    {38574, L"MultiPlatform.NewPlatform", 0},
    {38579, L"MultiPlatform.CopyPlatform", 0},
    {38695, L"MultiPlatform.SelectMachine", 0},
    {33387, L"MultiPlatform.ChangeMachine", 0},
    {38575, L"MultiPlatform.MachineProperties", 0},
    {40534, L"MultiPlatform.PlatformSave", 0},
    {38570, L"MultiPlatform.UnloadPlatform", 0},
    {41532, L"MultiPlatform.LoadPlatform", 0},
    {38577, L"MultiPlatform.AddPartToPlatform", 0},
    {38693, L"MultiPlatform.CreatePlatfromFromPartlist", 0},
    {40598, L"MultiPlatform.Grouping", 0},
    {40595, L"MultiPlatform.Grouping.Group", 0},
    {40596, L"MultiPlatform.Grouping.Ungroup", 0},
    {40597, L"MultiPlatform.Grouping.RemoveFromGroup", 0},
    {57635, L"MultiPlatform.Edit.Cut", 0},
    {57634, L"MultiPlatform.Edit.Copy", 0},
    {57637, L"MultiPlatform.Edit.Paste", 0},
    {38621, L"Help", kHidden},
    {38827, L"Help.WhatsNew", 0},
    {38828, L"Help.Manual", 0},
    {32952, L"Help.Tutorial", 0},
    {57664, L"Help.About", 0},
    {38249, L"Help.UserCommunity", 0},
    {33721, L"Help.Patchwell", 0},
    {32774, L"Help.TechSupportRequest", 0},
    {38591, L"Edit", kHidden},
    {57643, L"Edit.Undo", kDropDown},
    {57644, L"Edit.Redo", kDropDown},
    {38990, L"Edit.UndoList", 0},
    {38991, L"Edit.RedoList", 0},
    {32897, L"Edit.Create", 0},
    {33671, L"Edit.CreateFromBitmap", 0},
    {32847, L"Edit.Select", 0},
    {57642, L"Edit.SelectAll", 0},
    {38500, L"Edit.ShowAll", 0},
    {38533, L"Edit.SelectedInvert", 0},
    {38532, L"Edit.SelectedHide", 0},
    {32848, L"Edit.PickAndPlace", 0},
    {38592, L"Edit.Units", 0},
    {32944, L"Edit.Units.ConversionMmInch", 0},
    {32945, L"Edit.Units.ConversionInchMm", 0},
    {38593, L"View", 0},
    {38595, L"View.Toolsheets", 0},
    {38624, L"View.Toolsheet.View", 0},
    {38461, L"View.Toolsheet.View.All", 0},
    {38274, L"View.Toolsheet.View.View", 0},
    {38276, L"View.Toolsheet.View.Support", 0},
    {38300, L"View.Toolsheet.View.Holdrex", 0},
    {38277, L"View.Toolsheet.View.Grid", 0},
    {38278, L"View.Toolsheet.View.Section", 0},
    {38299, L"View.Toolsheet.View.MultiSection", 0},
    {38263, L"View.Toolsheet.View.Slices", 0},
    {38625, L"View.Toolsheet.Fix", 0},
    {38465, L"View.Toolsheet.Fix.All", 0},
    {38279, L"View.Toolsheet.Fix.Basic", 0},
    {38280, L"View.Toolsheet.Fix.Triangle", 0},
    {38281, L"View.Toolsheet.Fix.Hole", 0},
    {38282, L"View.Toolsheet.Fix.Point", 0},
    {38283, L"View.Toolsheet.Fix.Auto", 0},
    {38272, L"View.Toolsheet.Fix.Shells", 0},
    {38273, L"View.Toolsheet.Fix.Overlaps", 0},
    {38627, L"View.Toolsheet.Part", 0},
    {38466, L"View.Toolsheet.Part.All", 0},
    {38284, L"View.Toolsheet.Part.List", 0},
    {38297, L"View.Toolsheet.Part.Info", 0},
    {38298, L"View.Toolsheet.Part.FixInfo", 0},
    {38306, L"View.Toolsheet.Part.OrdrixInfo", 0},
    {38307, L"View.Toolsheet.Part.Assemblies", 0},
    {38305, L"View.Toolsheet.Part.QuenlyPartTags", 0},
    {38628, L"View.Toolsheet.Measure", 0},
    {38467, L"View.Toolsheet.Measure.All", 0},
    {38261, L"View.Toolsheet.Measure.AllInOne", 0},
    {38285, L"View.Toolsheet.Measure.Distance", 0},
    {38286, L"View.Toolsheet.Measure.Radius", 0},
    {38287, L"View.Toolsheet.Measure.Angle", 0},
    {38288, L"View.Toolsheet.Measure.Info", 0},
    {38308, L"View.Toolsheet.Measure.Real", 0},
    {38275, L"View.Toolsheet.Measure.Report", 0},
    {38629, L"View.Toolsheet.Annotation", 0},
    {38585, L"View.Toolsheet.Annotation.All", 0},
    {38301, L"View.Toolsheet.Measure.Annotation", 0},
    {38270, L"View.Toolsheet.Annotation.Textures", 0},
    {38267, L"View.Toolsheet.Annotation.Drawing", 0},
    {38269, L"View.Toolsheet.Annotation.Attachments", 0},
    {38092, L"Tools.Measure.Distance.Thickness", 0},
    {38093, L"Tools.Measure.Distance.PointToPoint", 0},
    {38271, L"View.Toolsheet.MultiPlatform", 0},
    {38309, L"View.Toolsheet.Company.Logo", 0},
    {0, nullptr, kSharedGroup}, // default-view
    {1, nullptr, kSharedGroup}, // shading
    {38477, L"View.ShowFramerate", 0},
    {38502, L"View.DoRenderTest", 0},
    {38503, L"View.Database", 0},
    {38792, L"View.TestExportPlatform", 0},
    {38600, L"View.Triangles", kHidden},
    {32917, L"View.Triangles.MarkedInvisible", 0},
    {32918, L"View.Triangles.ToggleInvisible", 0},
    {32919, L"View.Triangles.AllVisible", 0},
    {38727, L"View.PartsScene", kHidden},
    {873, L"View.Logwindow", kHidden},
    {33337, L"View.CoordinateSystem", 0},
    {33338, L"View.OrientationIndicator", 0},
    {38826, L"View.Rulers", 0},
    {2, nullptr, kSharedGroup}, // view-navigation
    {32887, L"View.BuildPlatform", 0},
    {33607, L"View.PartDimensions", 0},
    {41503, L"View.NestingDensity", 0},
    {32819, L"View.TagIndex", 0},
    {32850, L"View.TagNames", 0},
    {40533, L"View.TagPathes", 0},
    {33377, L"View.CopyToClipboard", 0},
    {33670, L"View.ExportToJpeg", 0},
    {38705, L"View.ExportToImage", 0},
    {33744, L"Tools.WindowsCalculator", 0},
    {3, nullptr, kSharedGroup}, // marking
    {38589, L"Tools", 0},
    {38678, L"Parts", 0},
    {38243, L"Tools.FixWizard", 0},
    {38588, L"Tools.PositionEditPart", 0},
    {38720, L"Tools.PreparePlatform", 0},
    {38696, L"Tools.AutoFix", kHidden},
    {38697, L"Tools.AutoFix.Normal", 0},
    {38698, L"Tools.AutoFix.Stitching", 0},
    {38700, L"Tools.AutoFix.NoiseShells", 0},
    {38701, L"Tools.AutoFix.Holes", 0},
    {38702, L"Tools.AutoFix.Triangles", 0},
    {38703, L"Tools.AutoFix.Overlaps", 0},
    {38704, L"Tools.AutoFix.Shells", 0},
    {38754, L"Tools.ShrinkWrap", 0},
    {38088, L"Tools.Fix.CreateTriangle", 0},
    {1800, L"Tools.Fix.DeleteTriangle", 0},
    {1801, L"Tools.Fix.DetectIntersecting", 0},
    {1802, L"Tools.Fix.CopyMarked", 0},
    {1803, L"Tools.Fix.Stitching", 0},
    {38089, L"Tools.Fix.CreateBridge", 0},
    {38090, L"Tools.Fix.SeparateMarked", 0},
    {38091, L"Tools.Fix.FillHoleMode", 0},
    {32777, L"Tools.Translate", 0},
    {38822, L"Tools.InteractiveTranslate", 0},
    {38707, L"Tools.Translate_to_default_pos", 0},
    {38449, L"Tools.AdvancedTranslate", 0},
    {32776, L"Tools.Rotate", 0},
    {38823, L"Tools.InteractiveRotate", 0},
    {32778, L"Tools.Rescale", 0},
    {32775, L"Tools.Mirror", 0},
    {32891, L"Tools.Duplicate", 0},
    {38450, L"Tools.OrientationTool", 0},
    {41511, L"Tools.RestoreOriginalPosition", 0},
    {33508, L"Tools.Label", 0},
    {32837, L"Tools.LabelTags", 0},
    {38680, L"Tools.Textures", 0},
    {32852, L"Tools.Boolean", 0},
    {32896, L"Tools.Cut", 0},
    {38760, L"Tools.Perforator", 0},
    {32893, L"Tools.Extrude", 0},
    {32975, L"Tools.Offset", 0},
    {32972, L"Tools.Hollow", 0},
    {41510, L"Tools.HullAndCore", 0},
    {38605, L"Tools.Shells", kHidden},
    {32923, L"Tools.Shells.ToParts", 0},
    {32924, L"Tools.Shells.MergeParts", 0},
    {33750, L"Tools.Shells.Unify", 0},
    {38482, L"Tools.Shells.NoiseSelection", 0},
    {32959, L"Tools.TriangleReduction", 0},
    {33466, L"Tools.Smoothing", 0},
    {38767, L"Tools.RefineAndSmoothParts", 0},
    {33516, L"Tools.UserCoordinateSystem", 0},
    {38582, L"Tools.LoadUcsFile", 0},
    {33524, L"Tools.DoubleSurfaceDetection", 0},
    {33558, L"Tools.RemoveDoubleTriangles", 0},
    {33659, L"Tools.FilterSharpTriangles", 0},
    {33753, L"Tools.SmallPartFilter", 0},
    {33527, L"Tools.PaintPart", 0},
    {38694, L"Tools.WallThicknessAnalysis", 0},
    {33621, L"Tools.SplitPartByColor", 0},
    {38672, L"Tools.SurfaceToSolid", 0},
    {38825, L"Quorvel", 0},
    {38802, L"Position", 0},
    {38606, L"RPFunctionality", kHidden},
    {32889, L"Tools.BottomPlane", 0},
    {32834, L"Tools.ZCompensation", 0},
    {32953, L"Tools.AutoPlacement.BoundingBox", 0},
    {38448, L"Tools.AutoPlacement.3DNesting", 0},
    {41502, L"Tools.AutoPlacement.Stowvane", 0},
    {38794, L"Tools.Lattrix.Wizard", 0},
    {32895, L"Tools.CollisionDetection", 0},
    {32866, L"Tools.BuildTimeEstimator", 0},
    {33521, L"Tools.CostEstimator", 0},
    {38735, L"Tools.UpdateMMCF", 0},
    {38613, L"Slicing", kHidden},
    {32963, L"Tools.Slice.All", 0},
    {32973, L"Tools.Slice.Preview", 0},
    {32976, L"Tools.Slice.Selected", 0},
    {41500, L"Tools.DetectTrappedVolumes", 0},
    {38608, L"Modules", kHidden},
    {33441, L"Alignment.Enter", 0},
    {38253, L"VudezorIri.Enter", 0},
    {38824, L"Brevane.Enter", 0},
    {38617, L"Vod", kHidden},
    {33727, L"Vod.3DNesting", 0},
    {38047, L"Vod.Launch.RpTools", 0},
    {33630, L"Vod.BaseRounder", 0},
    {38615, L"VuvivOV.Slice", kHidden},
    {38245, L"VuvivOV.Slice.All", 0},
    {38247, L"VuvivOV.Slice.Selected", 0},
    {38248, L"VuvivOV.Slice.Preview", 0},
    {33629, L"DivazozOdire.Slice.Preview", 0},
    {33609, L"DivazozOdire.Enter", 0},
    {38246, L"Fluxmere.DesignLinkImport", 0},
    {38214, L"Fluxmere.Remesh", 0},
    {38259, L"Fluxmere.UdmExport", 0},
    {38806, L"Fluxmere.AspectRatioAnalysis", 0},
    {33634, L"Tessary.Launch", kInstalledOnly},
    {38740, L"Development.Crash", 0},
    {38741, L"Development.Hang", 0},
    {38350, L"PopupMenu.StlHybridState.Standard", 0},
    {38351, L"PopupMenu.StlHybridState.Compact", 0},
    {38352, L"PopupMenu.StlHybridState.OnDisk", 0},
    {38480, L"Edit.Delete.Selected.TrianglesOrMeasurements", 0},
    {33560, L"Tools.AutoColor", 0},
    {38673, L"View.ActivateNextScene", 0},
    {190, L"ZIDU", kHidden},
    {38752, L"ZIDU.Preview", 0},
    {38753, L"ZIDU.ExportPlatform", 0},
    {40545, L"Tools.MetalStructures", 0},
    {32770, L"Tools.TetraShell", 0},
    {38775, L"Tools.ZUVSlicing", 0},
    {50023, L"Velmora", kHidden},
    {32900, L"Velmora.SendSelectedParts", 0},
    {32844, L"Velmora.SendPlatform", 0},
    {32829, L"Velmora.LabelPlaning", 0},
    {38819, L"Velmora.NoSupportZones", 0},
    {38820, L"Velmora.ShowNoSupportZones", 0},
    {38821, L"Tools.PropGeneration", 0},
    {32772, L"Fixing", 0},
    {32862, L"Build Preparation", 0},
    {32771, L"Export", 0},
    {38843, L"File.Zirov3I", 0},
    {41508, L"Tools.SliceBasedStructures", 0},
    {41512, L"Tools.LightweightParameters", 0},
    {41513, L"Tools.AnalyseParts", 0},
    // The tooling quotation: offered for the user's own menus and bars.
    {33519, L"Tooling.Preprocessor", 0},
    {33146, L"Tooling.MouldSetup", 0},
    {33234, L"Tooling.MouldSetupEdit", 0},
    {33875, L"Tooling.DrillingPoints", 0},
    {33242, L"Tooling.Edit2D", 0},
    {33236, L"Tooling.PartingPlanes", 0},
    {33182, L"Tooling.FeatureEdit", 0},
    {33255, L"Tooling.Draft", 0},
    {33153, L"Tooling.EndStep", 0},
    {33154, L"Tooling.Leave", 0},
    {33680, L"Quotation.Enter", 0},
    {33679, L"Quotation.Leave", 0},
    {33704, L"Quotation.Window", 0},
    {33705, L"Quotation.Pricing", 0},
    {33706, L"Quotation.Snapshots", 0},
    {33718, L"Quotation.TakeSnapshot", 0},
    {4324, L"Quotation.CurrencyRates", 0},
    {38078, L"Quotation.TechnologySettings", 0},
    {38079, L"Quotation.InjectionMaterials", 0},
    {38080, L"Quotation.Machines", 0},
    {38081, L"Quotation.CustomTunedTags", 0},
    {38075, L"Quotation.Analysis.RefreshFiltered", 0},
    {38076, L"Quotation.Analysis.RefreshReduced", 0},
    {38077, L"Quotation.AllAnalyses", 0},
    {38072, L"Quotation.Excel.Template", 0},
    {38074, L"Quotation.Excel.Document", 0},
    {38073, L"Quotation.Excel.Unlink", 0},
    {33801, L"Quotation.Spreadsheet.Standard", 0},
    {33802, L"Quotation.Spreadsheet.Template", 0},
    {33803, L"Quotation.Reports.Folder", 0},
    {4, nullptr, kSharedGroup}, // the fixture module
};

struct DefaultAccelerator {
    const wchar_t* command;
    // A command number to look up in the loaded accelerator table, not a key code; the key itself
    // comes from the library. Sixteen bits match the cmd field of a Win32 ACCEL.
    uint16_t number;
};

// Profile command and the shortcut library's command number, in the order they are added.
const DefaultAccelerator kAccelerators[] = {
    {L"File.Part.Save", 3835},
    {L"File.Part.Import", 3836},
    {L"File.Print", 3837},
    {L"File.Part.Unload", 3838},
    {L"View.Pan", 3857},
    {L"View.Rotate", 3858},
    {L"View.Rotate", 3830},
    {L"View.Zoom.Unzoom", 3859},
    {L"View.Zoom.Window", 3860},
    {L"Help.Manual", 3821},
    {L"View.ActivateNextScene", 3903},
    {L"View.TagIndex", 3820},
    {L"View.TagNames", 3832},
    {L"View.TagPathes", 3885},
    {L"Tools.Rescale", 3833},
    {L"Tools.Duplicate", 3881},
    {L"Edit.Delete.Selected.TrianglesOrMeasurements", 3848},
    {L"Edit.Select", 3852},
};

// The frame's standard id of its right dock bar.
constexpr uint32_t kRightDockBar = 59421;
// Control-bar style of a dynamically sized bar.
constexpr uint32_t kDynamicSizeStyle = 4;

// Makes a toolbox with one record for each sheet name and gives it the next free id. nextId is
// taken by reference and moves on by one per toolbox, whatever the number of sheets: the first
// call gets kFirstToolboxId, the second kFirstToolboxId + 1. A caller that needs the id later must
// copy nextId before the call. The result is a bare pointer, which the caller has to pass on to an
// owner.
MGuiProfileToolbox* MakeToolbox(const wchar_t* name, std::initializer_list<const wchar_t*> sheets, uint32_t& nextId)
{
    auto* toolbox = new MGuiProfileToolbox(name);
    toolbox->m_toolboxId = nextId++;
    for (const wchar_t* sheet : sheets) {
        auto* record = new MGuiProfileToolsheet(sheet, true);
        // Every sheet gets the same tab position and is marked as grouped, so the records do not
        // number the tabs; the order of the names is carried only by the order of the AddToolsheet
        // calls.
        record->m_tabPosition = 0;
        record->m_grouped = true;
        toolbox->AddToolsheet(record);
    }
    return toolbox;
}

// Makes the dock record for the bar with this id. The docking point is the top left corner of the
// rectangle, so CRect(-2, 197, 338, 398) gives (-2, 197); a caller that wants another point
// changes the record before handing it over. barId must equal the m_toolboxId of the toolbox to be
// placed. Nothing here frees the record.
MGuiProfileControlBarInfo* DockedRecord(uint32_t barId, const CRect& mru)
{
    auto* record = new MGuiProfileControlBarInfo();
    record->SetDocked(barId, CPoint(mru.left, mru.top), mru, kDynamicSizeStyle);
    return record;
}

} // namespace

// There are 18 names, and kToolbarCount has to be changed along with the list: a smaller count
// does not compile, while a larger one compiles and leaves null pointers at the end of the array.
const wchar_t* const MGuiRegistrarCorvanMain::kToolbars[kToolbarCount] = {
    L"TOOLBAR::MAIN_TOOLS",     L"TOOLBAR::MAIN_EDIT",    L"TOOLBAR::MAIN_FILE",      L"TOOLBAR::MAIN_HELP",
    L"TOOLBAR::MAIN_OPTIONS",   L"TOOLBAR::MAIN_VIEW",    L"TOOLBAR::MAIN_MARKING",   L"TOOLBAR::MAIN_PREFS",
    L"TOOLBAR::SLICER",         L"TOOLBAR::SLICER_ZUDUV", L"TOOLBAR::REST",           L"TOOLBAR::CUT_COPY_PASTE",
    L"TOOLBAR::AUTOFIX",        L"TOOLBAR::PLATFORMS",    L"TOOLBAR::ZIDU",           L"TOOLBAR::VELMORA_ROBOT",
    L"TOOLBAR::MAIN_FIXING",    L"TOOLBAR::MAIN_TOOLS_C17",
};

// The name set here is the key by which BuildDefaultProfile looks for its mode. Derived registrars
// get it through this constructor, so the Fluxmere edition works on a mode of the same name. With
// another name, a mode stored as "Main" would no longer be found and a second one would be made
// beside it.
MGuiRegistrarCorvanMain::MGuiRegistrarCorvanMain(CCmdTarget* target) : MGuiRegistrarCorvan(target)
{
    SetModeName(L"Main");
}

// Passes on the whole command table. Rows flagged kSharedGroup are different from the rest: their
// name is null and their id, 0 to 4, is the number of a group, not a command id, so code that
// reads the table must test the flag before it uses either field. The place of such a row counts
// as well: group 2 stands between View.Rulers and View.BuildPlatform. The Fluxmere registrar
// inherits this method, so a changed row reaches that edition too.
void MGuiRegistrarCorvanMain::RegisterCommands()
{
    RegisterCommandTable(*this, kCommands);
}

// The array is passed whole, so a toolbar resource is added by extending kToolbars and its count,
// with no change here.
void MGuiRegistrarCorvanMain::RegisterToolbars()
{
    RegisterToolbarResources(kToolbars);
}

void MGuiRegistrarCorvanMain::RegisterMenus()
{
    RegisterMenuResources(kMenuResources);
}

// Loads the library on the first call and keeps the handle in a function-level static, so later
// calls return the same one. A failed load is kept as well: the null handle is returned from then
// on without another try, and callers have to test for it. The handle is not freed here, and
// callers should not free it, because it is shared.
HMODULE MGuiRegistrarCorvanMain::ShortcutLibrary()
{
    // The loader looks only in the program's own folder, never along a search path.
    static const HMODULE library = LoadLibraryW(kShortcutLibrary);
    return library;
}

// Appends the default shortcuts to the mode, in the order of kAccelerators. It does not look at
// what the mode already holds, so a second call would add the same shortcuts again;
// BuildDefaultProfile calls it only when the list is empty. The table stays the caller's to
// destroy, and a null table leaves the mode as it was.
void MGuiRegistrarCorvanMain::AddDefaultAccelerators(MGuiProfileMode& mode, HACCEL table)
{
    if (!table)
        return;
    // Must come before the loop: MakeAccelerator is given only a command name and a number, not
    // the table in which the number is to be found.
    LoadShortcutTable(table);
    // MakeAccelerator may return null; that row is then left out and the loop goes on, so the mode
    // can receive fewer accelerators than the table has rows. Ownership of each one moves into the
    // mode.
    for (const DefaultAccelerator& entry : kAccelerators)
        if (std::unique_ptr<MGuiProfileAccelerator> accelerator = MakeAccelerator(entry.command, entry.number))
            mode.m_accelerators.push_back(std::move(accelerator));
}

// Works on a mode that is already in the profile as well as on a new one, but not every part is
// treated alike. The help page is set only on a new mode, the shortcuts are added only if there
// are none, and the screen size is set only with a new dock state. The two toolboxes and the three
// dock records are put in on every call.
void MGuiRegistrarCorvanMain::BuildDefaultProfile(MGuiProfile& profile)
{
    MGuiProfileMode* mode = profile.FindMode(GetModeName());
    if (!mode) {
        mode = new MGuiProfileMode(GetModeName());
        mode->m_mainHelpPage = kMainHelpPage;
        // The profile takes the pointer, and the steps below go on filling the same object through
        // it.
        profile.AddMode(mode);
    }
    // Shortcuts already in the mode are left alone, even if there is just one. A mode whose list
    // has been emptied counts as having none and gets the defaults. If the library or its table
    // cannot be loaded, the list stays empty and the rest of the profile is still built.
    if (mode->m_accelerators.empty()) {
        const HMODULE library = ShortcutLibrary();
        if (HACCEL table = library ? LoadAcceleratorsW(library, MAKEINTRESOURCEW(ShortcutTableId())) : nullptr) {
            AddDefaultAccelerators(*mode, table);
            // Balances LoadAcceleratorsW, and comes last because AddDefaultAccelerators still
            // reads from the table.
            DestroyAcceleratorTable(table);
        }
    }

    uint32_t nextId = kFirstToolboxId;
    // Noted before MakeToolbox moves the counter on, since the dock record further down needs the
    // id of this toolbox. Here viewId is kFirstToolboxId, and partId below becomes kFirstToolboxId
    // + 1. Reading nextId after the call would give the id of the next toolbox instead.
    const uint32_t viewId = nextId;
    PutToolbox(*mode, nullptr, MakeToolbox(L"View.Toolsheet.View",
                                          {L"View.Toolsheet.View.View", L"View.Toolsheet.View.MultiSection",
                                           L"View.Toolsheet.Measure.Annotation", L"View.Toolsheet.Annotation.Drawing",
                                           L"View.Toolsheet.Measure.Distance"},
                                          nextId));
    const uint32_t partId = nextId;
    PutToolbox(*mode, nullptr,
                     MakeToolbox(L"View.Toolsheet.Part", {L"View.Toolsheet.Part.List", L"View.Toolsheet.Part.Info"}, nextId));

    MGuiProfileDockState* dock = mode->m_dockState.get();
    // A dock state that the mode already has keeps its own screen size. A new one is given 1024 by
    // 768, both as the size read and as the current size, which is the screen the pixel rectangles
    // below are laid out for.
    if (!dock) {
        dock = mode->CreateDockState();
        dock->m_screenCXRead = 1024;
        dock->m_screenCYRead = 768;
        dock->SetScreenSize(CSize(1024, 768));
    }
    // The two toolboxes stand one above the other at the left edge, each 340 wide and 201 high:
    // the first reaches from -2 to 199, the second from 197 to 398, so their rectangles overlap by
    // two pixels.
    dock->AddBarRecord(DockedRecord(viewId, CRect(-2, -2, 338, 199)));
    MGuiProfileControlBarInfo* part = DockedRecord(partId, CRect(-2, 197, 338, 398));
    // DockedRecord has set the point to (-2, 197), the corner of the rectangle. It is moved down
    // to 199, the bottom edge of the first toolbox, while the rectangle itself stays as it is.
    part->m_info.m_pointPos = CPoint(-2, 199);
    dock->AddBarRecord(part);
    // This record gets only its bar id; the other fields keep what the constructor gave them. It
    // does not go through DockedRecord, as it has no rectangle or docking point to set.
    auto* right = new MGuiProfileControlBarInfo();
    right->m_info.m_nBarID = kRightDockBar;
    dock->AddBarRecord(right);
}
