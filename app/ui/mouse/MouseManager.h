#pragma once
// The single road by which every mouse, wheel and key event of a view reaches a mouse mode.
// The manager owns one mode object per index, keeps a stack of active modes (the last is the
// active one), forwards the view's events to the active mode, and implements the user's
// bindings: a chord that engages a camera mode while its button is held, with the view handed
// back to the previous mode on release and the click replayed when the pointer did not move.
#include <map>
#include <memory>
#include <vector>

#include "model/scene/core/IMouseManager.h"
#include "ui/mouse/MouseBindings.h"
#include "ui/mouse/MouseMode.h"

class MMouseManagerBase {
public:
    static constexpr int kMaxStackDepth = 20;
    // The camera rotation's own timer, stopped whenever a binding engages.
    static constexpr UINT_PTR kRotationSpinTimer = 1703762;

    MMouseManagerBase();
    MMouseManagerBase(const MMouseManagerBase&) = delete;
    MMouseManagerBase& operator=(const MMouseManagerBase&) = delete;
    virtual ~MMouseManagerBase();

    virtual MMOUSE* FindMode(int index) const;
    virtual MMOUSE* GetActiveMode() const;
    virtual int GetActiveModeIndex() const;
    virtual MMOUSE* ActivateMode(int index);
    // Answers the mode that was on top.
    virtual MMOUSE* PopMode(bool reactivate);
    virtual void PopAllModes();
    virtual bool IsModeActive(int index) const;
    // Listeners hear of every push, in the order they registered.
    virtual bool SetModeListener(MMOUSE* mode, bool add);
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    virtual void OnRButtonDblClk(UINT flags, POINT point);
    virtual void OnMButtonDown(UINT flags, POINT point);
    virtual void OnMButtonUp(UINT flags, POINT point);
    virtual void OnMButtonDblClk(UINT flags, POINT point);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual void OnMouseLeave();
    virtual bool HasModes() const;
    // Removes the top entry, telling no mode.
    virtual void DropActiveMode();
    // Every stack entry of the mode goes; the rest keep their order.
    virtual void RemoveMode(MMOUSE* mode);
    // Escape.
    virtual void OnCancel();
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void ResetModes();
    virtual void ReloadMouseBindings();
    virtual bool BoundLButtonDown(UINT flags, POINT point);
    virtual bool BoundRButtonDown(UINT flags, POINT point);
    virtual bool BoundMButtonDown(UINT flags, POINT point);
    virtual bool BoundLButtonDblClk(UINT flags, POINT point);
    virtual bool BoundRButtonDblClk(UINT flags, POINT point);
    virtual bool BoundMButtonDblClk(UINT flags, POINT point);
    virtual bool BoundMouseWheel(UINT flags, short delta, POINT point);
    virtual bool PointerMovedSincePress() const;
    virtual ICustomizeMouse* GetCustomizableMode(int index) const;
    virtual void DrawModes(CorvanCore::IRenderingContext* context);
    virtual void DrawModesAlternate(CorvanCore::IRenderingContext*) {}
    virtual MMOUSE* ActivateModeObject(MMOUSE* mode);
    virtual bool PopStack();
    virtual bool PushMode(MMOUSE* mode);
    virtual bool EngageBinding(UINT flags, POINT point, uint8_t code, int extra);
    virtual bool FindBinding(UINT flags, uint8_t code, MouseBinding* out) const;
    virtual void ApplyBinding(UINT flags, const MouseBinding& binding, uint8_t code, POINT point, int extra);
    virtual void ReleaseBoundMode(UINT flags, const MouseBinding& binding, POINT point, uint8_t code);
    virtual MMOUSE* EngageBindingOnMove(UINT flags, POINT point);

    // The registered mode of the index, made by the factory for the owner when there is none;
    // null, with nothing registered, while the factory cannot make it.
    MMOUSE* GetOrCreateMode(CWnd* owner, int index);
    // Every mode of the owner leaves the stack, the listeners and the table, telling none.
    void RemoveModesOf(CWnd* owner);
    // Off: the rotation binding is ignored; on: an active rotation mode is left first.
    bool SetRotationBindingEnabled(bool enable);
    bool IsBindingExcluded(int index) const { return m_excludedBindings.count(index) != 0; }
    void DeleteAllModes();
    static uint8_t GetPressedButtonCode();
    const MouseBindingMap& GetBindings() const { return m_bindings; }
    const std::vector<MMOUSE*>& GetStack() const { return m_stack; }

private:
    enum class Button { Left, Right, Middle };
    void ForwardPress(Button button, bool doubleClick, UINT flags, POINT point);
    void ForwardRelease(Button button, UINT flags, POINT point);
    // Escape's way back to the selection mode of the application's manager.
    static void ReturnToSelection();

    std::map<int, std::unique_ptr<MMOUSE>> m_modes;
    std::vector<MMOUSE*> m_stack;
    std::vector<MMOUSE*> m_listeners;
    MouseBindingMap m_bindings;
    std::set<int> m_excludedBindings;
    POINT m_pressPoint{0, 0};
    POINT m_lastUpPoint{0, 0};
    UINT m_replayFlags = 0;
};

// The application's one manager, registered in the model while it lives.
class MMouseManager : public MMouseManagerBase, public CorvanCore::IMouseManager {
public:
    // Becomes the process-wide manager.
    MMouseManager();
    ~MMouseManager() override;
    static MMouseManager* GetInstance();

    // The camera interaction over the rotation mode the views registered; null without one.
    std::unique_ptr<CorvanCore::ICameraInteraction> CreateCameraInteraction() override;
    // The 3D view's indexes, in the order the view registers them.
    void RegisterViewModes(CWnd* view) override;
    void UnregisterViewModes(CWnd* view) override { RemoveModesOf(view); }
    // The model's view of the manager answers with the manager's own operations.
    MMOUSE* ActivateMode(int index) override { return MMouseManagerBase::ActivateMode(index); }
    MMOUSE* PopMode(bool reactivate) override { return MMouseManagerBase::PopMode(reactivate); }
    void PopAllModes() override { MMouseManagerBase::PopAllModes(); }
    bool HasModes() const override { return MMouseManagerBase::HasModes(); }
    bool IsModeActive(int index) const override { return MMouseManagerBase::IsModeActive(index); }
    int GetActiveModeIndex() const override { return MMouseManagerBase::GetActiveModeIndex(); }
    bool SetRotationBindingEnabled(bool enable) override { return MMouseManagerBase::SetRotationBindingEnabled(enable); }
    bool IsModeDisabled(int index) const override { return IsBindingExcluded(index); }
    bool IsMeasurementModeActive() const override;
    int GetActiveModeSubKind() const override;
    void SetModeSubKind(int index, int subKind) override;
    int GetModeKind(int index) const override;
    void SetModeAlternativeCursor(int index, bool on) override;
    void ResetMode(int index) override;
    void CancelActiveAction() override;
    void BeginModeDrag(int index, POINT point) override;
    void DragModeTo(int index, POINT point) override;
    void EndModeDrag(int index, POINT point) override;
    bool BoundLButtonDown(uint32_t flags, POINT point) override { return MMouseManagerBase::BoundLButtonDown(flags, point); }
    bool BoundRButtonDown(uint32_t flags, POINT point) override { return MMouseManagerBase::BoundRButtonDown(flags, point); }
    bool BoundMButtonDown(uint32_t flags, POINT point) override { return MMouseManagerBase::BoundMButtonDown(flags, point); }
    bool BoundLButtonDblClk(uint32_t flags, POINT point) override { return MMouseManagerBase::BoundLButtonDblClk(flags, point); }
    bool BoundRButtonDblClk(uint32_t flags, POINT point) override { return MMouseManagerBase::BoundRButtonDblClk(flags, point); }
    bool BoundMButtonDblClk(uint32_t flags, POINT point) override { return MMouseManagerBase::BoundMButtonDblClk(flags, point); }
    bool BoundMouseWheel(uint32_t flags, int16_t delta, POINT point) override
    {
        return MMouseManagerBase::BoundMouseWheel(flags, delta, point);
    }
    bool PointerMovedSincePress() const override { return MMouseManagerBase::PointerMovedSincePress(); }
    void OnLButtonDown(uint32_t flags, POINT point) override { MMouseManagerBase::OnLButtonDown(flags, point); }
    void OnLButtonUp(uint32_t flags, POINT point) override { MMouseManagerBase::OnLButtonUp(flags, point); }
    void OnRButtonDown(uint32_t flags, POINT point) override { MMouseManagerBase::OnRButtonDown(flags, point); }
    void OnRButtonUp(uint32_t flags, POINT point) override { MMouseManagerBase::OnRButtonUp(flags, point); }
    void OnMButtonDown(uint32_t flags, POINT point) override { MMouseManagerBase::OnMButtonDown(flags, point); }
    void OnMButtonUp(uint32_t flags, POINT point) override { MMouseManagerBase::OnMButtonUp(flags, point); }
    void OnLButtonDblClk(uint32_t flags, POINT point) override { MMouseManagerBase::OnLButtonDblClk(flags, point); }
    void OnRButtonDblClk(uint32_t flags, POINT point) override { MMouseManagerBase::OnRButtonDblClk(flags, point); }
    void OnMButtonDblClk(uint32_t flags, POINT point) override { MMouseManagerBase::OnMButtonDblClk(flags, point); }
    void OnMouseMove(uint32_t flags, POINT point) override { MMouseManagerBase::OnMouseMove(flags, point); }
    void OnMouseLeave() override { MMouseManagerBase::OnMouseLeave(); }
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override { MMouseManagerBase::OnKeyDown(key, repeat, flags); }
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override { MMouseManagerBase::OnKeyUp(key, repeat, flags); }
    void OnCancel() override { MMouseManagerBase::OnCancel(); }
    void DrawModes(CorvanCore::IRenderingContext* context) override { MMouseManagerBase::DrawModes(context); }
    void DrawModesAlternate(CorvanCore::IRenderingContext* context) override
    {
        MMouseManagerBase::DrawModesAlternate(context);
    }
};

// After painting, the view goes back to marking with the brush (mode 0, code 12) once every
// other mode has ended, when the paint tool itself asks or no paint tool is open; another
// tool's request while a paint tool is open leaves its modes alone.
void RefreshAfterPaint(MMouseManager* manager, bool fromPaintTool, bool paintToolOpen);
