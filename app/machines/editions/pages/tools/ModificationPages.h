#pragma once
// The tools container's pages that move and resize parts: translate (the selected parts by
// three distances in the user unit) and rescale (a factor, or in the jewellery line a
// percentage change, about each part's own centre).
#include <string>

#include "machines/editions/pages/subpages/SubPageDialog.h"

namespace Corvan::Editions {

inline constexpr int kTranslateEdits[3] = {5550, 5551, 5552};
inline constexpr int kRotateEdits[3] = {5560, 5561, 5562}, kRotatePartList = 5548, kRotatePartLabel = 5549,
                     kRotateBottomPlaneButton = 5609;
inline constexpr int kRescaleValueEdit = 5553, kRescaleAllParts = 5554, kRescalePartList = 5547;
inline constexpr unsigned kNegativeRescaleFactor = 37385;

inline constexpr int kHollowThicknessEdit = 5555, kHollowPrecision[3] = {5556, 5557, 5558};

inline constexpr int kOffsetDistanceEdit = 5563, kOffsetInward = 5567, kOffsetOutward = 5568, kOffsetUnitLabel = 5569;
inline constexpr unsigned kOffsetAboveLimit = 37405, kOffsetBelowLimit = 37407;
inline constexpr unsigned kMillimetreName = 34277, kInchName = 34345;

// The largest offset the page accepts either way: half a millimetre, or 0.02 inch.
double OffsetLimit(bool inches);
// The refusal of a distance beyond the limit (the text of `above`/`below`, the limit and
// the unit's name); empty when the distance is within it.
std::wstring OffsetRangeMessage(double distance, bool inches, const std::wstring& above, const std::wstring& below,
    const std::wstring& unitName);

// Whether a wall thickness in the user unit can hollow: above 0 and at least one internal
// unit (`unitsPerUserUnit` internal units to one user unit).
bool HollowThicknessUsable(double thickness, double unitsPerUserUnit);

// The rescale page's shown value for a stored factor, and the factor for a shown value: the
// jewellery line shows the change in per cent.
double RescaleShownValue(double factor, bool jewelleryLine);
double RescaleFactor(double shown, bool jewelleryLine);

// The tools pages show the container's Apply button and enable it by their own rule.
class ToolSubPage : public SubPageDialog {
public:
    using SubPageDialog::SubPageDialog;

protected:
    void ShowApply(bool enabled);
    bool HasText(int control) const;
    // The text of a control as a number; false when empty or not a number.
    bool ReadNumber(int control, double& value) const;
    void WriteNumber(int control, double value, int decimals);
};

// Pages of three values that start at 0, with Apply enabled while all three hold text.
class ThreeValueSubPage : public ToolSubPage {
public:
    ThreeValueSubPage(unsigned dialogTemplate, CWnd& container, const int (&edits)[3], int decimals)
        : ToolSubPage(dialogTemplate, container), m_edits(edits), m_decimals(decimals)
    {
    }

protected:
    void OnEnter() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The three values; false when one is missing or not a number.
    bool ReadValues(double (&values)[3]) const;

private:
    bool AllGiven() const;
    const int (&m_edits)[3];
    int m_decimals;
};

class CDlgSubPageTranslate final : public ThreeValueSubPage {
public:
    CDlgSubPageTranslate(unsigned dialogTemplate, CWnd& container)
        : ThreeValueSubPage(dialogTemplate, container, kTranslateEdits, 4)
    {
    }
    void Apply() override;
};

class CDlgSubPageRescale final : public ToolSubPage {
public:
    CDlgSubPageRescale(unsigned dialogTemplate, CWnd& container, bool jewelleryLine, bool kyvern)
        : ToolSubPage(dialogTemplate, container), m_jewelleryLine(jewelleryLine), m_kyvern(kyvern),
          m_parts(*this, kRescalePartList, jewelleryLine, true)
    {
    }
    void Apply() override;
    void Close() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void EnablePartList();
    bool m_jewelleryLine, m_kyvern;
    PagePartList m_parts;
};

// Whether the typed angles are the view's own, each cut towards zero to a tenth of a degree:
// the rotate page then shows the turned parts from above.
bool RotationMatchesView(const double (&angles)[3], const double (&viewAngles)[3]);
inline constexpr unsigned kTopViewCommand = 32790, kBottomPlaneToolCommand = 32889;

// The parts turned about the centre of their common box, their lowest point kept; the
// selected parts in the Kyvern edition and the jewellery line, all parts otherwise. Its
// bottom-plane button (not in the Kyvern edition, whose tray has a bottom-plane page) opens
// the bottom-plane tool for the selected parts.
class CDlgSubPageRotate final : public ThreeValueSubPage {
public:
    CDlgSubPageRotate(unsigned dialogTemplate, CWnd& container, bool selectedOnly, bool jewelleryLine, bool kyvern)
        : ThreeValueSubPage(dialogTemplate, container, kRotateEdits, 2), m_selectedOnly(selectedOnly),
          m_jewelleryLine(jewelleryLine), m_kyvern(kyvern), m_parts(*this, kRotatePartList, jewelleryLine, true)
    {
    }
    void Apply() override;
    void Close() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool m_selectedOnly, m_jewelleryLine, m_kyvern;
    PagePartList m_parts;
};

// One hollow step per selected part, inwards, its detail a third, fifth or eighth of the
// wall by the precision chosen.
class CDlgSubPageHollow final : public ToolSubPage {
public:
    using ToolSubPage::ToolSubPage;
    void Apply() override;

protected:
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Check();
    int Precision() const;
};

// The selected parts moved along their surface normals by the distance, inwards or
// outwards, as one step.
class CDlgSubPageOffset final : public ToolSubPage {
public:
    using ToolSubPage::ToolSubPage;
    void Apply() override;

protected:
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

} // namespace Corvan::Editions
