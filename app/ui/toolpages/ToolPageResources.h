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
// The part list's column headers and cell texts.
constexpr uint32_t kVisibleHeader = 34108;
constexpr uint32_t kShadingHeader = 37120;
constexpr uint32_t kColourHeader = 34109;
constexpr uint32_t kTransparentHeader = 33812;
constexpr uint32_t kMemoryStateHeader = 36800;
// The name column's header while the main data set is active.
constexpr uint32_t kPartNameHeader = 34154;
constexpr uint32_t kMainPartHeader = 34781;
constexpr uint32_t kPlacementVolumeHeader = 34600;
constexpr uint32_t kPointsHeader = 34601;
constexpr uint32_t kVisibleTrianglesHeader = 34602;
constexpr uint32_t kBadEdgesHeader = 34603;
constexpr uint32_t kBadContoursHeader = 35580;
constexpr uint32_t kSavedHeader = 34066;
constexpr uint32_t kWireframeAngleHeader = 34358;
constexpr uint32_t kCopiesHeader = 521;
constexpr uint32_t kSupportHeader = 335;
constexpr uint32_t kSolidHeader = 336;
constexpr uint32_t kNoShells = 34608;
constexpr uint32_t kSavedNo = 34609;
constexpr uint32_t kSavedYes = 34610;
// The part list's menus (memory state, shading of parts, shading of slice stacks), their
// item pictures (a toolbar and a PNG strip of each name) and the memory-state column's
// pictures (a bitmap of 16 x 16 cells, white transparent).
constexpr uint32_t kMemoryStateMenu = 1140;
constexpr uint32_t kShadingMenu = 1182;
constexpr uint32_t kSliceStackMenu = 1416;
constexpr const wchar_t* kMemoryStatePictures = L"POPUP::MEMORY_STATE";
constexpr const wchar_t* kShadingPictures = L"POPUP::SHADING";
constexpr const wchar_t* kSliceStackPictures = L"POPUP::SSTACK_VISUALISATION";
// The slice-stack rows' shading pictures: 25 x 16, white transparent.
constexpr uint32_t kSliceStackBitmap = 1437;
// The part list page: its template, small pictures and caption texts.
constexpr uint32_t kPartListPage = 774;
constexpr uint32_t kPartListPictures = 452;
constexpr uint32_t kMachineCaption = 33811;
constexpr uint32_t kPartCountFormat = 37605;
constexpr uint32_t kOnePartText = 61920;
} // namespace ToolPageResources
