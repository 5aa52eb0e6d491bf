#pragma once
// Resource numbers of the tool pages' texts and pictures.
#include <cstdint>

namespace ToolPageResources {
// The shading pictures: 25 x 16 pixel cells, light grey transparent.
constexpr uint32_t kShadingBitmap = 1181;
constexpr uint32_t kSlicePreviewCaption = 34053;
constexpr uint32_t kSlicePreviewOpenText = 38895;
// The rename dialog's caption, the current name its one argument.
constexpr uint32_t kRenameCaption = 34402;
// The shells column of a mesh that is compact or on disk.
constexpr uint32_t kShellsUnavailable = 35760;
} // namespace ToolPageResources
