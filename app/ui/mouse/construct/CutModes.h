#pragma once
// The cut tools' modes: the drawing mode hands left clicks to the cut data (polyline
// points, a circle centre, the two points of a straight cut); the contour mode toggles the
// section contours the section cut follows, all of one group.
#include <cstdint>

#include "kernel/mesh/queries/MNewSlicer.h"
#include "ui/mouse/picking/MousePick.h"

class MCutData;

class MMouseCut : public MMOUSE {
public:
    // A click this close (squared pixels) to the last point takes that point back.
    static constexpr double kTakeBackDistance = 32;

    explicit MMouseCut(CWnd* owner);
    ~MMouseCut() override;

    void OnLButtonDown(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    // The line drawn so far, the circle, the straight points and the preview's outline.
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    int GetModeIndex() const override { return MouseModeIndex::Cut; }

    // Not owned; the mode does nothing without one.
    void SetCutData(MCutData* data) { m_data = data; }
    MCutData* GetCutData() const { return m_data; }
    // The cursor resource of the cut data's stage; 0 for the default one.
    int GetCursorId() const;

private:
    MCutData* m_data = nullptr;
};

class MMouseCutContour : public MMousePick {
public:
    // The selection byte of a selected contour.
    static constexpr int32_t kSelected = 's';

    explicit MMouseCutContour(CWnd* owner);

    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    int GetModeIndex() const override { return MouseModeIndex::CutContour; }

    // Every contour of every part of the view's data set unselected.
    void ResetContourSelection();
    void ResetState() override { ResetContourSelection(); }
    int GetSelectedCount() const { return m_selectedCount; }
    MSliceContour* GetFirstSelected() const { return m_firstSelected; }

private:
    // The contour under the pointer on the selected parts, stored with its item's placement.
    bool PickContourUnderPointer(POINT point);

    MSliceContour* m_firstSelected = nullptr;
    int m_selectedCount = 0;
};
