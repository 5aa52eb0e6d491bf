#pragma once
// Several analyses in one go: a check box per analysis of the analysis window with the few
// parameters each needs, written straight into the pages; OK runs every ticked one through
// its page and ends on the orientation view. Modal.
#include "platform/mfc/CDialog.h"

class CDlgPQAnalysis;

class CDlgPQAllAnalyses : public CDialog {
public:
    static constexpr UINT kTemplate = 44607;
    static constexpr UINT kWallCheck = 44620, kDraftCheck = 44621, kRoughnessCheck = 44622, kMaximum = 44623,
                          kMinimum = 44624, kDraftAngle = 44625, kTableBox = 44626, kColumnBox = 44627,
                          kRowBox = 44628, kAdvanced = 44629, kUnitFirst = 44630;
    static constexpr UINT kPartingCheck = 44641, kUndercutCheck = 44642, kMillCheck = 44643, kPartingAngle = 44644,
                          kPartingRegion = 44645, kUndercutLength = 44646, kMillDiameter = 44647,
                          kMillLength = 44648, kMillOutside = 44680, kMillInside = 44681, kUnitThird = 44682;

    CDlgPQAllAnalyses(CDlgPQAnalysis* analyses, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Ticked at construction.
    bool partingLine = true, undercut = true, wallThickness = true, draft = true, roughness = true, mill = true;

protected:
    void OnTableChange();
    void OnColumnChange();
    void OnRowChange();
    void OnAdvanced();
    DECLARE_MESSAGE_MAP()

private:
    HWND Box(UINT id) const;
    CDlgPQAnalysis* m_analyses;
};
