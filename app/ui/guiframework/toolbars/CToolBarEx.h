#pragma once
// The framework's own toolbar window: filled from an ordinary toolbar's buttons, it draws
// every item from the command registry (images of one kind, texts, drop-down arrows, tab-like
// buttons, separators, embedded windows), tracks the mouse for hot and pressed looks, shows
// tooltips with the command's key, updates enabled and checked states through the owner's
// update handlers and posts the commands to its owner. Items that do not fit the main
// window's width are neither drawn nor hit.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guicontrols/skin/CSkinner.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CWnd.h"

class CToolBar;
class IImageList;
class MCommandInfoManager;
class CToolBarEx;

// The toolbar's tooltip. Being a pop-up it belongs to the toolbar's top-level window and dies
// with it; a toolbar that has moved on into another frame (a bar docked out of its floating
// frame) then makes its tooltip again there.
class CToolTipCtrlEx : public CToolTipCtrl {
public:
    explicit CToolTipCtrlEx(CToolBarEx* bar) : m_bar(bar) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    CToolBarEx* m_bar;
    // Who it belonged to when it was destroyed: its top-level window and its toolbar.
    HWND m_parentAtDestroy = nullptr;
    HWND m_ownerAtDestroy = nullptr;
};

// The smallest size the window asks for (its answer to WM_GETMINMAXINFO).
CSize MinimumTrackSize(CWnd& window);
// The look of a pressed button across a bar of that orientation, in the application's
// "_test_xplook_" colours and width, read once and again after ReloadPressedGradient (the
// bars call it when the skin reloads: the defaults are system colours).
void PaintPressedGradient(CDC& dc, const CRect& area, bool horizontal);
void ReloadPressedGradient();

class CToolBarEx : public CWnd, public ISkinnable {
public:
    // Asks the toolbar for an item's rectangle: wParam the command, lParam the RECT.
    static constexpr UINT kItemRectMessage = 1075;
    // The owner hears it (WM_NOTIFY) when a drop-down arrow is pressed.
    static constexpr int kDropDownCode = -710;
    static constexpr UINT_PTR kDropDownTimer = 345;
    static constexpr UINT kDropDownDelay = 300;
    static constexpr int kArrowWidth = 11;
    static constexpr int kSeparatorSize = 8;

    class CToolBarItem {
    public:
        virtual ~CToolBarItem() = default;
        // Placed at the cursor, which moves on past it.
        virtual void Layout(CRect& cursor, CSize button, CDC& dc);
        virtual void Draw(CDC&, CSkinner&, IImageList*, const CToolBarEx&) {}
        virtual void DrawHot(CDC& dc, CSkinner& skin, IImageList* images, const CToolBarEx& bar)
        {
            Draw(dc, skin, images, bar);
        }
        virtual bool SetEnabled(bool) { return false; }
        virtual bool IsEnabled() const { return false; }
        virtual bool SetChecked(int) { return false; }
        virtual void SetVisible(bool visible) { m_visible = visible; }
        virtual bool TrackMouse(bool, CPoint) { return false; }
        // The width (horizontal) the item takes.
        virtual int Extent(CSize button, CDC& dc) const;

        uint8_t m_visible = 1;
        uint8_t m_horizontal = 1;
        uint8_t m_rightAligned = 0;
        uint32_t m_command = 0;
        CRect m_rect{0, 0, 0, 0};
    };
    class CToolBarSeperator : public CToolBarItem {
    public:
        int Extent(CSize, CDC&) const override { return kSeparatorSize; }
        void Draw(CDC& dc, CSkinner& skin, IImageList*, const CToolBarEx&) override;
    };
    class CToolBarChildWnd : public CToolBarItem {
    public:
        explicit CToolBarChildWnd(CWnd* window) : m_window(window) {}
        void Layout(CRect& cursor, CSize button, CDC& dc) override;
        // The window's width and the gap before it: what Layout moves the cursor by.
        int Extent(CSize button, CDC& dc) const override;
        bool IsEnabled() const override { return m_window && m_window->IsWindowEnabled(); }
        void SetVisible(bool visible) override;
        CWnd* m_window;
    };
    // An item that keeps its own enabled state.
    class CToolBarStateItem : public CToolBarItem {
    public:
        bool SetEnabled(bool enabled) override
        {
            const bool changed = m_enabled != enabled;
            m_enabled = enabled;
            return changed;
        }
        bool IsEnabled() const override { return m_enabled; }
        bool m_enabled = true;
    };
    class CToolBarButton : public CToolBarStateItem {
    public:
        int Extent(CSize button, CDC& dc) const override;
        void Draw(CDC& dc, CSkinner& skin, IImageList* images, const CToolBarEx& bar) override;
        void DrawHot(CDC& dc, CSkinner& skin, IImageList* images, const CToolBarEx& bar) override;
        bool SetChecked(int checked) override;
        bool TrackMouse(bool pressed, CPoint point) override;
        // Where a press opens the drop-down instead.
        bool IsOnArrow(CPoint point) const;

        int32_t m_image = -1;
        bool m_dropDown = false;
        std::wstring m_text;
        bool m_showText = false;
        int32_t m_checked = 0;
        uint8_t m_pressed = 0;
        uint8_t m_dropDownPressed = 0;

    protected:
        void DrawFace(CDC& dc, CSkinner& skin, IImageList* images, bool hot);
    };
    // Folds the items after it up to the range's last one away and back.
    class CToolBarButtonAutoHide : public CToolBarButton {
    public:
        // By command: the range's last item may be removed or replaced after the fold is made.
        uint32_t m_lastCommand = 0;
    };
    class CTabLikeButton : public CToolBarStateItem {
    public:
        int Extent(CSize button, CDC& dc) const override;
        void Draw(CDC& dc, CSkinner& skin, IImageList* images, const CToolBarEx& bar) override;
        void DrawHot(CDC& dc, CSkinner& skin, IImageList* images, const CToolBarEx& bar) override;
        bool SetChecked(int selected) override;

        int32_t m_image = -1;
        int32_t m_selected = 0;
        std::wstring m_text;
        bool m_showText = false;
        int32_t m_tabValue = 0;

    private:
        void DrawTab(CDC& dc, CSkinner& skin, IImageList* images, bool hot);
    };

    // The update request of one item.
    class CCmdUIToolBarEx : public CCmdUI {
    public:
        CCmdUIToolBarEx(CToolBarEx& bar, CToolBarItem& item) : m_bar(bar), m_item(item) {}
        void Enable(BOOL on = TRUE) override;
        void SetCheck(int check = 1) override;

    private:
        CToolBarEx& m_bar;
        CToolBarItem& m_item;
    };

    CToolBarEx(MCommandInfoManager* registry, int imageKind);
    ~CToolBarEx() override;

    BOOL Create(CWnd* parent, UINT id);
    // The source's buttons appended as one group.
    bool Fill(CToolBar& source, UINT groupId);
    void SetHorizontal(bool horizontal);
    bool IsHorizontal() const { return m_horizontal; }
    bool MakeAutoHide(uint32_t first, uint32_t last);
    bool SetDropDown(uint32_t command);
    bool AddChildWindow(CWnd* window, uint32_t id) { return InsertChildWindow(window, id, -1); }
    bool InsertChildWindow(CWnd* window, uint32_t id, int64_t before);
    bool RemoveItem(uint32_t id);
    // Lays the items out; the rectangle's width is what the bar needs.
    CRect Layout();
    void SetStretch(bool stretch) { m_stretch = stretch; }
    void SetBackgroundColour(COLORREF colour) { m_background = colour; }

    CSize GetButtonSize() const { return m_button; }
    const std::vector<std::unique_ptr<CToolBarItem>>& GetItems() const { return m_items; }
    CToolBarItem* FindItem(uint32_t command) const;
    CToolBarItem* GetHotItem() const { return m_hot; }
    IImageList* GetImages() const;
    CToolTipCtrl& GetToolTip() { return m_tooltip; }
    // Creates the tooltip control, owned by this bar's top-level window, with the bar as its tool.
    void CreateToolTip();
    // The tooltip of the hot item, with its key: what the tooltip control was given last.
    const std::wstring& GetTooltipText() const { return m_tipText; }

    BOOL PreTranslateMessage(MSG* msg) override;

    // A plain toolbar of the first group's items still here (0 for a separator), child of
    // the main window (or this bar's parent) under 59392; null without a group or window.
    std::unique_ptr<CToolBar> BuildScratchToolBar() const;
    bool HasChildWindow() const;
    int GetImageKind() const { return m_imageKind; }
    // No tooltips or help hits until the next idle update.
    void Suspend() { m_suspended = true; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SkinReloaded() override
    {
        ReloadPressedGradient();
        Invalidate();
    }

    void OnPaint();
    void OnMouseMove(CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(CPoint point);
    void OnLButtonUp(CPoint point);
    void OnTimer(UINT_PTR id);
    void OnIdleUpdate(bool disableIfNoHandler, uint32_t command);
    LRESULT OnHelpHitTest(CPoint point);

private:
    struct Group {
        UINT id = 0;
        std::vector<CToolBarItem*> items;
    };
    CToolBarItem* ItemAt(CPoint point) const;
    void SetHot(CToolBarItem* item);
    void ShowTooltip();
    // The owner's tooltip text of the command, with its first key in parentheses.
    std::wstring TipTextOf(uint32_t commandId) const;
    // A need-text request of an embedded window's tool (its handle as id): the item's text,
    // through a buffer of 255 characters (ANSI) or 512 units (wide).
    bool OnChildTipRequest(NMHDR* request);
    void SendDropDown(const CToolBarItem& item);
    void InvalidateItem(const CToolBarItem& item);
    void PaintBackground(CDC& dc, const CRect& area) const;
    int ReferenceWidth() const;
    CWnd* Target() const;

    std::vector<std::unique_ptr<CToolBarItem>> m_items;
    CToolBarItem* m_hot = nullptr;
    std::vector<Group> m_groups;
    CSize m_button{24, 15};
    CToolTipCtrlEx m_tooltip{this};
    MCommandInfoManager* m_registry;
    bool m_horizontal = true;
    int m_imageKind;
    COLORREF m_background = CLR_INVALID;
    bool m_stretch = false;
    bool m_leaveTracking = false;
    bool m_suspended = true;
    CPoint m_lastHelpPoint{-100, -100};
    std::wstring m_tipText;
    std::array<wchar_t, 512> m_childTipW{};
    std::array<char, 256> m_childTipA{};
};
