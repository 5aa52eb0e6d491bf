#include "tools/advanced/AdvancedTools.h"

#include "tools/advanced/parttools/CreateFromImage.h"
#include "tools/advanced/parttools/FilterSharpTriangles.h"
#include "tools/advanced/parttools/RefineAndSmooth.h"
#include "tools/advanced/parttools/ShrinkWrap.h"
#include "tools/advanced/wizards/LattrixWizard.h"

namespace AdvancedTools {

void RegisterPartToolCommands()
{
    ImageTool::RegisterCreateFromImageCommand();
    FilterSharpTool::RegisterFilterSharpTrianglesCommand();
    RefineTool::RegisterRefineAndSmoothCommand();
    ShrinkWrapTool::RegisterShrinkWrapCommand();
    Lattrix::RegisterLattrixWizardCommand();
}

} // namespace AdvancedTools
