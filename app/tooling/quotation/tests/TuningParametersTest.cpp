// The tuning factors: defaults, comparison, copying and their XML, binary and registry forms.
#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "common/strings/MString.h"
#include "platform/win/files/Registry.h"
#include "tooling/quotation/TuningParameters.h"

namespace {

using quotationtest::kQuotationByteOrders;

// Distinct values for the fourteen factors, so that a field put in the wrong place shows.
MPQTuningParameters Numbered()
{
    // The values run 1.5, 2.5 and so on up to 14.5 for MaterialInfluence. Halves have an exact
    // binary form, so the tests that store and reload them can compare with plain equality rather
    // than a tolerance.
    MPQTuningParameters p;
    float value = 1.5f;
    for (float* f : {&p.GeneralScale, &p.Cost2DData, &p.Percentage2ndImpression, &p.PercentageAdditionalImpression,
                     &p.SurfaceInfluence, &p.PartingLineInfluence, &p.Electrodes, &p.CopperVsGraphite,
                     &p.SlidesInserts, &p.Finishing, &p.Injection, &p.Ejection, &p.Cooling, &p.MaterialInfluence}) {
        *f = value;
        value += 1.0f;
    }
    return p;
}

// The factors in the binary record's order.
std::vector<float> RecordOrder(const MPQTuningParameters& p)
{
    // MaterialInfluence is tenth here but last in Numbered, so a numbered object gives 9.5, 14.5,
    // 10.5 around that place. A record that wrote the factors in Numbered's order would therefore
    // fail the comparison.
    return {p.GeneralScale,     p.Cost2DData,    p.Percentage2ndImpression, p.PercentageAdditionalImpression,
            p.SurfaceInfluence, p.PartingLineInfluence, p.Electrodes, p.CopperVsGraphite,
            p.SlidesInserts,    p.MaterialInfluence,    p.Finishing,  p.Injection,
            p.Ejection,         p.Cooling};
}

std::vector<std::pair<std::string, std::string>> Elements(const std::string& xml)
{
    std::vector<std::pair<std::string, std::string>> found;
    // The back reference makes the closing tag repeat the opening one, and the text between may
    // hold no further tag. So just the innermost elements are found, and the wrappers around them
    // are skipped.
    const std::regex element("<([A-Za-z0-9]+)>([^<]*)</\\1>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it)
        found.emplace_back((*it)[1].str(), (*it)[2].str());
    return found;
}

} // namespace

TEST(TuningParameters, ANewObjectWritesTheDefaultsInTheWriteOrder)
{
    quotationtest::XmlFile file;
    ASSERT_TRUE(file.Write(MPQTuningParameters()));
    // The XML order is not the binary one: SurfaceInfluence comes second here, and Cost2DData
    // sixth. The list has to stay separate from RecordOrder.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"GeneralScale", "100.00000"},      {"SurfaceInfluence", "100.00000"},
        {"Percentage2ndImpression", "30.000000"}, {"PercentageAdditionalImpression", "10.000000"},
        {"PartingLineInfluence", "40.000000"}, {"Cost2DData", "40.000000"},
        {"Electrodes", "100.00000"},        {"CopperVsGraphite", "70.000000"},
        {"SlidesInserts", "100.00000"},     {"Finishing", "100.00000"},
        {"Injection", "100.00000"},         {"Ejection", "100.00000"},
        {"Cooling", "100.00000"},           {"MaterialInfluence", "100.00000"}};
    const auto written = Elements(file.Text());
    // The size is asserted, not expected, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(written.size(), expected.size()) << file.Text();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(written[i].first, expected[i].first);
        // Precision 8 in the general form: the trailing blank of the value writer may follow.
        EXPECT_EQ(written[i].second.substr(0, expected[i].second.size()), expected[i].second) << written[i].first;
    }
}

TEST(TuningParameters, XmlRoundTripKeepsTheFactorsAndLeavesOthersToTheDerived)
{
    quotationtest::XmlFile file;
    const MPQTuningParameters written = Numbered();
    ASSERT_TRUE(file.Write(written));
    MPQTuningParameters read;
    file.Read(read);
    EXPECT_EQ(RecordOrder(read), RecordOrder(written));

    // The element starts from the defaults; an empty child is not taken (it would read as
    // 0), an unknown one is not handled here.
    file.SetText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quotation><Item>"
                 "<Cooling></Cooling><Unknown>5</Unknown><Ejection>12.5</Ejection></Item></Quotation>");
    // The object starts from the numbered values so that the reset shows: Cooling goes from 13.5
    // to 100 and GeneralScale from 1.5 to 100, though the text gives neither a value.
    MPQTuningParameters partial = Numbered();
    file.Read(partial);
    EXPECT_FLOAT_EQ(partial.Cooling, 100.0f);
    EXPECT_FLOAT_EQ(partial.GeneralScale, 100.0f);
    EXPECT_FLOAT_EQ(partial.Ejection, 12.5f);
}

TEST(TuningParameters, BinaryRecordHasTheFieldsInOrderUnderBothByteOrders)
{
    for (const unsigned char order : kQuotationByteOrders) {
        SCOPED_TRACE(int(order));
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        file.SET_FILESWAP(order);
        const MPQTuningParameters written = Numbered();
        ASSERT_TRUE(written.WriteBinary(file));
        // Fourteen floats of four bytes make 56 bytes, with no header or version number in front.
        // That is why ReadBinary has to be told the version.
        EXPECT_EQ(file.SIZE(), 14 * 4);

        quotationtest::Reopen(file, order);
        // Reading the floats without the class checks the layout itself. A write and a read that
        // shared the same wrong order would still pass the round trip further down.
        std::vector<float> raw(14);
        ASSERT_EQ(file.READ(raw.data(), 14), 14u);
        EXPECT_EQ(raw, RecordOrder(written));

        quotationtest::Reopen(file, order);
        MPQTuningParameters read;
        ASSERT_TRUE(read.ReadBinary(file, 1));
        EXPECT_EQ(RecordOrder(read), RecordOrder(written));
        EXPECT_TRUE(read.IsEqual(written));

        // Version 0 reads ten fields; the last four keep their values.
        quotationtest::Reopen(file, order);
        // A new object is needed here, since one that had already read version 1 would hold the
        // numbered values and hide a field read too many.
        MPQTuningParameters old;
        ASSERT_TRUE(old.ReadBinary(file, 0));
        // MaterialInfluence is the tenth and last field of the old form, so 14.5 arrives.
        // Finishing, Injection, Ejection and Cooling follow it in the record and stay at 100, with
        // the position left at byte 40.
        EXPECT_FLOAT_EQ(old.MaterialInfluence, written.MaterialInfluence);
        for (float f : {old.Finishing, old.Injection, old.Ejection, old.Cooling})
            EXPECT_FLOAT_EQ(f, 100.0f);
        EXPECT_EQ(file.TELL(), 10 * 4);
    }
}

TEST(TuningParameters, ATruncatedRecordFailsKeepingWhatWasRead)
{
    unsigned char bytes[12] = {};
    // Three floats fill the 12 bytes, so reading the fourth field, PercentageAdditionalImpression,
    // is what fails. The fields before it have been stored by then, and ReadBinary does not take
    // them back.
    const float values[3] = {7.0f, 8.0f, 9.0f};
    std::memcpy(bytes, values, sizeof bytes);
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_READ(int32_t(sizeof bytes), bytes));
    MPQTuningParameters read;
    EXPECT_FALSE(read.ReadBinary(file, 1));
    EXPECT_FLOAT_EQ(read.GeneralScale, 7.0f);
    EXPECT_FLOAT_EQ(read.Percentage2ndImpression, 9.0f);
    EXPECT_FLOAT_EQ(read.PercentageAdditionalImpression, 10.0f) << "not read, still the default";
}

TEST(TuningParameters, EqualityIsRelativeAndCoversEveryFactor)
{
    // 100 against 100.005 is a relative difference of 0.00005 and passes, while 100.02 is 0.0002
    // and does not, so the limit lies between the two. The zero pair covers a base of nothing to
    // divide by, and the last pair equal sizes with opposite signs.
    struct Case {
        float a, b;
        bool equal;
    } const cases[] = {{100.0f, 100.005f, true}, {100.0f, 100.02f, false}, {0.0f, 0.0f, true}, {-5.0f, 5.0f, false}};
    for (const Case& c : cases) {
        MPQTuningParameters x, y;
        // Cooling is changed alone first, with GeneralScale still equal in both objects, so a
        // comparison that stopped early would be caught.
        x.Cooling = c.a; // the last factor compared
        y.Cooling = c.b;
        EXPECT_EQ(x.IsEqual(y), c.equal) << c.a << " " << c.b;
        x.GeneralScale = c.a;
        y.GeneralScale = c.b;
        EXPECT_EQ(x.IsEqual(y), c.equal) << c.a << " " << c.b;
    }
    // Constants play no part.
    MPQTuningParameters x, y;
    y.blockMargin = 4.0f;
    EXPECT_TRUE(x.IsEqual(y));
}

TEST(TuningParameters, AssignTakesTheFactorsOnlyWhileCopiesTakeEverything)
{
    MPQTuningParameters source = Numbered();
    source.blockMargin = 3.0f;
    source.areaFactorOff = false;
    source.partHoursOffset = 1.0f;

    MPQTuningParameters target;
    target.Assign(source);
    EXPECT_EQ(RecordOrder(target), RecordOrder(source));
    // The source holds 3, false and 1 for these constants. The target still showing 0, true and 15
    // proves that Assign left them at their defaults.
    EXPECT_FLOAT_EQ(target.blockMargin, 0.0f);
    EXPECT_TRUE(target.areaFactorOff);
    EXPECT_FLOAT_EQ(target.partHoursOffset, 15.0f);
    // Assigning an object to itself has to leave its factors as they were.
    target.Assign(target);
    EXPECT_EQ(RecordOrder(target), RecordOrder(source));

    const MPQTuningParameters copy(source);
    EXPECT_FLOAT_EQ(copy.blockMargin, 3.0f);
    EXPECT_FALSE(copy.areaFactorOff);
    EXPECT_FLOAT_EQ(copy.partHoursOffset, 1.0f);
}

TEST(TuningParameters, RegistryFormIsFixedTextAndStopsAtAMissingValue)
{
    quotationtest::PrivateRegistry registry;
    const wchar_t* key = L"SOFTWARE\\Harrowgrove\\Tests\\Tuning";
    MPQTuningParameters written = Numbered();
    // A value below one checks the digit before the point in the stored text. 0.25 is exact in
    // binary, so it also survives the six decimals and the exact comparison below.
    written.Cooling = 0.25f;
    ASSERT_TRUE(written.WriteRegistry(HKEY_CURRENT_USER, key));
    MString text;
    ASSERT_TRUE(text.LOAD_REG_STRING(HKEY_CURRENT_USER, key, L"General scaling factor"));
    EXPECT_EQ(std::wstring(text.C_STR()), L"1.500000");
    ASSERT_TRUE(text.LOAD_REG_STRING(HKEY_CURRENT_USER, key, L"Cooling / heating factor"));
    EXPECT_EQ(std::wstring(text.C_STR()), L"0.250000");

    MPQTuningParameters read;
    ASSERT_TRUE(read.ReadRegistry(HKEY_CURRENT_USER, key));
    EXPECT_EQ(RecordOrder(read), RecordOrder(written));

    // Leading numbers only, 0 when there is none.
    MString(L"  42.5 percent").SAVE_REG_STRING(HKEY_CURRENT_USER, key, L"Absence of 3D data");
    // Text without a number does not make the read fail: ReadRegistry still returns true and
    // stores 0, neither the earlier 3.5 nor the default of 30.
    MString(L"none").SAVE_REG_STRING(HKEY_CURRENT_USER, key, L"Second impression");
    ASSERT_TRUE(read.ReadRegistry(HKEY_CURRENT_USER, key));
    EXPECT_FLOAT_EQ(read.Cost2DData, 42.5f);
    EXPECT_FLOAT_EQ(read.Percentage2ndImpression, 0.0f);

    HKEY handle = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
    // Deleting one value in the middle separates what is read before it from what comes after it.
    ASSERT_EQ(RegDeleteValueW(handle, L"Electrodes factor"), ERROR_SUCCESS);
    RegCloseKey(handle);
    MPQTuningParameters partial;
    EXPECT_FALSE(partial.ReadRegistry(HKEY_CURRENT_USER, key));
    EXPECT_FLOAT_EQ(partial.GeneralScale, written.GeneralScale);
    EXPECT_FLOAT_EQ(partial.PartingLineInfluence, written.PartingLineInfluence);
    EXPECT_FLOAT_EQ(partial.Electrodes, 100.0f);
    // The CopperVsGraphite value is still in the registry as 8.5, so the default of 70 shows that
    // reading stops at the gap instead of skipping it.
    EXPECT_FLOAT_EQ(partial.CopperVsGraphite, 70.0f);
}
