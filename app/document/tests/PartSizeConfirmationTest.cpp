/*
 * Checks the size rules for STL files before import and for parts in memory: the limit for an
 * extent, PreCheckStlFile and ConfirmPart. Both decision tests are tables whose rows choose a unit
 * and the confirmers that can be asked, then compare a decision code. The unit is global, so
 * UnitScope sets it before the call and puts it back when the row ends. The two functions number
 * their decisions differently: a rescaled file gives 4, a rescaled part 5.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ProjectTestSupport.h"
#include "common/MUserUnit.h"
#include "document/parts/PartSizeConfirmation.h"
#include "document/parts/StlFileToPart.h"
#include "kernel/mesh/core/MStlBase.h"

using Confirmers::WrongUnitsAuto;

namespace {

// Gives fixed answers and keeps what it was told, so a test can check the question as well as the
// use made of the reply.
class FakeOversize : public Confirmers::IOversizedPart {
public:
    FakeOversize(bool answer, double scale, bool append) : answer(answer), scale(scale), append(append) {}
    void SetInput(double e, double s, double f) override
    {
        extent = e;
        proposed = s;
        factor = f;
        ++asked;
    }
    bool Confirm() override { return answer; }
    double GetScale() override { return scale; }
    bool GetAppendScaleToName() override { return append; }

    bool answer;
    double scale;
    bool append;
    double extent = 0, proposed = 0, factor = 0;
    int asked = 0;
};

// The initialiser of previous reads the old unit before the body sets the new one. The object
// needs a name in the caller: a temporary would restore the unit before the check ran.
struct UnitScope {
    explicit UnitScope(MUserUnit::UNIT_TYPE unit) : previous(MUserUnit::GetInstance().GetUnit())
    {
        MUserUnit::GetInstance().SetUnit(unit);
    }
    ~UnitScope() { MUserUnit::GetInstance().SetUnit(previous); }
    MUserUnit::UNIT_TYPE previous;
};

// Turns a table column into a confirmer; the null pointer for a negative answer stands for having
// nobody to ask.
boost::shared_ptr<Confirmers::IWrongUnits> Units(int answer)
{
    if (answer < 0)
        return {};
    return boost::shared_ptr<Confirmers::IWrongUnits>(new WrongUnitsAuto(answer == 1));
}

// A binary STL with one triangle from the origin to (size, size, size) millimetres.
std::string OneTriangle(float size)
{
    // The header is all blanks, so it cannot be taken for the word "solid" that opens a text STL.
    std::string bytes(80, ' ');
    auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    // Numbers are copied in the byte order of the machine, which matches the format on
    // little-endian hardware.
    const uint32_t count = 1;
    put(&count, 4);
    // The first three zeros are the normal. The corners are (0, 0, 0), (size, 0, 0) and (0, size,
    // size), so the box spans size on each axis.
    const float values[12] = {0, 0, 0, 0, 0, 0, size, 0, 0, 0, size, size};
    put(values, sizeof values);
    // The attribute word that closes a triangle record: 48 bytes of floats and these 2 make the 50
    // of the format.
    bytes.append(2, '\0');
    return bytes;
}

// A part whose mesh spans 0 to `size` internal units on x (a flat triangle).
CorvanCore::Part* PartOfSize(int32_t size)
{
    auto* mesh = new MStlBase();
    // The third corner lies one unit off the x axis, which gives the triangle an area while x
    // stays the extent that matters.
    const int32_t a[3] = {0, 0, 0}, b[3] = {size, 0, 0}, c[3] = {0, 1, 0};
    mesh->AddTriangle(a, b, c);
    auto* part = new CorvanCore::Part(mesh);
    part->SetName(L"p");
    return part;
}

} // namespace

// The limit is the largest int32 divided by 5, or 429496729.4. The limit itself passes, one more
// does not, and a negative extent is judged by its magnitude.
TEST(PartSize, OversizedExtents)
{
    struct Row {
        double extent;
        bool oversized;
    } rows[] = {{0, false}, {2147483647.0 / 5, false}, {400000000, false}, {500000000, true}, {-500000000, true},
                {2147483647.0 / 5 + 1, true}};
    for (const Row& row : rows)
        EXPECT_EQ(IsOversizedExtent(row.extent), row.oversized) << row.extent;
}

TEST(PartSize, PreCheckDecisions)
{
    projecttest::Sandbox sandbox;
    projecttest::WriteBytes(sandbox.File("small.stl"), OneTriangle(5));     // 5 mm
    projecttest::WriteBytes(sandbox.File("ten.STL"), OneTriangle(10));      // 10 mm, capitals
    projecttest::WriteBytes(sandbox.File("large.stl"), OneTriangle(2000));  // beyond 40 inches
    projecttest::WriteBytes(sandbox.File("huge.stl"), OneTriangle(50000));  // 500000000 units
    // The same bytes as small.stl; the row with this name gets 1 although B agrees, where
    // small.stl gets 3, so the extension matters.
    projecttest::WriteBytes(sandbox.File("small.stlx"), OneTriangle(5));
    projecttest::WriteBytes(sandbox.File("bad.stl"), "x");
    struct Row {
        const char* file;
        MUserUnit::UNIT_TYPE unit;
        int a, b; // -1 none, 0 declines, 1 agrees
        int oversize; // -1 none, 0 refuses, 1 rescales
        // In these rows 0 means nobody could be asked, 1 that the file goes on as it is, 2 and 3
        // that A or B agreed, 4 a rescale, 5 a refused oversize and 6 an unreadable file.
        int32_t decision;
    } rows[] = {
        {"small.stlx", MUserUnit::UNIT_MM, 1, 1, 1, 1},
        {"bad.stl", MUserUnit::UNIT_MM, 1, 1, 1, 6},
        {"huge.stl", MUserUnit::UNIT_MM, 1, 1, 1, 4},
        {"huge.stl", MUserUnit::UNIT_MM, 1, 1, 0, 5},
        {"huge.stl", MUserUnit::UNIT_MM, -1, 1, -1, 1}, // no oversize confirmer: on to the unit test
        // Millimetres ask B about small files.
        {"small.stl", MUserUnit::UNIT_MM, 0, 1, -1, 3},
        {"small.stl", MUserUnit::UNIT_MM, 1, 0, -1, 1},
        {"small.stl", MUserUnit::UNIT_MM, 1, -1, -1, 0},
        {"ten.STL", MUserUnit::UNIT_MM, 1, 1, -1, 1},
        // Inches ask A about large files.
        {"large.stl", MUserUnit::UNIT_INCH, 1, 0, -1, 2},
        {"large.stl", MUserUnit::UNIT_INCH, 0, 1, -1, 1},
        {"large.stl", MUserUnit::UNIT_INCH, -1, 1, -1, 0},
        {"small.stl", MUserUnit::UNIT_INCH, 1, 1, -1, 1},
    };
    for (const Row& row : rows) {
        UnitScope unit(row.unit);
        // The shared pointer in confirmers owns the fake; this raw pointer only serves to read its
        // fields below, before the row ends.
        auto oversize = row.oversize < 0 ? nullptr : new FakeOversize(row.oversize == 1, 0.1, true);
        PartSizeConfirmers confirmers(Units(row.a), Units(row.b),
                                      boost::shared_ptr<Confirmers::IOversizedPart>(oversize));
        const PreCheckResult result = PreCheckStlFile(StlImportFile{sandbox.WFile(row.file)}, confirmers);
        EXPECT_EQ(result.decision, row.decision) << row.file << " a" << row.a << " b" << row.b;
        // A row that expects 4 needs an oversize confirmer, as the pointer is null when the column
        // is -1.
        if (row.decision == 4) {
            EXPECT_DOUBLE_EQ(result.scale, 0.1);
            EXPECT_TRUE(result.appendScaleToName);
            EXPECT_DOUBLE_EQ(oversize->extent, 500000000.0);
            EXPECT_DOUBLE_EQ(oversize->proposed, 2147483647.0 / 500000000.0);
            EXPECT_DOUBLE_EQ(oversize->factor, 5.0);
        }
    }
}

TEST(PartSize, ConfirmPartDecisions)
{
    struct Row {
        // In internal units, 10000 to the millimetre: 99900 is 9.99 mm, just under the 10 mm
        // limit, and 10170000 is 1017 mm, just over 40 inches (1016 mm).
        int32_t size;
        MUserUnit::UNIT_TYPE unit;
        int a, b, oversize;
        // A and B swap roles against the pre-check. A missing A gives the same 3 as one that
        // declines, where the pre-check tells the two apart.
        int32_t decision;
        const wchar_t* name;
        double factor; // what the part's size became
    } rows[] = {
        // Millimetres ask A about small parts.
        {99900, MUserUnit::UNIT_MM, 1, 0, -1, 4, L"p mmtoinch", 25.4},
        {99900, MUserUnit::UNIT_MM, 0, 1, -1, 3, L"p", 1},
        {99900, MUserUnit::UNIT_MM, -1, 1, -1, 3, L"p", 1},
        {100000, MUserUnit::UNIT_MM, 1, 1, -1, 0, L"p", 1},
        // Inches ask B about large parts.
        {10170000, MUserUnit::UNIT_INCH, 0, 1, -1, 2, L"p inchtomm", 1 / 25.4},
        {10170000, MUserUnit::UNIT_INCH, 1, 0, -1, 1, L"p", 1},
        {10150000, MUserUnit::UNIT_INCH, 1, 1, -1, 0, L"p", 1},
        // Oversized parts are rescaled or refused before any unit question.
        {500000000, MUserUnit::UNIT_MM, 1, 1, 1, 5, L"p_Rescaled(0.100)", 0.1},
        {500000000, MUserUnit::UNIT_MM, 1, 1, 0, 6, L"p", 1},
        {500000000, MUserUnit::UNIT_MM, 1, 1, -1, 0, L"p", 1},
    };
    for (const Row& row : rows) {
        UnitScope unit(row.unit);
        std::unique_ptr<CorvanCore::Part> part(PartOfSize(row.size));
        auto oversize = row.oversize < 0 ? nullptr : new FakeOversize(row.oversize == 1, 0.1, true);
        PartSizeConfirmers confirmers(Units(row.a), Units(row.b),
                                      boost::shared_ptr<Confirmers::IOversizedPart>(oversize));
        EXPECT_EQ(ConfirmPart(*part, confirmers), row.decision) << row.size << " a" << row.a << " b" << row.b;
        EXPECT_EQ(part->GetName(), row.name) << row.size;
        // Coordinates are whole units, so a scaled size is rounded: 10170000 / 25.4 is 400393.7.
        // The tolerance of 2 covers that.
        EXPECT_NEAR(part->GetStl()->GetBoundingBoxMaxX(), row.size * row.factor, 2) << row.size;
    }
}
