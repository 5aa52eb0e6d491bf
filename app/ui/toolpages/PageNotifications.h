#pragma once
// A tool page's hearing of the model: the database's notification proxy and the document's
// notifier, joined on the page's set-up and left once (on destruction at the latest); and
// the pause of the proxy while a page's bulk action or command runs.
#include "model/scene/core/Notifications.h"

namespace CorvanCore {
class Database;
}

// Pauses the database's notification proxy when it is running, and resumes it on every way
// out; the listeners hear once, afterwards.
class ProxyPause {
public:
    explicit ProxyPause(CorvanCore::Database* database);
    ~ProxyPause();
    ProxyPause(const ProxyPause&) = delete;
    ProxyPause& operator=(const ProxyPause&) = delete;

private:
    MNotifier* m_proxy;
};

class PageNotifications {
public:
    explicit PageNotifications(MListener& listener) : m_listener(listener) {}
    ~PageNotifications() { Stop(); }
    PageNotifications(const PageNotifications&) = delete;
    PageNotifications& operator=(const PageNotifications&) = delete;

    void Start();
    void Stop();

private:
    MListener& m_listener;
    bool m_started = false;
    // The notifier joined, which the document may have replaced since.
    MNotifier* m_document = nullptr;
};
