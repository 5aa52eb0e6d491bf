/*
 * Tests two maps whose string keys are found regardless of case. CMapStringIToPtr only stores
 * pointers, while CMapStringIToObject owns its CObject values and deletes them on replacement,
 * removal or destruction. The second test follows ownership through a counter that each object
 * raises as it dies.
 */
#include <gtest/gtest.h>

#include "base/text/MapStringIToPtr.h"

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
    // Writing through "NAME" changed the pointer but not the key, which keeps the spelling of the
    // first insertion.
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

namespace {

// Counts its own destruction.
struct Counted : CObject {
    // The counter belongs to the test and must outlive the map, whose destructor still deletes
    // objects.
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }
    int* m_deaths;
};

TEST(CMapStringIToObjectTest, OwnsWhatItHolds)
{
    int deaths = 0;
    {
        CMapStringIToObject map;
        auto* a = new Counted(&deaths);
        EXPECT_FALSE(map.Set(L"Key", a));
        // Set tells whether the key was already there. Storing the same pointer again must not
        // delete it, or the map would hold a dead object.
        EXPECT_TRUE(map.Set(L"KEY", a));
        EXPECT_EQ(deaths, 0);
        // A different object under the same key replaces the first, which is deleted at once.
        EXPECT_TRUE(map.Set(L"key", new Counted(&deaths)));
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(map.GetCount(), 1u);
        CObject* found = nullptr;
        ASSERT_TRUE(map.Lookup(L"kEY", found));
        auto pos = map.GetStartPosition();
        std::wstring key;
        CObject* object = nullptr;
        map.GetNextAssoc(pos, key, object);
        EXPECT_EQ(key, L"Key");
        EXPECT_EQ(object, found);

        // RemoveKey2 takes the entry out without deleting the object, so the caller now owns it.
        // RemoveKey below deletes.
        CObject* handed = map.RemoveKey2(L"KEY");
        EXPECT_EQ(handed, found);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(map.RemoveKey2(L"KEY"), nullptr);
        delete handed;
        EXPECT_EQ(deaths, 2);

        map[L"One"] = new Counted(&deaths);
        map.Set(L"Two", new Counted(&deaths));
        EXPECT_TRUE(map.RemoveKey(L"ONE"));
        EXPECT_FALSE(map.RemoveKey(L"ONE"));
        EXPECT_EQ(deaths, 3);
        map.Set(L"Three", new Counted(&deaths));
    }
    // Three deaths were counted inside the block. The map's destructor adds "Two" and "Three",
    // which makes five.
    EXPECT_EQ(deaths, 5);
}

} // namespace
