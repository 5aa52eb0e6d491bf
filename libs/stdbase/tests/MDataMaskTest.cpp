/*
 * Checks the masks that keep a value per element index, and the container that hands out the
 * indices and keeps its registered masks at its own size. A mask is built with a pointer to its
 * owner, so the owner is declared first and outlives it. Tests of a mask alone call Resize
 * directly, while the others let TakeIndex grow container and masks together.
 */
#include <gtest/gtest.h>
#include "stdbase/MDataMask.h"
#include "stdbase/MDataMaskContainer.h"

namespace {

struct Elem {
    // The masks find an element's value by this number alone, so two Elem objects with the same
    // index share one value.
    uint32_t index;
};

// A container serving a plain element type, as the mesh's containers do.
class TestOwner : public IDataMaskOwner, public MDataMaskContainer<Elem, StdBase::NoLocking> {
public:
    // Accepts only masks made for Elem. The cast tests the real type, and a mask for another
    // element type is refused with false and never added.
    bool RegisterMask(IDataMask* m) override
    {
        if (!dynamic_cast<MDataMaskBase<Elem>*>(m))
            return false;
        Accept(m);
        return true;
    }
    void UnregisterMask(IDataMask* m) override { Drop(m); }
};

} // namespace

TEST(MDataMaskContainer, IndicesComeInBatchesOf128InAscendingOrder)
{
    TestOwner c;
    EXPECT_EQ(c.TakeIndex(), 0u);
    EXPECT_EQ(c.GetCount(), 128u);
    for (uint32_t i = 1; i < 128; ++i)
        ASSERT_EQ(c.TakeIndex(), i);
    // The first batch of 128 is used up, so this call adds a second one. The count is the indices
    // made available, not those taken.
    EXPECT_EQ(c.TakeIndex(), 128u);
    EXPECT_EQ(c.GetCount(), 256u);
    c.ReleaseIndex(5);
    // A released index is handed out again before the unused ones from 129 on.
    EXPECT_EQ(c.TakeIndex(), 5u);
}

TEST(MDataMaskContainer, NewMaskCoversEveryIndexWithTheDefault)
{
    TestOwner c;
    c.TakeIndex();
    c.TakeIndex(); // 128
    // Together with the two calls above this makes 129, one more than a batch holds, so the count
    // becomes 256.
    for (int i = 0; i < 127; ++i)
        c.TakeIndex();
    ASSERT_EQ(c.GetCount(), 256u);
    MDataMask<Elem, int> m(&c, 7);
    EXPECT_EQ(m.GetCount(), 256u);
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(m.GetInfoAt(i), 7);
    // Taking an index resets the value.
    m.SetInfoAt(255, 1);
    c.ReleaseIndex(255);
    EXPECT_EQ(c.TakeIndex(), 255u);
    EXPECT_EQ(m.GetInfoAt(255), 7);
}

TEST(MDataMask, BlocksFollowTheCount)
{
    TestOwner c;
    MDataMask<Elem, double> m(&c, 0.5);
    m.Resize(300);
    EXPECT_EQ(m.GetBlockCount(), 1u);
    m.Resize(1024);
    EXPECT_EQ(m.GetBlockCount(), 1u);
    // A block holds 1024 values: 1024 fit exactly, and one more needs a second block, which goes
    // again when the mask shrinks.
    m.Resize(1025);
    EXPECT_EQ(m.GetBlockCount(), 2u);
    EXPECT_EQ(m.GetInfoAt(1024), 0.5);
    m.Resize(1024);
    EXPECT_EQ(m.GetBlockCount(), 1u);
    m.Resize(0);
    EXPECT_EQ(m.GetBlockCount(), 0u);
    EXPECT_EQ(m.GetCapacity(), 0u);
}

TEST(MDataMask, CopySwapAndCopyFrom)
{
    TestOwner c;
    MDataMask<Elem, int> a(&c, 0), b(&c, 3);
    a.Resize(10);
    b.Resize(4);
    Elem e1{1}, e2{2};
    a.SetInfo(e1, 11);
    a.SetInfo(e2, 22);
    a.SwapInfo(e1, e2);
    EXPECT_EQ(a.GetInfo(e1), 22);
    a.SwapInfo(e1, e1);
    EXPECT_EQ(a.GetInfo(e1), 22);
    a.CopyInfo(e1, e2);
    EXPECT_EQ(a.GetInfo(e2), 22);
    // CopyFrom takes over the size and the default as well as the values, so a shrinks from 10 to
    // 4.
    a.CopyFrom(b);
    EXPECT_EQ(a.GetCount(), 4u);
    EXPECT_EQ(a.GetDefault(), 3);
    b.CopyFrom(a);
    MDataMask<Elem, int> big(&c, 9);
    big.Resize(2000);
    // Here the target has to grow, from 4 values to 2000, which is more than one block.
    a.CopyFrom(big);
    EXPECT_EQ(a.GetCount(), 2000u);
    EXPECT_EQ(a.GetInfoAt(1999), 9);
}

TEST(MDataMaskBits, TwoBitMaskOfTenHoldsThreeBytes)
{
    TestOwner c;
    MDataMaskBits<Elem> m(2, 3, &c);
    m.Resize(10);
    // Ten values of 2 bits are 20 bits, rounded up to 3 bytes. These have room for 12 values, and
    // the loop below reads the two spare ones, which must hold the default too.
    EXPECT_EQ(m.GetByteCount(), 3u);
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(m.GetInfoAt(i), 3) << i;
    m.SetInfoAt(5, 1);
    EXPECT_EQ(m.GetInfoAt(5), 1);
    EXPECT_EQ(m.GetInfoAt(4), 3);
    EXPECT_EQ(m.GetInfoAt(6), 3);
    m.SwapInfoAt(5, 6);
    EXPECT_EQ(m.GetInfoAt(5), 3);
    EXPECT_EQ(m.GetInfoAt(6), 1);
    m.SetInfoAt(7, 0xFF); // only the low bits count
    EXPECT_EQ(m.GetInfoAt(7), 3);
}

TEST(MDataMaskBits, UnsupportedWidthReadsZero)
{
    TestOwner c;
    // A width of 3 bits is not supported: the write below has no effect, and reads give 0, not
    // even the default 7.
    MDataMaskBits<Elem> m(3, 7, &c);
    m.Resize(10);
    m.SetInfoAt(1, 5);
    EXPECT_EQ(m.GetInfoAt(1), 0);
}

TEST(MDataMaskNumeric, MinMaxAndIgnoredValue)
{
    TestOwner c;
    for (int i = 0; i < 3; ++i)
        c.TakeIndex();
    MDataMaskNumeric<Elem, float> m(&c, 1.0f);
    m.SetInfoAt(0, 5.0f);
    m.SetInfoAt(1, -2.0f);
    EXPECT_EQ(m.GetMin(), -2.0f);
    EXPECT_EQ(m.GetMax(), 5.0f);
    float mn, mx;
    m.GetMinMax(mn, mx, 1.0f);
    EXPECT_EQ(mn, -2.0f);
    EXPECT_EQ(mx, 5.0f);
    MDataMaskNumeric<Elem, float> d(&c, 1.0f);
    d.GetMinMax(mn, mx, 1.0f);
    // When every value equals the ignored one, nothing is compared and the starting values come
    // back. The minimum is then above the maximum, which a caller has to expect.
    EXPECT_EQ(mn, std::numeric_limits<float>::max());
    EXPECT_EQ(mx, 0.0f);
}

TEST(MDataMaskNumeric, MinMaxWithoutElementsIsTheDefault)
{
    TestOwner c;
    // The negative default matters: a maximum that started from 0 would answer 0 here instead of
    // -3.
    for (float def : {5.0f, -3.0f}) {
        MDataMaskNumeric<Elem, float> m(&c, def);
        EXPECT_EQ(m.GetCount(), 0u);
        EXPECT_EQ(m.GetMin(), def);
        EXPECT_EQ(m.GetMax(), def);
    }
}

TEST(MDataMaskContainer, ElementCopyHonoursTheCopyFlagAndResetDoesNot)
{
    TestOwner c;
    for (int i = 0; i < 3; ++i)
        c.TakeIndex();
    MDataMask<Elem, int> a(&c, 10), b(&c, 20);
    EXPECT_FALSE(a.GetCopyFlag());
    a.SetCopyFlag(true);
    a.SetInfoAt(1, 11);
    b.SetInfoAt(1, 21);
    // Copies the value only in masks whose copy flag is set, so a passes on its 11 and b keeps 20
    // at index 2. ResetElement below ignores the flag and restores the default in both.
    c.CopyElement(1, 2);
    EXPECT_EQ(a.GetInfoAt(2), 11);
    EXPECT_EQ(b.GetInfoAt(2), 20);
    c.ResetElement(1);
    EXPECT_EQ(a.GetInfoAt(1), 10);
    EXPECT_EQ(b.GetInfoAt(1), 20);
}
