#include "tooling/design/ToolingDesign.h"

#include <algorithm>
#include <string>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "tooling/design/dialogs/ToolingPreprocessorDialog.h"
#include "tooling/design/igespoints/IgesPointsDialog.h"
#include "tooling/design/modes/DraftMarkingMode.h"
#include "tooling/model/draft/ToolingDraft.h"
#include "tooling/model/draft/ToolingPreprocessor.h"
#include "document/CorvanDoc.h"
#include "ui/view/CorvanView.h"

namespace ToolingDesign {

namespace {

constexpr uint32_t kPreprocessorProgressTitle = 34760;

} // namespace

bool CorvanMouldToolingDesign::RunPreprocessorDialog(ToolingPages::PreprocessorChoices& choices)
{
    CDlgToolingPreprocessor dialog;
    if (dialog.DoModal() != IDOK)
        return false;
    choices.unitChoice = dialog.mode;
    choices.kind = dialog.reduceVerticalSurfaces;
    choices.length = MUserUnit::GetInstance().ConvertFromUIToMm(dialog.distance);
    choices.angle = dialog.angle;
    return true;
}

void CorvanMouldToolingDesign::Preprocess(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices,
                                          int32_t length, double sine)
{
    MStlBase* mesh = part.GetStl();
    if (!mesh)
        return;
    // The walls may be the part's marks: the operator reads the mesh's, and the marks go
    // back to the part afterwards (new triangles of split edges take their triangle's).
    CorvanCore::Part::SyncMarkingToMesh(&part);
    MtlPreprocessor preprocessor(mesh);
    preprocessor.tolerance = double(std::max<int32_t>(length, 0));
    preprocessor.angleDegrees = choices.angle;
    preprocessor.sinAngle = sine;
    preprocessor.useMarkedTriangles = choices.unitChoice == 0 ? 1 : 0;
    preprocessor.rebuildAfter = choices.kind != 0 ? 1 : 0;
    MProgress progress(0.0, 100.0);
    preprocessor.progress = [&progress](int32_t percent) { progress.SetCurrentPosition(double(percent)); };
    preprocessor.Run();
    CorvanCore::Part::SyncMarkingFromMesh(&part);
}

void CorvanMouldToolingDesign::RunPreprocessor(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices,
                                               int32_t length, double sine)
{
    CString title;
    title.LoadString(kPreprocessorProgressTitle);
    MProgressController dialog(static_cast<const wchar_t*>(title), false, false, false, true, nullptr, false);
    Preprocess(part, choices, length, sine);
}

void InstallToolingDesign()
{
    static CorvanMouldToolingDesign design;
    ToolingPages::InstallMouldToolingDesign(&design);
    RegisterToolingDesignModes(true);
    // Command 33875 shows the drilling points; the views draw them while it shows.
    IgesPoints::InstallIgesPoints();
    // The view's draft marking works on the document's draft: started on the document's
    // tooling state (the type the page chose stays), the type cleared at the end.
    CorvanViewHooks& hooks = CCorvanView::Hooks();
    hooks.beginDraftMarking = [] {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        MToolingDraft* draft = document ? document->GetToolingDraft() : nullptr;
        if (draft && draft->toolingState != document->GetToolingGlobal()) {
            const int32_t type = draft->draftType;
            draft->InitDraft(document->GetToolingGlobal(), draft->page, draft->pageValue);
            draft->draftType = type;
        }
    };
    hooks.endDraftMarking = [] {
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        if (MToolingDraft* draft = document ? document->GetToolingDraft() : nullptr)
            draft->SetDraftType(0, nullptr);
    };
}

} // namespace ToolingDesign
