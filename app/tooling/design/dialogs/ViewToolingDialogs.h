#pragma once
// The 3D view's two mould dialogs: the undercut detection's angle and whether it colours
// the undercuts instead of marking them, and the angle and position with which a part is
// divided along its parting line. Both keep their values in the dialog settings.
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace ToolingDesign {

class CDlgUndercutDetector : public CDialogCorvan {
public:
    enum { IDD = 504, IDC_ANGLE = 1374, IDC_MARK = 1063, IDC_COLOUR = 1064 };
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Undercut_Detector";
    explicit CDlgUndercutDetector(CWnd* parent = nullptr);

    float angle = 0;
    int type = 0; // 0 marks, 1 colours

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};

class CDlgMouldPartingLine : public CDialogCorvan {
public:
    enum { IDD = 508, IDC_ANGLE = 1374, IDC_POSITION = 5210 };
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/PartingLine";
    // The names of the positions, in their order.
    static constexpr UINT kPositionNames = 34347, kPositionCount = 3;
    explicit CDlgMouldPartingLine(CWnd* parent = nullptr);

    float angle = 0;
    int position = 1;

    void LoadSettings() override;
    void SaveSettings() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};

// The view's undercut and parting-line commands ask through these dialogs.
void InstallViewToolingDialogs();

} // namespace ToolingDesign
