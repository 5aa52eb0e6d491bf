#pragma once
// Views that show parts in the part list's order hear here when the user re-sorts that
// list. One process-wide registry; it does not own its receivers, calls them in the order
// they registered, and keeps one entry per receiver. User-interface thread only.
#include <vector>

class IPartListEvents {
public:
    virtual ~IPartListEvents() = default;
    // The part list's order changed after a click on a column header.
    virtual void OnPartListSorted() = 0;
    // Never called by the registry: the assemblies page reconnects its listeners here.
    virtual void OnPartListReconnect() {}
};

// The registered receivers in registration order.
const std::vector<IPartListEvents*>& GetPartListEventReceivers();
// A receiver already registered keeps its one place.
void RegisterPartListEvents(IPartListEvents* receiver);
// An absent receiver changes nothing.
void UnregisterPartListEvents(IPartListEvents* receiver);
// Each receiver registered when the call starts and still registered when its turn comes.
void NotifyPartListSorted();
// Empties the registry (test fixtures).
void ResetPartListEventReceivers();
