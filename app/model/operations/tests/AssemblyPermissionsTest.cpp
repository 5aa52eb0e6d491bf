// The permission masks read from property sets and the fixed-point area and volume in the
// user's unit.
#include <gtest/gtest.h>

#include <memory>

#include "common/MUserUnit.h"
#include "model/operations/assemblies/AssemblyPermissions.h"
#include "slicing/properties/PersistentProperties.h"

using Operations::GetAssemblyPermission;

TEST(AssemblyPermissions, OnlyAPresentUnsignedLongGivesItsValue)
{
    const std::wstring key = Operations::kAssemblyComponentPermissions;
    PersistentProperties none;
    PersistentProperties zero;
    // A stored 0 is a real mask and must come back as 0, not be taken for a missing value.
    zero.SetTyped<uint32_t>(key, 0u);
    PersistentProperties deleted;
    // The value is present but marked as deleted, so the fallback of 255 counts and not 0x21.
    deleted.Insert(key, std::make_unique<PersistentProperty<uint32_t>>(0x21u, true));
    PersistentProperties signedLong;
    // The key is right but the type is signed, and the value is not converted.
    SetLongProperty(signedLong, key, 3);
    PersistentProperties otherKey;
    otherKey.SetTyped<uint32_t>(Operations::kAssemblyPermissions, 1u);
    struct Case {
        const PersistentProperties* set;
        int32_t expected;
    };
    const Case cases[] = {{nullptr, 255}, {&none, 255}, {&zero, 0}, {&deleted, 255}, {&signedLong, 255},
                          {&otherKey, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(GetAssemblyPermission(key, c.set, 255), c.expected) << (&c - cases);
    // Setting the same key again replaces the 0, and the new mask comes back unchanged.
    zero.SetTyped<uint32_t>(key, 0x60u);
    EXPECT_EQ(GetAssemblyPermission(key, &zero, 255), 0x60);
}

TEST(AssemblyPermissions, AreasAndVolumesInTheUserUnit)
{
    MUserUnit& unit = MUserUnit::GetInstance();
    // The unit belongs to an object shared by the whole process, so it is kept here and put back
    // at the end for later tests.
    const auto kept = unit.GetUnit();
    // 1 mm is 10000 internal units; 1 inch 254000.
    unit.SetUnit(MUserUnit::UNIT_MM);
    // Areas divide by the square of the unit: 2e8 / 10000^2 = 2. Volumes divide by the cube: 3e12
    // / 10000^3 = 3.
    EXPECT_DOUBLE_EQ(Operations::FixedToUnitArea(2e8), 2.0);
    EXPECT_DOUBLE_EQ(Operations::FixedToUnitVolume(3e12), 3.0);
    unit.SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_DOUBLE_EQ(Operations::FixedToUnitArea(254000.0 * 254000.0 * 1.5), 1.5);
    EXPECT_DOUBLE_EQ(Operations::FixedToUnitVolume(254000.0 * 254000.0 * 254000.0), 1.0);
    unit.SetUnit(kept);
}
