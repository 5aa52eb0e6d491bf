#pragma once
// The mould tooling design behind the frame's tooling steps. Installed once at start-up;
// the steps it does not take on yet answer as the frame's default does.
#include "ui/mainframe/tooling/MouldToolingDesign.h"

namespace ToolingDesign {

class CorvanMouldToolingDesign : public ToolingPages::IMouldToolingDesign {
public:
    bool FieldHasResults() const override { return false; }
    void ClearFieldResults() override {}
    void FinishPlaneEditing() override {}
    void ComputeOutputs() override {}
    void RefreshResults(bool) override {}
    void ResetDraftValue() override {}
    void MarkPartingEdit() override {}
    void ShowReferencePart() override {}
    void ShowPartingLine() override {}
    void CancelProjectionDialog() override {}
    void KeepEditWindowLink() override {}
    void BuildProjectionViews() override {}
    void ShowEditWindow(bool) override {}
    bool PrepareDraft() override { return false; }
    bool EndDraft() override { return false; }
    void ShowPage(ToolingPages::ToolingPage, bool) override {}
    void ResetPartingPlanesPage() override {}
    void ClearFeatures() override {}
    bool RunSetupDialog(CorvanCore::Part&, ToolingPages::MouldSetup&) override { return false; }
    bool EditCurrentSetup(ToolingPages::MouldSetup&) override { return false; }
    void RebuildField(int32_t, double) override {}
    void HandOverData(int32_t) override {}
    bool EditOffsets(double (&)[2]) override { return false; }
    bool RunPreviewSettings() override { return false; }
    bool DraftAwaitsResults() const override { return false; }
    void HideResultParts(int) override {}
    ToolingPages::IToolingField* BuildField(int32_t, double) override { return nullptr; }
    void SearchPartingLine(const ToolingPages::MouldSetup&) override {}
    double ReportedVolume() const override { return 0; }
    void BuildPlanes(int32_t, double) override {}
    void UpdateCurrentPlane() override {}
    void ShowParts(const std::array<bool, 5>&) override {}

    // The preprocessor's dialog; its length in millimetres, the wall choice (0 marked
    // triangles, 1 steep ones) and the rebuild choice.
    bool RunPreprocessorDialog(ToolingPages::PreprocessorChoices& choices) override;
    // Straightens the part's walls under the preprocessor's progress dialog.
    void RunPreprocessor(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices, int32_t length,
                         double sine) override;
    // Without the progress dialog, for callers that show their own.
    static void Preprocess(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices, int32_t length,
                           double sine);
};

// Installs the design into the frame's tooling steps. Once at start-up.
void InstallToolingDesign();

} // namespace ToolingDesign
