#pragma once
// The analysis window's pages: the base that runs, shows and exports, the orientation page
// (the part placement commands on buttons) and the wall-thickness page with its legend.
#include <initializer_list>
#include <memory>
#include <vector>

#include "dyndialog/preferences/IPreferencesPage.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "tooling/quotation/ui/analysis/RoughnessTables.h"

class CDlgColorLegend;
class MEditUnit;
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
    ~CDlgPQAnalysisPage() override;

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
    // The main frame's shortcuts come first, wherever in the analysis window the focus is;
    // a page is a dialog of its own, which would otherwise keep every key.
    BOOL PreTranslateMessage(MSG* msg) override;
    static bool FrameTakes(const CWnd& window, MSG* msg);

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
    // Run works on the quoted part: disabled without one.
    void EnableRunWithPart();
    // Leaving a page with a legend and a read-out: the read-out ends, the legend hides
    // (remembering whether it showed), the page saves.
    bool LeaveWithLegend(CDlgColorLegend& legend, bool& visibleOnLeave);
    // The length edits follow a switch of the user's unit while the page shows (squared:
    // areas); once the page window exists.
    void AttachUnitEdits(std::initializer_list<UINT> ids, bool squared = false);

    quotation::analysis_ui::AnalysisViews* m_views;
    std::vector<std::unique_ptr<MEditUnit>> m_unitEdits;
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
                          kLegend = 3260, kLegendUpdate = 5525, kUnitLabel = 5049, kAdvanced = 4514,
                          kDisplay = 1380, kHideThick = 1381, kHideThin = 1382;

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
    // The advanced parameters' dialog; whatever it returns the values go back into the page
    // and the maximum edge size into its preference.
    void OnAdvancedParameters();

    // The render back-end kind: only kinds 3 to 7 show the result's colours, others clear
    // and disable the display check.
    void SetBackEndKind(int kind);
    // The one back-end this program draws with shows them.
    static constexpr int kProgramBackEnd = 3;
    void OnDisplayCheck();
    void OnHideCheck();
    bool display = true, hideThick = false, hideThin = false;

    // The advanced parameters: degrees, user units, passes.
    float wallAngle = 45.0f;
    double filterDistance = 0, maxEdgeSize = 0;
    int iterations = 3;

protected:
    void ExchangeControls(bool read) override;
    void OnRun() { RunAnalysis(1); }
    void OnExport();
    void OnProbe();
    DECLARE_MESSAGE_MAP()

private:
    void SetLegendScale();
    void StorePreferences() const;
    void KeepLegendEndInside(UINT legendId, double& legendEnd, UINT endId, double& end, bool upper, UINT warning);
    std::unique_ptr<CDlgColorLegend> m_legend;
    bool m_resultsShown = false;
    bool m_legendVisibleOnLeave = false;
};

class CDlgPQAnalysisPageDraft : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44603, kTitle = 34279, kStatus = 36101, kLegendCaption = 34104,
                          kLegendTitle = 519, kNegativeText = 44614;
    static constexpr UINT kAngle = 4287, kLegend = 3260, kBorders = 1380, kHiddenBorders = 1381, kRedraw = 4493,
                          kFilter = 1382;

    explicit CDlgPQAnalysisPageDraft(quotation::analysis_ui::AnalysisViews* views);
    ~CDlgPQAnalysisPageDraft() override;

    void RunAnalysis(int flag) override;
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void SaveToData() override;
    void LoadFromData() override;
    void UpdateControls() override;
    bool Deactivate() override;
    BOOL OnInitDialog() override;

    CDlgColorLegend* Legend() { return m_legend.get(); }
    float angle = 2.0f;
    // The border checks start unticked and do not read the preferences back.
    bool borders = false, hiddenBorders = false;

protected:
    void ExchangeControls(bool read) override;
    void OnRun() { RunAnalysis(1); }
    void OnExport();
    void OnProbe();
    void OnLegendButton();
    void OnBorders();
    void OnHiddenBorders();
    void OnRedraw();
    void OnFilter();
    DECLARE_MESSAGE_MAP()

private:
    void SetLegendScale();
    std::unique_ptr<CDlgColorLegend> m_legend;
    bool m_legendVisibleOnLeave = false;
};

// The wall-thickness analysis's advanced parameters, modal. OK refuses an angle outside 45
// to 90 degrees and stays open.
class CDlgPQAnalysisPageWallThicknessAdvParms : public CDialog {
public:
    static constexpr UINT kTemplate = 44604, kAngle = 1375, kFilterDistance = 2934, kIterations = 1379,
                          kMaxEdgeSize = 1377, kRangeText = 37549;
    explicit CDlgPQAnalysisPageWallThicknessAdvParms(CWnd* parent);

    float angle = 45.0f;
    double filterDistance = 0, maxEdgeSize = 0;
    int iterations = 3;

    BOOL OnInitDialog() override;
    void OnOK() override;
};

class CDlgPQAnalysisPageSurfaceRoughness : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44605, kTitle = 34212, kKey = 33976, kStatus = 33994;
    static constexpr UINT kTableBox = 4809, kColumnBox = 4803, kRowBox = 1441, kAngle = 4791, kFilter = 1382;

    // The tables are the dialog's, read once when it was built.
    CDlgPQAnalysisPageSurfaceRoughness(quotation::analysis_ui::AnalysisViews* views,
                                       const quotation::analysis_ui::RoughnessTables* tables);

    void RunAnalysis(int flag) override;
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void SaveToData() override;
    void LoadFromData() override;
    void UpdateControls() override;
    BOOL OnInitDialog() override;

    // Any combo box with the table's column keys (without those whose cell in the row is
    // the marker) or row keys (without those whose cell in the column is); the first entry
    // selected, then the first that begins with the text selected before.
    static void FillColumnBox(const quotation::analysis_ui::RoughnessTable* table, HWND box,
                              const std::optional<std::wstring>& rowKey);
    static void FillRowBox(const quotation::analysis_ui::RoughnessTable* table, HWND box,
                           const std::optional<std::wstring>& columnKey);
    static std::optional<std::wstring> Selected(HWND box);

    void OnTableChange();
    void OnColumnChange();
    void OnRowChange();
    // The selection texts and the page's angle straight into the settings, then the check
    // without a save from the controls and without a message.
    void SetSelectionAndRun(const std::wstring& table, const std::wstring& row, const std::wstring& column);
    float angle = 2.0f;

protected:
    void ExchangeControls(bool read) override;
    void OnRun();
    void OnExport();
    void OnFilter();
    DECLARE_MESSAGE_MAP()

private:
    HWND Box(UINT id) const;
    const quotation::analysis_ui::RoughnessTable* SelectedTable() const;
    void UpdateAngle();
    const quotation::analysis_ui::RoughnessTables* m_tables;
};

class CDlgPQAnalysisPageCurvature : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44606, kTitle = 34496, kStatus = 36102;
    static constexpr UINT kLengthA = 4251, kLengthB = 4252, kLengthC = 4696, kRadius = 4697, kPasses = 4253,
                          kRefineSharp = 4690, kSubdivide = 4691, kDisplay = 1380;

    explicit CDlgPQAnalysisPageCurvature(quotation::analysis_ui::AnalysisViews* views);
    void RunAnalysis(int flag) override;
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void SaveToData() override;
    void LoadFromData() override;
    void UpdateControls() override;
    BOOL OnInitDialog() override;

protected:
    void ExchangeControls(bool read) override;
    void OnRun() { RunAnalysis(1); }
    void OnExport();
    DECLARE_MESSAGE_MAP()

private:
    // Millimetres, as the page shows them.
    double m_lengths[4] = {1.0, 10.0, 10.0, 1.0};
    int m_passes = 3;
    bool m_checks[3] = {true, true, true};
};

// The border check boxes of the draft and parting-line pages: the view preferences that
// show the borders of marked triangles (1380) and their hidden lines (1381).
void SetMarkedBorderPreference(UINT checkId, bool on);

class CDlgPQAnalysisPagePartingLine : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44633, kTitle = 34468, kKey = 34493, kStatus = 36098;
    static constexpr UINT kRegion = 4289, kBandAngle = 1374, kBorders = 1380, kHiddenBorders = 1381,
                          kRedraw = 1397;

    explicit CDlgPQAnalysisPagePartingLine(quotation::analysis_ui::AnalysisViews* views);
    void RunAnalysis(int flag) override;
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void SaveToData() override;
    void LoadFromData() override;
    void UpdateControls() override;
    bool Deactivate() override;
    BOOL OnInitDialog() override;
    // The controls (when the page window exists) into the settings; leaving the page only
    // reads the controls, so the settings change on a run or a border check.
    void SaveParameters(int flag);

    float bandAngle = 0.2f;
    int region = 1;
    bool borders = true, hiddenBorders = true;

protected:
    void ExchangeControls(bool read) override;
    void OnRun() { RunAnalysis(1); }
    void OnExport();
    void OnBorders();
    void OnHiddenBorders();
    void Redraw();
    DECLARE_MESSAGE_MAP()
};

class CDlgPQAnalysisPageUndercut : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44634, kTitle = 34467, kStatus = 36099;
    static constexpr UINT kLength = 1375, kArea = 4291, kUnitLabel = 5049;

    explicit CDlgPQAnalysisPageUndercut(quotation::analysis_ui::AnalysisViews* views);
    void RunAnalysis(int flag) override;
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void SaveToData() override;
    void LoadFromData() override;
    void UpdateControls() override;
    BOOL OnInitDialog() override;
    // The part's triangles, then the slabs', in one coloured STL.
    bool ExportWithSlabs();

    // User units.
    double length = 0;

protected:
    void ExchangeControls(bool read) override;
    void OnRun() { RunAnalysis(1); }
    void OnExport() { ExportWithSlabs(); }
    void OnLengthChange();
    DECLARE_MESSAGE_MAP()

private:
    bool m_justRun = false;
};

class CDlgPQAnalysisPageSinkMark : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44637, kTitle = 33867, kKey = 33997;
    static constexpr UINT kThickness = 5532, kUnitLabel = 5049;

    explicit CDlgPQAnalysisPageSinkMark(quotation::analysis_ui::AnalysisViews* views);
    ~CDlgPQAnalysisPageSinkMark() override;
    void RunAnalysis(int flag) override;
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void SaveToData() override;
    void LoadFromData() override;
    void UpdateControls() override;
    BOOL OnInitDialog() override;

    // User units.
    double thickness = 0;

protected:
    void ExchangeControls(bool read) override;
    void OnRun() { RunAnalysis(1); }
    void OnExport();
    void OnProbe();
    DECLARE_MESSAGE_MAP()
};

class CDlgPQAnalysisPageMill : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44636, kTitle = 36471, kStatus = 36472, kBadValuesText = 44683;
    static constexpr UINT kDiameter = 5194, kLength = 5192, kOutside = 1063, kInside = 1064, kUnitLabel = 5049;

    explicit CDlgPQAnalysisPageMill(quotation::analysis_ui::AnalysisViews* views);
    void RunAnalysis(int flag) override;
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void UpdateControls() override;
    BOOL OnInitDialog() override;

protected:
    // Bound to the settings: reading the controls is the save.
    void ExchangeControls(bool read) override;
    void OnRun() { RunAnalysis(1); }
    void OnExport();
    DECLARE_MESSAGE_MAP()
};

class CDlgPQAnalysisPageDesignStudy : public CDlgPQAnalysisPage {
public:
    static constexpr UINT kTemplate = 44635, kTitle = 34470;
    // Mould set-up with parting lines, back to the parting planes, to the preview, the
    // preview settings.
    static constexpr UINT kCommands[4] = {33693, 33688, 33699, 33696};

    explicit CDlgPQAnalysisPageDesignStudy(quotation::analysis_ui::AnalysisViews* views);
    void RunAnalysis(int) override {}
    CString GetPageTitle() const override;
    void ShowAnalysisView() override;
    void UpdateControls() override;
    bool Deactivate() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
