#pragma once
// The advanced translate: each selected unit (a group of grouped parts as one) moved so that
// a chosen point of its box (per axis its minimum, centre, maximum or a typed coordinate)
// lands on a typed destination, as one undoable move of kind 40. The dialog is modal and
// keeps its values per length unit in "Advanced_Translate".
#include <cstdint>

#include "model/operations/assemblies/CompositeTranslation.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

// The translate operation with each unit's vector from the advanced block.
class OperationAdvancedTranslate : public CorvanCore::OperationTranslateParts {
public:
    static constexpr int32_t kKind = 40;
    OperationAdvancedTranslate(const CorvanCore::AdvancedTranslationParameters& p,
                               const CorvanCore::CompositeObjects& units);
    const CorvanCore::AdvancedTranslationParameters& GetParameters() const { return m_parameters; }

private:
    CorvanCore::AdvancedTranslationParameters m_parameters;
};

class CDlgAdvancedTranslate : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 673;
    // Per axis X, Y, Z: the radio buttons minimum, centre, maximum, custom.
    static constexpr UINT kModeButtons[3][4] = {{1063, 1066, 1069, 1072}, {1064, 1067, 1070, 1073},
                                                {1065, 1068, 1071, 1074}};
    static constexpr UINT kCustomEdits[3] = {1377, 1378, 1379}, kCustomUnits[3] = {4055, 4056, 4057};
    static constexpr UINT kTargetEdits[3] = {4051, 1375, 1376}, kTargetUnits[3] = {4052, 4053, 4054};
    static constexpr UINT kReferenceCaption = 6305, kDestinationCaption = 6306;
    static constexpr UINT kModeNames[3] = {6307, 6308, 6309};
    static constexpr UINT kReferenceLabels[3] = {6322, 6323, 6324}, kTargetLabels[3] = {6325, 6326, 6327};
    static constexpr UINT kDropContainer = 5580;
    static constexpr int32_t kCustomMode = 3;
    static constexpr int32_t kPlatformHistoryEvent = 6;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Advanced_Translate";

    explicit CDlgAdvancedTranslate(CWnd* parent = nullptr);
    ~CDlgAdvancedTranslate() override;

    // The block of the shown values, lengths rounded half away from zero to internal units.
    CorvanCore::AdvancedTranslationParameters BuildParameters() const;

    // In the user unit.
    int32_t modes[3] = {1, 1, 1};
    double targets[3] = {0, 0, 0};
    double customs[3] = {0, 0, 0};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    void OnModeClicked(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    // The custom edits and their unit names only while their axis is custom.
    void UpdateEnabling();

    MEditUnit m_customs[3];
    MEditUnit m_targets[3];
};

// The document's command: the dialog over the selected parts of the active data set; false
// when none is selected or the dialog was cancelled.
bool RunAdvancedTranslateDialog(CWnd* parent);
