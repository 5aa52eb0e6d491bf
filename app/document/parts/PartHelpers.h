#pragma once
// Small part services the document's commands and other pages call: colour packing,
// marking by normal angle, showing and selecting lists of parts, the enabling tests and
// the set-up of the operations the commands run.
#include <cstdint>
#include <memory>
#include <vector>
#include "render/ColorPacking.h"

namespace CorvanCore {
class DataSet;
class IOperation;
class Part;
} // namespace CorvanCore
namespace Operations {
class OperationGroupingBase;
}

// The database's active data set (null without an application) and its selected parts in
// data-set order.
CorvanCore::DataSet* GetActiveDataSet();
std::vector<CorvanCore::Part*> GetSelectedPartsOfActiveDataSet();
// The selected parts; with none the missing-selection error box (37334) is shown.
bool GetSelectedPartsOrShowError(std::vector<CorvanCore::Part*>& parts);


// Recomputes the normals of the part's mesh and marks, by the normal in the part's
// placement: layer 0 where it points down within downAngle degrees of -Z, layer 1 where
// it points up within upAngle of +Z. Every other mark of the triangles is cleared.
void MarkTrianglesByAngle(CorvanCore::Part* part, double upAngle, double downAngle);

// At least one selected part in the active data set.
bool HasSelectedPartsForSurfaceToSolid();
bool HasSelectedPartsForAdvancedTranslate();

// Which parts of a data set AddFilteredPartsToOperation takes.
struct PartFilter {
    CorvanCore::DataSet* dataSet = nullptr;
    bool visible = true;
    bool selected = true;
};
// The parts' undo-persist sides join the operation's undo scope (null parts are skipped);
// false when the operation keeps no undo scope (it saves nothing to undo by).
bool AddPartsToOperation(CorvanCore::IOperation& operation, const std::vector<CorvanCore::Part*>& parts);
// Runs the operation with the parts in its undo scope; an operation that keeps no undo
// scope is refused (logged, nothing runs), so that no step runs that Undo cannot take back.
// The manager's result.
bool ExecuteOverParts(std::unique_ptr<CorvanCore::IOperation> operation, const std::vector<CorvanCore::Part*>& parts);
// The parts of the filter's data set whose visibility and selection match; their number.
int32_t AddFilteredPartsToOperation(CorvanCore::IOperation& operation, const PartFilter& filter);

// Connects the marked triangles of the parts as one undoable step (length in internal
// units, angle in degrees); the manager's result.
bool RunConnectMarked(int32_t maxEdgeLength, float angle, const std::vector<CorvanCore::Part*>& parts);
// Removes repeated triangles from the parts' meshes as one undoable step (modes: 0 keep, 1
// keep one, 2 remove every copy).
bool RunRemoveIdenticalTriangles(int32_t same, int32_t opposite, const std::vector<CorvanCore::Part*>& parts);
// Runs a grouping operation on the parts; the manager's result.
bool RunGroupingOperation(std::unique_ptr<Operations::OperationGroupingBase> operation,
                          const std::vector<CorvanCore::Part*>& parts);
// Takes the listed parts out of their groups as one undoable step over `parts` (a group
// left with one member dissolves). Only listed parts that are among `parts` leave, so that
// the undo step holds every part it changed; the manager's result.
bool RemovePartsFromGroup(const std::vector<CorvanCore::Part*>& parts, const std::vector<CorvanCore::Part*>& toRemove);

// Shows every hidden part and selects every unselected one; redraws when a part was
// shown, else refreshes the overlays when the selection changed.
void ShowAndSelectParts(const std::vector<CorvanCore::Part*>& parts);
// Shows every hidden part and inverts every selection; redraws when a part was shown,
// else refreshes the overlays (also for no parts).
void ShowAndToggleSelection(const std::vector<CorvanCore::Part*>& parts);
// Hides every visible part that is not selected; redraws when a part was hidden.
void HideUnselectedParts(const std::vector<CorvanCore::Part*>& parts);
