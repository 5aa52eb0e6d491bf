#pragma once
// The modes that put the handles into a view: interactive rotation (59) and translation
// (58). They decide only when the handles live: through a camera mode, the selection mode
// and the tool's partner mode on top they stay; any other tool, a pop or Escape ends them.
#include <memory>

#include "ui/mouse/MouseMode.h"
#include "ui/mouse/handles/InteractiveRotate.h"
#include "ui/mouse/handles/InteractiveTranslate.h"


class MMouseHandlesMode : public MMOUSE {
public:
    // The base cursor is the idle one: shown while the pointer is over no handle.
    MMouseHandlesMode(CWnd* owner, int partnerIndex, int idleCursor);
    ~MMouseHandlesMode() override;
    void OnActivate(bool active) override;
    void OnSuspend(MMOUSE* next) override;
    void OnModeChanged(MMOUSE* newTop, MMOUSE* previousTop) override;
    void OnCancel() override;
    bool HandlesShown() const { return m_shown; }
    // The handle cursor while a handle is hovered or dragged, else the idle one.
    void UpdateCursor(UINT flags, const POINT* point) override;
    HCURSOR GetHandleCursor() const { return m_handleCursor; }
    HCURSOR GetIdleCursor() const { return m_idleCursor; }

protected:
    virtual void ShowHandles() = 0;
    virtual void HideHandles() = 0;
    // Rotation keeps its handles through a re-activation, translation starts them again.
    virtual bool RestartsOnActivation() const = 0;
    const CorvanCore::ViewPoint* View() const;
    void SetOverHandle(bool over) { m_overHandle = over; }

private:
    void Stop();

    int m_partner;
    // False while a camera, the partner or the selection mode lies on top.
    bool m_stopOnDeactivate = true;
    bool m_stopping = false;
    bool m_shown = false;
    bool m_overHandle = false;
    HCURSOR m_handleCursor;
    HCURSOR m_idleCursor;
};

// A handle mode over its handles: the left button and the moves go to them.
template <class Handles, int Index>
class MMouseHandlesModeOf : public MMouseHandlesMode {
public:
    MMouseHandlesModeOf(CWnd* owner, int partnerIndex, int idleCursor, std::unique_ptr<Handles> handles)
        : MMouseHandlesMode(owner, partnerIndex, idleCursor), m_handles(std::move(handles))
    {
    }
    int GetModeIndex() const override { return Index; }
    void OnLButtonDown(UINT flags, POINT point) override
    {
        if (const CorvanCore::ViewPoint* view = View())
            m_handles->OnLButtonDown(*view, point, flags);
    }
    void OnLButtonUp(UINT flags, POINT point) override { m_handles->OnLButtonUp(point, flags); }
    void OnMove(UINT flags, POINT point) override
    {
        if (const CorvanCore::ViewPoint* view = View())
            SetOverHandle(m_handles->OnMouseMove(*view, point, flags));
    }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override
    {
        const CorvanCore::ViewPoint* view = View();
        if (context && view && HandlesShown())
            m_handles->Draw(*context, *view);
    }
    Handles& GetHandles() { return *m_handles; }

protected:
    void ShowHandles() override { m_handles->Show(); }
    void HideHandles() override { m_handles->Hide(); }

private:
    std::unique_ptr<Handles> m_handles;
};

// Keeps its handles through a re-activation.
class MMouseInteractiveRotate : public MMouseHandlesModeOf<ManagerInteractiveRotate, 59> {
public:
    explicit MMouseInteractiveRotate(CWnd* owner);

protected:
    bool RestartsOnActivation() const override { return false; }
};

// Starts its handles again at every activation.
class MMouseInteractiveTranslate : public MMouseHandlesModeOf<ManagerInteractiveTranslate, 58> {
public:
    explicit MMouseInteractiveTranslate(CWnd* owner);

protected:
    bool RestartsOnActivation() const override { return true; }
};

// The two modes' rows in the factory.
void RegisterHandleModes();
