#pragma once
// The radius measuring mode of the 3D view: an arc or circle edge, a sphere, or three
// points on a circle; the label then follows the cursor until a click places it. The page's
// diameter choice decides whether the new item shows the diameter between extension lines
// or the radius.
#include <array>
#include <cstdint>

#include "measure/ui/FeatureMode.h"

namespace Measure {

class MMouseMeasureRadius : public MMouseMeasureFeatures {
public:
    static constexpr int kIndex = 35;
    static constexpr int kCursor = 185;

    explicit MMouseMeasureRadius(CWnd* owner);
    ~MMouseMeasureRadius() override;

    int GetModeIndex() const override { return kIndex; }
    void OnMove(UINT flags, POINT at) override;

    // The kind the page chose (point: three points; arc; sphere; any other counts as an arc)
    // and the diameter choice; what was picked so far is dropped.
    void Configure(int32_t kind, bool diameter);
    int32_t GetKind() const { return m_kind; }
    bool IsDiameter() const { return m_diameter; }

protected:
    bool Click(POINT at) override;
    void CopyLook(const RPMeasurement& preview, RPMeasurement& item, POINT at) const override;

private:
    void RebuildPreview();
    // How many points three-point measuring has so far.
    size_t PointCount() const;

    int32_t m_kind = KIND_ARC;
    bool m_diameter = false;
};

// Mode 35 in the mouse-mode factory.
void RegisterRadiusMode(bool install);

} // namespace Measure
