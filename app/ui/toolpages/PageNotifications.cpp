/*
 * Joins a page's listener to the database's notification proxy and to the document's notifier, and
 * takes it off both again; a second Start or Stop in a row does nothing.
 */
#include "ui/toolpages/PageNotifications.h"

#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"

namespace {

MNotifier* Proxy()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetNotificationProxy() : nullptr;
}

} // namespace

ProxyPause::ProxyPause(CorvanCore::Database* database)
    : m_proxy(database ? database->GetNotificationProxy() : nullptr)
{
    // A proxy that is already off is left alone and forgotten, so of two nested pauses only the
    // outer one resumes it.
    if (m_proxy && m_proxy->IsEnabled())
        m_proxy->SetEnabled(false);
    else
        m_proxy = nullptr;
}

ProxyPause::~ProxyPause()
{
    if (m_proxy)
        m_proxy->SetEnabled(true);
}

void PageNotifications::Start()
{
    if (m_started)
        return;
    if (MNotifier* proxy = Proxy())
        proxy->AddListener(&m_listener);
    m_listener.SetEnabled(true);
    m_document = CorvanCore::GetDocumentNotifier();
    if (m_document)
        m_document->AddListener(&m_listener);
    m_started = true;
}

void PageNotifications::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (m_document)
        m_document->RemoveListener(&m_listener);
    m_document = nullptr;
    // The proxy is looked up afresh, so this step is skipped once the application or its database
    // is null.
    if (MNotifier* proxy = Proxy())
        proxy->RemoveListener(&m_listener);
}
