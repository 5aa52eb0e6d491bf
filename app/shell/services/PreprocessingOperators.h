#pragma once
// The operators a component's preprocessing runs through slots of its own, because they live
// in libraries the project model does not see: the texture displacement of the slicing
// library and the label lettering of the modelling library. Both adapters are filled in at
// start-up and taken out again at the end.
#include <vector>

class MStlBase;
class MStlTextureOperatorCreateLabelStl;

namespace HvnAM {
struct TextureDisplacementItem;
}

namespace Corvan {

void InstallPreprocessingOperators(bool install);

// Displaces `source` into `result` by the items whose texture lies on `source`, refined to
// the finest positive maximum error among them (a tenth of a millimetre when none is
// given). Without such an item the result is a copy of the source; when the refinement
// gives up, too, and the answer is false.
bool DisplaceSurfaceTextures(MStlBase* source, MStlBase* result, const std::vector<HvnAM::TextureDisplacementItem>& items);

// The label text raised between the operator's extents on its texture's triangles and added
// to the operator's mesh; the operator's depth becomes the span of the extents. False
// without a texture or mesh, for a maximum edge length that is not positive, or when the
// text could not be raised.
bool BuildLabelText(MStlTextureOperatorCreateLabelStl& op);

} // namespace Corvan
