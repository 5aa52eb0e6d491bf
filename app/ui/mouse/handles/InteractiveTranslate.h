#pragma once
// The translation handles: three arrows and three plane squares at the reference point of
// whatever a transformer moves. A drag along an arrow's whole screen length moves by the
// arrow's world length (a quarter of the smaller visible window extent), every step from
// the grab; the release commits through the transformer.
#include <cstdint>
#include <memory>

#include "kernel/geometry/MMPoint.h"
#include "model/scene/core/Notifications.h"
#include "platform/win/Geometry.h"
#include "ui/mouse/handles/InteractiveTranslators.h"

namespace CorvanCore {
class ViewPoint;
}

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

} // namespace InteractiveTranslation

class ManagerInteractiveTranslate : public MListener {
public:
    explicit ManagerInteractiveTranslate(std::unique_ptr<IInteractiveObjectTransformer> transformer);
    ~ManagerInteractiveTranslate() override;

    void Show()
    {
        m_dragged = m_hovered = 0;
        SetEnabled(true);
    }
    void Hide() { SetEnabled(false); }
    // The arrows' screen points in the view; false (nothing to show) without a reference.
    bool ComputeHandles(const CorvanCore::ViewPoint& view);
    // The handle within 4 pixels of the pointer: arrows first, then the squares.
    int32_t HitTest(POINT p) const;

    bool OnMouseMove(const CorvanCore::ViewPoint& view, POINT p, uint32_t buttons);
    void OnLButtonDown(const CorvanCore::ViewPoint& view, POINT p);
    void OnLButtonUp(POINT p);
    // The offset of the drag for the pointer; false when the handle gives none.
    bool ComputeTranslation(const CorvanCore::ViewPoint& view, POINT p, MMPoint3d<int32_t>& offset) const;
    // The transformer moved by the offset from the grab; a refusal ends the drag.
    void ApplyTranslation(const MMPoint3d<int32_t>& offset);

    int32_t GetDragged() const { return m_dragged; }
    int32_t GetHovered() const { return m_hovered; }
    IInteractiveObjectTransformer* GetTransformer() const { return m_transformer.get(); }
    void OnNotify(INotification*) override {}

private:
    int32_t m_dragged = 0;
    int32_t m_hovered = 0;
    // Origin, then the ends of the X, Y and Z arrows, in view pixels.
    POINT m_screen[4]{};
    bool m_hasReference = false;
    POINT m_press{};
    int32_t m_snapStep = 0;
    std::unique_ptr<IInteractiveObjectTransformer> m_transformer;
};
