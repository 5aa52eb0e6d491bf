/*
 * Links notifiers and listeners in both directions: each side lists the other, so whichever is
 * destroyed first can take itself out of the other's list. Also holds a reference count that
 * deletes its object.
 */
#include "document/legacy/model/LegacyNotifier.h"

#include <algorithm>
#include <vector>

namespace Old {

MListener::~MListener()
{
    while (!m_notifiers.empty())
        m_notifiers.front()->RemoveListener(this);
}

void MListener::OnNotify(MNotifier*, int, void*) {}

void MListener::OnNotifierGone(MNotifier*) {}

MNotifier::~MNotifier()
{
    // The front is fetched anew each time, since OnNotifierGone may change the list. The link is
    // cut before the call.
    while (!m_listeners.empty()) {
        MListener* listener = m_listeners.front();
        RemoveListener(listener);
        listener->OnNotifierGone(this);
    }
}

void MNotifier::AddListener(MListener* listener)
{
    // A listener is entered once, so one Notify tells it once.
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        return;
    m_listeners.push_back(listener);
    listener->m_notifiers.push_back(this);
}

void MNotifier::RemoveListener(MListener* listener)
{
    m_listeners.remove(listener);
    if (listener)
        listener->m_notifiers.remove(this);
}

void MNotifier::Notify(int code, void* data)
{
    if (!notifierActive)
        return;
    // A copy, checked against the live list, so that listeners may leave while told.
    const std::vector<MListener*> listeners(m_listeners.begin(), m_listeners.end());
    for (MListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end() &&
            listener->listenerActive)
            listener->OnNotify(this, code, data);
}

MSharable::~MSharable() = default;

int MSharable::Retain()
{
    return ++m_count;
}

// The object must come from new and must not be used after a 0.
int MSharable::Release()
{
    if (--m_count <= 0) {
        delete this;
        return 0;
    }
    return m_count;
}

} // namespace Old
