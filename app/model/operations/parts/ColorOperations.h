#pragma once
// Colours of parts as undo steps: brightness, contrast and gamma of the triangle colours or
// the material (kind 300, merged), a colour given to or taken from the marked triangles
// (kind 305, or 0 as a sub-step), every triangle's colour taken away (kind 304), and the
// overlapping triangles found, marked and optionally coloured (kind 416).
#include <cstdint>
#include <functional>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class Part;
}

struct OperationColorAdjustmentParameters {
    // Lightness shift in steps of 1/200.
    int32_t brightness = 0;
    // Degrees added to 45.
    int32_t contrast = 0;
    double gamma = 1.0;
};

class OperationColorAdjustment : public CorvanCore::OperationUndoFile<OperationColorAdjustmentParameters> {
public:
    OperationColorAdjustment() : OperationUndoFile(300) {}
    bool _DoOperation() override;
};

struct OperationColorMarkedTrianglesParameters {
    bool remove_color = false;
    // Red in the lowest byte; the top byte is cleared when stored.
    uint32_t color = 0xFFFFFFFFu;
    bool keep_marking = false;
    bool only_marked_parts = true;
};

class OperationColorMarkedTriangles : public CorvanCore::OperationUndoFile<OperationColorMarkedTrianglesParameters> {
public:
    // 305 for the user's command, 0 as a sub-step of another operation.
    explicit OperationColorMarkedTriangles(int32_t kind) : OperationUndoFile(kind) {}
    bool _PreOperation() override;
    // False when no part is left; nothing has changed then.
    bool _DoOperation() override;
};

struct OperationClearTriangleColorsParameters {};

class OperationClearTriangleColors
    : public CorvanCore::OperationUndoFile<OperationClearTriangleColorsParameters> {
public:
    OperationClearTriangleColors() : OperationUndoFile(304) {}
    bool _PreOperation() override;
    // False when the scope holds no part.
    bool _DoOperation() override;
};

struct DetectOverlapsParameters {
    bool color_result = false;
    uint32_t color = 0xFFFFFFFFu;
    bool keep_marking = true;
};

class OperationDetectOverlaps : public CorvanCore::OperationUndoFile<DetectOverlapsParameters> {
public:
    OperationDetectOverlaps() : OperationUndoFile(416) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
    // The kind's records, and the meshes too when the triangles found are coloured, so
    // that undo takes the colours back as well.
    bool SaveState(bool before) override;
};

namespace CorvanCore {

// Runs the colouring on the parts with the kind and redraws; true, and notified (29), when
// the step ran (no part to colour or a refused step is false).
bool ExecuteColorMarkedTriangles(const OperationColorMarkedTrianglesParameters& parameters,
                                 const std::vector<Part*>& parts, int32_t kind);
// Every triangle of the parts' meshes back to no colour as one undo step, then notifies
// (29) and redraws; false when there is no part or the step was refused.
bool ExecuteClearTriangleColors(const std::vector<Part*>& parts);
// On the selected parts of the active data set; false when there are none or it failed.
bool ExecuteDetectOverlaps(const DetectOverlapsParameters& parameters);

// The lightness changes of the colour adjustment, on L in 0..1, clamped to 0..1.
double AdjustLightnessBrightness(double lightness, int32_t brightness);
double AdjustLightnessContrast(double lightness, int32_t contrast);
double AdjustLightnessGamma(double lightness, double gamma);
// A packed colour (red lowest) with its lightness changed; the top byte of the result is 0.
uint32_t AdjustColorLightness(uint32_t colour, const std::function<double(double)>& change);

} // namespace CorvanCore
