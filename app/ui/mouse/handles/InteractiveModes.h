#pragma once
// The modes that put the handles into a view: interactive rotation (59) and translation
// (58). They decide only when the handles live: through a camera mode, the selection mode
// and the tool's partner mode on top they stay; any other tool, a pop or Escape ends them.
#include <memory>

#include "ui/mouse/MouseMode.h"

namespace CorvanCore {
class ViewPoint;
}
class ManagerInteractiveRotate;
class ManagerInteractiveTranslate;

class MMouseHandlesMode : public MMOUSE {
public:
    MMouseHandlesMode(CWnd* owner, int partnerIndex);
    ~MMouseHandlesMode() override;
    void OnActivate(bool active) override;
    void OnSuspend(MMOUSE* next) override;
    void OnModeChanged(MMOUSE* newTop, MMOUSE* previousTop) override;
    void OnCancel() override;
    bool HandlesShown() const { return m_shown; }

protected:
    virtual void ShowHandles() = 0;
    virtual void HideHandles() = 0;
    // Rotation keeps its handles through a re-activation, translation starts them again.
    virtual bool RestartsOnActivation() const = 0;
    const CorvanCore::ViewPoint* View() const;

private:
    void Stop();

    int m_partner;
    // False while a camera, the partner or the selection mode lies on top.
    bool m_stopOnDeactivate = true;
    bool m_stopping = false;
    bool m_shown = false;
};

class MMouseInteractiveRotate : public MMouseHandlesMode {
public:
    explicit MMouseInteractiveRotate(CWnd* owner);
    ~MMouseInteractiveRotate() override;
    int GetModeIndex() const override { return 59; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    ManagerInteractiveRotate& GetHandles() { return *m_handles; }

protected:
    void ShowHandles() override;
    void HideHandles() override;
    bool RestartsOnActivation() const override { return false; }

private:
    std::unique_ptr<ManagerInteractiveRotate> m_handles;
};

class MMouseInteractiveTranslate : public MMouseHandlesMode {
public:
    explicit MMouseInteractiveTranslate(CWnd* owner);
    ~MMouseInteractiveTranslate() override;
    int GetModeIndex() const override { return 58; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    ManagerInteractiveTranslate& GetHandles() { return *m_handles; }

protected:
    void ShowHandles() override;
    void HideHandles() override;
    bool RestartsOnActivation() const override { return true; }

private:
    std::unique_ptr<ManagerInteractiveTranslate> m_handles;
};

// The two modes' rows in the factory.
void RegisterHandleModes();
