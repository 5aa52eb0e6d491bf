#pragma once
// The support editor's two picking modes. Neither changes supports itself: both hand the
// pointer to the translate handles the editor keeps for what it edits, and both answer what
// lies under the pointer, configured by the sub-mode, for the editor's own steps.
#include <cstdint>

#include "ui/mouse/Picker.h"
#include "ui/mouse/tooling/ItemPickers.h"

class ManagerInteractiveTranslate;
class MSupportSurface;

namespace SupportEditing {

// The tree-support context: the handles that slide tree nodes (may be null) and the flag
// that keeps the pointer from them.
struct TreeSupportContext {
    ManagerInteractiveTranslate* handles = nullptr;
    bool suspended = false;
};

// The support editor's process-wide state the modes read; the editor fills it while it
// edits. Nothing is owned.
struct EditorState {
    TreeSupportContext* tree = nullptr;
    ManagerInteractiveTranslate* angledHandles = nullptr;
};
EditorState& GetEditorState();

} // namespace SupportEditing

class MMouseTreeSupport : public MMouseItemPick {
public:
    static constexpr int kIndex = 62;

    explicit MMouseTreeSupport(CWnd* owner);
    ~MMouseTreeSupport() override;
    void OnActivate(bool active) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return kIndex; }

    // The picker configured for the current sub-mode (Ctrl decides sub-mode 3).
    virtual MSPicker* CreatePicker(bool ctrl);
    // The hit under the pointer (its point into `point`), or null.
    virtual MSPicker::MIntersection* PickAt(MMPoint3d<double>& point, POINT at, bool ctrl);

private:
    HCURSOR m_cursors[5] = {};
};

class MMouseInteractiveAngledSupport : public MMouseItemPick {
public:
    static constexpr int kIndex = 64;

    explicit MMouseInteractiveAngledSupport(CWnd* owner);
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kIndex; }

    // The picker over the view's parts.
    virtual MSPicker* CreatePicker(bool ctrl);
    // A support surface under the pointer is reported (and null returned); else the part
    // surface hit, or null.
    virtual MSPicker::MIntersection* PickAt(MMPoint3d<double>& point, POINT at, UINT flags);

    MSupportSurface* GetPickedSupportSurface() const { return m_pickedSupportSurface; }
    bool IsPickedSurfaceCurrent() const { return m_pickedIsCurrent; }

private:
    MSupportSurface* m_pickedSupportSurface = nullptr;
    bool m_pickedIsCurrent = false;
};
