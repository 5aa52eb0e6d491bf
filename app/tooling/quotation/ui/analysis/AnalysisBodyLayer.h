#pragma once
// The analysis window's result bodies in the 3D view: while the undercut or mill view shows,
// the undercut slabs or the mill's wall bands are drawn with the quoted part's placement,
// in their triangle colours (uncoloured triangles in the body colour).
#include <cstdint>

class MStlBase;
namespace CorvanCore {
class IRenderingContext;
class DataSet;
} // namespace CorvanCore

namespace quotation::analysis_ui {

// 0x00BBGGRR of triangles without a colour of their own.
inline constexpr uint32_t kBodyColour = 0x0000C0FF;

void DrawAnalysisBodyLayer(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);
// The layer among the view's 3D layers; once at start-up, again does nothing.
void InstallAnalysisBodyLayer();

} // namespace quotation::analysis_ui
