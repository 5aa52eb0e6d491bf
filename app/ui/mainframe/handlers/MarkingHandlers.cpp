// Shading, the triangle-marking tools, the marking commands and the section steps of the
// main frame.
#include <memory>

#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationShadingMode.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/MarkingRunners.h"
#include "ui/mainframe/commands/SectionStep.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/view/CorvanView.h"

namespace FrameHandling {

namespace {

// The preference and the view count shading modes differently: the preference's 2 is
// wireframe, the view's 2 shade-and-wire.
template <int Preference, int ViewMode>
void OnShading(CMainFrame& frame)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(ViewFit::kShadingChapter, ViewFit::kShadingElement, CorvanCore::PreferenceValue(int32_t(Preference)));
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationShadingMode>(0, ViewMode);
    ExecuteOperation(operation);
    if (CView* view = frame.GetActiveView())
        view->SetFocus();
}

void OnMarkedBorders(CMainFrame&)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (CorvanCore::Renderers* renderers = application ? application->GetRenderers() : nullptr)
        renderers->SetForceMarkedBorders(!renderers->IsForceMarkedBorders());
    ViewFit::RedrawAllViews();
}

// The mouse modes that draw a marking cannot pick through parts shown see-through, and
// wait while an interaction holds the view; then no error box comes either.
bool DrawingBlocked(CMainFrame& frame)
{
    auto* view = dynamic_cast<CCorvanView*>(frame.GetActiveView());
    return view && (view->GetTransparencyMode() || view->IsInteractionLocked());
}

CorvanCore::IMouseManager* Mice() { return CorvanCore::IMouseManager::GetInstance(); }

template <int Mode>
void OnDrawnMarking(CMainFrame& frame)
{
    if (DrawingBlocked(frame) || !RequireSelection(MB_ICONERROR))
        return;
    if (CorvanCore::IMouseManager* mice = Mice())
        mice->ActivateMode(Mode);
}

// The picking marking modes share their mode objects with other tools: the sub-mode is set
// only when the mode then active reports the tool's mode as its kind, so a mode that refused
// to start is not retuned.
template <int Mode, int SubMode>
void OnPickMarking(CMainFrame&)
{
    if (!RequireSelection(MB_ICONERROR))
        return;
    CorvanCore::IMouseManager* mice = Mice();
    if (!mice)
        return;
    mice->ActivateMode(Mode);
    const int active = mice->GetActiveModeIndex();
    if (active == Mode && mice->GetModeKind(active) == Mode)
        mice->SetModeSubKind(Mode, SubMode);
}

// Colour marking is the triangle mode picking by colour: tuned before it starts, so its
// first click already picks colours, and shown with the pipette.
void OnColourMarking(CMainFrame&)
{
    if (!RequireSelection(MB_ICONERROR))
        return;
    CorvanCore::IMouseManager* mice = Mice();
    if (!mice || mice->GetModeKind(0) != 0)
        return;
    mice->SetModeSubKind(0, 13);
    mice->ActivateMode(0);
    mice->SetModeAlternativeCursor(0, true);
}

std::vector<CorvanCore::Part*> SelectedPartsOfActiveDataSet()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (application && application->GetDatabase())
        CollectSelectedPartsOfDataSet(parts, application->GetDatabase()->GetActiveDataSet());
    return parts;
}

using Runner = bool (*)(int32_t, int32_t, std::vector<CorvanCore::Part*>);

// Without a selection nothing happens, silently.
template <int32_t Kind, int32_t Notification, Runner Run>
void OnMarkingOperation(CMainFrame&)
{
    std::vector<CorvanCore::Part*> parts = SelectedPartsOfActiveDataSet();
    if (!parts.empty())
        Run(Kind, Notification, std::move(parts));
}

template <int Direction>
void OnSectionStep(CMainFrame& frame)
{
    SectionStep::StepShownSectionPlane(frame, Direction);
}

} // namespace

void BindMarkingHandlers(Binder& b)
{
    b.Command(32783, &OnShading<1, 1>);
    b.Command(32781, &OnShading<2, 3>);
    b.Command(32782, &OnShading<3, 2>);
    b.Command(32784, &OnShading<4, 4>);
    b.Command(33440, &OnShading<5, 5>);
    b.Command(32920, &OnMarkedBorders);

    b.Command(164, &OnDrawnMarking<1>);
    b.Command(32910, &OnPickMarking<0, 0>);
    b.Command(32911, &OnPickMarking<2, 3>);
    b.Command(33232, &OnPickMarking<3, 5>);
    b.Command(32912, &OnPickMarking<4, 9>);
    b.Command(32913, &OnPickMarking<5, 7>);
    b.Command(33533, &OnColourMarking);
    b.Command(38135, &OnDrawnMarking<7>);
    b.Command(38458, &OnDrawnMarking<8>);

    using namespace MarkingRunners;
    b.Command(32915, &OnMarkingOperation<76, kMarksChanged, &RunToggleMarking>);
    b.Command(32916, &OnMarkingOperation<75, kMarksChanged, &RunUnmarkAll>);
    b.Command(32917, &OnMarkingOperation<77, kVisibilityChanged, &RunHideMarked>);
    b.Command(32918, &OnMarkingOperation<78, kVisibilityChanged, &RunToggleVisibility>);
    b.Command(32919, &OnMarkingOperation<79, kVisibilityChanged, &RunMakeAllVisible>);
    b.Command(38137, &OnMarkingOperation<1041, kMarksChanged, &RunShrinkMarking>);
    b.Command(38136, &OnMarkingOperation<1042, kMarksChanged, &RunExpandMarking>);
    b.Command(38138, &OnMarkingOperation<1043, kMarksChanged, &RunShrinkExpandMarking>);
    b.Command(38139, &OnMarkingOperation<1044, kMarksChanged, &RunExpandShrinkMarking>);

    b.Command(32960, &OnSectionStep<-1>);
    b.Command(32961, &OnSectionStep<+1>);
}

} // namespace FrameHandling
