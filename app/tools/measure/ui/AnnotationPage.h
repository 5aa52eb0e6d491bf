#pragma once
// The text annotation page: whether a new text hangs on a picked point or keeps a free place
// on the screen, and the text annotation mode it starts with that choice.
#include <cstdint>

#include "measure/ui/MeasurementPages.h"

namespace Measure {

class CToolPageMeasureAnnotation : public CMeasurementXYZGroupedDockPropertyPage {
public:
    static constexpr const wchar_t* kName = L"View.Toolsheet.Measure.Annotation";
    static constexpr int kPageMode = 32;
    enum : int32_t { ITEM_FREE = 0, ITEM_ANCHORED = 1 };

    CToolPageMeasureAnnotation();

    BOOL OnInitDialog() override;

    // A point is picked for every text.
    int32_t GetFirstKind() const override { return 1; }

    void ChooseFirst(int32_t item) override;
    void ChooseSecond(int32_t) override { StartMode(); }
    void StartMode() override;
};

} // namespace Measure
