// The wizard's page cursor at both ends and in between.
#include <gtest/gtest.h>

#include "ui/controlkit/PageChainer.h"

namespace {

TEST(PageChainer, WalksForwardAndBackAndStopsAtTheEnds)
{
    PageChainerSequential none;
    EXPECT_FALSE(none.HasNextPage());
    EXPECT_FALSE(none.HasPreviousPage());
    // Zero is the answer for a move that cannot be made, so the page numbers used here are all
    // other than zero.
    EXPECT_EQ(none.NextPage(), 0);
    EXPECT_EQ(none.PreviousPage(), 0);

    PageChainerSequential one;
    one.m_pages = {7};
    EXPECT_FALSE(one.HasNextPage());
    EXPECT_FALSE(one.HasPreviousPage());
    EXPECT_EQ(one.NextPage(), 0);
    EXPECT_EQ(one.PreviousPage(), 0);
    // The cursor stands on the first page from the start, and refused moves leave it there.
    EXPECT_EQ(one.GetCurrentPage(), 7);

    PageChainerSequential three;
    three.m_pages = {11, 12, 13};
    IPageChainer& chainer = three;
    // The steps share one cursor, so their order matters. At 13 a further '>' answers 0 and stays
    // on 13, and the '<' after it gives 12.
    struct Step {
        char move; // '>' next, '<' previous
        int answer, current;
        bool hasNext, hasPrevious;
    } steps[] = {
        {'<', 0, 11, true, false},  {'>', 12, 12, true, true}, {'>', 13, 13, false, true},
        {'>', 0, 13, false, true},  {'<', 12, 12, true, true}, {'<', 11, 11, true, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.move == '>' ? chainer.NextPage() : chainer.PreviousPage(), s.answer) << s.move << s.current;
        EXPECT_EQ(chainer.GetCurrentPage(), s.current);
        EXPECT_EQ(chainer.HasNextPage(), s.hasNext) << s.current;
        EXPECT_EQ(chainer.HasPreviousPage(), s.hasPrevious) << s.current;
    }
}

} // namespace
