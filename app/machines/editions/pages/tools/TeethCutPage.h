#pragma once
// The tools container's teeth-cut page: a straight line with teeth of one of three shapes,
// sized by a slider, drawn in the view with the cut tool's drawing mode and cut along (one
// undo step) on Apply.
#include <array>

#include "machines/editions/pages/tools/PolylineCutPage.h"
#include "platform/mfc/AfxControls.h"

namespace Corvan::Editions {

inline constexpr int kTeethTypeRadios[3] = {5610, 5611, 5612};
inline constexpr int kTeethRoundedCheck = 5613, kTeethClearanceCheck = 5614, kTeethClearanceEdit = 5615,
                     kTeethUnitLabel = 5616, kTeethSizeSlider = 5617, kTeethDrawButton = 5618;
inline constexpr int kTeethSliderStart = 100;

// The seven lengths of the teeth in millimetres: top, offset, interval, height, the
// clearance, base and the corners' radius, in single precision as the slider gives them.
using TeethLengths = std::array<float, 7>;
// For shape `type` (0 to 2), slider position 1 to 200 (clamped), rounded corners (shape 0
// only) and the clearance.
TeethLengths TeethPageLengths(int type, int position, bool rounded, float clearance);
// The lengths into the cut data of a straight cut with teeth, each rounded to mesh units
// (`unitsPerMillimetre` to one millimetre).
void ApplyTeethLengths(MCutData& data, const TeethLengths& lengths, bool rounded, bool clearanceOn,
    double unitsPerMillimetre);

class CDlgSubPageTeethCut final : public CutSubPage {
public:
    using CutSubPage::CutSubPage;
    void Apply() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int Type() const;
    void UpdateCutData();
    CSliderCtrl m_slider;
    int m_type = 0;
};

} // namespace Corvan::Editions
