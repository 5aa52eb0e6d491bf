#pragma once
// The radius measurement page: an arc or circle edge, three points or a sphere, whether the
// new measurement shows the radius or the diameter (a preference), and the radius mode it
// starts with those choices.
#include <cstdint>

#include "measure/ui/MeasurementPages.h"
#include "platform/mfc/AfxControls.h"

namespace Measure {

class CToolPageMeasureRadius : public CMeasurementXYZGroupedDockPropertyPage {
public:
    static constexpr const wchar_t* kName = L"View.Toolsheet.Measure.Radius";
    static constexpr int kPageMode = 35;
    static constexpr UINT kDiameterCombo = 1;
    enum : int32_t { ITEM_POINTS = 1, ITEM_ARC = 2, ITEM_SPHERE = 3 };

    CToolPageMeasureRadius();

    BOOL OnInitDialog() override;

    int32_t GetFirstKind() const override;
    // The combo's second item (the stored preference before the page exists).
    bool IsDiameter() const;
    // The radius or diameter choice as if by the user: stored, and the mode restarts.
    void ChooseDiameter(bool diameter);
    CComboBox& DiameterCombo() { return m_diameter; }

    void ChooseFirst(int32_t item) override;
    void ChooseSecond(int32_t) override { StartMode(); }
    void StartMode() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CComboBox m_diameter;
};

} // namespace Measure
