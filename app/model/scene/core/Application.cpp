/*
 * Holds the process-wide pointers to the application, the preferences and the mouse manager, which
 * the constructors of these objects set and their destructors clear or hand back. Application owns
 * the database and the renderers, and Renderers makes each renderer on first request.
 */
#include "model/scene/core/Application.h"

#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/render/PartRenderer.h"
#include "model/scene/render/SliceRenderer.h"
#include "model/scene/render/SubPartRenderer.h"

namespace CorvanCore {

namespace {
Application* g_application = nullptr;
IPreferences* g_preferences = nullptr;
IMouseManager* g_mouseManager = nullptr;
} // namespace

Renderers::Renderers() = default;
// Defined here, where the renderer types are complete, because the header only declares some of
// them and unique_ptr needs the full type to delete.
Renderers::~Renderers() = default;

IDataItemRenderer* Renderers::GetPartRenderer()
{
    if (!m_partRenderer)
        m_partRenderer = std::make_unique<PartRenderer>();
    return m_partRenderer.get();
}

SliceRenderer* Renderers::GetSliceRenderer()
{
    if (!m_sliceRenderer)
        m_sliceRenderer = std::make_unique<SliceRenderer>();
    return m_sliceRenderer.get();
}

SubPartRenderer* Renderers::GetSubPartRenderer()
{
    if (!m_subPartRenderer)
        m_subPartRenderer = std::make_unique<SubPartRenderer>();
    return m_subPartRenderer.get();
}

std::unique_ptr<IDataItemRenderer> Renderers::SetPartRenderer(std::unique_ptr<IDataItemRenderer> renderer)
{
    // After the swap the parameter holds the old renderer, which passes to the caller. Installing
    // null makes the next request create a PartRenderer.
    std::swap(renderer, m_partRenderer);
    return renderer;
}

Application::Application()
{
    g_application = this;
    HistoryUtilities::InstallPlatformHistoryRecorder();
    try {
        m_database = std::make_unique<Database>();
        m_renderers = std::make_unique<Renderers>();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the pointer is reset here.
        g_application = nullptr;
        throw;
    }
}

Application::~Application()
{
    // The instance pointer stays set during both deletions, so Instance() still answers while they
    // run.
    m_renderers.reset();
    m_database.reset();
    if (g_application == this)
        g_application = nullptr;
}

Application* Application::Instance()
{
    return g_application;
}

IPreferences* Application::GetPreferencesRP() const
{
    return g_preferences;
}

IMouseManager* Application::GetMouseManager() const
{
    return g_mouseManager;
}

// Registrations nest: the newest object answers, and its end brings back the one before it. They
// have to end in reverse order of creation.
IPreferences::IPreferences() : m_previous(g_preferences)
{
    g_preferences = this;
}

IPreferences::~IPreferences()
{
    if (g_preferences == this)
        g_preferences = m_previous;
}

IPreferences* IPreferences::GetInstance()
{
    return g_preferences;
}

IMouseManager::IMouseManager()
{
    g_mouseManager = this;
}

IMouseManager::~IMouseManager()
{
    // A newer manager may have replaced this one, and its registration must survive.
    if (g_mouseManager == this)
        g_mouseManager = nullptr;
}

IMouseManager* IMouseManager::GetInstance()
{
    return g_mouseManager;
}

} // namespace CorvanCore
