// Window animations are kept only while a test records them, so a long-running program
// gathers nothing.
#include "platform/win/window/Animation.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimatedRects, KeptOnlyWhileARecordingIsOpen)
{
    const RECT from{0, 0, 10, 10}, to{0, 0, 20, 40};
    EXPECT_TRUE(::DrawAnimatedRects(nullptr, IDANI_CAPTION, &from, &to));
    EXPECT_TRUE(hvn::win::TakeAnimatedRects().empty()) << "nothing kept without a recording";
    EXPECT_FALSE(::DrawAnimatedRects(nullptr, IDANI_CAPTION, nullptr, &to));
    {
        hvn::win::AnimatedRectsRecording recording;
        ::DrawAnimatedRects(nullptr, IDANI_OPEN, &from, &to);
        {
            hvn::win::AnimatedRectsRecording nested;
        }
        ::DrawAnimatedRects(nullptr, IDANI_CAPTION, &from, &to);
        const auto calls = hvn::win::TakeAnimatedRects();
        ASSERT_EQ(calls.size(), 2u) << "a nested recording's end stops nothing";
        EXPECT_EQ(calls[0].animation, IDANI_OPEN);
        EXPECT_EQ(calls[1].to.bottom, 40);
        ::DrawAnimatedRects(nullptr, IDANI_OPEN, &from, &to);
    }
    EXPECT_TRUE(hvn::win::TakeAnimatedRects().empty()) << "the end drops what was not taken";
}

} // namespace
