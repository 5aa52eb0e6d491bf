// The part's measures and its record in the quotation file.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "tooling/quotation/PartMeasures.h"
#include "tooling/quotation/TuningParameters.h"

namespace {

using quotationtest::kQuotationByteOrders;

// Lengths are held as integers with 10000 units to the millimetre, so 100 mm are stored as
// 1000000.
constexpr int32_t kMm = 10000;

// Takes whole millimetres. The product must fit into 32 bits, which allows up to 214748 mm per
// direction; the other fields keep their initial values.
CPricoraStlParameters Extents(int32_t x, int32_t y, int32_t z)
{
    CPricoraStlParameters p;
    p.deltaX = x * kMm;
    p.deltaY = y * kMm;
    p.deltaZ = z * kMm;
    return p;
}

} // namespace

TEST(PartMeasures, AreasOfTheBlockAndTheSurfaceFactor)
{
    MPQTuningParameters technology;
    const CPricoraStlParameters part = Extents(100, 50, 20); // faces 5000, 1000, 2000 mm²
    // With the factor off just the x-y face counts: 100 · 50 = 5000 mm², given as 50 cm².
    EXPECT_FLOAT_EQ(part.GetProjectedArea(technology), 50.0f) << "areaFactorOff by default";
    technology.blockMargin = 10.0f;
    // The margin is added once to each side, not once per edge: 110 · 60 / 100 = 66 cm².
    EXPECT_FLOAT_EQ(part.GetProjectedArea(technology), 110.0f * 60.0f / 100.0f);
    technology.blockMarginExtra = 5.0f;
    // The block area adds the extra margin to the ordinary one, 10 + 5 = 15 mm a side, which gives
    // 74.75 cm².
    EXPECT_FLOAT_EQ(part.GetBlockArea(technology), 115.0f * 65.0f / 100.0f);

    // The margin goes back to 0 while the extra stays at 5. The factor 1 case still expects 50, so
    // the extra has no part in the projected area.
    technology.blockMargin = 0.0f;
    technology.areaFactorOff = false;
    struct Case {
        // At factor 1 the face alone counts. Below it the area moves in a straight line towards
        // 2000 at factor 0, so 0.5 gives 50 + 0.5 · 1950 = 1025. Above 1 the face is multiplied,
        // so 2 gives 100.
        float factor, area;
    } const cases[] = {{1.0f, 50.0f}, {0.5f, 50.0f + 0.5f * 1950.0f}, {0.0f, 2000.0f}, {2.0f, 100.0f}};
    for (const Case& c : cases) {
        technology.SurfaceInfluence = c.factor;
        EXPECT_FLOAT_EQ(part.GetProjectedArea(technology), c.area) << c.factor;
    }
    // No extents: only the margin's square counts.
    technology.SurfaceInfluence = 1.0f;
    technology.blockMargin = 20.0f;
    // 20 · 20 mm² are 4 cm².
    EXPECT_FLOAT_EQ(CPricoraStlParameters().GetProjectedArea(technology), 4.0f);
    EXPECT_FLOAT_EQ(part.GetHeight(), 20.0f);
    EXPECT_FLOAT_EQ(Extents(30, 40, 0).GetDiagonal(), 50.0f);
}

TEST(PartMeasures, SizeClassesByModeWithStrictBounds)
{
    MPQTuningParameters technology;
    // With the factor off SurfaceInfluence would have no effect, and every case would see the same
    // 1 cm².
    technology.areaFactorOff = false;
    auto classOf = [&](int32_t mode, float area) {
        // A square part whose face is the area (cm²) exactly when SurfaceInfluence scales 1 cm².
        CPricoraStlParameters part = Extents(10, 10, 0);
        part.sizeClassMode = mode;
        // The areas in the table are all above 1, where the factor simply multiplies the 1 cm²
        // face and so becomes the area itself.
        technology.SurfaceInfluence = area;
        return part.GetSizeClass(technology);
    };
    struct Case {
        int32_t mode;
        float area;
        // A bound belongs to the smaller class: in mode 0, 100.5 is class 0 but 100.0 already
        // class 1, and 16.5 is class 1 but 16.0 class 2. Mode 2 has bounds at 40, 20, 10, 5 and 2.
        // Modes 3 and -1 both end in class 10.
        int sizeClass;
    } const cases[] = {{0, 100.5f, 0}, {0, 100.0f, 1}, {0, 16.0f, 2}, {0, 16.5f, 1}, {1, 500.0f, 3},
                       {2, 40.5f, 4},  {2, 40.0f, 5},  {2, 20.0f, 6}, {2, 10.0f, 7}, {2, 5.0f, 8},
                       {2, 2.0f, 9},   {3, 50.0f, 10}, {-1, 50.0f, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(classOf(c.mode, c.area), c.sizeClass) << c.mode << " " << c.area;
}

TEST(PartMeasures, TheRecordRoundTripsAndOldFilesLackTheMaterialIndex)
{
    CPricoraStlParameters written = Extents(12, 34, 56);
    // Nine characters, the last outside ASCII; the size check below counts one byte for each.
    written.projectName = L"bracket \u00e9";
    written.productName = L"";
    written.cavityMultiplicity = 4;
    written.sizeClassMode = 2;
    written.technologyIndex = 3;
    written.materialIndex = 5;
    written.dataChoice = 1;
    written.dataQuality = 2;
    written.partAlreadyDrafted = true;
    for (const unsigned char order : kQuotationByteOrders) {
        SCOPED_TRACE(int(order));
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        file.SET_FILESWAP(order);
        ASSERT_TRUE(written.WriteRecord(file));
        // A text is its 32-bit length and then its characters, with no terminator, so the empty
        // product name takes 4 bytes and the whole record 54.
        EXPECT_EQ(file.SIZE(), 4 + 9 + 4 + 9 * 4 + 1) << "two texts, nine integers, one byte";
        quotationtest::Reopen(file, order);
        CPricoraStlParameters read;
        ASSERT_TRUE(read.ReadRecord(file));
        EXPECT_EQ(read.projectName, written.projectName);
        EXPECT_EQ(read.productName, L"");
        EXPECT_EQ(read.deltaY, written.deltaY);
        EXPECT_EQ(read.technologyIndex, 3);
        EXPECT_EQ(read.materialIndex, 5);
        EXPECT_EQ(read.cavityMultiplicity, 4);
        EXPECT_EQ(read.dataQuality, 2);
        EXPECT_TRUE(read.partAlreadyDrafted);
    }

    // An old record: no material index; the drafted byte is true only as 1.
    for (const unsigned char drafted : {0, 1, 2, 255}) {
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        // Two text lengths of 0, the extents 1, 2 and 3, then five more integers. That makes eight
        // after the texts where the present record has nine.
        const int32_t fields[] = {0, 0, 1, 2, 3, 1, 7, 0, 2, 1};
        for (size_t i = 0; i < 2; ++i)
            file.WRITE(&fields[i], 1); // two empty texts
        file.WRITE(fields + 2, 8);
        file.WRITE(&drafted, 1);
        quotationtest::Reopen(file, MSwap::MACHINE_ORDER);
        CPricoraStlParameters read;
        ASSERT_TRUE(read.ReadRecordOld(file)) << int(drafted);
        // -1 stands for the index that the old record does not carry.
        EXPECT_EQ(read.materialIndex, -1);
        EXPECT_EQ(read.technologyIndex, 7);
        EXPECT_EQ(read.dataChoice, 0);
        EXPECT_EQ(read.cavityMultiplicity, 2);
        EXPECT_EQ(read.dataQuality, 1);
        EXPECT_EQ(read.partAlreadyDrafted, drafted == 1) << int(drafted);
        EXPECT_TRUE(file.FEOF() || file.TELL() == file.SIZE());
    }
}

TEST(PartMeasures, DamagedRecordsFail)
{
    // A negative text length and one of 1073741824 characters, far more than the file holds.
    for (const int32_t n : {-5, 1 << 30}) {
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        file.WRITE(&n, 1);
        // Enough bytes follow for a whole record with empty texts, so it is the length that makes
        // the reading fail and not a short file.
        const int32_t zeros[12] = {};
        file.WRITE(zeros, 12);
        quotationtest::Reopen(file, MSwap::MACHINE_ORDER);
        CPricoraStlParameters read;
        read.projectName = L"kept";
        EXPECT_FALSE(read.ReadRecord(file)) << n;
        EXPECT_EQ(read.projectName, L"kept");
    }
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
    ASSERT_TRUE(Extents(1, 2, 3).WriteRecord(file));
    // One byte less than the full record, which cuts off the drafted byte at its end.
    std::vector<unsigned char> bytes(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE() - 1);
    MFileMemory cut;
    ASSERT_TRUE(cut.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    CPricoraStlParameters read;
    EXPECT_FALSE(read.ReadRecord(cut)) << "the drafted byte missing";
    // Fields read before the failure keep their new values, so a false result leaves the object
    // partly filled.
    EXPECT_EQ(read.deltaZ, 3 * kMm);
}

TEST(PartMeasures, ExtentsAndNameFromThePart)
{
    auto* mesh = new MStlBase();
    // The extents are largest minus smallest coordinate: x from -10 to 30 is 40 mm, y from -20 to
    // 40 is 60 mm, z from 0 to 5 is 5 mm. The negative corners catch a measure taken from the
    // origin.
    const int32_t a[3] = {-10 * kMm, -20 * kMm, 0}, b[3] = {30 * kMm, -20 * kMm, 5 * kMm}, c[3] = {30 * kMm, 40 * kMm, 0};
    mesh->AddTriangle(a, b, c);
    CorvanCore::Part part(mesh);
    // The folder and the last extension are dropped, while the dot inside the name stays.
    part.SetName(L"C:\\parts\\housing.top.stl");
    CPricoraStlParameters p;
    // The flag decides whether the name is taken over as well; the extents are replaced either
    // way.
    p.SetFromPart(&part, false);
    EXPECT_EQ(p.projectName, L"");
    EXPECT_EQ(p.deltaX, 40 * kMm);
    EXPECT_EQ(p.deltaY, 60 * kMm);
    EXPECT_EQ(p.deltaZ, 5 * kMm);
    p.SetFromPart(&part, true);
    EXPECT_EQ(p.projectName, L"housing.top");
    // Without a part the extents become 0. The name is kept, or cleared when the flag asks for it.
    p.SetFromPart(nullptr, false);
    EXPECT_EQ(p.projectName, L"housing.top");
    EXPECT_EQ(p.deltaX, 0);
    p.SetFromPart(nullptr, true);
    EXPECT_EQ(p.projectName, L"");
}
