// Built-in tests of the per-element data masks and their index containers,
// instantiated here for test element types (the templates are header-only).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "common/Locking.h"
#include "stdbase/MDataMask.h"
#include "stdbase/MDataMaskContainer.h"
#include "stdbase/SelfTest.h"

SUITE(DataMaskTests)
{
    // Objects of kind 1 and kind 2; the payloads are never read by the masks.
    struct MDataMaskIndexType1 {
        uint32_t index = 0;
        int payload = 0;
    };

    struct MDataMaskIndexType3 {
        uint32_t index = 0;
        int payload1 = 0;
        int payload2 = 0;
    };

    class MDataMaskOwner1 : public IDataMaskOwner {
    public:
        bool RegisterMask(IDataMask* mask) override
        {
            if (dynamic_cast<MDataMaskBase<MDataMaskIndexType1>*>(mask)) {
                m_container1.Accept(mask);
                return true;
            }
            if (dynamic_cast<MDataMaskBase<MDataMaskIndexType3>*>(mask)) {
                m_container2.Accept(mask);
                return true;
            }
            return false;
        }
        void UnregisterMask(IDataMask* mask) override
        {
            if (!m_container1.Drop(mask))
                m_container2.Drop(mask);
            m_copying.erase(mask);
        }

        MDataMaskIndexType1& AddObject1(int payload)
        {
            auto object = std::make_unique<MDataMaskIndexType1>();
            object->payload = payload;
            object->index = m_container1.TakeIndex();
            m_objects1.push_back(std::move(object));
            return *m_objects1.back();
        }
        MDataMaskIndexType3& AddObject2(int payload1, int payload2)
        {
            auto object = std::make_unique<MDataMaskIndexType3>();
            object->payload1 = payload1;
            object->payload2 = payload2;
            object->index = m_container2.TakeIndex();
            m_objects2.push_back(std::move(object));
            return *m_objects2.back();
        }
        // The object leaves the owner and gives its index back; it stays alive.
        std::unique_ptr<MDataMaskIndexType1> RemoveObject1(size_t position)
        {
            std::unique_ptr<MDataMaskIndexType1> object = std::move(m_objects1[position]);
            m_objects1.erase(m_objects1.begin() + static_cast<std::ptrdiff_t>(position));
            m_container1.ReleaseIndex(object->index);
            return object;
        }

        size_t GetNumberOfObjects(int kind) const { return kind == 1 ? m_objects1.size() : m_objects2.size(); }
        MDataMaskIndexType1& GetObject1(size_t i) { return *m_objects1[i]; }
        MDataMaskIndexType3& GetObject2(size_t i) { return *m_objects2[i]; }
        size_t GetNumberOfMasks(int kind) const
        {
            return kind == 1 ? m_container1.GetMasks().size() : m_container2.GetMasks().size();
        }

        // Whether an element copy through the owner includes the mask; off for a new mask.
        void SetCopyFlag(IDataMask* mask, bool on)
        {
            if (on)
                m_copying.insert(mask);
            else
                m_copying.erase(mask);
        }
        void CopyElement1(const MDataMaskIndexType1& from, const MDataMaskIndexType1& to)
        {
            for (IDataMask* mask : m_container1.GetMasks())
                if (m_copying.count(mask))
                    mask->CopyInfoAt(from.index, to.index);
        }
        void ResetElement1(const MDataMaskIndexType1& object)
        {
            for (IDataMask* mask : m_container1.GetMasks())
                mask->ResetInfo(object.index);
        }

    private:
        MDataMaskContainer<MDataMaskIndexType1, StdBase::NoLocking> m_container1;
        MDataMaskContainer<MDataMaskIndexType3, StdBase::NoLocking> m_container2;
        std::vector<std::unique_ptr<MDataMaskIndexType1>> m_objects1;
        std::vector<std::unique_ptr<MDataMaskIndexType3>> m_objects2;
        std::set<IDataMask*> m_copying;
    };

    // Four objects of kind 1 and three of kind 2.
    void AddCommonObjects(MDataMaskOwner1 & owner)
    {
        for (int p = 2001; p <= 2004; ++p)
            owner.AddObject1(p);
        owner.AddObject2(101, 102);
        owner.AddObject2(121, 122);
        owner.AddObject2(131, 132);
    }

    using Mask32 = MDataMaskNumeric<MDataMaskIndexType1, uint32_t>;
    using Mask16 = MDataMaskNumeric<MDataMaskIndexType1, uint16_t>;
    using Mask2 = MDataMaskNumeric<MDataMaskIndexType3, uint32_t>;
    using Bits1 = MDataMaskBits<MDataMaskIndexType1>;
    using Bits2 = MDataMaskBits<MDataMaskIndexType3>;

    template <class Mask>
    void SetAll(Mask & mask, uint32_t value)
    {
        for (uint32_t i = 0; i < mask.GetCount(); ++i)
            mask.SetInfoAt(i, static_cast<std::decay_t<decltype(mask.GetInfoAt(0))>>(value));
    }

    template <class Mask>
    void ResetAll(Mask & mask)
    {
        for (uint32_t i = 0; i < mask.GetCount(); ++i)
            mask.ResetInfo(i);
    }

    // The values objects 0..3 of kind 1 read in the mask.
    template <class Mask>
    std::vector<uint32_t> Read1(MDataMaskOwner1 & owner, const Mask& mask)
    {
        std::vector<uint32_t> values;
        for (size_t i = 0; i < owner.GetNumberOfObjects(1); ++i)
            values.push_back(mask.GetInfo(owner.GetObject1(i)));
        return values;
    }

    template <class Mask>
    std::vector<uint32_t> Read2(MDataMaskOwner1 & owner, const Mask& mask)
    {
        std::vector<uint32_t> values;
        for (size_t i = 0; i < owner.GetNumberOfObjects(2); ++i)
            values.push_back(mask.GetInfo(owner.GetObject2(i)));
        return values;
    }

    using Values = std::vector<uint32_t>;

    HVN_TEST(DataMaskIndices1) {}

    HVN_TEST(DataMaskIndices2) {}

    HVN_TEST(DataMaskObjectsRegistration)
    {
        MDataMaskOwner1 owner;
        AddCommonObjects(owner);
        CHECK_EQUAL(4u, owner.GetNumberOfObjects(1));
        CHECK_EQUAL(3u, owner.GetNumberOfObjects(2));
        for (size_t i = 0; i < 4; ++i)
            CHECK_EQUAL(i, owner.GetObject1(i).index);
        for (size_t i = 0; i < 3; ++i)
            CHECK_EQUAL(i, owner.GetObject2(i).index);

        std::unique_ptr<MDataMaskIndexType1> removed = owner.RemoveObject1(2);
        CHECK_EQUAL(3u, owner.GetNumberOfObjects(1));
        CHECK_EQUAL(0u, owner.GetObject1(0).index);
        CHECK_EQUAL(1u, owner.GetObject1(1).index);
        CHECK_EQUAL(3u, owner.GetObject1(2).index);
        CHECK_EQUAL(2u, removed->index);
        // A freed index is handed out again before any new one.
        CHECK_EQUAL(2u, owner.AddObject1(2005).index);
        CHECK_EQUAL(4u, owner.AddObject1(2006).index);
    }

    HVN_TEST(DataMaskDefaults)
    {
        MDataMaskOwner1 owner;
        CHECK_EQUAL(0u, owner.GetNumberOfMasks(1));
        CHECK_EQUAL(0u, owner.GetNumberOfMasks(2));
        {
            Mask32 mask11(&owner, 5000);
            Mask16 mask12(&owner, 2000);
            Mask2 mask2(&owner, 8000);
            CHECK_EQUAL(2u, owner.GetNumberOfMasks(1));
            CHECK_EQUAL(1u, owner.GetNumberOfMasks(2));
            // A mask made after the objects reads its default for each of them.
            AddCommonObjects(owner);
            Mask32 late(&owner, 7000);
            CHECK(Read1(owner, mask11) == Values(4, 5000));
            CHECK(Read1(owner, mask12) == Values(4, 2000));
            CHECK(Read2(owner, mask2) == Values(3, 8000));
            CHECK(Read1(owner, late) == Values(4, 7000));
        }
        CHECK_EQUAL(0u, owner.GetNumberOfMasks(1));
        CHECK_EQUAL(0u, owner.GetNumberOfMasks(2));
    }

    HVN_TEST(DataMaskInfoValues)
    {
        MDataMaskOwner1 owner;
        AddCommonObjects(owner);
        Mask32 mask11(&owner, 5000);
        Mask16 mask12(&owner, 2000);
        Mask2 mask2(&owner, 8000);
        for (size_t i = 0; i < 4; ++i)
            mask11.SetInfo(owner.GetObject1(i), static_cast<uint32_t>(5002 + 2 * i));
        const uint16_t values12[3] = {2021, 2032, 2043};
        for (size_t i = 0; i < 3; ++i) {
            mask12.SetInfo(owner.GetObject1(i), values12[i]);
            mask2.SetInfo(owner.GetObject2(i), static_cast<uint32_t>(8101 + i));
        }
        CHECK(Read1(owner, mask11) == Values({5002, 5004, 5006, 5008}));
        CHECK(Read1(owner, mask12) == Values({2021, 2032, 2043, 2000}));
        CHECK(Read2(owner, mask2) == Values({8101, 8102, 8103}));
        CHECK_EQUAL(5000u, mask11.GetMin());
        CHECK_EQUAL(5008u, mask11.GetMax());
        CHECK_EQUAL(2000, mask12.GetMin());
        CHECK_EQUAL(2043, mask12.GetMax());
        uint16_t mn = 0, mx = 0;
        mask12.GetMinMax(mn, mx);
        CHECK_EQUAL(2000, mn);
        CHECK_EQUAL(2043, mx);
        mask12.GetMinMax(mn, mx, 2000);
        CHECK_EQUAL(2021, mn);
        CHECK_EQUAL(2043, mx);
        CHECK_EQUAL(8000u, mask2.GetMin());
        CHECK_EQUAL(8103u, mask2.GetMax());

        mask11.CopyInfo(owner.GetObject1(1), owner.GetObject1(3));
        CHECK_EQUAL(5004u, mask11.GetInfo(owner.GetObject1(1)));
        CHECK_EQUAL(5004u, mask11.GetInfo(owner.GetObject1(3)));
        mask12.SwapInfo(owner.GetObject1(0), owner.GetObject1(2));
        CHECK_EQUAL(2043, mask12.GetInfo(owner.GetObject1(0)));
        CHECK_EQUAL(2021, mask12.GetInfo(owner.GetObject1(2)));
        SetAll(mask2, 8200);
        CHECK(Read2(owner, mask2) == Values(3, 8200));

        Mask32 mask13(&owner, 6000);
        for (size_t i = 0; i < 4; ++i)
            mask13.SetInfo(owner.GetObject1(i), static_cast<uint32_t>(6002 + 2 * i));
        mask13.CopyFrom(mask11);
        CHECK(Read1(owner, mask13) == Values({5002, 5004, 5006, 5004}));
        ResetAll(mask13);
        CHECK(Read1(owner, mask13) == Values(4, 5000));
    }

    HVN_TEST(DataMaskPerformanceTestGeneric) {}

    HVN_TEST(DataMaskBitsDefaults)
    {
        MDataMaskOwner1 owner;
        {
            Bits1 mask11(2, 1, &owner);
            Bits1 mask12(1, 0, &owner);
            Bits2 mask2(4, 15, &owner);
            CHECK_EQUAL(2u, owner.GetNumberOfMasks(1));
            CHECK_EQUAL(1u, owner.GetNumberOfMasks(2));
            AddCommonObjects(owner);
            CHECK(Read1(owner, mask11) == Values(4, 0x01));
            CHECK(Read1(owner, mask12) == Values(4, 0x00));
            CHECK(Read2(owner, mask2) == Values(3, 0x0F));
        }
        CHECK_EQUAL(0u, owner.GetNumberOfMasks(1));
        CHECK_EQUAL(0u, owner.GetNumberOfMasks(2));
    }

    HVN_TEST(DataMaskBitsInfoValues)
    {
        MDataMaskOwner1 owner;
        AddCommonObjects(owner);
        Bits1 mask11(2, 1, &owner);
        Bits1 mask12(1, 0, &owner);
        Bits2 mask2(4, 15, &owner);
        const uint8_t v11[4] = {0, 2, 3, 107};
        const uint8_t v12[3] = {1, 1, 18};
        for (size_t i = 0; i < 4; ++i)
            mask11.SetInfo(owner.GetObject1(i), v11[i]);
        for (size_t i = 0; i < 3; ++i) {
            mask12.SetInfo(owner.GetObject1(i), v12[i]);
            mask2.SetInfo(owner.GetObject2(i), static_cast<uint8_t>(10 + i));
        }
        // Only the low bits are kept, and nothing spills into the neighbours.
        CHECK(Read1(owner, mask11) == Values({0, 2, 3, 3}));
        CHECK(Read1(owner, mask12) == Values({1, 1, 0, 0}));
        CHECK(Read2(owner, mask2) == Values({10, 11, 12}));

        mask11.CopyInfo(owner.GetObject1(1), owner.GetObject1(3));
        CHECK_EQUAL(2, mask11.GetInfo(owner.GetObject1(3)));
        mask12.SwapInfo(owner.GetObject1(0), owner.GetObject1(2));
        CHECK_EQUAL(0, mask12.GetInfo(owner.GetObject1(0)));
        CHECK_EQUAL(1, mask12.GetInfo(owner.GetObject1(2)));
        SetAll(mask2, 14);
        CHECK(Read2(owner, mask2) == Values(3, 0x0E));

        Bits1 mask13(2, 0, &owner);
        const uint8_t v13[4] = {1, 1, 2, 2};
        for (size_t i = 0; i < 4; ++i)
            mask13.SetInfo(owner.GetObject1(i), v13[i]);
        mask13.Assign(mask11);
        CHECK(Read1(owner, mask13) == Values({0, 2, 3, 2}));
        ResetAll(mask13);
        CHECK(Read1(owner, mask13) == Values(4, 1));
    }

    HVN_TEST(DataMaskContainerOperations)
    {
        MDataMaskOwner1 owner;
        AddCommonObjects(owner);
        MDataMask<MDataMaskIndexType1, uint32_t> mask11(&owner, 5000);
        MDataMask<MDataMaskIndexType1, uint16_t> mask12(&owner, 2000);
        MDataMask<MDataMaskIndexType1, uint32_t> mask13(&owner, 6000);
        const uint16_t values12[3] = {2021, 2032, 2043};
        for (size_t i = 0; i < 4; ++i) {
            mask11.SetInfo(owner.GetObject1(i), static_cast<uint32_t>(5002 + 2 * i));
            mask13.SetInfo(owner.GetObject1(i), static_cast<uint32_t>(6002 + 2 * i));
        }
        for (size_t i = 0; i < 3; ++i)
            mask12.SetInfo(owner.GetObject1(i), values12[i]);

        owner.SetCopyFlag(&mask11, true);
        owner.SetCopyFlag(&mask13, true);
        owner.CopyElement1(owner.GetObject1(1), owner.GetObject1(2));
        CHECK(Read1(owner, mask11) == Values({5002, 5004, 5004, 5008}));
        CHECK(Read1(owner, mask12) == Values({2021, 2032, 2043, 2000}));
        CHECK(Read1(owner, mask13) == Values({6002, 6004, 6004, 6008}));

        owner.ResetElement1(owner.GetObject1(0));
        CHECK(Read1(owner, mask11) == Values({5000, 5004, 5004, 5008}));
        CHECK(Read1(owner, mask12) == Values({2000, 2032, 2043, 2000}));
        CHECK(Read1(owner, mask13) == Values({6000, 6004, 6004, 6008}));
    }
}
