/*
 * Writes small STL files into a sandbox folder and checks what the import makes of them: a part, a
 * bounding box or a refusal. Helpers build the bytes, an StlImportFile carries path and options,
 * and results come back through LoadStlFile, ReadStlBounds or PrepareStlFile followed by
 * ScanBinaryStlBounds. One millimetre in a file is 10000 internal units, which explains the
 * expected numbers. The user unit and the import settings are shared by the whole program, so a
 * test that changes one puts it back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ProjectTestSupport.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/MUserUnit.h"
#include "document/project/ProjectInformation.h"
#include "document/parts/StlFileToPart.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

// A binary STL of one triangle per given corner triple (millimetres).
std::string BinaryStl(const std::vector<std::array<float, 9>>& triangles)
{
    // Eighty header bytes, a 32-bit count, then 50 bytes a triangle (12 floats and 2 attribute
    // bytes), so n triangles give 84 + 50 * n bytes; several tests depend on that sum.
    std::string bytes(80, ' ');
    auto put32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto putFloat = [&put32](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put32(v);
    };
    put32(uint32_t(triangles.size()));
    for (const auto& t : triangles) {
        for (int i = 0; i < 3; ++i)
            putFloat(0);
        for (float f : t)
            putFloat(f);
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

// The corners are the origin and one point at size on each axis, so the box is 0..size in x, y and
// z.
std::vector<std::array<float, 9>> Tetrahedron(float size)
{
    return {{0, 0, 0, 0, size, 0, size, 0, 0},
            {0, 0, 0, size, 0, 0, 0, 0, size},
            {0, 0, 0, 0, 0, size, 0, size, 0},
            {size, 0, 0, 0, size, 0, 0, 0, size}};
}

// The extents differ by axis, 1 in x, 2 in y and 0 in z, so a mixed-up axis changes the expected
// box.
const char* kAsciiTriangle = "solid t\n"
                             " facet normal 0 0 1\n  outer loop\n"
                             "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 2 0\n"
                             "  endloop\n endfacet\n"
                             "endsolid t\n";

// Switches the program-wide user unit for one block and restores it on leaving, also when a failed
// assertion returns early.
struct UnitScope {
    explicit UnitScope(MUserUnit::UNIT_TYPE unit) : previous(MUserUnit::GetInstance().GetUnit())
    {
        MUserUnit::GetInstance().SetUnit(unit);
    }
    ~UnitScope() { MUserUnit::GetInstance().SetUnit(previous); }
    MUserUnit::UNIT_TYPE previous;
};

} // namespace

TEST(StlFileToPart, BinaryAndAsciiFilesBecomeNamedScaledParts)
{
    projecttest::Sandbox sandbox;
    projecttest::WriteBytes(sandbox.File("tetra.stl"), BinaryStl(Tetrahedron(1)));
    projecttest::WriteBytes(sandbox.File("flat.STL"), kAsciiTriangle);

    StlImportFile binary{sandbox.WFile("tetra.stl")};
    binary.scaleFactor = 2.0;
    std::unique_ptr<CorvanCore::Part> part(LoadStlFile(binary));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetName(), L"tetra_Rescaled(2.000)");
    EXPECT_EQ(part->GetStl()->CountTriangles(), 4u);
    EXPECT_EQ(part->GetStl()->GetBoundingBoxMaxX(), 20000);

    std::unique_ptr<CorvanCore::Part> flat(LoadStlFile(StlImportFile{sandbox.WFile("flat.STL")}));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetName(), L"flat");
    EXPECT_EQ(flat->GetStl()->CountTriangles(), 1u);
    EXPECT_EQ(flat->GetStl()->GetBoundingBoxMaxY(), 20000);

    // Text that is no STL is not read as binary records.
    projecttest::WriteBytes(sandbox.File("letter.stl"), std::string(120, 'x') + "\n");
    // The 121 bytes are more than the 84 of a header and count, so length alone would not refuse
    // this file.
    EXPECT_EQ(LoadStlFile(StlImportFile{sandbox.WFile("letter.stl")}), nullptr);
    EXPECT_THROW(ReadStlBounds(StlImportFile{sandbox.WFile("letter.stl")}), BadFileException);
}

TEST(StlFileToPart, LargeMeshLimitBeatsTheStorageOption)
{
    projecttest::Sandbox sandbox;
    projecttest::WriteBytes(sandbox.File("big.stl"), BinaryStl(Tetrahedron(5)));
    StlImportSettings& settings = GetStlImportSettings();
    settings.largeMeshStorage = true;
    // The file has four triangles in every row; it is the count in the request that is set against
    // this limit. 4 is over 3 and goes to disk although mode 1 asks for compact storage, while at
    // 3 the mode decides.
    settings.largeMeshLimit = 3;
    struct Row {
        int32_t mode;
        uint32_t count;
        MStlStorageState expected;
    } rows[] = {
        {1, 4, MStlStorageState::OnDisk},   // above the limit: large-mesh storage
        {1, 3, MStlStorageState::Compact},  // at the limit: the option
        {0, 3, MStlStorageState::Standard},
        {-1, 2, MStlStorageState::Standard}, // the default mode
    };
    for (const Row& row : rows) {
        StlImportFile file{sandbox.WFile("big.stl"), row.mode, 1.0, row.count};
        std::unique_ptr<CorvanCore::Part> part(LoadStlFile(file));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetStl()->GetStorageState(), row.expected) << row.mode << " " << row.count;
        EXPECT_EQ(part->GetStl()->GetHybrid().GetTriangleCount(), 4u);
    }
    // The reference is to the shared settings, so this assignment resets them for the tests that
    // follow.
    settings = StlImportSettings();
}

TEST(StlFileToPart, BoundsInInternalUnits)
{
    projecttest::Sandbox sandbox;
    projecttest::WriteBytes(sandbox.File("unit.stl"), BinaryStl(Tetrahedron(1)));
    projecttest::WriteBytes(sandbox.File("text.stl"), kAsciiTriangle);
    {
        const std::array<double, 6> bounds = ReadStlBounds(StlImportFile{sandbox.WFile("unit.stl")});
        EXPECT_EQ(bounds, (std::array<double, 6>{0, 10000, 0, 10000, 0, 10000}));
    }
    {
        UnitScope inch(MUserUnit::UNIT_INCH);
        const std::array<double, 6> bounds = ReadStlBounds(StlImportFile{sandbox.WFile("unit.stl")});
        EXPECT_DOUBLE_EQ(bounds[0], 0);
        // The same coordinate 1 now means one inch, 25.4 mm, or 254000 units.
        EXPECT_DOUBLE_EQ(bounds[1], 25.4 * 10000);
    }
    // A text file is read as text, not as records of a binary file.
    const std::array<double, 6> text = ReadStlBounds(StlImportFile{sandbox.WFile("text.stl")});
    EXPECT_EQ(text, (std::array<double, 6>{0, 10000, 0, 20000, 0, 0}));
}

TEST(StlFileToPart, RejectedFilesGiveNoPart)
{
    projecttest::Sandbox sandbox;
    // Four bytes cannot hold a header, and absent.stl is never written. Loading reports both by a
    // null part, while reading bounds throws.
    projecttest::WriteBytes(sandbox.File("short.stl"), "tiny");
    for (const char* name : {"short.stl", "absent.stl"}) {
        EXPECT_EQ(LoadStlFile(StlImportFile{sandbox.WFile(name)}), nullptr) << name;
        EXPECT_THROW(ReadStlBounds(StlImportFile{sandbox.WFile(name)}), BadFileException) << name;
    }
}

TEST(StlFileToPart, BinaryPreScanCountsRecordsByLength)
{
    projecttest::Sandbox sandbox;
    constexpr double kBig = 1.7976931348623157e308;
    // An inverted box, each low at the largest double and each high at its negative. Finding it
    // unchanged shows that no triangle was taken into it.
    const std::array<double, 6> untouched{kBig, -kBig, kBig, -kBig, kBig, -kBig};
    // The lowest z, -3, comes from the second triangle and the other limits from the first, so
    // both records are needed for the box.
    std::string two = BinaryStl({{1, 2, 3, -4, 5, 6, 7, -8, 9}, {0, 0, -3, 0, 0, 0, 0, 0, 0}});
    two[80] = 99; // the header claims 99 triangles
    two += "tail"; // and a partial record follows
    // two.stl is 84 + 100 + 4 = 188 bytes, and (188 - 84) / 50 gives 2 whole records. A bare
    // 84-byte file is refused, yet one byte more is accepted with a count of 0. The bytes "-" mark
    // a file that is not written.
    struct Row {
        const char* name;
        std::string bytes;
        bool throws;
        uint64_t triangles;
    } rows[] = {
        {"empty.stl", "", true, 0},
        {"absent.stl", "-", true, 0},
        {"header.stl", BinaryStl({}), true, 0},
        {"one-byte-more.stl", BinaryStl({}) + std::string(1, '\0'), false, 0},
        {"almost-one.stl", BinaryStl({}) + std::string(49, '\x01'), false, 0},
        {"two.stl", two, false, 2},
    };
    for (const Row& row : rows) {
        if (row.bytes != "-")
            projecttest::WriteBytes(sandbox.File(row.name), row.bytes);
        StlImportFile request{sandbox.WFile(row.name)};
        MFile file;
        std::array<double, 6> box = untouched;
        if (row.throws) {
            // Either call may throw: the test fixes that the two together refuse the file, not
            // which of them does.
            EXPECT_THROW({
                PrepareStlFile(file, request.path);
                ScanBinaryStlBounds(request, file, box);
            }, BadFileException) << row.name;
            file.CLOSE();
            continue;
        }
        ASSERT_FALSE(PrepareStlFile(file, request.path)) << row.name;
        // An arbitrary position, to show that the scan puts the file back where it found it.
        ASSERT_TRUE(file.SEEK(17, 0));
        ScanBinaryStlBounds(request, file, box);
        EXPECT_EQ(file.TELL(), 17) << row.name;
        EXPECT_EQ(request.triangleCount, row.triangles) << row.name;
        if (row.triangles == 0)
            EXPECT_EQ(box, untouched) << row.name;
        else
            EXPECT_EQ(box, (std::array<double, 6>{-4, 7, -8, 5, -3, 9})) << row.name;
        file.CLOSE();
    }
}

TEST(StlFileToPart, RescaledSuffixOnlyForARealScale)
{
    struct Row {
        double scale;
        const wchar_t* expected;
    } rows[] = {{1.0, L"p"}, {0.5, L"p_Rescaled(0.500)"}, {2.0, L"p_Rescaled(2.000)"}, {0.12345, L"p_Rescaled(0.123)"}};
    for (const Row& row : rows) {
        CorvanCore::Part part(new MStlBase());
        part.SetName(L"p");
        // The suffix keeps three decimals, so 0.12345 becomes 0.123, and a scale of 1.0 leaves the
        // name alone.
        AppendRescaledSuffix(part, row.scale);
        EXPECT_EQ(part.GetName(), row.expected) << row.scale;
    }
}
