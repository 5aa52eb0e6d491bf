#pragma once
// The supports' pass of the 3D view's frame: the supports of the active data set's parts
// from their render cache, coloured from the support colour chapter of the preferences and
// shown as the data set's support view parameters say. In the standard module (0) every
// part's support is drawn from the cache; in the support module (1) only the selected parts',
// written afresh each frame so that the current surface and the shown surfaces stay current.
#include <array>
#include <cstdint>

#include "common/MColor.h"

namespace CorvanCore {
class DataSet;
class IRenderingContext;
class Part;
} // namespace CorvanCore

namespace SupportGeneration {

class ViewParameters;

// The colour of the support colour chapter as the preferences hold it (its default without).
MColor SupportPreferenceColour(const wchar_t* name);
// The colour of the support colour chapter with alpha 0.5 when supports are drawn
// transparent, else 1.
std::array<float, 4> SupportColour(const wchar_t* name, const ViewParameters& view);
// The colour with its lightness times 0.9; alpha unchanged.
std::array<float, 4> DarkerShade(const std::array<float, 4>& colour);

struct SupportPassSettings {
    int32_t module = 0;
    // "ShowViewAllSupports": in the support module every surface, not only the shown ones.
    bool showAllSurfaces = false;
    // A fast frame (the camera moving): every module draws the supports from their kept
    // buffers only, without the surfaces written afresh and the highlights.
    bool fast = false;
};

// The pass for the data set (the active one when null), with the application's module,
// preferences and fast-frame switch.
void DrawSupportsPass(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);
void DrawSupportsPass(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set,
                      const SupportPassSettings& settings);
// The projected support of the part's walls, when the view parameters show it.
void DrawProjectedSupport(CorvanCore::IRenderingContext* context, CorvanCore::Part& part, const ViewParameters& view,
                          const SupportPassSettings& settings);
// The selected elements of the current surface of the part's support, over the part, in
// "selected_support" (the support module draws them over the surfaces).
void HighlightSelectedElements(CorvanCore::IRenderingContext* context, CorvanCore::Part& part,
                               const ViewParameters& view);
// One part's support; also for report pictures.
void RenderSupport(CorvanCore::IRenderingContext* context, CorvanCore::Part* part, const ViewParameters& view,
                   const SupportPassSettings& settings);

} // namespace SupportGeneration
