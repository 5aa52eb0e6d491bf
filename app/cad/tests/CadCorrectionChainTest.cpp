// The standard chain of loop corrections, run with recording correctors in place of the
// registry's, and the period-jump repair of the correctors' base.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CadLoopTestSupport.h"
#include "CadTestSurfaces.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/correction/MCADLoopCorrector.h"

namespace {

// The maker gets nothing but a kind, so the correctors it builds cannot be handed a test's own
// containers. The run log and the prepared answers therefore sit at namespace scope, and Recording
// empties them for each run.
std::vector<int32_t> g_ran;
std::map<int32_t, int32_t> g_answers; // kind -> result; others answer CorrectionNone

// Leaves the loops alone: it logs its kind and returns the prepared answer. The period-jump tests
// use the same class for the RemovePeriodJumps it inherits, where neither g_ran nor g_answers
// plays a part.
class RecordingCorrector : public MCADLoopCorrectorBase {
public:
    // _AnObject is a virtual base, so the most derived class has to initialise it itself; the
    // initialiser in MCADLoopCorrectorBase is ignored here.
    explicit RecordingCorrector(int32_t kind) : _AnObject(MCADLoopCorrectorBase::Class()), m_setKind(kind) {}
    int32_t Correct() override
    {
        const int32_t kind = m_setKind;
        g_ran.push_back(kind);
        // Looked up with find, since operator[] would insert a zero for a missing kind and answer
        // that instead of CorrectionNone.
        const auto answer = g_answers.find(kind);
        return answer == g_answers.end() ? CorrectionNone : answer->second;
    }

private:
    int32_t m_setKind;
};

AHandle<MCADLoopCorrectorBase> MakeRecording(int32_t kind)
{
    return AHandle<MCADLoopCorrectorBase>(new RecordingCorrector(kind));
}

// The loop set is clean after the first step only when asked; acceptable at the end.
class ChainUnderTest : public MCADLoopSetCorrector {
public:
    ChainUnderTest() : _AnObject(MCADLoopSetCorrector::Class()) {}
    bool clean = false;

protected:
    // With clean set, the chain is expected to end after kind 1; otherwise it runs on through the
    // later kinds.
    bool IsLoopSetClean(MCADLoopSetProperties&) override { return clean; }
    bool IsLoopSetAcceptable(MCADLoopSetProperties&) override { return true; }
};

// Scope guard for the replaced maker. One must exist before the chain asks for a corrector, and
// its destructor resets the maker even when a fatal assertion leaves the test early. Guards do not
// nest: the inner one would reset the maker for the outer one too.
struct Recording {
    Recording()
    {
        g_ran.clear();
        g_answers.clear();
        SetCorrectorMakerForTests(&MakeRecording);
    }
    ~Recording() { SetCorrectorMakerForTests(nullptr); }
};

// A face on a plane with one square loop.
struct SquareFace {
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(new cadtest::PlaneSurface());
    SquareFace() { cadtest::AddCadPolygon(*face, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}); }
};

TEST(CadCorrectionChain, RunsTheKindsInOrderAndStopsAtTheFirstFailure)
{
    // Kind 5 stands here twice. The second run, after 7, happens when 7 has corrected something:
    // the third case, where 7 answers CorrectionNone, lacks it. Kind 8 is repeated in both
    // sequences.
    const std::vector<int32_t> full{1, 21, 4, 5, 7, 5, 8, 9, 3, 10, 20, 18, 12, 19, 14, 8, 15, 16};
    struct Case {
        std::map<int32_t, int32_t> answers;
        bool clean;
        std::vector<int32_t> ran;
        int32_t result;
    };
    // The result is the strongest answer of the run: CorrectionLarge from 15 outranks
    // CorrectionDone from 7, although 7 ran earlier. A failure ends the run at once, so with 10
    // failing nothing after 10 is logged.
    const Case cases[] = {
        {{{7, CorrectionDone}}, false, full, CorrectionDone},
        {{{15, CorrectionLarge}, {7, CorrectionDone}}, false, full, CorrectionLarge},
        {{}, false, {1, 21, 4, 5, 7, 8, 9, 3, 10, 20, 18, 12, 19, 14, 8, 15, 16}, CorrectionNone},
        {{{10, CorrectionFailed}}, false, {1, 21, 4, 5, 7, 8, 9, 3, 10}, CorrectionFailed},
        {{{4, CorrectionFailed}}, false, {1, 21, 4}, CorrectionFailed},
        {{{1, CorrectionDone}}, true, {1}, CorrectionDone},
    };
    for (const Case& c : cases) {
        Recording recording;
        // Must follow the construction of Recording, which clears g_answers.
        g_answers = c.answers;
        SquareFace square;
        MCADLoopCorrectorParameters parameters(&square.face->GetLoops(), square.face.Get(),
                                               MCADTriangulationParameters());
        // The chain is given the address of the parameters, so it is declared after them and
        // destroyed before them.
        ChainUnderTest chain;
        chain.clean = c.clean;
        chain.SetParameters(&parameters);
        EXPECT_EQ(chain.CorrectLoopSet(), c.result) << c.ran.size();
        EXPECT_EQ(g_ran, c.ran);
    }
}

TEST(CadCorrectionChain, MissingCorrectorsAndContext)
{
    Recording recording;
    MCADLoopList empty;
    MCADLoopCorrectorParameters none(&empty);
    ChainUnderTest chain;
    chain.SetParameters(&none);
    // With an empty loop list the chain has nothing to correct: it answers CorrectionNone, not a
    // failure, and no corrector runs.
    EXPECT_EQ(chain.CorrectLoopSet(), CorrectionNone);
    EXPECT_TRUE(g_ran.empty());

    SquareFace square;
    MCADLoopCorrectorParameters parameters(&square.face->GetLoops(), square.face.Get(), MCADTriangulationParameters());
    chain.SetParameters(&parameters);
    // None of these four kinds occurs in the standard sequence. Asking for one answers
    // CorrectionNone, and the log stays empty, so no recording corrector was run for them.
    for (int32_t kind : {6, 13, 0, 22})
        EXPECT_EQ(chain.RunCorrectionOnEachLoop(kind), CorrectionNone) << kind;
    EXPECT_TRUE(g_ran.empty());
    // Set correctors and single-loop correctors come from separate factories. A kind handed to the
    // wrong one gives an empty handle, which callers have to check.
    EXPECT_FALSE(CreateSetCorrector(5));
    EXPECT_FALSE(CreateLoopCorrector(18));
    EXPECT_EQ(chain.RunCorrection(KindBorderPoints), CorrectionNone);
    // The square has one loop, so the single correction leaves exactly one entry, and the entry
    // shows that KindBorderPoints is 1.
    EXPECT_EQ(g_ran, std::vector<int32_t>{1});
}

TEST(CadCorrectionChain, ACleanLoopSetNeedsNoCorrection)
{
    // No Recording here, so the registry's own correctors work on the square. Its corners lie
    // between 1 and 2 in both directions, well inside the plane's limits.
    SquareFace square;
    MCADLoopCorrectorParameters parameters(&square.face->GetLoops(), square.face.Get(), MCADTriangulationParameters());
    MCADLoopSetCorrector chain;
    chain.SetParameters(&parameters);
    EXPECT_EQ(chain.RunCorrection(KindBorderPoints), CorrectionNone);
    EXPECT_EQ(chain.RunCorrection(KindSetDomain), CorrectionNone);
    EXPECT_EQ(chain.CorrectLoopSet(), CorrectionNone);
}

TEST(CadCorrectionChain, LargeCorrectionsAndErrorsAreLoggedOnce)
{
    MLogManager manager;
    MLogPlugIn& plugIn = MLogManager::GetPlugIn();
    // The level belongs to the shared plug-in, so the old mask is kept and put back at the end.
    // The bits are added with or, which leaves those already set in place.
    const LONG mask = plugIn.GetLevel(MLogPlugIn::OUTPUT_FILE);
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask | 3);
    {
        testlog::Capture log("Log");
        Recording recording;
        // Kind 15 is the spikes correction and 19 the loop direction, as the two messages expected
        // below show. One is made to answer large, the other to fail.
        g_answers = {{15, CorrectionLarge}, {19, CorrectionFailed}};
        SquareFace square;
        MCADTriangulationParameters options;
        options.SetLogEnabled(true);
        options.SetLogPlugIn(&plugIn);
        MCADLoopCorrectorParameters parameters(&square.face->GetLoops(), square.face.Get(), options);
        MCADLoopSetCorrector chain;
        chain.SetParameters(&parameters);
        chain.RunCorrection(KindSpikes);
        chain.RunCorrection(KindLoopDirection);
        std::vector<std::string> lines;
        for (const testlog::Event& e : log.Events())
            lines.push_back(e.message);
        // The whole list is compared, so a message logged twice, a further message or a changed
        // order fails the test.
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"Large correction (spikes)", "Loop correction error(loop direction)"}));
    }
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask);
}

// Around the cylinder's seam at u = 0: the points after a jump move to the image next to
// their predecessor.
TEST(CadCorrectionChain, PeriodJumpsAcrossTheSeamAreRemoved)
{
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(new cadtest::CylinderSurface());
    // The period is 2 pi, about 6.283. The first side goes from 6.0 to 0.3, a jump of 5.7 in u,
    // though across the seam the corners are only 0.583 apart. The third side jumps back, which
    // makes two crossings; the other two sides change v alone.
    MCADLoop* loop = cadtest::AddCadPolygon(*face, {{6.0, 1}, {0.3, 1}, {0.3, 2}, {6.0, 2}});
    MCADLoopCorrectorParameters parameters(loop);
    EXPECT_EQ(MCADLoopAnalysis(loop).CountCrossings(0.51), 2);
    RecordingCorrector corrector(5);
    corrector.SetParameters(&parameters);
    EXPECT_EQ(corrector.RemovePeriodJumps(true), CorrectionDone);
    EXPECT_EQ(MCADLoopAnalysis(loop).CountCrossings(0.51), 0);
    // 0.3 + 6.283 = 6.583, the image of 0.3 that lies 0.583 from the predecessor at 6.0.
    const double image = 0.3 + 2 * cadtest::kPi;
    EXPECT_DOUBLE_EQ(loop->Fins().front()->Points().back().m_u, image);
    // The corner is stored twice, as the end of one fin and the start of the next. Both copies
    // have to move by the same period, or the loop would come apart in UV between the fins.
    EXPECT_DOUBLE_EQ((*std::next(loop->Fins().begin()))->Points().front().m_u, image);
    // A second run finds no jump left. Without this a corrector could shift the points by another
    // period each time it is called.
    EXPECT_EQ(corrector.RemovePeriodJumps(true), CorrectionNone);
}

// Refuses every re-projection asked with the retry flag; records the flags asked.
class RefusingSphere : public cadtest::SphereSurface {
public:
    RefusingSphere() : _AnObject(MCADUVSurface::Class()) {}
    bool ReprojectNear(const MCADUV& neighbour, double d, const MCADPoint3& x, MCADUV& uv, bool retry) const override
    {
        // Logged before the decision, so refused requests are recorded too. With retry set, the
        // base's method is not reached and uv stays as the caller passed it.
        flags.push_back(retry);
        return !retry && SphereSurface::ReprojectNear(neighbour, d, x, uv, retry);
    }
    // Mutable because ReprojectNear is const.
    mutable std::vector<bool> flags;
};

TEST(CadCorrectionChain, PeriodJumpsAreRetriedOnlyWhenAllTouchAPole)
{
    const double pole = cadtest::kPi / 2;
    struct Case {
        std::vector<MCADUV> corners;
        bool retried;
    };
    // First loop: the side from 6.0 to 0.2 lies on the pole, and the side from 0.3 to 6.1 ends on
    // it, so both jumps touch the pole. Second loop: the same kind of jumps at v = 1.0 and 1.2,
    // neither near the pole.
    const Case cases[] = {
        {{{6.0, pole}, {0.2, pole}, {0.2, 1.0}, {0.3, 1.2}, {6.1, pole}}, true},
        {{{6.0, 1.0}, {0.3, 1.0}, {0.3, 1.2}, {6.0, 1.2}}, false},
    };
    for (const Case& c : cases) {
        // The plain pointer is kept to read the recorded flags after the repair, while the face is
        // still in scope.
        auto* sphere = new RefusingSphere();
        AHandle<MCADFace> face = cadtest::NewCadFaceOn(sphere);
        MCADLoop* loop = cadtest::AddCadPolygon(*face, c.corners);
        MCADLoopCorrectorParameters parameters(loop);
        int atPoles = 0;
        EXPECT_EQ(MCADLoopAnalysis(parameters).CountCrossingsWithPoles(atPoles, 0.51), 2);
        EXPECT_EQ(atPoles, c.retried ? 2 : 0);
        RecordingCorrector corrector(5);
        corrector.SetParameters(&parameters);
        // The sphere refuses each request made with the flag set. The pole loop is repaired by
        // asking again with the flag cleared; the other loop gets no second attempt and stays
        // uncorrected.
        EXPECT_EQ(corrector.RemovePeriodJumps(true), c.retried ? CorrectionDone : CorrectionNone);
        EXPECT_EQ(std::count(sphere->flags.begin(), sphere->flags.end(), false) > 0, c.retried);
    }
}

} // namespace
