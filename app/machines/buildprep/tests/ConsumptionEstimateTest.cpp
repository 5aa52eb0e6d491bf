// The estimation processor's XML file read into the figures the reports show.
#include <gtest/gtest.h>

#include <fstream>

#include "machines/buildprep/printqueue/ConsumptionEstimate.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Paths.h"

namespace {

using printqueue::PrintConsumptionEstimation;

class ConsumptionEstimateTest : public ::testing::Test {
protected:
    // Each call starts from a fresh record, so a field the file doesn't mention keeps the value
    // the type gives it. Successive calls in one test write to the same path, and opening the
    // stream truncates what the previous call left.
    PrintConsumptionEstimation Read(const std::string& xml)
    {
        const std::wstring path = temp.WFile("estimate.xml");
        // The stream is a temporary that closes at the end of this statement. The text is
        // therefore flushed to disk before the reader opens the file; a named stream would still
        // hold it in its buffer.
        std::ofstream(hvn::win::ToFsPath(path)) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << xml;
        PrintConsumptionEstimation e;
        printqueue::ReadPrintConsumptionEstimation(e, path);
        return e;
    }
    testsupport::TempFolder temp{"corvan-estimate-"};
};

TEST_F(ConsumptionEstimateTest, ValuesAreTakenWhereTheyBelong)
{
    // The input repeats element names at different depths. A Name also sits inside Density and
    // must not replace "Clear", and ConsumptionInMg appears under two resins, under the root and
    // under SupportResin, each with its own number.
    const PrintConsumptionEstimation e = Read(
        "<PlatformConsumptionEstimates>"
        "<Resin><MaterialInfo><Name>Clear</Name><IsDigital>yes</IsDigital><Density><Name>x</Name></Density>"
        "<RGBColor><Red>0.5</Red><Green>0.25</Green><Blue>1</Blue></RGBColor></MaterialInfo>"
        "<ConsumptionInMg>1500</ConsumptionInMg></Resin>"
        "<Resin/>"
        "<Resin><MaterialInfo><Name>Grey</Name></MaterialInfo><ConsumptionInMg>20</ConsumptionInMg></Resin>"
        "<ConsumptionInMg>999</ConsumptionInMg>"
        "<SupportResin><ConsumptionInMg>250.5</ConsumptionInMg></SupportResin>"
        "<BuildTimeInSeconds>3725</BuildTimeInSeconds>"
        "</PlatformConsumptionEstimates>");
    // The empty Resin element counts as an entry, which makes three. The check has to stop the
    // test, because the lines below index the vector.
    ASSERT_EQ(e.resins.size(), 3u);
    EXPECT_EQ(e.resins[0].name, L"Clear");
    EXPECT_TRUE(e.resins[0].isDigital);
    EXPECT_FLOAT_EQ(e.resins[0].red, 0.5f);
    EXPECT_FLOAT_EQ(e.resins[0].green, 0.25f);
    EXPECT_FLOAT_EQ(e.resins[0].blue, 1.0f);
    EXPECT_FLOAT_EQ(e.resins[0].consumptionInMg, 1500.0f);
    EXPECT_EQ(e.resins[1].name, L""); // an entry without children keeps its start values
    EXPECT_FLOAT_EQ(e.resins[1].consumptionInMg, 0.0f);
    EXPECT_EQ(e.resins[2].name, L"Grey");
    EXPECT_FLOAT_EQ(e.resins[2].consumptionInMg, 20.0f);
    EXPECT_FLOAT_EQ(e.supportConsumptionInMg, 250.5f); // not the stray one under the root
    EXPECT_EQ(e.buildTimeInSeconds, 3725);
    EXPECT_TRUE(e.error.empty());

    const PrintConsumptionEstimation failed =
        Read("<PlatformConsumptionEstimates><Error>Platform too full</Error></PlatformConsumptionEstimates>");
    EXPECT_EQ(failed.error, L"Platform too full");
    // Another root yields nothing.
    const PrintConsumptionEstimation other =
        Read("<ConsumptionEstimates><Resin><ConsumptionInMg>5</ConsumptionInMg></Resin></ConsumptionEstimates>");
    EXPECT_TRUE(other.resins.empty());
}

} // namespace
