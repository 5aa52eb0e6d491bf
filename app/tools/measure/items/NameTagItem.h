#pragma once
// A part's name tag: a text annotation on a point of the part whose text, anchor and place
// are worked out from the part each time it is drawn, so that it follows renames, moves and
// the order of the parts without being told. The user may drag it; it then keeps its place
// relative to the part.
#include <cstdint>
#include <string>
#include <utility>

#include "measure/items/AnnotationTextItem.h"
#include "measure/items/PartTagDisplay.h"

namespace CorvanCore {
class Part;
} // namespace CorvanCore

namespace Measure {

class RPAnnotationStlTagName : public RPAnnotationText {
public:
    // The anchor is a point of the part (its picked item), held by the part's data set; the
    // tag's text object hangs on it in the world system.
    explicit RPAnnotationStlTagName(IMeasurementFeature& anchor);

    bool IsNameTag() const override { return true; }
    // The part the anchor lies on; null once it lies on none.
    CorvanCore::Part* GetPart() const;

    // The position in the part's data set (1-based, 1 when it is in none) and the name;
    // with paths a line with the file's folder, the name and extension, and "*" while the
    // mesh differs from the file. Empty when the display shows nothing of the part.
    static std::wstring TagText(CorvanCore::Part& part, const PartTagDisplay& display);
    // The text taken again from the part (the item's label follows).
    void RefreshText();
    // Anchor at the part's box centre, the label's upper-left corner at the tag's offset
    // from it, 3 pixels inside, in the view; `dc` measures the text (none: 0 by 0).
    void Layout(const RPCoordinateSystem& view, HDC dc);
    // The label's upper-left corner goes to the view point (pixels) of the tag's data set;
    // from then on the tag keeps that place relative to the part.
    void MoveTag(int32_t x, int32_t y);
    const MPoint& GetOffset() const { return m_offset; }
    bool IsMoved() const { return m_moved; }
    // Set by a drag, so that the tag shows its label grip while it is being moved; the
    // measurement modes clear it with the other items' handle states. True when it was set.
    bool HasHoverMark() const { return m_hover; }
    bool ClearHoverMark() { return std::exchange(m_hover, false); }

    // Laid out first; a tag without text draws nothing.
    void Render(CorvanCore::IRenderingContext* context) override;
    // Its text, anchor and place are made again from its part at each drawing: only where
    // the user dragged it is kept for undo.
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;

private:
    // The integer centre of the part's box; false without a part or a box.
    bool PartCentre(MPoint& centre) const;

    MPoint m_offset;
    // Dragged somewhere by the user (kept for undo), and being dragged now.
    bool m_moved = false;
    bool m_hover = false;
    int32_t m_halfWidth = 0;
    int32_t m_halfHeight = 0;
};

// Whether the feature is the anchor of a name tag of its data set: it belongs to the tag, which
// its part's tag switches make again, and is no measured feature of its own.
bool IsNameTagAnchor(const IMeasurementFeature& feature);

} // namespace Measure
