#pragma once
// Pieces several tool dialogs and pages share: the combo of the selected parts with its tool
// tip and next-part button, the orientation optimiser's remembered state, a picture that
// switches between PNG resources, operation-log lines and a text-to-number conversion.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"

namespace CorvanCore {
class Part;
}

class CComboBoxParts : public CComboBox {
public:
    CComboBoxParts() = default;
    ~CComboBoxParts() override;

    // Inactive: empty, no tool tip, the companion disabled.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    // Refills from the selected parts; true when another part (or none) is chosen now.
    bool UpdateParts();
    bool FillFromSelectedParts();
    // The chosen part while it is still selected; null otherwise.
    CorvanCore::Part* GetSelectedPart() const;
    // The next entry, wrapping; no selection-change notice.
    void SelectNextPart();
    // The chosen part's name, cut to the buffer's 79 characters.
    bool GetToolTipText(NMTTDISPINFOW& request) const;
    // The tool tip of the chosen part's name, owned by the combo's dialog.
    void CreateToolTip(CWnd* owner);
    // Answers a tool tip's text request that names its tool by window handle.
    bool AnswerToolTip(NMHDR* header) const;
    // Never narrower than the list was before the first adjustment.
    void AdjustDroppedWidth();

    void SetCompanion(HWND companion) { m_companion = companion; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

private:
    void EnableCompanion(bool on);

    int m_initialDroppedWidth = -1;
    bool m_active = true;
    HWND m_companion = nullptr;
    CToolTipCtrl m_toolTip;
};

// The optimise page's state between calculations.
class OrientationOptimizerCache {
public:
    struct Entry {
        std::vector<double> values;
        std::shared_ptr<void> result;
        bool valid = true;
    };
    struct Criterion {
        bool enabled = false;
        int weight = 50;
        double value = -1.0;
    };

    OrientationOptimizerCache();
    Criterion& GetCriterion(int number) { return m_criteria[number]; }
    // A new angle invalidates every entry; the same one keeps them.
    void SetCalculationValue(double supportAngle);
    void SetAlgorithmOption(bool option);
    void SetCriterionEnabled(int number, bool enabled);
    void InvalidateAll();
    double GetSupportAngle() const { return m_supportAngle; }
    std::vector<std::unique_ptr<Entry>>& Entries() { return m_entries; }

private:
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::map<int, Criterion> m_criteria;
    bool m_algorithmOption = false;
    double m_supportAngle = 30.0;
};

// A picture control that shows PNG resources by id, sized to each; each PNG loads once.
class CStaticBitmapSwitch {
public:
    CStaticBitmapSwitch() = default;
    virtual ~CStaticBitmapSwitch();
    CStatic& GetControl() { return m_control; }
    void ShowBitmap(UINT pngId);
    UINT GetShownId() const { return m_shown; }
    size_t GetLoadCount() const { return m_loads; }

private:
    UINT m_shown = 0;
    size_t m_loads = 0;
    CStatic m_control;
    std::map<UINT, HBITMAP> m_cache;
};

// Nothing when the dialog has no such control.
void EnableDialogControl(CWnd& dialog, UINT id, bool on);
void ShowDialogControl(CWnd& dialog, UINT id, bool on);
// Creates `page` from its template as a captionless child of `owner` over the page area of
// `tabs` (below the headers, 3 pixels in from the sides and the bottom), just behind `tabs`.
// With `tab` at 0 or more, the page's own caption is first inserted there as a tab.
void EmbedTabPage(CWnd& owner, CTabCtrl& tabs, CDialog& page, UINT pageTemplate, int tab = -1);

// "[name] = true" / "[name] = false".
std::wstring FormatBoolLine(const std::wstring& name, bool value);
// "[name] = value unit" and a line break; six significant digits.
std::wstring FormatValueWithUnitLine(const std::wstring& name, double value, const std::wstring& unit);
// The whole text, blanks around it allowed, as a finite number; otherwise false with
// `value` untouched. Every typed number of the tool dialogs and pages is read by this rule.
bool WideStringToDouble(const std::wstring& text, double& value);
// The user's decimal separator, a point when the locale gives none.
wchar_t UserDecimalSeparator();
// The number with `decimals` places and the user's separator.
std::wstring FormatUserDecimal(double value, int decimals);
// A typed number in the user's separator (a point is read too); false when it is none.
bool ParseUserDecimal(const std::wstring& text, double& value);
