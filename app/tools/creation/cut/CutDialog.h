#pragma once
// The cut and punch window (modeless, toggled by Tools.Cut): its own cut data and the section
// page, whose cut type and joining feature go into the cut data; Run cuts the selected parts
// (CutTool::RunCut). The line pages (polyline, circle, toothed line) are not built yet, so
// the window opens on the section tab alone. The choices live in "Cut_and_Punch".
#include <memory>

#include "guicontrols/skin/CGradientTabCtrl.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/mouse/construct/CutData.h"

class CDlgCutContainer : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 772, kSectionTemplate = 875, kTabs = 1019, kRun = 203;
    static constexpr UINT kTypeRadios[3] = {4945, 4944, 4946}, kFeature = 6653, kCutTypeCaption = 41203;
    static constexpr UINT kFeatureTexts[3] = {41362, 41363, 41364}, kSectionTitle = 40612;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Cut_and_Punch";
    static constexpr const wchar_t* kSectionChapter = L"Dialog_Settings/Cut_and_Punch/Cut_and_Punch_Section";

    explicit CDlgCutContainer(CWnd* parent = nullptr);
    ~CDlgCutContainer() override;
    BOOL Create(CWnd* parent);

    MCutData& GetCutData() { return m_data; }
    CDialog& SectionPage() { return *m_section; }
    // The section page's choices into the cut data, then the settings saved.
    void ApplyActivePage();
    // Reads the page and runs the cut; true when a step was kept.
    bool Run();

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CGradientTabCtrl m_tabs;
    std::unique_ptr<CGradientTabDialog> m_section;
    MCutData m_data;
    int m_type = 0;
    int m_feature = 0;
};
