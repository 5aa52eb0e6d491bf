#pragma once
// The Z compensation tool: the compensation value, its type, feature preservation, the
// self-intersection removal and an optional table of seven angle correction factors, kept
// in "ZCompensation"; `OperationZCompensation` (kind 44) records the step over the parts.
// The compensation itself has no operator here: the step changes no mesh.
#include <cstdint>
#include <string>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"
#include "model/operations/undo/PluginUndoProviders.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

namespace CorvanCore {
class Part;
}

class OperationZCompensation : public CorvanCore::OperationUndoFile<ZCompensation::ZCompensationParameters> {
public:
    static constexpr int32_t kKind = 44;
    OperationZCompensation() : OperationUndoFile(kKind) {}
    // Standard mode and no supports on every part.
    bool _PreOperation() override;
    bool _DoOperation() override { return true; }
};

class CDlgZCompensation : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 246, kCompensation = 1170, kCompensationLabel = 6331, kUnit = 1245,
                          kTypes[2] = {5956, 5957}, kPreserveFeatures = 5958, kPreserveThin = 5961,
                          kThinUnit = 5959, kRemoveSelfIntersections = 4641, kSaveToName = 5995,
                          kUseAngleCorrection = 4947, kFilterSharp = 6413;
    static constexpr int kRows = 7;
    static constexpr UINT kAngleLabels[kRows] = {5916, 5917, 5918, 5919, 5920, 5921, 5922};
    static constexpr UINT kFactors[kRows] = {6001, 6003, 6005, 6011, 6014, 6017, 6020};
    static constexpr UINT kMiddles[kRows] = {6008, 6009, 6010, 6023, 6024, 6025, 6026};
    static constexpr UINT kResults[kRows] = {5999, 6000, 6006, 6012, 6015, 6018, 6021};
    static constexpr UINT kRowUnits[kRows] = {6002, 6004, 6007, 6013, 6016, 6019, 6022};
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/ZCompensation";

    explicit CDlgZCompensation(CWnd* parent = nullptr);

    // " x " and the compensation in up to nine significant digits, cut to nine characters
    // together, then " = ".
    static std::wstring MiddleText(float compensation);
    // compensation x factor (single precision, six significant digits) cut to eight
    // characters; the factor's comma reads as a point. Empty for an unreadable factor.
    static std::wstring ResultText(float compensation, const std::wstring& factor);
    // Exactly seven factors: a shorter list is filled with the built-in ones, a longer cut.
    static std::vector<float> SevenFactors(std::vector<float> factors);

    ZCompensation::ZCompensationParameters values;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;

private:
    void UpdateEnabling();
    void RefreshRows();
    void RefreshResult(int row);
    bool m_ready = false;
};

// The document's command dialog; true on OK with the block, its log text included.
bool RunZCompensationDialog(ZCompensation::ZCompensationParameters& values);
// One undoable step over the parts; the manager's result.
bool RunZCompensation(const std::vector<CorvanCore::Part*>& parts, const ZCompensation::ZCompensationParameters& values);
