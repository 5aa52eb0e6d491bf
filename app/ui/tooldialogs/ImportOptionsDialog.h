#pragma once
// The options of importing CAD surface files (tolerances, units, surface handling), opened
// from a button of the file-open dialog. OK keeps them in the preferences and mirrors them
// into the registry key the CAD translation reads; Cancel keeps nothing.
#include "platform/mfc/CDialog.h"

class CImportOptionsDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 103;
    static constexpr UINT kShellThickness = 1026, kCornerTolerance = 1027, kEdgeTolerance = 1028,
                          kTriangleTolerance = 1030, kBlanked = 1003, kEdge = 1002, kGap = 1004, kShell = 1025,
                          kSurfaces = 1007, kOutputUnits = 1063, kSurfaceRemoval = 1023;
    static constexpr const wchar_t* kChapter = L"Import/Import_Options";
    static constexpr const wchar_t* kRegistryKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\Import";

    explicit CImportOptionsDlg(CWnd* parent = nullptr);

    float shellThickness = 0.01f;
    float cornerTolerance = 0.01f;
    float edgeTolerance = 0.01f;
    int blanked = 1;
    int edge = 1;
    int gap = 1;
    int32_t inputUnits = 0;
    int outputUnits = 0;
    int shell = 0;
    int surfaces = 1;
    int surfaceRemoval = 1;
    float triangleTolerance = 0.005f;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnShellClicked();
    void OnTriangleToleranceChanged();
    void OnEdgeToleranceChanged();
    DECLARE_MESSAGE_MAP()

private:
    void LoadFields();
    void StoreFields() const;
    // Writes the two tolerances that follow the one being typed, not the typed one itself,
    // so the user's text and caret stay as they are.
    void WriteFollowingTolerances(bool corner, bool edge);

    bool m_writing = false;
};
