#pragma once
// Pick-and-place of an imported support structure (mode 55): a drag that starts within 15
// pixels of the structure's projected box centre moves it over the plane the view shows,
// any other drag turns it about that centre. It works on the first structure of the current
// surface of the first selected part, only while that surface is imported (type 16); each
// drag is one undo step of kind 1055. The view keeps the mode in step with the current
// surface while pick-and-place is on.
#include <array>
#include <cstdint>

#include "ui/mouse/placing/PickAndPlace.h"

struct SupportStlItem;

class MMousePickAndPlaceSupport : public MMousePickAndPlace {
public:
    static constexpr int kModeIndex = 55;
    static constexpr int32_t kDragKind = 1055;
    enum Drag : uint8_t { DragNone = 0, DragMove = 1, DragTurn = 2 };

    explicit MMousePickAndPlaceSupport(CWnd* owner);

    int GetModeIndex() const override { return kModeIndex; }
    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;

    Drag GetDrag() const { return m_drag; }
    bool HasMoved() const { return m_moved; }
    // The structure the mode works on; null without one.
    SupportStlItem* Structure() const;

private:
    int ClientHeight() const;
    bool CentreWithin(POINT point, int64_t squared) const;

    double m_halfHeight = 0;
    double m_currentAngle = 0, m_previousAngle = 0;
    Drag m_drag = DragNone;
    int m_lastX = 0, m_lastY = 0;
    std::array<int32_t, 3> m_centre{0, 0, 0};
    bool m_moved = false;
    int m_cursor = kCursor;
};

// Fills mode row 55 of the mouse-mode factory (an empty row when `install` is false).
void RegisterPickAndPlaceSupportMode(bool install);
// While pick-and-place is on, mode 55 follows the current surface: activated on the active
// view when the surface is imported and the mode is not current, left when it is not.
void SyncPickAndPlaceSupportMode();
