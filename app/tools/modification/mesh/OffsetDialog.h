#pragma once
// The offset tool: the selected parts' surface moved outward or inward, the whole part by
// a distance per axis (or one uniform distance, optionally into a shell of that thickness)
// or only the marked triangles. Modeless in the frame's offset slot; OK runs
// `OperationOffsetPart` and hides, Cancel keeps the values and hides. The texture warning
// that the operation asks before a global offset of a textured part is here as well.
#include <cstdint>
#include <string>

#include "guicontrols/skin/CGradientTabCtrl.h"
// The operation shells hold meshes by value of their owners.
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/commands/OperationShells.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

class CDlgOffsetPart : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 483, kTabs = 1451, kTabCaptions[2] = {34379, 34380};
    static constexpr UINT kCreateThickness = 3231, kOffset[3] = {1374, 1375, 1376}, kUnits[3] = {3230, 3232, 3233};
    static constexpr UINT kAxisLabels[3] = {4389, 4390, 4391}, kLocalLabel = 5663, kUniform = 4388;
    static constexpr UINT kDirectionLabel = 5915, kInside = 1063, kOutside = 2944;
    static constexpr UINT kConnectionLabel = 5294, kConnection[3] = {3074, 3075, 3076};
    static constexpr UINT kNoMarkedTriangles = 34310;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Offset_Part";

    explicit CDlgOffsetPart(CWnd* parent = nullptr);
    ~CDlgOffsetPart() override;
    BOOL Create(CWnd* parent);

    // Set by the command that shows the dialog; OK counts again.
    bool hasMarked = false;
    int createThickness = 0;
    float offset[3] = {1, 1, 1};
    int direction = 0; // 1 outside
    int local = 0;     // the tab: 0 whole parts, 1 marked triangles
    int connection = 0;
    int uniform = 1;

    // The page's controls for the tab and the uniform box; the focus on the X distance.
    void LayOut();
    // A length in internal units: the value times the whole internal units per user unit,
    // rounded half away from zero and kept within 32 bits.
    static int32_t ToInternalUnits(float value);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    void OnUniform();
    void OnOffsetXChanged();
    DECLARE_MESSAGE_MAP()

private:
    // X into Y and Z, fields and edits.
    void PropagateX();
    CGradientTabCtrl m_tabs;
    MEditUnit m_edits[3] = {{true, false}, {true, false}, {true, false}};
    MStaticUnit m_units[3] = {MStaticUnit(L"{unit}"), MStaticUnit(L"{unit}"), MStaticUnit(L"{unit}")};
    bool m_propagating = false;
};

// The modal warning that a global offset drops the parts' textures; true for OK.
class CDlgWarningTexturesDisappear : public CDialogCorvan {
public:
    static constexpr UINT kWarningTemplate = 1372, kText = 6356, kMessage = 40227;
    CDlgWarningTexturesDisappear(const std::wstring& message, CWnd* parent);
    static bool Confirm(CWnd* parent);

protected:
    BOOL OnInitDialog() override;

private:
    std::wstring m_message;
};
