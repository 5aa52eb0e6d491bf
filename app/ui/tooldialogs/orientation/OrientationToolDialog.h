#pragma once
// The orientation tool: the analyse and optimise pages in two tabs, the support angle taken
// from the machine or typed, and the optimisation algorithm. One instance; closing destroys
// it.
#include "guicontrols/skin/CGradientTabCtrl.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"
#include "ui/tooldialogs/orientation/OrientationAnalyzePage.h"
#include "ui/tooldialogs/orientation/OrientationOptimizePage.h"

class CDlgOrientationToolMain : public ModelessDialogSingleton<CDlgOrientationToolMain, CDialogCorvan>,
                                public DialogWithLog,
                                public MListener {
public:
    static constexpr UINT kTemplate = 1465;
    static constexpr UINT kTabs = 6812, kMachineAngle = 6764, kManualAngle = 6765, kAngleEdit = 6766,
                          kAlgorithm = 6831, kAlgorithmLabel = 5610, kOptionsContainer = 6832;
    static constexpr UINT kAlgorithmTexts[2] = {1451, 1452};
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Orientation_Tool";

    CDlgOrientationToolMain();
    ~CDlgOrientationToolMain() override;

    // The tool's command: made once, shown every time.
    static CDlgOrientationToolMain* Open();

    void UpdateSupportAngle();
    void SwitchPage();
    void OnCancel() override;
    // Changed parts refill the combos; outdated results are cleared.
    void OnNotify(INotification* notification) override;

    CDlgOrientationToolAnalyze& GetAnalyzePage() { return m_analyze; }
    CDlgOrientationToolOptimize& GetOptimizePage() { return m_optimize; }
    CGradientTabCtrl& GetTabs() { return m_tabs; }
    int GetSupportAngleOption() const { return m_angleOption; }
    double GetManualSupportAngle() const { return m_manualAngle; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    void OnAngleOptionClicked(UINT id);
    void OnAngleKillFocus();
    void OnAlgorithmChanged();
    void OnDestroy();
    // Which tab is open.
    void WriteLog() override;
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    void CloseSteps();
    void EmbedPage(CDialog& page, UINT templateId, int tab);

    CGradientTabCtrl m_tabs;
    CDlgOrientationToolAnalyze m_analyze;
    CDlgOrientationToolOptimize m_optimize;
    int m_angleOption = 0;
    double m_manualAngle = 30.0;
    bool m_closing = false;
    bool m_listening = false;
    // The document's notifier joined, which the document may have replaced since.
    MNotifier* m_documentNotifier = nullptr;
};

constexpr uint32_t kOrientationCommand = 38450;
// The document's orientation command opens the tool. Called at start-up.
void RegisterOrientationToolDialog();
