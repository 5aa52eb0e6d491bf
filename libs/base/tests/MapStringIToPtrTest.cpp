#include <gtest/gtest.h>

#include "base/MapStringIToPtr.h"

namespace {

TEST(CMapStringIToPtrTest, KeysFoundWithoutCaseKeepTheirFirstSpelling)
{
    int x = 1, y = 2;
    CMapStringIToPtr map;
    map[L"Name"] = &x;
    void* found = nullptr;
    for (const wchar_t* key : {L"Name", L"NAME", L"name"}) {
        ASSERT_TRUE(map.Lookup(key, found));
        EXPECT_EQ(found, &x);
    }
    map[L"NAME"] = &y; // the existing slot
    EXPECT_EQ(map.GetCount(), 1u);
    auto pos = map.GetStartPosition();
    std::wstring key;
    map.GetNextAssoc(pos, key, found);
    EXPECT_EQ(key, L"Name");
    EXPECT_EQ(found, &y);
    EXPECT_TRUE(map.IsEnd(pos));

    CMapStringIToPtr copy(map);
    EXPECT_TRUE(map.RemoveKey(L"nAmE"));
    EXPECT_FALSE(map.RemoveKey(L"nAmE"));
    EXPECT_TRUE(map.IsEmpty());
    ASSERT_TRUE(copy.Lookup(L"Name", found)); // the copy has its own index
    EXPECT_EQ(found, &y);
}

} // namespace
