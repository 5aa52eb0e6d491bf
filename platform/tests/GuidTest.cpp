#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "platform/win/system/Guid.h"

TEST(Guid, VersionFourFromTheInjectedSourceAndRoundTripsAsText)
{
    hvn::win::SetGuidRandomSource([](uint8_t b[16]) {
        for (int i = 0; i < 16; ++i)
            b[i] = uint8_t(0xA0 + i);
        return true;
    });
    GUID g;
    ASSERT_EQ(CoCreateGuid(&g), 0);
    hvn::win::SetGuidRandomSource({});
    EXPECT_EQ(g.Data1, 0xA0A1A2A3u);
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    wchar_t text[39];
    ASSERT_EQ(StringFromGUID2(g, text, 39), 39);
    EXPECT_EQ(std::wstring(text), L"{A0A1A2A3-A4A5-46A7-A8A9-AAABACADAEAF}");
    GUID back;
    ASSERT_EQ(IIDFromString(text, &back), 0);
    EXPECT_EQ(std::memcmp(&back, &g, sizeof g), 0);
    EXPECT_EQ(StringFromGUID2(g, text, 38), 0);
}

TEST(Guid, ParserTakesOnlyTheBracedFormElseZero)
{
    for (const wchar_t* bad : {L"", L"A0A1A2A3-A4A5-46A7-A8A9-AAABACADAEAF", L"{A0A1A2A3-A4A5-46A7-A8A9-AAABACADAEAG}",
                               L"{A0A1A2A3A-A4A5-46A7-A8A9-AAABACADAEA}", L"{A0A1A2A3-A4A5-46A7-A8A9-AAABACADAEAF} "}) {
        GUID g{1, 2, 3, {4}};
        EXPECT_NE(IIDFromString(bad, &g), 0) << std::wstring(bad).size();
        EXPECT_EQ(g.Data1, 0u);
        EXPECT_EQ(g.Data2, 0u);
    }
    GUID a, b;
    ASSERT_EQ(CoCreateGuid(&a), 0);
    ASSERT_EQ(CoCreateGuid(&b), 0);
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
}
