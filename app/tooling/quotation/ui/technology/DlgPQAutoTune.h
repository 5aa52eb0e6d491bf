#pragma once
// The dialogs of a tuning run: the progress window while the reference files are read, the
// choice of the technologies that take part, and the report of the fit.
#include <string>
#include <vector>

#include "tooling/quotation/AutoTuning.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/toolpages/SimpleLists.h"

// Modeless; shows the name of the file being read.
class CDlgPQAutoTuneProgress : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 4922;
    static constexpr UINT kContainer = 5580, kFileName = 4339;

    explicit CDlgPQAutoTuneProgress(CWnd* parent = nullptr) : CDialogCorvan(kTemplate, parent) {}
    void ShowFile(const std::wstring& name);

protected:
    BOOL OnInitDialog() override;
};

// One ticked row per technology name; OK leaves in the set only the ticked names.
class CDlgPQAutoTuneTechChoose : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 825;
    static constexpr UINT kContainer = 5580, kList = 4811;

    // Neither is owned; the names lose the unticked ones on OK.
    CDlgPQAutoTuneTechChoose(TechnologyNameSet& names, const std::wstring& current, CWnd* parent = nullptr);
    CListCtrlForGradient& List() { return m_list; }
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;

private:
    TechnologyNameSet& m_names;
    const std::wstring& m_current;
    CListCtrlForGradient m_list;
};

class CDlgPQAutotuneReport : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 4923;
    static constexpr UINT kContainer = 5580, kList = 4828, kMeanDifference = 4830, kMeanDeviation = 1375,
                          kPreviousScale = 4831, kNewScale = 1376;

    explicit CDlgPQAutotuneReport(const TuningReport& report, CWnd* parent = nullptr);
    MListCtrl& List() { return m_list; }

protected:
    BOOL OnInitDialog() override;

private:
    const TuningReport& m_report;
    MListCtrl m_list;
};

namespace quotation::technology {

// The five texts of a report row: target, new price, difference, deviation (the "n/a" text
// for a target of 0) and file name.
std::vector<std::wstring> ReportRowTexts(const TuningReportRow& row);

} // namespace quotation::technology
