/*
 * Holds the table of tool page groups and carries out the moves on them through the tool sheet
 * manager. ShowToolSheet settles the target box first, then makes, shows and moves the pages in
 * turn, and at the end opens a docked box that was minimised. HidePage and TogglePage work on one
 * page and leave its box to the manager. Besides the constant table no state is kept here, so the
 * layout lives in the manager passed in.
 */
#include "ui/mainframe/commands/ToolSheetCommands.h"

#include "ui/mainframe/windows/ToolSheetManager.h"

namespace ToolSheetCommands {

const std::vector<ToolSheet>& GetToolSheets()
{
    // Built on the first call and kept until the program ends, so references to the entries stay
    // valid. The rows 32856 and 32854 give no fourth value and get group 0 from the struct's
    // default. View.Toolsheet.Part.Info stands in two rows, 32854 and 38466.
    static const std::vector<ToolSheet> sheets = {
        {38461,
         L"View.Toolsheet.View",
         {L"View.Toolsheet.View.View", L"View.Toolsheet.View.Slices", L"View.Toolsheet.View.MultiSection",
          L"View.Toolsheet.View.Grid", L"View.Toolsheet.View.Support", L"View.Toolsheet.View.Holdrex"},
         38624},
        {32856,
         L"Support.View.Toolsheet.SupportParameters",
         {L"Support.View.Toolsheet.SupportParameters.Type", L"Support.View.Toolsheet.SupportParameters.Common",
          L"Support.View.Toolsheet.SupportParameters.Advanced", L"Support.View.Toolsheet.SupportParameters.Block",
          L"Support.View.Toolsheet.SupportParameters.Line", L"Support.View.Toolsheet.SupportParameters.LineSpecial",
          L"Support.View.Toolsheet.SupportParameters.Point", L"Support.View.Toolsheet.SupportParameters.Web",
          L"Support.View.Toolsheet.SupportParameters.Contour", L"Support.View.Toolsheet.SupportParameters.Gusset",
          L"Support.View.Toolsheet.SupportParameters.Combi", L"Support.View.Toolsheet.SupportParameters.Cones",
          L"Support.View.Toolsheet.SupportParameters.Volume",
          L"Support.View.Toolsheet.SupportParameters.PostProcessing"}},
        {32854,
         L"View.Toolsheet.Support_Surface",
         {L"Support.View.Toolsheet.SurfaceList", L"Support.View.Toolsheet.SurfaceInfo", L"View.Toolsheet.Part.Info"}},
        {38465,
         L"View.Toolsheet.Fix",
         {L"View.Toolsheet.Fix.Basic", L"View.Toolsheet.Fix.Triangle", L"View.Toolsheet.Fix.Hole",
          L"View.Toolsheet.Fix.Point", L"View.Toolsheet.Fix.Auto", L"View.Toolsheet.Fix.Shells",
          L"View.Toolsheet.Fix.Overlaps"},
         38625},
        {38466,
         L"View.Toolsheet.Part",
         {L"View.Toolsheet.Part.List", L"View.Toolsheet.Part.Info", L"View.Toolsheet.Part.FixInfo",
          L"View.Toolsheet.Part.ORDRIXInfo", L"View.Toolsheet.Part.Assemblies", L"View.Toolsheet.Part.QuenlyPartTags",
          L"View.Toolsheet.MultiPlatform"},
         38627},
        {38467,
         L"View.Toolsheet.Measure",
         {L"View.Toolsheet.Measure.Distance", L"View.Toolsheet.Measure.Radius", L"View.Toolsheet.Measure.Angle",
          L"View.Toolsheet.Measure.Info", L"View.Toolsheet.Measure.Real", L"View.Toolsheet.Measure.Report"},
         38628},
        {38585,
         L"View.Toolsheet.Annotation",
         {L"View.Toolsheet.Measure.Annotation", L"View.Toolsheet.Annotation.Textures",
          L"View.Toolsheet.Annotation.Drawing", L"View.Toolsheet.Annotation.Attachments"},
         38629},
        {38738,
         L"Holdrex.View.Toolsheet",
         {L"Holdrex.View.Toolsheet.Fixtures", L"Holdrex.View.Toolsheet.Beams", L"Holdrex.View.Toolsheet.Baseplates"},
         38738},
    };
    return sheets;
}

void ShowToolSheet(CToolSheetManager& manager, const std::wstring& title, const std::vector<std::wstring>& pages)
{
    // The title is the only key to the box: a caller that passes a different caption gets a
    // different box.
    CDockToolBox* target = manager.FindToolBoxByTitle(title);
    if (!target)
        target = manager.CreateToolBox(title, 0);
    // Tested before the loop, so without a box no page is made or moved.
    if (!target)
        return;
    for (const std::wstring& name : pages) {
        // The false lets a missing page be made; HidePage passes true to get only one that exists.
        CDockToolPage* page = manager.CreateToolPageByName(name, false);
        if (!page)
            continue;
        // Shown where it is first: the box it leaves then shows or hides by its own tabs.
        manager.ShowToolPage(page);
        manager.MovePageToToolBox(page, target);
    }
    // The person asked to see the sheet: a box left minimised (a caption over pages that
    // cannot be reached) opens, and the column makes room for it.
    if (target->IsMinimized() && target->IsDocked())
        target->SetMinimized(false);
}

void HidePage(CToolSheetManager& manager, const std::wstring& name)
{
    manager.HideToolPage(manager.CreateToolPageByName(name, true));
}

void TogglePage(CToolSheetManager& manager, CDockToolPage* page)
{
    if (!page)
        return;
    // The manager is asked at each call and nothing is remembered here, so the toggle also follows
    // changes made by other means.
    if (manager.IsInSight(page))
        manager.HideToolPage(page);
    else
        manager.ShowToolPage(page);
}

} // namespace ToolSheetCommands
