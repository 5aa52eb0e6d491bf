/*
 * Derives each toolbar command's state from the toolbar's own callbacks and keeps no copy of it.
 * Clicks go through ToggleToolbar, while the update functions set the menu or button state.
 */
#include "ui/tooldialogs/commands/ToolbarCommands.h"

#include "document/parts/PartHelpers.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CCmdTarget.h"

namespace {

bool ToolbarShown(const ToolbarVisibility& toolbar)
{
    // A toolbar without a visibility callback counts as hidden, so toggling it asks for it to be
    // shown.
    return toolbar.isVisible && toolbar.isVisible();
}

CorvanCore::Database* ToolbarDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

} // namespace

void ToggleToolbar(const ToolbarVisibility& toolbar)
{
    if (toolbar.show)
        toolbar.show(!ToolbarShown(toolbar));
}

void UpdateToolbarCommand(CCmdUI& ui, const ToolbarVisibility& toolbar)
{
    ui.Enable(TRUE);
    ui.SetCheck(ToolbarShown(toolbar) ? 1 : 0);
}

void UpdateConditionalToolbarCommand(CCmdUI& ui, const ToolbarVisibility& toolbar, bool condition)
{
    ui.Enable(condition ? TRUE : FALSE);
    if (!condition && ToolbarShown(toolbar) && toolbar.show)
        toolbar.show(false);
    // Visibility is asked again because the toolbar may just have been hidden above; an earlier
    // answer would leave the check mark set.
    ui.SetCheck(ToolbarShown(toolbar) ? 1 : 0);
}

bool ActiveDataSetHasParts()
{
    return CorvanCore::DataSet::CountParts(GetActiveDataSet(), false) > 0;
}

bool HasAddedPlatforms()
{
    CorvanCore::Database* database = ToolbarDatabase();
    return database && !database->GetDataSets().empty();
}
