#pragma once
// The orientation tool's optimise page: which criteria an optimisation uses and how much
// each weighs, on the combo's part or on all selected parts. Calculate checks the inputs and
// the parts and hands them to the optimiser state; the optimiser stops after its
// precalculation, so no orientation is ever applied.
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace CorvanCore {
class Part;
}

struct OptimizeCriterionRow {
    int number = 0;
    bool use = false;
    int weight = 50;
    // Length weights are scaled to internal units (ten per micrometre) so that one slider
    // step weighs like one step of an area criterion.
    int weightFactor = 1;
    bool area = false;
    UINT checkId = 0, sliderId = 0, editId = 0, valueId = 0, unitId = 0;
    std::vector<UINT> furtherIds;
    CSliderCtrl slider;
};

class CDlgOrientationToolOptimize : public CGradientTabDialog {
public:
    static constexpr UINT kTemplate = 1466;
    static constexpr UINT kCombo = 6814, kNextPart = 6839, kStatus = 6963, kCalculate = 6767, kCurrentPart = 6825,
                          kSelectedParts = 6826;
    static constexpr UINT kIdleText = 1478, kRangeMessage = 40872;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Orientation_Tool";

    CDlgOrientationToolOptimize();
    ~CDlgOrientationToolOptimize() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void LoadSettings();
    void SaveSettings();

    void OnCalculate();
    void ResetResults();
    void SetSupportAngle(double angle);
    void SyncWeightEdits();
    bool ValidateWeights(bool showMessages);
    std::vector<CorvanCore::Part*> CollectPartsToOptimize();
    void ApplyCriteria();

    OrientationOptimizerCache& GetCache() { return *m_cache; }
    OptimizeCriterionRow& GetRow(int number) { return m_rows[size_t(number - 1)]; }
    CComboBoxParts& GetPartsCombo() { return m_parts; }
    bool GetAlgorithmOption() const { return m_algorithm; }
    void SetAlgorithmOption(bool option) { m_algorithm = option; }
    int GetPartsOption() const { return m_partsOption; }
    double GetSupportAngle() const { return m_supportAngle; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnUseClicked(UINT id);
    void OnPartChanged();
    void OnPartsOptionClicked(UINT id);
    void OnNextPart();
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnWeightKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    bool CalculateDisabled();

    OrientationOptimizerCache* m_cache;
    OptimizeCriterionRow m_rows[4];
    CComboBoxParts m_parts;
    bool m_algorithm = false;
    int m_partsOption = 0;
    double m_supportAngle = 30.0;
};
