/*
 * Exercises a machine record through its accessors: the platform queries, the copying of the
 * platform mesh, and saving to and loading from a file in memory. Sample() builds a machine with
 * changed fields and a mesh of one triangle, which feeds both the copy test and the serialization
 * test. The latter takes the written bytes out of the file and loads them whole, cut short and
 * altered, and a refused cut must leave the target machine as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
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
    // An odd size shows that the radius is halved in floating point: 1000001 / 2 gives 500000.5,
    // where integer division would give 500000.
    m.GetPlatform().envelope.D = 1000001;
    m.GetPlatform().position[0] = -10;
    m.GetPlatform().position[1] = 20;
    EXPECT_FLOAT_EQ(m.GetPlatformSizeX(), 2500000.0f);
    EXPECT_FLOAT_EQ(m.GetPlatformSizeY(), 2000000.0f);
    EXPECT_FLOAT_EQ(m.GetBuildHeight(), 3000000.0f);
    EXPECT_FLOAT_EQ(m.GetPlatformRadius(), 500000.5f);
    // The centre is the position plus half the extent: -10 + 2500000 / 2 = 1249990 in X and 20 +
    // 2000000 / 2 = 1000020 in Y.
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

namespace {

MSAXMachine Sample()
{
    MSAXMachine m;
    m.SetName(L"Big SLA");
    m.SetComments(L"line two\nÜmlaut");
    m.SetMaterialName(L"resin");
    m.SetMachineClass(L"Stereo");
    m.SetUnit(MSAXMachine::Inch);
    MSAXMachinePlatform& p = m.GetPlatform();
    p.shape = MSAXMachinePlatform::Circle;
    p.position[0] = -5;
    p.defaultPartPosition[2] = 7;
    p.envelope.Dx = 123;
    p.envelope.D = 99;
    // The mesh is created here but not deleted here, because SetPlatformMesh hands it over to the
    // platform.
    auto* mesh = new MStlBase();
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    mesh->AddTriangle(a, b, c);
    p.SetPlatformMesh(mesh);
    return m;
}

} // namespace

TEST(MSAXMachine, CopiesOwnTheirPlatformMesh)
{
    const MSAXMachine source = Sample();
    MSAXMachine copy(source);
    EXPECT_EQ(copy, source);
    ASSERT_NE(copy.GetPlatform().GetPlatformMesh(), nullptr);
    // The machines compare equal although their mesh pointers differ, so the copy has a mesh of
    // its own and equality does not go by the address.
    EXPECT_NE(copy.GetPlatform().GetPlatformMesh(), source.GetPlatform().GetPlatformMesh());
    EXPECT_EQ(copy.GetPlatform().GetPlatformMesh()->CountTriangles(), 1u);

    // Assignment from a machine without a mesh drops the target's.
    copy = MSAXMachine();
    EXPECT_EQ(copy.GetPlatform().GetPlatformMesh(), nullptr);
    EXPECT_NE(copy, source);
    const MSAXMachine& self = copy;
    copy = self;
    EXPECT_EQ(copy.GetName(), L"Untitled");
    EXPECT_EQ(copy.GetMachineClass(), L"General");
}

TEST(MSAXMachine, SerializedRecordLoadsBackOrRefusesDamage)
{
    const MSAXMachine source = Sample();
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(64, nullptr));
    ASSERT_TRUE(source.Serialize(file));
    file.FLUSH();
    const int64_t size = file.SIZE();
    ASSERT_GT(size, 64);
    std::vector<unsigned char> bytes(file.GET_BUFFER(), file.GET_BUFFER() + size);

    MSAXMachine back;
    MFileMemory in;
    ASSERT_TRUE(in.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(back, source);
    EXPECT_EQ(back.GetComments(), source.GetComments());
    // Equality leaves D out, so the comparison with the source would pass even if D were lost; it
    // needs a check of its own.
    EXPECT_EQ(back.GetPlatform().envelope.D, 99);
    ASSERT_NE(back.GetPlatform().GetPlatformMesh(), nullptr);
    EXPECT_EQ(back.GetPlatform().GetPlatformMesh()->CountTriangles(), 1u);

    // Every cut of the record, and a foreign version, is refused and changes nothing.
    for (size_t cut : {size_t(0), size_t(3), size_t(10), bytes.size() / 2, bytes.size() - 1}) {
        MSAXMachine target;
        target.SetName(L"kept");
        MFileMemory part;
        ASSERT_TRUE(part.OPEN_READ(int32_t(cut), bytes.data()));
        EXPECT_FALSE(target.Load(part)) << cut;
        EXPECT_EQ(target.GetName(), L"kept");
        EXPECT_EQ(target.GetPlatform().GetPlatformMesh(), nullptr);
    }
    std::vector<unsigned char> foreign = bytes;
    // Flipping one bit in the first byte is enough to make the whole record refused, although its
    // length and all later bytes are unchanged.
    foreign[0] ^= 0x40;
    MFileMemory other;
    ASSERT_TRUE(other.OPEN_READ(int32_t(foreign.size()), foreign.data()));
    MSAXMachine target;
    EXPECT_FALSE(target.Load(other));
}
