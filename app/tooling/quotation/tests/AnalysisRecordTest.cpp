// The analyses inside the quotation file: the newest layout written and read back, each
// older layout (a prefix of the newest) read, and damaged records refused with the text of
// the group that failed.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "common/MUserUnit.h"
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"
#include "tooling/quotation/analysis/PricoraViews.h"
#include "tooling/quotation/analysis/UndercutAnalysis.h"
#include "tooling/quotation/records/AnalysisRecord.h"

namespace {

using quotationtest::kQuotationByteOrders;

int32_t Mm(double v)
{
    return MUnit::ConvertFromMmToStlUnits(v);
}

std::unique_ptr<MStlBase> Box(double size)
{
    auto mesh = std::make_unique<MStlBase>();
    fixtures::AddBox(*mesh, 0, 0, 0, Mm(size), Mm(size), Mm(size / 2));
    return mesh;
}

std::unique_ptr<MStlBase> Triangles(int count)
{
    auto mesh = std::make_unique<MStlBase>();
    for (int i = 0; i < count; ++i) {
        MStlPoint* a = mesh->AddPoint(Mm(10 * i), 0, 0);
        MStlPoint* b = mesh->AddPoint(Mm(10 * i + 5), 0, 0);
        MStlPoint* c = mesh->AddPoint(Mm(10 * i), Mm(5), 0);
        mesh->AddTriangle(a, b, c);
    }
    return mesh;
}

size_t TriangleCount(const std::unique_ptr<MStlBase>& mesh)
{
    return mesh ? CollectTriangles(*mesh).size() : 0;
}

// Every field away from its default, the three result meshes and the thickness values.
void Fill(CPricoraViews& v)
{
    v.activeView = 3;
    v.partingLineAngle = 1.5f;
    v.partingLineMode = 2;
    v.partingLineShown = true;
    v.draftAngle = 3.5f;
    v.draftShown = true;
    v.draftMessage = true;
    v.hideOutside = true;
    v.undercutOffset = Mm(0.3);
    v.undercutRequested = true;
    v.thickness.searchDistance = Mm(7);
    v.thickness.passes = 9;
    v.thickness.maxEdge = Mm(0.2);
    v.thickness.wallAngle = 45.0f;
    v.thickness.maximum = Mm(2.5);
    v.thickness.minimum = Mm(0.7);
    v.thickness.reduction = Mm(0.01);
    v.thickness.hideExtremes = true;
    v.thickness.colourLower = Mm(0.9);
    v.thickness.colourUpper = Mm(2.1);
    v.sinkMarkShown = 1;
    v.roughnessChoices = {L"VDI 3400", L"Ra \u00b5m", L"12"};
    v.roughnessShown = true;
    v.millSide = -1;
    v.millToolDiameter = 3.25;
    v.millStep = 0.75;
    v.thicknessMesh = Box(20);
    v.undercutMesh = Triangles(2);
    v.millMesh = Box(8);
    for (size_t i = 0; i < TriangleCount(v.thicknessMesh); ++i)
        v.thicknessValues.push_back(float(i) / 16.0f);
}

std::vector<unsigned char> Written(const CPricoraViews& v, unsigned char order, std::wstring& error)
{
    MFileMemory file;
    EXPECT_TRUE(file.OPEN_WRITE(0, nullptr));
    file.SET_FILESWAP(order);
    EXPECT_TRUE(quotation::WriteAnalysisRecord(file, v, error));
    const auto size = size_t(file.SIZE());
    return std::vector<unsigned char>(file.GET_BUFFER(), file.GET_BUFFER() + size);
}

// Reads the first `length` bytes as that sub-version; `consumed` the bytes read.
bool Read(std::vector<unsigned char> bytes, size_t length, unsigned char order, int subVersion, CPricoraViews& into,
          std::wstring& error, int64_t* consumed = nullptr)
{
    MFileMemory file;
    EXPECT_TRUE(file.OPEN_READ(int32_t(length), bytes.data()));
    file.SET_FILESWAP(order);
    const bool read = quotation::ReadAnalysisRecord(file, into, subVersion, error, int64_t(length));
    if (consumed)
        *consumed = file.TELL();
    return read;
}

TEST(AnalysisRecord, RoundTripGivesEveryFieldAndResultBackAndKeepsTheView)
{
    for (unsigned char order : kQuotationByteOrders) {
        CPricoraViews written;
        Fill(written);
        std::wstring error = L"stale";
        const std::vector<unsigned char> bytes = Written(written, order, error);
        EXPECT_TRUE(error.empty());
        CPricoraViews read;
        read.activeView = 7;
        int64_t consumed = 0;
        ASSERT_TRUE(Read(bytes, bytes.size(), order, quotation::kAnalysisRecordVersion, read, error, &consumed));
        EXPECT_EQ(consumed, int64_t(bytes.size()));
        EXPECT_EQ(read.activeView, 7);
        EXPECT_EQ(read.partingLineAngle, 1.5f);
        EXPECT_EQ(read.partingLineMode, 2);
        EXPECT_TRUE(read.partingLineShown && read.draftShown && read.draftMessage && read.hideOutside);
        EXPECT_EQ(read.draftAngle, 3.5f);
        EXPECT_EQ(read.undercutOffset, Mm(0.3));
        EXPECT_TRUE(read.undercutRequested);
        const ThicknessSettings& t = read.thickness;
        EXPECT_EQ(t.searchDistance, Mm(7));
        EXPECT_EQ(t.passes, 9);
        EXPECT_EQ(t.maxEdge, Mm(0.2));
        EXPECT_EQ(t.wallAngle, 45.0f);
        EXPECT_EQ(t.maximum, Mm(2.5));
        EXPECT_EQ(t.minimum, Mm(0.7));
        EXPECT_EQ(t.reduction, Mm(0.01));
        EXPECT_TRUE(t.hideExtremes);
        EXPECT_EQ(t.colourLower, Mm(0.9));
        EXPECT_EQ(t.colourUpper, Mm(2.1));
        EXPECT_EQ(read.sinkMarkShown, 1);
        EXPECT_EQ(read.roughnessChoices, written.roughnessChoices);
        EXPECT_TRUE(read.roughnessShown);
        // The side is stored in 16 bits: 0xFFFF comes back as -1.
        EXPECT_EQ(read.millSide, -1);
        EXPECT_EQ(read.millToolDiameter, 3.25);
        EXPECT_EQ(read.millStep, 0.75);
        EXPECT_EQ(TriangleCount(read.thicknessMesh), 12u);
        EXPECT_EQ(TriangleCount(read.undercutMesh), 2u);
        EXPECT_EQ(TriangleCount(read.millMesh), 12u);
        EXPECT_EQ(read.thicknessValues, written.thicknessValues);
    }
}

// The record keeps no areas: a read record measures its undercut slabs, to the values the
// analysis found (an overhang gives both areas); without slabs both are 0.
TEST(AnalysisRecord, TheUndercutAreasComeBackWithTheSlabs)
{
    MStlBase part;
    fixtures::AddBox(part, 0, 0, 0, Mm(10), Mm(10), Mm(5));
    fixtures::AddBox(part, Mm(5), 0, Mm(8), Mm(15), Mm(10), Mm(10));
    auto slabs = std::make_unique<MStlBase>();
    const UndercutAreas found = UndercutAnalysis(&part, Mm(0.05), *slabs);
    ASSERT_GT(found.projectedSurface, 0.0);
    ASSERT_GT(found.undercut, 0.0);
    for (const bool withSlabs : {true, false}) {
        CPricoraViews written;
        if (withSlabs)
            written.undercutMesh = std::move(slabs);
        written.projectedSurface = found.projectedSurface;
        written.undercutArea = found.undercut;
        std::wstring error;
        const std::vector<unsigned char> bytes = Written(written, kQuotationByteOrders[0], error);
        CPricoraViews read;
        read.projectedSurface = read.undercutArea = 7.0;
        ASSERT_TRUE(Read(bytes, bytes.size(), kQuotationByteOrders[0], quotation::kAnalysisRecordVersion, read, error));
        EXPECT_NEAR(read.projectedSurface, withSlabs ? found.projectedSurface : 0.0, 1e-9) << withSlabs;
        EXPECT_NEAR(read.undercutArea, withSlabs ? found.undercut : 0.0, 1e-9) << withSlabs;
    }
}

TEST(AnalysisRecord, WithoutResultsTheFourPresenceBytesAreZero)
{
    CPricoraViews views;
    std::wstring error;
    const std::vector<unsigned char> bytes = Written(views, MSwap::MACHINE_ORDER, error);
    // Rows 1 to 19 take 58 bytes, the results byte 1; the empty texts 2 bytes each.
    ASSERT_EQ(bytes.size(), 94u);
    EXPECT_EQ(bytes[58], 1);
    EXPECT_EQ(bytes[59], 0); // thickness result
    EXPECT_EQ(bytes[60], 0); // undercut result
    EXPECT_EQ(bytes[92], 0); // mill result
    EXPECT_EQ(bytes[93], 0); // thickness values
}

// The newest layout with short texts and no results; each older one is a prefix of it.
struct Layout {
    int subVersion;
    size_t length;
    unsigned failingGroup; // the text of a record one byte short
};
constexpr Layout kLayouts[] = {
    {2, 61, 35394}, {3, 65, 35395}, {4, 67, 35396}, {5, 79, 33998},
    {6, 80, 33998}, {7, 99, 36508}, {8, 100, 37134},
};

TEST(AnalysisRecord, EveryOlderLayoutIsReadAndAShortOneFailsWithItsGroup)
{
    CPricoraViews written;
    Fill(written);
    written.ClearResults();
    written.roughnessChoices = {L"a", L"bb", L"ccc"};
    std::wstring error;
    const std::vector<unsigned char> bytes = Written(written, MSwap::MACHINE_ORDER, error);
    ASSERT_EQ(bytes.size(), 100u);
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.subVersion);
        CPricoraViews read;
        read.thicknessMesh = Box(5); // a result held before goes
        read.hideOutside = true;
        read.thickness.hideExtremes = true;
        int64_t consumed = 0;
        ASSERT_TRUE(Read(bytes, layout.length, MSwap::MACHINE_ORDER, layout.subVersion, read, error, &consumed));
        EXPECT_EQ(consumed, int64_t(layout.length));
        EXPECT_FALSE(read.thicknessMesh);
        EXPECT_EQ(read.thickness.maximum, Mm(2.5));
        // Older layouts lack the scale's lower end and the hide flags: they read as 0.
        EXPECT_EQ(read.thickness.minimum, layout.subVersion >= 3 ? Mm(0.7) : 0);
        EXPECT_EQ(read.thickness.hideExtremes, layout.subVersion >= 4);
        EXPECT_EQ(read.hideOutside, layout.subVersion >= 4);
        EXPECT_EQ(read.roughnessChoices[2], layout.subVersion >= 5 ? L"ccc" : L"");
        EXPECT_EQ(read.roughnessShown, layout.subVersion >= 6);
        EXPECT_EQ(read.millSide, layout.subVersion >= 7 ? -1 : 0);

        CPricoraViews shortOne;
        EXPECT_FALSE(Read(bytes, layout.length - 1, MSwap::MACHINE_ORDER, layout.subVersion, shortOne, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error, quotation::ResourceText(layout.failingGroup));
    }
}

TEST(AnalysisRecord, AResultsByteOfZeroHoldsNoPresenceBytes)
{
    CPricoraViews written;
    Fill(written);
    std::wstring error;
    std::vector<unsigned char> bytes = Written(written, MSwap::MACHINE_ORDER, error);
    // Rows 1 to 19, a results byte of 0, then the scale's lower end of a sub-version 3 record.
    std::vector<unsigned char> record(bytes.begin(), bytes.begin() + 58);
    record.push_back(0);
    const int32_t minimum = Mm(0.6);
    record.resize(record.size() + 4);
    std::memcpy(&record[59], &minimum, 4);
    CPricoraViews read;
    read.thicknessMesh = Box(5);
    read.undercutMesh = Box(5);
    ASSERT_TRUE(Read(record, record.size(), MSwap::MACHINE_ORDER, 3, read, error));
    EXPECT_FALSE(read.thicknessMesh);
    EXPECT_FALSE(read.undercutMesh);
    EXPECT_EQ(read.thickness.minimum, Mm(0.6));
}

TEST(AnalysisRecord, ThicknessValuesAreOneFloatPerTriangleOfTheResult)
{
    CPricoraViews written;
    written.thicknessMesh = Triangles(3);
    written.thicknessValues = {0.0f, 0.5f, 1.0f};
    std::wstring error;
    const std::vector<unsigned char> bytes = Written(written, MSwap::MACHINE_ORDER, error);
    CPricoraViews read;
    int64_t consumed = 0;
    ASSERT_TRUE(Read(bytes, bytes.size(), MSwap::MACHINE_ORDER, 8, read, error, &consumed));
    EXPECT_EQ(consumed, int64_t(bytes.size()));
    EXPECT_EQ(read.thicknessValues, written.thicknessValues);
    // Three floats after the colour range: one byte fewer and the values are refused.
    CPricoraViews shortOne;
    EXPECT_FALSE(Read(bytes, bytes.size() - 1, MSwap::MACHINE_ORDER, 8, shortOne, error));
    EXPECT_EQ(error, quotation::ResourceText(37134));
    EXPECT_TRUE(shortOne.thicknessValues.empty());
}

TEST(AnalysisRecord, DamagedResultsAreRefusedWithTheirGroup)
{
    std::wstring error;
    // Thickness values announced without a thickness result.
    CPricoraViews plain;
    std::vector<unsigned char> bytes = Written(plain, MSwap::MACHINE_ORDER, error);
    bytes.back() = 1;
    const int32_t range[2] = {Mm(0.5), Mm(1.5)};
    bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(range),
                 reinterpret_cast<const unsigned char*>(range) + sizeof range);
    CPricoraViews read;
    EXPECT_FALSE(Read(bytes, bytes.size(), MSwap::MACHINE_ORDER, 8, read, error));
    EXPECT_EQ(error, quotation::ResourceText(37134));

    // A thickness result the mesh codec cannot read.
    CPricoraViews withResult;
    withResult.thicknessMesh = Box(10);
    bytes = Written(withResult, MSwap::MACHINE_ORDER, error);
    for (size_t i = 60; i < 80; ++i)
        bytes[i] = 0xEE;
    CPricoraViews damaged;
    EXPECT_FALSE(Read(bytes, bytes.size(), MSwap::MACHINE_ORDER, 8, damaged, error));
    EXPECT_EQ(error, quotation::ResourceText(35393));
    EXPECT_FALSE(damaged.thicknessMesh);
}

TEST(AnalysisRecord, ThicknessAtATriangleFollowsTheScale)
{
    CPricoraViews views;
    views.thickness.minimum = Mm(0.5);
    views.thickness.maximum = Mm(1.5);
    int state = 9;
    EXPECT_EQ(views.GetThicknessAt(0, state), 0.0);
    EXPECT_EQ(state, 2);
    views.thicknessValues = {0.25f, 0.0f, 1.0f};
    const struct {
        size_t triangle;
        double mm;
        int state;
    } cases[] = {{0, 0.75, 0}, {1, 0.5, -1}, {2, 1.5, 1}};
    for (const auto& c : cases) {
        EXPECT_NEAR(views.GetThicknessAt(c.triangle, state), Mm(c.mm), 1.0) << c.triangle;
        EXPECT_EQ(state, c.state) << c.triangle;
    }
}

} // namespace
