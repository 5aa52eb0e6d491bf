#pragma once
// The information mode of the 3D view: moving the cursor shows what lies under it on the
// current measurement page (a point, edge, arc, sphere or cylinder, or the triangle with its
// corners and normal); nothing is ever added to the model, and a click leaves the mode.
#include <cstdint>

#include "measure/ui/FeatureMode.h"

namespace Measure {

class MMouseMeasureInfo : public MMouseMeasureFeatures {
public:
    static constexpr int kIndex = 34;
    static constexpr int kCursor = 185;

    explicit MMouseMeasureInfo(CWnd* owner);

    int GetModeIndex() const override { return kIndex; }
    void OnMove(UINT flags, POINT at) override;

    // The kind shown: a point, line, arc, sphere, cylinder, or a plane meaning the triangle
    // under the cursor; any other counts as a point.
    void Configure(int32_t kind);
    // The record of what lies at the window point (kind 0 over nothing).
    CorvanCore::MeasureInfo InfoAt(POINT at);

protected:
    bool Click(POINT at) override;

private:
    int32_t m_kind = KIND_POINT;
};

// Mode 34 in the mouse-mode factory.
void RegisterInfoMode(bool install);

} // namespace Measure
