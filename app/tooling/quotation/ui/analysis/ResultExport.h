#pragma once
// A result part of the analyses written as a binary STL with per-triangle colours: marked
// triangles first take the two marking colours, then the file is written beside the target
// and put in its place only when whole, so a failed export never leaves a truncated file.
#include <cstdint>
#include <string>

#include "kernel/mesh/features/MStlTriangleColors.h"

class IStlMarkTriangles;
class MStlBase;

namespace quotation::analysis_ui {

// Each marked triangle by the lowest set bit of its low eight marking bits (none set counts
// as bit 0): bit 0 takes `first`, bit 1 `second`, other bits keep the triangle's colour.
// Colours 0x00BBGGRR.
void ColourMarkedTriangles(MStlBase& mesh, const IStlMarkTriangles& marking, MStlColor first, MStlColor second);

enum class ExportOutcome { Written, CannotOpen, WriteFailed };

// The mesh with its colours into `path`.
ExportOutcome WriteColouredStl(MStlBase& mesh, const std::wstring& path);

// A colour of float channels as 0x00BBGGRR, each channel times 255 rounded half up.
MStlColor ColourToColorref(float red, float green, float blue);

} // namespace quotation::analysis_ui
