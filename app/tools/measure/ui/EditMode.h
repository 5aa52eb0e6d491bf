#pragma once
// The measurements of the selection mode's view as the user edits them there: a press
// selects the measurement or annotation under the pointer and grabs a grip of a selected
// one; moving with the button held drags the label (grips 2 and 3) or picks the feature at
// a measured end again (grips 0 and 1), the changed measurement shown as a preview; the
// release puts the new feature in place of the old one as one undo step. A label, a text or
// a name tag dragged somewhere else is one undo step too. Whatever is dragged, the selected
// drawings and attachments go along by the pointer's offset, in the same undo step; a
// selected drawing or attachment is itself dragged so.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "measure/ui/FeatureMode.h"
#include "ui/toolpages/annotation/AnnotationSelection.h"

namespace CorvanCore {
class UndoableActionScope;
}

namespace Measure {

class MMouseMeasureEdit : public MMouseMeasureFeatures {
public:
    static constexpr int kIndex = 65;

    explicit MMouseMeasureEdit(CWnd* owner);
    ~MMouseMeasureEdit() override;

    int GetModeIndex() const override { return kIndex; }

    // A grip of a selected measurement under the point is taken, else a selected drawing or
    // attachment under it; false when none is. What is taken stays held until the release
    // or a reset, and undo and redo wait so long.
    bool Grab(POINT at);
    // False while nothing is grabbed.
    bool Drag(POINT at);
    void Release(POINT at);
    void Reset() override;

    const RPMeasurement* GetGrabbed() const { return m_grabbed; }
    int32_t GetHandle() const { return m_handle; }
    // Whether any editor holds something grabbed now.
    static bool AnyDragInProgress();

protected:
    bool Click(POINT) override { return false; }

private:
    // The feature at the grabbed end and whether the preview measures something with the
    // picked one in its place.
    IMeasurementFeature* OldFeature() const;
    bool PreviewValid() const;
    bool GrabAt(POINT at);
    // Before the grabbed label first moves: its place before the drag is what undo restores.
    void BeginMoveStep(POINT at);
    void EndMoveStep();
    // The grabbed item itself follows the pointer, or its end picks again.
    void DragGrabbed(POINT at);
    // The selected drawings and attachments by the pointer's offset since the last move.
    void MoveFollowers(POINT at);
    // Moves of the followers that no open step holds (an end picked again opens its step
    // only at the release): taken back, the step opened by `open`, then made again in it.
    template <class Open> void RecordFollowers(Open open);

    RPMeasurement* m_grabbed = nullptr;
    int32_t m_handle = MAnnotation::kNoHandle;
    int32_t m_kind = KIND_POINT;
    // The grabbed distance's extension vectors, so that its label keeps its place while an
    // end is picked again.
    std::array<MPoint, 2> m_vectors{};
    POINT m_pressedAt{0, 0};
    POINT m_lastAt{0, 0};
    // The selected drawings and attachments of the drag, taken at its first move, with
    // their points before it; `m_unrecorded` while no step held their moves.
    bool m_followersTaken = false;
    bool m_unrecorded = false;
    std::vector<std::pair<RPMeasurement*, std::vector<std::array<int32_t, 2>>>> m_followers;
    // Open from the first move of a grabbed label until the release.
    std::unique_ptr<CorvanCore::UndoableActionScope> m_moveStep;
};

// What the selection mode hands its measurement clicks to: the annotation cases (double
// clicks on texts and attachments, the drawing page told of changes) and the editor above.
class MeasurementSelection : public AnnotationSelection {
public:
    MeasurementSelection(CWnd* owner, std::function<void()> selectionChanged);
    ~MeasurementSelection() override;

    bool Press(bool shift, POINT point, const MMTransformMatrix& view) override;
    bool DragTo(POINT point, const MMTransformMatrix& view) override;
    void Release(POINT point) override;
    // On a distance, radius, angle or bounding box: the real-life measurement opens on it;
    // on texts and attachments as before.
    void DoubleClick(CorvanCore::DataSet* set, POINT point, const MMTransformMatrix& view) override;
    // The annotation page's edit button follows the selection too.
    void DeselectAll(CorvanCore::DataSet* set) override;
    void Reset() override;
    void Draw(CorvanCore::IRenderingContext* context) override;

    MMouseMeasureEdit& Editor() { return *m_editor; }

private:
    std::function<void()> m_changed;
    std::unique_ptr<MMouseMeasureEdit> m_editor;
};

// The selection modes made from now on edit measurements so; false: they pick none.
void RegisterMeasurementSelection(bool install, std::function<void()> selectionChanged);

} // namespace Measure
