#pragma once
// The strip of scene tabs along the top of the 3D view. It only shows the tabs and reports
// clicks: the controller decides which tabs exist, which is active and whether the strip
// shows, and tells the window through its signals. Every new tab list builds a new
// container, so no tab state lives in the window.
#include <memory>
#include <string>

#include "guicontrols/skin/CSkinner.h"
#include "platform/mfc/CWnd.h"
#include "ui/guiframework/TabContainer.h"
#include "ui/view/TabViewController.h"

// The strip's tabs: captions of tabs that are not upright (the scenes) are drawn in italics.
class CCorvanTabContainer : public CTabContainer<CorvanTabPtr> {
protected:
    bool IsCaptionItalic(size_t index) const override;
};

class CTabCtrlView : public CWnd, public ISkinnable {
public:
    static constexpr int kHeight = 24;

    CTabCtrlView();
    ~CTabCtrlView() override;

    BOOL Create(const RECT& rect, CWnd* parent);

    TabViewController& GetController() { return *m_controller; }
    const CCorvanTabContainer& GetContainer() const { return *m_container; }

protected:
    void SkinReloaded() override;

    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void Disconnect();
    void Relayout();
    void OnTabList(const std::vector<CorvanTabPtr>& tabs);
    void OnActiveTab(const std::wstring& key);
    void OnTabCaption(const std::wstring& key);
    void OnVisibility(bool visible);

    std::unique_ptr<TabViewController> m_controller;
    std::unique_ptr<CCorvanTabContainer> m_container;
    unsigned m_listConnection = 0, m_activeConnection = 0, m_captionConnection = 0, m_visibilityConnection = 0;
};
