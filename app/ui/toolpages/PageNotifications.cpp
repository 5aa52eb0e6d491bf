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
    if (MNotifier* proxy = Proxy())
        proxy->RemoveListener(&m_listener);
}
