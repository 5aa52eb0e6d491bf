#pragma once
// The prepare-platform container's auto-nesting page: every part of the platform placed
// without overlap by the platform nesting, with the two gaps the user gives in the user unit,
// as one undo step.
#include <string>

#include "document/parts/Nesting.h"
#include "machines/editions/pages/tools/ModificationPages.h"

namespace Corvan::Editions {

inline constexpr int kNestingPartsEdit = 5575, kNestingBorderEdit = 5576, kNestingUnitLabels[2] = {5577, 5578},
                     kNestingIntroText = 5579;
inline constexpr unsigned kPartsGapTooSmall = 37381, kPartsGapTooLarge = 37383, kBorderGapTooSmall = 37382,
                          kBorderGapTooLarge = 37384, kJewelleryNestingIntro = 40831, kNestingTitle = 37284;
inline constexpr double kMaxNestingGap = 100000.0;

// 0 when both gaps can be used, else the text that refuses the first one that cannot (in
// the order: parts too small, parts too large, border too small, border too large). The
// bounds themselves are accepted.
unsigned NestingGapsRefusal(double betweenParts, double toBorder);
// The refusal's whole message: its text and the bound it names.
std::wstring NestingGapsMessage(unsigned refusal, const std::wstring& text);

// Every part of the active data set placed on its machine's platform with the gaps (user
// unit, `unitsPerUserUnit` mesh units each) as one undo step, the selection as it was.
// Placed when every part found a place; nothing moves otherwise, also when the progress's
// Cancel ended the search.
NestingOutcome NestActivePlatform(double betweenParts, double toBorder, double unitsPerUserUnit);

class CDlgSubAutoNesting final : public ToolSubPage {
public:
    CDlgSubAutoNesting(unsigned dialogTemplate, CWnd& container, bool jewelleryLine)
        : ToolSubPage(dialogTemplate, container), m_jewelleryLine(jewelleryLine)
    {
    }
    void Apply() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;

private:
    bool m_jewelleryLine;
    bool m_nesting = false; // the progress window's pumping could bring a second Apply
};

} // namespace Corvan::Editions
