#pragma once
// The one root of the scene model in a process: it owns the database and the item
// renderers, and hands out the services the model uses without owning them (operation
// manager, preferences, mouse manager).
#include <memory>

#include <boost/noncopyable.hpp>

class OperationManager;

namespace CorvanCore {

class Database;
class IDataItem;
class IMouseManager;
class IPreferences;
class IRenderingContext;

class IDataItemRenderer {
public:
    virtual ~IDataItemRenderer() = default;
    virtual void Render(IRenderingContext* context, IDataItem* item) = 0;
};

// The item renderers of the application; the part renderer draws every part.
class Renderers : private boost::noncopyable {
public:
    Renderers();
    ~Renderers();
    // Null until one is installed.
    IDataItemRenderer* GetPartRenderer() const { return m_partRenderer.get(); }
    // Installs another part renderer and gives the previous one back.
    std::unique_ptr<IDataItemRenderer> SetPartRenderer(std::unique_ptr<IDataItemRenderer> renderer);

private:
    std::unique_ptr<IDataItemRenderer> m_partRenderer;
};

// The switches the view's drawing and its commands read; all off at start.
struct RenderSettings {
    // A frame drawn in the fast style while the frame rate is low.
    bool fastFrame = false;
    bool partDimensions = false;
    bool showMarkedBorders = false;
};

class Application : private boost::noncopyable {
public:
    // Becomes the instance first, then makes the database and the renderers.
    Application();
    // Deletes the renderers, then the database with the whole model.
    virtual ~Application();

    // Null before construction and after destruction.
    static Application* Instance();

    void SetOperationManager(OperationManager* manager) { m_operationManager = manager; }
    OperationManager* GetOperationManager() const { return m_operationManager; }
    Database* GetDatabase() const { return m_database.get(); }
    Renderers* GetRenderers() const { return m_renderers.get(); }
    bool IsSlicePreview() const { return m_slicePreview; }
    void SetSlicePreview(bool on) { m_slicePreview = on; }
    RenderSettings& GetRenderSettings() { return m_renderSettings; }
    // Set while parts are picked up and placed again (the view's pick-and-place mode).
    bool IsPickAndPlace() const { return m_pickAndPlace; }
    void SetPickAndPlace(bool on) { m_pickAndPlace = on; }
    // Set while supports are placed by hand, and while the support generation runs.
    bool IsSupportPlacing() const { return m_supportPlacing; }
    void SetSupportPlacing(bool on) { m_supportPlacing = on; }
    bool IsSupportMode() const { return m_supportMode; }
    void SetSupportMode(bool on) { m_supportMode = on; }
    // The registered preferences and mouse manager; null when none is registered.
    IPreferences* GetPreferencesRP() const;
    IMouseManager* GetMouseManager() const;

private:
    std::unique_ptr<Database> m_database;
    OperationManager* m_operationManager = nullptr;
    std::unique_ptr<Renderers> m_renderers;
    bool m_slicePreview = false;
    bool m_pickAndPlace = false;
    bool m_supportPlacing = false;
    bool m_supportMode = false;
    RenderSettings m_renderSettings;
};

} // namespace CorvanCore
