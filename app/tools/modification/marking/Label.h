#pragma once
// The label's undoable step (kind 126): the document's label outline, placed on the view as
// its preview shows it, becomes a prism along the line of sight, laid on the surface the
// viewer sees (a label on a curved face follows it). Embossing unites it with
// each selected part (standing out by the depth towards the viewer), engraving cuts it in
// by the depth; as a separate part the prism is added on its own, standing on the parts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/modelling/MStlShapeBuilder.h"
#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class Part;
}
class MLabelData;
class MStlBase;

struct OperationLabelParams {
    std::wstring logText;
};

// Where the outline lies in the scene: the camera's model-to-pixel matrix and the screen
// mapping of the outline (pixel = outline point / scale + origin).
struct LabelPlacement {
    MMTransformMatrix view;
    double scale = 0;
    double originX = 0, originY = 0;
};

// The outline's closed solid in scene coordinates between `from` and `to` (internal units,
// from < to) along the axis towards the viewer, measured from the scene origin. 0 when
// built; 1 without a contour that encloses anything, 2 for an unusable placement or span,
// or RaiseTextOutline's code.
int BuildLabelPrism(const MShapeProfile& outline, const LabelPlacement& placement, double from, double to,
                    MStlBase& out);
// The unit axis towards the viewer in scene coordinates; false for a degenerate view.
bool LabelViewAxis(const MMTransformMatrix& view, double axis[3]);

// The face a label is put on: the marked triangles of the parts when any of them are marked,
// otherwise the parts' whole surface, as the viewer sees it. One flag per screen point
// (pixels of the view), 1 when the line of sight through it first meets the face; a point
// beside the parts, or over another part of the surface, gets 0.
std::vector<uint8_t> LabelPointsOverFace(const MMTransformMatrix& view, const std::vector<CorvanCore::Part*>& parts,
                                         const std::vector<std::array<double, 2>>& pixels);
// How many points of the outline, placed as the placement says, lie beside the label's face
// (0 when the label lies wholly on it).
size_t LabelPointsBesideFace(const MShapeProfile& outline, const LabelPlacement& placement,
                             const std::vector<CorvanCore::Part*>& parts);

class OperationLabel : public CorvanCore::OperationUndoFile<OperationLabelParams> {
public:
    static constexpr int32_t kKind = 126;
    // Direction indices: the label stands out of the part, or is cut into it.
    static constexpr int32_t kEmboss = 0, kEngrave = 1;
    static constexpr uint32_t kCaption = 35158;
    // The failure of a label that lies beside every selected part.
    static constexpr int kBesideParts = -10;

    OperationLabel(MLabelData& label, const LabelPlacement& placement, std::vector<CorvanCore::Part*> parts);

    bool _PreOperation() override;
    // False when cancelled or when the boolean fails; the manager puts the parts back then.
    bool _DoOperation() override;

    // Where the run leaves its failure: the boolean's code, -1 for a label that could not be
    // placed or combined into nothing, the cancelled code (2) when cancelled; 0 when done.
    void ReportFailureTo(int* code) { m_failure = code; }

private:
    bool CombineInto(CorvanCore::Part& part, const MShapeProfile& outline, const double axis[3]);
    bool AddSeparatePart(const MShapeProfile& outline, const double axis[3]);

    MLabelData& m_label;
    LabelPlacement m_placement;
    std::vector<CorvanCore::Part*> m_parts;
    int m_ownFailure = 0;
    int m_labelled = 0;
    int* m_failure = &m_ownFailure;
};
