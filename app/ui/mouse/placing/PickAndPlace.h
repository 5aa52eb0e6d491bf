#pragma once
// Pick-and-place (38): a press near the centre of a selected part's box drags the selected
// parts over the plane the view shows (the platform in a slanted view), a press near a
// corner of a part's oriented box turns them about their common centre; any other press,
// and a click, belongs to the selection mode. Live steps are undoable actions; only a
// height change of parts that carry supports is committed as a translate operation, so
// that their supports follow. The measurements on the parts and the user coordinate
// systems attached to them follow the live steps.
#include <cstdint>
#include <map>
#include <memory>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "ui/mouse/MouseMode.h"

namespace CorvanCore {
class Part;
}
namespace HandleSupport {
class MovedPartFollowers;
}

class MMousePickAndPlace : public MMOUSE {
public:
    static constexpr int kIndex = 38;
    static constexpr int kCursor = 186, kMoveCursor = 187, kTurnCursor = 188;
    enum Grab : uint8_t { GrabNothing = 0, GrabMove = 1, GrabTurn = 2 };

    explicit MMousePickAndPlace(CWnd* owner);
    ~MMousePickAndPlace() override;

    int GetModeIndex() const override { return kIndex; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    void OnSuspend(MMOUSE* next) override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    // The mode that gets the presses that grab nothing (the selection mode when unset).
    void SetPartner(MMOUSE* partner) { m_partner = partner; }
    // What the starting command asks: parts follow the pointer, no placements kept.
    void ResetState() override;
    void SetLive(bool live) { m_live = live; }

    // What a press at the point would grab.
    Grab GrabAt(POINT point) const;
    Grab GetGrab() const { return m_grab; }
    // The cursor the last UpdateCursor chose (one of the cursor ids).
    int GetShownCursor() const { return m_shownCursor; }
    const MMPoint3d<double>& GetTotalMove() const { return m_totalMove; }
    const MMPoint3d<double>& GetTotalTurn() const { return m_totalTurn; }

    // The pointer's angle about the window point c, y counted upward; radians in [0, 2 pi).
    static double PointerAngle(double x, double yUp, double cx, double cyUp);

private:
    int ClientHeight() const;
    int FlippedY(int y) const;
    MMOUSE* Partner() const;
    void MoveStep(const MMPoint3d<double>& move);
    void TurnStep(const MMPoint3d<double>& turn);
    // Taken at the drag's first step.
    HandleSupport::MovedPartFollowers& Followers();
    void CommitMove();
    void SavePlacements();

    double m_halfHeight = 0;
    double m_previousAngle = 0;
    double m_currentAngle = 0;
    Grab m_grab = GrabNothing;
    int m_lastX = 0, m_lastY = 0;
    HCURSOR m_moveCursor = nullptr;
    HCURSOR m_turnCursor = nullptr;
    int m_shownCursor = kCursor;
    MMPoint3d<int32_t> m_pivot{0, 0, 0};
    MMOUSE* m_partner = nullptr;
    bool m_moved = false;
    // The supports question was declined: the rest of the drag is ignored.
    bool m_declined = false;
    bool m_forwarding = false;
    bool m_live = false;
    MMPoint3d<double> m_totalMove{0, 0, 0};
    MMPoint3d<double> m_totalTurn{0, 0, 0};
    std::map<CorvanCore::Part*, MMTransformMatrix> m_savedPlacements;
    // What follows the parts through the live steps of the drag under way.
    std::unique_ptr<HandleSupport::MovedPartFollowers> m_followers;
};
