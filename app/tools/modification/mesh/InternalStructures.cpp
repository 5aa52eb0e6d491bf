/*
 * Works out the memory estimates and control states for the pages that set up a hollowed core and
 * a filling of repeated unit cells. The core estimate relies on EstimateHollowMemory. The
 * structure estimate looks up the chosen cell's file, takes its triangle count and multiplies it
 * by the number of cells that cover the part's box, turned if the page asks for it. CellSizeInUse
 * supplies the cell size to both that estimate and the enabling, so the two agree on it.
 */
#include "tools/modification/mesh/InternalStructures.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <fstream>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "platform/mfc/AfxControls.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "tools/modification/mesh/Hollow.h"

namespace InternalStructures {

namespace {

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(c));
    return s;
}

std::wstring Text(uint32_t id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(text.GetString());
}

constexpr double kPi = 3.14159265358979323846;

} // namespace

// False leaves the page's text as it was. A zero wall counts as handled and gets a text of its
// own, because the estimate would refuse it.
bool CoreEstimate(CorePage& page)
{
    if (page.detailSize == 0)
        return false;
    if (page.wallThickness == 0) {
        page.estimateText = Text(kNoWall);
        return true;
    }
    HollowEstimate estimate;
    if (!EstimateHollowMemory(float(page.detailSize), page.reduceCore == 1, page.extents, page.wallThickness,
                              page.surfaceArea, estimate))
        return false;
    page.estimateText =
        hvn::win::FormatW(Text(kCoreEstimate).c_str(), estimate.bytes * std::ldexp(1.0, -20), estimate.triangles);
    return true;
}

// Names are compared without regard to case and the first match wins. `path` is written only on
// success.
bool ChosenUnitCellPath(const std::wstring& selected, const std::vector<UnitCell>& cells, std::wstring& path)
{
    if (selected.empty())
        return false;
    const auto cell = std::find_if(cells.begin(), cells.end(),
                                   [&](const UnitCell& c) { return Lower(c.name) == Lower(selected); });
    if (cell == cells.end())
        return false;
    std::error_code failure;
    const std::filesystem::path file(hvn::win::ToFsPath(std::wstring_view(cell->path)));
    // The overload taking an error code does not throw, so a path that cannot be reached simply
    // counts as no file.
    if (!std::filesystem::is_regular_file(file, failure) || Lower(file.extension().wstring()) != L".stl")
        return false;
    path = cell->path;
    return true;
}

// Accepts only a binary STL whose size fits its count exactly: 80 header bytes, 4 for the count
// and 50 per triangle, so 12 triangles need 684 bytes. Other files give 0, and with it an estimate
// of 0.
uint64_t CellTriangles(const std::wstring& path)
{
    std::ifstream in(hvn::win::ToFsPath(std::wstring_view(path)), std::ios::binary);
    if (!in)
        return 0;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 84)
        return 0;
    unsigned char bytes[4] = {};
    in.seekg(80);
    if (!in.read(reinterpret_cast<char*>(bytes), 4))
        return 0;
    // Put together as little-endian whatever the machine's byte order. In 64 bits, 50 times the
    // largest count cannot overflow.
    const uint64_t count = uint64_t(bytes[0]) | uint64_t(bytes[1]) << 8 | uint64_t(bytes[2]) << 16 | uint64_t(bytes[3]) << 24;
    return 84 + 50 * count == uint64_t(size) ? count : 0;
}

// With the aspect ratio kept, y and z follow x: an own size of 2, 4, 6 and a requested x of 3 give
// 3, 6, 9. An own x of 0 gives 0 for both instead of a division by zero.
void CellSizeInUse(const StructurePage& page, double out[3])
{
    out[0] = page.requested[0];
    for (int k = 1; k < 3; ++k)
        out[k] = page.keepAspectRatio == 1 ? (page.own[0] != 0 ? page.own[k] * (page.requested[0] / page.own[0]) : 0)
                                           : page.requested[k];
}

double StructureMemoryEstimate(const StructurePage& page, const std::vector<UnitCell>& cells, MStlBase* mesh,
                               bool blocked)
{
    std::wstring path;
    if (blocked || !mesh || !ChosenUnitCellPath(page.selectedCell, cells, path))
        return 0;
    const uint64_t triangles = CellTriangles(path);
    // The box of the points turned about x, then y, then z.
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Without an effective turn the mesh's stored box serves, which spares the walk over its
    // triangles.
    const bool rotated = page.rotate == 1 && (page.angles[0] != 0 || page.angles[1] != 0 || page.angles[2] != 0);
    if (rotated) {
        const double a = page.angles[0] * kPi / 180, b = page.angles[1] * kPi / 180, c = page.angles[2] * kPi / 180;
        const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}};
        const double ry[3][3] = {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}};
        const double rz[3][3] = {{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}};
        double ryx[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    ryx[i][j] += ry[i][k] * rx[k][j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Clears the identity the matrix started with, as the products are summed into it.
                rotation[i][j] = 0;
                for (int k = 0; k < 3; ++k)
                    rotation[i][j] += rz[i][k] * ryx[k][j];
            }
    }
    // The box starts inside out. A mesh without triangles leaves it so, and each extent is then
    // taken as 0.
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    if (rotated) {
        // Every point is turned, since turning only the corners of the stored box could give too
        // large a box.
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            for (const MStlPoint* p : t->points)
                for (int i = 0; i < 3; ++i) {
                    const double v = rotation[i][0] * p->x + rotation[i][1] * p->y + rotation[i][2] * p->z;
                    low[i] = std::min(low[i], v);
                    high[i] = std::max(high[i], v);
                }
        });
    } else if (mesh->CountTriangles() > 0) {
        low[0] = mesh->GetBoundingBoxMinX();
        low[1] = mesh->GetBoundingBoxMinY();
        low[2] = mesh->GetBoundingBoxMinZ();
        high[0] = mesh->GetBoundingBoxMaxX();
        high[1] = mesh->GetBoundingBoxMaxY();
        high[2] = mesh->GetBoundingBoxMaxZ();
    }
    double size[3];
    CellSizeInUse(page, size);
    const double perUnit = std::trunc(StdBase::MInternalUnits::GetUserUnits());
    double cellsTotal = 1;
    for (int k = 0; k < 3; ++k) {
        const double extent = high[k] >= low[k] ? high[k] - low[k] : 0;
        const double step = size[k] + (page.spacing == 1 ? page.spacings[k] : 0);
        // Written as a negation so that a NaN is caught along with zero and negative steps.
        if (!(step > 0) || !(perUnit > 0))
            return 0;
        // The extent is in internal units and the step in user units. An extent of 25 user units
        // at a step of 10 gives 3 cells, and a flat side still counts as one.
        cellsTotal *= std::max(1.0, std::ceil(extent / step / perUnit));
    }
    return cellsTotal * double(triangles) * 150.0 * std::ldexp(1.0, -20);
}

void WriteStructureEstimate(StructurePage& page, double megabytes)
{
    page.estimateText = hvn::win::FormatW(Text(kStructureEstimate).c_str(), double(float(megabytes)));
}

StructureEnabling EnablingOf(const StructurePage& page, bool inches)
{
    StructureEnabling e;
    e.sizeYZ = page.keepAspectRatio != 1;
    e.spacings = page.spacing == 1;
    e.angles = page.rotate == 1;
    double size[3];
    CellSizeInUse(page, size);
    // Just under the last decimal, so a difference of 0.001 (0.0001 in inches) enables the reset
    // but rounding noise does not.
    const double tolerance = inches ? 0.00009 : 0.0009;
    for (int k = 0; k < 3; ++k)
        e.resetSize = e.resetSize || std::fabs(size[k] - page.own[k]) >= tolerance;
    return e;
}

void ClearModified(CEdit& edit)
{
    if (edit.m_hWnd)
        edit.SetModify(FALSE);
}

std::wstring CheckedOptionLine(const std::wstring& label, int value, const std::wstring& text)
{
    return L"[" + label + L"] = " + std::to_wstring(value) + L" " + text + L"\n";
}

} // namespace InternalStructures
