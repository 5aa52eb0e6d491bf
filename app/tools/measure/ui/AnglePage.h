#pragma once
// The angle measurement page: three points, a line or a plane first; a point (three
// points), a line, a plane or an axis or plane of the active coordinate system second; the
// components measured; and the angle mode it starts with those choices.
#include <cstdint>

#include "measure/ui/MeasurementPages.h"

namespace Measure {

class CToolPageMeasureAngle : public CMeasurementXYZGroupedDockPropertyPage {
public:
    static constexpr const wchar_t* kName = L"View.Toolsheet.Measure.Angle";
    static constexpr int kPageMode = 31;
    // Both menus: 1 three points, 2 line, 3 plane; the second's 5 to 7 are the X, Y, Z axes
    // and 8 to 10 the planes with normal Z, Y, X, under item 4.
    enum : int32_t { ITEM_POINTS = 1, ITEM_LINE = 2, ITEM_PLANE = 3, ITEM_SYSTEM = 4 };

    CToolPageMeasureAngle();

    BOOL OnInitDialog() override;

    int32_t GetFirstKind() const override;
    int32_t GetSecondKind() const override;
    int32_t GetSecondOption() const override;

    void ChooseFirst(int32_t item) override;
    void ChooseSecond(int32_t item) override;
    void StartMode() override;
};

} // namespace Measure
