#pragma once
// The repair tool that adds one triangle to a part from three clicked mesh points (hole
// border points, and free points when the preferences say so): the chosen corners are
// marked, the point nearest the pointer is previewed as the next corner with a rubber band,
// the third click adds the triangle as one undoable step.
#include "kernel/geometry/MMPoint.h"
#include "model/scene/core/Notifications.h"
#include "ui/mouse/marking/MarkBase.h"

struct MStlPoint;

class MMouseCreateTriangle : public MMouseMarkBase, public MListener {
public:
    static constexpr int kIndex = 15;

    explicit MMouseCreateTriangle(CWnd* owner);
    ~MMouseCreateTriangle() override;

    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnCancel() override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return kIndex; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    void OnNotify(INotification* notification) override;

    // Corners chosen: 0, 1 or 2.
    int GetState() const { return m_state; }
    MStlPoint* GetCorner(int index) const { return index == 0 ? m_corner1 : m_corner2; }
    MStlPoint* GetHoverPoint() const { return m_hover; }
    CorvanCore::Part* GetOwnerPart() const { return m_ownerPart; }
    int GetCursorId() const { return 200 + m_state; }

private:
    // The mesh point nearest the pointer on the selected parts; null when none.
    MStlPoint* PickCorner(POINT point, CorvanCore::Part*& part);
    void Reset(bool notify);

    int m_state = 0;
    MStlPoint* m_corner1 = nullptr;
    MStlPoint* m_corner2 = nullptr;
    MStlPoint* m_hover = nullptr;
    MMPoint3d<double> m_world1{0, 0, 0};
    MMPoint3d<double> m_world2{0, 0, 0};
    MMPoint3d<double> m_worldHover{0, 0, 0};
    CorvanCore::Part* m_ownerPart = nullptr;
    bool m_active = false;
};
