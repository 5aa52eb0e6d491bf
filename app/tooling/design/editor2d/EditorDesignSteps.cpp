// The design's steps that show the 2D tooling editor and clear what it made.
#include "tooling/design/ToolingDesign.h"

#include "document/CorvanDoc.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/pages/FeaturesPage.h"
#include "ui/mainframe/handlers/FrameServices.h"

namespace ToolingDesign {

void CorvanMouldToolingDesign::ShowEditWindow(bool show)
{
    FrameHandling::Services().ShowWindow(FrameHandling::Window::TwoDToolingEditor, show);
}

void CorvanMouldToolingDesign::ClearFeatures()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    if (!tooling)
        return;
    // Nothing may still point at the features when they go.
    if (tooling->editView)
        tooling->editView->ClearEditorState();
    tooling->operations.clear();
    tooling->features.clear();
    if (CorvanCore::Part* part = tooling->GetMainPart())
        part->SetVisible(true);
    if (CToolPageMouldFeatures* page = CToolPageMouldFeatures::Instance(); page && page->Tooling() == tooling)
        page->SetTooling(tooling);
    document->SetModifiedAndRefresh();
}

} // namespace ToolingDesign
