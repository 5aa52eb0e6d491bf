/*
 * Supplies the desktop edition's data to the shared registrar code: a table of commands, a list of
 * toolbar resources, a list of menu resources and the name of its main mode. The methods hold no
 * logic of their own; each hands one of these to a helper of the base class or its companions,
 * which walks it in order. Commands shared with other registrars are not spelled out but drawn in
 * by group rows at the place where they are to be registered. The built-in default profile comes
 * into play only when the base class finds no usable profile file for the mode.
 */
#include "ui/mainframe/registrars/GuiRegistrarDesktop.h"

#include "ui/mainframe/registrars/DefaultProfiles.h"

namespace {

using enum RegistrarCommand::Flag;

// In registration order; the command records' order follows it.
const RegistrarCommand kCommands[] = {
    // options
    {38619, L"Options", kHidden},
    {38321, L"Options.Main.Customize.All", 0},
    {33809, L"Options.Options", 0},
    // file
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
    {38695, L"MultiPlatform.SelectMachine", 0},
    {57607, L"File.Print", 0},
    {38843, L"File.Zirov3I", 0},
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
    // platforms
    {38675, L"Platforms", 0},
    {38574, L"MultiPlatform.NewPlatform", 0},
    {38577, L"MultiPlatform.AddPartToPlatform", 0},
    {38693, L"MultiPlatform.CreatePlatfromFromPartlist", 0},
    // help
    {38621, L"Help", kHidden},
    {38828, L"Help.Manual", 0},
    {32952, L"Help.Tutorial", 0},
    {57664, L"Help.About", 0},
    {38249, L"Help.UserCommunity", 0},
    {33721, L"Help.Mendwick", 0},
    // edit
    {38591, L"Edit", kHidden},
    {57643, L"Edit.Undo", kDropDown},
    {57644, L"Edit.Redo", kDropDown},
    {38990, L"Edit.UndoList", 0},
    {38991, L"Edit.RedoList", 0},
    {32897, L"Edit.Create", 0},
    {32847, L"Edit.Select", 0},
    {57642, L"Edit.SelectAll", 0},
    {38533, L"Edit.SelectedInvert", 0},
    {38532, L"Edit.SelectedHide", 0},
    {32848, L"Edit.PickAndPlace", 0},
    {38592, L"Edit.Units", 0},
    {32944, L"Edit.Units.ConversionMmInch", 0},
    {32945, L"Edit.Units.ConversionInchMm", 0},
    // view and tool sheets
    {38593, L"View", 0},
    {38595, L"View.Toolsheets", 0},
    {38624, L"View.Toolsheet.View", 0},
    {38461, L"View.Toolsheet.View.All", 0},
    {38274, L"View.Toolsheet.View.View", 0},
    {38276, L"View.Toolsheet.View.Support", 0},
    {38300, L"View.Toolsheet.View.Holdrex", 0},
    {38278, L"View.Toolsheet.View.Section", 0},
    {38299, L"View.Toolsheet.View.MultiSection", 0},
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
    {38628, L"View.Toolsheet.Measure", 0},
    {38467, L"View.Toolsheet.Measure.All", 0},
    {38285, L"View.Toolsheet.Measure.Distance", 0},
    {38286, L"View.Toolsheet.Measure.Radius", 0},
    {38287, L"View.Toolsheet.Measure.Angle", 0},
    {38288, L"View.Toolsheet.Measure.Info", 0},
    {0, nullptr, kSharedGroup}, // standard views
    {1, nullptr, kSharedGroup}, // shading
    // view, continued
    {38477, L"View.ShowFramerate", 0},
    {38502, L"View.DoRenderTest", 0},
    {38600, L"View.Triangles", kHidden},
    {32917, L"View.Triangles.MarkedInvisible", 0},
    {32918, L"View.Triangles.ToggleInvisible", 0},
    {32919, L"View.Triangles.AllVisible", 0},
    {38727, L"View.PartsScene", kHidden},
    {873, L"View.Logwindow", kHidden},
    {33337, L"View.CoordinateSystem", 0},
    {33338, L"View.OrientationIndicator", 0},
    {2, nullptr, kSharedGroup}, // view navigation
    // view, continued
    {32887, L"View.BuildPlatform", 0},
    {33607, L"View.PartDimensions", 0},
    {32850, L"View.TagNames", 0},
    {33377, L"View.CopyToClipboard", 0},
    {33670, L"View.ExportToJpeg", 0},
    {38705, L"View.ExportToImage", 0},
    {3, nullptr, kSharedGroup}, // marking
    // tools
    {38589, L"Tools", 0},
    {38678, L"Parts", 0},
    {38243, L"Tools.FixWizard", 0},
    {38696, L"Tools.AutoFix", kHidden},
    {38697, L"Tools.AutoFix.Normal", 0},
    {38698, L"Tools.AutoFix.Stitching", 0},
    {38700, L"Tools.AutoFix.NoiseShells", 0},
    {38701, L"Tools.AutoFix.Holes", 0},
    {38702, L"Tools.AutoFix.Triangles", 0},
    {38703, L"Tools.AutoFix.Overlaps", 0},
    {38704, L"Tools.AutoFix.Shells", 0},
    {32777, L"Tools.Translate", 0},
    {38707, L"Tools.Translate_to_default_pos", 0},
    {32953, L"Tools.AutoPlacement.BoundingBox", 0},
    {32776, L"Tools.Rotate", 0},
    {32778, L"Tools.Rescale", 0},
    {32775, L"Tools.Mirror", 0},
    {38754, L"Tools.ShrinkWrap", 0},
    {33508, L"Tools.Label", 0},
    {38680, L"Tools.Textures", 0},
    {32852, L"Tools.Boolean", 0},
    {32896, L"Tools.Cut", 0},
    {38760, L"Tools.Perforator", 0},
    {32975, L"Tools.Offset", 0},
    {32972, L"Tools.Hollow", 0},
    {38605, L"Tools.Shells", kHidden},
    {32923, L"Tools.Shells.ToParts", 0},
    {33750, L"Tools.Shells.Unify", 0},
    {38482, L"Tools.Shells.NoiseSelection", 0},
    {32959, L"Tools.TriangleReduction", 0},
    {33524, L"Tools.DoubleSurfaceDetection", 0},
    {33558, L"Tools.RemoveDoubleTriangles", 0},
    {33753, L"Tools.SmallPartFilter", 0},
    {33516, L"Tools.UserCoordinateSystem", 0},
    {38582, L"Tools.LoadUcsFile", 0},
    // build preparation and slicing
    {38606, L"RPFunctionality", kHidden},
    {32889, L"Tools.BottomPlane", 0},
    {38735, L"Tools.UpdateMMCF", 0},
    {38613, L"Slicing", kHidden},
    {32963, L"Tools.Slice.All", 0},
    {32973, L"Tools.Slice.Preview", 0},
    {32976, L"Tools.Slice.Selected", 0},
    // modules
    {38608, L"Modules", kHidden},
    {33441, L"Alignment.Enter", 0},
    {38253, L"VudezorIri.Enter", 0},
    {38617, L"Vod", kHidden},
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
    {33634, L"Vantrel.Launch", kInstalledOnly},
    // development and pop-up commands
    {38740, L"Development.Crash", 0},
    {38741, L"Development.Hang", 0},
    {38350, L"PopupMenu.StlHybridState.Standard", 0},
    {38351, L"PopupMenu.StlHybridState.Compact", 0},
    {38352, L"PopupMenu.StlHybridState.OnDisk", 0},
    {38480, L"Edit.Delete.Selected.TrianglesOrMeasurements", 0},
    {33560, L"Tools.AutoColor", 0},
    {38673, L"View.ActivateNextScene", 0},
    // support
    {38633, L"Support", kHidden},
    {32990, L"Support.Enter.Generate", 0},
    {41453, L"Support.Enter.GenerateAngled", 0},
    {33023, L"Support.Exit", 0},
    {33092, L"Support.Enter.GenerateSelectedParts", 0},
    {38252, L"Support.Enter.Manual", 0},
    {33094, L"Support.File.Unload", 0},
    {33022, L"Support.File.Export", 0},
    {33074, L"Support.File.Save", 0},
    {33115, L"Support.Tools.Regenerate", 0},
    {33006, L"Support.Select.Item", 0},
    {33021, L"Support.Select.Polyline", 0},
    {33008, L"Support.Select.Support", 0},
    {33009, L"Support.Select.DeselectAll", 0},
    {33012, L"Support.Select.Goto", 0},
    {33010, L"Support.Delete.Selected", 0},
    {33025, L"Support.Delete.Range", 0},
    {32991, L"Support.NextSupport", 0},
    {32992, L"Support.PreviousSupport", 0},
    // support tool sheets, all hidden
    {38291, L"Support.View.Toolsheet.SurfaceList", kHidden},
    {38302, L"Support.View.Toolsheet.SurfaceInfo", kHidden},
    {38292, L"Support.View.Toolsheet.SupportParameters", kHidden},
    {38417, L"Support.View.Toolsheet.SupportParameters.Type", kHidden},
    {38406, L"Support.View.Toolsheet.SupportParameters.Common", kHidden},
    {41506, L"Support.View.Toolsheet.SupportParameters.Advanced", kHidden},
    {38405, L"Support.View.Toolsheet.SupportParameters.Block", kHidden},
    {38407, L"Support.View.Toolsheet.SupportParameters.Line", kHidden},
    {38408, L"Support.View.Toolsheet.SupportParameters.LineSpecial", kHidden},
    {38409, L"Support.View.Toolsheet.SupportParameters.Point", kHidden},
    {38411, L"Support.View.Toolsheet.SupportParameters.Web", kHidden},
    {38413, L"Support.View.Toolsheet.SupportParameters.Contour", kHidden},
    {38415, L"Support.View.Toolsheet.SupportParameters.Gusset", kHidden},
    {38416, L"Support.View.Toolsheet.SupportParameters.Combi", kHidden},
    {38418, L"Support.View.Toolsheet.SupportParameters.Cones", kHidden},
    {38419, L"Support.View.Toolsheet.SupportParameters.PostProcessing", kHidden},
    // support tools
    {33011, L"Support.View.AllSupports", 0},
    {33775, L"Support.Tools.AddToSurface", 0},
    {38805, L"Support.Tools.ConeSupport", 0},
    {33778, L"Support.Tools.RemoveFromSurface", 0},
    {33776, L"Support.Tools.NewSurface", 0},
    {33777, L"Support.Tools.MergeSurfaces", 0},
    {38481, L"Support.Tools.ChangeSurfaceAngle", 0},
    {38366, L"Support.Tools.AddPointSupport", 0},
    {38367, L"Support.Tools.AddLineSupport", 0},
    {38368, L"Support.Tools.AddGussetSupport", 0},
    {38398, L"Support.Window.2DEdit", 0},
    // support type
    {38635, L"Edit.SetSupportType", kHidden},
    {179, L"Support.Set.Empty", 0},
    {178, L"Support.Set.Block", 0},
    {181, L"Support.Set.Line", 0},
    {180, L"Support.Set.Point", 0},
    {182, L"Support.Set.Web", 0},
    {183, L"Support.Set.Contour", 0},
    {184, L"Support.Set.Gusset", 0},
    {185, L"Support.Set.Combi", 0},
    // the tooling quotation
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

} // namespace

// Resource names, registered in this order, row by row from left to right. The size is declared
// with the class, so the two must be changed together: more names than kToolbarCount do not
// compile, while a count above the number of names leaves null pointers at the end, which
// RegisterToolbarResources would pass on to RegisterToolbar like names.
const wchar_t* const MGuiRegistrarCorvanBLDesktop::kToolbars[kToolbarCount] = {
    L"TOOLBAR::MAIN_TOOLS",      L"TOOLBAR::MAIN_EDIT",       L"TOOLBAR::MAIN_FILE",      L"TOOLBAR::MAIN_HELP",
    L"TOOLBAR::MAIN_OPTIONS",    L"TOOLBAR::MAIN_VIEW",       L"TOOLBAR::MAIN_MARKING",   L"TOOLBAR::MAIN_PREFS",
    L"TOOLBAR::CUT_COPY_PASTE",  L"TOOLBAR::AUTOFIX",         L"TOOLBAR::PLATFORMS",      L"TOOLBAR::SUPPORT_MAIN",
    L"TOOLBAR::SUPPORT_EDIT",    L"TOOLBAR::SUPPORT_TOOLS",   L"TOOLBAR::SUPPORT_MARKING", L"TOOLBAR::MAIN_TOOLS_M16",
    L"TOOLBAR::MAIN_VIEW_M16",   L"TOOLBAR::MAIN_HELP_M16",   L"TOOLBAR::MAIN_FIXING",    L"TOOLBAR::QUENLY_M16",
};

MGuiRegistrarCorvanBLDesktop::MGuiRegistrarCorvanBLDesktop(CCmdTarget* target) : MGuiRegistrarCorvan(target)
{
    // The name picks the one mode that MergeEditionProfile takes from the edition's profile file;
    // other modes in that file are left out. It must match the file's spelling of the mode: if the
    // lookup fails, the whole file is passed over and FillProfile builds the default instead, even
    // though the file itself could be read.
    SetModeName(L"Main");
}

// A row's flags decide its way. 38619 Options with kHidden is registered as hidden, 57643
// Edit.Undo with kDropDown as a drop-down, 33634 Vantrel.Launch only when the registry value of
// the maker's program can be read, and row 3 with kSharedGroup stands for the marking group. As
// the first registration of an id is kept, a row placed before a group row wins over a group entry
// of the same id. Menu items and accelerators refer to commands by name, so a renamed row has to
// be renamed there as well.
void MGuiRegistrarCorvanBLDesktop::RegisterCommands()
{
    // The array turns into a span that knows its length, so a row added to the table needs no
    // count changed. The registrar passes itself, and the shared groups then register on the same
    // object as the plain rows.
    RegisterCommandTable(*this, kCommands);
}

// The resource module is looked up when this runs, not when the registrar is built. A module with
// resources for the user's language therefore has to be made current before this call, or the
// toolbars are taken from the module that was current until then.
void MGuiRegistrarCorvanBLDesktop::RegisterToolbars()
{
    RegisterToolbarResources(kToolbars);
}

// Menus are given by number where toolbars are given by name, and only the number is handed to
// RegisterMenu; unlike the toolbars, no module handle goes with it. The ids are registered in the
// order of kMenuResources.
void MGuiRegistrarCorvanBLDesktop::RegisterMenus()
{
    RegisterMenuResources(kMenuResources);
}

// Called by the base class's FillProfile in three cases: the program's path cannot be had, the
// profile file does not load, or it has no mode "Main". In each of them the profile has not been
// changed yet. After a successful merge this is not called, so nothing from the default fills gaps
// that the file's mode leaves.
void MGuiRegistrarCorvanBLDesktop::BuildDefaultProfile(MGuiProfile& profile)
{
    // The registrar goes along because keys are made through its MakeAccelerator, which reads the
    // shortcut map of this very object. A table loaded into another registrar has no effect here,
    // and a number missing from the map costs only that one key, not the profile.
    BuildDesktopDefaultProfile(profile, *this);
}
