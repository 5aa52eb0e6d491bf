/*
 * Checks the build time parameters, the self-learning plateau records and the cost fragments:
 * their defaults, their XML form and the values computed from them. Blocks are written with
 * WriteMachineBlock and read back with ReadMachineBlock, then compared as whole objects, field by
 * field or by tag. Several results depend on shared state, namely the internal unit scale, the
 * display unit and the resource text provider. The tests change it through scoped objects, which
 * must exist before the values under test are built or computed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "machines/process/BuildTimeParameters.h"
#include "machines/process/MCostFragments.h"
#include "MachineXmlSupport.h"

namespace {

using machinetest::ReadMachineBlock;
using machinetest::TopTags;
using machinetest::WriteMachineBlock;
using machinetest::Xml;
using machinetest::Tags;

// Inch display (and the inch conversion factor) for the scope's life.
class InchDisplay {
public:
    InchDisplay() { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH); }
    // Goes back to millimetres, not to the unit found on entry, so scopes must not be nested: the
    // inner one would end the inch display of the outer.
    ~InchDisplay() { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }
    // A copy would switch back to millimetres when destroyed, while the first object is still in
    // scope.
    InchDisplay(const InchDisplay&) = delete;
    InchDisplay& operator=(const InchDisplay&) = delete;
};

BUILD_TIME_PARAMETERS ChangedBuildTime()
{
    BUILD_TIME_PARAMETERS b;
    MACHINE_EN_RESIN_PARAMETERS& m = b.machineAndResin;
    m.Ec = 1, m.Dp = 2, m.LaserPower = 3, m.AskLaserPowerDuringEstimation = false, m.LaserDiameter = 4.5f;
    // 1e-9 needs an exponent or many decimals in the text; with six fixed decimals it would come
    // back as 0.
    m.RecoatTimeNoSweep = 5, m.RecoatTimeOneSweep = 6, m.RecoatTimeThreeSweeps = 1e-9f;
    PART_PARAMETERS& p = b.part;
    p.BorderScanSpeed = 7, p.HatchScanSpeed = 8, p.BorderOC = 9, p.HatchOC = -10, p.HatchDistance = 11;
    p.LayerThickness = 12, p.RecoatTime = 13;
    b.support.HatchOC = 0.5f;
    b.support.LayerThickness = 14;
    RECOAT_PARAMETERS& r = b.recoat;
    // 65535 is the top of the unsigned 16-bit range and 0 the bottom; a signed 16-bit conversion
    // would lose the first.
    r.NumberOfSweepsRange1 = 3, r.NumberOfSweepsRange2 = 65535, r.NumberOfSweepsRange3 = 0;
    r.EndRange1 = 1, r.EndRange2 = 2, r.EndRange3 = 3.25f;
    b.SupportHeight = 6.5f;
    return b;
}

PLATEAU_DATA Plateau(double seed)
{
    PLATEAU_DATA p;
    // The angle brackets and the ampersand have to be escaped in XML for the name to survive.
    p.Filename = L"build " + std::to_wstring(int(seed)) + L" <a&b>";
    // Each of the 17 numbers gets a value of its own, a third apart, so a swapped pair of fields
    // shows. From seed 10, Volume is about 10.33, Height 11.67 and DeltaZ 13.33.
    double* values[] = {&p.Volume,        &p.SupportVolume, &p.MantleSurface, &p.XYSurface, &p.Height,
                        &p.LaserPower,    &p.RealTime,      &p.DeltaX,        &p.DeltaY,    &p.DeltaZ,
                        &p.NumberOfStls,  &p.XMinimum,      &p.YMinimum,      &p.ZMinimum,  &p.EstimatedTime,
                        &p.AbsoluteError, &p.RelativeError};
    // Most of the resulting thirds have no exact decimal form, so exact equality after a round
    // trip needs text with enough digits.
    double v = seed;
    for (double* value : values)
        *value = (v += 1.0 / 3.0);
    return p;
}

// Volume runs from 1 to count and is the only field given, so the other fields show what a new
// record holds. A count of 0 gives an empty list.
std::string PlateauElements(int count)
{
    std::string body = "<PlateauDataList>";
    for (int i = 0; i < count; ++i)
        body += "<PlateauData><Volume>" + std::to_string(i + 1) + "</Volume></PlateauData>";
    return body + "</PlateauDataList>";
}

MCostFragment Fragment(const wchar_t* name, int32_t dependency, float cost)
{
    MCostFragment f;
    f.Name = name;
    f.Dependency = dependency;
    f.UnitCost = cost;
    return f;
}

} // namespace

TEST(BuildTimeParameters, ChangedSetRoundTripsIntoOtherValues)
{
    Xml xml;
    const BUILD_TIME_PARAMETERS changed = ChangedBuildTime();
    BUILD_TIME_PARAMETERS read;
    read.support.RecoatTime = 1;
    const std::string body = machinetest::ExpectRoundTrip(
        xml, "BuildTimeParameters", changed, read,
        {"MachineAndResinParameters", "PartParameters", "SupportParameters", "SupportHeight", "RecoatParameters"});
    // The sweeps and the end of a range are written as a pair, range by range.
    EXPECT_EQ(TopTags(WriteMachineBlock(xml, changed.recoat)),
              (Tags{"NumberOfSweepsRange1", "EndRange1", "NumberOfSweepsRange2", "EndRange2", "NumberOfSweepsRange3",
                    "EndRange3"}));
    // Loads the full set first, so that the partial element after it has values to leave alone.
    ReadMachineBlock(xml, "BuildTimeParameters", body, read);

    // No reset: what the element lacks keeps its value; the two scan sets stay apart.
    ReadMachineBlock(xml, "BuildTimeParameters", "<SupportParameters><HatchOC>2</HatchOC></SupportParameters>", read);
    EXPECT_EQ(read.SupportHeight, 6.5f);
    EXPECT_EQ(read.support.HatchOC, 2.0f);
    EXPECT_EQ(read.support.LayerThickness, 2500.0f);
    // The part set also has a HatchOC, -10 here; the 2 read for the support set must not reach it.
    EXPECT_TRUE(read.part == changed.part);
    // A new set has 0 here, so the 6.5 above was kept and not filled in from a default.
    EXPECT_EQ(BUILD_TIME_PARAMETERS().SupportHeight, 0.0f);
}

TEST(BuildTimeParameters, DefaultsFollowTheScale)
{
    struct Case {
        double scale;
        float diameter, borderOC, hatchOC, distance, layer, end1, end3;
    };
    // The lengths are fixed in millimetres and multiplied by the scale: a layer of 0.25 mm is 2500
    // at 10000 and 250 at 1000. The end of range 3 is 1000 mm, which gives 1e7 and 1e6.
    const Case cases[] = {
        {10000, 2000, 300, -200, 40000, 2500, 100000, 1e7f},
        {1000, 200, 30, -20, 4000, 250, 10000, 1e6f},
    };
    for (const Case& c : cases) {
        machinetest::Scale scale(c.scale);
        // Built while scale is in effect, since the defaults are computed on construction.
        const BUILD_TIME_PARAMETERS b;
        EXPECT_EQ(b.machineAndResin.LaserDiameter, c.diameter) << c.scale;
        EXPECT_EQ(b.part.BorderOC, c.borderOC) << c.scale;
        EXPECT_EQ(b.support.HatchOC, c.hatchOC) << c.scale;
        EXPECT_EQ(b.part.HatchDistance, c.distance) << c.scale;
        EXPECT_EQ(b.part.LayerThickness, c.layer) << c.scale;
        EXPECT_EQ(b.recoat.EndRange1, c.end1) << c.scale;
        EXPECT_EQ(b.recoat.EndRange3, c.end3) << c.scale;
    }
    const BUILD_TIME_PARAMETERS b;
    EXPECT_EQ(b.machineAndResin.Ec, 0.095f);
    EXPECT_EQ(b.machineAndResin.Dp, 0.1651f);
    EXPECT_EQ(b.part.BorderScanSpeed, 500.0f);
    EXPECT_EQ(b.recoat.NumberOfSweepsRange1, 0);
    EXPECT_EQ(b.recoat.NumberOfSweepsRange2, 1);
    // A scale counted in inches takes a hundredth of an inch.
    InchDisplay inch;
    // 0.254 mm at 10000 units per millimetre is 2540, against 2500 with the millimetre display.
    EXPECT_EQ(PART_PARAMETERS().LayerThickness, 2540.0f);
}

// The speed falls by a factor e for every 0.1651 of extra depth, the default Dp: 500.20 at a depth
// of 0.2 becomes about 184.0 at 0.3651.
TEST(BuildTimeParameters, ScanSpeedOfTheWorkingCurve)
{
    const BUILD_TIME_PARAMETERS b;
    EXPECT_NEAR(b.ComputeScanSpeed(0.2f), 500.20, 0.005);
    // Deeper cures draw slower, by the penetration depth.
    EXPECT_NEAR(b.ComputeScanSpeed(0.2f + 0.1651f) * std::exp(1.0), b.ComputeScanSpeed(0.2f), 0.01);
    // A new set is built at this scale, because b was built under the earlier one. The speed must
    // not change, so the depth of 0.2 is in millimetres and not in internal units.
    machinetest::Scale scale(1000);
    EXPECT_NEAR(BUILD_TIME_PARAMETERS().ComputeScanSpeed(0.2f), 500.20, 0.005);
}

TEST(SelfLearningParameters, RegressionColumns)
{
    SELF_LEARNING_PARAMETERS s;
    EXPECT_EQ(s.CountRegressionColumns(), 5);
    // These nine flags add one column apiece: with all of them off the count is 0, with all on it
    // is 9.
    bool* flags[] = {&s.FixedTimeUse,     &s.VolumeUse, &s.ProjectAreaUse, &s.ZProjectAreaUse, &s.SurfaceUse,
                     &s.SupportVolumeUse, &s.DeltaXUse, &s.DeltaYUse,      &s.DeltaZUse};
    for (bool* flag : flags)
        *flag = false;
    // Both of these are on but add no column, so the count stays 0.
    s.ZMinimumUse = true;
    s.VolumeLaser = true;
    EXPECT_EQ(s.CountRegressionColumns(), 0);
    for (bool* flag : flags)
        *flag = true;
    EXPECT_EQ(s.CountRegressionColumns(), 9);
}

TEST(SelfLearningParameters, PlateausReplaceTheListAndRoundTrip)
{
    Xml xml;
    SELF_LEARNING_PARAMETERS s;
    for (int i = 0; i < 5; ++i)
        s.plateaus.push_back(Plateau(i));
    // 0 differs from the default of 1, so the value after reading tells a reset from a kept one.
    s.LaserBased = 0;
    ReadMachineBlock(xml, "SelfLearningParameters", PlateauElements(3), s);
    ASSERT_EQ(s.plateaus.size(), 3u);
    EXPECT_EQ(s.plateaus.back().Volume, 3);
    // The elements hold only a Volume. The old third entry, Plateau(2), had a LaserPower of 4, so
    // the 1 comes from a new record and not from the one it replaced.
    EXPECT_EQ(s.plateaus.back().LaserPower, 1);
    // The element lacks LaserBased, yet it is back at 1: this block is reset on reading, while
    // SupportHeight in the build time parameters is kept when its element is absent.
    EXPECT_EQ(s.LaserBased, 1);

    // Outside the list a record is skipped with its content.
    ReadMachineBlock(xml, "SelfLearningParameters",
                     "<PlateauData><Volume>9</Volume></PlateauData><Other><PlateauData/></Other>" + PlateauElements(1),
                     s);
    // Only the record inside PlateauDataList is taken. The Volume of 9 beside the list and the
    // record nested in Other are passed over, and the three records read earlier are gone.
    ASSERT_EQ(s.plateaus.size(), 1u);
    EXPECT_EQ(s.plateaus.front().Volume, 1);

    SELF_LEARNING_PARAMETERS changed;
    changed.plateaus = {Plateau(1), Plateau(20)};
    changed.DeltaZLaser = true;
    changed.FixedTimeUse = true;
    changed.LaserBased = 2;
    // Starts false, so a true afterwards was set by the write.
    bool ok = false;
    const std::string body = WriteMachineBlock(xml, changed, &ok);
    EXPECT_TRUE(ok);
    const Tags tags = TopTags(body);
    // LaserBased, the twenty elements from FixedTimeUse to DeltaZLaser, and the list.
    ASSERT_EQ(tags.size(), 22u);
    EXPECT_EQ(tags.front(), "LaserBased");
    EXPECT_EQ(tags[1], "FixedTimeUse");
    EXPECT_EQ(tags[20], "DeltaZLaser");
    EXPECT_EQ(tags.back(), "PlateauDataList");
    // The file name and the 17 numbers of a plateau.
    EXPECT_EQ(TopTags(WriteMachineBlock(xml, changed.plateaus.front())).size(), 18u);
    ReadMachineBlock(xml, "SelfLearningParameters", body, s);
    EXPECT_TRUE(s == changed);
    // One trailing space is enough, because the name is compared exactly.
    s.plateaus.back().Filename += L" ";
    EXPECT_FALSE(s == changed);
    // Restores equality first, so that the shorter list alone makes the difference.
    s = changed;
    s.plateaus.pop_back();
    EXPECT_FALSE(s == changed);
}

TEST(SelfLearningParameters, RowsSwapHeightAndDeltaZ)
{
    const PLATEAU_DATA p = Plateau(10);
    PlateauRow row;
    PlateauToRow(p, row);
    // Column 3 takes DeltaZ and column 8 takes Height. Column 0 is a constant 1 and column 13 the
    // product of the extents and height, for seed 10 about 12.67 * 11.67 * 13 = 1921. The order of
    // the factors matters, because the comparison is exact and rounding depends on it.
    const double expected[PlateauRow::kColumns] = {1,
                                                   p.Volume,
                                                   p.SupportVolume,
                                                   p.DeltaZ,
                                                   p.MantleSurface,
                                                   p.XYSurface,
                                                   p.DeltaX,
                                                   p.DeltaY,
                                                   p.Height,
                                                   p.XMinimum,
                                                   p.YMinimum,
                                                   p.ZMinimum,
                                                   p.NumberOfStls,
                                                   p.DeltaX * p.Height * p.DeltaY,
                                                   p.RealTime,
                                                   p.EstimatedTime,
                                                   p.AbsoluteError,
                                                   p.RelativeError,
                                                   p.LaserPower,
                                                   0};
    for (int i = 0; i < PlateauRow::kColumns; ++i)
        EXPECT_EQ(row.values[i], expected[i]) << i;
    EXPECT_EQ(row.name, p.Filename);

    // Back and forth: every column but 0 and 13 is kept, 13 is recomputed.
    PlateauRow edited = row;
    // Columns 0 and 13 are not read back, so the 5 and the -1 are lost.
    edited.values[0] = 5;
    edited.values[13] = -1;
    // Through the swap, 2 becomes DeltaZ and the 4 in column 8 becomes Height.
    edited.values[3] = 2;
    edited.values[8] = 4;
    PLATEAU_DATA back;
    RowToPlateau(edited, back);
    EXPECT_EQ(back.DeltaZ, 2);
    EXPECT_EQ(back.Height, 4);
    EXPECT_EQ(back.Filename, p.Filename);
    PlateauRow again;
    PlateauToRow(back, again);
    for (int i = 1; i < PlateauRow::kColumns; ++i)
        if (i != 13)
            EXPECT_EQ(again.values[i], edited.values[i]) << i;
    EXPECT_EQ(again.values[0], 1);
    // Recomputed from the edited height, about 12.67 * 4 * 13 = 658.7.
    EXPECT_EQ(again.values[13], p.DeltaX * 4 * p.DeltaY);
}

TEST(CostFragments, ColumnsComeFromTheInstalledProvider)
{
    ResourceTextTable texts;
    // Each id gets a text of its own, such as #684, so the checks show which id a column asked
    // for.
    for (unsigned id : {672u, 674u, 684u, 685u, 686u, 687u, 688u, 689u, 690u, 691u, 692u, 693u, 694u, 695u, 698u, 699u,
                        700u, 701u, 702u})
        texts.Set(id, L"#" + std::to_wstring(id));
    // Has to be installed before MCostFragments is built, because the constructor fetches the
    // column texts.
    ScopedResourceTextProvider provider(&texts);
    const MCostFragments set;
    ASSERT_EQ(set.columnCount, 10);
    struct Column {
        int32_t dependency;
        unsigned caption, metric, inch;
    };
    // The metric and inch ids are equal where the unit does not depend on the system, as for
    // dependency 15 with 685 twice; dependency 1 has 689 and 690.
    const Column columns[] = {{15, 684, 685, 685}, {0, 686, 687, 687}, {1, 688, 689, 690}, {2, 691, 689, 690},
                              {3, 692, 693, 694},  {6, 695, 672, 674}, {7, 698, 672, 674}, {8, 699, 672, 674},
                              {12, 700, 701, 701}, {13, 702, 689, 690}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(set.columns[i].dependency, columns[i].dependency) << i;
        EXPECT_EQ(set.columns[i].caption, L"#" + std::to_wstring(columns[i].caption)) << i;
        EXPECT_EQ(set.columns[i].metricUnit, L"#" + std::to_wstring(columns[i].metric)) << i;
        EXPECT_EQ(set.columns[i].inchUnit, L"#" + std::to_wstring(columns[i].inch)) << i;
    }
    // The slots from columnCount on stay at their default.
    EXPECT_TRUE(set.columns[10] == MCostColumn());
    EXPECT_TRUE(set.fragments.empty());
    EXPECT_TRUE(set.Currency.empty());
}

TEST(CostFragments, ReadingReplacesTheListAndRefillsTheColumns)
{
    ResourceTextTable texts;
    texts.Set(688, L"\u4F53\u7A4D");
    ScopedResourceTextProvider provider(&texts);
    Xml xml;
    MCostFragments set;
    for (int i = 0; i < 5; ++i)
        set.fragments.push_back(Fragment(L"old", 1, 1));
    set.Currency = L"EUR";
    set.columns[2].caption = L"edited";
    // Reading must undo both edits, the caption and the count.
    set.columnCount = 3;
    ReadMachineBlock(xml, "CostFragments",
                     "<CostFragmentList><CostFragment><Name>resin</Name><Dependency>Volume</Dependency><UnitCost>"
                     "1.5</UnitCost></CostFragment><CostFragment><Dependency>volume</Dependency></CostFragment>"
                     "</CostFragmentList><CostFragment><Name>outside</Name></CostFragment>",
                     set);
    // The five old entries are replaced, and the fragment that stands after the list is not taken.
    ASSERT_EQ(set.fragments.size(), 2u);
    EXPECT_TRUE(set.fragments[0] == Fragment(L"resin", 1, 1.5f));
    // The words are case-sensitive: volume is not Volume, so the fragment keeps the default
    // dependency 15. Its missing name and cost stay empty and 0.
    EXPECT_TRUE(set.fragments[1] == Fragment(L"", 15, 0));
    // No Currency element was read, so EUR is cleared rather than kept.
    EXPECT_TRUE(set.Currency.empty());
    EXPECT_FALSE(set == MCostFragments());
    EXPECT_EQ(set.columnCount, 10);
    EXPECT_EQ(set.columns[2].caption, L"\u4F53\u7A4D");
    EXPECT_EQ(set.columns[2].dependency, DependencyVolume);

    // Empty list: the currency, then an empty list.
    EXPECT_EQ(WriteMachineBlock(xml, MCostFragments()), "<Currency></Currency><CostFragmentList></CostFragmentList>");
}

TEST(CostFragments, DependencyWordsRoundTripOrFailTheWrite)
{
    Xml xml;
    struct Case {
        int32_t code;
        const char* word; // null: none, cannot be written
    };
    const Case cases[] = {
        {0, "FixedTime"},     {1, "Volume"},
        {2, "SupportVolume"}, {3, "Surface"},
        {4, "MantleSurface"}, {5, "XYSurface"},
        {6, "DeltaX"},        {7, "DeltaY"},
        {8, "DeltaZ"},        {9, nullptr},
        {10, nullptr},        {11, "ZMinimum"},
        {12, "NumberOfStls"}, {13, "VolumeOFBoundingBox"},
        {14, nullptr},        {15, "EstimatedBuildTime"},
        {16, nullptr},        {17, nullptr},
        {18, nullptr},        {-1, nullptr},
    };
    for (const Case& c : cases) {
        MCostFragments set;
        // A character outside ASCII, so the text encoding is part of the round trip.
        set.Currency = L"\u00A5";
        set.fragments.push_back(Fragment(L"f", c.code, 2.5f));
        // Starts as the opposite of the expected result, so the write has to set it either way.
        bool ok = !c.word;
        const std::string body = WriteMachineBlock(xml, set, &ok);
        EXPECT_EQ(ok, c.word != nullptr) << c.code;
        EXPECT_EQ(TopTags(body), (Tags{"Currency", "CostFragmentList"})) << c.code;
        if (!c.word) {
            // A code without a word ends its fragment after the name, with no cost written, but
            // the open elements are still closed.
            EXPECT_NE(body.find("<CostFragment><Name>f</Name></CostFragment></CostFragmentList>"), std::string::npos)
                << body;
            continue;
        }
        EXPECT_NE(body.find(std::string("<Dependency>") + c.word + "</Dependency>"), std::string::npos) << body;
        MCostFragments read;
        ReadMachineBlock(xml, "CostFragments", body, read);
        EXPECT_TRUE(read == set) << c.code;
    }
    MCostFragments a, b;
    b.Currency = L"USD";
    EXPECT_FALSE(a == b);
    b = a;
    // Column 9 is the last one counted, so a change in it makes the sets differ.
    b.columns[9].inchUnit = L"x";
    EXPECT_FALSE(a == b);
    b = a;
    // With a columnCount of 10, slot 11 is not compared.
    b.columns[11].caption = L"beyond the count";
    EXPECT_TRUE(a == b);
    b.columnCount = 12;
    EXPECT_FALSE(a == b);
}

TEST(CostFragments, QuantitiesByDependency)
{
    MCostFragments set;
    // Fragment i gets dependency i, so the index passed to GetCostQuantity is also the code under
    // test.
    for (int32_t code = 0; code <= 19; ++code)
        set.fragments.push_back(Fragment(L"", code, 1));
    struct Case {
        int32_t code;
        double metric, inch;
    };
    // Measures: volume 2e6 mm3, support 3e6 mm3, surface 500 mm2, extents 25.4, 50.8 and
    // 76.2 mm, 4 parts, box 5e6 mm3, build time 7.5.
    const double cubicInch = 25.4 * 25.4 * 25.4;
    // The metric side counts volumes in units of 1e6 mm3 and surfaces in units of 100 mm2, so 2e6
    // gives 2 and 500 gives 5. Codes 0, 12 and 15 have no length in them and are the same in both
    // systems.
    const Case cases[] = {
        {0, 1, 1},
        {1, 2, 2e6 / cubicInch},
        {2, 3, 3e6 / cubicInch},
        {3, 5, 500 / (25.4 * 25.4)},
        {4, 0, 0},
        {5, 0, 0},
        {6, 25.4, 1},
        {7, 50.8, 2},
        {8, 76.2, 3},
        {9, 0, 0},
        {10, 0, 0},
        {11, 0, 0},
        {12, 4, 4},
        {13, 5, 5e6 / cubicInch},
        {14, 0, 0},
        {15, 7.5, 7.5},
        {16, 0, 0},
        {17, 0, 0},
        {18, 0, 0},
        {19, 0, 0},
    };
    // The display unit is looked up during the call, so this lambda serves the millimetre checks
    // and, once InchDisplay exists, the inch checks.
    const auto quantity = [&](int index) {
        return GetCostQuantity(index, 2e6, 3e6, 500, 25.4, 50.8, 76.2, 4, 5e6, set, 7.5);
    };
    for (const Case& c : cases)
        EXPECT_NEAR(quantity(c.code), c.metric, 1e-9) << c.code;
    // The list has indices 0 to 19; just outside them the quantity is 0 rather than a read past
    // the list.
    EXPECT_EQ(quantity(-1), 0);
    EXPECT_EQ(quantity(20), 0);
    InchDisplay inch;
    for (const Case& c : cases)
        EXPECT_NEAR(quantity(c.code), c.inch, 1e-9) << c.code;
    // 2e6 mm3 divided by 16387.064 mm3 per cubic inch.
    EXPECT_NEAR(quantity(1), 122.05, 0.005);
}

TEST(CostFragments, DisplayNames)
{
    // Codes 9, 14 and 18 have a display name although they have no word in the XML. A code without
    // a name, such as 19 or -1, falls back to No Parameter.
    const struct {
        int32_t code;
        const wchar_t* name;
    } cases[] = {{0, L"Fixed time"},          {4, L"Z Proj. Surface"},      {9, L"XMin"},
                 {13, L"Volume Bouding Box"}, {14, L"Measured Build Time"}, {18, L"Laser Power"},
                 {19, L"No Parameter"},       {-1, L"No Parameter"}};
    // Compares the characters, not the pointers, so the spelling of a name is part of the check.
    for (const auto& c : cases)
        EXPECT_STREQ(DependencyDisplayName(c.code), c.name) << c.code;
}
