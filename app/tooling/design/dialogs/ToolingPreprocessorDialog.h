#pragma once
// The settings of the tooling preprocessor: how close a point must come to a wall's
// vertical line to be moved onto it, which triangles are walls (the marked ones, or those
// steeper than the angle), and whether the part is rebuilt afterwards. The values are kept
// in the dialog settings between runs.
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgToolingPreprocessor : public CDialogCorvan {
public:
    enum {
        IDD = 613,
        IDC_DISTANCE = 3751,
        IDC_REDUCE = 3752,
        IDC_ANGLE = 3753,
        IDC_MODE_MARKED = 1063,
        IDC_MODE_ANGLE = 1064,
        IDC_UNIT = 1055
    };
    // Where the values are kept.
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Tooling_Preprocessor";

    explicit CDlgToolingPreprocessor(CWnd* parent = nullptr);

    double distance = 0.05; // in the user's length unit
    float angle = 0.05f; // degrees
    int mode = 0; // 0 the marked triangles are walls, 1 the steep ones
    int reduceVerticalSurfaces = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnModeChanged();
    DECLARE_MESSAGE_MAP()
};
