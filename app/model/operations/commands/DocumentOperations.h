#pragma once
// The document-level operations that commands, mouse modes and tool pages hand to the
// operation manager: grouping parts, connecting marked triangles, selecting support
// elements and the collision check of parts that may be held in compact storage. Each
// takes the parts it works on from its undo scope, in the scope's order, never from the
// current selection.
#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

class MStlBase;

namespace CorvanCore {
class Part;
}

namespace Operations {

// ---- grouping ---------------------------------------------------------------------------------

struct OperationGroupingParameters {
    int32_t unused[2] = {0, 0};
};

// Undo by file: the first part's data set (mask 1) and the group records (mask 64) of the
// parts and of every other member of their groups as they were before the step, so that
// undo rebuilds the old groups whole.
class OperationGroupingBase : public CorvanCore::OperationUndoFileBase<OperationGroupingParameters> {
public:
    OperationGroupingBase();
    bool SaveState(bool before) override;

protected:
    // The parts of the undo scope as the step found them.
    std::vector<CorvanCore::Part*> ScopeParts() const;
    // The parts whose groups the step changes.
    virtual std::vector<CorvanCore::Part*> AffectedParts() const { return ScopeParts(); }

private:
    CorvanCore::UndoScope m_saveScope;
};

// Every part of the scope joins one new group; the groups they were in are dissolved.
// Needs two parts.
class OperationGroup : public OperationGroupingBase {
public:
    void GetName(std::wstring& name) override;
    bool _PreOperation() override;
    bool _DoOperation() override;
    bool RestoreStateBefore() override;
    bool RestoreStateAfter() override;
};

// The groups of the scope's parts are dissolved.
class OperationUnGroup : public OperationGroupingBase {
public:
    void GetName(std::wstring& name) override;
    bool _PreOperation() override;
    bool _DoOperation() override;
    bool RestoreStateAfter() override;
};

// The listed parts leave their groups (a group left with one member goes too).
class OperationRemoveFromGroup : public OperationGroupingBase {
public:
    void GetName(std::wstring& name) override;
    bool _PreOperation() override;
    bool _DoOperation() override;
    std::vector<CorvanCore::Part*>& GetPartsToRemove() { return m_partsToRemove; }

protected:
    std::vector<CorvanCore::Part*> AffectedParts() const override;

private:
    std::vector<CorvanCore::Part*> m_partsToRemove;
};

// ---- connecting marked triangles ----------------------------------------------------------------

struct ConnectMarkedParameters {
    int32_t maxEdgeLength = 0; // internal units
    float angle = 0.0f;
};

// The repair subsystem's marked-triangle fixer: closes the gaps between the marked
// triangles of the mesh with triangles whose edges are at most the length.
using MarkedTrianglesFixer = std::function<void(MStlBase& mesh, double angle, double maxEdgeLength)>;
// Installed by the repair subsystem; without one the operation changes no triangle.
void SetMarkedTrianglesFixer(MarkedTrianglesFixer fixer);

// Undo file over every part of every data set (mask 142). Refuses an edge length of 0.
class OperationConnectMarked : public CorvanCore::OperationUndoFileBase<ConnectMarkedParameters> {
public:
    OperationConnectMarked();
    bool _PreOperation() override;
    bool _DoOperation() override;
    bool SaveState(bool before) override;
};

// ---- support selection ----------------------------------------------------------------------------

struct OperationSelectSupportParameters {
    CorvanCore::Part* part = nullptr;
    int32_t surfaceIndex = 0;
    int32_t elementIndex = 0; // kind 0 only
    bool select = true;
    // 0 an element of the surface's element list, 1 its first, 2 its second fixed element.
    int32_t elementKind = 0;
};

// The support structures of parts, as the selection operation sees them. The support
// subsystem installs one; without one every part counts as having no support.
class ISupportElementSelection {
public:
    virtual ~ISupportElementSelection() = default;
    // False when the part has no support or an index does not address an element (nothing
    // changes then).
    virtual bool SetElementSelected(CorvanCore::Part& part, int32_t surfaceIndex, int32_t elementKind,
                                    int32_t elementIndex, bool selected) = 0;
};
void InstallSupportElementSelection(ISupportElementSelection* selection);

// Kept in memory: undo applies the inverse of the requested state, redo the state again.
class OperationSelectSupport
    : public CorvanCore::Operation<CorvanCore::IUndoProviderImpl<1>, OperationSelectSupportParameters> {
public:
    OperationSelectSupport();
    void GetName(std::wstring& name) override;
    bool _DoOperation() override;
    bool RestoreStateBefore() override;
    bool RestoreStateAfter() override;

private:
    bool Apply(bool select);
};

// ---- collision check of compact parts --------------------------------------------------------------

// A mesh placed in the scene, for the collision checker.
struct CollisionEntry {
    MMTransformMatrix placement;
    MStlBase* mesh = nullptr;
};
// Appends an entry for each part whose mesh is in standard or compact storage (others are
// skipped) and the part to `owners`.
void AddPartCollisionEntries(const std::vector<CorvanCore::Part*>& parts, std::vector<CollisionEntry>& entries,
                             std::vector<CorvanCore::Part*>& owners);
// The index pairs (first < second, in order) of entries whose meshes come within the
// clearance of each other (0: touch or intersect), compact meshes searched in their compact
// storage; false (and no pairs) when there was nothing to check (fewer than two entries)
// or a placement could not be inverted.
bool FindCollidingEntries(const std::vector<CollisionEntry>& entries, std::vector<std::pair<size_t, size_t>>& pairs,
                          double clearance = 0.0);

struct OperationCollisionDetectionForCompactParams {
    // Receives the colliding parts, each once; left alone when nothing collides.
    std::vector<CorvanCore::Part*>* collidingParts = nullptr;
    // Internal units: meshes closer than this collide.
    double clearance = 0.0;
};

// Records no undo state. Fails when there was nothing to check (fewer than two meshes).
class OperationCollisionDetectionForCompact
    : public CorvanCore::OperationUndoFileBase<OperationCollisionDetectionForCompactParams> {
public:
    OperationCollisionDetectionForCompact();
    bool _DoOperation() override;
    bool SaveState(bool) override { return true; }
    bool RestoreState(bool) override { return true; }
};

// Kind codes of the family.
constexpr int32_t kOperationGroupKind = 10000;
constexpr int32_t kOperationConnectMarkedKind = 10001;
constexpr int32_t kOperationSelectSupportKind = 10006;
constexpr int32_t kOperationCollisionForCompactKind = 10012;

} // namespace Operations
