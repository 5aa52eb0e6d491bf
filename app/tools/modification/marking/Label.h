#pragma once
// The label's undoable step (kind 126): the document's label outline, placed on the view as
// its preview shows it, becomes a prism along the line of sight, laid on the surface the
// viewer sees (a label on a curved face follows it). Embossing unites it with
// each selected part (standing out by the depth towards the viewer), engraving cuts it in
// by the depth; as a separate part the prism is added on its own, standing on the parts.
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
