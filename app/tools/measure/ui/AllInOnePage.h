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

    CToolPageMeasureRadius* RadiusPage() const { return m_radius; }
    CToolPageMeasureAngle* AnglePage() const { return m_angle; }

private:
    // The embedded pages are made for this page: a docked page has one place, and the radius
    // and angle pages of the tool-sheet manager keep theirs in their boxes. Like every page
    // they belong to the tool-sheet manager that exists when they are made (it deletes its
    // pages); without one, to this page.
    CToolPageMeasureRadius* m_radius = nullptr;
    CToolPageMeasureAngle* m_angle = nullptr;
    std::unique_ptr<CToolPageMeasureRadius> m_ownRadius;
    std::unique_ptr<CToolPageMeasureAngle> m_ownAngle;
};

} // namespace Measure
