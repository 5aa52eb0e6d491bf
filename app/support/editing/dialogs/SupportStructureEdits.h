#pragma once
// What the support structure dialogs change, without their windows: the first structure
// record of the current surface of the first selected part, rescaled about its box centre,
// rotated about a centre or moved, each as one undoable step of its own kind. A missing
// part, support, surface or structure changes nothing and records no step.
#include <array>
#include <cstdint>

struct SupportStlItem;
class MStlBase;
namespace CorvanCore {
class Part;
}

namespace SupportGeneration {

// Undo kinds of the dialogs' steps.
constexpr int32_t kRotateStructureKind = 1056;
constexpr int32_t kTranslateStructureKind = 1057;
constexpr int32_t kRescaleStructureKind = 1058;
// Internal units per millimetre.
constexpr int32_t kUnitsPerMillimetre = 10000;

// The structure the dialogs work on, and the part it belongs to; null without one.
SupportStlItem* CurrentStructure(CorvanCore::Part** part = nullptr);

// The first structure record of the part's current support surface; null without one.
SupportStlItem* StructureOf(CorvanCore::Part* part);
// Every mesh of the record moved or turned (degrees about the centre), with no undo step of
// its own: for the callers that record one around a whole drag.
void MoveStructureMeshes(SupportStlItem& structure, const std::array<int32_t, 3>& move);
void RotateStructureMeshes(SupportStlItem& structure, const std::array<float, 3>& degrees,
                           const std::array<int32_t, 3>& centre);

// The bounding box of the structure's measured mesh (its post-processed mesh when present,
// else the trimmed one, else the raw one), internal units; false for none or an empty mesh.
struct StructureBox {
    std::array<int32_t, 3> min{0, 0, 0};
    std::array<int32_t, 3> max{0, 0, 0};
    // (min + max) / 2 per axis, rounded toward zero.
    std::array<int32_t, 3> Centre() const;
    // The size in millimetres per axis.
    std::array<double, 3> SizeInMillimetres() const;
};
bool MeasureStructure(const SupportStlItem& structure, StructureBox& box);

// Scales every mesh of the current structure about its box centre. Factors of 0 or less
// would collapse or mirror it: refused. False when nothing was scaled.
bool RescaleCurrentStructure(const std::array<double, 3>& factors);
// Rotates every mesh by the angles in degrees about the centre (internal units).
bool RotateCurrentStructure(const std::array<float, 3>& degrees, const std::array<int32_t, 3>& centre);
// Moves every mesh; a move that would take the box past the integer range is refused.
bool TranslateCurrentStructure(const std::array<int32_t, 3>& move);

// The rotation centre's range per axis in millimetres that keeps the box in the integer
// range, for the rotate dialog's check.
struct CentreBounds {
    std::array<int32_t, 3> lower{0, 0, 0};
    std::array<int32_t, 3> upper{0, 0, 0};
};
CentreBounds RotationCentreBounds(const StructureBox& box);

// The coupling of the rescale dialog's factors and size changes: one typed value updates
// the others (all three axes when uniform). Sizes and changes in millimetres.
struct RescaleValues {
    std::array<double, 3> factors{1, 1, 1};
    std::array<double, 3> sizeChanges{0, 0, 0};
    std::array<double, 3> sizes{0, 0, 0};
    bool uniform = true;

    void FactorTyped(int axis, double factor);
    // Nothing along an axis of size 0: no factor follows from it.
    void SizeChangeTyped(int axis, double change);
};

} // namespace SupportGeneration
