#pragma once
// User points (points of a mesh no triangle needs, kept by their keep flag) added to or
// deleted from a part by clicks, and a circle indicated by picking a circular feature or
// clicking three points.
#include <cstdint>
#include <functional>

#include "model/operations/undo/OperationTemplates.h"
#include "ui/mouse/marking/MarkBase.h"

class MNotifier;
struct MStlPoint;

namespace Operations {

struct OperationDeleteFreePointParameters {
    CorvanCore::Part* part = nullptr;
    MStlPoint* point = nullptr;
};

// Takes the keep flag off one user point of the part's mesh and deletes it; the part's mesh
// is first made its own where virtual copies share it.
class OperationDeleteFreePoint : public CorvanCore::OperationUndoFile<OperationDeleteFreePointParameters> {
public:
    static constexpr int32_t kKind = 10011;
    OperationDeleteFreePoint() : OperationUndoFile(kKind) {}
    bool _DoOperation() override;
    // Every part of every data set, their parts' and unique parts' states.
    bool SaveState(bool before) override;
};

} // namespace Operations

namespace FreePointSubMode {
enum : int { Add = 0, Delete = 1 };
}

class MMouseFreePoints : public MMousePick {
public:
    static constexpr int kIndex = 27;
    // How far from the pointer (pixels) a user point may lie for a delete click.
    static constexpr double kDeleteReach = 10.0;

    explicit MMouseFreePoints(CWnd* owner);
    ~MMouseFreePoints() override;
    // The document's notifier, told after a deletion; not owned, may be null.
    void SetNotifier(MNotifier* notifier) { m_notifier = notifier; }
    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return kIndex; }

    // The user point of a selected part within reach of the pointer; its world position.
    MStlPoint* PickUserPoint(POINT at, CorvanCore::Part*& part, MMPoint3d<double>& world);
    // A grid node, else a point on what lies under the pointer; false for nothing.
    bool PickPointToAdd(POINT at, bool acceptSurfaces, MMPoint3d<double>& point);

private:
    HCURSOR m_deleteCursor = nullptr;
    HCURSOR m_addCursor = nullptr;
    MNotifier* m_notifier = nullptr;
};

namespace CircleMethod {
enum : int { PickCircle = 0, ThreePoints = 1 };
}

class MMouseIndicateCircle : public MMouseMarkBase {
public:
    // The clicked points are shown.
    static constexpr int DRAW_CLICKED = 0x1;

    MMouseIndicateCircle(CWnd* owner, int cursorId);
    void SetMethod(int method) { m_method = method; }
    int GetMethod() const { return m_method; }
    void SetDoneCallback(std::function<void(int)> done) { m_done = std::move(done); }
    int GetPointCount() const { return m_count; }
    int GetDrawBits() const { return m_drawBits; }

    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    virtual void ResetCircleIndication();
    virtual void OnCircleIndicated(const MMArc& /*circle*/) {}
    // True when the concrete mode handled the click itself.
    virtual bool HandleClick(POINT /*point*/) { return false; }

    // The horizontal circle through the three points, at the highest of their heights, the
    // coordinates truncated to integers; false when the points lie on one line.
    static bool CircleThroughPoints(const MMPoint3d<double> points[3], MMArc& circle);

private:
    int m_drawBits = 0;
    int m_method = CircleMethod::ThreePoints;
    std::function<void(int)> m_done;
    MMPoint3d<double> m_points[3];
    int m_count = 0;
    HCURSOR m_defaultCursor = nullptr;
};

// The circle mode of the IGES points tool: each indicated circle goes to the tool's slot.
namespace IgesPoints {
class MMouseIndicateIgesPoints : public MMouseIndicateCircle {
public:
    static constexpr int kIndex = 28;
    explicit MMouseIndicateIgesPoints(CWnd* owner) : MMouseIndicateCircle(owner, 0) {}
    int GetModeIndex() const override { return kIndex; }
    void OnActivate(bool active) override;
    void OnCircleIndicated(const MMArc& circle) override;
    // The tool that takes the circles; empty: nobody.
    static void SetCircleTaker(std::function<void(const MMArc&)> taker);
};
} // namespace IgesPoints
