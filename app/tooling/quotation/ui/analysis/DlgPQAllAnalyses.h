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

    CDlgPQAllAnalyses(CDlgPQAnalysis* analyses, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Ticked at construction.
    bool wallThickness = true, draft = true, roughness = true;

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
