#pragma once
// What the pages ask of the program around them: the active data set, the Kyvern chapter of
// the edition's preferences, the main window's commands and the view's pick and place, the
// news that parts changed colour, and a page made over the container's placeholder.
#include <memory>

#include "machines/editions/pages/subpages/SubPageTables.h"

class CWnd;
class MListener;
class CPreferencesRPKyvern;
struct RECT;

namespace CorvanCore {
class DataSet;
}

namespace Corvan::Editions {

// Null without an application, a database or an active data set.
CorvanCore::DataSet* PagesActiveDataSet();
// Null while no edition preferences are registered.
CPreferencesRPKyvern* KyvernPreferenceChapter();
// Sent, not posted: the command has run when this returns.
void SendMainWindowCommand(unsigned command);
// Adds the listener to the document's notifier and the database's notification proxy (or
// takes it away) and turns it on or off.
void ListenToScene(MListener& listener, bool on);
bool PickAndPlaceIsRunning();
// The document hears that the parts' colours changed and the views are drawn again.
void AnnounceColoursChanged();
// Every part of the active data set leaves it as one unload step that asks nothing about
// saving (the caller dealt with that); false when the step did not run.
bool UnloadEveryActivePart();

// The page of the entry made as a child of the container over the placeholder; null when its
// window cannot be made.
template <class Page, class... Extra>
std::unique_ptr<Page> PlaceNewPage(const SubPageEntry& entry, CWnd& container, const RECT& placeholder, Extra... extra)
{
    auto page = std::make_unique<Page>(entry.dialogTemplate, container, extra...);
    if (!page->Place(placeholder))
        return nullptr;
    return page;
}

} // namespace Corvan::Editions
