#pragma once
// The translation handles: three arrows and three plane squares at the reference point of
// whatever a transformer moves. A drag along an arrow's whole screen length moves by the
// arrow's world length (a quarter of the smaller visible window extent), every step from
// the grab; the release commits through the transformer.
#include <cstdint>
#include <memory>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/core/Notifications.h"
#include "platform/win/Geometry.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/handles/InteractiveTranslators.h"

class MMOUSE;
namespace CorvanCore {
class IRenderingContext;
class ViewPoint;
} // namespace CorvanCore

namespace InteractiveTranslation {

enum Handle : int32_t { None = 0, ArrowX = 1, ArrowY = 2, ArrowZ = 3, SquareXY = 4, SquareXZ = 5, SquareYZ = 6 };

// The world length of the arrows in this view.
double ArrowLength(const CorvanCore::ViewPoint& view);

// The offset along one screen arrow v for the pointer move m: the share of v the move
// covers, times the world length. False for an arrow seen end-on.
bool AxisDragOffset(MMPoint2d<double> v, MMPoint2d<double> m, double length, int32_t& d);
// The move written as a * A + b * B over two screen arrows, each share times the length.
bool PlaneDragOffset(MMPoint2d<double> a, MMPoint2d<double> b, MMPoint2d<double> m, double length, int32_t& da,
                     int32_t& db);

// The drawing order of the three squares (hit-tested in reverse) for the screen arrows
// X, Y, Z from the origin: the square of the two arrows either side of the middle one is
// moved to the front or the back by which way round the other two lie.
void OrderPlaneHandles(const POINT screen[4], int32_t order[3]);

} // namespace InteractiveTranslation

class ManagerInteractiveTranslate : public MListener {
public:
    explicit ManagerInteractiveTranslate(std::unique_ptr<IInteractiveObjectTransformer> transformer);
    ~ManagerInteractiveTranslate() override;

    // Shown: drag and hover cleared, the reference and planar mode read again, the slice
    // stacks shown as moved with the handles. Hidden: the stacks back to normal.
    void Show();
    void Hide();
    // After a change in the document: the reference and planar mode again.
    void Refresh();
    // Planar: selected slice stacks move within the platform plane only (no Z arrow, no
    // upright squares).
    bool IsPlanar() const { return m_planar; }
    // The gizmo's own orientation and position instead of the world axes at the reference.
    void SetHandleFrame(const MMTransformMatrix& frame) { m_frame = frame; }
    const MMTransformMatrix& GetHandleFrame() const { return m_frame; }
    // The mode that gets the presses beside the handles; not owned, may be null.
    void SetCompanion(MMOUSE* companion) { m_companion.Set(companion); }
    // The arrows' screen points in the view; false (nothing to show) without a reference.
    bool ComputeHandles(const CorvanCore::ViewPoint& view);
    // The handle within 4 pixels of the pointer: arrows first, then the squares.
    int32_t HitTest(POINT p) const;

    bool OnMouseMove(const CorvanCore::ViewPoint& view, POINT p, uint32_t buttons);
    void OnLButtonDown(const CorvanCore::ViewPoint& view, POINT p, uint32_t buttons = 0);
    void OnLButtonUp(POINT p, uint32_t buttons = 0);
    // Squares in their order, then the arrows with their heads; the grabbed handle (or the
    // hovered one while nothing is grabbed) wide.
    void Draw(CorvanCore::IRenderingContext& context, const CorvanCore::ViewPoint& view);
    // The offset of the drag for the pointer; false when the handle gives none.
    // In planar mode an upward or downward share is refused: message 1606, the drag ends.
    bool ComputeTranslation(const CorvanCore::ViewPoint& view, POINT p, MMPoint3d<int32_t>& offset);
    // The transformer moved by the offset from the grab; a refusal ends the drag.
    void ApplyTranslation(const MMPoint3d<int32_t>& offset);

    // The transformer's reference point in the display unit, for the dialog's fields;
    // false without one.
    bool GetReferencePosition(double position[3]) const;

    int32_t GetDragged() const { return m_dragged; }
    int32_t GetHovered() const { return m_hovered; }
    IInteractiveObjectTransformer* GetTransformer() const { return m_transformer.get(); }
    const POINT* GetScreenPoints() const { return m_screen; }
    void OnNotify(INotification* notification) override;

private:
    void UpdatePlanarMode();
    int32_t m_dragged = 0;
    int32_t m_hovered = 0;
    // Origin, then the ends of the X, Y and Z arrows, in view pixels.
    POINT m_screen[4]{};
    bool m_hasReference = false;
    POINT m_press{};
    POINT m_last{};
    int32_t m_snapStep = 0;
    bool m_planar = false;
    std::unique_ptr<IInteractiveObjectTransformer> m_transformer;
    MMTransformMatrix m_frame;
    HandleSupport::Companion m_companion;
    int32_t m_order[3] = {6, 5, 4};
};
