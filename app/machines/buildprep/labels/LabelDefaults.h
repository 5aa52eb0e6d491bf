#pragma once
// What new labels start from and how label parameter sets are compared: the label-planning
// preferences as defaults, the equality that decides whether a label changed, and the list
// of installed font families with a drop-down wide enough for the longest name.
#include <string>
#include <vector>

namespace HvnAM {
class LabelParameters;
}
class CComboBox;

namespace LabelPlanning {

// The chapter that keeps the defaults of new labels.
constexpr const wchar_t* kPreferenceChapter = L"Dialog_Settings/Label_Planning";

// Text, font, style, height, fitting, raised or engraved and depth from the preferences;
// the enabled flag, strikeout, the maximum edge, Z2 and the centring are left as they are.
void SetLabelParametersFromPreferences(HvnAM::LabelParameters& parameters);
// Equal in every field but Z2 and the centring, which label planning does not edit.
bool LabelParametersEqual(const HvnAM::LabelParameters& a, const HvnAM::LabelParameters& b);

// The face names of the screen's font families, each once, in ordinal order.
void EnumerateFontFamilies(std::vector<std::wstring>& families);

// The dropped width of a combo box: starts at its window width and only grows, by each
// added text measured in the box's font with room for the edges and a scroll bar; sent to
// the box once per growth.
class DropDownWidth {
public:
    explicit DropDownWidth(CComboBox& combo);
    void AddText(const std::wstring& text);
    // True when the width was sent now, false when it had been already.
    bool Apply();
    int GetWidth() const { return m_width; }

private:
    CComboBox& m_combo;
    int m_width;
    bool m_applied = false;
};

} // namespace LabelPlanning
