#pragma once
// The drawings and attachments of the scene as the selection mode picks them: a press on
// one selects it (Shift toggles it and keeps the others), a press beside them all deselects
// them; a double click on a text opens its properties, on an attachment its file once the
// user confirmed it. After each change of the selection the drawing page shows the selected
// drawing's brush.
#include <functional>

#include "ui/mouse/selection/SelectMode.h"

namespace CorvanCore {
class DataSet;
}

class AnnotationSelection : public ISelectionMeasurements {
public:
    // `selectionChanged` may be empty; `owner` is the view the questions belong to.
    AnnotationSelection(CWnd* owner, std::function<void()> selectionChanged);

    bool Press(bool shift, POINT point, const MMTransformMatrix& view) override;
    bool DragTo(POINT, const MMTransformMatrix&) override { return false; }
    void Release(POINT) override {}
    void DoubleClick(CorvanCore::DataSet* set, POINT point, const MMTransformMatrix& view) override;
    void DeselectAll(CorvanCore::DataSet* set) override;
    void Reset() override {}
    void Draw(CorvanCore::IRenderingContext*) override {}

    // Whether an annotation of the set was hit; `toggle` inverts the hit ones and keeps the
    // others, else the hit ones are the selection.
    bool Click(CorvanCore::DataSet* set, bool toggle, POINT point);

private:
    CWnd* m_owner;
    std::function<void()> m_selectionChanged;
};
