#pragma once
// The analysis window's pages: the base that runs, shows and exports, the orientation page
// (the part placement commands on buttons) and the wall-thickness page with its legend.
#include <memory>

#include "dyndialog/preferences/IPreferencesPage.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class CDlgColorLegend;
class MStlBase;

namespace quotation::analysis_ui {
class AnalysisViews;
}

class CDlgPQAnalysisPage : public CDialog, public IPreferencesPage {
public:
    static constexpr UINT kRun = 3259, kExport = 5135, kProbe = 185;
    static constexpr UINT kNoResultText = 36116, kCannotOpenText = 44611, kFilterText = 35668,
                          kExtensionText = 44612;

    CDlgPQAnalysisPage(UINT templateId, quotation::analysis_ui::AnalysisViews* views);

    // The Run button passes 1.
    virtual void RunAnalysis(int flag) = 0;
    virtual CString GetPageTitle() const = 0;
    virtual void ShowAnalysisView() = 0;
    virtual void SaveToData();
    virtual void LoadFromData();
    virtual void UpdateControls() {}
    // Asks for the file and writes the result part with its marking colours; the message
    // box of the failure otherwise. True when written.
    bool ExportResultPart(MStlBase* part);
    // The chosen path; empty on Cancel. Tests replace the question.
    virtual std::wstring AskExportPath();

    UINT HelpContext() const { return m_template; }

    bool Activate() override;
    bool Deactivate() override;
    bool Apply() override { return true; }
    bool CreatePageWindow(CWnd* parent, const RECT* rect) override;
    BOOL ShowPageWindow(int show) override { return ShowWindow(show); }
    BOOL DestroyPageWindow() override { return DestroyWindow(); }
    HWND GetPageSafeHwnd() const override { return GetSafeHwnd(); }
    void ResetToDefaults() override {}
    bool CanResetToDefaults() override { return false; }

protected:
    // Controls into the members (read) or the members into the controls.
    virtual void ExchangeControls(bool /*read*/) {}
    double EditNumber(UINT id) const;
    void SetEditNumber(UINT id, double value);
    void Enable(UINT id, bool on);

    quotation::analysis_ui::AnalysisViews* m_views;
    UINT m_template;
};

class CDlgPQAnalysisPageOrientation : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44601, kTitle = 33942;
    // The frame's commands the six buttons send.
    static constexpr UINT kCommands[6] = {32777, 32776, 32778, 32889, 33441, 33516};

    explicit CDlgPQAnalysisPageOrientation(quotation::analysis_ui::AnalysisViews* views);
    void RunAnalysis(int) override {}
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void UpdateControls() override;
    bool Deactivate() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDlgPQAnalysisPageWallThickness : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44602, kTitle = 34469, kKey = 34187, kStatus = 36100, kLegendCaption = 44610,
                          kLegendAboveText = 44613, kLegendBelowText = 36992;
    static constexpr UINT kMaximum = 4249, kMinimum = 4250, kLegendMinimum = 1041, kLegendMaximum = 4253,
                          kLegend = 3260, kLegendUpdate = 5525, kUnitLabel = 5049;

    explicit CDlgPQAnalysisPageWallThickness(quotation::analysis_ui::AnalysisViews* views);
    ~CDlgPQAnalysisPageWallThickness() override;

    void RunAnalysis(int flag) override;
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void SaveToData() override;
    void LoadFromData() override;
    void UpdateControls() override;
    bool Deactivate() override;
    BOOL OnInitDialog() override;

    CDlgColorLegend* Legend() { return m_legend.get(); }
    bool ResultsShown() const { return m_resultsShown; }
    // User units.
    double maximum = 0, minimum = 0, legendMinimum = 0, legendMaximum = 0;

    // The kill-focus couplings, as leaving each edit runs them.
    void OnMaximumLeft();
    void OnMinimumLeft();
    void OnLegendMaximumLeft();
    void OnLegendMinimumLeft();
    void OnLegendButton();
    void OnLegendUpdate();

protected:
    void ExchangeControls(bool read) override;
    void OnRun() { RunAnalysis(1); }
    void OnExport();
    void OnProbe();
    DECLARE_MESSAGE_MAP()

private:
    void SetLegendScale();
    void StorePreferences() const;
    std::unique_ptr<CDlgColorLegend> m_legend;
    bool m_resultsShown = false;
    bool m_legendVisibleOnLeave = false;
};
