#pragma once
// What the simplified front ends ask of the document: a restart of the front end whenever a
// new document is made (the shell fills it in the edition that wants it), with a one-shot
// skip for the new document that the front end makes itself, the flag the part import
// reads while the prepare-platform state is current, and the pick-and-place page's flag the
// view reads.
#include <functional>

namespace DocumentFrontEnd {

// Empty: a new document restarts nothing.
void SetNewDocumentHandler(std::function<void()> handler);
// The next new document does not call the handler; the one after it does again.
void SkipNextNewDocumentHandler();
// Called by the document at the end of its new-document handling.
void RunNewDocumentHandler();

void SetPreparePlatformActive(bool active);
bool IsPreparePlatformActive();

// Whether the pick-and-place page is the one in use (the view keeps its mode going).
void SetPickAndPlacePageActive(bool active);
bool IsPickAndPlacePageActive();
// A view set up again (after an import or a new document, which start the selection mode)
// starts pick and place once more while the page is in use in the prepare-platform state
// and the mode is not already running.
bool RestartsPickAndPlace(bool pickAndPlaceRunning);

} // namespace DocumentFrontEnd
