#include "ui/toolpages/partlist/PartListEvents.h"

#include <algorithm>

namespace {

std::vector<IPartListEvents*>& Receivers()
{
    static std::vector<IPartListEvents*> receivers;
    return receivers;
}

bool IsRegistered(IPartListEvents* receiver)
{
    const auto& all = Receivers();
    return std::find(all.begin(), all.end(), receiver) != all.end();
}

} // namespace

const std::vector<IPartListEvents*>& GetPartListEventReceivers()
{
    return Receivers();
}

void RegisterPartListEvents(IPartListEvents* receiver)
{
    if (receiver && !IsRegistered(receiver))
        Receivers().push_back(receiver);
}

void UnregisterPartListEvents(IPartListEvents* receiver)
{
    auto& all = Receivers();
    all.erase(std::remove(all.begin(), all.end(), receiver), all.end());
}

void NotifyPartListSorted()
{
    // A receiver may unregister itself or another one while it is called.
    const std::vector<IPartListEvents*> snapshot = Receivers();
    for (IPartListEvents* receiver : snapshot)
        if (IsRegistered(receiver))
            receiver->OnPartListSorted();
}

void ResetPartListEventReceivers()
{
    Receivers().clear();
}
