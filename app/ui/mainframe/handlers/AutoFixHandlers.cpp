// The one-click repairs of the main frame.
#include "ui/mainframe/commands/AutomaticFixes.h"
#include "ui/mainframe/handlers/FrameBinding.h"

namespace FrameHandling {

namespace {

// The handler type is a plain function pointer that takes the frame alone, so the fix cannot be
// passed at run time. As a template argument it gives each fix its own function, whose address the
// binder can store.
template <AutomaticFixes::Fix Fix>
void OnAutoFix(CMainFrame&)
{
    AutomaticFixes::Run(Fix);
}

} // namespace

void BindAutoFixHandlers(Binder& b)
{
    using AutomaticFixes::Fix;
    b.Both(38697, &OnAutoFix<Fix::Normal>, &EnabledWhenSelected);
    b.Both(38698, &OnAutoFix<Fix::Stitching>, &EnabledWhenSelected);
    b.Both(38700, &OnAutoFix<Fix::NoiseShells>, &EnabledWhenSelected);
    b.Both(38701, &OnAutoFix<Fix::Holes>, &EnabledWhenSelected);
    b.Both(38702, &OnAutoFix<Fix::Triangles>, &EnabledWhenSelected);
    b.Both(38703, &OnAutoFix<Fix::Overlaps>, &EnabledWhenSelected);
}

} // namespace FrameHandling
