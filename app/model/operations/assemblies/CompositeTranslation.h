#pragma once
// Moves of composite objects (a group as one, a lone part as one): each unit's vector from
// its box, the moves of its parts built from it, and the translation of a part list run as
// one operation of a given kind (0: a nested step of another operation, no undo entry).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/operations/assemblies/CompositeObjects.h"
#include "model/operations/parts/OperationTranslateParts.h"

namespace CorvanCore {

class DataSet;

struct TranslationParameters {
    // Relative: the vector; absolute: where each unit's lower box corner goes.
    int32_t x = 0, y = 0, z = 0;
    bool relative = true;
    bool duplicate = false;
    // x, y, z are replaced by the machine's default part position (an absolute use).
    bool toDefaultPosition = false;
    bool keepZ = false;
};

// A chosen point of each unit's box lands on the target; per axis 0 the minimum, 1 the
// centre (truncated toward zero), 2 the maximum, anything else the custom coordinate held
// in x, y, z of the base.
struct AdvancedTranslationParameters : TranslationParameters {
    int32_t target[3] = {0, 0, 0};
    int32_t referenceMode[3] = {1, 1, 1};
};

// The vector of a unit with the box: relative (x, y, z); absolute (x, y, z) less the box's
// lower corner; Z 0 with keep_z.
void GetCompositeVector(const TranslationParameters& p, const IntegerBox& box, int32_t out[3]);
// Target less the reference point of the box.
void GetCompositeVector(const AdvancedTranslationParameters& p, const IntegerBox& box, int32_t out[3]);

// The document notifications after a move and after a move of copies.
constexpr int32_t kPartsMovedCode = 9, kPartsCopiedCode = 7;

// "Translate part: along vector: [x y z]" ("Duplicate and Translate part: " for copies).
void LogTranslation(const TranslationParameters& p);

// The machine's default part position of the data set (the default machine's without one)
// into x, y, z when the block asks for it.
void ResolveDefaultPosition(TranslationParameters& p, const DataSet* set);

// Every part of every unit with its unit's vector (from the unit's box as the scene keeps
// it), in unit order; units without a box (stale groups) move nothing.
using CompositeVector = std::function<void(const IntegerBox& box, int32_t out[3])>;
std::vector<OperationTranslateParts::ItemMove> BuildCompositeMoves(const CompositeObjects& units,
                                                                   const CompositeVector& vector);
template <class Parameters>
std::vector<OperationTranslateParts::ItemMove> BuildCompositeMoves(const Parameters& p, const CompositeObjects& units)
{
    return BuildCompositeMoves(units, [&p](const IntegerBox& box, int32_t out[3]) { GetCompositeVector(p, box, out); });
}

// Options: relative, duplicate, to default position, keep Z (non-zero bytes are set). The
// parts are moved as units through the operation manager with the kind, the move logged
// ("Translate part: along vector: [x y z]") and the document told (9, or 7 after copies);
// false when nothing moved or the manager refused.
bool TranslateCompositeObjects(const std::vector<Part*>& parts, const int32_t offset[3], const uint8_t options[4],
                               int32_t kind);
// Fills the part operations' service with the above.
void InstallCompositeTranslation();

} // namespace CorvanCore
