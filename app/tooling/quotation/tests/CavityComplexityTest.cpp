// The cavity complexity and the cavity record of the quotation file.
#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "WorkedQuotation.h"
#include "tooling/quotation/CavityParameters.h"
#include "tooling/quotation/PartMeasures.h"
#include "tooling/quotation/TuningParameters.h"

namespace {

using quotationtest::kQuotationByteOrders;

// Reads the integer at the current position and moves past it, so successive calls walk through
// the record. A short read fails the check and the test carries on.
int32_t CavityRecordInt(MFileMemory& file)
{
    int32_t v = 0;
    EXPECT_EQ(file.READ(&v, 1), 1u);
    return v;
}

} // namespace

// Each case changes one aspect of an all-zero cavity and part, so the distance from 6.5 is the
// effect of that rule alone. A drafted part loses the 0.5 for not being drafted and gives 6.0;
// ribs of class 3 count 6 instead of 1 and give 11.5.
TEST(CavityComplexity, EachRuleOnItsOwn)
{
    const MPQTuningParameters technology;
    // 0 (geometry) + 1 (flat plane) + 2 (no shut-offs) + 1 (no ribs) + 2 (tolerance base)
    // + 0.5 (not drafted) = 6.5.
    struct Case {
        const char* what;
        void (*change)(CPricoraCavityParameters&, CPricoraStlParameters&);
        // For a geometry of 21 the figure is 6.5 + (20 + 1/3) / 2.1, about 16.1825; for 1000 the
        // added part comes close to 10 without reaching it.
        float expected;
    } cases[] = {
        {"all zero", [](CPricoraCavityParameters&, CPricoraStlParameters&) {}, 6.5f},
        // Below 21 / 2.1 = 10 however large: (20 + S(1000)) / 2.1.
        {"geometry saturates",
         [](CPricoraCavityParameters& c, CPricoraStlParameters&) { c.geometricComplexity = 1000; }, 16.4990311f},
        {"geometry just past 20",
         [](CPricoraCavityParameters& c, CPricoraStlParameters&) { c.geometricComplexity = 21; }, 16.1825409f},
        {"ribs class 1 without width",
         [](CPricoraCavityParameters& c, CPricoraStlParameters&) {
             // A height without a width must not upset the result: the ribs count 3 instead of 1,
             // which gives 8.5.
             c.ribsCategory = 1;
             c.ribsWidth = 0;
             c.ribsHeight = 50000;
         },
         8.5f},
        {"ribs class 3", [](CPricoraCavityParameters& c, CPricoraStlParameters&) { c.ribsCategory = 3; }, 11.5f},
        {"ribs class beyond the list", [](CPricoraCavityParameters& c, CPricoraStlParameters&) { c.ribsCategory = 7; },
         5.5f},
        {"only 2D data counts as quality 2",
         [](CPricoraCavityParameters&, CPricoraStlParameters& p) {
             // The quality is set to 1, which alone would add 0.25 as in the next case. With this
             // data choice it adds 0.5, as quality 2 does, and gives 7.0.
             p.dataChoice = 1;
             p.dataQuality = 1;
         },
         7.0f},
        {"quality 1", [](CPricoraCavityParameters&, CPricoraStlParameters& p) { p.dataQuality = 1; }, 6.75f},
        {"drafted", [](CPricoraCavityParameters&, CPricoraStlParameters& p) { p.partAlreadyDrafted = true; }, 6.0f},
        {"other parting plane", [](CPricoraCavityParameters& c, CPricoraStlParameters&) { c.partingPlane = 3; }, 11.5f},
        {"tolerance and surfaces",
         [](CPricoraCavityParameters& c, CPricoraStlParameters&) {
             // The tolerance class and the two surfaces together lift the base by 4.
             c.tolerances = 2;
             c.surfaceUpper = 3;
             c.surfaceLower = 1;
         },
         10.5f},
        // Without extents the height to diagonal ratio is undefined; it counts as 0.
        {"curved plane without a part", [](CPricoraCavityParameters& c, CPricoraStlParameters&) { c.partingPlane = 2; },
         9.5f},
    };
    for (const Case& c : cases) {
        // Fresh objects for each case, so no change carries over into the next.
        CPricoraCavityParameters cavity;
        CPricoraStlParameters part;
        c.change(cavity, part);
        EXPECT_FLOAT_EQ(quotation::GetCavityComplexity(technology, part, cavity), c.expected) << c.what;
    }
}

TEST(CavityComplexity, AFullCavityAgreesWithTheWorkedFigure)
{
    // Worked out from the rules with single-precision steps, outside the program.
    CPricoraCavityParameters cavity;
    CPricoraStlParameters part;
    quotationtest::SetUpWorkedCavity(part, cavity);
    // EXPECT_FLOAT_EQ allows four units in the last place, here less than 0.00001. Doing the steps
    // in another order or in double precision can be enough to miss it.
    EXPECT_FLOAT_EQ(quotation::GetCavityComplexity(MPQTuningParameters(), part, cavity), 26.2964592f);
}

// Checks the layout at chosen positions as well as the round trip, because a writer and a reader
// with the same wrong order would still agree with each other.
TEST(CavityRecord, WritesFortyOneItemsAndReadsThemBack)
{
    CPricoraCavityParameters cavity;
    uint32_t n = 1;
    // Gives every count its own number: slides 1 to 9, graphite 10 to 18, copper 19 to 27. Two
    // fields exchanged on the way would therefore show.
    for (auto* group : {&cavity.slides, &cavity.graphite, &cavity.copper})
        for (auto& row : *group)
            for (uint32_t& count : row)
                count = n++;
    cavity.angledShutOffs = 40;
    cavity.freeformShutOffs = 41;
    cavity.horizontalShutOffs = 42;
    cavity.geometricComplexity = 43;
    cavity.ribsCategory = 2;
    cavity.partingPlane = 3;
    cavity.surfaceUpper = 4;
    cavity.surfaceLower = 5;
    cavity.tolerances = 1;
    cavity.cavityFlag = false;
    cavity.ribsHeight = 12345;
    cavity.ribsWidth = 678;
    for (unsigned char order : kQuotationByteOrders) {
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        file.SET_FILESWAP(order);
        ASSERT_TRUE(cavity.WriteRecord(file));
        // 40 integers of four bytes and one byte for the flag, 161 bytes in all.
        EXPECT_EQ(file.SIZE(), 40 * 4 + 1);
        quotationtest::Reopen(file, order);
        EXPECT_EQ(CavityRecordInt(file), 10) << "large simple graphite first";
        // Skips 21 integers: nine graphite counts, nine copper counts and the three shut-offs. Two
        // zeros follow, then the geometry value.
        file.SEEK(21 * 4, 0);
        EXPECT_EQ(CavityRecordInt(file), 0);
        EXPECT_EQ(CavityRecordInt(file), 0);
        EXPECT_EQ(CavityRecordInt(file), 43);
        EXPECT_EQ(CavityRecordInt(file), 1) << "small simple slide";
        // The slides are stored with the size changing fastest: slides[0][0], which is 1, is
        // followed by slides[1][0], which is 4, and not by slides[0][1], which is 2.
        EXPECT_EQ(CavityRecordInt(file), 4) << "small normal slide";
        file.SEEK(0, 0);
        CPricoraCavityParameters read;
        ASSERT_TRUE(read.ReadRecord(file));
        EXPECT_TRUE(read == cavity);

        // Two bytes are left, less than the first integer of a record.
        file.SEEK(file.SIZE() - 2, 0);
        EXPECT_FALSE(read.ReadRecord(file)) << "short record";
    }
}

TEST(CavityRecord, OldRecordsFillTheirFieldsAndZeroTheRest)
{
    // The integers in file order: three graphite counts, three shut-offs, two values of 99 that
    // must not turn up in the fields checked, the geometry, four slide counts, then rib class,
    // parting plane, surface and tolerance.
    const int32_t values[] = {1, 2, 3, 4, 5, 6, 99, 99, 7, 8, 9, 10, 11, 2, 1, 3, 4};
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
    for (int32_t v : values)
        file.WRITE(&v, 1);
    // The flag is a single byte between integers, so the rib sizes after it are not aligned to
    // four bytes.
    const unsigned char flag = 1;
    file.WRITE(&flag, 1);
    // The width comes before the height in old records.
    const int32_t ribs[] = {500, 700};
    file.WRITE(ribs, 2);
    quotationtest::Reopen(file, MSwap::MACHINE_ORDER);

    CPricoraCavityParameters read;
    // An old record has no value for these two fields. Filling them first proves that reading sets
    // them to 0 and does not just leave them alone.
    read.copper[0][0] = 77;
    read.slides[2][2] = 77;
    ASSERT_TRUE(read.ReadRecordOld(file));
    EXPECT_EQ(read.graphite[1][0], 1u);
    EXPECT_EQ(read.graphite[1][2], 3u);
    EXPECT_EQ(read.graphite[0][0], 0u);
    EXPECT_EQ(read.copper[0][0], 0u) << "no copper in old files";
    EXPECT_EQ(read.angledShutOffs, 4u);
    EXPECT_EQ(read.horizontalShutOffs, 6u);
    EXPECT_EQ(read.geometricComplexity, 7u);
    // The four slide counts run backwards, from slides[1][2] = 8 to slides[0][0] = 11.
    EXPECT_EQ(read.slides[1][2], 8u);
    EXPECT_EQ(read.slides[1][0], 9u);
    EXPECT_EQ(read.slides[0][2], 10u);
    EXPECT_EQ(read.slides[0][0], 11u);
    EXPECT_EQ(read.slides[2][2], 0u);
    EXPECT_EQ(read.ribsCategory, 2u);
    EXPECT_EQ(read.partingPlane, 1u);
    EXPECT_EQ(read.surfaceUpper, 3u);
    EXPECT_EQ(read.surfaceLower, 3u) << "one surface value for both";
    EXPECT_EQ(read.tolerances, 4u);
    EXPECT_TRUE(read.cavityFlag);
    EXPECT_EQ(read.ribsWidth, 500);
    EXPECT_EQ(read.ribsHeight, 700);
}
