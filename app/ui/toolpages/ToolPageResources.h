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
// The assemblies tree's column headers and the visibility pictures (16 x 16: visible, hidden).
constexpr uint32_t kAssemblyIdHeader = 33939;
constexpr uint32_t kAssemblyVisibleHeader = 34108;
constexpr uint32_t kAssemblyNameHeader = 33941;
constexpr uint32_t kAssemblyVolumeHeader = 34382;
constexpr uint32_t kAssemblySurfaceHeader = 34599;
constexpr uint32_t kAssemblyTrianglesHeader = 34383;
constexpr uint32_t kAssemblyShellsHeader = 34604;
constexpr uint32_t kVisibilityBitmap = 1254;
} // namespace ToolPageResources
