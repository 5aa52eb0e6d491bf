#pragma once
// The rotation handles over the selected parts: turns a drag on a ring (or inside the sphere)
// into a rotation of the parts. Every step starts again from the placements the parts had
// when the drag began, so no rounding accumulates; the steps share one undo entry, and a
// step that changes nothing records none.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "model/scene/core/Notifications.h"
#include "platform/win/Geometry.h"
#include "ui/mouse/handles/HandleSupport.h"

class MMOUSE;
namespace CorvanCore {
class Group;
class IRenderingContext;
class Part;
class ViewPoint;
} // namespace CorvanCore

namespace InteractiveRotation {

enum Handle : int32_t { None = 0, RingZ = 1, RingY = 2, RingX = 3, RingScreen = 4, Free = 5 };

// Below this an angle or a cosine difference counts as nothing.
constexpr double kAngleEpsilon = 1.4901161e-7;

// Whole steps nearest the angle; exactly half a step rounds down.
int32_t SnapSteps(double radians, double step);

// The rotation about the axis through the origin as angles about X, Y and Z in degrees, in
// the form the dialog shows (a half turn about X and Z together reads as one about Y).
void AnglesFromAxisAngle(const MMPoint3d<double>& axis, double radians, double angles[3]);

// Axis and angle that turn a into b. The free handle turns about a x b (the viewing
// direction for a half turn); a ring about its own axis, reversed when b lies the other way.
void RotationFromVectors(const MMPoint3d<double>& a, const MMPoint3d<double>& b, int32_t handle,
                         const MMPoint3d<double>& handleAxis, const MMPoint3d<double>& viewDirection,
                         MMPoint3d<double>& axis, double& radians);

// What the drag needs of the support editing layer: whether any of the parts carries a
// support, and the user's leave to remove them (then removed as an undoable action; false
// on Cancel or when removal fails). Without hooks parts count as unsupported.
struct SupportHooks {
    std::function<bool(const std::vector<CorvanCore::Part*>&)> anyPartHasSupport;
    std::function<bool(const std::vector<CorvanCore::Part*>&)> confirmDeleteSupports;
};
void SetSupportHooks(SupportHooks hooks);
const SupportHooks& GetSupportHooks();

} // namespace InteractiveRotation

class ManagerInteractiveRotate : public MListener {
public:
    // The parts the handles act on: the selected parts of the active data set.
    using PartSource = std::function<std::vector<CorvanCore::Part*>()>;
    explicit ManagerInteractiveRotate(PartSource selectedParts);
    ~ManagerInteractiveRotate() override;

    // Shown: drag and hover cleared, the selection read again, notifications heard. Hidden:
    // deaf to them.
    void Show();
    void Hide();
    // The mode that gets the presses beside the handles; not owned, may be null.
    void SetCompanion(MMOUSE* companion) { m_companion.Set(companion); }
    // Centre and group centres read again from the parts' cached boxes.
    void Refresh();
    bool HasSelection() const { return m_hasSelection; }
    const MMPoint3d<double>& GetCentre() const { return m_centre; }

    // The pointer over a view: the handle under it (rings within 4 pixels), and the drag
    // from a press on a handle to the release. OnMouseMove answers whether a handle is
    // dragged or under the pointer.
    int32_t HitTest(const CorvanCore::ViewPoint& view, POINT p) const;
    bool OnMouseMove(const CorvanCore::ViewPoint& view, POINT p, uint32_t buttons = 0);
    void OnLButtonDown(const CorvanCore::ViewPoint& view, POINT p, uint32_t buttons = 0);
    void OnLButtonUp(POINT p = {}, uint32_t buttons = 0);
    int32_t GetHovered() const { return m_hovered; }
    // The point of the handle's plane (the sphere for the free handle) under the pointer,
    // relative to the centre.
    MMPoint3d<double> ComputeDragVector(const CorvanCore::ViewPoint& view, int32_t handle, POINT p) const;
    // Handle 1..3: Z, Y, X; 4: the viewing direction.
    static MMPoint3d<double> HandleAxis(const CorvanCore::ViewPoint& view, int32_t handle);

    // A drag on `handle` from `startVector` (relative to the centre).
    void BeginDrag(int32_t handle, const MMPoint3d<double>& startVector);
    // One pointer step: the drag vector snapped and, when its angle changed, applied.
    // `handleAxis` and `viewDirection` are the world vectors of the handle and the view.
    // Returns whether the parts were turned.
    bool DragTo(const MMPoint3d<double>& dragVector, const MMPoint3d<double>& handleAxis,
                const MMPoint3d<double>& viewDirection);
    // The release: the dialog's angles cleared; after a grab the document is told (code 9).
    void EndDrag();
    int32_t GetDragged() const { return m_dragged; }
    const MMPoint3d<double>& GetCurrentVector() const { return m_current; }

    void OnNotify(INotification* notification) override;

    // Rings (the one being dragged, or hovered while nothing is, drawn wide), the sphere
    // outline and, while dragging, the swept sector, over the view the context draws.
    void Draw(CorvanCore::IRenderingContext& context, const CorvanCore::ViewPoint& view);

private:
    bool Snap(const MMPoint3d<double>& dragVector, const MMPoint3d<double>& handleAxis,
              const MMPoint3d<double>& viewDirection);
    void Apply(const MMPoint3d<double>& handleAxis, const MMPoint3d<double>& viewDirection);

    MMPoint3d<double> PointOnSphere(const CorvanCore::ViewPoint& view, POINT p) const;
    bool OnVisiblePartCentre(const CorvanCore::ViewPoint& view, POINT p) const;

    PartSource m_selectedParts;
    int32_t m_dragged = 0;
    int32_t m_hovered = 0;
    MMPoint3d<double> m_start{0, 0, 0};
    MMPoint3d<double> m_current{0, 0, 0};
    std::map<MStlRevisionSystem::MGuid, MMTransformMatrix> m_startTransforms;
    MMPoint3d<double> m_centre{0, 0, 0};
    std::map<const CorvanCore::Group*, MMPoint3d<int32_t>> m_groupCentres;
    bool m_hasSelection = false;
    std::unique_ptr<HandleSupport::MovedPartFollowers> m_followers;
    HandleSupport::Companion m_companion;
};
