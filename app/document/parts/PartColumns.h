#pragma once
// The texts of parts in the part-information columns (the printed part list and the
// automation object read them), and the rescale and move helpers of the platform pages.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"

namespace CorvanCore {
class Part;
}
class CCorvanDoc;

// One column: its name and kind (0 user-defined from the document's user information, 1
// name, 2 box, 3 height, 4 size in X, 5 size in Y, 6 triangles, 7 volume, 8 area, 9 file
// name, 10 build time).
struct PartColumn {
    std::wstring name;
    int32_t kind = 1;
};

// The column list in order; the preferences fill it.
void SetPartColumns(std::vector<PartColumn> columns);
const std::vector<PartColumn>& GetPartColumns();

// The part's text in the column at the index; empty for an unknown index or kind.
CString GetPartColumnText(CorvanCore::Part* part, int index, const CCorvanDoc* document);
CString GetPartColumnName(int index);
// The list index of the n-th user-defined column (from 0); -1 when there are fewer.
int FindUserColumnIndex(int n);

// Surface area and absolute volume of the part's mesh in the scene, in the current user
// unit squared and cubed.
void MeasurePartMesh(CorvanCore::Part* part, double& area, double& volume);

// The name suffix of a rescale: one "%.6g" factor when the three are equal, else
// "%.3f-%.3f-%.3f".
std::wstring RescaleNameSuffix(const double factors[3]);

// Scales the part's mesh in scene coordinates about the centre (internal units), then
// moves the part so that its lowest point is as high as before; renames the part and its
// virtual copies with the suffix (RescaleNameSuffix when empty). Deltas are only logged.
void RescalePartKeepingBottom(const std::wstring& suffix, CorvanCore::Part* part, const double centre[3],
                              const double factors[3], const double deltas[3]);

// Moves every point of the part's mesh by the vector (millimetres) times the sign; the
// part still counts as unchanged against its file.
void TranslatePartMesh(CorvanCore::Part* part, const double vector[3], int sign);
