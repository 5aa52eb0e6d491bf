/*
 * Supplies the enable rules of the translate and rotate tools and installs them in two places: the
 * document's tool page command table and the view's delegated update hook. The rules look up the
 * active data set anew on each call, so the states follow the current selection and data set.
 */
#include "ui/toolpages/partlist/PartToolCommands.h"

#include <utility>

#include "document/DocumentHooks.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CCmdTarget.h"
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"
#include "ui/tooldialogs/transform/TranslateDialog.h"
#include "ui/toolpages/partinfo/PartFixSummary.h"
#include "ui/view/CorvanView.h"

namespace {

CorvanCore::DataSet* CommandDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

} // namespace

bool IsInteractiveRotateCommandEnabled()
{
    return CountPartsBySelection(CommandDataSet(), true) > 0;
}

bool IsTranslateCommandEnabled()
{
    CorvanCore::DataSet* set = CommandDataSet();
    return CountPartsBySelection(set, true) > 0 || CDlgInteractiveTranslate::HasSelectedImportedSlices(set);
}

void RegisterPartToolCommands(std::function<void()> openTranslateDialog)
{
    DocumentHooks::ToolPageCommand& translate = DocumentHooks::GetToolPageCommand(32777);
    translate.enabled = IsTranslateCommandEnabled;
    translate.run = openTranslateDialog ? std::move(openTranslateDialog) : [] { CDlgTranslate::Open(); };
    // The earlier hook is copied into the new one and receives the ids other than 38823 and 38822,
    // so this registration adds to the chain instead of replacing it. With no earlier hook, those
    // other commands are disabled.
    auto previous = CCorvanView::Hooks().delegatedUpdate;
    CCorvanView::Hooks().delegatedUpdate = [previous](CCmdUI& ui) {
        if (ui.m_nID == 38823)
            ui.Enable(IsInteractiveRotateCommandEnabled() ? TRUE : FALSE);
        else if (ui.m_nID == 38822)
            ui.Enable(IsTranslateCommandEnabled() ? TRUE : FALSE);
        else if (previous)
            previous(ui);
        else
            ui.Enable(FALSE);
    };
}
