#pragma once
// The distance measuring mode of the 3D view: the user picks a first feature, then a second
// (or the mode builds it from the active coordinate system), a preview follows the cursor,
// and the last click places the label and adds the measurement with copies of its features
// as one undo step. Points, straight edges and triangle planes are measured here.
#include <array>
#include <cstdint>
#include <memory>

#include "measure/items/MeasurementItem.h"
#include "ui/mouse/picking/MousePick.h"

namespace CorvanCore {
class DataSet;
}

namespace Measure {

class MMouseMeasureDistance : public MMousePick {
public:
    static constexpr int kIndex = 33;
    static constexpr int kCursor = 185;
    static constexpr int32_t kUndoKind = 150;
    // Feature kinds, one bit each.
    enum : int32_t { KIND_POINT = 1, KIND_LINE = 8, KIND_PLANE = 32 };
    // What the second feature is when it is not picked: an axis (1 to 3) or a plane through
    // the origin of the active coordinate system with normal Z, Y or X (4 to 6), or the point
    // where a ray from the first point into the material meets the part again (7: the wall
    // thickness).
    enum : int32_t {
        PICK_SECOND = 0,
        AXIS_X = 1,
        AXIS_Y = 2,
        AXIS_Z = 3,
        PLANE_XY = 4,
        PLANE_XZ = 5,
        PLANE_YZ = 6,
        THROUGH_PART = 7
    };
    enum State : int32_t { WAIT_FIRST = 0, WAIT_SECOND = 1, WAIT_LABEL = 3 };

    explicit MMouseMeasureDistance(CWnd* owner);
    ~MMouseMeasureDistance() override;

    int GetModeIndex() const override { return kIndex; }
    void OnActivate(bool active) override;
    void OnMove(UINT flags, POINT at) override;
    void OnLButtonUp(UINT flags, POINT at) override;
    void OnCancel() override { Reset(); }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    // The kinds and option the page chose; what was picked so far is dropped. An unknown
    // kind counts as a point.
    void Configure(int32_t firstKind, int32_t secondKind, int32_t secondOption, std::array<bool, 3> components);
    // The second kind or option changed while the first feature stays fixed.
    void SetSecond(int32_t secondKind, int32_t secondOption);
    void Reset();

    State GetState() const { return m_state; }
    const RPMeasurement* GetPreview() const { return m_preview.get(); }

private:
    // The feature of the kind under the cursor, with the item it lies on; null when nothing
    // of the kind is there.
    std::unique_ptr<IMeasurementFeature> PickFeature(int32_t kind, POINT at);
    // The second feature built from the active coordinate system.
    std::unique_ptr<IMeasurementFeature> BuiltSecond() const;
    // The wall's other side behind the first point, clicked at `at`; null when the ray
    // from it meets no wall (an open mesh, nothing under the click).
    std::unique_ptr<IMeasurementFeature> ThroughPart(POINT at);
    // The preview over the features held now; null while one is missing or the pair does
    // not make a measurable distance.
    void RebuildPreview();
    void Commit(POINT at);
    void DragLabel(POINT at);
    // Slot 0 holds the feature of the lower kind bit; of two of one kind the first.
    int32_t FirstSlot() const;
    int32_t SecondSlot() const;
    CorvanCore::DataSet* DataSet() const;

    State m_state = WAIT_FIRST;
    int32_t m_firstKind = KIND_POINT, m_secondKind = KIND_POINT, m_option = PICK_SECOND;
    std::array<bool, 3> m_components{true, true, true};
    // Slot 0 holds the feature of the lower kind bit, slot 1 the other.
    std::array<std::unique_ptr<IMeasurementFeature>, 2> m_features;
    std::unique_ptr<RPMeasurement> m_preview;
    bool m_inClick = false;
};

// Mode 33 in the mouse-mode factory.
void RegisterDistanceMode(bool install);

} // namespace Measure
