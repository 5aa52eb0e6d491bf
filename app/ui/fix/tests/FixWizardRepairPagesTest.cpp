// The repair pages of the wizard on a model: the Automatic, Bad-edges and Normals pages
// driven through their controls, with the runner's repair replaced by one that records the
// profile it was given, the history of the parts and the prompter's boxes.
#include "FixTestSupport.h"

#include <array>
#include <map>
#include <optional>
#include <set>

#include "document/CorvanDoc.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/modelling/ModellingServices.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/History.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/modules/Module.h"
#include "ui/fix/FixUtilities.h"
#include "ui/fix/FixWizardPageAutomatic.h"
#include "ui/fix/FixWizardPageBadEdges.h"
#include "ui/fix/FixWizardPageDoubleSurfaces.h"
#include "ui/fix/dialogs/FixDoubleSurfacesParameters.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "common/MUserUnit.h"
#include "ui/fix/FixWizardPageHoles.h"
#include "ui/fix/FixWizardPageNoiseShells.h"
#include "ui/fix/FixWizardPageNormals.h"
#include "ui/fix/FixWizardPageShells.h"
#include "ui/fix/FixWizardPageTriangles.h"
#include "ui/fix/FixWizardRepairPage.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/DialogSettings.h"

using namespace fixtest;
using namespace Corvan::Fix;

namespace {

// What the pages tell the wizard, for every page's face alike.
struct WizardSide {
    // The part the pages work on. Tests replace it to point all open pages at another mesh, or set
    // it to null for a wizard without a part.
    CorvanCore::Part* part = nullptr;
    int state = 0;
    std::vector<int> flags;
    // Open pages by their key. Pages find each other through this map, and the fixture destroys
    // whatever is still in it.
    std::map<int, CDlgFixWizardPage*> pages;
    int goUpdates = 0;
};

// Every page gets a Face of its own, but all of them refer to one WizardSide. A state or flag set
// by one page is therefore visible to the others and to the test.
struct Face : IFixWizard {
    explicit Face(WizardSide& side) : side(side) {}
    CorvanCore::Part* GetSelectedPart() override { return side.part; }
    int GetState() override { return side.state; }
    void SetState(int s) override { side.state = s; }
    void SetFlag(int task) override { side.flags.push_back(task); }
    int GetRecommendedPage() override { return 0; }
    void SetRecommendedPage(int) override {}
    // Tests for the key before using the index operator, which would otherwise insert a null page
    // that the fixture later tries to destroy.
    CDlgFixWizardPage* GetPage(int key) override { return side.pages.count(key) ? side.pages[key] : nullptr; }
    void ActivateAllPages() override {}
    void DeactivateAllPages() override {}
    void UnifySelectedPart() override {}
    void UpdateGoButton() override { ++side.goUpdates; }
    void GoToRecommendedPage() override {}
    void RefreshCurrentPage() override {}
    WizardSide& side;
};

// A closed cube with one triangle turned the wrong way.
MStlBase* CubeWithOneFlippedTriangle(int32_t e)
{
    auto* m = new MStlBase();
    const int32_t v[8][3] = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}, {0, 0, e}, {e, 0, e}, {e, e, e}, {0, e, e}};
    // The first triangle is the turned one. It lies in the bottom face, where {0, 3, 2} points
    // down and out while {0, 1, 2} points up into the cube. It therefore runs along its three
    // edges in the same direction as its neighbours, where a sound mesh has opposite directions.
    const int f[12][3] = {{0, 1, 2}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

struct History {
    size_t count;
    std::wstring key, comment;
};

// A part without history, or with an empty one, gives a count of 0 and empty texts, so callers can
// compare counts before and after a step without a special case.
History LastEvent(CorvanCore::Part* part)
{
    MHistory* h = CorvanCore::HistoryUtilities::GetMeshHistory(part->GetStl());
    if (!h || !h->GetCount())
        return {0, L"", L""};
    const MHistoryMilestone* last = h->Get(h->GetCount() - 1);
    return {h->GetCount(), last->key, last->comment};
}

std::wstring KeyOf(int32_t event)
{
    return MStlEventKeyGen(event).GetKey();
}

// Two selected cubes in a real document, with the repair itself replaced. Pages run their real
// code up to the repair, which just records the requested steps; undo steps, history and profile
// changes are then the pages' own doing. Tests that need another repair install one with
// SetPartRepair.
class RepairPages : public FixTest {
protected:
    RepairPages()
    {
        // The pages' dialog templates come from this library, so it has to be the resource module
        // before the first page is created.
        AfxSetResourceHandle(english);
        DLGTEMPLATE head{};
        head.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
        head.cx = head.cy = 300;
        // A dialog template in memory is its header followed by menu, class and title. The header
        // takes 18 bytes, or 9 words, and the 3 zero words after it say that the dialog has none
        // of the three.
        m_template.assign(sizeof head / 2 + 3, 0);
        std::memcpy(m_template.data(), &head, sizeof head);
        parent.CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(m_template.data()));
        for (auto [id, text] : std::initializer_list<std::pair<uint32_t, const wchar_t*>>{
                 {36451, L"Fix profile"},
                 {36589, L"Used: "},
                 {35372, L"Distance %.*f %s"},
                 {34309, L"Negative tolerance"},
                 {34423, L"Negative iterations"},
                 {37409, L"Negative grid"},
                 {455, L"Enter a number"},
                 {1551, L"Analysing"}})
            texts.Set(id, text);
        ResetToApplicationDefaults(profile.GetProfile());
        // The name turns up in the history comments as "[Fix profile] = standard", which several
        // tests look for.
        profile.GetProfile().name = L"standard";
        InstallFixUtilities();
        document->OnNewDocument();
        side.part = AddPart(L"bracket", Cube(10000), true);
        other = AddPart(L"lid", Cube(10000), true);
        // Stores a copy of the step switches, because the page goes on changing the profile
        // between and after runs. The mesh is left as it is, so counts of defects do not improve
        // after such a fix.
        SetPartRepair([this](AutomaticFixTarget& target) { runs.push_back(target.profile->automatic); });
        hvn::win::Prompter::ClearLog();
    }
    ~RepairPages() override
    {
        // Pages go first, while the document, the preferences and the parent window they may still
        // use exist. Destroying a page can also write its preferences.
        for (auto& [key, page] : side.pages)
            page->Destroy();
        side.pages.clear();
        // The installed repair captures this fixture, so it is removed before the members it
        // writes to are gone.
        SetPartRepair({});
        document.reset();
        RemoveFixUtilities();
        parent.DestroyWindow();
        AfxSetResourceHandle(nullptr);
    }
    // Creates a page and registers it under its key. Until then GetPage returns null for it, so a
    // test about two pages working together has to open both first. The result is null if the
    // factory made a page of another type.
    template <class Impl>
    Impl* Open(CDlgFixWizardPage* (*create)(IFixWizard*))
    {
        CDlgFixWizardPage* page = create(new Face(side));
        EXPECT_TRUE(page->Create(&parent));
        page->GetWindow()->MoveWindow(0, 0, 320, 460);
        side.pages[page->GetKey()] = page;
        return dynamic_cast<Impl*>(page);
    }
    static std::wstring Text(CWnd* page, int id)
    {
        CString text;
        page->GetDlgItem(id)->GetWindowText(text);
        return text.GetString();
    }
    static void Click(CWnd* page, int id) { ::SendMessageW(::GetDlgItem(page->m_hWnd, id), BM_CLICK, 0, 0); }
    // Setting the text of an edit control notifies its parent as typing does, so the page reacts
    // before this returns.
    static void Type(CWnd* page, int id, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(page->m_hWnd, id), text); }
    MStlBaseOperatorFixerProfile& Profile() { return profile.GetProfile(); }
    // Goes by the order of the data set, which need not give the wizard's part: bracket and lid
    // are added first and are selected too. Null when there is no active data set or nothing is
    // selected.
    CorvanCore::Part* FirstSelectedPart()
    {
        CorvanCore::DataSet* set = Db().GetActiveDataSet();
        for (uint32_t i = 0; set && i < set->GetItemCount(); ++i)
            if (auto* p = dynamic_cast<CorvanCore::Part*>(set->GetItem(i)); p && p->IsSelected())
                return p;
        return nullptr;
    }
    size_t UndoCount() const { return manager.GetUndoList().size(); }
    // -1 stands for an empty undo list, so a comparison with an expected kind fails without
    // reading from an empty list.
    int32_t LastUndoKind() const
    {
        return manager.GetUndoList().empty() ? -1 : manager.GetUndoList().back()->GetOperation()->GetKind();
    }
    // Returns the texts of all prompts, not just message boxes, and leaves the log in place. Tests
    // that expect an exact list clear the log first.
    std::vector<std::wstring> PromptTexts()
    {
        std::vector<std::wstring> out;
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            out.push_back(p.text);
        return out;
    }

    // Loaded by the member initialiser, so the handle is ready when the constructor's body
    // installs it.
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    std::vector<WORD> m_template;
    CDialog parent;
    CPreferencesRP preferences;
    CorvanFixProfileCurrent profile;
    // Held by pointer so that the destructor can release it at a chosen point: after the pages and
    // before the fix utilities.
    std::unique_ptr<CCorvanDoc> document = std::make_unique<CCorvanDoc>();
    WizardSide side;
    CorvanCore::Part* other = nullptr;
    // One entry per call of the replaced repair, in order, as the step switches stood at that
    // call.
    std::vector<FixProfileAutomatic> runs;
};

} // namespace

TEST_F(RepairPages, SharedValuesShowOnTheOtherPageAtOnce)
{
    auto* automatic = Open<CDlgFixWizardPageAutomaticImpl>(CreateAutomaticPage);
    auto* badEdges = Open<CDlgFixWizardPageBadEdgesImpl>(CreateBadEdgesPage);
    // One value, two notations: 0.05 typed here appears as 0.0500 on the Automatic page, which
    // shows four decimals.
    Type(badEdges, CDlgFixWizardPageBadEdgesImpl::kDistance, L"0.05");
    EXPECT_FLOAT_EQ(automatic->GetTolerance(), 0.05f);
    EXPECT_EQ(Text(automatic, CDlgFixWizardPageAutomaticImpl::kTolerance), L"0.0500");
    Type(badEdges, CDlgFixWizardPageBadEdgesImpl::kIterations, L"7");
    EXPECT_EQ(automatic->GetIterations(), 7);
    EXPECT_EQ(Text(automatic, CDlgFixWizardPageAutomaticImpl::kIterations), L"7");

    Type(automatic, CDlgFixWizardPageAutomaticImpl::kTolerance, L"0.125");
    EXPECT_FLOAT_EQ(badEdges->GetDistance(), 0.125f);
    EXPECT_EQ(Text(badEdges, CDlgFixWizardPageBadEdgesImpl::kDistance), L"0.125");
    Type(automatic, CDlgFixWizardPageAutomaticImpl::kIterations, L"3");
    EXPECT_EQ(badEdges->GetIterations(), 3);
    // Typing on one page writes to the other, whose change notification could write back. The
    // typed value has to survive that round trip.
    EXPECT_FLOAT_EQ(automatic->GetTolerance(), 0.125f) << "the echo did not undo the typing";

    auto* holes = Open<CDlgFixWizardPageHolesImpl>(CreateHolesPage);
    Type(holes, CDlgFixWizardPageHolesImpl::kGridSize, L"0.7");
    EXPECT_FLOAT_EQ(automatic->GetGridSize(), 0.7f);
    EXPECT_EQ(Text(automatic, CDlgFixWizardPageAutomaticImpl::kGridSize), L"0.7000");
    Type(automatic, CDlgFixWizardPageAutomaticImpl::kGridSize, L"1.5");
    EXPECT_FLOAT_EQ(holes->GetGridSize(), 1.5f);
    // The holes page shows the same grid size with three decimals, so 1.5 reads 1.500 here and
    // would read 1.5000 on the Automatic page.
    EXPECT_EQ(Text(holes, CDlgFixWizardPageHolesImpl::kGridSize), L"1.500");
    EXPECT_TRUE(PromptTexts().empty()) << "no page complained about another's echo";
}

TEST_F(RepairPages, EnteredLengthsAreStoredInInternalUnitsInEitherUserUnit)
{
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* distance;
        const wchar_t* iterations;
        int32_t stored, delta, storedIterations;
        const wchar_t* shown;
    };
    // The profile holds 10000 units per millimetre: 0.05 mm gives 500, and 0.05 in is 1.27 mm and
    // gives 12700. The delta is expected to be half the distance, and the negative iteration count
    // is stored as 0.
    const Case cases[] = {
        {MUserUnit::UNIT_MM, L"0.05", L"4", 500, 250, 4, L"0.05"},
        {MUserUnit::UNIT_MM, L"0.7", L"-3", 7000, 3500, 0, L"0.7"},
        {MUserUnit::UNIT_INCH, L"0.05", L"2", 12700, 6350, 2, L"0.05"},
    };
    auto* badEdges = Open<CDlgFixWizardPageBadEdgesImpl>(CreateBadEdgesPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.distance)));
        // The unit has to be set before the typing, because the same text 0.05 means two different
        // lengths.
        MUserUnit::GetInstance().SetUnit(c.unit);
        Type(badEdges, CDlgFixWizardPageBadEdgesImpl::kDistance, c.distance);
        Type(badEdges, CDlgFixWizardPageBadEdgesImpl::kIterations, c.iterations);
        // Leaving the page is what stores its values in the profile; activating it below reads
        // them back, so the text shown has made the whole round trip through internal units.
        static_cast<CDlgFixWizardPage*>(side.pages[kPageBadEdges])->Deactivate();
        const FixProfileTolerances& t = Profile().badEdges.tolerances;
        EXPECT_EQ(t.distance, c.stored);
        EXPECT_EQ(t.delta, c.delta);
        EXPECT_EQ(t.iterations, c.storedIterations);
        side.pages[kPageBadEdges]->Activate();
        EXPECT_EQ(Text(badEdges, CDlgFixWizardPageBadEdgesImpl::kDistance), c.shown);
    }
    // A text that is no number: the box, and the values the page had stay.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    // The last case left the page in inches. The page has to be told of the change to millimetres
    // before the next text is typed.
    side.pages[kPageBadEdges]->OnUnitChanged();
    hvn::win::Prompter::ClearLog();
    Type(badEdges, CDlgFixWizardPageBadEdgesImpl::kDistance, L"abc");
    side.pages[kPageBadEdges]->Deactivate();
    EXPECT_EQ(PromptTexts(), std::vector<std::wstring>(2, L"Enter a number")) << "on the change and on leaving";
    // 12700 is what the inch case stored last; the unreadable text has not replaced it with zero
    // or with part of a number.
    EXPECT_EQ(Profile().badEdges.tolerances.distance, 12700);
}

TEST_F(RepairPages, TheStandardAutomaticFixSetsEveryStepAndRecordsOnlyTheRepairedPart)
{
    auto* automatic = Open<CDlgFixWizardPageAutomaticImpl>(CreateAutomaticPage);
    side.state = kWizardStateAutomatic;
    automatic->Refresh();
    EXPECT_EQ(automatic->GetDescriptionState(), 36529u) << "Go runs the fix";
    // These values are the opposite of what the standard fix needs, so the checks further down
    // prove that the fix sets them itself and does not rely on a suitable profile.
    Profile().holes.gridSize = 7000;
    Profile().holes.markNewTriangles = Profile().holes.tangent = true;
    Profile().triangles.conditionalUnify = false;
    const size_t otherHistory = LastEvent(other).count;
    // The runner's estimate of the stitching distance is what the result line shows.
    SetPartRepair([this](AutomaticFixTarget& target) {
        runs.push_back(target.profile->automatic);
        // 1234567 units are 123.4567 mm, which the result link rounds to 123.457. The fix has to
        // read the distance after the repair for this to show.
        target.profile->badEdges.tolerances.distance = 1234567;
    });
    automatic->Fix();

    ASSERT_EQ(runs.size(), 1u);
    // The steps are checked on the recorded copy, which shows what the repair was given. The
    // settings below are read from the live profile after the fix.
    const FixProfileAutomatic& a = runs[0];
    EXPECT_TRUE(a.normals && a.stitch && a.holes && a.unify && a.sharpTriangles && a.removeNoiseShellsBeforeHoles &&
                a.removeNoiseShellsAfterFilter);
    const MStlBaseOperatorFixerProfile& p = Profile();
    EXPECT_TRUE(p.badEdges.selfEstimate && p.holes.conditional && p.triangles.conditionalUnify);
    EXPECT_FALSE(p.holes.onlyFlaggedBorders || p.holes.markNewTriangles || p.holes.tangent || p.holes.treatAsOneHole);
    EXPECT_EQ(p.holes.holesType, 0);
    EXPECT_EQ(p.holes.gridSize, 0);
    EXPECT_EQ(side.state, kWizardStateNone);
    EXPECT_EQ(LastUndoKind(), 95);
    const History h = LastEvent(side.part);
    EXPECT_EQ(h.key, KeyOf(14));
    EXPECT_NE(h.comment.find(L"[Fix profile] = standard"), std::wstring::npos);
    EXPECT_EQ(LastEvent(other).count, otherHistory) << "the other selected part was not repaired";
    EXPECT_EQ(Text(automatic, kResultLink), L"Used: 123.457");

    automatic->Refresh();
    EXPECT_EQ(automatic->GetDescriptionState(), 36481u);
    // The expected start is 21 characters long: 19 for "Distance 123.457 mm" and two for the line
    // break. What follows in the description is left open.
    EXPECT_EQ(Text(automatic, kDescriptionEdit).substr(0, 21), L"Distance 123.457 mm\r\n");
}

TEST_F(RepairPages, AStepTheRepairTookBackShowsBelowTheDescription)
{
    auto* automatic = Open<CDlgFixWizardPageAutomaticImpl>(CreateAutomaticPage);
    // This repair touches no mesh; it just reports that hole filling was taken back. The text
    // shown therefore comes from the report alone, with the part's name bracket in front.
    SetPartRepair([](AutomaticFixTarget& target) {
        target.report.undoneSteps.push_back({AutomaticFixStep::HoleFilling, SoundnessLoss::OpenEdges});
    });
    automatic->Fix();
    const std::wstring shown = Text(automatic, kDescriptionEdit);
    const std::wstring line = L"\r\nbracket: Hole filling made the part worse and was undone.";
    // The sizes are unsigned, so a description shorter than the line would make the subtraction
    // below wrap round.
    ASSERT_GE(shown.size(), line.size());
    EXPECT_EQ(shown.substr(shown.size() - line.size()), line);
    // A run where every step stood adds nothing.
    SetPartRepair([](AutomaticFixTarget&) {});
    // The second run has to replace the earlier description, or the sentence from the first run
    // would still be found.
    automatic->Fix();
    EXPECT_EQ(Text(automatic, kDescriptionEdit).find(L"undone"), std::wstring::npos);
}

TEST_F(RepairPages, TheCustomFixStopsOnNegativeValuesAndLogsItsSettings)
{
    auto* automatic = Open<CDlgFixWizardPageAutomaticImpl>(CreateAutomaticPage);
    struct Case {
        UINT edit;
        const wchar_t* text;
        const wchar_t* message;
    };
    const Case refused[] = {
        {CDlgFixWizardPageAutomaticImpl::kTolerance, L"-0.1", L"Negative tolerance"},
        {CDlgFixWizardPageAutomaticImpl::kIterations, L"-1", L"Negative iterations"},
        {CDlgFixWizardPageAutomaticImpl::kGridSize, L"-2", L"Negative grid"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.message)));
        // The old text is kept and typed back at the end of the case, so each refusal comes from
        // its own field and not from a negative value left by the case before.
        const std::wstring before = Text(automatic, c.edit);
        Type(automatic, c.edit, c.text);
        // Cleared after the typing, so the one expected box is the one the click brings up.
        hvn::win::Prompter::ClearLog();
        Click(automatic, CDlgFixWizardPageAutomaticImpl::kCustomFix);
        EXPECT_EQ(PromptTexts(), std::vector<std::wstring>{c.message});
        EXPECT_TRUE(runs.empty());
        Type(automatic, c.edit, before.c_str());
    }
    // Zero is allowed; only the checked steps run.
    Type(automatic, CDlgFixWizardPageAutomaticImpl::kGridSize, L"0");
    // CheckDlgButton sets the mark without sending a click, so the page has to read the boxes when
    // the fix starts.
    automatic->CheckDlgButton(CDlgFixWizardPageAutomaticImpl::kNormals, BST_CHECKED);
    automatic->CheckDlgButton(CDlgFixWizardPageAutomaticImpl::kStitch, BST_UNCHECKED);
    automatic->CheckDlgButton(CDlgFixWizardPageAutomaticImpl::kHoles, BST_CHECKED);
    automatic->CheckDlgButton(CDlgFixWizardPageAutomaticImpl::kFreeform, BST_CHECKED);
    automatic->CheckDlgButton(CDlgFixWizardPageAutomaticImpl::kPlanar, BST_UNCHECKED);
    // The noise-shell steps are not on the page: they run as the profile had them.
    Profile().automatic.removeNoiseShellsBeforeHoles = true;
    // The two noise switches are set differently, so a fix that forced both on or both off would
    // be noticed.
    Profile().automatic.removeNoiseShellsAfterFilter = false;
    Click(automatic, CDlgFixWizardPageAutomaticImpl::kCustomFix);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].normals && runs[0].holes);
    EXPECT_FALSE(runs[0].stitch);
    EXPECT_TRUE(runs[0].removeNoiseShellsBeforeHoles);
    EXPECT_FALSE(runs[0].removeNoiseShellsAfterFilter);
    // Freeform is checked and planar is not, which the profile stores as fill type 2.
    EXPECT_EQ(Profile().holes.holesType, 2);
    EXPECT_EQ(Profile().holes.gridSize, 0);
    const History h = LastEvent(side.part);
    EXPECT_EQ(h.key, KeyOf(14));
    // rfind with position 0 tests for a beginning: the comment has to open with "custom", although
    // the profile itself is named "standard".
    EXPECT_EQ(h.comment.rfind(L"[Fix profile] = custom\n", 0), 0u) << testing::PrintToString(h.comment);
    EXPECT_NE(h.comment.find(L"Freeform"), std::wstring::npos) << "the page's log follows";
}

TEST_F(RepairPages, FixStepsSetTheirFlagsRecordTheirHistoryAndCountTheirRuns)
{
    side.part = AddPart(L"flipped", CubeWithOneFlippedTriangle(10000), true);
    auto* normals = Open<CDlgFixWizardPageNormalsImpl>(CreateNormalsPage);
    auto* badEdges = Open<CDlgFixWizardPageBadEdgesImpl>(CreateBadEdgesPage);
    // Kept for the end of the test: the Normals page has no field for a tolerance, so its fixes
    // must not write one.
    const auto toleranceBefore = Profile().normals.tolerances.distance;

    normals->Refresh();
    EXPECT_EQ(normals->GetDescriptionState(), 36694u) << "not counted yet";
    normals->Update();
    EXPECT_GT(normals->GetItems()[0]->GetValue(), 0);
    EXPECT_EQ(normals->GetDescriptionState(), 36530u);
    // Counting sets up the profile for the page's own step, normals without stitching, before any
    // fix has run.
    EXPECT_TRUE(Profile().automatic.normals && !Profile().automatic.stitch) << "the count's profile";

    struct Case {
        const char* what;
        std::function<void()> run;
        bool normals, stitch;
        int32_t history, undoKind;
        const wchar_t* text;
        unsigned description;
    };
    // The order matters. The replaced repair leaves the flipped triangle in place, so the mesh is
    // the same after both normals runs. The description moves from 36530 to 36700 only because the
    // page counts its runs.
    const Case cases[] = {
        {"normals once", [&] { normals->Fix(); }, true, false, 7, 85, L"[Fix profile] = standard", 36530},
        {"normals twice", [&] { normals->Fix(); }, true, false, 7, 85, L"[Fix profile] = standard", 36700},
        {"bad edges", [&] { badEdges->Fix(); }, false, true, 8, 95, L"[Fix profile] = standard", 36695},
        {"manual stitch", [&] { Click(badEdges, CDlgFixWizardPageBadEdgesImpl::kStitchButton); }, false, true, 6, 95,
         L"[Stitch distance] = ", 36695},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runs.clear();
        c.run();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].normals, c.normals);
        EXPECT_EQ(runs[0].stitch, c.stitch);
        EXPECT_FALSE(runs[0].holes || runs[0].unify || runs[0].sharpTriangles);
        EXPECT_EQ(LastUndoKind(), c.undoKind);
        const History h = LastEvent(side.part);
        EXPECT_EQ(h.key, KeyOf(c.history));
        EXPECT_NE(h.comment.find(c.text), std::wstring::npos) << testing::PrintToString(h.comment);
        // Refresh and the description state belong to the common base, so the result is read in
        // one way from whichever page ran the step.
        CDlgFixWizardRepairPage* page = c.stitch ? static_cast<CDlgFixWizardRepairPage*>(badEdges) : normals;
        page->Refresh();
        EXPECT_EQ(page->GetDescriptionState(), c.description);
    }
    EXPECT_TRUE(Profile().badEdges.selfEstimate == false) << "the manual stitch used the entered distance";
    // The page's own fix and the manual stitch both count as runs.
    EXPECT_EQ(badEdges->GetFixRunCount(), 2);
    {
        // The page's own undo step ends its log with the scope: the runner opens none.
        testlog::Capture log("Log");
        normals->Fix();
        const std::vector<std::string> lines = LogLines(log);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().substr(0, 2), "D:");
        EXPECT_EQ(lines.back(), "?:Finished");
        // Exactly one line starts with "D:". A second one would mean that the runner had opened an
        // undo step inside the page's own.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("D:", 0) == 0; }),
                  1);
    }
    // Showing a page again counts from 0.
    normals->ShowWindow(SW_HIDE);
    normals->ShowWindow(SW_SHOW);
    normals->Refresh();
    // Three normals runs have gone by, yet the text for the first run is back: hiding and showing
    // the page cleared its count but not the result of the analysis.
    EXPECT_EQ(normals->GetDescriptionState(), 36530u);
    EXPECT_EQ(Profile().normals.tolerances.distance, toleranceBefore) << "the page shows no tolerance";

    // The hand tools: the two marking tasks, and the inversion of the part as its own step.
    Click(normals, CDlgFixWizardPageNormalsImpl::kMarkTriangles);
    Click(normals, CDlgFixWizardPageNormalsImpl::kMarkShells);
    EXPECT_EQ(side.flags, (std::vector<int>{3, 4}));
    // Compared by difference, since the fixes above have already filled the undo list.
    const size_t undoBefore = UndoCount();
    Click(normals, CDlgFixWizardPageNormalsImpl::kInvertPart);
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    EXPECT_EQ(LastUndoKind(), 83);
    // Inverting changes the mesh, so the earlier count no longer holds and the page returns to its
    // text for an uncounted part.
    EXPECT_EQ(normals->GetDescriptionState(), 36694u) << "the changed mesh is counted again";
}

TEST_F(RepairPages, BadEdgesShowTheEstimateAndTheComposedDescription)
{
    auto* badEdges = Open<CDlgFixWizardPageBadEdgesImpl>(CreateBadEdgesPage);
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        const wchar_t* format;
        const wchar_t* start;
    };
    // The third format asks for an integer where a number with decimals is passed. Its start is
    // left empty, so the prefix test passes for any text, and the decimals counted below show that
    // a working format was used.
    const Case cases[] = {
        {MUserUnit::UNIT_MM, L"Distance %.*f %s", L"Distance 0."},
        {MUserUnit::UNIT_INCH, L"Distance %.*f %s", L"Distance 0."},
        {MUserUnit::UNIT_MM, L"Distance %d %s", L""}, // a wrong translation: the built-in format
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
        MUserUnit::GetInstance().SetUnit(c.unit);
        texts.Set(35372, c.format);
        badEdges->Update();
        EXPECT_EQ(badEdges->GetItems()[0]->GetValue(), 0) << "a closed cube";
        EXPECT_EQ(badEdges->GetDescriptionState(), 36481u);
        EXPECT_EQ(Text(badEdges, kResultLink).substr(0, 6), L"Used: ");
        const std::wstring text = Text(badEdges, kDescriptionEdit);
        const size_t point = text.find(L'.');
        ASSERT_NE(point, std::wstring::npos);
        const size_t space = text.find(L' ', point);
        // Counts the characters between the decimal point and the next space: 3 decimals for
        // millimetres, 4 for inches. In "0.125 mm" the point is at 1 and the space at 5, which
        // gives 3.
        EXPECT_EQ(space - point - 1, c.unit == MUserUnit::UNIT_INCH ? 4u : 3u) << testing::PrintToString(text);
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << testing::PrintToString(text);
        EXPECT_NE(text.find(L"\r\n"), std::wstring::npos);
    }
    EXPECT_TRUE(Profile().badEdges.selfEstimate);
}

TEST_F(RepairPages, EachPageKeepsItsGroupStateInItsPreference)
{
    using Chapter = CPreferencesRPDialogSettingsFixWizard;
    Chapter& chapter = *preferences.GetDialogSettings()->fixWizard;
    struct Case {
        int key;
        UINT group;
        Chapter::ManualGroup preference;
    };
    const Case cases[] = {
        {kPageAutomatic, CDlgFixWizardPageAutomaticImpl::kGroup, Chapter::CombinedFix},
        {kPageNormals, CDlgFixWizardPageNormalsImpl::kGroup, Chapter::Normals},
        {kPageBadEdges, CDlgFixWizardPageBadEdgesImpl::kGroup, Chapter::Stitching},
        {kPageHoles, CDlgFixWizardPageHolesImpl::kGroup, Chapter::Holes},
    };
    // Set before the pages are opened, as a page takes the state of its group from the preference
    // when it is created.
    for (const Case& c : cases)
        chapter.manual[c.preference]->SetValue(true);
    CDialogXPStyle* pages[] = {Open<CDlgFixWizardPageAutomaticImpl>(CreateAutomaticPage),
                               Open<CDlgFixWizardPageNormalsImpl>(CreateNormalsPage),
                               Open<CDlgFixWizardPageBadEdgesImpl>(CreateBadEdgesPage),
                               Open<CDlgFixWizardPageHolesImpl>(CreateHolesPage)};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_TRUE(pages[i]->IsDrop(cases[i].group));
        pages[i]->UnDrop(cases[i].group);
        // The page is closed here because the new state is expected in the preference after that.
        side.pages[cases[i].key]->Destroy();
        // Taken out of the map so that the fixture's destructor does not destroy the page a second
        // time.
        side.pages.erase(cases[i].key);
        EXPECT_FALSE(chapter.manual[cases[i].preference]->GetValue());
    }
}

TEST_F(RepairPages, TheFillTypeShowsItsControlsAndTheDirectionFollowsTheChoice)
{
    using H = CDlgFixWizardPageHolesImpl;
    auto* holes = Open<H>(CreateHolesPage);
    // A copy, not a reference, so it keeps the stored fill type while the radio buttons are
    // clicked.
    const MStlBaseOperatorFixerProfile before = Profile();
    struct Case {
        UINT radio;
        bool direction, freeform, oneHole;
        long widths[3];
    };
    const Case cases[] = {
        {H::kRuled, true, false, false, {30, 50, 75}},
        {H::kFreeform, false, true, false, {40, 80, 35}},
        {H::kPlanar, false, false, true, {40, 80, 35}},
    };
    // Looks at the control's own style bit. IsWindowVisible would also ask for visible parents,
    // and this test does not show the parent window.
    const auto shown = [&](UINT id) { return (holes->GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        Click(holes, c.radio);
        for (UINT id : {H::kCustomDirection, H::kDirectionX, H::kLabelY, H::kEditZ, H::kDirectionButton})
            EXPECT_EQ(shown(id), c.direction) << id;
        for (UINT id : {H::kTangent, H::kGridLabel, H::kGridSize})
            EXPECT_EQ(shown(id), c.freeform) << id;
        EXPECT_EQ(shown(H::kTreatAsOneHole), c.oneHole);
        EXPECT_EQ(std::vector<long>(holes->GetColumnWidths(), holes->GetColumnWidths() + 3),
                  std::vector<long>(c.widths, c.widths + 3));
    }
    EXPECT_EQ(Profile().holes.holesType, before.holes.holesType) << "showing stores nothing";

    Click(holes, H::kRuled);
    // Choosing an axis writes its unit vector to the three fields, so Y reads 0, 1, 0.
    const wchar_t* unit[3][3] = {{L"1.0000", L"0.0000", L"0.0000"},
                                 {L"0.0000", L"1.0000", L"0.0000"},
                                 {L"0.0000", L"0.0000", L"1.0000"}};
    for (int axis = 0; axis < 3; ++axis) {
        // The three axis buttons and the three edits have consecutive ids, which the sums with
        // axis and i rely on.
        Click(holes, H::kDirectionX + axis);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Text(holes, H::kEditX + i), unit[axis][i]) << axis;
    }
    // Z was the last axis chosen, so the fields read 0, 0, 1. Typing 0.5 for Y makes them 0, 0.5,
    // 1, which is no axis any more: the choice moves to the custom direction, and the values are
    // stored as typed, without scaling to length 1.
    Type(holes, H::kEditY, L"0.5");
    EXPECT_TRUE(holes->IsDlgButtonChecked(H::kCustomDirection));
    EXPECT_FALSE(holes->IsDlgButtonChecked(H::kDirectionZ));
    side.pages[kPageHoles]->Deactivate();
    EXPECT_EQ(Profile().holes.holesType, 1);
    EXPECT_DOUBLE_EQ(Profile().holes.distance[1], 0.5);
    EXPECT_DOUBLE_EQ(Profile().holes.distance[2], 1.0);

    // The grid size is a length, so 0.7 mm is stored as 7000 units; the direction above has no
    // unit and is stored as it reads.
    Type(holes, H::kGridSize, L"0.7");
    side.pages[kPageHoles]->Deactivate();
    EXPECT_EQ(Profile().holes.gridSize, 7000);
    side.pages[kPageHoles]->Activate();
    EXPECT_EQ(Text(holes, H::kGridSize), L"0.700");
}

// The fill-type pictures lie over the page, which does not clip its children: a paint of
// one leaves nothing to paint, where it used to ask for its own next paint without end.
TEST_F(RepairPages, TheHolesPicturesPaintOnce)
{
    using H = CDlgFixWizardPageHolesImpl;
    auto* holes = Open<H>(CreateHolesPage);
    // The group has to be open and all windows up to the top shown, because a window with a hidden
    // ancestor is not painted.
    holes->Drop(H::kGroup);
    for (CWnd* w = holes; w; w = w->GetParent())
        w->ShowWindow(SW_SHOW);
    for (UINT i = 0; i < 3; ++i) {
        HWND picture = ::GetDlgItem(holes->m_hWnd, int(H::kPictures + i));
        ASSERT_NE(picture, nullptr);
        // Without a visible picture the forced paint would do nothing, and the check below would
        // prove nothing.
        ASSERT_TRUE(::IsWindowVisible(picture)) << i;
        ::InvalidateRect(picture, nullptr, TRUE);
        ::UpdateWindow(picture);
        // UpdateWindow has already run the paint. An update region that exists now must have been
        // created by the painting itself.
        EXPECT_FALSE(::GetUpdateRect(picture, nullptr, FALSE)) << "picture " << i << " asks to be painted again";
    }
}

TEST_F(RepairPages, HolesFillEveryHolePlanarOrTheFlaggedBordersByTheChosenType)
{
    using H = CDlgFixWizardPageHolesImpl;
    auto* holes = Open<H>(CreateHolesPage);
    // Freeform is chosen so that the fix has something to override: filling every hole has to
    // switch to planar, in the profile and on the page.
    Click(holes, H::kFreeform);
    holes->Fix();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].holes);
    EXPECT_FALSE(runs[0].normals || runs[0].stitch || runs[0].unify);
    // A reference to the live profile: the loop below reads through it the settings made by each
    // later fill.
    const FixProfileHoles& h = Profile().holes;
    EXPECT_EQ(h.holesType, 0);
    EXPECT_TRUE(h.conditional && h.markNewTriangles);
    EXPECT_FALSE(h.treatAsOneHole || h.onlyFlaggedBorders);
    EXPECT_EQ(LastEvent(side.part).key, KeyOf(9));
    EXPECT_EQ(holes->GetFixRunCount(), 0);
    EXPECT_EQ(holes->GetFillType(), 0) << "the page shows the planar fill";
    EXPECT_TRUE(holes->IsDlgButtonChecked(H::kMarkNewTriangles));

    struct Case {
        UINT radio;
        bool tangent;
        int from, to;
        const wchar_t* logged;
    };
    // The guided state moves on when the fill fits it: planar from 9 to 10, ruled from 10 to 11,
    // freeform without tangent from 11 to 12. A tangent freeform fill or a ruled one in state 11
    // leaves it at 11.
    const Case cases[] = {
        {H::kPlanar, false, 9, 10, L"[Fill type] = Planar"},
        {H::kRuled, false, 10, 11, L"[X] = "},
        {H::kFreeform, true, 11, 11, L"[Grid size] = "},
        {H::kFreeform, false, 11, 12, L"[Tangent] = false"},
        {H::kRuled, false, 11, 11, L"[Fill type] = Ruled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.logged)));
        runs.clear();
        Click(holes, c.radio);
        holes->CheckDlgButton(H::kTangent, c.tangent ? BST_CHECKED : BST_UNCHECKED);
        side.state = c.from;
        Click(holes, H::kFill);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(h.fillRemainingBorders && h.onlyFlaggedBorders);
        EXPECT_FALSE(h.conditional);
        EXPECT_EQ(side.state, c.to);
        const History event = LastEvent(side.part);
        EXPECT_EQ(event.key, KeyOf(32));
        EXPECT_NE(event.comment.find(c.logged), std::wstring::npos) << testing::PrintToString(event.comment);
    }

    for (UINT tool : {H::kMarkHoles, H::kMarkBorders, H::kBridge})
        Click(holes, tool);
    EXPECT_EQ(side.flags, (std::vector<int>{6, 9, 10}));
}

namespace {

// What a repaired mesh must be: every edge met once each way (closed and consistently
// turned), no face twice, no triangles crossing, outward with the volume `volume`.
void ExpectSoundMesh(MStlBase& mesh, size_t triangles, double volume)
{
    using Corner = std::array<int32_t, 3>;
    // Keyed by direction: from a to b and from b to a are separate entries. Corners are compared
    // by coordinates, so equal points stored twice still count as one.
    std::map<std::pair<Corner, Corner>, int> edges;
    std::set<std::array<Corner, 3>> faces;
    size_t count = 0;
    double sixTimesVolume = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        ++count;
        std::array<Corner, 3> c;
        for (int k = 0; k < 3; ++k)
            c[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
        for (int k = 0; k < 3; ++k)
            ++edges[{c[k], c[(k + 1) % 3]}];
        // Sorting the corners gives a face the same key whichever corner it starts with and
        // whichever way it is turned, so a turned copy lying on another face is found as well.
        std::array<Corner, 3> sorted = c;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(faces.insert(sorted).second) << "a face twice";
        const auto d = [&](int k, int i) { return double(c[k][i]); };
        // The determinant of the three corners is six times the signed volume of the tetrahedron
        // they form with the origin. Summed over a closed mesh turned outward this gives six times
        // its volume; inward faces subtract from it.
        sixTimesVolume += d(0, 0) * (d(1, 1) * d(2, 2) - d(1, 2) * d(2, 1)) -
                          d(0, 1) * (d(1, 0) * d(2, 2) - d(1, 2) * d(2, 0)) +
                          d(0, 2) * (d(1, 0) * d(2, 1) - d(1, 1) * d(2, 0));
    });
    EXPECT_EQ(count, triangles);
    // For a cube of 12 triangles this means 36 directed edges in 18 opposite pairs. A missing
    // triangle leaves three edges without their opposite, and a turned one makes edges occur
    // twice.
    for (const auto& [edge, times] : edges) {
        EXPECT_EQ(times, 1) << "an edge met twice the same way";
        const auto back = edges.find({edge.second, edge.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << "an open or wrongly turned edge";
    }
    // The tolerance is relative to the volume, as 1e12 for this cube is far too large for a small
    // fixed one. A mesh turned inside out fails too, because its sum is negative.
    EXPECT_NEAR(sixTimesVolume / 6, volume, volume * 1e-9) << "outward, with the volume it should have";
    MStlAnalyser& analyser = GetMeshAnalyser(&mesh);
    EXPECT_EQ(analyser.GetIntersectingTrianglesCount(), 0);
}

} // namespace

TEST_F(RepairPages, ThePagesRealRepairsLeaveASoundMesh)
{
    // Takes out the recording repair of the fixture, so the pages run the real one here.
    SetPartRepair({});
    // The hole fillers, as the application installs them.
    RegisterModellingServices(true);
    // Undoes the registration when the test ends, also when an ASSERT leaves it early, so the
    // fillers do not stay installed for later tests.
    struct Uninstall {
        ~Uninstall() { RegisterModellingServices(false); }
    } uninstall;
    const int32_t e = 10000;
    const double volume = double(e) * e * e;
    struct Case {
        const char* what;
        MStlBase* mesh;
        int page;
    };
    MStlBase* open = Cube(e);
    MStlTriangle* first = nullptr;
    // Keeps the first triangle visited and passes over the rest. The removal waits until the
    // traversal is over, so the mesh does not change while it is being walked.
    open->ForEachTriangle([&](MStlTriangle* t) { first = first ? first : t; });
    open->RemoveTriangle(first);
    const Case cases[] = {
        {"a flipped triangle, normals", CubeWithOneFlippedTriangle(e), kPageNormals},
        {"a missing triangle, holes", open, kPageHoles},
    };
    auto* normals = Open<CDlgFixWizardPageNormalsImpl>(CreateNormalsPage);
    auto* holes = Open<CDlgFixWizardPageHolesImpl>(CreateHolesPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        side.part = AddPart(L"damaged", c.mesh, true);
        if (c.page == kPageNormals)
            normals->Fix();
        else
            holes->Fix();
        // Both cases must end with 12 triangles: the turned one is corrected in place, and the
        // open cube gets one triangle added to its 11. The mesh is read from the part again after
        // the fix.
        ExpectSoundMesh(*side.part->GetStl(), 12, volume);
    }
}

TEST_F(RepairPages, APartTheRepairMayNotTouchGetsNoStepNoHistoryAndNoCount)
{
    // Refuses whatever items it is asked about and is active from the start, so any operation
    // checked against this contract is turned down.
    struct Refusing : CorvanCore::IContractValidator {
        bool Validate(const std::vector<CorvanCore::IDataItem*>&) override { return false; }
        std::wstring GetValidatorId() const override { return L"refuse"; }
        bool IsActiveByDefault() const override { return true; }
    };
    manager.GetContractValidatorRegistry().Register(std::make_shared<Refusing>(), CorvanCore::ContractNoSupport);
    auto* normals = Open<CDlgFixWizardPageNormalsImpl>(CreateNormalsPage);
    auto* badEdges = Open<CDlgFixWizardPageBadEdgesImpl>(CreateBadEdgesPage);
    auto* holes = Open<CDlgFixWizardPageHolesImpl>(CreateHolesPage);
    // Taken after the pages are open, so the comparison below covers the four attempts and nothing
    // that came before.
    const size_t history = LastEvent(side.part).count, undo = UndoCount();
    // State 9 is one that a successful planar fill moves on to 10, so a fill that advanced the
    // state without having run could show here.
    side.state = 9;
    for (const auto& run : std::initializer_list<std::function<void()>>{
             [&] { normals->Fix(); }, [&] { badEdges->Fix(); },
             [&] { Click(badEdges, CDlgFixWizardPageBadEdgesImpl::kStitchButton); },
             [&] { Click(holes, CDlgFixWizardPageHolesImpl::kFill); }})
        run();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(LastEvent(side.part).count, history);
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(normals->GetFixRunCount() + badEdges->GetFixRunCount(), 0);
    EXPECT_EQ(side.state, 9) << "the guided state stays";
}

namespace {

// A cube with two loose single triangles (noise) and an open fan of three (not noise: as
// many triangles as the cube's size allows).
MStlBase* CubeWithNoise()
{
    MStlBase* m = Cube(10000);
    m->AddTriangle(50000, 0, 0, 50100, 0, 0, 50000, 100, 0);
    m->AddTriangle(60000, 0, 0, 60100, 0, 0, 60000, 100, 0);
    // The three triangles share the corner at 80000 and each meets the next along an edge, for
    // example at 80010, so they form one open shell. With the cube and the two loose triangles the
    // mesh has four shells.
    for (int i = 0; i < 3; ++i)
        m->AddTriangle(80000, 0, 0, 80000 + 10 * i, 100, 0, 80000 + 10 * (i + 1), 100, 0);
    return m;
}

uint32_t ShellCount(CorvanCore::Part* part)
{
    return MStlShellManager::GetShellCount(MStlShellManager::Get(part->GetStl()));
}

std::vector<uint32_t> SelectedCounts(ShellListControl& list)
{
    std::vector<uint32_t> out;
    // Starting from -1 finds the first selected row. The sizes are sorted afterwards, so the
    // result does not depend on how the list is ordered.
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
        out.push_back(list.Rows()[size_t(row)]->GetCount());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(RepairPages, NoiseShellsAreMarkedAsTheListsSelectionAndOnlySelectedShellsAreDeleted)
{
    // The order of the rows is kept outside the single list, so one left by an earlier test is
    // reset first.
    ShellListControl::ResetOrder();
    side.part = AddPart(L"noisy", CubeWithNoise(), true);
    auto* noise = Open<CDlgFixWizardPageNoiseImpl>(CreateNoiseShellsPage);
    noise->Update();
    EXPECT_FALSE(Profile().shells.noiseMark);
    // Two of the four shells count as noise: the loose triangles, but not the fan of three.
    EXPECT_EQ(noise->GetItems()[0]->GetValue(), 2);
    EXPECT_EQ(noise->GetDescriptionState(), 36533u);

    Click(noise, CDlgFixWizardPageNoiseImpl::kMark);
    EXPECT_TRUE(Profile().shells.noiseMark);
    EXPECT_EQ(SelectedCounts(noise->ShellList()), (std::vector<uint32_t>{1, 1})) << "never the largest";
    noise->Update();
    EXPECT_FALSE(Profile().shells.noiseMark) << "an analysis clears the mark switch";

    // Nothing selected: the document gets an empty list and removes nothing.
    noise->ShellList().SetItemState(-1, 0, LVIS_SELECTED);
    // Index -1 addressed all rows, so the selection is really empty. An empty list must not be
    // taken to mean the whole part, so all four shells stay.
    Click(noise, CDlgFixWizardPageNoiseImpl::kDelete);
    EXPECT_EQ(ShellCount(side.part), 4u);

    noise->Fix();
    // The cube and the fan remain.
    EXPECT_EQ(ShellCount(side.part), 2u);
    EXPECT_EQ(LastEvent(side.part).key, L"DeleteShell") << "the deletion's own entry, inside the fix's batch";
    EXPECT_TRUE(PromptTexts().empty());

    // A fix that finds none says so, deletes nothing and still records its batch, on the
    // first selected part of the active data set.
    CorvanCore::Part* first = FirstSelectedPart();
    ASSERT_NE(first, nullptr);
    // Counted on the first selected part, which may differ from the noisy one, because the entry
    // of the empty batch is expected there.
    const size_t entries = LastEvent(first).count;
    noise->Fix();
    EXPECT_EQ(PromptTexts(), std::vector<std::wstring>{FixWizardText(CDlgFixWizardPageNoiseImpl::kNothingToDeleteText).GetString()});
    EXPECT_EQ(ShellCount(side.part), 2u);
    EXPECT_EQ(LastEvent(first).count, entries + 1);
    EXPECT_EQ(LastEvent(first).key, KeyOf(13));
}

TEST_F(RepairPages, TheNoisePagesResultsShowEveryShellAndItsCheckBoxOnlyChangesTheView)
{
    ShellListControl::ResetOrder();
    side.part = AddPart(L"noisy", CubeWithNoise(), true);
    auto* noise = Open<CDlgFixWizardPageNoiseImpl>(CreateNoiseShellsPage);
    noise->Refresh();
    ShellListControl& list = noise->ShellList();
    ASSERT_EQ(list.GetItemCount(), 4);
    // One of four rows is selected, so showing the selection alone has to hide the other three.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Click(noise, CDlgFixWizardPageNoiseImpl::kOnlySelected);
    EXPECT_TRUE(list.GetShowSelectedOnly());
    const uint32_t triangles = side.part->GetStl()->CountTriangles();
    int hidden = 0;
    for (const MMShell* s : list.Rows())
        hidden += s->IsVisible() ? 0 : 1;
    EXPECT_EQ(hidden, 3);
    EXPECT_EQ(side.part->GetStl()->CountTriangles(), triangles) << "the mesh keeps every triangle";
    Click(noise, CDlgFixWizardPageNoiseImpl::kOnlySelected);
    // The rows are read after a refresh, so the shells checked are the ones now in the list.
    noise->Refresh();
    for (const MMShell* s : list.Rows())
        EXPECT_TRUE(s->IsVisible());
}

TEST_F(RepairPages, TheDoubleSurfacesFixFiltersThenUnifiesUnderItsOwnHistoryEntry)
{
    auto* page = Open<CDlgFixWizardPageDoubleSurfacesImpl>(CreateDoubleSurfacesPage);
    // Both settings start with values the fix has to change, mode 2 to 0 and the unify condition
    // to true, so the checks at the end cannot pass by default.
    Profile().sharpTriangles.mode = 2;
    Profile().triangles.conditionalUnify = false;
    page->Refresh();
    EXPECT_EQ(page->GetDescriptionState(), 36697u) << "not counted yet";
    page->Fix();
    ASSERT_EQ(runs.size(), 2u);
    // The filter pass alone, then the unify pass with the noise removal after the filter.
    EXPECT_TRUE(runs[0].sharpTriangles);
    EXPECT_FALSE(runs[0].unify || runs[0].normals || runs[0].stitch || runs[0].holes);
    EXPECT_TRUE(runs[1].unify && runs[1].removeNoiseShellsAfterFilter);
    EXPECT_FALSE(runs[1].sharpTriangles || runs[1].normals);
    EXPECT_EQ(Profile().sharpTriangles.mode, 0);
    EXPECT_TRUE(Profile().triangles.conditionalUnify);
    // Two passes of the repair count as one run, because the user started one fix.
    EXPECT_EQ(page->GetFixRunCount(), 1);
    int entries = 0;
    MHistory* h = CorvanCore::HistoryUtilities::GetMeshHistory(side.part->GetStl());
    // All entries are searched, not just the last: a filter pass that had recorded itself under
    // the same key would make the count 2.
    for (size_t i = 0; h && i < h->GetCount(); ++i)
        entries += h->Get(i)->key == KeyOf(12) ? 1 : 0;
    EXPECT_EQ(entries, 1) << "only the second pass is recorded";
    // The marking tools start their marking tasks.
    Click(page, CDlgFixWizardPageDoubleSurfacesImpl::kMarkTriangles);
    Click(page, CDlgFixWizardPageDoubleSurfacesImpl::kCreateTriangles);
    EXPECT_EQ(side.flags, (std::vector<int>{1, 2}));

    // Without a part nothing runs.
    runs.clear();
    // Both the fix and the remove button have to cope with a wizard that has no part selected.
    side.part = nullptr;
    page->Fix();
    Click(page, CDlgFixWizardPageDoubleSurfacesImpl::kRemove);
    EXPECT_TRUE(runs.empty());
}

TEST_F(RepairPages, TheShellsPageCountsShellsAndShowsEveryShellWhenShown)
{
    ShellListControl::ResetOrder();
    auto* page = Open<CDlgFixWizardPageShellsImpl>(CreateShellsPage);
    struct Case {
        const char* what;
        MStlBase* mesh;
        int count, icon;
    };
    // A single shell is the good case with icon 2; several shells give icon 1. The four are the
    // cube, two loose triangles and the fan.
    const Case cases[] = {{"one shell", Cube(10000), 1, 2}, {"four shells", CubeWithNoise(), 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        side.part = AddPart(L"shells", c.mesh, true);
        page->Update();
        EXPECT_EQ(page->GetItems()[0]->GetValue(), c.count);
        EXPECT_EQ(page->GetItems()[0]->m_stateIcon.GetImage(), c.icon);
        ShellListControl& list = page->ShellList();
        page->Refresh();
        ASSERT_EQ(list.GetItemCount(), c.count);
        // Hidden by hand, as the noise page's check box may leave it; the next refresh has to
        // bring it back.
        list.Rows()[0]->SetVisible(false);
        page->Refresh();
        EXPECT_TRUE(list.Rows()[0]->IsVisible()) << "showing the page shows every shell again";
        EXPECT_EQ(page->GetDescriptionState(), 36541u);
    }
    // Delete with nothing selected removes nothing.
    page->ShellList().SetItemState(-1, 0, LVIS_SELECTED);
    Click(page, CDlgFixWizardPageShellsImpl::kDelete);
    EXPECT_EQ(ShellCount(side.part), 4u);
}

TEST_F(RepairPages, TheTrianglesPageDescribesWhatItFoundAndItsFixLeavesTheProfileUnifyOnly)
{
    auto* page = Open<CDlgFixWizardPageTrianglesImpl>(CreateTrianglesPage);
    page->Refresh();
    EXPECT_EQ(page->GetDescriptionState(), 36699u) << "before any analysis";
    struct Case {
        const char* what;
        int32_t badEdges, crossing;
        unsigned description;
    };
    // Bad edges win: with 3 of them the description is the same whatever the 5 crossing triangles
    // say. The crossing count decides once there are no bad edges.
    const Case cases[] = {
        {"bad edges, whatever the crossing count", 3, 5, 36547},
        {"crossing only", 0, 5, 36546},
        {"clean", 0, 0, 36481},
    };
    MStlAnalyser& analyser = GetMeshAnalyser(side.part->GetStl());
    page->Update(); // both counts held
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are written straight into the analyser, so a refresh describes invented
        // results without a mesh built for each. This needs the Update above, as the page
        // otherwise treats the part as not counted.
        analyser.badEdges = c.badEdges;
        analyser.intersectingTriangles = c.crossing;
        page->Refresh();
        EXPECT_EQ(page->GetDescriptionState(), c.description);
    }

    Profile().triangles.conditionalUnify = false;
    runs.clear();
    page->Fix();
    ASSERT_EQ(runs.size(), 2u);
    // The first pass unifies and filters sharp triangles together; the second unifies again
    // without the filter. That second setting is what stays in the profile.
    EXPECT_TRUE(runs[0].unify && runs[0].sharpTriangles);
    EXPECT_TRUE(runs[1].unify && !runs[1].sharpTriangles);
    for (const FixProfileAutomatic& r : runs)
        EXPECT_FALSE(r.normals || r.stitch || r.holes || r.removeNoiseShellsBeforeHoles || r.removeNoiseShellsAfterFilter);
    EXPECT_TRUE(Profile().automatic.unify && !Profile().automatic.sharpTriangles) << "left unify-only";
    EXPECT_TRUE(Profile().triangles.conditionalUnify);
}

TEST_F(RepairPages, TheColourToolsPickTheProfilesColourAndClearTheTriangleColours)
{
    // Returns a reference and looks the profile up on each call, so the same function both sets
    // the colour and reads what the page has stored.
    const auto doubleColor = [this]() -> uint32_t& { return Profile().doubleSurfaces.color; };
    const auto triangleColor = [this]() -> uint32_t& { return Profile().triangles.color; };
    const struct {
        const char* what;
        CDlgFixWizardPage* (*create)(IFixWizard*);
        UINT colorButton, clearButton;
        std::function<uint32_t&()> color;
    } cases[] = {
        {"double surfaces", CreateDoubleSurfacesPage, CDlgFixWizardPageDoubleSurfacesImpl::kColor,
         CDlgFixWizardPageDoubleSurfacesImpl::kClearColors, doubleColor},
        {"triangles", CreateTrianglesPage, CDlgFixWizardPageTrianglesImpl::kColor,
         CDlgFixWizardPageTrianglesImpl::kClearColors, triangleColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.color() = 0x00123456u;
        // Made by hand instead of through Open, since the two cases have different page types. It
        // is registered in the same way, so the fixture still destroys it.
        CDlgFixWizardPage* page = c.create(new Face(side));
        ASSERT_TRUE(page->Create(&parent));
        side.pages[page->GetKey()] = page;
        // Activation is what carries the profile's colour to the button, so the colour has to be
        // set before it.
        page->Activate();
        auto* button = dynamic_cast<MButtonColor*>(page->GetWindow()->GetDlgItem(int(c.colorButton)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetColor(), 0x00123456u) << "the button shows the profile's colour";

        // A cancelled choice changes nothing; a chosen colour goes to the profile at once.
        hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDCANCEL, nullptr, L""}});
        Click(page->GetWindow(), int(c.colorButton));
        EXPECT_EQ(c.color(), 0x00123456u);
        hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L"0x00ABCDEF"}});
        Click(page->GetWindow(), int(c.colorButton));
        EXPECT_EQ(c.color(), 0x00ABCDEFu);
        // The profile is set to 0 behind the page's back. The chosen colour can come back only if
        // leaving the page writes the button's colour.
        c.color() = 0;
        page->Deactivate();
        EXPECT_EQ(c.color(), 0x00ABCDEFu) << "leaving the page stores the button's colour";

        // Clearing takes every colour of the selected parts away in one undo step.
        MStlBase* mesh = side.part->GetStl();
        int n = 0;
        // Alternating two colours makes sure that clearing removes more than one particular
        // colour.
        mesh->ForEachTriangle([&](MStlTriangle* t) { SetTriangleColor(*mesh, t, n++ % 2 ? 0x000000FFu : 0x0000FF00u); });
        const size_t steps = UndoCount();
        Click(page->GetWindow(), int(c.clearButton));
        EXPECT_EQ(UndoCount(), steps + 1);
        EXPECT_EQ(LastUndoKind(), 304);
        // The mesh is fetched from the part again, so the check looks at what the part holds after
        // the operation and not at a pointer taken before it.
        MStlBase* cleared = side.part->GetStl();
        int coloured = 0;
        cleared->ForEachTriangle([&](MStlTriangle* t) { coloured += GetTriangleColor(*cleared, t) != STL_NO_COLOR; });
        EXPECT_EQ(coloured, 0);
    }
    // Colouring the overlaps is the overlap detection's own undo step.
    Click(side.pages[kPageDoubleSurfaces]->GetWindow(), CDlgFixWizardPageDoubleSurfacesImpl::kColorOverlaps);
    EXPECT_EQ(LastUndoKind(), 416);
}

TEST_F(RepairPages, TheDoubleSurfaceParametersAreWrittenOnlyFromACompleteExchange)
{
    using Dlg = CDlgFixWizardPageDoubleSurfacesParameters;
    auto* page = Open<CDlgFixWizardPageDoubleSurfacesImpl>(CreateDoubleSurfacesPage);
    Profile().doubleSurfaces.tolerances.distance = 20000; // 2 mm
    Profile().doubleSurfaces.tolerances.angle = 4.0f;
    Profile().doubleSurfaces.faceToFace = true;
    Profile().doubleSurfaces.faceToBack = false;
    Profile().sharpTriangles.tolerances.distance = 500;
    Profile().sharpTriangles.tolerances.angle = 12.5f;
    const MStlBaseOperatorFixerProfile before = Profile();
    MStlAnalyser& analyser = GetMeshAnalyser(side.part->GetStl());
    // Runs a count and reports whether it is held as valid. This gives the dialog something to
    // discard, without which the later checks of validity would mean nothing.
    const auto Counted = [&] {
        analyser.profile = &Profile();
        analyser.GetDoubleSurfacesCount(false);
        return analyser.IsDoubleSurfacesValid();
    };
    // Compares the six settings the dialog can edit, so a difference elsewhere in the profile does
    // not matter here.
    const auto Equal = [](const MStlBaseOperatorFixerProfile& a, const MStlBaseOperatorFixerProfile& b) {
        return a.doubleSurfaces.tolerances.distance == b.doubleSurfaces.tolerances.distance &&
               a.doubleSurfaces.tolerances.angle == b.doubleSurfaces.tolerances.angle &&
               a.doubleSurfaces.faceToFace == b.doubleSurfaces.faceToFace &&
               a.doubleSurfaces.faceToBack == b.doubleSurfaces.faceToBack &&
               a.sharpTriangles.tolerances.distance == b.sharpTriangles.tolerances.distance &&
               a.sharpTriangles.tolerances.angle == b.sharpTriangles.tolerances.angle;
    };
    struct Shown {
        std::wstring doubleDistance, sharpDistance, sharpAngle, unit;
    };
    const auto Read = [](HWND d) {
        const auto text = [d](UINT id) {
            wchar_t buffer[64] = {};
            ::GetWindowTextW(::GetDlgItem(d, int(id)), buffer, 64);
            return std::wstring(buffer);
        };
        return Shown{text(Dlg::kDoubleDistance), text(Dlg::kSharpDistance), text(Dlg::kSharpAngle),
                     text(Dlg::kDoubleUnit)};
    };
    // The dialog opened from the page: `act` sees it, then OK; a refused OK leaves it to Cancel.
    const auto Run = [&](const std::function<void(HWND)>& act) {
        // Two steps are scripted because a refused OK leaves the dialog open, and then Cancel has
        // to end it or the click would not return. After an accepted OK the second step is left
        // over, which is why the script is cleared.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              act(d);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                          },
                                          {}},
                                         {IDCANCEL, nullptr, {}}});
        Click(page, CDlgFixWizardPageDoubleSurfacesImpl::kParameters);
        hvn::win::Prompter::ClearScript();
    };

    // Lengths with 3 decimals (5 in inches), angles with 1.
    const struct {
        MUserUnit::UNIT_TYPE unit;
        // The profile holds 20000 and 500 units, that is 2 mm and 0.05 mm. Divided by 25.4 they
        // are 0.07874 and 0.00197 in, which is why inches need the two extra decimals. The angle
        // is the same in both.
        Shown shown;
    } units[] = {{MUserUnit::UNIT_MM, {L"2.000", L"0.050", L"12.5", L"mm"}},
                 {MUserUnit::UNIT_INCH, {L"0.07874", L"0.00197", L"12.5", L"in"}}};
    for (const auto& u : units) {
        MUserUnit::GetInstance().SetUnit(u.unit);
        Shown shown;
        // Counted anew for each unit, so the check after Cancel starts from a valid count.
        ASSERT_TRUE(Counted());
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              shown = Read(d);
                                              ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                                          },
                                          {}}});
        Click(page, CDlgFixWizardPageDoubleSurfacesImpl::kParameters);
        hvn::win::Prompter::ClearScript();
        EXPECT_EQ(shown.doubleDistance, u.shown.doubleDistance);
        EXPECT_EQ(shown.sharpDistance, u.shown.sharpDistance);
        EXPECT_EQ(shown.sharpAngle, u.shown.sharpAngle);
        EXPECT_EQ(shown.unit, u.shown.unit);
        EXPECT_TRUE(Equal(Profile(), before)) << "Cancel changes nothing";
        EXPECT_TRUE(analyser.IsDoubleSurfacesValid()) << "Cancel keeps the count";
    }
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);

    // A field that is no number: the message, the dialog stays, nothing is written.
    hvn::win::Prompter::ClearLog();
    // The angle is changed to a valid 30 next to the unreadable distance. Had the dialog written
    // its fields one by one, the 30 would have reached the profile before the failure.
    Run([](HWND d) {
        ::SetWindowTextW(::GetDlgItem(d, int(Dlg::kSharpAngle)), L"30");
        ::SetWindowTextW(::GetDlgItem(d, int(Dlg::kSharpDistance)), L"abc");
    });
    EXPECT_TRUE(Equal(Profile(), before)) << "no half-written tolerances";
    EXPECT_TRUE(analyser.IsDoubleSurfacesValid());
    // A set, because the same message may come up more than once; what matters is that no other
    // text appears.
    std::set<std::wstring> messages;
    for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
        if (p.kind == L"MessageBox")
            messages.insert(p.text);
    EXPECT_EQ(messages, std::set<std::wstring>{L"Enter a number"});

    // OK writes every field and makes the next analysis count again.
    Run([](HWND d) {
        ::SetWindowTextW(::GetDlgItem(d, int(Dlg::kDoubleDistance)), L"1.5");
        ::SetWindowTextW(::GetDlgItem(d, int(Dlg::kDoubleAngle)), L"7.5");
        ::SetWindowTextW(::GetDlgItem(d, int(Dlg::kSharpDistance)), L"0.1");
        ::SetWindowTextW(::GetDlgItem(d, int(Dlg::kSharpAngle)), L"30");
        ::CheckDlgButton(d, int(Dlg::kFaceToBack), BST_CHECKED);
        ::CheckDlgButton(d, int(Dlg::kFaceToFace), BST_UNCHECKED);
    });
    // 1.5 mm and 0.1 mm become 15000 and 1000 units, while the angles are stored as typed.
    EXPECT_EQ(Profile().doubleSurfaces.tolerances.distance, 15000);
    EXPECT_EQ(Profile().doubleSurfaces.tolerances.angle, 7.5f);
    EXPECT_EQ(Profile().sharpTriangles.tolerances.distance, 1000);
    EXPECT_EQ(Profile().sharpTriangles.tolerances.angle, 30.0f);
    EXPECT_TRUE(Profile().doubleSurfaces.faceToBack);
    EXPECT_FALSE(Profile().doubleSurfaces.faceToFace);
    EXPECT_FALSE(analyser.IsDoubleSurfacesValid()) << "the next analysis recounts";
}

TEST_F(RepairPages, GermanTextsWidenTheClearColoursColumnOfTheTrianglesPage)
{
    const struct {
        const wchar_t* language;
        double ratio; // clear colours : colour button
    } cases[] = {{L"English", 1.0}, {L"German", 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.language)));
        // Installed before the page is created, since the layout is expected to depend on the
        // language. The function refers to the loop's case, so it must not be called after the
        // loop.
        DocumentHooks::InstallProductNames([&c] { return DocumentHooks::ProductNames{L"Corvan", c.language}; });
        CDlgFixWizardPage* page = CreateTrianglesPage(new Face(side));
        ASSERT_TRUE(page->Create(&parent));
        page->GetWindow()->MoveWindow(0, 0, 420, 460);
        const auto Width = [page](UINT id) {
            CRect r;
            page->GetWindow()->GetDlgItem(int(id))->GetWindowRect(&r);
            return double(r.Width());
        };
        // The ratio of the two widths is compared and not pixels, so the result does not depend on
        // font or screen scaling. The margin of 0.1 leaves room for rounding.
        EXPECT_NEAR(Width(CDlgFixWizardPageTrianglesImpl::kClearColors) / Width(CDlgFixWizardPageTrianglesImpl::kColor),
                    c.ratio, 0.1);
        // This page was not entered in the wizard's map, so it is destroyed here and not by the
        // fixture.
        page->Destroy();
    }
    // Takes out the installed function, whose reference to the last case ended with the loop, so
    // later tests do not call it.
    DocumentHooks::InstallProductNames(nullptr);
}
