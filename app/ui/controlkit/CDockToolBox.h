#pragma once
// The least docking tool box and tool page the frame's tool-sheet manager needs until the
// docking windows come: a page is a child window with its tool-sheet name as caption; a box
// is a control bar of the frame holding its pages, each shown as a tab or hidden, one of
// the shown ones active. A page registers with the tool-sheet manager when it is made.
#include <string>
#include <vector>

#include "platform/mfc/CControlBar.h"

class CDockToolBox;
class MGuiProfileToolbox;

class CDockToolPage : public CWnd {
public:
    static constexpr int kDefMinWidth = 340;

    explicit CDockToolPage(const std::wstring& caption);
    ~CDockToolPage() override;

    const std::wstring& GetCaption() const { return m_caption; }
    const std::wstring& GetTitle() const { return m_title; }
    void SetTitle(const std::wstring& title) { m_title = title; }
    CDockToolBox* GetParentToolBox() const { return m_box; }
    virtual bool IsToolpageAvailable() const { return true; }
    static int GetDefMinWidth() { return kDefMinWidth; }
    // Its window, a child of the box (made when the box first takes the page).
    virtual bool CreatePage(CWnd* parent);

private:
    friend class CDockToolBox;
    std::wstring m_caption;
    std::wstring m_title;
    CDockToolBox* m_box = nullptr;
};

class CDockToolBox : public CControlBar {
public:
    explicit CDockToolBox(const std::wstring& title);
    ~CDockToolBox() override;

    // Control ids of boxes made without one, from 61439 on: the next one handed out, then
    // counted on; the counter read and set.
    static UINT GenerateId();
    static UINT GetCurrentDynamicID();
    static void SetId(UINT id);
    // The docking windows' switch: tabs may be dragged out of their boxes (each box takes
    // it when made and when the setting is applied again).
    static void SetTabDragging(bool allowed);
    static bool IsTabDragging();
    void SetTabDragAllowed(bool allowed) { m_tabDrag = allowed; }
    bool IsTabDragAllowed() const { return m_tabDrag; }
    BOOL Create(CFrameWnd* frame, UINT templateId, DWORD style, UINT id);

    // Appended as a shown tab.
    void AddPage(CDockToolPage* page);
    // As a shown tab before the tab of the index (past the end: the last).
    void InsertPage(int index, CDockToolPage* page, bool activate);
    // The shown tab of the index leaves the box.
    void RemovePage(int index, bool destroy, bool activate);
    // The page leaves the box, tab or hidden.
    void DetachPage(CDockToolPage* page) { Forget(page); }
    // Every page leaves the box; destroy: their windows too.
    void RemoveAllPages(bool destroy);
    // A hidden page of the box becomes a tab again (the last); activate: the active one.
    void ShowPage(CDockToolPage* page, bool activate);
    void HidePage(CDockToolPage* page);
    // 1 when the page is a tab of the box, 0 when it is hidden in it, -1 when not in it.
    int IsPageVisible(const CDockToolPage* page) const;
    CDockToolPage* GetActivePage() const { return m_active; }
    void Activate(CDockToolPage* page);
    // Past the last tab: the last; negative: nothing.
    void Activate(int index);
    int GetNumberOfPages(bool shownOnly) const;
    int GetTabCount() const { return int(m_tabs.size()); }
    int GetCurSel() const;
    const std::vector<CDockToolPage*>& GetTabs() const { return m_tabs; }
    // Tabs first, then the hidden pages.
    std::vector<CDockToolPage*> GetAllPages() const;
    void Resize(int height, bool) { m_height = height; }
    int GetHeight() const { return m_height; }
    bool IsMinimized() const { return m_minimized; }
    bool IsPushPinEnabled() const { return m_pushPinEnabled; }
    void EnablePushPin(bool enable) { m_pushPinEnabled = enable; }
    bool IsActive() const { return m_active_flag; }
    void SetActive(bool active) { m_active_flag = active; }

    // The box into the record: one tool sheet per page in tab order, then its state.
    void GetToolBoxInfo(MGuiProfileToolbox* record) const;
    // The record into the box: minimised, pinned, caption, size.
    void SetToolBoxInfo(const MGuiProfileToolbox* record);

private:
    void Take(CDockToolPage* page);
    void Forget(CDockToolPage* page);

    std::wstring m_title;
    std::vector<CDockToolPage*> m_tabs;
    std::vector<CDockToolPage*> m_hidden;
    CDockToolPage* m_active = nullptr;
    int m_height = 300;
    int m_width = 250;
    bool m_minimized = false;
    bool m_pinned = false;
    bool m_pushPinEnabled = true;
    bool m_active_flag = false;
    bool m_tabDrag = true;
};
