#pragma once
// The mould tooling design behind the frame's tooling steps. Installed once at start-up;
// the steps it does not take on yet answer as the frame's default does.
#include "kernel/field2d/M2dField.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"
#include "ui/mainframe/tooling/MouldToolingDesign.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

class MToolingGlobal;

namespace ToolingDesign {

class CorvanMouldToolingDesign : public ToolingPages::DefaultMouldToolingDesign {
public:
    // The set-up dialog for a new part: its choices into the values, the block kept for
    // the field.
    bool RunSetupDialog(CorvanCore::Part& part, ToolingPages::MouldSetup& values) override;
    // The set-up dialog again on the tooled part's field; the block waits for HandOverData.
    bool EditCurrentSetup(ToolingPages::MouldSetup& values) override;
    // The part's field anew over its mesh with the filters (resolution internal units),
    // the node spacing from the parting-line settings.
    ToolingPages::IToolingField* BuildField(int32_t resolution, double angle) override;
    // The parting lines of the searched halves under the set-up's block, linked into the
    // field's parting surfaces and filled; a cancelled search leaves none.
    void SearchPartingLine(const ToolingPages::MouldSetup& values) override;
    // The tooling's result parts: made from the field's cavities as one undo step (any
    // earlier ones first removed), there, removed (the undo history with them).
    void ComputeOutputs() override;
    bool FieldHasResults() const override;
    void ClearFieldResults() override;
    // Result parts 0 to count - 1 hidden; the moulded part and the four shown or hidden.
    void HideResultParts(int count) override;
    void ShowParts(const std::array<bool, 5>& shown) override;
    // The undercut area the field found (internal units squared).
    double ReportedVolume() const override;
    // Every parting surface takes the filters as its search values.
    void BuildPlanes(int32_t resolution, double angle) override;
    // The filters again on the field and its surfaces.
    void RebuildField(int32_t resolution, double angle) override;
    // The re-edited block applied to the field.
    void HandOverData(int32_t data) override;
    // The parting-planes page shown on the tooled part's field, or hidden and detached.
    void ShowPage(ToolingPages::ToolingPage page, bool show) override;
    void ResetPartingPlanesPage() override;
    // The draft step: the document's draft on the cavities, handed to the draft page.
    bool PrepareDraft() override;
    bool EndDraft() override;
    bool DraftAwaitsResults() const override;
    // The offsets dialog on the first two preview offsets (millimetres).
    bool EditOffsets(double (&millimetres)[2]) override;
    // The preview settings dialog on the document's tooling.
    bool RunPreviewSettings() override;

    // The values the set-up's dialog answers, as the frame takes them (the distance filter
    // converted once from the user's unit to millimetres).
    static void TakeDialogValues(const class CDlgMouldSetup& dialog, ToolingPages::MouldSetup& values);
    M2dField* SetupField() const;
    const M2dFieldBox& PendingBox() const { return m_box; }
    void SetPendingBox(CorvanCore::Part* part, const M2dFieldBox& box);

    // The preprocessor's dialog; its length in millimetres, the wall choice (0 marked
    // triangles, 1 steep ones) and the rebuild choice.
    bool RunPreprocessorDialog(ToolingPages::PreprocessorChoices& choices) override;
    // Straightens the part's walls under the preprocessor's progress dialog.
    void RunPreprocessor(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices, int32_t length,
                         double sine) override;
    // Without the progress dialog, for callers that show their own.
    static void Preprocess(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices, int32_t length,
                           double sine);
    // The tooling's pending feature operations applied to their operands' parts (one
    // undoable step); when any was, the tooling parts and views refreshed.
    void RefreshResults(bool fit) override;
    // The 2D tooling editor shown on the application's database, or hidden.
    void ShowEditWindow(bool show) override;
    // The editor and the features page let go of the tooling's features, which go with their
    // operations and bodies; the moulded part shown again.
    void ClearFeatures() override;

    // The design installed at start-up (null before), and the near-line triangles its
    // field's surfaces were searched with, which the page's search commands renew.
    static CorvanMouldToolingDesign* Installed();
    MtlNearLineTable& NearLine() { return m_nearLine; }

private:
    class FieldGap : public ToolingPages::IToolingField {
    public:
        void SetMinimumGap(int32_t gap) override;
        M2dField* field = nullptr;
    };
    CorvanCore::Part* m_part = nullptr;
    MtlNearLineTable m_nearLine; // the near-line triangles of the field's surfaces
    M2dFieldBox m_box;
    bool m_hasBox = false;
    FieldGap m_gap;
};

// The quotation's analysed part changed (another part, or none): the document's tooling
// work starts over on it. Nothing may hold the work that goes: the parting-planes page lets
// go of the old part's field, the features page of the features, the 2D editor closes and
// the undo steps of the work go. The moulded part becomes `part`; while the page shows, it
// shows that part's field. The first preview check box is ticked.
void HandPartToTooling(MToolingGlobal& tooling, CorvanCore::Part* part);

// Installs the design into the frame's tooling steps, its mouse modes into the mode
// factory and the draft marking into the view. Once at start-up.
void InstallToolingDesign();

} // namespace ToolingDesign
