#pragma once
// The measurement tool that puts one bounding-box measurement on a clicked part (a sub-part
// counts as its part), unless the part has one already; each is one undo step with its
// feature.
#include "ui/mouse/MouseMode.h"

class MMouseMeasurementBBox : public MMOUSE {
public:
    static constexpr int kIndex = 36;
    static constexpr int32_t kUndoKind = 150;

    explicit MMouseMeasurementBBox(CWnd* owner);
    void OnActivate(bool active) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kIndex; }
};
