// The main program's registrar: its commands in table order with the maker's launch command
// only when the maker's program is installed, its toolbars and menus in order, and the
// default content of mode "Main" (keys from the shortcut library, the two tool boxes and
// their dock records) over empty and filled profiles.
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/CDocView.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/RecordingWindow.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileDockState.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/registrars/GuiRegistrarFluxmere.h"
#include "ui/mainframe/registrars/GuiRegistrarMain.h"
#include "ui/mainframe/tests/RegistrarTestSupport.h"

namespace {

using registrartest::HostScope;
using registrartest::MakerProgram;

// Records the toolbar and menu resources it is asked to register.
class Recording : public MGuiRegistrarCorvanMain {
public:
    Recording() : MGuiRegistrarCorvanMain(nullptr) {}
    void RegisterToolbar(HINSTANCE, LPCWSTR name) override { toolbars.emplace_back(name); }
    void RegisterMenu(UINT id) override { menus.push_back(id); }
    std::vector<std::wstring> toolbars;
    std::vector<UINT> menus;
};

// The commands are registered while this object is being constructed, so whatever registration
// depends on, such as MakerProgram, has to be set up before a Built is declared. Members are
// initialised in declaration order: the controller scope and the window exist before the
// constructor body uses them, and the window is destroyed before the controller.
class Built {
public:
    Built() : registrar(new Recording)
    {
        scope.Controller().Init(CWnd::FromHandle(main.Handle()), nullptr, nullptr);
        scope.Controller().AddRegistrar(registrar);
        scope.Controller().Build();
    }
    // A record's index in the result stands for its place in the table, so the order checks rest
    // on GetCommands iterating in registration order and not by id. The pointers are borrowed from
    // the registry and must not outlive this Built.
    std::vector<const MCommandInfo*> Records()
    {
        std::vector<const MCommandInfo*> out;
        for (const auto& [id, info] : scope.Controller().GetRegistry()->GetCommands())
            out.push_back(info.get());
        return out;
    }

    guiframeworktest::ControllerScope scope;
    hvn::win::RecordingWindow main{hvn::win::RecordingWindow::Options{}, WM_COMMAND, WM_COMMAND};
    Recording* registrar; // the controller's
};

// Names of the table at its section boundaries and around the shared groups, in the order
// they must be registered.
const wchar_t* const kInOrder[] = {
    L"Options", L"Options.Main.Customize.All", L"View.Show.History", L"Options.Options",
    L"Options.ExportCorvanProfile", L"File", L"File.Email.Part", L"MultiPlatform.Edit.Paste", L"Help",
    L"Help.TechSupportRequest", L"Edit", L"Edit.Undo", L"View.Toolsheet.Company.Logo",
    L"View.DefaultViews", // the shared standard views ...
    L"View.DefaultViews.PerpendicularTriangle", L"View.Shading", L"View.Shading.BoundingBox", L"View.ShowFramerate",
    L"View.Rulers", L"View.Rotate", // ... view navigation ...
    L"View.Zoom.Previous", L"View.BuildPlatform", L"View.NestingDensity", L"Tools.WindowsCalculator",
    L"Mark", // ... marking
    L"Tools.Mark.ColorSurfaces", L"Tools", L"Tools.HullAndCore", L"Tools.Shells", L"Position", L"RPFunctionality",
    L"Slicing", L"Tools.DetectTrappedVolumes", L"Modules", L"Brevane.Enter", L"Vod", L"VuvivOV.Slice",
    L"Fluxmere.AspectRatioAnalysis", L"Tessary.Launch", L"Development.Crash", L"View.ActivateNextScene", L"ZIDU",
    L"Tools.ZUVSlicing", L"Velmora", L"File.Zirov3I", L"Tools.AnalyseParts", L"Quotation.Enter",
    L"Quotation.CurrencyRates", L"Quotation.Excel.Unlink", L"Quotation.Spreadsheet.Template", L"Holdrex.Enter",
    L"Holdrex.File.Load"};

// Checks the built table by position, by unique local id and by the flags of a sample of commands.
// A command inserted between two names of kInOrder still passes; that list needs a change when one
// of its own names moves or goes.
TEST(MainRegistrar, CommandsFollowTheTableWithTheirFlagsAndUniqueIds)
{
    // Has to come before gui: kInOrder contains Tessary.Launch, and without the install record the
    // search for it would run to the end of the list and stop the test.
    MakerProgram installed(true);
    Built gui;
    const std::vector<const MCommandInfo*> records = gui.Records();
    ASSERT_GT(records.size(), 2u);
    EXPECT_EQ(records[0]->name, L"Gui.Separator");
    EXPECT_EQ(records[1]->name, L"Options");
    EXPECT_EQ(records.back()->name, L"Holdrex.BasePlates.Move");
    // Record 0 is the separator, so with a strict comparison Options, at index 1, is the first
    // name to pass. A name listed twice in kInOrder would find the same index again and fail.
    size_t last = 0;
    for (const wchar_t* name : kInOrder) {
        size_t at = 0;
        // The search starts from the first record for each name, so a command that has moved up is
        // reported as out of order and not as missing.
        while (at < records.size() && records[at]->name != name)
            ++at;
        ASSERT_LT(at, records.size()) << std::wstring(name).size() << " missing";
        EXPECT_GT(at, last) << "out of order at record " << at;
        last = at;
    }
    std::set<int32_t> ids;
    for (const MCommandInfo* r : records)
        EXPECT_TRUE(ids.insert(r->localId).second) << "id " << r->localId << " twice";

    // Ids are written out so that a renumbered command shows up here. Undo and Redo are the two
    // rows with a drop-down; Options, View.Logwindow, ZIDU and Velmora are the hidden ones, which
    // are still registered and found by name.
    const struct {
        const wchar_t* name;
        uint32_t id;
        bool hidden, dropDown;
    } flags[] = {
        {L"Options", 38619, true, false},          {L"Options.Options", 33809, false, false},
        {L"Edit.Undo", 57643, false, true},        {L"Edit.Redo", 57644, false, true},
        {L"View.Logwindow", 873, true, false},     {L"MultiPlatform.Grouping", 40598, false, false},
        {L"ZIDU", 190, true, false},               {L"Velmora", 50023, true, false},
        {L"Tessary.Launch", 33634, false, false},  {L"Tools.Fix.DeleteTriangle", 1800, false, false},
        {L"MultiPlatform.Edit.Cut", 57635, false, false},
        {L"Quotation.Leave", 33679, false, false}, {L"Quotation.CurrencyRates", 4324, false, false},
        {L"Quotation.TakeSnapshot", 33718, false, false},
        {L"Holdrex.File.Load", 33545, false, false},
    };
    for (const auto& f : flags) {
        const MCommandInfo* r = gui.scope.Controller().GetRegistry()->FindCommandByName(f.name);
        ASSERT_NE(r, nullptr) << f.id;
        EXPECT_EQ(uint32_t(r->localId), f.id);
        EXPECT_EQ(bool(r->hidden), f.hidden) << f.id;
        EXPECT_EQ(bool(r->dropDown), f.dropDown) << f.id;
        EXPECT_FALSE(r->unavailable) << f.id;
    }
}

// Without the install record both ways of asking must come up empty: the id gives an empty name
// and the name gives a null record. The row after it in kInOrder, Development.Crash, shows that
// leaving one command out does not end the registration.
TEST(MainRegistrar, TheMakersLaunchCommandNeedsItsInstallRecordAndToolbarsAndMenusComeInOrder)
{
    MakerProgram absent(false);
    Built gui;
    EXPECT_EQ(gui.registrar->GetCommandName(33634), L"");
    EXPECT_EQ(gui.scope.Controller().GetRegistry()->FindCommandByName(L"Tessary.Launch"), nullptr);
    EXPECT_EQ(gui.registrar->GetCommandName(38740), L"Development.Crash") << "its neighbours stay";
    // Compared with the registrar's own table, so a toolbar appended there is accepted here
    // without an edit. The literals that follow pin the first, ninth and last names, so a change
    // at those places in the table is noticed; a toolbar inserted before index 8 moves the middle
    // one.
    EXPECT_EQ(gui.registrar->toolbars, std::vector<std::wstring>(std::begin(MGuiRegistrarCorvanMain::kToolbars),
                                                                 std::end(MGuiRegistrarCorvanMain::kToolbars)));
    EXPECT_EQ(gui.registrar->toolbars.front(), L"TOOLBAR::MAIN_TOOLS");
    EXPECT_EQ(gui.registrar->toolbars[8], L"TOOLBAR::SLICER");
    EXPECT_EQ(gui.registrar->toolbars.back(), L"TOOLBAR::MAIN_TOOLS_C17");
    EXPECT_EQ(gui.registrar->menus, (std::vector<UINT>{128, 1070, 1069, 1216, 1601}));
}

// Order and repeats count, as the whole sequence of 18 names is compared. View.Rotate stands here
// twice because two accelerator records lead to it.
const wchar_t* const kDefaultKeys[] = {
    L"File.Part.Save",  L"File.Part.Import", L"File.Print",   L"File.Part.Unload",
    L"View.Pan",        L"View.Rotate",      L"View.Rotate",  L"View.Zoom.Unzoom",
    L"View.Zoom.Window", L"Help.Manual",     L"View.ActivateNextScene", L"View.TagIndex",
    L"View.TagNames",   L"View.TagPathes",   L"Tools.Rescale", L"Tools.Duplicate",
    L"Edit.Delete.Selected.TrianglesOrMeasurements", L"Edit.Select"};

// Keeps the command names in list order and drops keys and modifiers, so the tests notice a lost
// or moved shortcut but not one that is bound to another key.
std::vector<std::wstring> Commands(const MGuiProfileMode& mode)
{
    std::vector<std::wstring> out;
    for (const auto& a : mode.m_accelerators)
        out.push_back(a->m_command);
    return out;
}

// The profile starts without a mode, so everything checked here was made by BuildDefaultProfile.
// The tool box numbers 61440 and 61441 return as the bar ids of the first two dock records, which
// ties each box to its place on the screen.
TEST(MainRegistrar, TheDefaultProfileOfAnEmptyProfileHasKeysToolBoxesAndANewDockState)
{
    HostScope host;
    // The language must not change the result. Its code is set before the registrar is
    // constructed, so it is in force for the whole pass, and a new registrar and profile keep one
    // pass out of the next.
    for (int32_t language : {0, 3, 6}) {
        SCOPED_TRACE(language);
        host.host.facts.languageCode = language;
        MGuiRegistrarCorvanMain registrar(nullptr);
        MGuiProfile profile{MSAXProductInfo(), MSAXApplicationInfo()};
        registrar.BuildDefaultProfile(profile);
        MGuiProfileMode* mode = profile.FindMode(L"Main");
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->m_mainHelpPage, L"Welcome_to_MiniCorvan_2.0.htm");
        EXPECT_EQ(Commands(*mode), std::vector<std::wstring>(std::begin(kDefaultKeys), std::end(kDefaultKeys)))
            << "every default key is in the shipped table";

        ASSERT_EQ(mode->m_toolboxes.size(), 2u);
        const struct {
            const wchar_t* id;
            uint32_t bar;
            std::vector<std::wstring> sheets;
        } boxes[] = {{L"View.Toolsheet.View", 61440,
                      {L"View.Toolsheet.View.View", L"View.Toolsheet.View.MultiSection",
                       L"View.Toolsheet.Measure.Annotation", L"View.Toolsheet.Annotation.Drawing",
                       L"View.Toolsheet.Measure.Distance"}},
                     {L"View.Toolsheet.Part", 61441, {L"View.Toolsheet.Part.List", L"View.Toolsheet.Part.Info"}}};
        for (size_t i = 0; i < 2; ++i) {
            const MGuiProfileToolbox& box = *mode->m_toolboxes[i];
            EXPECT_EQ(box.GetId(), boxes[i].id);
            EXPECT_EQ(box.m_toolboxId, boxes[i].bar);
            std::vector<std::wstring> sheets;
            for (const auto& sheet : box.GetToolsheets()) {
                sheets.push_back(sheet->m_name);
                EXPECT_EQ(sheet->m_tabPosition, 0u);
                EXPECT_TRUE(sheet->m_visible && sheet->m_grouped);
            }
            EXPECT_EQ(sheets, boxes[i].sheets);
        }

        ASSERT_NE(mode->m_dockState, nullptr);
        const MGuiProfileDockState& dock = *mode->m_dockState;
        EXPECT_EQ(dock.m_screenCXRead, 1024);
        EXPECT_EQ(dock.m_screenCYRead, 768);
        ASSERT_EQ(dock.m_readList.size(), 3u);
        // Both boxes have rectangles 340 wide (338 + 2) and 201 high (199 + 2 and 398 - 197).
        // Position and rectangle are separate values: the second box is placed at y 199 while its
        // rectangle starts at 197, so neither can be computed from the other. The third bar keeps
        // the point of a new CControlBarInfo, which is why it is read from one.
        const struct {
            uint32_t bar;
            CPoint position;
            CRect mru;
            uint32_t floatStyle;
            bool docking;
        } bars[] = {{61440, CPoint(-2, -2), CRect(-2, -2, 338, 199), 4, true},
                    {61441, CPoint(-2, 199), CRect(-2, 197, 338, 398), 4, true},
                    {59421, CControlBarInfo().m_pointPos, CRect(), 0, false}};
        for (size_t i = 0; i < 3; ++i) {
            const CControlBarInfo& info = dock.m_readList[i]->m_info;
            EXPECT_EQ(info.m_nBarID, bars[i].bar);
            EXPECT_EQ(info.m_pointPos, bars[i].position) << bars[i].bar;
            EXPECT_EQ(info.m_rectMRUDockPos, bars[i].mru) << bars[i].bar;
            EXPECT_EQ(info.m_dwMRUFloatStyle, bars[i].floatStyle) << bars[i].bar;
            EXPECT_EQ(bool(info.m_bDocking), bars[i].docking) << bars[i].bar;
            EXPECT_TRUE(info.m_arrBarID.empty()) << bars[i].bar;
        }
    }
}

// Defaults are filled in part by part. One accelerator of its own is enough to keep the 18 default
// keys out, and a help page and screen size already set stay, while the tool boxes and the three
// default bar records are added to what is there.
TEST(MainRegistrar, AModeWithKeysAndADockStateKeepsThemAndStillGetsTheToolBoxes)
{
    HostScope host;
    MGuiRegistrarCorvanMain registrar(nullptr);
    MGuiProfile profile{MSAXProductInfo(), MSAXApplicationInfo()};
    auto* mode = new MGuiProfileMode(L"Main");
    mode->m_mainHelpPage = L"mine.htm";
    mode->m_accelerators.push_back(MakeProfileAccelerator(L"Mine", 'M', false, true, false, false));
    MGuiProfileDockState* dock = mode->CreateDockState();
    dock->m_screenCXRead = 1920;
    dock->m_screenCYRead = 1200;
    auto* own = new MGuiProfileControlBarInfo();
    own->m_info.m_nBarID = 59393;
    dock->AddBarRecord(own);
    profile.AddMode(mode);

    registrar.BuildDefaultProfile(profile);
    // Comparing pointers shows that the mode was completed in place. A replacement with the same
    // name would lose the settings made above.
    ASSERT_EQ(profile.FindMode(L"Main"), mode);
    EXPECT_EQ(mode->m_mainHelpPage, L"mine.htm");
    EXPECT_EQ(Commands(*mode), std::vector<std::wstring>{L"Mine"});
    EXPECT_EQ(mode->m_toolboxes.size(), 2u);
    ASSERT_EQ(mode->m_dockState.get(), dock);
    EXPECT_EQ(dock->m_screenCXRead, 1920);
    EXPECT_EQ(dock->m_screenCYRead, 1200);
    std::vector<uint32_t> bars;
    for (const auto& record : dock->m_readList)
        bars.push_back(record->m_info.m_nBarID);
    // The record that was there stays first and the defaults are appended in their usual order.
    EXPECT_EQ(bars, (std::vector<uint32_t>{59393, 61440, 61441, 59421}));
}

// Of the four entries, 3857, 3830 and 3852 yield commands and 4000 leaves no record. Default
// shortcuts without an entry in this table are passed over too, so three names come out instead of
// 18. A null table, as a failed load returns, adds nothing.
TEST(MainRegistrar, DefaultKeysTheTableLacksAreSkipped)
{
    MGuiRegistrarCorvanMain registrar(nullptr);
    const ACCEL entries[] = {{FVIRTKEY, 0x74, 3857}, {FVIRTKEY | FCONTROL, 'R', 3830}, {FVIRTKEY, 0x1B, 3852},
                             {FVIRTKEY, 'Q', 4000}};
    HACCEL table = CreateAcceleratorTableW(const_cast<ACCEL*>(entries), int(std::size(entries)));
    MGuiProfileMode mode(L"Main");
    registrar.AddDefaultAccelerators(mode, table);
    DestroyAcceleratorTable(table);
    EXPECT_EQ(Commands(mode), (std::vector<std::wstring>{L"View.Pan", L"View.Rotate", L"Edit.Select"}));
    MGuiProfileMode none(L"Main");
    registrar.AddDefaultAccelerators(none, nullptr);
    EXPECT_TRUE(none.m_accelerators.empty());
}

// The numbers after the command are the button's left, top, right and bottom. The list keeps its
// size of 120 by 80 and takes x from the left and y from the bottom: 10, 20, 40, 45 puts it at 10,
// 45, 130, 125.
TEST(MainRegistrar, TheUndoDropDownShowsItsListAtTheButtonsLowerLeft)
{
    CWnd undo, redo;
    // Both windows start at the same place and hidden, as WS_VISIBLE is not set, so a window seen
    // or moved later is the work of ShowDropDown.
    const CRect home(300, 300, 420, 380);
    ASSERT_TRUE(undo.CreateEx(0, nullptr, L"Undo", WS_POPUP, home, nullptr, 0));
    ASSERT_TRUE(redo.CreateEx(0, nullptr, L"Redo", WS_POPUP, home, nullptr, 0));
    MGuiRegistrarCorvanMain registrar(nullptr);
    registrar.SetUndoRedoPopUps(&undo, &redo);
    EXPECT_TRUE(registrar.ShowDropDown(32925, 1, 2, 3, 4)) << "another command: handled, nothing moves";
    EXPECT_FALSE(undo.IsWindowVisible());
    EXPECT_TRUE(registrar.ShowDropDown(ID_EDIT_UNDO, 10, 20, 40, 45));
    CRect r;
    undo.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(10, 45, 10 + home.Width(), 45 + home.Height()));
    EXPECT_TRUE(undo.IsWindowVisible());
    EXPECT_FALSE(redo.IsWindowVisible());
    undo.DestroyWindow();
    redo.DestroyWindow();
}

} // namespace

TEST(FluxmereRegistrar, TheDefaultProfileRefillsTheThreeMeshToolbarsInPlaceAndKeepsTheModesOtherBars)
{
    HostScope host;
    auto registrar = CMainFrame::CreateEditionRegistrar(MainFrameHooks::Edition::Fluxmere, nullptr);
    auto* fluxmere = dynamic_cast<MGuiRegistrarCorvanFluxmere*>(registrar.get());
    ASSERT_NE(fluxmere, nullptr) << "the edition gets its own registrar";
    EXPECT_EQ(dynamic_cast<MGuiRegistrarCorvanFluxmere*>(
                  CMainFrame::CreateEditionRegistrar(MainFrameHooks::Edition::Main, nullptr).get()),
              nullptr);

    MGuiProfile profile{MSAXProductInfo(), MSAXApplicationInfo()};
    auto* mode = new MGuiProfileMode(L"Main");
    profile.AddMode(mode);
    mode->GetOrCreateToolbar(L"Own", L"Own bar")->AddCommand(L"File.Exit");
    // Has an outdated caption and a command the default bar lacks, which tells refilling from
    // adding: File.Exit has to go, while the bar keeps its second place in the list.
    mode->GetOrCreateToolbar(L"StlCorrection", L"Old caption")->AddCommand(L"File.Exit");
    fluxmere->BuildDefaultProfile(profile);
    // A repeated build must change nothing. Appending commands would give StlCorrection six
    // instead of three, and adding bars without looking for them first would give seven instead of
    // four.
    fluxmere->BuildDefaultProfile(profile);

    ASSERT_EQ(profile.FindMode(L"Main"), mode);
    EXPECT_EQ(mode->m_mainHelpPage, L"Welcome_to_Fluxmere_CorvanMeshwise_4_0.htm");
    // Listed in the order of the mode's toolbars: the two that existed, then the two the build had
    // to create. Gui.Separator is an entry like a command and may occur more than once in a bar.
    const struct {
        const wchar_t* id;
        const wchar_t* caption;
        std::vector<std::wstring> commands;
    } bars[] = {
        {L"Own", L"Own bar", {L"File.Exit"}},
        {L"StlCorrection", L"Stl Correction", {L"File.Part.Import", L"Tools.FixWizard", L"File.Part.Save"}},
        {L"StlSimplification", L"Stl Simplification",
         {L"Tools.Mark.Surface", L"Tools.Mark.Plane", L"Tools.Mark.Polyline", L"Tools.Mark.ColorSurfaces",
          L"Gui.Separator", L"Tools.Mark.Color", L"Gui.Separator", L"Tools.AutoFix.Holes"}},
        {L"StlMeshOptimization", L"Stl Mesh Optimization",
         {L"View.Shading.Triangle", L"Tools.TriangleReduction", L"Fluxmere.AspectRatioAnalysis", L"Fluxmere.Remesh",
          L"Gui.Separator", L"Tools.FixWizard", L"Gui.Separator", L"File.Part.Save"}},
    };
    ASSERT_EQ(mode->m_toolbars.size(), std::size(bars)) << "found again, not added twice";
    for (size_t i = 0; i < std::size(bars); ++i) {
        EXPECT_EQ(mode->m_toolbars[i]->m_id, bars[i].id);
        EXPECT_EQ(mode->m_toolbars[i]->m_name, bars[i].caption);
        EXPECT_EQ(mode->m_toolbars[i]->m_commands, bars[i].commands) << bars[i].id;
    }

    // A profile without the mode gets it.
    MGuiProfile empty{MSAXProductInfo(), MSAXApplicationInfo()};
    fluxmere->BuildDefaultProfile(empty);
    ASSERT_NE(empty.FindMode(L"Main"), nullptr);
    EXPECT_EQ(empty.FindMode(L"Main")->m_toolbars.size(), 3u);
}
