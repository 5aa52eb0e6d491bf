#pragma once
// The tools container's polyline-cut page: a polyline drawn in the view with the cut tool's
// drawing mode, optional rounding of its corners and a clearance between the pieces, and the
// cut tool's run along it (one undo step) on Apply.
#include "machines/editions/pages/ModificationPages.h"
#include "ui/mouse/construct/CutData.h"

namespace Corvan::Editions {

inline constexpr int kPolylineRoundingCheck = 5600, kPolylineRoundingEdit = 5601, kPolylineClearanceCheck = 5602,
                     kPolylineClearanceEdit = 5603, kPolylineDrawButton = 5604, kPolylineUnitLabels[2] = {5605, 5606};

// The page's choices, lengths in the user unit.
struct PolylineCutChoices {
    bool roundingOn = false;
    double rounding = 0;
    bool clearanceOn = false;
    double clearance = 0;
};

// The choices into the cut data of a polyline cut (`unitsPerUserUnit` mesh units to one user
// unit, rounded; negative lengths count as 0).
void ApplyPolylineCutChoices(MCutData& data, const PolylineCutChoices& choices, double unitsPerUserUnit);

class CDlgSubPagePolylineCut final : public ToolSubPage {
public:
    using ToolSubPage::ToolSubPage;
    void Apply() override;
    void Close() override;

protected:
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    PolylineCutChoices ReadChoices() const;
    void UpdateCutData();
    void EnableEdits();
    // The drawing mode lets go of the page's cut data.
    void ReleaseCutData();
    MCutData m_data;
};

} // namespace Corvan::Editions
