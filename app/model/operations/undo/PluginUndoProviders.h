#pragma once
// The plug-in undo providers the operation manager installs: the supports' and the Z
// compensation's sections at the end of every undo file. The supports' records come through
// hooks the support model fills.
#include <functional>
#include <string>
#include <vector>

#include "model/operations/undo/Operation.h"
#include "model/scene/parts/PartPropertySnapshot.h"

class MFile;
class MStlBase;
namespace CorvanCore {
class Part;
}

namespace SupportGeneration {

// What the provider needs of the support model, filled when supports exist: whether a mesh
// carries a support, removing it, and one part's support record in an undo stream (write,
// read into the mesh, and skip when its part is gone). Empty hooks leave the block empty.
struct SupportUndoHooks {
    std::function<bool(MStlBase*)> hasSupport;
    std::function<void(MStlBase*)> removeSupport;
    std::function<bool(MFile&, MStlBase&)> write;
    std::function<bool(MFile&, MStlBase&)> read;
    std::function<bool(MFile&)> skip;
};
SupportUndoHooks& GetSupportUndoHooks();

// Only with a unique-part record whose mask has bit 0 or 1: the count, then per distinct
// mesh the 32-bit undo reference of its first part, a 16-bit has-support value and, when 1,
// the support record. Records whose part no longer lives are skipped by their length.
class SupportUndoProvider : public CorvanCore::IPluginUndoProvider {
public:
    void SaveUndo(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos,
                  const CorvanCore::UndoScope& scope) override;
    void RestoreUndo(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;
};
} // namespace SupportGeneration

namespace ZCompensation {

// The status of undo and redo is kept on the part's unique part, so every virtual copy
// shares it. The part's own property first, then its unique part's; 0 when neither has one.
Status GetStatus(const CorvanCore::Part& part);
// On the unique part: an existing value object keeps its identity and takes the status.
void SetStatus(CorvanCore::Part& part, Status status);

// Only with a unique-part record: the count, then per distinct mesh the 32-bit undo
// reference of its first part and its status. The block has no length of its own, so save
// and restore read and write exactly the same fields. References that no longer name a
// live part are read and skipped.
class ZCompensateUndoProvider : public CorvanCore::IPluginUndoProvider {
public:
    void SaveUndo(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos,
                  const CorvanCore::UndoScope& scope) override;
    void RestoreUndo(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;
};

// The Z-compensation operation's settings, at their defaults.
struct ZCompensationParameters {
    ZCompensationParameters();

    float compensation = 0.125f;
    int32_t removeSelfIntersections = 1;
    int32_t preserveSmallFeatures = 0;
    int32_t compensationType = 0; // index of the chosen type
    int32_t furtherValue = 0;
    float preserveThinThickness = 0.01f;
    int32_t saveCompensationToPartName = 1;
    // The dialog sets it from its settings; 0 until then rather than undefined.
    int32_t useAngleCorrection = 0;
    // 1 - sin(15 degrees * k), k = 0..6, rounded.
    std::vector<float> angleCorrectionFactors;
    int32_t filterSharpTriangles = 1;
    std::wstring logText; // the confirmed dialog's settings, for the parts' histories
};

} // namespace ZCompensation
