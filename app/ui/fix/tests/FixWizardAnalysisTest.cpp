// The Analysis page over counts the test holds: which boxes a run measures and in which
// order, the next step it proposes to the wizard, the boxes under bad edges, check-all,
// and the boxes kept in the current fix profile.
#include "FixWizardTestSupport.h"

#include <map>
#include <optional>
#include <vector>

#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "model/scene/parts/Part.h"
#include "ui/fix/FixWizardPageAnalysis.h"

using namespace Corvan::Fix;
using namespace fixwizardtest;

namespace {

// Measuring gives the count the test set and holds it afterwards, as the analyser does.
struct Counts : IAnalysisCounts {
    bool Prepare(CorvanCore::Part*) override { return prepared; }
    // An empty optional means the row has no held count, which differs from a held count of 0.
    std::optional<int> Held(CorvanCore::Part*, int row) override
    {
        const auto it = held.find(row);
        return it == held.end() ? std::nullopt : std::optional<int>(it->second);
    }
    // A row missing from measured counts as 0, so a test names just the rows that matter to it. A
    // result of -1 stands for a failed check: it is returned but not stored, and a count held for
    // that row from before stays as it was.
    int Measure(CorvanCore::Part*, int row) override
    {
        order.push_back(row);
        const int n = measured.count(row) ? measured[row] : 0;
        if (n != -1)
            held[row] = n;
        return n;
    }
    bool prepared = true;
    std::map<int, int> held, measured;
    std::vector<int> order;
};

// Box control ids indexed by row constant, so kBox[kRowHoles] is what a test clicks for the holes
// row. The ids do not rise steadily, so an entry has to stay at the position of its row.
constexpr UINT kBox[kAnalysisRows] = {1011, 1021, 1031, 1041, 1051, 1081, 1091, 1071, 1061};

class AnalysisPage : public WizardWindow {
protected:
    AnalysisPage()
    {
        // Each test starts from the default profile, and Open then sets the analysis flags on top.
        ResetToApplicationDefaults(m_profile.GetProfile());
        m_wizard->part = &m_part;
        // The page gets the counts through the unique_ptr, so the fixture must not delete them.
        // m_counts stays as a plain pointer through which the tests set results and read the call
        // order.
        m_page = static_cast<CDlgFixWizardPageAdapter<CDlgFixWizardPageAnalysisImpl>*>(
            CreateAnalysisPage(m_wizard, std::unique_ptr<IAnalysisCounts>(m_counts)));
    }
    // The destructor body runs before the members go, so the page's window is destroyed while the
    // profile and the part still exist.
    ~AnalysisPage() override { static_cast<CDlgFixWizardPage*>(m_page)->Destroy(); }
    // The flags go into the profile before Create, so the page comes up with these boxes. There
    // are seven flags for nine rows: bad contours and noise shells have none of their own here.
    void Open(bool allBoxes)
    {
        FixProfileAnalysis& a = m_profile.GetProfile().analysis;
        a.normals = a.badEdges = a.nearBadEdges = a.holes = a.shells = a.doubleSurfaces = a.intersectingTriangles =
            allBoxes;
        // A failed ASSERT leaves this function but not the calling test. It also needs a function
        // returning void, which is why this is not done in the constructor.
        ASSERT_TRUE(static_cast<CDlgFixWizardPage*>(m_page)->Create(&m_parent));
        m_page->MoveWindow(0, 0, 320, 460);
    }
    bool BoxChecked(int row) { return m_page->Row(row)->IsChecked(); }
    bool BoxEnabled(int row) { return m_page->Row(row)->m_checkBox.IsWindowEnabled() != FALSE; }

    CorvanFixProfileCurrent m_profile;
    CorvanCore::Part m_part;
    WizardLog* m_wizard = new WizardLog;
    Counts* m_counts = new Counts;
    CDlgFixWizardPageAdapter<CDlgFixWizardPageAnalysisImpl>* m_page = nullptr;
};

} // namespace

TEST_F(AnalysisPage, ARunMeasuresTheCheckedRowsInOrderAndKeepsTheBoxes)
{
    Open(true);
    EXPECT_EQ(m_page->GetDescriptionState(), description::kAskForAnalysis);
    Click(m_page, kBox[kRowHoles]); // off
    // Rows not listed measure 0, so the shells row is the one with something to show.
    m_counts->measured = {{kRowShells, 1}};
    m_page->Update();
    // Eight of the nine rows: holes is left out because its box was just clicked off. The vector
    // comparison checks the order of the calls as well as the set.
    const std::vector<int> expected = {kRowNormals, kRowBadEdges,    kRowBadContours,    kRowNearBadEdges,
                                       kRowShells,  kRowNoiseShells, kRowDoubleSurfaces, kRowIntersecting};
    EXPECT_EQ(m_counts->order, expected);
    EXPECT_TRUE(m_page->Row(kRowShells)->IsBold());
    EXPECT_EQ(m_page->Row(kRowShells)->GetValue(), 1);
    EXPECT_EQ(m_page->Row(kRowShells)->m_stateIcon.GetImage(), 2) << "one shell is good";
    EXPECT_EQ(m_wizard->currentPageRefreshes, 1) << "the wizard's page and title follow the run";

    // The run writes the boxes back to the profile, so the click on holes shows up here as false
    // while the other flags stay true.
    const FixProfileAnalysis& kept = m_profile.GetProfile().analysis;
    EXPECT_TRUE(kept.normals && kept.badEdges && kept.nearBadEdges && kept.shells && kept.doubleSurfaces &&
                kept.intersectingTriangles);
    EXPECT_FALSE(kept.holes);
    EXPECT_TRUE(m_profile.GetProfile().badEdges.selfEstimate);

    // The order is emptied first, so any entry found below can come only from the two runs that
    // must stop early.
    m_counts->order.clear();
    m_wizard->part = nullptr;
    m_page->Update();
    EXPECT_TRUE(m_counts->order.empty()) << "no part, no run";
    m_wizard->part = &m_part;
    m_counts->prepared = false;
    m_page->Update();
    EXPECT_TRUE(m_counts->order.empty()) << "the mesh was not made ready";
    // Still 1 from the first run: neither of the stopped runs refreshed the wizard's page.
    EXPECT_EQ(m_wizard->currentPageRefreshes, 1);
}

TEST_F(AnalysisPage, TheCountsProposeTheNextStepToTheWizard)
{
    struct Case {
        const char* what;
        std::map<int, int> counts;
        int page, state;
        unsigned description;
    };
    // Each entry lists just what differs from a mesh with one shell and zeros elsewhere. The first
    // and last cases both recommend the analysis page, and the description tells a clean mesh from
    // a check that failed.
    const Case cases[] = {
        {"clean", {}, kPageAnalysis, kWizardStateDone, description::kAllClean},
        {"two shells", {{kRowShells, 2}}, kPageShells, 13, description::kShells},
        {"normals and near bad edges",
         {{kRowNormals, 4}, {kRowNearBadEdges, 2}},
         kPageAutomatic,
         1,
         description::kAutomatic},
        {"a failed crossing check", {{kRowIntersecting, -1}}, kPageAnalysis, 0, description::kAskForAnalysis},
    };
    Open(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the last case would still hold the 0 for crossings from the case before it,
        // since a -1 does not overwrite a held count.
        m_counts->held.clear();
        // One shell is the good value, so it is the base that a case may override: "two shells"
        // turns the 1 into 2.
        m_counts->measured = {{kRowShells, 1}};
        for (const auto& [row, n] : c.counts)
            m_counts->measured[row] = n;
        m_page->Update();
        EXPECT_EQ(m_wizard->recommended, c.page);
        EXPECT_EQ(m_wizard->state, c.state);
        EXPECT_EQ(m_page->GetDescriptionState(), c.description);
    }
    EXPECT_GT(m_wizard->goButtonUpdates, 0);

    // A change of the mesh drops what was held: the page asks for a new run.
    m_counts->held.clear();
    // Refresh, unlike Update, is not expected to measure: with nothing held the page goes back to
    // asking, and the wizard's state returns to 0.
    m_page->Refresh();
    EXPECT_EQ(m_page->GetDescriptionState(), description::kAskForAnalysis);
    EXPECT_EQ(m_wizard->state, 0);
}

TEST_F(AnalysisPage, BadEdgesRuleTheBoxesBelowItAndCheckAllRulesEveryBox)
{
    Open(true);
    EXPECT_TRUE(m_page->IsDlgButtonChecked(CDlgFixWizardPageAnalysisImpl::kCheckAll));
    // Three bad contours give that row a count worth marking, so the checks after the click show
    // that the mark goes away.
    m_counts->measured = {{kRowShells, 1}, {kRowBadContours, 3}};
    m_page->Update();

    // Switching bad edges off disables near bad edges and holes, but not shells. The 3 for bad
    // contours is still held by the counts, yet its row is drawn as unknown and not bold.
    Click(m_page, kBox[kRowBadEdges]);
    EXPECT_FALSE(BoxEnabled(kRowNearBadEdges));
    EXPECT_FALSE(BoxEnabled(kRowHoles));
    EXPECT_TRUE(BoxEnabled(kRowShells));
    EXPECT_EQ(m_page->Row(kRowBadContours)->m_valueText.GetTextColor(), kUnknownValueColour);
    EXPECT_FALSE(m_page->Row(kRowBadContours)->IsBold());
    EXPECT_FALSE(m_page->IsDlgButtonChecked(CDlgFixWizardPageAnalysisImpl::kCheckAll));
    EXPECT_EQ(m_page->GetDescriptionState(), 36489u) << "not every box is checked";

    // From a partly checked page, check-all turns on every row, including those that were disabled
    // a moment ago. The next click turns them all off.
    Click(m_page, CDlgFixWizardPageAnalysisImpl::kCheckAll);
    for (int row = 0; row < kAnalysisRows; ++row)
        EXPECT_TRUE(BoxChecked(row)) << row;
    EXPECT_TRUE(BoxEnabled(kRowHoles));
    Click(m_page, CDlgFixWizardPageAnalysisImpl::kCheckAll);
    for (int row = 0; row < kAnalysisRows; ++row)
        EXPECT_FALSE(BoxChecked(row)) << row;
    // The counts of the earlier run are still held, so it is the unchecked boxes that bring this
    // description back.
    EXPECT_EQ(m_page->GetDescriptionState(), description::kAskForAnalysis) << "nothing measured";
}

TEST_F(AnalysisPage, ShowingThePageTakesTheBoxesFromTheProfile)
{
    Open(false);
    for (int row = 0; row < kAnalysisRows; ++row)
        EXPECT_FALSE(BoxChecked(row)) << row;
    // These flags change behind the page's back, and Activate has to carry them into the boxes.
    // Bad edges is set along with holes because the holes box is enabled only while bad edges is
    // checked.
    m_profile.GetProfile().analysis.holes = true;
    m_profile.GetProfile().analysis.badEdges = true;
    static_cast<CDlgFixWizardPage*>(m_page)->Activate();
    EXPECT_TRUE(BoxChecked(kRowHoles));
    EXPECT_TRUE(BoxEnabled(kRowHoles));
    EXPECT_FALSE(BoxChecked(kRowShells));
    EXPECT_EQ(static_cast<CDlgFixWizardPage*>(m_page)->GetTitleId(), 36448u);
}
