/*
 * Saves, loads, rebuilds and merges GUI profiles and compares the results with exact expected
 * values. The fixture fakes a single monitor, its system metrics and a new controller for each
 * test, so clamped positions and the logged prompts depend on nothing outside the test. Profiles
 * come from three sources: objects built in code, XML text wrapped around a test's modes, and
 * registrars that the controller asks to fill a profile. The later tests work on dock states and
 * menus in memory and follow the identity of objects as well as their values. Screen tables and
 * the prompt log are process-wide, so they are set before and cleared after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "common/files/MFileName.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Prompter.h"
#include "ui/guiframework/FitRectToScreen.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"

namespace {

using guiframeworktest::ControllerScope;

// Stands for the running program. Its major version 11 and build 517 differ from the 9 and 77 in
// the text of Profile(), so a test can tell whether a value came from the file or was there
// before.
MSAXProductInfo Product()
{
    return MSAXProductInfo(L"Corvan", 11, 2, 0, 517);
}

MSAXApplicationInfo Application()
{
    MSAXApplicationInfo info;
    info.m_product = L"Corvan Studio";
    info.m_externalMajor = 11;
    info.m_externalMinor = 2;
    info.m_internalMajor = 11;
    info.m_internalMinor = 2;
    info.m_internalBuild = 517;
    info.m_language = L"English";
    return info;
}

// Reads in binary so that line ends are compared as stored. A file that can't be opened gives an
// empty string and no error, so callers must check for that themselves.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that is flushed and closed at the end of the statement, so the file is
// complete before a test loads it. A failure to write is not reported.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// One 1920 x 1080 screen with a frame of 4 and a small caption of 17 pixels.
class ProfileFiles : public ::testing::Test {
protected:
    // Expected positions in the tests are worked out from these numbers; changing one of them
    // changes the results below, such as 1620 = 1920 - 300 for a dialog 300 wide.
    void SetUp() override
    {
        // The second rectangle is the work area, 40 pixels shorter than the monitor. The fitting
        // test needs the two to differ to show which of them a rectangle is held to.
        hvn::win::SetMonitorsForTesting({{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true, L"\\\\.\\DISPLAY1"}});
        const int metrics[][2] = {{SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080},       {SM_XVIRTUALSCREEN, 0},
                                  {SM_YVIRTUALSCREEN, 0}, {SM_CXVIRTUALSCREEN, 1920}, {SM_CYVIRTUALSCREEN, 1080},
                                  {SM_CXFRAME, 4},      {SM_CYFRAME, 4},           {SM_CYSMCAPTION, 17}};
        for (const auto& m : metrics)
            hvn::win::SetSystemMetricForTesting(m[0], m[1]);
        hvn::win::Prompter::ClearLog();
    }
    void TearDown() override
    {
        // The faked monitor and metrics are global, so without this they would still hold in tests
        // that run later in the same process.
        hvn::win::ResetSystemTables();
        hvn::win::Prompter::ClearLog();
    }

    // The file's text as a profile file of the running program with these modes.
    std::string Profile(const std::string& modes) const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><ProjectFile><ProductInfo><ProductLine>Corvan</ProductLine>"
               "<Version><Major>9</Major><Minor>1</Minor><Fixed>0</Fixed><Build>77</Build></Version></ProductInfo>"
               "<ApplicationInfo><Product>Old</Product></ApplicationInfo><Modes>" +
               modes + "</Modes></ProjectFile>";
    }
    // Returns the wide form of the path because that is what LoadFile takes, while the file itself
    // is written through the narrow one.
    std::wstring Write(const std::string& name, const std::string& text) const
    {
        WriteFile(folder.File(name), text);
        return folder.WFile(name);
    }

    // Declared before the folder, so it is built first and destroyed last. Registrars a test adds
    // go to this controller and not to the one the process had before.
    ControllerScope scope;
    testsupport::TempFolder folder;
};

// The caller takes the raw pointer and puts it into a dock state's m_arrBarInfo; no test deletes
// it. Everything not passed here keeps the default of CControlBarInfo, and the tests rely on that
// for docked, visible and unplaced bars.
CControlBarInfo* Bar(uint32_t id, std::vector<DWORD> bars = {})
{
    auto* info = new CControlBarInfo;
    info->m_nBarID = id;
    info->m_arrBarID = std::move(bars);
    return info;
}

// A mode that shows every rule of what is written and what is left out.
MGuiProfileMode* FullMode()
{
    // The caller owns the returned mode and hands it on to a profile with AddMode. A change to any
    // value here also changes the golden file.
    auto* mode = new MGuiProfileMode(L"Main");
    MGuiProfileMenu* file = mode->GetOrCreateMenu(L"File", L"&File");
    file->AddSubItem(new MGuiProfileMenuItem(L"File.Open"));
    file->AddSubItem(new MGuiProfileMenuItem(L"Gui.Separator"));
    // The ampersand and angle brackets have to be escaped in the XML and must come back unchanged,
    // which the golden test checks on the name.
    auto* recent = new MGuiProfileMenu(L"File.Recent", L"Recent & <last>");
    recent->AddSubItem(new MGuiProfileMenuItem(L"File.Recent.1"));
    file->AddSubItem(recent);
    // Left without entries on purpose: a top-level menu survives loading even when empty, unlike a
    // nested one.
    mode->GetOrCreateMenu(L"Help", L"&Help");

    MGuiProfileToolbar* main = mode->GetOrCreateToolbar(L"Toolbar.Main", L"Main");
    main->m_visible = false;
    main->m_showInToolbarMenu = false;
    main->AddCommand(L"File.Open");
    main->AddCommand(L"Gui.Separator");
    MGuiProfileToolbar* view = mode->GetOrCreateToolbar(L"Toolbar.View", L"View");
    view->m_separatedBar = 59500;
    view->m_resourceId = 59400;
    view->m_communicateWithApplication = true;
    view->m_imageType = 2;
    view->m_dockStyle = 0x0040F000;
    mode->m_activeTabbedToolbar = L"Toolbar.View";

    auto* key = new MGuiProfileAccelerator;
    // m_virtual is left untouched here, and the golden test expects it to be true after reading.
    key->m_command = L"File.Open";
    key->m_key = 79;
    key->m_ctrl = true;
    mode->m_accelerators.emplace_back(key);

    auto* dialog = new MGuiProfileModalDialog;
    dialog->m_posX = 10;
    dialog->m_posY = 20;
    dialog->m_sizeX = 300;
    dialog->m_sizeY = 200;
    dialog->m_activeTab = 2;
    // Foldout 0 is never set. Setting 1 and 2 fills the gap with an open one, so the list becomes
    // true, false, true.
    dialog->SetFoldoutOpen(1, false);
    dialog->SetFoldoutOpen(2, true);
    dialog->m_dialogId = 4711;
    mode->m_modalDialogs.emplace_back(dialog);
    // A dialog with nothing but defaults, next to one with everything set, so the golden file
    // covers both.
    mode->m_modalDialogs.emplace_back(new MGuiProfileModalDialog);

    auto* part = new MGuiProfileToolbox(L"Toolbox.Part");
    part->m_toolboxId = 0xF000;
    // A height of 0 does not survive the round trip: it is read back as -1, the same as the width
    // that is not set at all.
    part->m_height = 0;
    part->AddToolsheet(new MGuiProfileToolsheet(L"View.Toolsheet.Part", true));
    auto* section = new MGuiProfileToolsheet(L"View.Toolsheet.Section", false);
    section->m_tabPosition = 1;
    section->m_grouped = false;
    part->AddToolsheet(section);
    mode->m_toolboxes.emplace_back(part);
    // Has neither a name nor an id; after reading, its id is 0xFFFFFFFF.
    auto* bare = new MGuiProfileToolbox;
    bare->m_minimized = 1;
    bare->m_pushpin = 1;
    bare->m_activeTab = 1;
    bare->m_width = 340;
    bare->m_height = 500;
    mode->m_toolboxes.emplace_back(bare);

    MGuiProfileDockState* dock = mode->CreateDockState();
    dock->m_arrBarInfo.push_back(Bar(59392)); // docked, visible, unplaced: not written
    CControlBarInfo* hidden = Bar(59400);
    // Hidden and placed, so it is stored although it is docked, in contrast to the bar before it.
    hidden->m_bVisible = FALSE;
    hidden->m_pointPos = CPoint(100, 60);
    dock->m_arrBarInfo.push_back(hidden);
    CControlBarInfo* floating = Bar(59500);
    floating->m_bFloating = TRUE;
    floating->m_pointPos = CPoint(300, 400);
    floating->m_nMRUWidth = 120;
    floating->m_bDocking = TRUE;
    floating->m_uMRUDockID = AFX_IDW_DOCKBAR_TOP;
    floating->m_rectMRUDockPos = CRect(0, 0, 200, 26);
    floating->m_dwMRUFloatStyle = 0x2000;
    floating->m_ptMRUFloatPos = CPoint(300, 400);
    dock->m_arrBarInfo.push_back(floating);
    // The zeros in the list are entries in their own right and must be kept in place, so the list
    // returns as 0, 59400, 0.
    dock->m_arrBarInfo.push_back(Bar(AFX_IDW_DOCKBAR_TOP, {0, 59400, 0}));
    mode->m_mainHelpPage = L"main.htm";
    return mode;
}

TEST_F(ProfileFiles, WritesTheGoldenFileByteForByteAndReadsItBack)
{
    MGuiProfile profile(Product(), Application());
    profile.AddMode(FullMode());
    auto* support = new MGuiProfileMode(L"Support");
    support->CreateDockState(); // no entries: no "DockingState"
    profile.AddMode(support);
    // Neither "sub" nor "folder" exists yet, so the save has to create both levels.
    const std::string written = folder.File("sub/folder/GUIProfile.uip");
    ASSERT_TRUE(SaveGuiProfileFile(hvn::win::Utf8ToWide(written), profile)) << "the folders are made";
    const std::string golden = ReadFile(std::string(CORVAN_TEST_DATA) + "/GUIProfile.uip");
    // ReadFile gives an empty string for a missing file. Without this check, a missing golden file
    // and an empty result would compare as equal.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFile(written), golden);

    // Starts with blank product and application records, so the 517 and "English" checked below
    // can only have come from the file.
    MGuiProfile read{MSAXProductInfo(), MSAXApplicationInfo()};
    ASSERT_TRUE(read.LoadFile(hvn::win::Utf8ToWide(written)));
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    // The stored path is the one MFileName makes of the argument, so it is compared in that form
    // and not with the text passed in.
    EXPECT_EQ(read.m_filePath, std::wstring(MFileName(hvn::win::Utf8ToWide(written).c_str()).GET()));
    EXPECT_EQ(read.GetProductInfo().m_build, 517);
    EXPECT_EQ(read.GetApplicationInfo().m_language, L"English");
    ASSERT_EQ(read.GetModes().size(), 2u);
    const MGuiProfileMode& mode = *read.GetModes()[0];
    EXPECT_EQ(mode.m_name, L"Main");
    ASSERT_EQ(mode.m_menus.size(), 2u);
    EXPECT_TRUE(mode.m_menus[1]->GetSubItems().empty()) << "an empty menu of the mode stays";
    const auto& entries = mode.m_menus[0]->GetSubItems();
    ASSERT_EQ(entries.size(), 3u);
    const auto* recent = dynamic_cast<const MGuiProfileMenu*>(entries[2].get());
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->m_name, L"Recent & <last>");
    EXPECT_TRUE(recent->ContainsCommand(L"File.Recent.1"));
    const MGuiProfileToolbar& main = *mode.m_toolbars[0];
    EXPECT_FALSE(main.m_visible);
    EXPECT_FALSE(main.m_showInToolbarMenu);
    EXPECT_EQ(main.m_commands, (std::vector<std::wstring>{L"File.Open", L"Gui.Separator"}));
    const MGuiProfileToolbar& view = *mode.m_toolbars[1];
    EXPECT_EQ(view.m_separatedBar, 59500u);
    EXPECT_EQ(view.m_resourceId, 59400u);
    EXPECT_TRUE(view.m_communicateWithApplication);
    EXPECT_EQ(view.m_imageType, 2);
    EXPECT_EQ(view.m_dockStyle, 0x0040F000u);
    EXPECT_EQ(mode.m_activeTabbedToolbar, L"Toolbar.View");
    EXPECT_EQ(mode.m_accelerators[0]->m_key, 79);
    EXPECT_TRUE(mode.m_accelerators[0]->m_ctrl);
    EXPECT_TRUE(mode.m_accelerators[0]->m_virtual);
    const MGuiProfileModalDialog& dialog = *mode.m_modalDialogs[0];
    // The first value belongs to the foldout that FullMode() never set.
    EXPECT_EQ(dialog.m_foldouts, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(dialog.m_dialogId, 4711u);
    EXPECT_EQ(dialog.m_activeTab, 2);
    const MGuiProfileToolbox& part = *mode.m_toolboxes[0];
    EXPECT_EQ(part.m_toolboxId, 0xF000u);
    EXPECT_EQ(part.m_width, -1);
    EXPECT_EQ(part.m_height, -1);
    ASSERT_EQ(part.GetToolsheets().size(), 2u);
    EXPECT_FALSE(part.GetToolsheets()[1]->m_visible);
    EXPECT_FALSE(part.GetToolsheets()[1]->m_grouped);
    EXPECT_EQ(mode.m_toolboxes[1]->m_toolboxId, 0xFFFFFFFFu);
    EXPECT_EQ(mode.m_toolboxes[1]->m_width, 340);
    ASSERT_NE(mode.m_dockState, nullptr);
    ASSERT_EQ(mode.m_dockState->m_arrBarInfo.size(), 3u) << "the unplaced docked bar is not stored";
    // Four bars went in and the first was left out, so each later one moves down by one: index 1
    // is the floating bar 59500, index 2 the dock bar.
    EXPECT_EQ(mode.m_dockState->m_arrBarInfo[1]->m_pointPos, CPoint(300, 400));
    EXPECT_EQ(mode.m_dockState->m_arrBarInfo[2]->m_arrBarID, (std::vector<DWORD>{0, 59400, 0}));
    // FullMode() sets no screen width. The 1920 is the width faked in SetUp, recorded when the
    // file was saved.
    EXPECT_EQ(mode.m_dockState->m_screenCXRead, 1920);
    // A dock state without entries leaves nothing in the file, so it comes back as a null pointer
    // and not as an empty state. Code that uses a loaded mode must allow for that.
    EXPECT_EQ(read.GetModes()[1]->m_dockState, nullptr);

    // Written again it is the same file, but always stating the running program.
    MGuiProfile again(Product(), Application());
    // Loading replaces the records in the profile with those of the file. Here both name the same
    // program, so the second save must match the golden file to the byte.
    ASSERT_TRUE(again.LoadFile(hvn::win::Utf8ToWide(written)));
    const std::string rewritten = folder.File("again.uip");
    ASSERT_TRUE(SaveGuiProfileFile(hvn::win::Utf8ToWide(rewritten), again));
    EXPECT_EQ(ReadFile(rewritten), golden);
    // "plain" is made as a file so that no folder of that name can be created. The save must then
    // return false.
    WriteFile(folder.File("plain"), "a file, no folder");
    EXPECT_FALSE(SaveGuiProfileFile(folder.WFile("plain/GUIProfile.uip"), again)) << "no file can be made there";
}

TEST_F(ProfileFiles, ReadsValuesByTheFilesRules)
{
    // Each odd value tests one rule. Elements given twice show whether a later bad value overrides
    // an earlier good one, and the bars are listed out of order to show that they are sorted.
    const std::wstring path = Write("rules.uip", Profile(R"(<Mode><Name>Main</Name>
<Menus><Menu><Id>File</Id><SubItems><SubItem><Menu><Id>Empty</Id></Menu></SubItem>
<SubItem><Menu><Id>AlsoEmpty</Id><SubItems></SubItems></Menu></SubItem>
<SubItem><CommandID>File.Open</CommandID></SubItem></SubItems></Menu><Menu><Id>Top</Id></Menu></Menus>
<Toolbars><Toolbar><Id>A</Id><Name>Named</Name><Name></Name><DockStyle>4194304</DockStyle>
<CommunicateWithApplication>Yes</CommunicateWithApplication><Separated>4294967296</Separated></Toolbar>
<Toolbar><Id>B</Id><DockStyle>4096</DockStyle><DockStyle>65536</DockStyle><Visible>on</Visible>
<ResourceId>-1</ResourceId><ImageType>x</ImageType></Toolbar></Toolbars>
<Accelerators><Accelerator><Shift>TRUE</Shift><Ctrl>1</Ctrl><Alt>yes</Alt><Virtual>on</Virtual>
<Key>70000</Key></Accelerator></Accelerators>
<ModalDialogs><ModalDialog><PosX>1800</PosX><SizeX>300</SizeX><Foldouts>1|0||1</Foldouts></ModalDialog>
<ModalDialog><PosX>-50</PosX><SizeX>300</SizeX><Foldouts>|1|</Foldouts></ModalDialog></ModalDialogs>
<Toolsheets><Toolbox><ToolboxID>4294967295</ToolboxID><Width>340</Width><Width></Width><Height>12</Height>
<Unknown><Height>99</Height></Unknown><SubItems><Toolsheet><Name>S2</Name><TabPosition>2</TabPosition></Toolsheet>
<Toolsheet><Name>S0</Name></Toolsheet></SubItems></Toolbox>
<Toolbox><ToolboxID>-1</ToolboxID><ToolboxID>12</ToolboxID><ToolboxID>4294967296</ToolboxID></Toolbox></Toolsheets>
<DockingState><SubItems>
<Bar><BarIndex>2</BarIndex><BarID>3</BarID><Bars>1|x||3</Bars></Bar>
<Bar><BarIndex>0</BarIndex><BarID>1</BarID><Floating>1</Floating><XPos>3000</XPos><YPos>500</YPos></Bar>
<Bar><BarIndex>1</BarIndex><BarID>2</BarID><Floating>1</Floating><XPos>-2</XPos><YPos>500</YPos></Bar>
<Bar><BarIndex>3</BarIndex><BarID>4</BarID><XPos>0</XPos><YPos>0</YPos></Bar>
</SubItems><ScreenCX>1280</ScreenCX></DockingState></Mode>)"));
    MGuiProfile profile(Product(), Application());
    ASSERT_TRUE(profile.LoadFile(path));
    ASSERT_EQ(profile.GetModes().size(), 1u);
    const MGuiProfileMode& mode = *profile.GetModes()[0];

    ASSERT_EQ(mode.m_menus.size(), 2u);
    // Four entries were possible but both pop-ups without entries are gone, whether their SubItems
    // element is missing or present and empty. Only the command remains.
    ASSERT_EQ(mode.m_menus[0]->GetSubItems().size(), 1u) << "nested menus without entries are dropped";
    EXPECT_TRUE(mode.m_menus[0]->ContainsCommand(L"File.Open"));
    EXPECT_EQ(mode.m_menus[1]->m_id, L"Top");

    const MGuiProfileToolbar& a = *mode.m_toolbars[0];
    // The second Name element is empty and still replaces "Named". Numbers behave differently: an
    // empty one keeps what was read before.
    EXPECT_EQ(a.m_name, L"") << "an empty text empties a string";
    // 4194304 is 0x00400000, one of the bits in the 0x0040F000 of the golden test. The value
    // 65536, or 0x00010000, lies outside them and is refused below, so the earlier 4096 stays.
    EXPECT_EQ(a.m_dockStyle, 4194304u);
    EXPECT_TRUE(a.m_communicateWithApplication);
    // 4294967296 is one more than the largest 32-bit value. It is not cut down to its low bits but
    // ignored, and the field keeps its starting value of 0.
    EXPECT_EQ(a.m_separatedBar, 0u) << "beyond 32 bits: left alone";
    const MGuiProfileToolbar& b = *mode.m_toolbars[1];
    EXPECT_EQ(b.m_dockStyle, 4096u) << "65536 is no docking style";
    // "on" is not a word for true, unlike "TRUE", "1", "yes" and "Yes" in this text. It sets the
    // flag to false and does not leave it as it was, as m_virtual below also shows.
    EXPECT_FALSE(b.m_visible);
    EXPECT_EQ(b.m_resourceId, 0u);
    // "x" is no number, so the field keeps the value it starts with, which is 3.
    EXPECT_EQ(b.m_imageType, 3);

    const MGuiProfileAccelerator& key = *mode.m_accelerators[0];
    EXPECT_TRUE(key.m_shift);
    EXPECT_TRUE(key.m_ctrl);
    EXPECT_TRUE(key.m_alt);
    EXPECT_FALSE(key.m_virtual);
    EXPECT_EQ(key.m_key, 0) << "beyond 16 bits: left alone";

    const MGuiProfileModalDialog& right = *mode.m_modalDialogs[0];
    // 1800 + 300 = 2100 reaches past the screen width of 1920, so the dialog moves left to 1920 -
    // 300 = 1620 and keeps its size. A negative position becomes 0, also with the size kept.
    EXPECT_EQ(right.m_posX, 1620);
    EXPECT_EQ(right.m_sizeX, 300);
    // The text "1|0||1" has four parts, and the empty one is skipped instead of counting as a
    // closed foldout. The same rule turns "|1|" into a single value.
    EXPECT_EQ(right.m_foldouts, (std::vector<bool>{true, false, true}));
    // Index 5 is beyond the three stored values, and a foldout nobody has recorded counts as open.
    EXPECT_TRUE(right.IsFoldoutOpen(5));
    EXPECT_FALSE(right.IsFoldoutOpen(1));
    EXPECT_EQ(mode.m_modalDialogs[1]->m_posX, 0);
    EXPECT_EQ(mode.m_modalDialogs[1]->m_sizeX, 300);
    EXPECT_EQ(mode.m_modalDialogs[1]->m_foldouts, (std::vector<bool>{true}));

    MGuiProfileToolbox& box = *mode.m_toolboxes[0];
    EXPECT_EQ(box.m_toolboxId, 0xFFFFFFFFu);
    EXPECT_EQ(box.m_width, 340) << "an empty number keeps the value";
    EXPECT_EQ(box.m_height, 12) << "an unknown element is skipped with what it holds";
    // The file lists S2 before S0. The order by tab position is made by this call and not by
    // loading, so it must come before the sheets are looked up by index.
    box.InitAfterLoading();
    EXPECT_EQ(box.GetToolsheets()[0]->m_name, L"S0");
    // The last of the three ids is too large for 32 bits and is ignored, which leaves the 12 read
    // before it.
    EXPECT_EQ(mode.m_toolboxes[1]->m_toolboxId, 12u);

    const auto& bars = mode.m_dockState->m_arrBarInfo;
    ASSERT_EQ(bars.size(), 4u);
    const struct {
        UINT id;
        LONG x, y;
    } expected[] = {{1, 1916, 500}, {2, 1, 500}, {3, -1, -1}, {4, 4, 21}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bars[i]->m_nBarID, expected[i].id) << i;
        EXPECT_EQ(bars[i]->m_pointPos, CPoint(expected[i].x, expected[i].y)) << i;
    }
    // "1|x||3" has four parts but gives three numbers, so the unreadable part and the empty one
    // are not treated alike: one yields 0, the other nothing.
    EXPECT_EQ(bars[2]->m_arrBarID, (std::vector<DWORD>{1, 0, 3}));
    EXPECT_EQ(mode.m_dockState->m_screenCXRead, 1280);
    // The records read from the file are only an intermediate step; once the bars have been made
    // from them the list must be empty.
    EXPECT_TRUE(mode.m_dockState->m_readList.empty());
}

TEST_F(ProfileFiles, AHeaderOnlyReadStopsAfterTheApplicationRecord)
{
    const std::wstring path = Write("header.uip", Profile("<Mode><Name>Main</Name></Mode>"));
    MGuiProfile profile{MSAXProductInfo(), MSAXApplicationInfo()};
    // This mode must be gone after the read. A header-only read clears the modes too, even though
    // it loads none to replace them.
    profile.AddMode(new MGuiProfileMode(L"Old"));
    profile.m_headerOnly = true;
    EXPECT_TRUE(profile.LoadFile(path));
    EXPECT_TRUE(profile.GetModes().empty());
    EXPECT_EQ(profile.GetProductInfo().m_major, 9);
    EXPECT_EQ(profile.GetProductInfo().m_build, 77);
    EXPECT_EQ(profile.GetApplicationInfo().m_product, L"Old");
    // Unlike a full load, a header-only read does not record the path, so the profile is not taken
    // as coming from that file.
    EXPECT_TRUE(profile.m_filePath.empty());
    EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "stopping is no error";
}

TEST_F(ProfileFiles, AFileThatFailsToReadLeavesTheProfileAsItWas)
{
    // Pop-ups nested `levels` deep under a mode's menu, each holding the next.
    const auto nested = [this](int levels) {
        // Every level gets a command after its inner pop-up, so none is dropped as empty. Two
        // levels, for example, give a pop-up holding a pop-up with one command, followed by a
        // command of its own.
        std::string open, close;
        for (int i = 0; i < levels; ++i) {
            open += "<SubItem><Menu><Id>m</Id><SubItems>";
            close += "<SubItem><CommandID>c</CommandID></SubItem></SubItems></Menu></SubItem>";
        }
        return Profile("<Mode><Name>New</Name><Menus><Menu><Id>top</Id><SubItems>" + open + close +
                       "</SubItems></Menu></Menus></Mode>");
    };
    // Together with the 4096 added below this makes 4097 numbers in one list, which the reader
    // refuses.
    std::string bars = "0";
    for (int i = 0; i < 4096; ++i)
        bars += "|1";
    // A missing file fails silently, while one that can't be read to the end fails with one
    // message. The menu "top" counts as a level itself, so kMaxDepth - 1 pop-ups below it are the
    // deepest that load.
    const struct {
        const char* name;
        std::string text;
        bool loads;
        bool message;
    } cases[] = {
        {"missing.uip", std::string(), false, false},
        {"unclosed.uip", Profile("<Mode><Name>New</Name><Menus><Menu>"), false, true},
        {"deepest.uip", nested(MGuiProfileMenu::kMaxDepth - 1), true, false},
        {"deeper.uip", nested(MGuiProfileMenu::kMaxDepth), false, true},
        {"bars.uip",
         Profile("<Mode><Name>New</Name><DockingState><SubItems><Bar><Bars>" + bars +
                 "</Bars></Bar></SubItems></DockingState></Mode>"),
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text marks the case where no file is written, so the path leads nowhere.
        const std::wstring path = c.text.empty() ? folder.WFile(c.name) : Write(c.name, c.text);
        MGuiProfile profile(Product(), Application());
        profile.AddMode(new MGuiProfileMode(L"Kept"));
        EXPECT_EQ(profile.LoadFile(path), c.loads);
        ASSERT_EQ(profile.GetModes().size(), 1u);
        // On failure the old mode and the old version 11 must both still be there. A reader that
        // filled the profile as it went along would lose them halfway through a broken file.
        EXPECT_EQ(profile.GetModes()[0]->m_name, c.loads ? L"New" : L"Kept");
        EXPECT_EQ(profile.GetProductInfo().m_major, c.loads ? 9 : 11);
        EXPECT_EQ(profile.m_filePath.empty(), !c.loads);
        EXPECT_EQ(hvn::win::Prompter::Log().size(), c.message ? 1u : 0u);
        // The log is shared by all cases, so it is emptied here to let the next one count its own
        // messages from zero.
        hvn::win::Prompter::ClearLog();
    }
}

// Fills "Main" with a fresh menu, a toolbar and a tool box each time a profile is rebuilt.
class DefaultsRegistrar : public guiframeworktest::TestRegistrar {
public:
    // The profile may already hold the mode, so it is looked up before one is created; a second
    // mode of the same name would otherwise be added. GetOrCreateMenu and GetOrCreateToolbar serve
    // the same end within the mode.
    void FillProfile(MGuiProfile& profile) override
    {
        MGuiProfileMode* mode = profile.FindMode(L"Main");
        if (!mode) {
            mode = new MGuiProfileMode(L"Main");
            profile.AddMode(mode);
        }
        mode->GetOrCreateMenu(L"File")->AddSubItem(new MGuiProfileMenuItem(L"File.Open"));
        mode->GetOrCreateToolbar(L"Toolbar.Main", L"Main")->AddCommand(L"File.Open");
        auto* box = new MGuiProfileToolbox(L"Box");
        box->m_toolboxId = 0xF000;
        box->AddToolsheet(new MGuiProfileToolsheet(L"Sheet", true));
        // Adding the box also puts an entry for its sheet into the menu passed here, which is why
        // the test finds one entry in "View".
        mode->AddToolbox(mode->GetOrCreateMenu(L"View"), box);
    }
};

TEST_F(ProfileFiles, RebuildingFromTheRegistrarsKeepsTheUsersLayout)
{
    // Must come before ResetToDefaults, which fills the profile through the registrars the
    // controller knows at that moment.
    scope.Controller().AddRegistrar(new DefaultsRegistrar);
    MGuiProfile profile(Product(), Application());
    profile.ResetToDefaults(true, false, nullptr);
    MGuiProfileMode* mode = profile.FindMode(L"Main");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->m_menus[1]->GetSubItems().size(), 1u) << "the tool sheet's entry";
    // The changes from here on are what a user might make: a hidden toolbar, another tab, an extra
    // menu entry and a dock state.
    mode->m_toolbars[0]->m_visible = false;
    mode->m_toolboxes[0]->m_activeTab = 2;
    mode->m_menus[0]->AddSubItem(new MGuiProfileMenuItem(L"User.Added"));
    mode->CreateDockState()->m_arrBarInfo.push_back(Bar(59500));
    // Kept to compare addresses later: the dock state must be handed on as the same object, not
    // copied.
    const MGuiProfileDockState* dock = mode->m_dockState.get();

    profile.RefreshFromDefaults();
    // Looked up again because the refresh may have put a new mode object in place of the old one,
    // so the earlier pointer must not be used.
    mode = profile.FindMode(L"Main");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->m_dockState.get(), dock);
    EXPECT_FALSE(mode->m_toolbars[0]->m_visible);
    EXPECT_EQ(mode->m_toolboxes[0]->m_activeTab, 2u);
    EXPECT_FALSE(mode->m_menus[0]->ContainsCommand(L"User.Added")) << "menus come fresh";
    EXPECT_EQ(mode->m_menus[0]->GetSubItems().size(), 1u);
    EXPECT_EQ(profile.GetProductInfo().m_build, 517);
}

// Lists one level of a menu in order. Pop-ups appear as their id in brackets and are not entered,
// so "[Sub]" shows where one stands without its contents. The cast relies on an entry being either
// a command or a menu.
std::vector<std::wstring> Commands(const MGuiProfileMenu& menu)
{
    std::vector<std::wstring> names;
    for (const auto& item : menu.GetSubItems()) {
        if (auto* command = dynamic_cast<const MGuiProfileMenuItem*>(item.get()))
            names.push_back(command->m_command);
        else
            names.push_back(L"[" + static_cast<const MGuiProfileMenu*>(item.get())->m_id + L"]");
    }
    return names;
}

// The steps build on each other, since each one works on the menu as the one before left it.
TEST_F(ProfileFiles, MenusLoseWhatARegistrarTakesAndEditInMenuOrder)
{
    // Both registrars use the local id 1, so the commands have to be told apart by their registrar
    // and not by that number.
    auto* ours = new guiframeworktest::TestRegistrar(nullptr, {{1, L"Ours.A"}, {2, L"Ours.B"}});
    auto* theirs = new guiframeworktest::TestRegistrar(nullptr, {{1, L"Theirs.A"}});
    scope.Controller().AddRegistrar(ours);
    scope.Controller().AddRegistrar(theirs);
    ours->RegisterAll();
    theirs->RegisterAll();
    MGuiProfile profile(Product(), Application());
    auto* mode = new MGuiProfileMode(L"Main");
    profile.AddMode(mode);
    MGuiProfileMenu* menu = mode->GetOrCreateMenu(L"File");
    menu->AddSubItem(new MGuiProfileMenuItem(L"Ours.A"));
    auto* sub = new MGuiProfileMenu(L"Sub");
    sub->AddSubItem(new MGuiProfileMenuItem(L"Theirs.A"));
    sub->AddSubItem(new MGuiProfileMenuItem(L"Ours.B"));
    menu->AddSubItem(sub);
    menu->AddSubItem(new MGuiProfileMenuItem(L"Theirs.A"));
    menu->AddSubItem(new MGuiProfileMenuItem(L"Unknown"));

    MGuiProfileMenu copy;
    // The menu has four entries and is assigned twice, giving 4 + 4 = 8. A caller that wants a
    // plain copy has to start from an empty menu.
    copy = *menu;
    copy = *menu;
    EXPECT_EQ(copy.GetSubItems().size(), 8u) << "assignment appends";
    EXPECT_TRUE(MGuiProfileMode::MenusContainCommand(mode->m_menus, L"Ours.B"));

    // Takes out one occurrence and searches pop-ups where they stand in the order. "Sub" comes
    // before the menu's own "Theirs.A", so the entry inside it goes and the outer one stays.
    EXPECT_TRUE(menu->RemoveCommand(L"Theirs.A"));
    EXPECT_EQ(Commands(*sub), (std::vector<std::wstring>{L"Ours.B"})) << "the pop-up's entry came first";
    menu->InsertSubItemAfter(new MGuiProfileMenuItem(L"After"), L"Ours.A");
    // No entry has this name, so the new one is put at the end instead of being lost.
    menu->InsertSubItemAfter(new MGuiProfileMenuItem(L"Last"), L"Nowhere");
    EXPECT_EQ(Commands(*menu), (std::vector<std::wstring>{L"Ours.A", L"After", L"[Sub]", L"Theirs.A", L"Unknown",
                                                          L"Last"}));

    // Passing the profile has the registrar's commands removed from its menus at every depth:
    // "Ours.A" here and "Ours.B" inside the pop-up. "Unknown" belongs to no registrar and stays.
    EXPECT_TRUE(scope.Controller().RemoveRegistrar(ours, &profile));
    EXPECT_EQ(Commands(*menu), (std::vector<std::wstring>{L"After", L"[Sub]", L"Theirs.A", L"Unknown", L"Last"}));
    EXPECT_TRUE(sub->GetSubItems().empty());
    // Asking for an existing menu with a caption returns the same object but clears its entries,
    // so the pointer to the pop-up must not be used after this.
    EXPECT_EQ(mode->GetOrCreateMenu(L"File", L"&File"), menu) << "the same menu, emptied";
    EXPECT_TRUE(menu->GetSubItems().empty());
    EXPECT_EQ(menu->GetCaption(), L"&File");
    // Once removed, the registrar belongs to the caller again. It must be deleted after
    // RemoveRegistrar, which still needs it.
    delete ours;

    MGuiProfileToolbar toolbar(L"Bar");
    for (const wchar_t* command : {L"Theirs.A", L"Gui.Separator", L"Gone"})
        toolbar.AddCommand(command);
    scope.Controller().Build(); // without a main window: nothing, so no separator yet
    // Of the three commands only "Theirs.A" is known: "Gone" was never registered and the
    // separator not yet. Registering it raises the count to 2, and passing true leaves separators
    // out again.
    EXPECT_EQ(toolbar.CountAvailableCommands(false), 1);
    scope.Controller().RegisterSeparator();
    EXPECT_EQ(toolbar.CountAvailableCommands(false), 2);
    EXPECT_EQ(toolbar.CountAvailableCommands(true), 1);
}

TEST_F(ProfileFiles, TakingOverAnOlderLayoutSwapsOrMergesItsDockStates)
{
    // Every toolbar gets the resource id 59500, which ties it to the one bar in the dock state.
    // Whether two modes have the same toolbars then depends on their ids alone.
    const auto makeMode = [](const std::wstring& name, std::initializer_list<const wchar_t*> toolbars) {
        auto* mode = new MGuiProfileMode(name);
        for (const wchar_t* id : toolbars)
            mode->GetOrCreateToolbar(id)->m_resourceId = 59500;
        mode->CreateDockState()->m_arrBarInfo.push_back(Bar(59500));
        return mode;
    };
    MGuiProfile fresh(Product(), Application()), older(Product(), Application());
    fresh.AddMode(makeMode(L"Main", {L"Toolbar.Main"}));
    fresh.AddMode(makeMode(L"Support", {L"Toolbar.Main", L"Toolbar.New"}));
    fresh.AddMode(makeMode(L"Tooling", {}));
    older.AddMode(makeMode(L"Main", {L"Toolbar.Main"}));
    older.AddMode(makeMode(L"Support", {L"Toolbar.Main"}));
    older.FindMode(L"Main")->m_toolbars[0]->m_visible = false;
    older.FindMode(L"Main")->m_toolbars[0]->m_separatedBar = 59600;
    older.FindMode(L"Support")->m_dockState->m_arrBarInfo[0]->m_bFloating = TRUE;
    // Taken before the takeover, because the state moves from the older profile to the new one and
    // only its address proves that it was not copied.
    const MGuiProfileDockState* olderMain = older.FindMode(L"Main")->m_dockState.get();
    const MGuiProfileDockState* freshTooling = fresh.FindMode(L"Tooling")->m_dockState.get();

    fresh.TakeOverLayout(older);
    EXPECT_EQ(fresh.FindMode(L"Main")->m_dockState.get(), olderMain) << "the same toolbars: the older state whole";
    EXPECT_FALSE(fresh.FindMode(L"Main")->m_toolbars[0]->m_visible);
    EXPECT_EQ(fresh.FindMode(L"Main")->m_toolbars[0]->m_separatedBar, 59600u);
    // "Toolbar.New" exists only in the new profile, so the older state can't be used as it is. The
    // bar 59500 takes its floating flag from the older state and appears once, not twice.
    const auto& merged = fresh.FindMode(L"Support")->m_dockState->m_arrBarInfo;
    ASSERT_EQ(merged.size(), 1u) << "other toolbars: merged";
    EXPECT_TRUE(merged[0]->m_bFloating);
    EXPECT_EQ(fresh.FindMode(L"Tooling")->m_dockState.get(), freshTooling) << "no older mode of the name";
}

TEST_F(ProfileFiles, MergingCarriesTheUsersToolbarBarsIntoTheNewLayout)
{
    MGuiProfileMode mode(L"Main");
    // Links bar 59500 to a toolbar of the mode, which decides what the merge carries over. Bar
    // 59430 in the source has no such toolbar and is left behind.
    mode.GetOrCreateToolbar(L"Toolbar.Main")->m_resourceId = 59500;
    MGuiProfileDockState target;
    target.m_arrBarInfo.push_back(Bar(59500));
    target.m_arrBarInfo.push_back(Bar(59419, {0, 59500, 0, 59420, 0}));
    target.m_arrBarInfo.push_back(Bar(59421, {0, 59500, 0}));
    target.m_arrBarInfo.push_back(Bar(59420));
    target.m_dockingPairs = {{59500, 59420}, {59420, 59421}};
    target.m_floatingPlacements = {{59500, 10, 10, 0}, {59420, -1, -1, 0}};
    MGuiProfileDockState source;
    CControlBarInfo* floating = Bar(59500);
    floating->m_bFloating = TRUE;
    floating->m_pointPos = CPoint(700, 300);
    source.m_arrBarInfo.push_back(floating);
    source.m_arrBarInfo.push_back(Bar(AFX_IDW_DOCKBAR_FLOAT, {0, 59500, 0}));
    source.m_arrBarInfo.push_back(Bar(59430));

    MergeDockState(target, source, mode);
    std::vector<UINT> ids;
    for (const CControlBarInfo* info : target.m_arrBarInfo)
        ids.push_back(info->m_nBarID);
    // The old 59500 is removed and the user's one is added at the end with the floating frame that
    // holds it. Bar 59421 listed nothing but 59500, so with only zeros left it goes as well, while
    // 59419 stays for the sake of 59420.
    EXPECT_EQ(ids, (std::vector<UINT>{59419, 59420, 59500, AFX_IDW_DOCKBAR_FLOAT}));
    EXPECT_EQ(target.m_arrBarInfo[0]->m_arrBarID, (std::vector<DWORD>{0, 0, 59420, 0}));
    EXPECT_TRUE(target.m_arrBarInfo[2]->m_bFloating);
    EXPECT_EQ(target.m_arrBarInfo[2]->m_pointPos, CPoint(700, 300));
    EXPECT_EQ(target.m_arrBarInfo[3]->m_arrBarID, (std::vector<DWORD>{0, 59500, 0}));
    // Pairs and placements that name 59500 described its old place and are dropped; those of other
    // bars remain.
    EXPECT_EQ(target.m_dockingPairs, (std::vector<std::pair<uint32_t, uint32_t>>{{59420, 59421}}));
    ASSERT_EQ(target.m_floatingPlacements.size(), 1u);
    EXPECT_EQ(target.m_floatingPlacements[0].barId, 59420u);

    // Floating frames left without a bar go; records of one bar replace each other.
    target.m_arrBarInfo.push_back(Bar(AFX_IDW_DOCKBAR_FLOAT, {0}));
    RemoveEmptyFloatingFrames(target);
    EXPECT_EQ(target.m_arrBarInfo.size(), 4u);
    EXPECT_EQ(target.m_arrBarInfo[3]->m_arrBarID.size(), 3u);
    MGuiProfileDockState built;
    // The third record replaces the first because both have the id 59500, but the two with id 0 do
    // not replace each other. The index is the list's length at that time, so the replacing record
    // has 2, and three records remain.
    const uint32_t recordIds[] = {59500, 0, 59500, 0};
    for (uint32_t id : recordIds) {
        auto* record = new MGuiProfileControlBarInfo;
        record->m_info.m_nBarID = id;
        record->m_barIndex = uint32_t(built.m_readList.size());
        built.AddBarRecord(record);
    }
    ASSERT_EQ(built.m_readList.size(), 3u);
    EXPECT_EQ(built.m_readList[0]->m_barIndex, 2u) << "the second record of 59500 in the first's place";
}

TEST_F(ProfileFiles, RectanglesComeBackOntoAMonitor)
{
    // A second monitor detached, the virtual screen not yet told.
    hvn::win::SetSystemMetricForTesting(SM_CXVIRTUALSCREEN, 3840);
    // A rectangle that has to move keeps its size against the right and bottom edges: 1800 to 2100
    // becomes 1620 to 1920, and 1030 to 1130 ends at the work area's 1040. One that lies within
    // the monitor stays, even over the task bar. At the left and top it is cut instead, from 100
    // wide to 40.
    const struct {
        RECT stored, fitted;
    } cases[] = {
        {{2500, 100, 2800, 400}, {1620, 100, 1920, 400}}, // on the lost monitor: the work area
        {{1800, 1030, 2100, 1130}, {1620, 940, 1920, 1040}}, // moved: clear of the task bar
        {{1700, 1000, 1900, 1060}, {1700, 1000, 1900, 1060}}, // where the user left it
        {{3900, 10, 4000, 50}, {1820, 10, 1920, 50}},
        {{-60, -10, 40, 90}, {0, 0, 40, 90}},             // left and top move, the far edges stay
        {{100, 100, 300, 300}, {100, 100, 300, 300}},
    };
    for (const auto& c : cases) {
        const RECT r = FitRectToScreen(c.stored);
        // The stored left edge differs in every case, so it is enough to name the case that
        // failed.
        EXPECT_EQ(r.left, c.fitted.left) << c.stored.left;
        EXPECT_EQ(r.top, c.fitted.top) << c.stored.left;
        EXPECT_EQ(r.right, c.fitted.right) << c.stored.left;
        EXPECT_EQ(r.bottom, c.fitted.bottom) << c.stored.left;
    }
}

} // namespace
