#include "tools/advanced/AdvancedTools.h"

#include "tools/advanced/parttools/CreateFromImage.h"
#include "tools/advanced/parttools/FilterSharpTriangles.h"
#include "tools/advanced/parttools/RefineAndSmooth.h"

namespace AdvancedTools {

void RegisterPartToolCommands()
{
    ImageTool::RegisterCreateFromImageCommand();
    FilterSharpTool::RegisterFilterSharpTrianglesCommand();
    RefineTool::RegisterRefineAndSmoothCommand();
}

} // namespace AdvancedTools
