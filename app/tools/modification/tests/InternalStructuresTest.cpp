// The internal structures' estimates: the unit cell's triangles only from a whole binary STL
// file, the chosen cell's lookup, one cell per axis at least, the core page's text rules and
// the structure page's enabling.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/tests/TempFolder.h"
#include "ModificationTestSupport.h"
#include "tools/modification/mesh/InternalStructures.h"

namespace {

using namespace InternalStructures;

// Checks the estimates against small files written on the spot and pages filled by hand. The
// fixture's tests write cell files into a temporary folder, then pass their paths to the triangle
// count, the lookup or the memory estimate. The estimate is built on the other two: the page names
// a cell, the cell's file gives the triangles, and the mesh's box gives the number of cells. The
// last test needs no files and works on page values alone.
class Structures : public ::testing::Test {
protected:
    Structures()
    {
        folder = temp.Path();
    }
    // A file of `size` bytes whose header says `count` triangles.
    std::wstring Cell(const std::string& name, size_t size, uint32_t count)
    {
        std::string bytes(size, '\0');
        // Writes the count low byte first at offset 80. The bound lets a file end inside the
        // count: at 83 bytes only three of its four bytes are written.
        for (int k = 0; k < 4 && 80 + k < int(size); ++k)
            bytes[size_t(80 + k)] = char((count >> (8 * k)) & 0xFF);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).wstring();
    }
    testsupport::TempFolder temp{"structures-"};
    std::filesystem::path folder;
};

TEST_F(Structures, TrianglesOnlyFromAWholeBinaryFile)
{
    // A whole file has exactly 84 + 50 * count bytes: 184 fits 2 triangles, while 3 would need 234
    // and 200 leaves 16 bytes over.
    const struct {
        size_t size;
        uint32_t count;
        uint64_t triangles;
    } cases[] = {{84, 0, 0}, {184, 2, 2}, {83, 0, 0}, {40, 0, 0}, {184, 3, 0}, {200, 2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CellTriangles(Cell("cell.stl", c.size, c.count)), c.triangles) << c.size << " " << c.count;
    // Offset 80 falls among the spaces, so the count would read as 0x20202020, far more than 225
    // bytes can hold.
    std::ofstream(folder / "ascii.stl") << "solid cell\n" << std::string(200, ' ') << "endsolid cell\n";
    EXPECT_EQ(CellTriangles((folder / "ascii.stl").wstring()), 0u);
    EXPECT_EQ(CellTriangles((folder / "missing.stl").wstring()), 0u);
}

TEST_F(Structures, TheChosenCellNeedsAnStlFileThatIsThere)
{
    // The .obj file holds a valid binary STL, so only its extension can rule it out; gone.stl is
    // never written.
    const std::vector<UnitCell> cells = {
        {L"Upper", Cell("upper.STL", 184, 2)}, {L"Mesh", Cell("mesh.obj", 184, 2)},
        {L"Gone", (folder / "gone.stl").wstring()}};
    std::wstring path;
    EXPECT_TRUE(ChosenUnitCellPath(L"upper", cells, path)) << "names and extensions in any case";
    EXPECT_EQ(path, cells[0].path);
    for (const wchar_t* name : {L"Mesh", L"Gone", L"Other", L""})
        EXPECT_FALSE(ChosenUnitCellPath(name, cells, path)) << name;
}

TEST_F(Structures, APartSmallerThanACellCountsOnePerAxis)
{
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 100000, 0, 0, 0, 100000, 100000); // 10 mm each way
    const std::vector<UnitCell> cells = {{L"Cell", Cell("cell.stl", 84 + 50 * 4, 4)}, {L"Empty", Cell("empty.stl", 84, 0)}};
    StructurePage page;
    page.selectedCell = L"Cell";
    // Only the x size is requested; y and z follow in proportion. A 20 mm cell is larger than the
    // 10 mm box, yet one is counted.
    page.own[0] = page.own[1] = page.own[2] = 20;
    page.requested[0] = 20;
    const double one = 4 * 150.0 / 1048576.0;
    EXPECT_DOUBLE_EQ(StructureMemoryEstimate(page, cells, &mesh, false), one);
    // Cells of 4 mm: three per axis.
    page.requested[0] = 4;
    // 10 / 4 = 2.5 goes up to 3 per axis, and 3 * 3 * 3 = 27.
    EXPECT_DOUBLE_EQ(StructureMemoryEstimate(page, cells, &mesh, false), 27 * one);
    // Spacing of 1 mm: two per axis; blocked, an empty cell, no mesh: none.
    page.spacing = 1;
    // The step becomes 4 + 1 = 5 mm, which fits exactly twice in 10 mm.
    page.spacings[0] = page.spacings[1] = page.spacings[2] = 1;
    EXPECT_DOUBLE_EQ(StructureMemoryEstimate(page, cells, &mesh, false), 8 * one);
    EXPECT_EQ(StructureMemoryEstimate(page, cells, &mesh, true), 0.0);
    EXPECT_EQ(StructureMemoryEstimate(page, cells, nullptr, false), 0.0);
    page.selectedCell = L"Empty";
    EXPECT_EQ(StructureMemoryEstimate(page, cells, &mesh, false), 0.0);
    // Turned a quarter about z the box is the same size.
    page.selectedCell = L"Cell";
    page.rotate = 1;
    // With exactly two steps per axis, a rounding surplus from the turn must not add a third cell,
    // which would give 27 instead of 8.
    page.angles[2] = 90;
    EXPECT_DOUBLE_EQ(StructureMemoryEstimate(page, cells, &mesh, false), 8 * one);
}

TEST(StructurePages, EnablingAndTheCoreText)
{
    StructurePage page;
    page.own[0] = 5;
    page.own[1] = 6;
    page.own[2] = 7;
    page.requested[0] = 5;
    page.requested[1] = 1; // ignored with keep aspect ratio
    StructureEnabling e = EnablingOf(page, false);
    EXPECT_FALSE(e.resetSize) << "the cell's own size in use";
    EXPECT_FALSE(e.sizeYZ);
    // The millimetre tolerance lies between 0.0005 and 0.001, the inch one below 0.0005.
    page.requested[0] = 5.001;
    EXPECT_TRUE(EnablingOf(page, false).resetSize);
    page.requested[0] = 5.0005;
    EXPECT_FALSE(EnablingOf(page, false).resetSize);
    EXPECT_TRUE(EnablingOf(page, true).resetSize) << "the inch tolerance is finer";
    page.keepAspectRatio = 0;
    page.rotate = page.spacing = 1;
    e = EnablingOf(page, false);
    EXPECT_TRUE(e.sizeYZ && e.angles && e.spacings);

    CorePage core;
    // A marker text shows whether a refused estimate leaves the old text alone.
    core.estimateText = L"before";
    core.wallThickness = 2;
    EXPECT_FALSE(CoreEstimate(core)) << "no detail size";
    EXPECT_EQ(core.estimateText, L"before");
    core.detailSize = 2;
    // A wall thickness of zero does not stop the estimate; the missing detail size did.
    core.wallThickness = 0;
    EXPECT_TRUE(CoreEstimate(core));
    EXPECT_NE(core.estimateText, L"before");
    EXPECT_EQ(CheckedOptionLine(L"Smooth", 40, L"%"), L"[Smooth] = 40 %\n");
}

} // namespace
