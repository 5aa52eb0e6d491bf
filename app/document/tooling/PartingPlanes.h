#pragma once
// The parting planes of the tooling work's moulded part, exported as IGES polylines in
// millimetres: the border contours of the parting surfaces of the part's tooling field.
#include <cstdint>
#include <string>
#include <vector>

#include "tooling/model/ToolingInformation.h"

// The points of every border contour of the field's parting surfaces (x, y and the
// point's height, in millimetres) and one count per contour. False, with both lists
// empty, without a field.
bool CollectPartingPlanePoints(M2dField* field, std::vector<float>& points, std::vector<uint32_t>& counts);

// Writes the polylines (those of fewer than two points skipped) to an IGES file. 0 when
// written or when there was nothing to collect (no file then), else the warning: 34963 or
// 34964 when the writer cannot start, 34965 when writing fails.
uint32_t ExportPartingPlanes(M2dField* field, const std::wstring& path);
