// The desktop edition's registrar: its command records in order with their flags, the
// maker's launch command only with the maker's program, ids that no two names share, and the
// undo and redo drop-downs.
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "guicontrols/menus/MImageList.h"
#include "guicontrols/tests/GuiTestSupport.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"
#include "ui/mainframe/registrars/GuiRegistrarDesktop.h"
#include "ui/mainframe/tests/RegistrarTestSupport.h"

namespace {

// Every command after the separator: name, id, and its flags.
const wchar_t* const kExpected = LR"(
Options 38619 hidden
Options.Main.Customize.All 38321
Options.Options 33809
File 38587 hidden
File.Project.New 57600
File.Project.Load 38254
File.Project.Save 38256
File.Project.SaveAs 38257
File.Part.Import 32925
File.Part.Save 32865
File.Part.SaveAllInDirectory 33622
File.Part.Unload 32879
MultiPlatform.MachineLibrary 32877
MultiPlatform.SelectMachine 38695
File.Print 57607
File.Zirov3I 38843
File.BatchImport 38669
File.Recent.Parts1 38343
File.Recent.Parts2 38344
File.Recent.Parts3 38345
File.Recent.Parts4 38346
File.Recent.Projects1 38339
File.Recent.Projects2 38340
File.Recent.Projects3 38341
File.Recent.Projects4 38342
File.Exit 57665
Platforms 38675
MultiPlatform.NewPlatform 38574
MultiPlatform.AddPartToPlatform 38577
MultiPlatform.CreatePlatfromFromPartlist 38693
Help 38621 hidden
Help.Manual 38828
Help.Tutorial 32952
Help.About 57664
Help.UserCommunity 38249
Help.Mendwick 33721
Edit 38591 hidden
Edit.Undo 57643 drop-down
Edit.Redo 57644 drop-down
Edit.UndoList 38990
Edit.RedoList 38991
Edit.Create 32897
Edit.Select 32847
Edit.SelectAll 57642
Edit.SelectedInvert 38533
Edit.SelectedHide 38532
Edit.PickAndPlace 32848
Edit.Units 38592
Edit.Units.ConversionMmInch 32944
Edit.Units.ConversionInchMm 32945
View 38593
View.Toolsheets 38595
View.Toolsheet.View 38624
View.Toolsheet.View.All 38461
View.Toolsheet.View.View 38274
View.Toolsheet.View.Support 38276
View.Toolsheet.View.Holdrex 38300
View.Toolsheet.View.Section 38278
View.Toolsheet.View.MultiSection 38299
View.Toolsheet.Fix 38625
View.Toolsheet.Fix.All 38465
View.Toolsheet.Fix.Basic 38279
View.Toolsheet.Fix.Triangle 38280
View.Toolsheet.Fix.Hole 38281
View.Toolsheet.Fix.Point 38282
View.Toolsheet.Fix.Auto 38283
View.Toolsheet.Fix.Shells 38272
View.Toolsheet.Fix.Overlaps 38273
View.Toolsheet.Part 38627
View.Toolsheet.Part.All 38466
View.Toolsheet.Part.List 38284
View.Toolsheet.Part.Info 38297
View.Toolsheet.Part.FixInfo 38298
View.Toolsheet.Measure 38628
View.Toolsheet.Measure.All 38467
View.Toolsheet.Measure.Distance 38285
View.Toolsheet.Measure.Radius 38286
View.Toolsheet.Measure.Angle 38287
View.Toolsheet.Measure.Info 38288
View.DefaultViews 38596 hidden
View.DefaultViews.Back 32786
View.DefaultViews.Front 32787
View.DefaultViews.Left 32788
View.DefaultViews.Right 32789
View.DefaultViews.Top 32790
View.DefaultViews.Bottom 32791
View.DefaultViews.ISO 38631 hidden
View.DefaultViews.ISO.FrontRightTop 32802
View.DefaultViews.ISO.FrontRightBottom 32804
View.DefaultViews.ISO.BackRightTop 32806
View.DefaultViews.ISO.BackRightBottom 32808
View.DefaultViews.ISO.FrontLeftTop 32801
View.DefaultViews.ISO.FrontLeftBottom 32803
View.DefaultViews.ISO.BackLeftTop 32805
View.DefaultViews.ISO.BackLeftBottom 32807
View.DefaultViews.PerpendicularTriangle 32799
View.Shading 38598 hidden
View.Shading.Shade 32783
View.Shading.Wireframe 32781
View.Shading.ShadeAndWire 32782
View.Shading.Triangle 32784
View.Shading.BoundingBox 33440
View.ShowFramerate 38477
View.DoRenderTest 38502
View.Triangles 38600 hidden
View.Triangles.MarkedInvisible 32917
View.Triangles.ToggleInvisible 32918
View.Triangles.AllVisible 32919
View.PartsScene 38727 hidden
View.Logwindow 873 hidden
View.CoordinateSystem 33337
View.OrientationIndicator 33338
View.Rotate 32810
View.Pan 32811
View.Zoom.Window 32812
View.Zoom.In25 32823
View.Zoom.Out25 32824
View.Zoom.Unzoom 32813
View.Zoom.PlatformUnzoom 32932
View.Zoom.Previous 33384
View.BuildPlatform 32887
View.PartDimensions 33607
View.TagNames 32850
View.CopyToClipboard 33377
View.ExportToJpeg 33670
View.ExportToImage 38705
Mark 38603 hidden
Tools.Mark.Triangle 32910
Tools.Mark.Window 164
Tools.Mark.Shell 32911
Tools.Mark.Surface 33232
Tools.Mark.Edge 32912
Tools.Mark.Plane 32913
Tools.Mark.Color 33533
Tools.Mark.Polyline 38135
Tools.Mark.Polygon 38458
Tools.Mark.Shrink 38137
Tools.Mark.Expand 38136
Tools.Mark.Connect 33669
Tools.Mark.Toggle 32915
Tools.Mark.Unmark 32916
Tools.Mark.BordersMarked 32920
Tools.Mark.ColorSurfaces 38676
Tools 38589
Parts 38678
Tools.FixWizard 38243
Tools.AutoFix 38696 hidden
Tools.AutoFix.Normal 38697
Tools.AutoFix.Stitching 38698
Tools.AutoFix.NoiseShells 38700
Tools.AutoFix.Holes 38701
Tools.AutoFix.Triangles 38702
Tools.AutoFix.Overlaps 38703
Tools.AutoFix.Shells 38704
Tools.Translate 32777
Tools.Translate_to_default_pos 38707
Tools.AutoPlacement.BoundingBox 32953
Tools.Rotate 32776
Tools.Rescale 32778
Tools.Mirror 32775
Tools.ShrinkWrap 38754
Tools.Label 33508
Tools.Textures 38680
Tools.Boolean 32852
Tools.Cut 32896
Tools.Perforator 38760
Tools.Offset 32975
Tools.Hollow 32972
Tools.Shells 38605 hidden
Tools.Shells.ToParts 32923
Tools.Shells.Unify 33750
Tools.Shells.NoiseSelection 38482
Tools.TriangleReduction 32959
Tools.DoubleSurfaceDetection 33524
Tools.RemoveDoubleTriangles 33558
Tools.SmallPartFilter 33753
Tools.UserCoordinateSystem 33516
Tools.LoadUcsFile 38582
RPFunctionality 38606 hidden
Tools.BottomPlane 32889
Tools.UpdateMMCF 38735
Slicing 38613 hidden
Tools.Slice.All 32963
Tools.Slice.Preview 32973
Tools.Slice.Selected 32976
Modules 38608 hidden
Alignment.Enter 33441
VudezorIri.Enter 38253
Vod 38617 hidden
Vod.Launch.RpTools 38047
Vod.BaseRounder 33630
VuvivOV.Slice 38615 hidden
VuvivOV.Slice.All 38245
VuvivOV.Slice.Selected 38247
VuvivOV.Slice.Preview 38248
DivazozOdire.Slice.Preview 33629
DivazozOdire.Enter 33609
Fluxmere.DesignLinkImport 38246
Fluxmere.Remesh 38214
Fluxmere.UdmExport 38259
Vantrel.Launch 33634
Development.Crash 38740
Development.Hang 38741
PopupMenu.StlHybridState.Standard 38350
PopupMenu.StlHybridState.Compact 38351
PopupMenu.StlHybridState.OnDisk 38352
Edit.Delete.Selected.TrianglesOrMeasurements 38480
Tools.AutoColor 33560
View.ActivateNextScene 38673
Support 38633 hidden
Support.Enter.Generate 32990
Support.Enter.GenerateAngled 41453
Support.Exit 33023
Support.Enter.GenerateSelectedParts 33092
Support.Enter.Manual 38252
Support.File.Unload 33094
Support.File.Export 33022
Support.File.Save 33074
Support.Tools.Regenerate 33115
Support.Select.Item 33006
Support.Select.Polyline 33021
Support.Select.Support 33008
Support.Select.DeselectAll 33009
Support.Select.Goto 33012
Support.Delete.Selected 33010
Support.Delete.Range 33025
Support.NextSupport 32991
Support.PreviousSupport 32992
Support.View.Toolsheet.SurfaceList 38291 hidden
Support.View.Toolsheet.SurfaceInfo 38302 hidden
Support.View.Toolsheet.SupportParameters 38292 hidden
Support.View.Toolsheet.SupportParameters.Type 38417 hidden
Support.View.Toolsheet.SupportParameters.Common 38406 hidden
Support.View.Toolsheet.SupportParameters.Advanced 41506 hidden
Support.View.Toolsheet.SupportParameters.Block 38405 hidden
Support.View.Toolsheet.SupportParameters.Line 38407 hidden
Support.View.Toolsheet.SupportParameters.LineSpecial 38408 hidden
Support.View.Toolsheet.SupportParameters.Point 38409 hidden
Support.View.Toolsheet.SupportParameters.Web 38411 hidden
Support.View.Toolsheet.SupportParameters.Contour 38413 hidden
Support.View.Toolsheet.SupportParameters.Gusset 38415 hidden
Support.View.Toolsheet.SupportParameters.Combi 38416 hidden
Support.View.Toolsheet.SupportParameters.Cones 38418 hidden
Support.View.Toolsheet.SupportParameters.PostProcessing 38419 hidden
Support.View.AllSupports 33011
Support.Tools.AddToSurface 33775
Support.Tools.ConeSupport 38805
Support.Tools.RemoveFromSurface 33778
Support.Tools.NewSurface 33776
Support.Tools.MergeSurfaces 33777
Support.Tools.ChangeSurfaceAngle 38481
Support.Tools.AddPointSupport 38366
Support.Tools.AddLineSupport 38367
Support.Tools.AddGussetSupport 38368
Support.Window.2DEdit 38398
Edit.SetSupportType 38635 hidden
Support.Set.Empty 179
Support.Set.Block 178
Support.Set.Line 181
Support.Set.Point 180
Support.Set.Web 182
Support.Set.Contour 183
Support.Set.Gusset 184
Support.Set.Combi 185
Tooling.Preprocessor 33519
Tooling.MouldSetup 33146
Tooling.MouldSetupEdit 33234
Tooling.DrillingPoints 33875
Tooling.Edit2D 33242
Tooling.PartingPlanes 33236
Tooling.FeatureEdit 33182
Tooling.Draft 33255
Tooling.EndStep 33153
Tooling.Leave 33154
Quotation.Enter 33680
Quotation.Leave 33679
Quotation.Window 33704
Quotation.Pricing 33705
Quotation.Snapshots 33706
Quotation.TakeSnapshot 33718
Quotation.CurrencyRates 4324
Quotation.TechnologySettings 38078
Quotation.InjectionMaterials 38079
Quotation.Machines 38080
Quotation.CustomTunedTags 38081
Quotation.Analysis.RefreshFiltered 38075
Quotation.Analysis.RefreshReduced 38076
Quotation.AllAnalyses 38077
Quotation.Excel.Template 38072
Quotation.Excel.Document 38074
Quotation.Excel.Unlink 38073
Quotation.Spreadsheet.Standard 33801
Quotation.Spreadsheet.Template 33802
Quotation.Reports.Folder 33803
Holdrex.Enter 33536
Holdrex.Leave 33535
Holdrex.File.Load 33545
Holdrex.File.ExportStl 33544
Holdrex.File.ExportScene 33722
Holdrex.Toolsheet 38738
Holdrex.Page.Fixtures 33534
Holdrex.Page.Beams 5173
Holdrex.Page.BasePlates 161
Holdrex.Beams.Edit 5175
Holdrex.BasePlates.Move 33757
)";

// One line of kExpected, with both flags off unless the line names them.
struct Expected {
    std::wstring name;
    uint32_t id = 0;
    bool hidden = false, dropDown = false;
};

// Turns the text table into records, one per line and in the order of the lines, which is the
// order the registrar is held to.
std::vector<Expected> ExpectedRecords()
{
    std::vector<Expected> out;
    std::wistringstream lines(kExpected);
    std::wstring line;
    while (std::getline(lines, line)) {
        std::wistringstream words(line);
        Expected e;
        // Skips a line without a name and a number. The raw string starts with a line break, so
        // its first line is empty and ends up here.
        if (!(words >> e.name >> e.id))
            continue;
        // Takes the words after the id in any order. A word that is neither flag sets nothing, so
        // a misspelt flag shows up as a mismatch with the record.
        for (std::wstring flag; words >> flag;) {
            e.hidden |= flag == L"hidden";
            e.dropDown |= flag == L"drop-down";
        }
        out.push_back(e);
    }
    return out;
}

using registrartest::MakerProgram;

// A controller over a main window with the desktop registrar built into it.
class Built {
public:
    // other: a further registrar, registered after the desktop one.
    explicit Built(MGuiRegistrar* other = nullptr) : registrar(new MGuiRegistrarCorvanBLDesktop(nullptr))
    {
        // Init comes first, then the registrars, then Build. A registrar added after Build would
        // have missed it, which is why a second one has to be passed to the constructor.
        scope.Controller().Init(CWnd::FromHandle(main.Handle()), nullptr, nullptr);
        scope.Controller().AddRegistrar(registrar);
        if (other)
            scope.Controller().AddRegistrar(other);
        scope.Controller().Build();
    }
    MCommandInfoManager& Registry() { return *scope.Controller().GetRegistry(); }
    // Lists the records in the registry's own order, separator included. The pointers belong to
    // the registry, so they are good only as long as this Built lives.
    std::vector<const MCommandInfo*> Records()
    {
        std::vector<const MCommandInfo*> out;
        for (const auto& [id, info] : Registry().GetCommands())
            out.push_back(info.get());
        return out;
    }

    // Members are made in this order, so the registrar is created when the controller scope and
    // the window already exist. They go in reverse: the window first, the controller scope after
    // it.
    guiframeworktest::ControllerScope scope;
    hvn::win::RecordingWindow main{hvn::win::RecordingWindow::Options{}, WM_COMMAND, WM_COMMAND};
    MGuiRegistrarCorvanBLDesktop* registrar; // the controller's
};

TEST(DesktopRegistrar, EveryCommandIsRegisteredInOrderWithItsFlags)
{
    // Has to come before Built, because whether the launch command is registered is settled while
    // the controller builds.
    MakerProgram installed(true);
    Built gui;
    const std::vector<const MCommandInfo*> records = gui.Records();
    const std::vector<Expected> expected = ExpectedRecords();
    // Checks the table before it is used: a line that failed to parse would be dropped silently
    // and shift the records compared below.
    ASSERT_EQ(expected.size(), 305u);
    // The registry holds one record more than the table, the separator in front. Hence entry i of
    // the table is compared with record i + 1, so "Options" at 0 meets record 1.
    ASSERT_EQ(records.size(), expected.size() + 1);
    EXPECT_EQ(records[0]->name, L"Gui.Separator");
    EXPECT_EQ(records[0]->localId, 0);
    EXPECT_TRUE(records[0]->hidden);
    for (size_t i = 0; i < expected.size(); ++i) {
        const MCommandInfo& r = *records[i + 1];
        const Expected& e = expected[i];
        SCOPED_TRACE(testing::Message() << i << " " << std::string(e.name.begin(), e.name.end()));
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(uint32_t(r.localId), e.id);
        EXPECT_EQ(bool(r.hidden), e.hidden);
        EXPECT_EQ(bool(r.dropDown), e.dropDown);
        EXPECT_FALSE(r.unavailable);
        // Also asks the registrar itself, which finds the name from the id without going through
        // the registry's list.
        EXPECT_EQ(gui.registrar->GetCommandName(e.id), e.name);
    }
    // An insert reports false when the id is already in the set, so the first repeated id is named
    // in the failure. The separator's 0 takes part as well.
    std::set<int32_t> ids;
    for (const MCommandInfo* r : records)
        EXPECT_TRUE(ids.insert(r->localId).second) << "id " << r->localId << " twice";
    EXPECT_EQ(gui.registrar->GetCommandName(33634), L"Vantrel.Launch");
}

TEST(DesktopRegistrar, WithoutTheMakersProgramItsLaunchCommandDoesNotExist)
{
    MakerProgram absent(false);
    Built gui;
    // The separator and 304 commands: the 305 of the table less the launch command, so nothing
    // else hangs on the maker's program.
    EXPECT_EQ(gui.Records().size(), 1u + 304u);
    // An id without a command gives an empty name, not an error, while the lookup by name gives
    // null.
    EXPECT_EQ(gui.registrar->GetCommandName(33634), L"");
    EXPECT_EQ(gui.Registry().FindCommandByName(L"Vantrel.Launch"), nullptr);
    // Another id still resolves, so the empty name above comes from the missing command and not
    // from a registrar that knows none. The name is matched letter for letter, as registered.
    EXPECT_EQ(gui.registrar->GetCommandName(38693), L"MultiPlatform.CreatePlatfromFromPartlist");
}

TEST(DesktopRegistrar, ASecondRegistrationOfAnIdKeepsTheFirstRecord)
{
    MakerProgram absent(false);
    Built gui;
    const size_t before = gui.Records().size();
    // 57643 already belongs to Edit.Undo. The count, the old name and the old flags together show
    // that the call neither added a record nor changed the one there.
    gui.registrar->RegisterCommand(57643, L"Edit.Other", false, false, true);
    EXPECT_EQ(gui.Records().size(), before);
    const MCommandInfo* undo = gui.Registry().FindCommandByName(L"Edit.Undo");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->localId, 57643);
    EXPECT_TRUE(undo->dropDown);
    EXPECT_FALSE(undo->hidden);
}

TEST(DesktopRegistrar, UndoAndRedoDropDownsShowTheirListAtTheButtonsLowerLeft)
{
    // The place where both lists start, 120 wide and 80 high. A list that is not asked for must
    // still be exactly here afterwards.
    const CRect home(300, 300, 420, 380);
    struct Case {
        uint32_t id;
        bool undoMoves, redoMoves;
    };
    // The third case is File.Part.Import, which has no list. Neither window may move or show, yet
    // the call must return true as it does for the other two.
    const Case cases[] = {{ID_EDIT_UNDO, true, false}, {ID_EDIT_REDO, false, true}, {32925, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // New windows for each case, so that a list shown by the case before cannot pass for one
        // shown by this one.
        CWnd undo, redo;
        ASSERT_TRUE(undo.CreateEx(0, nullptr, L"Undo", WS_POPUP, home, nullptr, 0));
        ASSERT_TRUE(redo.CreateEx(0, nullptr, L"Redo", WS_POPUP, home, nullptr, 0));
        MGuiRegistrarCorvanBLDesktop registrar(nullptr);
        registrar.SetUndoRedoPopUps(&undo, &redo);
        // The numbers are the button's left, top, right and bottom. The list opens under the
        // button, with its upper left corner at the button's left and bottom, (10, 45).
        EXPECT_TRUE(registrar.ShowDropDown(c.id, 10, 20, 40, 45));
        for (auto [wnd, moves] : {std::pair<CWnd*, bool>{&undo, c.undoMoves}, {&redo, c.redoMoves}}) {
            CRect r;
            wnd->GetWindowRect(&r);
            // The list is moved but keeps its size: with home at 120 by 80, the one shown covers
            // (10, 45) to (130, 125).
            EXPECT_EQ(r, moves ? CRect(10, 45, 10 + home.Width(), 45 + home.Height()) : home);
            // IsWindowVisible returns a BOOL, which is compared with FALSE to get a real bool. The
            // windows were created without WS_VISIBLE, so being visible can only come from
            // ShowDropDown.
            EXPECT_EQ(wnd->IsWindowVisible() != FALSE, moves);
        }
        undo.DestroyWindow();
        redo.DestroyWindow();
    }
    // This registrar was never given its pop-ups, so the call has to get by without a window and
    // still report the button as handled.
    MGuiRegistrarCorvanBLDesktop alone(nullptr);
    EXPECT_TRUE(alone.ShowDropDown(ID_EDIT_UNDO, 0, 0, 1, 1)) << "no lists: still handled";
}

TEST(DesktopRegistrar, ToolbarImagesLandOnItsOwnCommandsInEverySize)
{
    MakerProgram absent(false);
    guitest::ResourceModule module;
    const HMODULE m = module.Handle();
    // Undo, a separator, redo, and a button of another registrar's command.
    const uint16_t bar[] = {1, 16, 16, 4, 57643, 0, 57644, 7001};
    hvn::win::RegisterResource(m, RT_TOOLBAR, L"TOOLBAR::MAIN_EDIT", bar, sizeof bar);
    // Three images of 16 pixels make the width of 48, although the bar has four entries, because
    // the separator has no image. The large strip holds three of 24, hence 72.
    const std::vector<uint8_t> bitmap = guitest::BitmapResource(48, 16, std::vector<COLORREF>(48 * 16, RGB(0, 0, 255)));
    hvn::win::RegisterResource(m, RT_BITMAP, L"TOOLBAR::MAIN_EDIT", bitmap.data(), bitmap.size());
    guitest::PngResources strips(m);
    ASSERT_TRUE(strips.Add(L"TOOLBAR_LARGE::MAIN_EDIT", 72, 24, 0xFF00FF00u));
    ASSERT_TRUE(strips.Add(L"TOOLBAR_SMALL::MAIN_EDIT", 48, 16, 0xFF00FF00u));

    // 7001 is known only to this second registrar. Its button sits on the desktop registrar's bar,
    // so its image is loaded, but the command must not receive an index from it.
    auto* other = new guiframeworktest::TestRegistrar(nullptr, {{7001, L"Other.Command"}});
    // Built only now, after the resources are registered, because the toolbar images are read
    // while the controller builds.
    Built gui(other);
    MCommandInfoManager& registry = gui.Registry();
    EXPECT_EQ(registry.FindCommandByName(L"Edit.Undo")->imageIndex, 0);
    // Redo is the third entry of the bar but has the second image. Counting the separator would
    // give 2 and show the picture of the button after it.
    EXPECT_EQ(registry.FindCommandByName(L"Edit.Redo")->imageIndex, 1) << "the separator takes no image";
    EXPECT_EQ(registry.FindCommandByName(L"Other.Command")->imageIndex, -1) << "not the desktop registrar's";
    EXPECT_EQ(registry.FindCommandByName(L"File.Exit")->imageIndex, -1) << "on no toolbar";
    const struct {
        int kind;
        long width;
    } kinds[] = {{0, 16}, {3, 24}, {7, 16}};
    // The same three images must be in each list, since a command has a single image index for
    // them all. Only the width differs: 24 for kind 3 and 16 for kinds 0 and 7.
    for (const auto& k : kinds) {
        IImageList* list = registry.GetImageList(k.kind);
        ASSERT_NE(list, nullptr) << k.kind;
        EXPECT_EQ(list->GetItemCount(), 3) << k.kind; // the whole strip, whoever the buttons belong to
        EXPECT_EQ(list->GetItemWidth(), k.width) << k.kind;
    }
}

TEST(DesktopRegistrar, MenuResourcesLabelItsCommandsSubMenusIncludedAndAFirstLabelStays)
{
    MakerProgram absent(false);
    Built gui;
    MCommandInfoManager& registry = gui.Registry();
    // A label is taken as it stands in the menu, with its ampersand. A command for which no menu
    // has a label keeps an empty caption, as Edit.Redo does here, and does not fall back to its
    // name.
    const struct {
        const wchar_t* command;
        const wchar_t* label;
    } labels[] = {
        {L"File.Project.New", L"&New project"}, // 128 before 383
        {L"File.Recent.Projects1", L"Project &1"},
        {L"File.Exit", L"E&xit"},
        {L"Edit.Undo", L"&Undo"},
        {L"View.DefaultViews.Front", L"&Front"}, // a shared group's command
        {L"Edit.Redo", L""},
    };
    for (const auto& l : labels)
        EXPECT_EQ(registry.FindCommandByName(l.command)->caption, l.label);
    // 4321 is an id the registrar does not register. Looking it up must lead to no record, so
    // labels are given to commands that exist and do not create new ones.
    const MCommandInfo* stranger = registry.FindCommand(uint32_t(registry.FindCommandId(4321, gui.registrar)));
    EXPECT_EQ(stranger, nullptr);
}

TEST(DesktopRegistrar, TheEnglishLibraryGivesEveryToolbarItsImagesAndTheMenusTheirLabels)
{
    MakerProgram absent(false);
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    // Goes through the registrar's own list of bars, so a bar added there without a resource in
    // the library fails here, before any images are looked at.
    for (const wchar_t* bar : MGuiRegistrarCorvanBLDesktop::kToolbars)
        EXPECT_NE(FindResourceW(english, bar, RT_TOOLBAR), nullptr) << std::wstring(bar).size();
    const HINSTANCE previous = AfxGetResourceHandle();
    // The handle is global to the module, so it is set before the controller builds and reads its
    // toolbars and menus. The old one is kept to be put back for the tests that follow.
    AfxSetResourceHandle(english);
    {
        // The inner block ends the life of the controller and its registrar before the resource
        // handle is changed back below.
        Built gui;
        MCommandInfoManager& registry = gui.Registry();
        // An index of 0 is a valid image and -1 means none, so the check is for at least 0. The
        // exact index depends on the bars loaded before and is left open.
        for (const wchar_t* name : {L"Edit.Undo", L"Tools.Mark.Triangle", L"Support.Set.Combi", L"Tools.Slice.All",
                                    L"View.Shading.BoundingBox", L"MultiPlatform.CreatePlatfromFromPartlist"})
            EXPECT_GE(registry.FindCommandByName(name)->imageIndex, 0) << std::wstring(name).size();
        EXPECT_EQ(registry.FindCommandByName(L"File.Exit")->imageIndex, -1);
        // The default list sets the measure for the other two. As the index is shared, a strip
        // that is short by one image would make the later buttons show the wrong picture or none.
        const long images = registry.GetImageList(0)->GetItemCount();
        EXPECT_GT(images, 100);
        EXPECT_EQ(registry.GetImageList(3)->GetItemCount(), images) << "a large image for each";
        EXPECT_EQ(registry.GetImageList(7)->GetItemCount(), images) << "a small image for each";
        // These two labels have no ampersand, and are compared in full to show that text from the
        // library reaches the records.
        EXPECT_EQ(registry.FindCommandByName(L"Edit.SelectedHide")->caption, L"Hide selected");
        EXPECT_EQ(registry.FindCommandByName(L"MultiPlatform.NewPlatform")->caption, L"New Platform");
        EXPECT_FALSE(registry.FindCommandByName(L"File.Project.New")->caption.empty()) << "from the frame's menu";
    }
    // Not reached if an ASSERT above fails, as that leaves the function at once; the checks since
    // the handle was changed are therefore EXPECTs, which let the test run on to this line.
    AfxSetResourceHandle(previous);
}

} // namespace
