#pragma once
// The base of the modes that act on a triangle of a part under the cursor (marking, the
// triangle editing tools, labels and the like): only parts are picked, only selected parts
// are acted on, and one routine turns a click into a triangle of a part whose mesh is in
// memory and, for a mesh change, shared with no part that must not change with it.
#include <vector>

#include "ui/mouse/picking/MousePick.h"

class MSPicker;

namespace CorvanCore {
class Part;
}

class MMouseMarkBase : public MMousePick {
public:
    // Cursor id above 0: that cursor while the pointer is over the view; 0: the arrow;
    // below 0: only the mode's default cursor.
    MMouseMarkBase(CWnd* owner, int cursorId);

    // The pick cursor during mouse events, the default one on activation (null point).
    void UpdateCursor(UINT flags, const POINT* point) override;
    // The picker over the parts of the view's data set alone.
    MStlPickRPWrapper* _GetPicker() override;
    // Whether the view's data set holds a machine: without one, picks take every part.
    virtual bool DataSetHasMachine();
    virtual bool IsPartMarkable(CorvanCore::Part* part);
    // Appends the parts the mode may act on; answers how many.
    virtual int CollectMarkableParts(std::vector<CorvanCore::Part*>& parts);
    HCURSOR GetPickCursor() const { return m_pickCursor; }
    // The mode's picker for a click, taking selected parts only unless the data set holds
    // a machine; null when no part may be acted on (the parts are appended).
    MSPicker* PickerForClick(std::vector<CorvanCore::Part*>& parts);

    // The triangle of a markable part under the screen point, its mesh brought into memory
    // first (the user may decline: null). With `ownMesh` the part is first given a mesh of
    // its own where it shares one, as one undo step, and the triangle is that mesh's.
    static MStlTriangle* PickMarkableTriangle(MSPicker& picker, MMouseMarkBase& mode, CorvanCore::Part*& part,
                                              POINT point, bool ownMesh);

private:
    HCURSOR m_pickCursor = nullptr;
};
