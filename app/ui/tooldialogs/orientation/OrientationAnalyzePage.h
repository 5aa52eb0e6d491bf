#pragma once
// The orientation tool's analyse page: measures up to four orientation criteria of the
// combo's part and can show the plane of the largest cross section as section 2 of the
// active data set.
#include <vector>

#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace CorvanCore {
class Group;
class Part;
}

struct AnalyzeCriterionRow {
    int number = 0;
    bool measure = true;
    bool area = false;
    UINT checkId = 0, valueId = 0, unitId = 0;
    std::vector<UINT> furtherIds;
    // Internal units; -1.0 while not measured.
    double value = -1.0;
};

class CDlgOrientationToolAnalyze : public CGradientTabDialog {
public:
    static constexpr UINT kTemplate = 1449;
    static constexpr UINT kCombo = 6814, kNextPart = 6839, kCalculate = 6767, kShowSection = 6813,
                          kProgressTitle = 1473;
    static constexpr int kSection = 2;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Orientation_Tool";

    CDlgOrientationToolAnalyze();
    ~CDlgOrientationToolAnalyze() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void LoadSettings();
    void SaveSettings();

    bool Analyze();
    void ShowResults();
    void ResetResults();
    void SetMaxCrossSectionShown(bool on);
    bool IsMaxCrossSectionShown() const { return m_shown; }
    // The members in their current places as one part outside every data set; the caller
    // deletes it.
    static CorvanCore::Part* BuildGroupPart(const CorvanCore::Group& group);
    double EvaluateCriterion(CorvanCore::Part* part, const AnalyzeCriterionRow& row);

    AnalyzeCriterionRow& GetRow(int number) { return m_rows[size_t(number - 1)]; }
    CComboBoxParts& GetPartsCombo() { return m_parts; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCalculate();
    void OnViewMaxCrossSection();
    void OnPartChanged();
    void OnNextPart();
    DECLARE_MESSAGE_MAP()

private:
    AnalyzeCriterionRow m_rows[4];
    MEditUnit m_values[4];
    CComboBoxParts m_parts;
    bool m_shown = false;
    double m_height = 0.0;
};
