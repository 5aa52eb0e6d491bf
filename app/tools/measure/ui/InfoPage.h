#pragma once
// The measurement information page: which kind of feature the information mode shows as
// the cursor moves over the parts (a point, edge, arc, triangle, cylinder or sphere).
#include <cstdint>

#include "measure/ui/MeasurementPages.h"

namespace Measure {

class CToolPageMeasureInfo : public CMeasurementXYZGroupedDockPropertyPage {
public:
    static constexpr const wchar_t* kName = L"View.Toolsheet.Measure.Info";
    static constexpr int kPageMode = 34;
    enum : int32_t { ITEM_POINT = 1, ITEM_LINE, ITEM_ARC, ITEM_TRIANGLE, ITEM_CYLINDER, ITEM_SPHERE };

    CToolPageMeasureInfo();

    BOOL OnInitDialog() override;

    int32_t GetFirstKind() const override;

    void ChooseFirst(int32_t item) override;
    void ChooseSecond(int32_t) override { StartMode(); }
    void StartMode() override;
};

} // namespace Measure
