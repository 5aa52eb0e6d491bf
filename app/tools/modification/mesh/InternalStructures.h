#pragma once
// What the internal-structures tool's pages keep current (the dialog and its controller are
// the structures module's): the core page's memory estimate, the structure page's estimate
// for a lattice of unit cells read from an STL file, the lookup of the chosen cell and the
// structure page's enabling rules; and two small helpers of the tetra-shell pages.
#include <cstdint>
#include <string>
#include <vector>

class CEdit;
class MStlBase;

namespace InternalStructures {

constexpr uint32_t kNoWall = 34183, kCoreEstimate = 40225, kStructureEstimate = 40590;

struct CorePage {
    double wallThickness = 0; // millimetres
    double detailSize = 0;    // millimetres
    int reduceCore = 0;
    int32_t extents[3] = {0, 0, 0}; // the part's box, internal units
    double surfaceArea = 0;         // mm²
    std::wstring estimateText;
};

// Detail 0: false, the text stays. Wall 0: message 34183. Otherwise the hollowing's
// estimate as message 40225 with megabytes and triangles; false when it cannot be made.
bool CoreEstimate(CorePage& page);

struct UnitCell {
    std::wstring name;
    std::wstring path; // an STL file
};

struct StructurePage {
    double requested[3] = {0, 0, 0}; // the cell size asked for, user unit
    double own[3] = {0, 0, 0};       // the unit cell's own size, user unit
    int keepAspectRatio = 1;
    int rotate = 0;
    double angles[3] = {0, 0, 0}; // degrees, about x, then y, then z
    int spacing = 0;
    double spacings[3] = {0, 0, 0}; // user unit
    std::wstring selectedCell;      // the list's selected text; empty for none
    std::wstring estimateText;
};

// The first cell named like the selection (ignoring case) whose file exists and ends in
// ".stl" (any case); false otherwise.
bool ChosenUnitCellPath(const std::wstring& selected, const std::vector<UnitCell>& cells, std::wstring& path);

// Triangles of a binary STL file: its header's count when the file is exactly as long as
// that count says (84 + 50 per triangle); 0 for a shorter, an ASCII or a damaged file.
uint64_t CellTriangles(const std::wstring& path);

// The cell size in use: x as asked; y and z as asked, or with keep aspect ratio the cell's
// own scaled by x over its own x.
void CellSizeInUse(const StructurePage& page, double out[3]);

// Megabytes the lattice over the mesh's (rotated) box would take: cells per axis (at least
// one) times the cell's triangles times 150 bytes. 0 while `blocked`, without a chosen
// cell or mesh, or for a cell size of no length.
double StructureMemoryEstimate(const StructurePage& page, const std::vector<UnitCell>& cells, MStlBase* mesh,
                               bool blocked);

// The estimate into the page's text (message 40590, the megabytes with three decimals).
void WriteStructureEstimate(StructurePage& page, double megabytes);

struct StructureEnabling {
    bool sizeYZ = false;     // 40577, 40578
    bool spacings = false;   // 40587 - 40589
    bool angles = false;     // 40584 - 40586
    bool resetSize = false;  // 40581: the size in use differs from the cell's own
};
StructureEnabling EnablingOf(const StructurePage& page, bool inches);

// Tetra-shell helpers: the edit's modified flag cleared; "[label] = value text\n".
void ClearModified(CEdit& edit);
std::wstring CheckedOptionLine(const std::wstring& label, int value, const std::wstring& text);

} // namespace InternalStructures
