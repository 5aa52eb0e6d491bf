#pragma once
// The docked features page of the tooling's feature step: the operands (the moulded part
// first, then the mesh operands) with their mark and visibility, and the holes and sweeps
// of the 2D tooling editor with their visibility and whether they have a body. From it the
// user renames features, builds their bodies and records operations combining the selected
// features with the marked operands.
#include <cstdint>
#include <functional>
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "tooling/model/ToolingGlobal.h"
#include "ui/controlkit/docking/CDockToolBox.h"

namespace ToolingDesign {

// The page's rules, apart from its window.
struct FeaturesPageRules {
    // An operation (operand, feature, kind) for every marked mesh operand (never the moulded
    // part itself) and every feature, in order; with `replace` every operation of the
    // features goes first. The number recorded.
    static int Combine(MToolingGlobal& tooling, const std::vector<MToolingFeature*>& features, int16_t kind,
                       bool replace);
    // The operand's mark toggled; false (unchanged) while it is locked.
    static bool ToggleMark(MToolingStlData& operand);
};

// What the page asks of the 2D tooling editor; filled when the editor is installed.
struct FeaturesPageEditor {
    // The picture redrawn with its features.
    std::function<void()> invalidate;
    // The feature selected in the editor (its select mode on).
    std::function<void(MToolingFeature*)> select;
    // The editor fitted again, its mode ended, its level applied.
    std::function<void()> refit;
    // The data set that receives feature bodies.
    std::function<CorvanCore::DataSet*()> dataSet;
};

class CToolPageMouldFeatures : public CDockToolPage {
public:
    enum {
        IDD = 451,
        IDC_OPERANDS = 1340,
        IDC_FEATURES = 1341,
        IDC_SUBTRACT = 3065,
        IDC_REPLACE_UNITE = 3066,
        IDC_REFIT = 3067,
        IDC_BUILD = 3068,
    };
    static constexpr UINT kSheetCommand = 38295;
    static constexpr UINT kNameHeader = 33941, kMarkHeader = 34282, kVisibleHeader = 34108, kBodyHeader = 34284;

    CToolPageMouldFeatures();
    ~CToolPageMouldFeatures() override;
    static CToolPageMouldFeatures* Instance();
    static FeaturesPageEditor& Editor();

    // The tooling shown (not owned); the lists filled.
    void SetTooling(MToolingGlobal* tooling);
    MToolingGlobal* Tooling() const { return m_tooling; }
    void FillOperandList();
    void FillFeatureList();
    // The feature combined with every marked operand (kind 1 subtracts, 2 unites).
    void ApplyOperationToFeatures(int16_t kind, MToolingFeature* feature);
    // Only the tooling module has it; there it is always usable.
    bool IsToolpageOffered() const override;
    bool IsToolpageAvailable() const override { return IsToolpageOffered(); }
    void OnUpdateCmdUI() override;

    MCtrlReport& OperandList() { return m_operandList; }
    MCtrlReport& FeatureList() { return m_featureList; }
    std::vector<MToolingFeature*> SelectedFeatures() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnOperandChanging(NMHDR* header, LRESULT* result);
    void OnOperandChanged(NMHDR* header, LRESULT* result);
    void OnFeatureChanging(NMHDR* header, LRESULT* result);
    void OnFeatureChanged(NMHDR* header, LRESULT* result);
    void OnSubtract();
    void OnReplaceUnite();
    void OnRefit();
    void OnBuild();
    DECLARE_MESSAGE_MAP()

private:
    void CombineSelected(int16_t kind, bool replace);
    void AfterChange();

    MToolingGlobal* m_tooling = nullptr;
    MCtrlReport m_operandList;
    MCtrlReport m_featureList;
    bool m_filling = false;
};

} // namespace ToolingDesign
