#pragma once
// What every value control of a topic page keeps to. A control is not a window: the page
// owns it, lays it out in a row, paints it into its own context and feeds it with input;
// only while the user edits a value does a control lay a child window over its row. The page
// and its users name controls by handles; controls report to the page through
// IControlNotify.
#include <type_traits>
#include <vector>

#include "dyndialog/DynDialogExport.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"

class MTopicPageBase;

// Sent by an editor window that is done to its page: wParam its own window, lParam the
// control it edits.
constexpr UINT WM_TOPICPAGE_STOPTRACKING = WM_USER + 1000;

// The context menu an editor window is building; the page may add its items first.
class HVN_DYNDIALOG_API MMenuBuilder {
public:
    MMenuBuilder(CMenu* menu, UINT offset) : m_menu(menu), m_offset(offset) {}
    virtual ~MMenuBuilder() = default;

    CMenu* m_menu;
    // Added to the ids of the edit commands.
    UINT m_offset;
};

namespace MControls {

class IControl;
class MTopic;

// The page's drawing parameters of one control cell.
struct MDrawInfo {
    CFont* font = nullptr;
    COLORREF colorText = 0;
    COLORREF colorBack = 0;
    CRect rect;
};

// Names a control or a topic; never owns it. A topic's handle converts to a control's.
template <class T>
class MControlHandle {
public:
    MControlHandle() = default;
    explicit MControlHandle(T* object) : m_object(object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    MControlHandle(const MControlHandle<U>& other) : m_object(other.Get())
    {
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    bool IsNull() const { return m_object == nullptr; }
    friend bool operator==(const MControlHandle& a, const MControlHandle& b) { return a.m_object == b.m_object; }
    friend bool operator!=(const MControlHandle& a, const MControlHandle& b) { return a.m_object != b.m_object; }

private:
    T* m_object = nullptr;
};

class HVN_DYNDIALOG_API IControl {
public:
    IControl() = default;
    IControl(const IControl&) {}
    IControl& operator=(const IControl&) { return *this; }
    virtual ~IControl() = default;

    virtual const CWnd* GetLabelTrackWnd() const = 0;
    virtual void EraseBackGround(CDC& dc, const MDrawInfo& info) const = 0;
    virtual void Draw(CDC& dc, const MDrawInfo& info) const = 0;
    virtual int GetMinHeight() const = 0;
    virtual MTopicPageBase* GetParent() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsRemoved() const = 0;
    virtual void SetRemoved(bool removed) = 0;
    virtual bool IsReadOnly() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual bool IsLabelBeingEdited() const = 0;
    virtual void SetLabelBeingEdited(bool edited) = 0;
    virtual bool HasLabel() const = 0;
    virtual void SetLabel(const CString& label) = 0;
    virtual const CString& GetLabel() const = 0;
    virtual CString GetUnitsString() const = 0;
    virtual void SetTopBottom(long top, long bottom) = 0;
    virtual void GetTopBottom(long& top, long& bottom) const = 0;
    virtual bool StartTracking(UINT message, CPoint point) = 0;
    virtual bool StartLabelTracking(UINT message, CPoint point) = 0;
    virtual void StopTracking() = 0;
    virtual void StopLabelTracking() = 0;
    virtual void OnSelect(bool selected) = 0;
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point) = 0;
    virtual void OnMouseMove(UINT flags, CPoint point) = 0;
    virtual void OnLButtonDown(UINT flags, CPoint point) = 0;
    virtual void OnLButtonUp(UINT flags, CPoint point) = 0;
    virtual void OnLButtonDblClk(UINT flags, CPoint point) = 0;
    virtual void OnRButtonDown(UINT flags, CPoint point) = 0;
    virtual void OnRButtonUp(UINT flags, CPoint point) = 0;
    virtual void OnContextMenu(CPoint point) = 0;
    virtual void OnLabelChanged(CString label) = 0;
    virtual bool TraverseControl(UINT key, bool shift, bool control) = 0;
    virtual bool OnSpaceKey() = 0;
    virtual void Invalidate() const = 0;
    virtual void SetIndent(long indent) = 0;
    virtual long GetIndent() const = 0;
    virtual void SetColorText(COLORREF colour) = 0;
    virtual COLORREF GetColorText() const = 0;
    virtual void SetColorBack(COLORREF colour) = 0;
    virtual COLORREF GetColorBack() const = 0;
};

// The items of the list-like controls: texts with caller-chosen keys.
class HVN_DYNDIALOG_API IItemContainer {
public:
    static constexpr UINT kNoItem = 0xFFFFFFFFu;

    virtual void AddItem(const CString& text, UINT key) = 0;
    virtual void RemoveItem(UINT key) = 0;
    virtual void RemoveAllItems() = 0;
    virtual UINT GetItemCount() = 0;
    virtual bool SetItemReadOnly(UINT key, bool readOnly) = 0;
    virtual bool IsItemReadOnly(UINT key) const = 0;
    virtual void SetItemLabel(UINT key, const CString& text) = 0;
    virtual bool SelectItem(UINT key, bool select) = 0;
    // Appends the selected keys; the vector's new size.
    virtual UINT GetSelectedItems(std::vector<UINT>& keys) const = 0;
    // The first selected key; kNoItem when none is selected.
    virtual UINT GetSelectedItem();

protected:
    ~IItemContainer() = default;
};

// The base of every control: flags, label, units, row, indent and label colours, and the
// editing of its label in the one label window of the process.
class HVN_DYNDIALOG_API MControl : public IControl {
public:
    explicit MControl(MTopicPageBase* page);
    MControl(const MControl& other) = default;
    MControl& operator=(const MControl& other) = default;
    ~MControl() override = default;

    const CWnd* GetLabelTrackWnd() const override { return mgp_label_window; }
    void EraseBackGround(CDC& dc, const MDrawInfo& info) const override;
    int GetMinHeight() const override;
    MTopicPageBase* GetParent() const override { return m_page; }
    bool IsVisible() const override { return m_visible && !m_removed; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsRemoved() const override { return m_removed; }
    void SetRemoved(bool removed) override { m_removed = removed; }
    bool IsReadOnly() const override { return m_readOnly; }
    void SetReadOnly(bool readOnly) override { m_readOnly = readOnly; }
    bool IsLabelBeingEdited() const override { return m_labelBeingEdited; }
    void SetLabelBeingEdited(bool edited) override { m_labelBeingEdited = edited; }
    bool HasLabel() const override { return true; }
    void SetLabel(const CString& label) override { m_label = label; }
    const CString& GetLabel() const override { return m_label; }
    CString GetUnitsString() const override { return m_units; }
    void SetUnitsString(const CString& units) { m_units = units; }
    void SetTopBottom(long top, long bottom) override
    {
        m_top = top;
        m_bottom = bottom;
    }
    void GetTopBottom(long& top, long& bottom) const override
    {
        top = m_top;
        bottom = m_bottom;
    }
    bool StartTracking(UINT, CPoint) override { return false; }
    bool StartLabelTracking(UINT message, CPoint point) override;
    void StopTracking() override {}
    void StopLabelTracking() override;
    void OnSelect(bool) override {}
    BOOL OnMouseWheel(UINT, short, CPoint) override { return 0; }
    void OnMouseMove(UINT, CPoint) override {}
    void OnLButtonDown(UINT, CPoint) override {}
    void OnLButtonUp(UINT, CPoint) override {}
    void OnLButtonDblClk(UINT, CPoint) override {}
    void OnRButtonDown(UINT, CPoint) override {}
    void OnRButtonUp(UINT, CPoint) override {}
    void OnContextMenu(CPoint) override {}
    void OnLabelChanged(CString label) override;
    bool TraverseControl(UINT key, bool shift, bool control) override;
    bool OnSpaceKey() override { return false; }
    void Invalidate() const override;
    void SetIndent(long indent) override { m_indent = indent; }
    long GetIndent() const override { return m_indent; }
    void SetColorText(COLORREF colour) override { m_colorText = colour; }
    COLORREF GetColorText() const override { return m_colorText; }
    void SetColorBack(COLORREF colour) override { m_colorBack = colour; }
    COLORREF GetColorBack() const override { return m_colorBack; }

protected:
    virtual void _CreateLabelWindow();
    virtual void _PositionLabelWindow();

public:
    // Repaints exactly that rectangle of the page.
    virtual void Invalidate(CRect rect) const;

protected:
    bool _IsSelected() const;
    bool _IsActive() const;

    // The one label window of the process (pages live on one thread).
    static CWnd* mgp_label_window;

private:
    bool m_visible = false;
    bool m_removed = false;
    bool m_readOnly = false;
    CString m_label;
    CString m_units;
    long m_top = 0;
    long m_bottom = 0;
    long m_indent = 0;
    bool m_labelBeingEdited = false;
    COLORREF m_colorText;
    COLORREF m_colorBack;
    MTopicPageBase* m_page;
};

// Tracks the menu at the point for the window (the keyboard's (-1, -1) opens at the cursor)
// and destroys it; the chosen command, 0 when cancelled.
HVN_DYNDIALOG_API UINT TrackControlMenu(CWnd& window, CMenu& menu, CPoint point);
// The first entry of a list window whose item data is the key (counted and read with the
// window's own messages); -1 when none.
HVN_DYNDIALOG_API int IndexOfKey(const CWnd& window, UINT countMessage, UINT dataMessage, UINT key);

} // namespace MControls

// The page's notifications; every one does nothing unless the owner's page overrides it.
class HVN_DYNDIALOG_API IControlNotify {
public:
    using ControlHandle = MControls::MControlHandle<MControls::IControl>;
    using TopicHandle = MControls::MControlHandle<MControls::MTopic>;

    virtual ~IControlNotify() = default;
    virtual void OnSelectionChanging(ControlHandle) {}
    virtual void OnSelectionChanged(ControlHandle) {}
    virtual void OnControlValueChanging(ControlHandle) {}
    virtual void OnControlValueChanged(ControlHandle) {}
    virtual void OnTopicExpanded(TopicHandle) {}
    virtual void OnBuildContextMenu(ControlHandle, MMenuBuilder&) {}
    virtual void OnContextMenuCommand(ControlHandle, UINT) {}
    virtual void GetItemColors(ControlHandle, UINT, COLORREF&, COLORREF&) {}
    virtual void OnItemDoubleClicked(ControlHandle) {}
    virtual void OnItemDeleted(ControlHandle) {}
};
