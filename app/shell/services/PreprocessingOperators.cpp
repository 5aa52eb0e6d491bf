/*
 * Connects two preprocessing slots to the geometry code behind them. One adapter gathers
 * displacement items into a job for the UV texture processor, the other fills a text label from an
 * operator and appends the raised mesh to the operator's own. They share no state; the install
 * function puts both into their slots or empties the slots again.
 */
#include "shell/services/PreprocessingOperators.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"
#include "kernel/modelling/lettering/TextureLabel.h"
#include "model/projectmodel/assembly/ShapePreprocessing.h"
#include "slicing/textures/UVTextureProcessor.h"

namespace Corvan {

namespace {

// Source and result must be different meshes, which the caller checks: the result is emptied
// first, so a shared mesh would be gone before the copy.
void CopyUndisplaced(MStlBase* source, MStlBase* result)
{
    result->Clear(false);
    MStlCloner(source, result).Copy();
}

} // namespace

bool DisplaceSurfaceTextures(MStlBase* source, MStlBase* result, const std::vector<HvnAM::TextureDisplacementItem>& items)
{
    if (!source || !result || source == result)
        return false;
    UVTextureJob job(source, result);
    // INT32_MAX means no error given so far. Maximum errors of 0, 50 and 20 leave 20, the zero
    // being passed over.
    int32_t finest = INT32_MAX;
    for (const HvnAM::TextureDisplacementItem& item : items) {
        // A texture that did not follow the copies onto this mesh says nothing about it.
        if (!item.texture || item.texture->GetMesh() != source)
            continue;
        job.entries.push_back({item.texture, item.dispBlack, item.dispWhite});
        if (item.maxError > 0)
            finest = std::min(finest, item.maxError);
    }
    if (job.entries.empty()) {
        CopyUndisplaced(source, result);
        return true;
    }
    // No error given would refine down to single units, far past what anyone prints.
    if (finest < INT32_MAX)
        job.resolution = finest;
    BuildUVTextureProcessor(job);
    if (job.processor->Process(-2147483648.0, 2147483647.0))
        return true;
    // Past its caps the processor leaves nothing; the part stays whole, only untextured.
    CopyUndisplaced(source, result);
    return false;
}

bool BuildLabelText(MStlTextureOperatorCreateLabelStl& op)
{
    // The extents may come in either order: 300 and -200 give low -200, high 300 and depth 500.
    const int32_t low = std::min(op.extentLow, op.extentHigh);
    const int32_t high = std::max(op.extentLow, op.extentHigh);
    // Subtracted in 64 bits, as two 32-bit extents can lie 4294967295 apart, then capped at
    // INT32_MAX. The depth is written even when the check below refuses the operator.
    op.depth = int32_t(std::min<int64_t>(int64_t(high) - low, INT32_MAX));
    if (!op.texture || !op.mesh || op.maxEdge <= 0)
        return false;
    TextureLabel label;
    label.texture = op.texture;
    label.text = op.text;
    label.depthLow = low;
    label.depthHigh = high;
    label.expandToFit = op.autoExpand;
    label.shrinkToFit = op.autoShrink;
    label.scaleSegmentLength = op.scaleEdge;
    label.fontName = op.font;
    label.bold = op.bold;
    label.italic = op.italic;
    label.underline = op.underline;
    label.strikeOut = op.strikeout;
    label.segmentLength = op.maxEdge;
    label.height = op.height;
    label.referenceHeight = op.size;
    label.extrusionHeight = op.depth;
    // The lettering wraps its whole target onto the surface, so it starts from an empty one.
    MStlBase solid;
    label.targetMesh = &solid;
    const bool raised = BuildTextureLabel(label);
    // Appended, so what the operator's mesh already holds stays.
    op.mesh->AppendMesh(&solid, nullptr);
    return raised;
}

void InstallPreprocessingOperators(bool install)
{
    HvnAM::SetTextureDisplacementRunner(install ? HvnAM::TextureDisplacementRunner(DisplaceSurfaceTextures)
                                                : HvnAM::TextureDisplacementRunner());
    MStlTextureOperatorCreateLabelStl::SetRunner(install ? MStlTextureOperatorCreateLabelStl::Runner(BuildLabelText)
                                                         : MStlTextureOperatorCreateLabelStl::Runner());
}

} // namespace Corvan
