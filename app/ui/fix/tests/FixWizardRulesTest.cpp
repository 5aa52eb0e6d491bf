// The fix wizard's decisions: Go, the part chooser, the page list's arrow keys, the
// notifications that refresh it and their guard, the title, the result rows' icons and the
// Analysis page's choice of the next step.
#include <gtest/gtest.h>

#include <string>

#include "ui/fix/FixWizardInterfaces.h"
#include "ui/fix/FixWizardRules.h"

using namespace Corvan::Fix;

// One argument changes between neighbouring cases where it matters. State 36529 on the holes page
// gives ShowAnalysis on the first press and Fix on a later one, and 36481 on the analysis page
// gives ShowRecommended at wizard state 0 but Close at kWizardStateDone.
TEST(FixWizardRules, GoActsOnTheDescriptionStateAfterTheFirstPressLeadsToTheAnalysis)
{
    struct Case {
        bool firstGo;
        int key;
        unsigned state;
        int wizardState;
        GoStep step;
    };
    const Case cases[] = {
        {true, kPageHoles, 36529, 0, GoStep::ShowAnalysis},
        {true, kPageAnalysis, 36480, 0, GoStep::Update},
        {false, kPageHoles, 36480, 0, GoStep::Update},
        {false, kPageHoles, 36694, 0, GoStep::Update},
        {false, kPageHoles, 36699, 0, GoStep::Update},
        {false, kPageHoles, 36529, 0, GoStep::Fix},
        {false, kPageHoles, 36547, 0, GoStep::Fix},
        {false, kPageAnalysis, 36481, 0, GoStep::ShowRecommended},
        {false, kPageAnalysis, 36485, 3, GoStep::ShowRecommended},
        {false, kPageAnalysis, 36536, 7, GoStep::ShowRecommended},
        {false, kPageAnalysis, 36700, 0, GoStep::ShowRecommended},
        {false, kPageAnalysis, 36481, kWizardStateDone, GoStep::Close},
        {false, kPageShells, 36527, kWizardStateDone, GoStep::Close},
        {false, kPageTriangles, 36546, 0, GoStep::Unify},
        {false, kPageAnalysis, 36486, 0, GoStep::Nothing},
        {false, kPageAnalysis, 36528, kWizardStateDone, GoStep::Nothing},
        {false, kPageAnalysis, 36693, 0, GoStep::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideGo(c.firstGo, c.key, c.state, c.wizardState), c.step) << c.state << " on page " << c.key;

    // These three states switch the button off once the first press is over. With the first
    // argument true the same states leave it on, so the button can still lead to the analysis.
    for (const unsigned off : {36486u, 36489u, 36528u}) {
        EXPECT_TRUE(IsGoEnabled(true, off)) << off;
        EXPECT_FALSE(IsGoEnabled(false, off)) << off;
    }
    EXPECT_TRUE(IsGoEnabled(false, 36487));
}

TEST(FixWizardRules, TheChooserKeepsThePartElseTheIndexElseTheLastAndTheNextPartWraps)
{
    // The arguments are the item count, the kept part's item and the old index, with -1 for none.
    // A found part wins, so (3, 1, 2) gives 1; an old index past the end, such as 5 of 3, falls to
    // the last item, 2. An empty chooser has nothing to select and gives -1.
    EXPECT_EQ(ChooserSelection(3, 1, 2), 1);
    EXPECT_EQ(ChooserSelection(3, -1, 2), 2);
    EXPECT_EQ(ChooserSelection(3, -1, 5), 2) << "the last item";
    EXPECT_EQ(ChooserSelection(4, -1, -1), 3);
    EXPECT_EQ(ChooserSelection(0, -1, 0), -1);

    // Going on from the last item wraps: (3, 2) gives 0. With no current item the first one is
    // taken, while a single part has no next one, so the answer is -1 and not the same item again.
    EXPECT_EQ(NextPartItem(3, 0), 1);
    EXPECT_EQ(NextPartItem(3, 2), 0);
    EXPECT_EQ(NextPartItem(3, -1), 0);
    EXPECT_EQ(NextPartItem(1, 0), -1);
    EXPECT_EQ(NextPartItem(0, -1), -1);
}

TEST(FixWizardRules, ArrowKeysNeverStopOnASeparatorRow)
{
    // The separator check goes in as a callable, so the row arithmetic runs here without any list
    // window.
    const auto separator = [](int row) { return IsSeparatorPageKey(row); };
    struct Case {
        int current;
        bool up;
        int row;
    };
    // Row 2 lies between 1 and 3 and row 10 between 9 and 11, and both are stepped over in either
    // direction. From 4 up to 3 is a plain step, and moving past row 0 or row 11 gives -1.
    const Case cases[] = {{1, false, 3}, {3, true, 1},    {9, false, 11}, {11, true, 9},
                          {0, true, -1}, {11, false, -1}, {4, true, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(ArrowKeyRow(12, c.current, c.up, separator), c.row) << c.current << (c.up ? " up" : " down");
    // Profiles left out: nothing below Shells but the separator.
    EXPECT_EQ(ArrowKeyRow(11, 9, false, separator), -1);
}

TEST(FixWizardRules, WhichNotificationsRefreshTheWizard)
{
    // All accepted codes are gathered into one string, so a single failed comparison shows both
    // missing and surplus codes. Each code is followed by a space, which is why the expected text
    // ends with one.
    std::wstring codes;
    for (int code = 0; code <= 35; ++code)
        if (IsWizardRefreshingNotification(code))
            codes += std::to_wstring(code) + L" ";
    EXPECT_EQ(codes, L"1 2 5 7 8 12 13 14 15 16 17 23 25 26 27 32 33 ");

    // Any one of the four bits 0x04 to 0x20 is enough, and 0x2F shows that other bits beside them
    // do no harm.
    for (const uint32_t flags : {0x04u, 0x08u, 0x10u, 0x20u, 0x2Fu})
        EXPECT_TRUE(IsWizardRefreshingOperation(flags)) << flags;
    // 0xFFFFFFC3 has every bit set except those four (0x3C), so no other bit may count as a
    // refresh.
    for (const uint32_t flags : {0x00u, 0x01u, 0x02u, 0x40u, 0xFFFFFFC3u})
        EXPECT_FALSE(IsWizardRefreshingOperation(flags)) << flags;
}

TEST(FixWizardRules, TheGuardDropsWhatArrivesWhileANotificationIsHandled)
{
    // The busy mark is static and shared by all guards, so the test starts by clearing what an
    // earlier one may have left.
    FixWizardNotificationGuard::Reset();
    {
        FixWizardNotificationGuard outer;
        ASSERT_TRUE(outer.Entered());
        // The inner guard is made while the outer one holds the mark, so it is refused. It is also
        // destroyed first, and the check after the block sees the state once both are gone.
        FixWizardNotificationGuard inner;
        EXPECT_FALSE(inner.Entered());
    }
    EXPECT_FALSE(FixWizardNotificationGuard::IsBusy()) << "given back on the way out";
    // The exception leaves the block by unwinding, which runs the guard's destructor. A handler
    // that throws must not leave the wizard deaf to later notifications.
    try {
        FixWizardNotificationGuard guard;
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(FixWizardNotificationGuard().Entered()) << "also after an early end";
}

TEST(FixWizardRules, TheTitleNamesThePartsFileNameAndThePage)
{
    // Folder and extension are both cut from the path; the next case shows that a bare name passes
    // through unchanged.
    EXPECT_EQ(FixWizardTitle(L"Fix wizard", L"Part", L"C:\\parts\\bracket.stl", L"none", L"Holes"),
              L"Fix wizard (Part: bracket) > Holes");
    EXPECT_EQ(FixWizardTitle(L"Fix wizard", L"Part", L"bracket", L"none", L"Holes"),
              L"Fix wizard (Part: bracket) > Holes");
    // A null file name stands for no part and is replaced by the fourth argument's text.
    EXPECT_EQ(FixWizardTitle(L"Fix wizard", L"Part", nullptr, L"none", L"Analysis"),
              L"Fix wizard (Part: none) > Analysis");
}

TEST(FixWizardRules, ARowsIconComparesItsValueWithTheThreshold)
{
    // The fourth argument is held against the third: 1 against 1 gives icon 2, and 2 against 1
    // gives icon 1.
    EXPECT_EQ(AnalysisRowIcon(true, false, 0, 0), 2);
    EXPECT_EQ(AnalysisRowIcon(true, false, 0, 1), 1);
    EXPECT_EQ(AnalysisRowIcon(true, false, 1, 1), 2) << "one shell is good";
    EXPECT_EQ(AnalysisRowIcon(true, false, 1, 2), 1);
    // Icon 0 comes from either a false first flag or a true second one, even though the value 5 is
    // over the threshold.
    EXPECT_EQ(AnalysisRowIcon(false, false, 0, 5), 0);
    EXPECT_EQ(AnalysisRowIcon(true, true, 0, 5), 0);
}

namespace {

// Every box checked and every count held, as after a run on a clean one-shell part.
struct Rows {
    AnalysisRowFacts row[kAnalysisRows];
    Rows()
    {
        for (AnalysisRowFacts& r : row)
            r = {true, 0, false};
        // A sound part is itself one shell, so this row's clean count is 1 and not 0; the table
        // below leads on to the shells from 2.
        row[kRowShells].shown = 1;
    }
    // Returns the object so that the calls chain inside the case table. The checked and pending
    // marks stay as they were.
    Rows& Set(int r, int shown)
    {
        row[r].shown = shown;
        return *this;
    }
    // Sets all three facts together, because a row that was not asked for has no count either: -1
    // shown and still pending.
    Rows& Uncheck(int r)
    {
        row[r].checked = false;
        row[r].shown = -1;
        row[r].pending = true;
        return *this;
    }
    // Leaves the row checked and its old count in place, which is the state of a row that was
    // asked for but has no valid count yet.
    Rows& Pending(int r)
    {
        row[r].pending = true;
        return *this;
    }
};

} // namespace

TEST(FixWizardRules, TheAnalysisChoosesTheNextStepRowByRow)
{
    struct Case {
        const char* what;
        Rows rows;
        AnalysisDecision decision;
    };
    // Cases with two findings show which goes first: holes 2 with bad edges 6 gives the holes'
    // decision, 36488, not 36487. Noise shells go before normals (36484) unless bad edges or holes
    // are there too; then normals lead (36483). A checked row still pending outweighs any finding
    // and gives 36480, as with normals 3 and double surfaces pending.
    const Case cases[] = {
        {"normals and near bad edges", Rows().Set(kRowNormals, 3).Set(kRowNearBadEdges, 2), {1, 1, 36482}},
        {"normals alone", Rows().Set(kRowNormals, 3), {3, 2, 36483}},
        {"normals with noise and bad edges",
         Rows().Set(kRowNormals, 3).Set(kRowNoiseShells, 1).Set(kRowBadEdges, 4),
         {3, 2, 36483}},
        {"normals with noise and holes",
         Rows().Set(kRowNormals, 3).Set(kRowNoiseShells, 1).Set(kRowHoles, 1),
         {3, 2, 36483}},
        {"normals with noise only", Rows().Set(kRowNormals, 3).Set(kRowNoiseShells, 2), {5, 5, 36484}},
        {"near bad edges", Rows().Set(kRowNearBadEdges, 1).Set(kRowHoles, 1), {4, 3, 36485}},
        {"noise shells", Rows().Set(kRowNoiseShells, 1).Set(kRowHoles, 1), {5, 5, 36484}},
        {"holes", Rows().Set(kRowHoles, 2).Set(kRowBadEdges, 6), {6, 9, 36488}},
        {"bad edges", Rows().Set(kRowBadEdges, 6).Set(kRowDoubleSurfaces, 1), {7, 6, 36487}},
        {"crossings", Rows().Set(kRowIntersecting, 6).Set(kRowDoubleSurfaces, 1), {7, 6, 36487}},
        {"double surfaces", Rows().Set(kRowDoubleSurfaces, 1).Set(kRowShells, 3), {8, 7, 36536}},
        {"two shells", Rows().Set(kRowShells, 2), {9, 13, 36527}},
        {"clean", Rows(), {0, kWizardStateDone, 36528}},
        {"clean, normals not asked", Rows().Uncheck(kRowNormals), {0, 0, 36489}},
        {"a checked row without a count", Rows().Set(kRowNormals, 3).Pending(kRowDoubleSurfaces), {0, 0, 36480}},
        {"holes pending while bad edges counts", Rows().Pending(kRowHoles), {0, 0, 36480}},
        {"holes pending but bad edges unchecked", Rows().Pending(kRowHoles).Uncheck(kRowBadEdges), {0, 0, 36489}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvaluateAnalysis(c.rows.row), c.decision) << c.what;
}

TEST(FixWizardRules, UncheckingBadEdgesTakesItsThreeRowsOutOfTheAnalysis)
{
    Rows rows;
    // The three dependent rows keep their counts 4, 2 and 3, which alone would lead to a repair
    // step. Unchecking bad edges must be enough to silence them.
    rows.Set(kRowNearBadEdges, 4).Set(kRowHoles, 2).Set(kRowBadContours, 3).Uncheck(kRowBadEdges);
    rows.row[kRowNearBadEdges].checked = true; // still checked, but disabled
    // The same answer as for a clean part with a row left out. Were the near bad edges still
    // counted, it would be {4, 3, 36485}.
    EXPECT_EQ(EvaluateAnalysis(rows.row), (AnalysisDecision{0, 0, 36489}));
}

TEST(FixWizardRules, DoubleSurfacesAndCrossingsAloneStillLeadOn)
{
    Rows only;
    for (int r : {kRowNormals, kRowBadEdges, kRowShells})
        only.Uncheck(r);
    EXPECT_EQ(EvaluateAnalysis(only.row), (AnalysisDecision{0, 0, 36489})) << "clean: nothing more to offer";
    // The counts add up on one object: double surfaces alone give {8, 7, 36536}, and one crossing
    // added on top takes precedence with {7, 6, 36487}.
    only.Set(kRowDoubleSurfaces, 2);
    EXPECT_EQ(EvaluateAnalysis(only.row), (AnalysisDecision{8, 7, 36536}));
    only.Set(kRowIntersecting, 1);
    EXPECT_EQ(EvaluateAnalysis(only.row), (AnalysisDecision{7, 6, 36487}));

    Rows none;
    for (int r = 0; r < kAnalysisRows; ++r)
        none.Uncheck(r);
    // With no row checked the state is 36480, for which DecideGo answers Update, and not 36489,
    // which stands for checked rows that found nothing.
    EXPECT_EQ(EvaluateAnalysis(none.row), (AnalysisDecision{0, 0, 36480})) << "nothing measured asks for a run";
}
