#pragma once
// The Analysis page: nine counts of what is wrong with the chosen part's mesh, each with a
// good or problem icon, and from them the page that should come next, the wizard's state
// and the description. Which counts are taken is kept in the current fix profile.
#include <memory>
#include <optional>

#include "ui/fix/FixWizardPage.h"
#include "ui/fix/FixWizardRules.h"

namespace Corvan::Fix {

// Where the page gets its counts: what is held without measuring, and the measurements of
// a run. The page's own source works on the part's mesh through its analyser.
class IAnalysisCounts {
public:
    virtual ~IAnalysisCounts() = default;
    // Before a run: the mesh in memory and ready to be measured; false ends the run.
    virtual bool Prepare(CorvanCore::Part* part) = 0;
    // The count held for the row (AnalysisRowKind), none when it would have to be measured.
    virtual std::optional<int> Held(CorvanCore::Part* part, int row) = 0;
    // -1 when the measurement failed.
    virtual int Measure(CorvanCore::Part* part, int row) = 0;
};

std::unique_ptr<IAnalysisCounts> MakeMeshAnalysisCounts();

} // namespace Corvan::Fix

class CDlgFixWizardPageAnalysisImpl : public CDlgFixWizardPageImpl {
public:
    static constexpr UINT kTemplate = 4968;
    static constexpr UINT kGroup = 9500, kRunButton = 9501, kCheckAll = 9502;

    CDlgFixWizardPageAnalysisImpl(IFixWizard* wizard, std::unique_ptr<Corvan::Fix::IAnalysisCounts> counts);
    ~CDlgFixWizardPageAnalysisImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageAnalysis; }
    unsigned GetTitleId() override { return 36448; }
    unsigned GetDescriptionId() override { return Corvan::Fix::description::kAskForAnalysis; }
    bool HasOptionsGroup() override { return true; }
    bool CreateControls() override;
    void Layout(bool apply) override;
    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void Refresh() override;

    CAnalysisItem* Row(int row) { return m_rows[row].get(); }

protected:
    void OnDestroy();
    void OnBox(UINT id);
    void OnCheckAll();
    void OnRunButton() { Update(); }
    DECLARE_MESSAGE_MAP()

private:
    void UpdateCheckAll();
    void UpdateIndicators();
    bool Checked(int row) const;

    std::unique_ptr<Corvan::Fix::IAnalysisCounts> m_counts;
    CButton m_group;
    MButtonBitmap m_runButton;
    CButton m_checkAll;
    std::unique_ptr<CAnalysisItem> m_rows[Corvan::Fix::kAnalysisRows];
};

namespace Corvan::Fix {
// The page takes the wizard face in any case; null when it could not be allocated.
CDlgFixWizardPage* CreateAnalysisPage(IFixWizard* wizard, std::unique_ptr<IAnalysisCounts> counts = nullptr);
} // namespace Corvan::Fix
