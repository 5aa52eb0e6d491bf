/*
 * Drives a sweep over line edges and checks what it reports to its notifier. Run works through the
 * edges group by group, announces insertions and removals in sweep order, and returns false when
 * the intersection check finds a conflict. Edges are allocated with new and handed over through
 * AddEdge; the tests do not delete them, and the sweep can run over them again. A recording
 * notifier turns the callbacks into short strings, so that order and active set can be compared as
 * text.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "slicing/sections/M2dSweepAlgorithm.h"

namespace {

M2dSweepAlgorithmEdge* Edge(double x0, double y0, double x1, double y1, uint32_t group = 0)
{
    return new M2dSweepAlgorithmEdge({x0, y0}, {x1, y1}, group);
}

// The intersection check that also writes down what it is told.
class Recorder : public M2dSweepAlgorithmNotifierIntersectionCheck {
public:
    // The active set does not yet contain the new edge. Logging comes before the base class's
    // test, so a rejected edge still shows up in the log.
    bool OnInsertEdge(const M2dSweepActiveEdges& active, const M2dSweepAlgorithmEdge& edge) override
    {
        log.push_back("insert " + Name(edge) + " among " + Names(active));
        return M2dSweepAlgorithmNotifierIntersectionCheck::OnInsertEdge(active, edge);
    }
    // Called once the edge has already left the active set, so the text shows what remains.
    bool OnRemoveEdge(const M2dSweepActiveEdges& active, const M2dSweepAlgorithmEdge& edge) override
    {
        log.push_back("remove " + Name(edge) + " leaving " + Names(active));
        return true;
    }
    // The previous edge is null at the first group and the next one is null after the last, both
    // written as "-".
    bool OnGroupChange(const M2dSweepAlgorithmEdge* previous, const M2dSweepAlgorithmEdge* next) override
    {
        log.push_back("group " + (previous ? Name(*previous) : std::string("-")) + " " +
                      (next ? Name(*next) : std::string("-")));
        return true;
    }

    std::vector<std::string> log;
    std::vector<const M2dSweepAlgorithmEdge*> names;

private:
    std::string Name(const M2dSweepAlgorithmEdge& e) const
    {
        // Letters follow the position in names, so a test has to fill it before Run. An edge
        // missing from three names would appear as 'd'.
        const auto it = std::find(names.begin(), names.end(), &e);
        return std::string(1, char('a' + (it - names.begin())));
    }
    std::string Names(const M2dSweepActiveEdges& active) const
    {
        std::string s;
        for (const M2dSweepAlgorithmEdge* e : active)
            s += Name(*e);
        // The order inside the active set is no part of the expectation, so the letters are
        // sorted.
        std::sort(s.begin(), s.end());
        return "{" + s + "}";
    }
};

bool Check(std::vector<M2dSweepAlgorithmEdge*> edges)
{
    // Declared before the sweep, which holds its address, and therefore destroyed after it.
    M2dSweepAlgorithmNotifierIntersectionCheck check;
    M2dSweepAlgorithm sweep(&check);
    for (M2dSweepAlgorithmEdge* e : edges)
        EXPECT_TRUE(sweep.AddEdge(e));
    return sweep.Run();
}

} // namespace

TEST(M2dSweepAlgorithm, IntersectionCheck)
{
    struct Case {
        const char* name;
        std::vector<M2dSweepAlgorithmEdge*> edges;
        bool passes;
    };
    // Only edges of one group are tested against each other, and a common end point is allowed. In
    // "touching end to interior" the point (2,0) is inside the first edge and no end of it, so the
    // check fails. In "crossing after a long edge" the short edge has come and gone by x = 11, yet
    // the long one must still be active to meet the crossing at x = 50.5.
    const Case cases[] = {
        {"crossing in different groups", {Edge(0, 0, 2, 2, 0), Edge(0, 2, 2, 0, 1)}, true},
        {"crossing in one group", {Edge(0, 0, 2, 2), Edge(0, 2, 2, 0)}, false},
        {"closed square", {Edge(0, 0, 1, 0), Edge(1, 0, 1, 1), Edge(0, 1, 1, 1), Edge(0, 0, 0, 1)}, true},
        {"closed triangle fan through one point",
         {Edge(0, 0, 2, 1), Edge(0, 0, 2, -1), Edge(2, -1, 2, 1), Edge(-1, 3, 0, 0), Edge(-1, 3, 2, 1)}, true},
        {"touching end to interior", {Edge(0, 0, 4, 0), Edge(2, 0, 3, 3)}, false},
        {"crossing after a long edge", {Edge(0, 0, 100, 0), Edge(10, 5, 11, 6), Edge(50, -1, 51, 1)}, false},
        {"disjoint", {Edge(0, 0, 1, 1), Edge(2, 0, 3, 1), Edge(0, 5, 9, 5)}, true},
        {"zero length at an end", {Edge(0, 0, 4, 0), Edge(4, 0, 4, 0), Edge(4, 0, 6, 2)}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.edges), c.passes) << c.name;
}

TEST(M2dSweepAlgorithm, EmptySetAnswersTrueWithoutGroupChanges)
{
    Recorder recorder;
    M2dSweepAlgorithm sweep(&recorder);
    EXPECT_TRUE(sweep.Run());
    EXPECT_TRUE(recorder.log.empty());
    M2dSweepAlgorithm none;
    // Without a notifier Run answers false, even for a single edge that crosses nothing.
    none.AddEdge(Edge(0, 0, 1, 1));
    EXPECT_FALSE(none.Run());
}

TEST(M2dSweepAlgorithm, EndingEdgeLeavesBeforeTheStartingOneIsTested)
{
    Recorder recorder;
    M2dSweepAlgorithm sweep(&recorder);
    // a: (0,0)-(2,0) ends where b: (2,0)-(4,1) starts; c is a later group.
    M2dSweepAlgorithmEdge* a = Edge(0, 0, 2, 0);
    M2dSweepAlgorithmEdge* b = Edge(2, 0, 4, 1);
    M2dSweepAlgorithmEdge* c = Edge(-1, -1, 5, 5, 3);
    recorder.names = {a, b, c};
    // Added in reverse, so the expected order can only come from the sweep's sorting. Edge c
    // starts furthest left but has the higher group, and so comes last.
    sweep.AddEdge(c);
    sweep.AddEdge(b);
    sweep.AddEdge(a);
    EXPECT_TRUE(sweep.Run());
    // At (2,0) the removal of a comes before the insertion of b, which is why b meets an empty
    // set.
    const std::vector<std::string> expected = {
        "group - a",       "insert a among {}", "remove a leaving {}", "insert b among {}",
        "remove b leaving {}", "group b c",     "insert c among {}", "remove c leaving {}", "group c -"};
    EXPECT_EQ(recorder.log, expected);
    // A second run builds its events afresh.
    recorder.log.clear();
    EXPECT_TRUE(sweep.Run());
    EXPECT_EQ(recorder.log, expected);
}

TEST(M2dSweepAlgorithm, StartsAtOnePointTurnCounterClockwise)
{
    Recorder recorder;
    M2dSweepAlgorithm sweep(&recorder);
    M2dSweepAlgorithmEdge* up = Edge(0, 0, 1, 1);
    M2dSweepAlgorithmEdge* down = Edge(0, 0, 1, -1);
    M2dSweepAlgorithmEdge* flat = Edge(0, 0, 1, 0);
    // Letters follow this order, a up, b down, c flat, while the sweep must insert b, c, a by
    // rising angle: -45, 0 and 45 degrees.
    recorder.names = {up, down, flat};
    sweep.AddEdge(up);
    sweep.AddEdge(down);
    sweep.AddEdge(flat);
    EXPECT_TRUE(sweep.Run());
    // Entry 0 is the opening group change, so the three insertions are entries 1 to 3.
    ASSERT_GE(recorder.log.size(), 4u);
    EXPECT_EQ(recorder.log[1], "insert b among {}");
    EXPECT_EQ(recorder.log[2], "insert c among {b}");
    EXPECT_EQ(recorder.log[3], "insert a among {bc}");
}

TEST(M2dSweepAlgorithm, SharedEndPoints)
{
    const M2dSweepAlgorithmEdge a({0, 0}, {1, 1}, 0);
    EXPECT_TRUE(EdgesShareEndPoint(a, M2dSweepAlgorithmEdge({1, 1}, {2, 0}, 0)));
    EXPECT_TRUE(EdgesShareEndPoint(a, M2dSweepAlgorithmEdge({-1, 0}, {0, 0}, 0)));
    // The point (0.5,0.5) lies on a but is not one of its ends.
    EXPECT_FALSE(EdgesShareEndPoint(a, M2dSweepAlgorithmEdge({0.5, 0.5}, {2, 0}, 0)));
    M2dSweepAlgorithmEdge copy({5, 5}, {6, 6}, 9);
    // Copy takes over the two end points only: the group stays 9 although a has group 0.
    copy.Copy(a);
    EXPECT_EQ(copy.first, a.first);
    EXPECT_EQ(copy.second, a.second);
    EXPECT_EQ(copy.group, 9u);
}
