#pragma once
// One triangle added to or taken out of a part's mesh, undone by the opposite edit rather
// than by a snapshot. Points, triangles and the triangle's place in the feature tree are
// remembered by numbers, which stay valid while later edits of the mesh are undone first.
#include <cstdint>
#include <string>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

class MStlBase;
struct MStlPoint;
struct MStlTriangle;

namespace CorvanCore {

class Part;

struct OperationCreateTriangleParameters {
    // In pick order.
    MStlPoint* first = nullptr;
    MStlPoint* second = nullptr;
    MStlPoint* third = nullptr;
    Part* part = nullptr;
};

constexpr int32_t kOperationCreateTriangleKind = 87;

class OperationCreateTriangle : public Operation<IUndoProviderImpl<1>, OperationCreateTriangleParameters> {
public:
    OperationCreateTriangle() : Operation(kOperationCreateTriangleKind) {}
    void GetName(std::wstring& name) override;
    // Numbers the points; a mesh shared with virtual copies is first made the part's own,
    // as an undoable action of its own.
    bool _PreOperation() override;
    // The triangle turned where most of its edges' single neighbours run those edges the
    // same way; false (and no history entry) when the mesh refuses it.
    bool _DoOperation() override;
    bool RestoreStateBefore() override;
    bool RestoreStateAfter() override { return _DoOperation(); }

    Part* GetEditedPart() const { return m_part; }
    int32_t GetCreatedTriangle() const { return m_triangle; }

private:
    Part* m_part = nullptr;
    MStlBase* m_mesh = nullptr;
    int32_t m_triangle = -1;
    int32_t m_points[3] = {-1, -1, -1};
};

struct OperationDeleteTriangleParameters {
    MStlTriangle* triangle = nullptr;
    Part* part = nullptr;
};

constexpr int32_t kOperationDeleteTriangleKind = 86;

class OperationDeleteTriangle : public Operation<IUndoProviderImpl<1>, OperationDeleteTriangleParameters> {
public:
    OperationDeleteTriangle() : Operation(kOperationDeleteTriangleKind) {}
    void GetName(std::wstring& name) override;
    // Remembers where the triangle lives: its corners' numbers, the sub-feature indices down
    // to its surface, its position there and the last texture laid on it.
    bool _PreOperation() override;
    // Asks about supports and about loading the active parts first; declining either
    // changes nothing.
    bool _DoOperation() override;
    // The triangle made again on the same corners at the same place, with its texture.
    bool RestoreStateBefore() override;
    bool RestoreStateAfter() override { return _DoOperation(); }

    const std::vector<int32_t>& GetFeaturePath() const { return m_path; }
    int32_t GetPosition() const { return m_position; }

private:
    Part* m_part = nullptr;
    int32_t m_points[3] = {-1, -1, -1};
    // Sub-feature indices from the root, then the surface's index in the last feature.
    std::vector<int32_t> m_path;
    int32_t m_position = -1;
    int32_t m_texture = -1;
    float m_uv[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace CorvanCore
