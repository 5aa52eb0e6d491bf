#pragma once
// The one root of the scene model in a process: it owns the database and the item
// renderers, and hands out the services the model uses without owning them (operation
// manager, preferences, mouse manager).
#include <cstdint>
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

class SliceRenderer;
class SubPartRenderer;

// The item renderers of the application, made on first request, and the display switches
// they share.
class Renderers : private boost::noncopyable {
public:
    Renderers();
    ~Renderers();
    // A `PartRenderer` unless another one is installed.
    IDataItemRenderer* GetPartRenderer();
    // Installs another part renderer and gives the previous one back (null when none was
    // made yet).
    std::unique_ptr<IDataItemRenderer> SetPartRenderer(std::unique_ptr<IDataItemRenderer> renderer);
    // Made on first request; its colours come from the preferences at that time.
    SliceRenderer* GetSliceRenderer();
    SubPartRenderer* GetSubPartRenderer();

    bool IsForceBadEdges() const { return m_forceBadEdges; }
    bool IsForceMarkedBorders() const { return m_forceMarkedBorders; }
    bool IsBorderLines() const { return m_borderLines; }
    bool IsShowPartDimensions() const { return m_showPartDimensions; }
    bool IsFastDraw() const { return m_fastDraw; }
    bool IsPlainMachine() const { return m_plainMachine; }
    void SetForceBadEdges(bool on) { m_forceBadEdges = on; }
    void SetForceMarkedBorders(bool on) { m_forceMarkedBorders = on; }
    void SetBorderLines(bool on) { m_borderLines = on; }
    void SetShowPartDimensions(bool on) { m_showPartDimensions = on; }
    void SetFastDraw(bool on) { m_fastDraw = on; }
    void SetPlainMachine(bool on) { m_plainMachine = on; }

private:
    std::unique_ptr<IDataItemRenderer> m_partRenderer;
    std::unique_ptr<SliceRenderer> m_sliceRenderer;
    // Declared last: it goes first, then the slice and the part renderers.
    std::unique_ptr<SubPartRenderer> m_subPartRenderer;
    bool m_forceBadEdges = false;
    bool m_forceMarkedBorders = false;
    bool m_borderLines = true;
    bool m_showPartDimensions = false;
    bool m_fastDraw = false;
    bool m_plainMachine = false;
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
    // The code of the module the shell's module switch made active (0 none, 4 fixtures),
    // for items that are drawn only under their module.
    int32_t GetActiveModule() const { return m_activeModule; }
    void SetActiveModule(int32_t code) { m_activeModule = code; }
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
    int32_t m_activeModule = 0;
    RenderSettings m_renderSettings;
};

} // namespace CorvanCore
