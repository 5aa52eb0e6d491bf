// Editing loop points through an iterator: fin junction copies stay equal.
#include <gtest/gtest.h>

#include <vector>

#include "CadLoopTestSupport.h"
#include "cad/loops/MCADLoopPointEditing.h"

namespace {

using cadtest::AddCadFins;
using cadtest::LoopPointAt;

// The UV positions fin by fin.
std::vector<std::vector<MCADUV>> Positions(const MCADLoop& loop)
{
    std::vector<std::vector<MCADUV>> out;
    for (const AHandle<MCADFin>& fin : loop.Fins()) {
        out.emplace_back();
        for (const MCADUVLoopPoint& p : fin->Points())
            out.back().emplace_back(p.m_u, p.m_v);
    }
    return out;
}

using Fins = std::vector<std::vector<MCADUV>>;

// The iterator on point index of fin number fin.
MCADLoopPointIterator At(MCADLoop& loop, size_t fin, size_t index)
{
    MCADLoopPointIterator it = MakeLoopIterator(&loop, true);
    it.Set(std::next(loop.Fins().begin(), std::ptrdiff_t(fin)), index);
    return it;
}

TEST(CadLoopEditing, IteratorsAndBackwardSteps)
{
    AHandle<MCADLoop> loop = cadtest::NewCadLoop();
    AddCadFins(*loop, {{}, {{0, 0}, {1, 0}}, {{1, 0}, {1, 1}, {0, 0}}});
    MCADLoopPointIterator begin = MakeLoopIterator(loop.Get(), true);
    EXPECT_TRUE(IsSameLoopIterator(begin, At(*loop, 1, 0)));
    EXPECT_TRUE(IsSameLoopIterator(MakeLoopIterator(loop.Get(), false), MakeLoopIterator(nullptr, false)));

    // From a fin start that repeats the previous fin's end: past the copy.
    MCADLoopPointIterator it = At(*loop, 2, 0);
    StepBackDistinct(it);
    EXPECT_TRUE(IsSameLoopIterator(it, At(*loop, 1, 0)));
    // From the point after the junction: onto the junction point of its own fin.
    it = At(*loop, 2, 1);
    StepBackDistinct(it);
    EXPECT_TRUE(IsSameLoopIterator(it, At(*loop, 2, 0)));
    it = At(*loop, 2, 0);
    StepBackRaw(it);
    EXPECT_TRUE(IsSameLoopIterator(it, At(*loop, 1, 1)));
    it = At(*loop, 2, 0);
    EXPECT_TRUE(MoveToRunStart(it));
    EXPECT_TRUE(IsSameLoopIterator(it, At(*loop, 1, 1)));
    it = MakeLoopIterator(loop.Get(), false);
    StepBackDistinct(it);
    EXPECT_TRUE(IsSameLoopIterator(it, At(*loop, 2, 2)));
    MCADLoopPointIterator end = MakeLoopIterator(loop.Get(), false);
    EXPECT_FALSE(MoveToRunStart(end));
    begin = MakeLoopIterator(loop.Get(), true);
    StepBackDistinct(begin);
    EXPECT_TRUE(begin.IsEnd());

    EXPECT_EQ(GetFirstLoopPoint(*loop).m_u, 0.0);
    EXPECT_EQ(GetLastLoopPoint(*loop).m_v, 0.0);
}

TEST(CadLoopEditing, Insertion)
{
    AHandle<MCADLoop> loop = cadtest::NewCadLoop();
    AddCadFins(*loop, {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}, {0, 0}}});
    MCADLoopPointIterator it = At(*loop, 1, 1);
    InsertLoopPoint(it, LoopPointAt(1, 1)); // the current position
    EXPECT_EQ(Positions(*loop), (Fins{{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}, {0, 0}}}));
    EXPECT_TRUE(IsSameLoopIterator(it, At(*loop, 1, 1)));
    InsertLoopPoint(it, LoopPointAt(1, 0)); // the previous position: onto it
    EXPECT_TRUE(IsSameLoopIterator(it, At(*loop, 1, 0)));

    // Before a shared fin start: both fins take the point.
    InsertLoopPoint(it, LoopPointAt(0.5, -1));
    EXPECT_EQ(Positions(*loop), (Fins{{{0, 0}, {1, 0}, {0.5, -1}}, {{0.5, -1}, {1, 0}, {1, 1}, {0, 0}}}));
    EXPECT_TRUE(IsSameLoopIterator(it, At(*loop, 1, 0)));
    // Inside a fin.
    it = At(*loop, 1, 3);
    InsertLoopPoint(it, LoopPointAt(0.5, 0.5));
    EXPECT_EQ(Positions(*loop)[1], (std::vector<MCADUV>{{0.5, -1}, {1, 0}, {1, 1}, {0.5, 0.5}, {0, 0}}));
    EXPECT_EQ(it->m_u, 0.5);
}

TEST(CadLoopEditing, SettingKeepsJunctionCopiesEqual)
{
    struct Case {
        Fins fins;
        size_t fin, index;
        Fins expected;
    };
    const Case cases[] = {
        // A fin's first point where the previous fin ends: both copies.
        {{{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}}, 1, 0, {{{0, 0}, {5, 5}}, {{5, 5}, {1, 1}}}},
        // The previous fin ends elsewhere: only this fin.
        {{{{0, 0}, {2, 0}}, {{1, 0}, {1, 1}}}, 1, 0, {{{0, 0}, {2, 0}}, {{5, 5}, {1, 1}}}},
        // A fin's last point where the next (round the loop) starts.
        {{{{0, 0}, {1, 0}}, {{1, 0}, {0, 0}}}, 1, 1, {{{5, 5}, {1, 0}}, {{1, 0}, {5, 5}}}},
        // Inside a fin.
        {{{{0, 0}, {1, 0}, {2, 0}}}, 0, 1, {{{0, 0}, {5, 5}, {2, 0}}}},
    };
    for (const Case& c : cases) {
        AHandle<MCADLoop> loop = cadtest::NewCadLoop();
        AddCadFins(*loop, c.fins);
        MCADLoopPointIterator it = At(*loop, c.fin, c.index);
        SetLoopPointUV(it, 5, 5);
        EXPECT_EQ(Positions(*loop), c.expected) << c.fin << " " << c.index;
    }
    AHandle<MCADLoop> loop = cadtest::NewCadLoop();
    AddCadFins(*loop, {{{0, 0}, {1, 0}}, {{1, 0}, {0, 0}}});
    MCADLoopPointIterator it = At(*loop, 1, 0);
    SetLoopPointFlags(it, MCADUVLoopPoint::kPoleMark, true);
    EXPECT_TRUE(loop->Fins().front()->Points()[1].HasPointFlags(MCADUVLoopPoint::kPoleMark));
    SetLoopPointBorderPosition(it, 2);
    EXPECT_EQ(loop->Fins().front()->Points()[1].GetPointFlags(), it->GetPointFlags());
}

TEST(CadLoopEditing, Erasure)
{
    {
        // Three equal points in a row, erased from the second.
        AHandle<MCADLoop> loop = cadtest::NewCadLoop();
        AddCadFins(*loop, {{{0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 0}}});
        MCADLoopPointIterator it = At(*loop, 0, 2);
        EraseWithDuplicates(it, false);
        EXPECT_EQ(Positions(*loop), (Fins{{{0, 0}, {1, 1}, {0, 0}}}));
        EXPECT_EQ(it->m_v, 1.0);
    }
    {
        // The loop's first point goes with its closing copy; the next fin re-joins.
        AHandle<MCADLoop> loop = cadtest::NewCadLoop();
        AddCadFins(*loop, {{{0, 0}, {1, 0}, {2, 0}}, {{2, 0}, {2, 2}, {0, 0}}});
        MCADLoopPointIterator it = MakeLoopIterator(loop.Get(), true);
        EraseLoopPointAt(it);
        EXPECT_EQ(Positions(*loop), (Fins{{{1, 0}, {2, 0}}, {{2, 0}, {2, 2}, {1, 0}}}));
    }
    {
        // A shared fin end: both copies go and the fins meet at the next point.
        AHandle<MCADLoop> loop = cadtest::NewCadLoop();
        AddCadFins(*loop, {{{0, 0}, {1, 0}, {2, 0}}, {{2, 0}, {2, 2}, {0, 2}}, {{0, 2}, {0, 0}}});
        MCADLoopPointIterator it = At(*loop, 0, 2);
        EraseLoopPointAt(it);
        EXPECT_EQ(Positions(*loop), (Fins{{{0, 0}, {1, 0}, {2, 2}}, {{2, 2}, {0, 2}}, {{0, 2}, {0, 0}}}));
        EXPECT_EQ(it->m_u, 2.0);
        EXPECT_EQ(it->m_v, 2.0);
    }
    {
        AHandle<MCADLoop> loop = cadtest::NewCadLoop();
        AddCadFins(*loop, {{{0, 0}, {1, 0}}, {}, {{3, 0}}});
        MCADLoopPointIterator it = At(*loop, 0, 1);
        EraseWithDuplicates(it, true);
        EXPECT_TRUE(IsSameLoopIterator(it, At(*loop, 2, 0)));
        EraseLoopPoint(it);
        EXPECT_TRUE(it.IsEnd());
    }
}

TEST(CadLoopEditing, CloseFollowerStopsBeyondTheTolerance)
{
    const std::vector<MMPoint2d<double>> points{{0, 0}, {0.05, 5}, {0.5, 0}, {0.02, 0}, {0.55, 0.05}};
    EXPECT_FALSE(HasCloseFollower(points, 0, 0.1)); // stops at u = 0.5 before the close (0.02, 0)
    EXPECT_TRUE(HasCloseFollower(points, 3, 0.1) == false);
    EXPECT_FALSE(HasCloseFollower(points, 4, 0.1));
    EXPECT_FALSE(HasCloseFollower(points, 9, 0.1));
    const std::vector<MMPoint2d<double>> close{{1, 0}, {1.05, 0.05}};
    EXPECT_TRUE(HasCloseFollower(close, 0, 0.1));
}

} // namespace
