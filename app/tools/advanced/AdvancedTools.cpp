/*
 * Hands the part tools' commands and mouse modes to the application in one call, and puts the
 * texture controller factory and the texture modes in or out with another. It keeps no state of
 * its own and only forwards to the tools' own registration functions.
 */
#include "tools/advanced/AdvancedTools.h"

#include <memory>


#include "tools/advanced/parttools/CreateFromImage.h"
#include "tools/advanced/parttools/FilterSharpTriangles.h"
#include "tools/advanced/parttools/RefineAndSmooth.h"
#include "tools/advanced/textures/TextureEditController.h"
#include "tools/advanced/textures/TextureModes.h"
#include "tools/advanced/labeltags/LabelTagsMode.h"
#include "tools/advanced/perforator/PerforatorItems.h"
#include "tools/advanced/perforator/PerforatorMode.h"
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
    Perforator::InstallConeServices();
    Perforator::RegisterPerforatorMouseMode();
    LabelTags::RegisterLabelTagsMouseMode();
}

void InstallTextures(bool install)
{
    // A call of the factory makes a new controller and passes its ownership on; with install false
    // an empty factory takes its place.
    Textures::SetTextureControllerFactory(
        install ? Textures::TextureControllerFactory([] { return std::make_unique<Textures::TextureEditController>(); })
                : Textures::TextureControllerFactory());
    Textures::RegisterTextureModes(install);
}

} // namespace AdvancedTools
