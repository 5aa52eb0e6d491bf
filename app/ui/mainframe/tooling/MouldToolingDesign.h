#pragma once
// What the frame's mould-tooling steps ask of the tooling kernel and its design interface:
// the field's results, the result parts, the draft, the 2D edit window and the tooling
// pages. That subsystem installs it (tests install a recording double); without it the
// steps only move the tooling state.
#include <array>
#include <cstdint>

namespace CorvanCore {
class Part;
}

namespace ToolingPages {

class IToolingField;

// What the setup dialog answers: search sides A, B and C, a further choice, the length
// option and its length (millimetres), the field's resolution (millimetres) and angle, a
// data value and a last choice.
struct MouldSetup {
    bool searchA = false, searchB = false, searchC = false, further = false;
    bool lengthOn = false;
    double length = 0, resolution = 0, angle = 0;
    int32_t data = 0;
    bool last = false;
    // Asked by the setup of the current part: the field is built again.
    bool newField = false;
    // Given to the set-up dialog: the part is set up with others at once, so the moulded
    // part, which belongs to one part's work, is not offered.
    bool withOtherParts = false;
};

// What the tooling preprocessor's dialog answers: its two choices, a length (millimetres)
// and an angle (degrees).
struct PreprocessorChoices {
    int32_t unitChoice = 0, kind = 0;
    double length = 0, angle = 0;
};

enum class ToolingPage { PartingPlanes, Features, Draft };

class IMouldToolingDesign {
public:
    virtual ~IMouldToolingDesign() = default;
    virtual bool FieldHasResults() const = 0;
    virtual void ClearFieldResults() = 0;
    // The parting-planes page finishes its editing and the plane modes end.
    virtual void FinishPlaneEditing() = 0;
    // From a found parting line: the field's outputs and the four result parts.
    virtual void ComputeOutputs() = 0;
    virtual void RefreshResults(bool fit) = 0;
    // The draft value of result part 3, when that part exists.
    virtual void ResetDraftValue() = 0;
    virtual void MarkPartingEdit() = 0;
    virtual void ShowReferencePart() = 0;
    virtual void ShowPartingLine() = 0;
    virtual void CancelProjectionDialog() = 0;
    virtual void KeepEditWindowLink() = 0;
    virtual void BuildProjectionViews() = 0;
    virtual void ShowEditWindow(bool show) = 0;
    // Prepares the draft display and the document's draft; false when the draft page does
    // not take it.
    virtual bool PrepareDraft() = 0;
    // The document's draft editing ends and its values are kept; false without a draft.
    virtual bool EndDraft() = 0;
    virtual void ShowPage(ToolingPage page, bool show) = 0;
    // The parting-planes page's editing cancelled, the part's tooling information removed
    // and the plane modes left.
    virtual void ResetPartingPlanesPage() = 0;
    // The reference part and its features shown again, the tooling's features and
    // operations cleared.
    virtual void ClearFeatures() = 0;
    // The setup dialog for the selected part; false unless OK.
    virtual bool RunSetupDialog(CorvanCore::Part& part, MouldSetup& values) = 0;
    // The setup dialog filled from the field and the work's choices; false unless OK.
    virtual bool EditCurrentSetup(MouldSetup& values) = 0;
    virtual void RebuildField(int32_t resolution, double angle) = 0;
    virtual void HandOverData(int32_t data) = 0;
    // The offsets dialog on the first two offsets (millimetres); false unless OK.
    virtual bool EditOffsets(double (&millimetres)[2]) = 0;
    // The preview settings dialog on the tooling information; false when cancelled.
    virtual bool RunPreviewSettings() = 0;
    // The document's draft exists and waits for its results.
    virtual bool DraftAwaitsResults() const = 0;
    // Result parts 0 to count - 1 hidden.
    virtual void HideResultParts(int count) = 0;
    virtual bool RunPreprocessorDialog(PreprocessorChoices& choices) = 0;
    // The part's marking copied to its mesh, then the preprocessor on that mesh (length in
    // internal units, angle in degrees with its sine).
    virtual void RunPreprocessor(CorvanCore::Part& part, const PreprocessorChoices& choices, int32_t length,
                                 double sine) = 0;
    // The field over a transformed copy of the part's mesh, and then that field.
    virtual IToolingField* BuildField(int32_t resolution, double angle) = 0;
    virtual void SearchPartingLine(const MouldSetup& values) = 0;
    // The volume the field reports (internal units cubed).
    virtual double ReportedVolume() const = 0;
    virtual void BuildPlanes(int32_t resolution, double angle) = 0;
    virtual void UpdateCurrentPlane() = 0;
    // The moulded part (first) and the four result parts shown or hidden.
    virtual void ShowParts(const std::array<bool, 5>& shown) = 0;
};

// Every step answered as without a design: the steps still keep the state right, the
// calls go nowhere. A design takes on the steps it has by overriding them.
class DefaultMouldToolingDesign : public IMouldToolingDesign {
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
    void ShowPage(ToolingPage, bool) override {}
    void ResetPartingPlanesPage() override {}
    void ClearFeatures() override {}
    bool RunSetupDialog(CorvanCore::Part&, MouldSetup&) override { return false; }
    bool EditCurrentSetup(MouldSetup&) override { return false; }
    void RebuildField(int32_t, double) override {}
    void HandOverData(int32_t) override {}
    bool EditOffsets(double (&)[2]) override { return false; }
    bool RunPreviewSettings() override { return false; }
    bool DraftAwaitsResults() const override { return false; }
    void HideResultParts(int) override {}
    bool RunPreprocessorDialog(PreprocessorChoices&) override { return false; }
    void RunPreprocessor(CorvanCore::Part&, const PreprocessorChoices&, int32_t, double) override {}
    IToolingField* BuildField(int32_t, double) override { return nullptr; }
    void SearchPartingLine(const MouldSetup&) override {}
    double ReportedVolume() const override { return 0; }
    void BuildPlanes(int32_t, double) override {}
    void UpdateCurrentPlane() override {}
    void ShowParts(const std::array<bool, 5>&) override {}
};

// Not owned; null restores the default (none).
void InstallMouldToolingDesign(IMouldToolingDesign* design);
IMouldToolingDesign* GetMouldToolingDesign();
// The installed design, else one that does nothing.
IMouldToolingDesign& Design();

} // namespace ToolingPages
