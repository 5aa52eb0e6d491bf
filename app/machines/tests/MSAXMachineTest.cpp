#include <gtest/gtest.h>

#include "machines/MSAXMachine.h"

TEST(MSAXMachine, PlatformDefaultsAndQueries)
{
    MSAXMachine m;
    EXPECT_EQ(m.GetName(), L"Untitled");
    const MSAXMachinePlatform& p = m.GetPlatform();
    EXPECT_EQ(p.shape, MSAXMachinePlatform::Box);
    EXPECT_EQ(p.envelope.Dx, 100000000);
    EXPECT_EQ(p.envelope.D, 100000000);
    EXPECT_EQ(p.position[2], 40000);
    EXPECT_EQ(p.defaultPartPosition[1], 100000);

    m.GetPlatform().envelope = MSAXMachineEnvelope();
    m.GetPlatform().envelope.Dx = 2500000;
    m.GetPlatform().envelope.Dy = 2000000;
    m.GetPlatform().envelope.Dz = 3000000;
    m.GetPlatform().envelope.D = 1000001;
    m.GetPlatform().position[0] = -10;
    m.GetPlatform().position[1] = 20;
    EXPECT_FLOAT_EQ(m.GetPlatformSizeX(), 2500000.0f);
    EXPECT_FLOAT_EQ(m.GetPlatformSizeY(), 2000000.0f);
    EXPECT_FLOAT_EQ(m.GetBuildHeight(), 3000000.0f);
    EXPECT_FLOAT_EQ(m.GetPlatformRadius(), 500000.5f);
    EXPECT_FLOAT_EQ(m.GetPlatformCenterX(), 1249990.0f);
    EXPECT_FLOAT_EQ(m.GetPlatformCenterY(), 1000020.0f);
    EXPECT_FLOAT_EQ(m.GetOriginY(), 20.0f);
    int32_t origin[3];
    m.GetOriginPoint(origin);
    EXPECT_EQ(origin[0], -10);
    EXPECT_EQ(origin[2], 40000);

    // Resetting keeps the envelope; the reference size takes no part in equality.
    MSAXMachinePlatform copy = m.GetPlatform();
    copy.envelope.D = 7;
    EXPECT_EQ(copy, m.GetPlatform());
    copy.SetDefaults();
    EXPECT_EQ(copy.envelope.Dx, 2500000);
    EXPECT_NE(copy, m.GetPlatform());
}
