#pragma once
// The bridge tool's step: two triangles (A, B, D) and (B, C, D) close the gap between the
// picked edges A-B and C-D of a part's mesh, kept in memory for undo and redo. Points and
// new triangles are remembered by their list numbers, which survive the mesh being made
// unique and the triangles being removed and made again.
#include <cstdint>
#include <string>

#include "model/operations/undo/OperationTemplates.h"

class MStlBase;
struct MStlPoint;

namespace CorvanCore {

class Part;

struct OperationCreateBridgeParameters {
    MStlPoint* a = nullptr; // first picked edge
    MStlPoint* b = nullptr;
    MStlPoint* c = nullptr; // second picked edge
    MStlPoint* d = nullptr;
    Part* part = nullptr;
    // From the current fix profile: the new triangles join the part's marking.
    bool mark = false;
};

constexpr int32_t kOperationCreateBridgeKind = 99;

class OperationCreateBridge : public Operation<IUndoProviderImpl<1>, OperationCreateBridgeParameters> {
public:
    OperationCreateBridge() : Operation(kOperationCreateBridgeKind) {}
    void GetName(std::wstring& name) override;
    // Numbers the points; a mesh shared with virtual copies is first made the part's own,
    // as an undoable action of its own.
    bool _PreOperation() override;
    bool _DoOperation() override;
    bool RestoreStateBefore() override;
    bool RestoreStateAfter() override { return _DoOperation(); }

    Part* GetEditedPart() const { return m_part; }

private:
    Part* m_part = nullptr;
    MStlBase* m_mesh = nullptr;
    int32_t m_points[4] = {-1, -1, -1, -1};
    int32_t m_triangles[2] = {-1, -1};
};

} // namespace CorvanCore
