// The design's steps that show the 2D tooling editor.
#include "tooling/design/ToolingDesign.h"
#include "ui/mainframe/handlers/FrameServices.h"

namespace ToolingDesign {

void CorvanMouldToolingDesign::ShowEditWindow(bool show)
{
    FrameHandling::Services().ShowWindow(FrameHandling::Window::TwoDToolingEditor, show);
}

} // namespace ToolingDesign
