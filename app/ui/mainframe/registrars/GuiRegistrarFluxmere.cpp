/*
 * Builds the default profile of the Fluxmere edition: it finds or makes the registrar's mode, sets
 * its help page and fills three toolbars through PutToolbar. The base class's BuildDefaultProfile
 * is not called, so the shortcuts, toolboxes and dock records made there are not added by this
 * override.
 */
#include "ui/mainframe/registrars/GuiRegistrarFluxmere.h"

#include <initializer_list>

#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"

namespace {

constexpr const wchar_t* kSeparator = L"Gui.Separator";

void PutToolbar(MGuiProfileMode& mode, const wchar_t* id, const wchar_t* caption,
                std::initializer_list<const wchar_t*> commands)
{
    MGuiProfileToolbar* toolbar = mode.GetOrCreateToolbar(id, caption);
    // A toolbar that was already in the mode may carry another caption, so it is set again here.
    toolbar->m_name = caption;
    for (const wchar_t* command : commands)
        toolbar->AddCommand(command);
}

} // namespace

void MGuiRegistrarCorvanFluxmere::BuildDefaultProfile(MGuiProfile& profile)
{
    MGuiProfileMode* mode = profile.FindMode(GetModeName());
    if (!mode) {
        mode = new MGuiProfileMode(GetModeName());
        profile.AddMode(mode);
    }
    // Set after the branch, so a mode found in the profile gets this page too.
    mode->m_mainHelpPage = kHelpPage;
    PutToolbar(*mode, L"StlCorrection", L"Stl Correction", {L"File.Part.Import", L"Tools.FixWizard", L"File.Part.Save"});
    PutToolbar(*mode, L"StlSimplification", L"Stl Simplification",
               {L"Tools.Mark.Surface", L"Tools.Mark.Plane", L"Tools.Mark.Polyline", L"Tools.Mark.ColorSurfaces",
                kSeparator, L"Tools.Mark.Color", kSeparator, L"Tools.AutoFix.Holes"});
    PutToolbar(*mode, L"StlMeshOptimization", L"Stl Mesh Optimization",
               {L"View.Shading.Triangle", L"Tools.TriangleReduction", L"Fluxmere.AspectRatioAnalysis",
                L"Fluxmere.Remesh", kSeparator, L"Tools.FixWizard", kSeparator, L"File.Part.Save"});
}
