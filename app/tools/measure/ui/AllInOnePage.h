#pragma once
// The all-in-one measurement page: the distance choices (without the bounding box, always
// all three components) with a radius page and an angle page of its own stacked below them,
// so that one docked page reaches the three kinds of measuring.
#include <memory>

#include "measure/ui/DistancePage.h"

namespace Measure {

class CToolPageMeasureAngle;
class CToolPageMeasureRadius;

class CToolPageMeasureAllInOne : public CToolPageMeasureDistance {
public:
    static constexpr const wchar_t* kName = L"View.Toolsheet.Measure.AllInOne";
    // Pixels between the stacked blocks.
    static constexpr int kGap = 10;

    CToolPageMeasureAllInOne();
    ~CToolPageMeasureAllInOne() override;

    BOOL OnInitDialog() override;
    void SetXYZState(int32_t) override { CToolPageMeasureDistance::SetXYZState(7); }

    CToolPageMeasureRadius* RadiusPage() const { return m_radius.get(); }
    CToolPageMeasureAngle* AnglePage() const { return m_angle.get(); }

private:
    // The embedded pages are this page's own: a docked page has one place, and the radius and
    // angle pages of the tool-sheet manager keep theirs in their boxes.
    std::unique_ptr<CToolPageMeasureRadius> m_radius;
    std::unique_ptr<CToolPageMeasureAngle> m_angle;
};

} // namespace Measure
