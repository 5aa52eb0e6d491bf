#pragma once
// Shrink wrap: one selected part is replaced by a closed envelope sampled at a chosen
// interval, bridging gaps up to the gap fill, optionally rounder ("organic") and with extra
// thickness. The dialog shows what the sampling costs and leaves, kept in "Shrink_Wrap";
// the step of kind 160 builds the envelope with progress and cancel, one undo restores.
#include <array>
#include <cstdint>
#include <string>

#include "kernel/mesh/queries/ShrinkWrapParameters.h"
#include "model/operations/undo/OperationTemplates.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

class MStlBase;

// What the step is given; lengths in the user's unit as the dialog holds them.
struct ShrinkWrapToolParameters {
    double sampleInterval = 0.5;
    double gapFill = 1.0;
    bool organicShape = false;
    bool addExtraThickness = false;
    double thickness = 0; // 0 when extra thickness is off
    bool flag = true;
    int32_t reserved = 0;
    std::wstring logText;
};

namespace ShrinkWrapTool {
constexpr uint32_t kCommand = 38754;
constexpr uint32_t kMemoryText = 41972, kGapText = 41973, kMinimumText = 41974, kBelowMinimum = 37567;
constexpr uint32_t kEmptyPart = 41975, kTooLarge = 41976, kCaption = 37543;
constexpr int32_t kHistoryEvent = 36;

// The estimate record for the lengths in the user's unit (the figures' helper reads millimetres).
ShrinkWrapParameters EstimateInput(MStlBase* mesh, double sampleInterval, double gapFill, bool organic,
                                   bool addThickness, double thickness);
// The engine's request for the parameters; false when they cannot give one.
bool BuildRequest(const ShrinkWrapToolParameters& p, double& cell, double& radius, double& thickness);
// The smallest extra thickness in the user's unit, rounded up to 0.01.
double MinimumThickness(const std::array<double, 4>& figures);
// The resource format with its ".3f" replaced by `with`.
std::wstring ReplaceFormat(std::wstring format, const wchar_t* with);

void RunShrinkWrap(CWnd* parent);
void RegisterShrinkWrapCommand();
} // namespace ShrinkWrapTool

class CDlgShrinkWrap : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 5554;
    static constexpr UINT kSampleInterval = 6063, kGapFill = 6064, kThickness = 6061, kOrganic = 6065,
                          kAddThickness = 6067, kFirstEstimate = 6066, kGapEstimate = 6068, kMinimumText = 5327,
                          kSampleUnit = 2454, kGapUnit = 6069, kThicknessUnit = 6076, kSamplingSection = 6070,
                          kThicknessSection = 5288, kSampleLabel = 5649, kGapLabel = 6073;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Shrink_Wrap";

    explicit CDlgShrinkWrap(MStlBase* mesh, CWnd* parent = nullptr);

    // In the user's unit; read back after OK.
    double sampleInterval = 0.5;
    double gapFill = 1.0;
    double thickness = 0;
    int organic = 0;
    int addThickness = 0;
    std::wstring logText;

    double minimumThickness = 0; // user's unit
    std::array<double, 4> figures{};
    double memoryMb = 0;

    void LoadSettings() override;
    void SaveSettings() override;
    // Recomputes, shows the three texts and applies the thickness rule.
    void UpdateTexts(bool force);
    ShrinkWrapToolParameters Parameters() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void WriteLog() override;

private:
    void ReadEdits();
    void Recompute();
    void EnableThickness();
    MStlBase* m_mesh;
    bool m_exchangeEdits = true; // the sample and gap edits, off while one is typed into
    bool m_writing = false;
};

class OperationShrinkWrap : public CorvanCore::OperationUndoFile<ShrinkWrapToolParameters> {
public:
    static constexpr int32_t kKind = 160;
    OperationShrinkWrap() : OperationUndoFile(kKind) {}
    void GetName(std::wstring& name) override;
    bool _PreOperation() override;
    bool _DoOperation() override;
};
