#pragma once
// The repair tool that joins two hole-border edges of one part with a bridge: the first
// click takes a border edge, the pointer previews the quadrilateral the bridge would close,
// the second click runs the bridge operation. Escape drops the first edge, or leaves.
#include "kernel/geometry/MMPoint.h"
#include "model/scene/core/Notifications.h"
#include "ui/mouse/marking/MarkBase.h"

struct MStlPoint;

class MMouseCreateBridge : public MMouseMarkBase, public MListener {
public:
    static constexpr int kIndex = 56;

    struct Edge {
        CorvanCore::Part* part = nullptr;
        MStlPoint* a = nullptr;
        MStlPoint* b = nullptr;
        MMPoint3d<double> worldA{0, 0, 0};
        MMPoint3d<double> worldB{0, 0, 0};
        bool IsComplete() const { return part && a && b; }
        // The same two mesh points, in either order.
        bool SamePoints(const Edge& other) const
        {
            return (a == other.a && b == other.b) || (a == other.b && b == other.a);
        }
    };

    explicit MMouseCreateBridge(CWnd* owner);
    ~MMouseCreateBridge() override;

    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnCancel() override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return kIndex; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    void OnNotify(INotification* notification) override;

    const Edge& GetFirstEdge() const { return m_first; }
    const Edge& GetHoverEdge() const { return m_hover; }
    int GetCursorId() const;

private:
    // The border edge nearest the pointer, empty when it may not be the next edge.
    Edge PickEdge(POINT point);
    // The same, a compact mesh under the pointer first brought into memory (asking).
    Edge PickEdgeInMemory(POINT point);
    void Reset();

    Edge m_first;
    Edge m_hover;
    bool m_active = false;
};
