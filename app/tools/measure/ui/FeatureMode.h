#pragma once
// What the measuring modes of the 3D view share: picking a point, a straight edge or a
// triangle plane under the cursor, building an axis or plane of the active coordinate
// system, the preview item with its label following the cursor, and the commit that adds
// copies of the features and the item on them as one undo step.
#include <array>
#include <cstdint>
#include <memory>

#include "measure/items/MeasurementItem.h"
#include "ui/mouse/picking/MousePick.h"

namespace CorvanCore {
class DataSet;
struct MeasureInfo;
} // namespace CorvanCore

namespace Measure {

class MMouseMeasureFeatures : public MMousePick {
public:
    static constexpr int32_t kUndoKind = 150;
    // Feature kinds, one bit each.
    enum : int32_t { KIND_POINT = 1, KIND_ARC = 2, KIND_SPHERE = 4, KIND_LINE = 8, KIND_CYLINDER = 16, KIND_PLANE = 32 };
    // What the second feature is when it is not picked: an axis (1 to 3) or a plane through
    // the origin of the active coordinate system with normal Z, Y or X (4 to 6).
    enum : int32_t { PICK_SECOND = 0, AXIS_X = 1, AXIS_Y = 2, AXIS_Z = 3, PLANE_XY = 4, PLANE_XZ = 5, PLANE_YZ = 6 };
    enum State : int32_t { WAIT_FIRST = 0, WAIT_SECOND = 1, WAIT_THIRD = 2, WAIT_LABEL = 3 };

    MMouseMeasureFeatures(CWnd* owner, int cursor);
    ~MMouseMeasureFeatures() override;

    void OnActivate(bool active) override;
    // One click is never taken twice; while the click says so it runs again at once (a
    // built feature or extension lines off need no click of their own).
    void OnLButtonUp(UINT flags, POINT at) final;
    void OnCancel() override { Reset(); }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    // Drops what was picked so far.
    virtual void Reset();

    State GetState() const { return m_state; }
    const RPMeasurement* GetPreview() const { return m_preview.get(); }

protected:
    // The click's work; true when the click is to run again at once.
    virtual bool Click(POINT at) = 0;
    // Shown on the page after a commit (a kind may show another record).
    virtual void AdjustInfo(CorvanCore::MeasureInfo&) const {}
    // The item takes the preview's look before it goes into the data set.
    virtual void CopyLook(const RPMeasurement& preview, RPMeasurement& item, POINT at) const;

    // The feature of the kind under the cursor, with the item it lies on; null when nothing
    // of the kind is there. `surfaceToo`: a point may lie anywhere on the surface.
    std::unique_ptr<IMeasurementFeature> PickFeature(int32_t kind, POINT at, bool surfaceToo = false);
    // The hover highlight of the feature of the kind under the cursor, which is answered.
    // Unless `convert`, a compact part under the cursor is not made editable: that asks the
    // user, and a question on every move would stand between the user and the click.
    std::unique_ptr<IMeasurementFeature> Hover(int32_t kind, POINT at, bool convert = false);
    // The hover of a move (`flags` its keys and buttons): with the left button up, only a kind
    // the Snapping preferences let snap at once is looked for (points, edges and circles,
    // the rest); otherwise nothing is highlighted or answered until the click picks it.
    std::unique_ptr<IMeasurementFeature> MoveHover(int32_t kind, POINT at, UINT flags);
    // The axis or plane of the option built from the active coordinate system.
    std::unique_ptr<IMeasurementFeature> BuiltFeature(int32_t option) const;
    // The preview's label dragged to the window point.
    void DragLabel(POINT at);
    // Copies of the held features go into the data set and an item of the preview's kind on
    // them, with the preview's look, as one undo step; the page shows its record.
    void Commit(POINT at);
    CorvanCore::DataSet* DataSet() const;

    State m_state = WAIT_FIRST;
    std::array<bool, 3> m_components{true, true, true};
    std::array<std::unique_ptr<IMeasurementFeature>, 3> m_features;
    std::unique_ptr<RPMeasurement> m_preview;

private:
    bool m_inClick = false;
    // Where the preview's label was last dragged to.
    POINT m_labelAt{0, 0};
    bool m_labelShown = false;
};

// Whether measurements wait for a click that places their label.
bool ExtensionLinesOn();
// Kinds this family measures: any other counts as a point.
int32_t KnownFeatureKind(int32_t kind);
// A placeholder plane with a zero or non-finite normal measures nothing.
bool Measurable(const IMeasurementFeature& feature);

} // namespace Measure
