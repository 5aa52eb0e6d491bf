/*
 * Delivers notifications from notifiers to their listeners and translates a notification's type
 * into change bits. The two sides hold raw pointers to one another without ownership, and
 * whichever dies first takes itself out of the other's list. Removals during a delivery leave null
 * holes, which are compacted when the outermost delivery ends. The document notifier and the
 * redraw handler are process-wide: until they are set, posting returns false and redrawing does
 * nothing.
 */
#include "model/scene/core/Notifications.h"

#include <algorithm>

#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"

MNotifier::~MNotifier()
{
    for (MListener* l : m_listeners)
        if (l)
            std::erase(l->m_notifiers, this);
    m_listeners.clear();
}

void MNotifier::AddListener(MListener* listener)
{
    if (!listener || HasListener(listener))
        return;
    m_listeners.push_back(listener);
    listener->m_notifiers.push_back(this);
}

void MNotifier::RemoveListener(MListener* listener)
{
    if (!listener)
        return;
    Forget(listener);
    // Forget edits the notifier's own list and nothing else, so the back link has to go here; left
    // behind, it would make the listener's destructor call a notifier that may be gone.
    std::erase(listener->m_notifiers, this);
}

void MNotifier::Forget(MListener* listener)
{
    // With listeners A, B, C and B removing A while it receives at index 1, erasing would shift C
    // to index 1 and the step to 2 would skip it; the hole keeps C at 2.
    if (m_delivering > 0) {
        // The walk stands on indices: leave a hole for the outermost delivery to close.
        for (MListener*& l : m_listeners)
            if (l == listener) {
                l = nullptr;
                m_holes = true;
            }
        return;
    }
    std::erase(m_listeners, listener);
}

void MNotifier::Notify(INotification* notification)
{
    if (!m_enabled)
        return;
    // Closes the holes of removals once the outermost delivery ends, also by an exception.
    struct Delivery {
        MNotifier& n;
        explicit Delivery(MNotifier& notifier) : n(notifier) { ++n.m_delivering; }
        ~Delivery()
        {
            // A nested Notify takes the count from 1 to 2 and back to 1, so the list is not
            // compacted under the outer loop.
            if (--n.m_delivering == 0 && n.m_holes) {
                std::erase(n.m_listeners, nullptr);
                n.m_holes = false;
            }
        }
    } delivery(*this);
    // The size is read at every step, so listeners added meanwhile are reached.
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        MListener* l = m_listeners[i];
        if (l && l->IsEnabled())
            l->Receive(notification);
    }
}

bool MNotifier::HasListener(const MListener* listener) const
{
    return listener && std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

size_t MNotifier::GetListenerCount() const
{
    return size_t(std::count_if(m_listeners.begin(), m_listeners.end(), [](MListener* l) { return l != nullptr; }));
}

MListener::~MListener()
{
    std::vector<MNotifier*> notifiers;
    notifiers.swap(m_notifiers);
    for (MNotifier* n : notifiers)
        n->Forget(this);
}

bool MListener::IsListeningTo(const MNotifier* notifier) const
{
    return std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end();
}

ScopedNotificationSuspend::ScopedNotificationSuspend(MNotifier& notifier)
    : m_notifier(notifier), m_muted(notifier.IsEnabled())
{
    // An inner scope finds the notifier already disabled, keeps m_muted false and leaves it
    // disabled; the scope that muted it turns it on again.
    if (m_muted)
        m_notifier.SetEnabled(false);
}

ScopedNotificationSuspend::~ScopedNotificationSuspend()
{
    if (m_muted)
        m_notifier.SetEnabled(true);
}

namespace CorvanCore::Notifications {

uint32_t GetChangeBits(INotification* n)
{
    if (auto* added = dynamic_cast<NewObjectNotificationT<IDataItem>*>(n))
        return dynamic_cast<Part*>(added->GetObject()) ? ItemAdded | PartAdded : ItemAdded;
    // The removed object must still be whole here, because dynamic_cast reads its type; a null
    // object counts as a plain item.
    if (auto* removed = dynamic_cast<ObjectDeletedNotificationT<IDataItem>*>(n))
        return dynamic_cast<Part*>(removed->GetObject()) ? ItemRemoved | PartRemoved : ItemRemoved;
    if (dynamic_cast<ObjectsChangedNotificationT<DataSet>*>(n))
        return DataSetItemsChanged;
    if (dynamic_cast<NewObjectNotificationT<DataSet>*>(n))
        return DataSetAdded;
    if (dynamic_cast<ChangeNotificationT<DataSet>*>(n))
        return DataSetChanged;
    if (dynamic_cast<ObjectDeletedNotificationT<DataSet>*>(n))
        return DataSetRemoved;
    if (dynamic_cast<DataSetActivated*>(n))
        return ActiveDataSetChanged;
    if (dynamic_cast<ChangeNotificationT<ISelectable>*>(n))
        return SelectionChanged;
    if (dynamic_cast<ChangeNotificationT<IVisible>*>(n))
        return VisibilityChanged;
    if (dynamic_cast<ClearingDatabase*>(n))
        return ItemRemoved | PartRemoved | DataSetRemoved | ActiveDataSetChanged;
    return 0;
}

} // namespace CorvanCore::Notifications

namespace CorvanCore {

namespace {
MNotifier* g_documentNotifier = nullptr;
} // namespace

void SetDocumentNotifier(MNotifier* notifier)
{
    g_documentNotifier = notifier;
}

MNotifier* GetDocumentNotifier()
{
    return g_documentNotifier;
}

bool PostDocumentNotification(int32_t code, void* data)
{
    if (!g_documentNotifier)
        return false;
    Notifications::Old::Notification n(data, code);
    g_documentNotifier->Notify(&n);
    // True says that a notifier was set, not that a listener was reached: a disabled notifier
    // drops the notification.
    return true;
}

bool PostDocumentNotificationValue(int32_t code, intptr_t value)
{
    // The integer travels in the pointer itself; a listener has to cast it back and must not
    // dereference it.
    return PostDocumentNotification(code, reinterpret_cast<void*>(value));
}

namespace {
std::function<void()>& RedrawHandler()
{
    // Never deleted, so the handler can still be called while static objects are destroyed at
    // exit.
    static auto* handler = new std::function<void()>();
    return *handler;
}
} // namespace

void SetRedrawAllViewsHandler(std::function<void()> handler)
{
    RedrawHandler() = std::move(handler);
}

void RedrawAllViews()
{
    if (RedrawHandler())
        RedrawHandler()();
}

} // namespace CorvanCore
