// The docked fix tool pages in a tool box over a document: the mode buttons and the current
// fix page, the idle sync of the buttons from the mouse mode, the profile fields each page
// edits, and the repairs it runs with the profiles the runner is given and the history.
#include "FixTestSupport.h"

#include <map>
#include <new>

#include "document/CorvanDoc.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/History.h"
#include "platform/mfc/CDocView.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/fix/FixUtilities.h"
#include "ui/fix/FixWizardRepairPage.h"
#include "ui/fix/MarkingTools.h"
#include "ui/fix/profiles/FixWizardPageProfiles.h"
#include "ui/fix/toolpages/FixToolPageBase.h"
#include "ui/fix/toolpages/FixToolPages.h"
#include "ui/fix/FixWizardPageDoubleSurfaces.h"
#include "ui/fix/FixWizardPageTriangles.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "model/operations/tests/NoiseShellsTestSupport.h"
#include "ui/preferences/CPreferencesRP.h"

using namespace fixtest;
using namespace Corvan::Fix;

namespace {

// The active mode and variant the pages read; what was started, one line per call.
struct ToolPageMouse : CorvanCore::IMouseManager {
    // There is no mode object to return, so a request is recorded and has no other effect. In
    // particular it leaves the active index as it was.
    MMOUSE* ActivateMode(int index) override
    {
        calls.push_back("activate " + std::to_string(index));
        return nullptr;
    }
    MMOUSE* PopMode(bool) override
    {
        calls.push_back("pop");
        return nullptr;
    }
    int GetActiveModeIndex() const override { return active; }
    int GetActiveModeSubKind() const override { return variant; }
    std::vector<std::string> calls;
    // Set by the tests themselves. A click on a mode button does not change it, so an idle update
    // sees just the mode a test has written here.
    int active = CorvanCore::MouseModes::NoMode;
    int variant = -1;
};

// One switch answers all three questions. The counter covers the question about the active parts
// alone.
struct ToolPageMemory : DocumentHooks::IPartMemoryStates {
    bool EnsureActivePartsInMemory(bool, int32_t, bool) override
    {
        ++asked;
        return answer;
    }
    bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>&, bool) override { return answer; }
    bool EnsurePartMemoryState(CorvanCore::Part*, int32_t, bool) override { return answer; }
    bool answer = true;
    int asked = 0;
};

// Gives the marking tool frame a view to return. It has no data set and ignores redraw requests.
struct ToolPageView : CorvanCore::DataSetView {
    CorvanCore::DataSet* GetDataSet() override { return nullptr; }
    void RequestRedraw() override {}
    void RequestOverlayRedraw() override {}
};

// CFrameWnd deletes itself in PostNcDestroy. This frame is a member of the fixture, so that
// deletion must not happen.
struct ToolBoxFrame : CFrameWnd {
    void PostNcDestroy() override {}
};

// Gives a test a frame, a tool box docked at its right side and one selected cube. The repair hook
// leaves the mesh alone and copies the profile it was given into runs, so most tests judge a
// repair by the settings it was started with.
class FixToolPages : public FixTest {
protected:
    FixToolPages()
    {
        // MFC looks up dialog templates in this module, so the handle must be set before a page is
        // opened. The library is loaded by the member initialiser, which has run by now.
        AfxSetResourceHandle(english);
        texts.Set(36451, L"Fix profile");
        texts.Set(455, L"Enter a number");
        texts.Set(35337, L"Used %.3f %s");
        // The defaults come first because they would overwrite the name, and a later test expects
        // "standard" in the history comment.
        ResetToApplicationDefaults(profile.GetProfile());
        profile.GetProfile().name = L"standard";
        InstallFixUtilities();
        DocumentHooks::InstallPartMemoryStates(&memory);
        document->OnNewDocument();
        part = AddPart(L"bracket", Cube(10000), true);
        SetPartRepair([this](AutomaticFixTarget& target) {
            // A copy is needed because a custom run passes a profile of its own that is gone
            // afterwards. It is taken before the throw, so a failing run is recorded as well.
            runs.push_back(*target.profile);
            // A run that does nothing: the runner reports the failure.
            if (failRuns)
                throw std::bad_alloc();
        });
        // The second callback is how the tests notice that a page started its task: each query
        // raises taskQueries by one, and they compare the count before and after.
        InstallMarkingToolFrame({[this] { return &view; },
                                 [this] {
                                     ++taskQueries;
                                     return 0;
                                 },
                                 nullptr});
        frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 760));
        CDockBarEx::FrameEnableDocking(&frame, CBRS_ALIGN_ANY, false, false, 0);
        box.Create(&frame, 139, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT);
        box.EnableDocking(CBRS_ALIGN_ANY);
        frame.DockControlBar(&box, AFX_IDW_DOCKBAR_RIGHT);
        winApp.m_pMainWnd = &frame;
        ClearGroupedDockActivePages();
        // Drops messages raised during the setup, so that a test counting log entries sees its
        // own.
        hvn::win::Prompter::ClearLog();
    }
    ~FixToolPages() override
    {
        // The box was given plain pointers, so the pages have to leave it before they are freed.
        // After that the box is destroyed before the frame that holds it.
        for (auto& page : pages)
            box.RemovePage(page.get(), true);
        pages.clear();
        ClearGroupedDockActivePages();
        box.DestroyWindow();
        frame.DestroyWindow();
        winApp.m_pMainWnd = nullptr;
        // These callbacks capture the fixture. The repair hook is emptied here although the base
        // destructor does it too, because runs and failRuns are already gone when that one runs.
        InstallMarkingToolFrame({});
        SetFixToolPagesReload({});
        SetPartRepair({});
        document.reset();
        DocumentHooks::InstallPartMemoryStates(nullptr);
        RemoveFixUtilities();
        AfxSetResourceHandle(nullptr);
    }
    // The page added to the box and shown as its active page.
    template <class Page>
    Page& Open()
    {
        auto page = std::make_unique<Page>();
        Page& ref = *page;
        box.AddPage(page.get());
        frame.ShowControlBar(&box, TRUE, FALSE);
        // The new page is not in the vector yet, so the vector's size is the page's index in the
        // box: 0 for the first page opened.
        box.Activate(int(pages.size()));
        frame.RecalcLayout();
        pages.push_back(std::move(page));
        // Without a window the later clicks would reach no control, and a test would fail far from
        // the cause.
        EXPECT_NE(ref.m_hWnd, nullptr);
        return ref;
    }
    // BM_CLICK acts like a user's click: an automatic check box toggles and the page gets its
    // notification, all before SendMessage returns.
    static void Click(CWnd& page, UINT id) { ::SendMessageW(::GetDlgItem(page.m_hWnd, int(id)), BM_CLICK, 0, 0); }
    // Delivers a notification such as EN_KILLFOCUS without a real change of focus, in the form a
    // control uses: id in the low word, code in the high word and the control's handle in lParam.
    static void Send(CWnd& page, UINT id, WORD code)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), LPARAM(::GetDlgItem(page.m_hWnd, int(id))));
    }
    // Setting the text of an edit raises EN_CHANGE, so the page's change handler runs as it does
    // for real typing.
    static void Type(CWnd& page, UINT id, const wchar_t* text) { page.SetDlgItemText(int(id), text); }
    static std::wstring Text(CWnd& page, UINT id)
    {
        CString text;
        page.GetDlgItemText(int(id), text);
        return text.GetString();
    }
    // One radio of a pair ticked, without the handlers (the ids of a range may hold others).
    static void Choose(CWnd& page, std::initializer_list<UINT> group, UINT chosen)
    {
        for (UINT id : group)
            page.CheckDlgButton(int(id), id == chosen ? BST_CHECKED : BST_UNCHECKED);
    }
    static bool Checked(CWnd& page, UINT id) { return page.IsDlgButtonChecked(int(id)) == BST_CHECKED; }
    static bool Enabled(CWnd& page, UINT id) { return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, int(id))) != FALSE; }
    // The idle update of the box's active page, as the pump sends it.
    void Idle() { box.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0); }
    MStlBaseOperatorFixerProfile& Profile() { return profile.GetProfile(); }
    std::wstring LastComment()
    {
        // Gives the newest entry's comment, or an empty string when the mesh has no history or the
        // history has no entries.
        MHistory* h = CorvanCore::HistoryUtilities::GetMeshHistory(part->GetStl());
        return h && h->GetCount() ? h->Get(h->GetCount() - 1)->comment : L"";
    }

    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    CPreferencesRP preferences;
    CorvanFixProfileCurrent profile;
    std::unique_ptr<CCorvanDoc> document = std::make_unique<CCorvanDoc>();
    ToolPageMouse mouse;
    ToolPageMemory memory;
    ToolPageView view;
    ToolBoxFrame frame;
    CDockToolBox box{std::wstring(L"Fix")};
    std::vector<std::unique_ptr<CDockToolPage>> pages;
    CorvanCore::Part* part = nullptr;
    // One profile for each repair run, in the order they ran. Tests clear it between steps to
    // count from zero.
    std::vector<MStlBaseOperatorFixerProfile> runs;
    bool failRuns = false;
    int taskQueries = 0;
};

} // namespace

// Each case clicks the second button while the memory check is refused, then again with it
// allowed, and then the first button. On a page that asks the check, the refused click presses
// nothing, leaves the current page alone and queries no task, while the basic page never asks and
// goes ahead at once.
TEST_F(FixToolPages, ModeButtonsPressAloneMakeThePageCurrentAndStartItsTaskUnlessTheMemoryCheckIsRefused)
{
    auto& basic = Open<CToolPageFixNormal>();
    auto& triangle = Open<CToolPageFixTriangle>();
    auto& hole = Open<CToolPageFixHole>();
    auto& point = Open<CToolPageFixPoint>();
    // The pages' height, or more where the box needs it to show the whole template.
    EXPECT_GE(basic.GetHeight() + 2, CFixToolPage::kDockWidth);
    struct Case {
        CFixToolPage* page;
        UINT first, second;
        // Positions are what GetPressedModeButton returns: they count from 1, and 0 means none is
        // pressed. The hole page's bridge is 3 because that page has another mode at 2.
        int32_t firstPosition, secondPosition;
        bool checksMemory;
    };
    const Case cases[] = {
        {&basic, CToolPageFixNormal::kMarkTriangles, CToolPageFixNormal::kMarkShells, 1, 2, false},
        {&triangle, CToolPageFixTriangle::kMark, CToolPageFixTriangle::kCreate, 1, 2, true},
        {&hole, CToolPageFixHole::kMarkEdges, CToolPageFixHole::kBridge, 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // Without this the page of an earlier click would still be current, and the check after
        // the refusal would not show what this click did.
        ClearGroupedDockActivePages();
        // Opening pages and earlier clicks raise the count too, so the difference is what gets
        // compared.
        const int queries = taskQueries;
        memory.answer = false;
        Click(*c.page, c.second);
        EXPECT_EQ(c.page->GetPressedModeButton(), c.checksMemory ? 0 : c.secondPosition);
        EXPECT_EQ(GetCurrentFixPage() == c.page, !c.checksMemory) << "a refused check changes nothing";
        EXPECT_EQ(taskQueries - queries, c.checksMemory ? 0 : 1);
        memory.answer = true;
        Click(*c.page, c.second);
        Click(*c.page, c.first);
        EXPECT_EQ(c.page->GetPressedModeButton(), c.firstPosition);
        EXPECT_FALSE(Checked(*c.page, c.second)) << "the other button is released";
        EXPECT_EQ(GetCurrentFixToolPage(), c.page);
    }
    // The point page's boxes tick themselves; the add box wins over the remove box.
    Click(point, CToolPageFixPoint::kRemoveMode);
    EXPECT_EQ(GetCurrentFixPage(), &point);
    EXPECT_EQ(point.GetPressedModeButton(), 1);
    Click(point, CToolPageFixPoint::kAddMode);
    EXPECT_EQ(point.GetPressedModeButton(), 2);
}

TEST_F(FixToolPages, ActivationMakesThePageCurrentAndOnlyTheMarkingAndLeavingPagesStartTheirTask)
{
    struct Case {
        CFixToolPage* page;
        bool starts;
    };
    std::vector<Case> cases = {{&Open<CToolPageFixAutomatic>(), true}, {&Open<CToolPageFixNormal>(), true},
                               {&Open<CToolPageFixHole>(), true},      {&Open<CToolPageFixTriangle>(), true},
                               {&Open<CToolPageFixOverlap>(), true},   {&Open<CToolPageFixShell>(), false},
                               {&Open<CToolPageFixPoint>(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.page->GetCaption()));
        const int queries = taskQueries;
        // Calls the handler itself instead of switching the box to the page, so a change in the
        // query count belongs to this page alone.
        c.page->OnSetActive();
        EXPECT_EQ(GetCurrentFixPage(), c.page);
        EXPECT_EQ(taskQueries - queries, c.starts ? 1 : 0);
    }
}

// The mode and variant are written by hand for each case, and the three pages are activated in
// turn, because the idle update goes to the box's active page.
TEST_F(FixToolPages, IdleUpdatesPressTheButtonOfTheActiveModeOnly)
{
    struct Case {
        int mode, variant;
        std::vector<int32_t> pressed; // basic, triangle, hole
    };
    // The variant matters as well as the mode: mode 0 presses the first button of the basic page
    // with variant 1 and of the triangle page with variant 2. Mode 4 with variant 3 belongs to
    // none of these buttons, so all three pages show 0.
    const Case cases[] = {
        {0, 1, {1, 0, 0}},  {0, 2, {0, 1, 0}}, {2, 4, {2, 0, 0}},  {15, -1, {0, 2, 0}},
        {4, 10, {0, 0, 1}}, {4, 15, {0, 0, 2}}, {56, -1, {0, 0, 3}}, {4, 3, {0, 0, 0}},
        {CorvanCore::MouseModes::NoMode, -1, {0, 0, 0}},
    };
    auto& basic = Open<CToolPageFixNormal>();
    auto& triangle = Open<CToolPageFixTriangle>();
    auto& hole = Open<CToolPageFixHole>();
    CFixToolPage* order[] = {&basic, &triangle, &hole};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.variant);
        mouse.active = c.mode;
        mouse.variant = c.variant;
        // The index serves both as the page's place in the box and as the column of the expected
        // values, so the pages must be opened in the order basic, triangle, hole.
        for (int i = 0; i < 3; ++i) {
            box.Activate(i);
            Idle();
            EXPECT_EQ(order[i]->GetPressedModeButton(), c.pressed[size_t(i)]) << i;
        }
    }
    // The last case left no mode active, so this shows that moving does not depend on a running
    // mode.
    EXPECT_TRUE(Enabled(triangle, CToolPageFixTriangle::kMove));
}

TEST_F(FixToolPages, AutomaticPageEnablesByItsChoicesAndClampsTheGridOnlyOnBoxesAndFocusLoss)
{
    auto& page = Open<CToolPageFixAutomatic>();
    // The noise shell choice is stored with the shells and not with the automatic steps, so it is
    // cleared separately. The first case needs all choices off.
    SetAutomaticSteps(Profile(), 0);
    Profile().shells.noiseMark = false;
    page.UpdateFromProfile();
    struct Case {
        bool holes, freeform, normals;
        bool fillEnabled, gridEnabled, customEnabled;
    };
    // The fill types and the conditional box need holes, the grid needs holes and freeform
    // together, and the custom button is content with one step, be it normals or holes.
    const Case cases[] = {
        {false, false, false, false, false, false},
        {false, false, true, false, false, true},
        {true, false, false, true, false, true},
        {true, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.holes << c.freeform << c.normals);
        page.CheckDlgButton(int(CToolPageFixAutomatic::kNormals), c.normals);
        page.CheckDlgButton(int(CToolPageFixAutomatic::kHoles), c.holes);
        Choose(page, {CToolPageFixAutomatic::kPlanar, CToolPageFixAutomatic::kFreeform},
               c.freeform ? CToolPageFixAutomatic::kFreeform : CToolPageFixAutomatic::kPlanar);
        // CheckDlgButton tells the page nothing. Two clicks toggle the box away and back, so it
        // ends as the case set it, but the page's handler has now run with all the choices in
        // place.
        Click(page, CToolPageFixAutomatic::kNormals);
        Click(page, CToolPageFixAutomatic::kNormals);
        Idle();
        EXPECT_EQ(Enabled(page, CToolPageFixAutomatic::kFreeform), c.fillEnabled);
        EXPECT_EQ(Enabled(page, CToolPageFixAutomatic::kConditional), c.fillEnabled);
        EXPECT_EQ(Enabled(page, CToolPageFixAutomatic::kGridSize), c.gridEnabled);
        EXPECT_EQ(Enabled(page, CToolPageFixAutomatic::kCustom), c.customEnabled);
    }
    // Freeform is on: the radio writes 9 mm unclamped, a box or leaving the edit clamps.
    Type(page, CToolPageFixAutomatic::kGridSize, L"9");
    Click(page, CToolPageFixAutomatic::kFreeform);
    // Profile lengths are ten-thousandths of a millimetre, so 9 mm is 90000. The limits seen below
    // are 50000, or 5 mm, and 100, or 0.01 mm: a typed 0.001 would be 10 and is raised to 100.
    EXPECT_EQ(Profile().holes.gridSize, 90000);
    EXPECT_EQ(Profile().holes.holesType, 2);
    Click(page, CToolPageFixAutomatic::kUnify);
    EXPECT_EQ(Profile().holes.gridSize, 50000);
    EXPECT_TRUE(Profile().automatic.unify);
    Type(page, CToolPageFixAutomatic::kGridSize, L"0.001");
    Send(page, CToolPageFixAutomatic::kGridSize, EN_KILLFOCUS);
    EXPECT_EQ(Profile().holes.gridSize, 100);
    EXPECT_EQ(Text(page, CToolPageFixAutomatic::kGridSize), L"0.0100");
    // Text that is no number: the library's message, nothing written.
    Type(page, CToolPageFixAutomatic::kGridSize, L"abc");
    Click(page, CToolPageFixAutomatic::kSharp);
    // The click did tick the box, but the unreadable grid stops the whole transfer, so the step
    // stays off in the profile.
    EXPECT_FALSE(Profile().automatic.sharpTriangles);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}

TEST_F(FixToolPages, AutomaticRunsStandardOnTheCurrentProfileAndCustomOnALocalOne)
{
    auto& page = Open<CToolPageFixAutomatic>();
    // Both are switched on so that the standard run can be seen to switch them off again.
    Profile().holes.markNewTriangles = Profile().holes.tangent = true;
    Profile().badEdges.tolerances.distance = 2000;
    Profile().badEdges.tolerances.delta = 700;
    Profile().badEdges.tolerances.iterations = 4;
    Click(page, CToolPageFixAutomatic::kStandard);
    ASSERT_EQ(runs.size(), 1u);
    const FixProfileAutomatic& a = Profile().automatic;
    EXPECT_TRUE(a.normals && a.stitch && a.holes && a.unify && a.sharpTriangles && a.removeNoiseShellsBeforeHoles &&
                a.removeNoiseShellsAfterFilter);
    EXPECT_EQ(Profile().holes.holesType, 0);
    EXPECT_FALSE(Profile().holes.markNewTriangles || Profile().holes.tangent);
    EXPECT_TRUE(runs[0].badEdges.selfEstimate);
    // The repair hook changes nothing, so the text shows the 2000 set above, which is 0.2 mm.
    EXPECT_EQ(Text(page, CToolPageFixAutomatic::kResult), L"Used 0.200 millimeter");
    EXPECT_EQ(LastComment(), L"[Fix profile] = standard\n");

    // A translation whose conversions do not fit falls back to the built-in format.
    texts.Set(35337, L"Used %s %d");
    Click(page, CToolPageFixAutomatic::kStandard);
    // The three decimals before came from the translation's own format. The built-in one prints
    // four and has no leading word.
    EXPECT_EQ(Text(page, CToolPageFixAutomatic::kResult), L"0.2000 millimeter");

    // The custom run: the page's choices, the current stitch values, a local profile.
    page.CheckDlgButton(int(CToolPageFixAutomatic::kNormals), 0);
    page.CheckDlgButton(int(CToolPageFixAutomatic::kStitch), 1);
    page.CheckDlgButton(int(CToolPageFixAutomatic::kHoles), 1);
    page.CheckDlgButton(int(CToolPageFixAutomatic::kUnify), 0);
    page.CheckDlgButton(int(CToolPageFixAutomatic::kSharp), 0);
    page.CheckDlgButton(int(CToolPageFixAutomatic::kNoiseShells), 1);
    Choose(page, {CToolPageFixAutomatic::kPlanar, CToolPageFixAutomatic::kFreeform}, CToolPageFixAutomatic::kFreeform);
    Type(page, CToolPageFixAutomatic::kGridSize, L"0.5");
    runs.clear();
    // The ticks above sent no notification, so the page has to read its controls at this click.
    Click(page, CToolPageFixAutomatic::kCustom);
    ASSERT_EQ(runs.size(), 1u);
    const MStlBaseOperatorFixerProfile& local = runs[0];
    EXPECT_TRUE(local.automatic.stitch && local.automatic.holes && local.automatic.removeNoiseShellsAfterFilter);
    // The noise box asks for the removal after the filter alone, whereas the standard run removes
    // noise shells before the hole filling as well.
    EXPECT_FALSE(local.automatic.normals || local.automatic.unify || local.automatic.removeNoiseShellsBeforeHoles);
    EXPECT_EQ(local.holes.holesType, 2);
    EXPECT_EQ(local.holes.gridSize, 5000);
    EXPECT_EQ(local.badEdges.tolerances.distance, Profile().badEdges.tolerances.distance);
    EXPECT_EQ(local.badEdges.tolerances.delta, Profile().badEdges.tolerances.delta);
    // The page's choices are also kept in the current profile, the noise box as noiseMark. What
    // stays local is the profile handed to the repair.
    EXPECT_FALSE(Profile().automatic.normals);
    EXPECT_TRUE(Profile().automatic.stitch && Profile().shells.noiseMark);
    EXPECT_EQ(Profile().holes.gridSize, 5000);
    EXPECT_EQ(LastComment(), L"[Fix profile] = custom\n");
}

TEST_F(FixToolPages, BasicPageStitchesWithItsValuesAndKeepsTypedTextInTheProfile)
{
    auto& page = Open<CToolPageFixNormal>();
    Type(page, CToolPageFixNormal::kDistance, L"0.1");
    Type(page, CToolPageFixNormal::kIterations, L"3");
    Click(page, CToolPageFixNormal::kStitch);
    ASSERT_EQ(runs.size(), 1u);
    const FixProfileTolerances& t = runs[0].badEdges.tolerances;
    // The typed 0.1 mm becomes 1000. The delta is not typed anywhere: it comes out as 500, half
    // the distance. The same three values must then stand in the current profile.
    EXPECT_EQ(std::vector<int32_t>({t.distance, t.delta, t.iterations}), std::vector<int32_t>({1000, 500, 3}));
    EXPECT_TRUE(runs[0].automatic.stitch);
    EXPECT_FALSE(runs[0].badEdges.selfEstimate);
    const FixProfileTolerances& c = Profile().badEdges.tolerances;
    EXPECT_EQ(std::vector<int32_t>({c.distance, c.delta, c.iterations}), std::vector<int32_t>({1000, 500, 3}));

    // Typing: text that does not read sets the distance 0; a negative count the current
    // iterations 0 while the page keeps its own.
    Type(page, CToolPageFixNormal::kDistance, L"x1");
    EXPECT_EQ(Profile().badEdges.tolerances.distance, 0);
    Type(page, CToolPageFixNormal::kIterations, L"-2");
    EXPECT_EQ(Profile().badEdges.tolerances.iterations, 0);
    EXPECT_EQ(page.GetIterations(), 3);

    // The estimate changes the edit only.
    Profile().badEdges.tolerances.distance = 1234;
    Click(page, CToolPageFixNormal::kEstimate);
    EXPECT_EQ(Profile().badEdges.tolerances.distance, 1234);
    const std::wstring estimate = Text(page, CToolPageFixNormal::kDistance);

    // The self-estimated stitch shows the estimate of the mesh it starts from.
    runs.clear();
    Click(page, CToolPageFixNormal::kEstimatedStitch);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].badEdges.selfEstimate);
    // Searching backwards from position 0 can match at the very start only, so a result of 0 means
    // the text begins with "Used ". The amount itself is not compared.
    EXPECT_EQ(Text(page, CToolPageFixNormal::kResult).rfind(L"Used ", 0), 0u);
    EXPECT_NE(estimate, L"");
}

TEST_F(FixToolPages, HolePageNormalisesTheStoredDirectionAndFillsMarkedHolesWithItsSettings)
{
    // The stored direction is 0, 0, 2. Scaled to length 1 it becomes 0, 0, 1, which the page
    // recognises as its third preset.
    Profile().holes.distance[0] = 0;
    Profile().holes.distance[1] = 0;
    Profile().holes.distance[2] = 2;
    Profile().holes.holesType = 1;
    auto& page = Open<CToolPageFixHole>();
    page.OnSetActive();
    EXPECT_EQ(std::vector<double>(Profile().holes.distance, Profile().holes.distance + 3),
              std::vector<double>({0, 0, 1}));
    EXPECT_EQ(page.GetDirectionPreset(), 3);
    Click(page, CToolPageFixHole::kDirectionY);
    EXPECT_EQ(std::vector<double>(Profile().holes.distance, Profile().holes.distance + 3),
              std::vector<double>({0, 1, 0}));
    // Reads the page back from the profile, so the preset has to be found from the direction 0, 1,
    // 0 and not from the radio just clicked.
    page.UpdateFromProfile();
    EXPECT_EQ(page.GetDirectionPreset(), 2);
    Send(page, CToolPageFixHole::kEditX, EN_SETFOCUS);
    EXPECT_EQ(page.GetDirectionPreset(), 0) << "typing chooses the custom direction";

    // A picked line's direction is stored normalised; one too short to normalise as it is.
    struct Direction {
        MMPoint3d<double> picked;
        std::vector<double> stored;
    };
    // The length of 0, 3, 4 is 5, which gives 0.6 and 0.8. The comparison is exact, so how the
    // scaling is calculated matters: 3 / 5 is the same double as 0.6, but 3 * 0.2 is not. The tiny
    // vector must come back untouched.
    for (const Direction& c : {Direction{{0, 3, 4}, {0, 0.6, 0.8}}, Direction{{1e-9, 0, 0}, {1e-9, 0, 0}}}) {
        SetFixHolesDirection(c.picked);
        page.UpdateFromProfile();
        EXPECT_EQ(std::vector<double>(Profile().holes.distance, Profile().holes.distance + 3), c.stored);
    }

    // A stored grid of 0 shows a unit's own default.
    for (auto [unit, shown] : {std::pair{MUserUnit::UNIT_MM, 1.0f}, std::pair{MUserUnit::UNIT_INCH, 0.05f}}) {
        MUserUnit::GetInstance().SetUnit(unit);
        Profile().holes.gridSize = 0;
        page.UpdateFromProfile();
        // The inch default is a value of its own: 1 mm converted would be about 0.039 and not
        // 0.05.
        EXPECT_FLOAT_EQ(page.GetGridSize(), shown);
    }
    // The grid typed below is read in the user's unit, and the expected 2500 holds for 0.25 mm.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);

    // The planar fill ignores the page; the marked fill takes it and logs it.
    Choose(page, {CToolPageFixHole::kPlanar, CToolPageFixHole::kRuled, CToolPageFixHole::kFreeform}, CToolPageFixHole::kFreeform);
    // Choose has merely moved the tick. Clicking the radio that is already ticked runs the page's
    // handler, as a user's choice would.
    Click(page, CToolPageFixHole::kFreeform);
    Type(page, CToolPageFixHole::kGridSize, L"0.25");
    Send(page, CToolPageFixHole::kGridSize, EN_KILLFOCUS);
    Click(page, CToolPageFixHole::kPlanarAll);
    Click(page, CToolPageFixHole::kFillMarked);
    ASSERT_EQ(runs.size(), 2u);
    // Type 0 is planar and 2 is freeform, so this first run is planar although freeform is the
    // page's choice at that moment.
    EXPECT_EQ(runs[0].holes.holesType, 0);
    EXPECT_TRUE(runs[0].holes.markNewTriangles && runs[0].holes.conditional);
    EXPECT_EQ(runs[1].holes.holesType, 2);
    EXPECT_EQ(runs[1].holes.gridSize, 2500);
    EXPECT_TRUE(runs[1].holes.onlyFlaggedBorders && runs[1].holes.fillRemainingBorders);
    EXPECT_EQ(LastComment(), L"[Type] = Freeform\n[Grid Size] = 0.25\n");
    Choose(page, {CToolPageFixHole::kPlanar, CToolPageFixHole::kRuled, CToolPageFixHole::kFreeform}, CToolPageFixHole::kPlanar);
    Click(page, CToolPageFixHole::kPlanar);
    Click(page, CToolPageFixHole::kFillMarked);
    // The history comment lists what matters for the chosen type: the grid size for freeform, the
    // single-hole setting for planar.
    EXPECT_EQ(LastComment(), L"[Type] = Planar\n[Treat as one hole] = false\n");
}

TEST_F(FixToolPages, OneClickRepairsRunTheirSecondStepOnlyWhenTheFirstDidSomething)
{
    auto& triangle = Open<CToolPageFixTriangle>();
    auto& overlap = Open<CToolPageFixOverlap>();
    for (bool changes : {false, true}) {
        SCOPED_TRACE(changes);
        // A run that throws counts as one that did nothing. It is still recorded, so one entry
        // instead of two shows that the second step was left out.
        failRuns = !changes;
        runs.clear();
        Click(triangle, CToolPageFixTriangle::kRepair);
        ASSERT_EQ(runs.size(), changes ? 2u : 1u);
        EXPECT_TRUE(runs[0].automatic.sharpTriangles && runs[0].automatic.unify);
        // After a failed first step the sharp triangle setting is still on in the current profile.
        // When the second step follows, it has been switched off and that run removes noise shells
        // instead.
        EXPECT_EQ(Profile().automatic.sharpTriangles, !changes);
        EXPECT_TRUE(Profile().automatic.unify && Profile().triangles.conditionalUnify);
        if (changes)
            EXPECT_TRUE(runs[1].automatic.removeNoiseShellsAfterFilter && !runs[1].automatic.sharpTriangles);

        runs.clear();
        // Planted so that loading the unify-only profile can be seen: it switches the normals off,
        // and a failed first run must leave them on.
        Profile().automatic.normals = true;
        Click(overlap, CToolPageFixOverlap::kRepair);
        ASSERT_EQ(runs.size(), changes ? 2u : 1u);
        EXPECT_TRUE(runs[0].automatic.sharpTriangles && !runs[0].automatic.unify);
        EXPECT_EQ(Profile().automatic.normals, !changes) << "the unify-only profile only after a sharp run";
    }
}

TEST_F(FixToolPages, DeletingFlaggedShellsDeletesTheNoiseShellsOnly)
{
    // The body and two loose slivers far away.
    MStlBase* mesh = part->GetStl();
    // Both triangles lie far beyond the cube's edge of 10000 and share no point with each other,
    // so each is a shell of one triangle.
    for (int32_t x : {900000, 950000}) {
        const int32_t a[3] = {x, 0, 0}, b[3] = {x + 10, 0, 0}, c[3] = {x, 10, 0};
        mesh->AddTriangle(a, b, c);
    }
    const size_t before = mesh->CountTriangles();
    auto& page = Open<CToolPageFixShell>();
    Click(page, CToolPageFixShell::kFlagNoise);
    EXPECT_TRUE(Profile().shells.noiseMark);
    // Flagging and deleting are separate clicks. The deletion works on what the first click
    // marked, so their order cannot be changed.
    Click(page, CToolPageFixShell::kDeleteFlagged);
    // The cube's 12 triangles and the two slivers make 14, so 12 must remain. The part is asked
    // for its mesh again, which keeps the count right even if the operation gave it another one.
    EXPECT_EQ(part->GetStl()->CountTriangles(), before - 2);
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u) << "the body stays";
}

TEST_F(FixToolPages, PointPageTicksAndStoresTheFreePointDisplayAndClearsOnReload)
{
    auto& page = Open<CToolPageFixPoint>();
    Type(page, CToolPageFixPoint::kEditX, L"1.5");
    Click(page, CToolPageFixPoint::kAdd);
    EXPECT_TRUE(Checked(page, CToolPageFixPoint::kShowFree));
    // The fallback passed here is false, so a preference that was never stored fails the check.
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(CToolPageFixPoint::kPreferenceChapter,
                                                CToolPageFixPoint::kPreference, false));
    EXPECT_DOUBLE_EQ(page.GetPoint()[0], 1.5);
    page.UpdateFromProfile();
    EXPECT_DOUBLE_EQ(page.GetPoint()[0], 0.0);
    // Accepts zeros and a decimal point in any number, so the check does not depend on how many
    // decimals the edit shows.
    EXPECT_EQ(Text(page, CToolPageFixPoint::kEditX).find_first_not_of(L"0."), std::wstring::npos);
}

TEST_F(FixToolPages, AProfileLoadedOnTheProfilesPageReachesEveryPage)
{
    auto& automatic = Open<CToolPageFixAutomatic>();
    auto& basic = Open<CToolPageFixNormal>();
    // The reload callback stands in for whoever owns the pages. The cast is needed because the
    // vector holds them as plain tool box pages, and one that is not a fix page is passed over.
    SetFixToolPagesReload([this] {
        for (auto& page : pages)
            if (auto* fix = dynamic_cast<CToolPageFixBase*>(page.get()))
                fix->UpdateFromProfile();
    });
    Profile().holes.gridSize = 30000;
    Profile().badEdges.tolerances.distance = 4000;
    // Writing to the profile does not reach the open pages by itself. This call runs the callback
    // above, after which 30000 reads as 3 mm and 4000 as 0.4 mm.
    ReloadFixToolPagesFromProfile();
    EXPECT_DOUBLE_EQ(automatic.GetGridSize(), 3.0);
    EXPECT_FLOAT_EQ(basic.GetTolerance(), 0.4f);
}

TEST_F(FixToolPages, OverlapParametersConfirmedForgetTheDoubleSurfaceCountOnlyOnOk)
{
    auto& page = Open<CToolPageFixOverlap>();
    MStlAnalyser& analyser = GetMeshAnalyser(part->GetStl());
    analyser.profile = &Profile();
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        // Fills the analyser's stored count anew in each pass, so that there is something for the
        // dialog to forget.
        analyser.GetDoubleSurfacesCount(false);
        ASSERT_TRUE(analyser.IsDoubleSurfacesValid());
        // The script must be in place before the click, because the dialog is modal and the click
        // returns after it has closed. The step sends Cancel or OK to the dialog as a command.
        hvn::win::Prompter::ScriptSteps(
            {{0, [answer](HWND d) { ::SendMessageW(d, WM_COMMAND, WPARAM(answer), 0); }, {}}});
        Click(page, CToolPageFixOverlap::kParameters);
        hvn::win::Prompter::ClearScript();
        EXPECT_EQ(analyser.IsDoubleSurfacesValid(), answer == IDCANCEL);
    }
}

TEST_F(FixToolPages, DetectedOverlapsTakeTheColourTheProfileHoldsWhenDetected)
{
    MStlTriangle* found = nullptr;
    // Keeps the first triangle of the mesh, since later visits leave a pointer that is already
    // set.
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { found = found ? found : t; });
    auto& services = CorvanCore::GetPartOperationServices();
    // The service table is shared by the whole program. The real detector is put back before the
    // final check, so a failed expectation cannot leave the replacement behind for other tests.
    const auto kept = services.detectDoubleSurfaces;
    services.detectDoubleSurfaces = [found](MStlBase* mesh) { mesh->GetMarking().Mark(found); };
    toolpage::SetBoolPreference(CToolPageFixOverlap::kPreferenceChapter, CToolPageFixOverlap::kPreference, true);
    // This is the colour at the time the page opens. A page that remembered it would paint
    // 0x00102030 and fail, because the profile holds another colour by the time of the detection.
    Profile().doubleSurfaces.color = 0x00102030u;
    auto& page = Open<CToolPageFixOverlap>();
    // The colour changed elsewhere (the wizard's page, a loaded profile) after the page opened.
    Profile().doubleSurfaces.color = 0x00405060u;
    Idle();
    Click(page, CToolPageFixOverlap::kDetect);
    services.detectDoubleSurfaces = kept;
    EXPECT_EQ(GetTriangleColor(*part->GetStl(), found), 0x00405060u);
}

namespace {

// The wizard as its repair pages see it: the part to repair and nothing more.
struct PartOnlyWizard : NoOpWizard {
    explicit PartOnlyWizard(CorvanCore::Part* part) : part(part) {}
    CorvanCore::Part* GetSelectedPart() override { return part; }
    CorvanCore::Part* part;
};

} // namespace

// Runs one undo and redo check for three ways of starting a repair: the tool page's button and the
// fix buttons of two wizard pages. They have to leave the same kind of history behind.
TEST_F(FixToolPages, RepairsEndingInTheNoiseRemovalUndoToTheWholePartAndRedo)
{
    struct FinderReset {
        // The finder is process-wide, so a guard resets it however the test ends.
        ~FinderReset() { SetNoiseShellFinder(nullptr); }
    } finderReset;
    SetNoiseShellFinder(noisetest::ShellsSmallerThanACube);
    // The pages are ended through Destroy and not through delete, hence the deleter. It is not
    // called while the pointer is still null.
    std::unique_ptr<CDlgFixWizardPage, void (*)(CDlgFixWizardPage*)> wizardPage(
        nullptr, [](CDlgFixWizardPage* p) { p->Destroy(); });
    // Makes a repair function for one kind of wizard page. The inner lambda copies create, because
    // that parameter is gone by the time the repair runs, while the variables of the test itself
    // can be captured by reference.
    const auto byFixButton = [&](CDlgFixWizardPage* (*create)(IFixWizard*)) {
        return [&, create] {
            // The page is kept outside the lambda, so it is still open when the helper undoes and
            // redoes the repair.
            wizardPage.reset(create(new PartOnlyWizard(part)));
            ASSERT_TRUE(wizardPage->Create(&frame));
            Click(*wizardPage->GetWindow(), kFixButton);
        };
    };
    // The repairs are held as functions and not run here, because the helper decides when the
    // repair happens between its own checks.
    const struct {
        const char* where;
        std::function<void()> repair;
    } cases[] = {
        {"overlap tool page", [&] { Click(Open<CToolPageFixOverlap>(), CToolPageFixOverlap::kRepair); }},
        {"wizard's triangles page", byFixButton(CreateTrianglesPage)},
        {"wizard's double surfaces page", byFixButton(CreateDoubleSurfacesPage)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        noisetest::ExpectNoiseRemovalUndoesAndRedoes(manager, part, c.repair);
        // Ends the wizard page before the next case opens another. After the tool page's case
        // there is none, and the call does nothing.
        wizardPage.reset();
    }
}
