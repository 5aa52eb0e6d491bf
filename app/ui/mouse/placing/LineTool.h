#pragma once
// The base of the two modes that act along a line picked on a part (rotation about it,
// moving along it): parts and sub-parts are what they pick, moves do nothing while the
// immediate line snapping is off, and presses they do not take go to the selection mode,
// whose band is dropped when it stays smaller than 8 pixels both ways. Each mode pairs
// with the handle mode its dialog switches to: a camera, the selection or that mode on top
// only covers it (its line and dialog stay); any other tool removes it from the stack.
#include "kernel/geometry/shapes/MMLine.h"
#include "model/scene/core/Notifications.h"
#include "ui/mouse/picking/MousePick.h"

class MMouseLineTool : public MMousePick, public MListener {
public:
    static constexpr int kDefaultCursor = 567, kActiveCursor = 1051;

    MMouseLineTool(CWnd* owner, int handleModeIndex);
    ~MMouseLineTool() override;

    MStlPickRPWrapper* _GetPicker() override;
    void OnMouseLeave() override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    void OnSuspend(MMOUSE* next) override;
    void OnModeChanged(MMOUSE* newTop, MMOUSE* previousTop) override;
    void OnNotify(INotification* notification) final;

    // The mode that gets the presses this one does not take (the selection mode when unset).
    void SetCompanion(MMOUSE* companion) { m_companion = companion; }
    MMOUSE* Companion() const;
    // The cursor id now shown: the active one over what a press would take.
    int GetShownCursor() const { return m_activeCursor ? kActiveCursor : kDefaultCursor; }

    // Both ends the same as the other line's, or all zero: no line.
    static bool IsZeroLine(const MMLine& line);
    // The two points swapped unless the line runs towards positive x (then y, then z).
    static void OrientPositive(MMLine& line);

protected:
    // Selection changed or a part removed; another data set made active; the document's
    // code 5 (its parts replaced).
    virtual void OnSelectionChanged() = 0;
    virtual void OnDataSetChanged() = 0;
    virtual void OnDocumentReset() = 0;
    // Whether the stack rules apply now; the dialog of the pair hidden.
    virtual bool FollowsModeChanges() const { return true; }
    virtual void HideDialog() = 0;
    // Covered by a camera, the selection or the paired handle mode: not really leaving.
    bool IsCovered() const { return m_covered; }
    void SetCovered(bool covered) { m_covered = covered; }
    void RefreshOverlays() const;

    static bool LinesSnapping();
    void ShowActiveCursor(bool active) { m_activeCursor = active; }
    bool ActiveCursorShown() const { return m_activeCursor; }

    void PressCompanion(UINT flags, POINT point);
    // A held left button away from the companion's press drags for the companion.
    void MoveCompanion(UINT flags, POINT point);
    // Ends a companion drag; false when none ran.
    bool ReleaseCompanionDrag(UINT flags, POINT point);
    // A click where no triangle is hit goes to the companion as a click; true then.
    bool ClickThroughEmptySpace(UINT flags, POINT point);
    bool CompanionDragging() const { return m_companionDrag; }
    POINT CompanionPress() const { return m_companionPress; }
    void DrawCompanion(CorvanCore::IRenderingContext* context);

private:
    int m_handleMode;
    bool m_covered = false;
    HCURSOR m_defaultCursor = nullptr;
    HCURSOR m_moveCursor = nullptr;
    bool m_activeCursor = false;
    MMOUSE* m_companion = nullptr;
    bool m_companionDrag = false;
    POINT m_companionPress{0, 0};
};
