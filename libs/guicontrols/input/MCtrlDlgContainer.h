#pragma once
// A child window that stacks sub-dialogs like the sections of a tool panel: a strip of
// narrow side buttons on the left (one per dialog, its title written bottom to top)
// toggles them; every open dialog has a title bar with pin, help and close buttons. When
// a dialog is opened and the open ones do not fit, the unpinned ones opened earlier are
// closed; dialogs with a locked height keep it, the others share what remains.
#include <memory>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/resize/MDlgResize.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"

class MCtrlDlgContainer;
class MCtrlDlgContainerButton;

// One sub-dialog of a container. The dialog object is the caller's; the entry owns the
// side button and destroys the dialog's window with itself. Entries are not copied: the
// side button and the dialog window belong to exactly one entry.
class HVN_GUI_API MCtrlDlgContainerEntry {
public:
    MCtrlDlgContainerEntry();
    virtual ~MCtrlDlgContainerEntry();
    MCtrlDlgContainerEntry(const MCtrlDlgContainerEntry&) = delete;
    MCtrlDlgContainerEntry& operator=(const MCtrlDlgContainerEntry&) = delete;

    bool m_visible = false;
    bool m_pinned = false;
    UINT m_resource_id = 0;
    UINT m_help_id = 0;
    MDlgResize* m_dialog = nullptr;
    MCtrlDlgContainerButton* m_button = nullptr;
    CRect m_area;
    CRect m_pin_rect, m_close_rect, m_help_rect;
    int m_image_index = -1;
    CImageList* m_image_list = nullptr;

protected:
    friend class MCtrlDlgContainer;
    // Creates the dialog from its resource id as a child of the parent, and its side button
    // with control id = index; false when the dialog has a window already or is not made.
    bool CREATE(CWnd* parent, int index);
    // Destroys the dialog's window (the side button stays).
    void DESTROY();
    bool IS_VISIBLE() const { return m_visible; }
    MDlgResize* GET_DIALOG() const { return m_dialog; }
};

class HVN_GUI_API MCtrlDlgContainer : public CWnd {
public:
    MCtrlDlgContainer();
    ~MCtrlDlgContainer() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);

    // Before side buttons exist: the bitmaps of the side button, of the pin and of help,
    // and the cursor over side buttons; the title-button pictures are drawn here.
    void SET_RESOURCE_IDS(UINT buttonBitmapId, UINT needleBitmapId, UINT cursorId, UINT helpBitmapId);
    bool SET_IMAGE_LIST(UINT bitmapId, int count);

    // Before the window exists (nothing made yet), and after (made at once).
    bool ADD_DIALOG(MDlgResize* dialog, UINT resourceId, UINT helpId, bool visible, int imageIndex = -1);
    bool ADD_CREATE_DIALOG(MDlgResize* dialog, UINT resourceId, UINT helpId, bool visible, int imageIndex = -1);
    void REMOVEALL();

    bool MAKE_DIALOG_VISIBLE(UINT resourceId, bool visible, bool pin = false);
    bool IS_DIALOG_VISIBLE(UINT resourceId) const;
    int GET_DIALOG_COUNT() const { return int(m_entries.size()); }
    MDlgResize* GET_DIALOG(unsigned long index) const;
    MDlgResize* GET_DIALOG(unsigned int resourceId) const { return GET_DIALOG_BY_RESOURCE_ID(resourceId); }
    MDlgResize* GET_DIALOG_BY_RESOURCE_ID(UINT resourceId) const;

    BOOL PreTranslateMessage(MSG* msg) override;

    // The entry at an index (null past the end), for what the container shows of it.
    const MCtrlDlgContainerEntry* Entry(int index) const;
    const CRect& RemainingArea() const { return m_remaining_area; }
    const CRect& DialogArea() const { return m_dialog_area; }

    static UINT mg_needle_image_id;
    static UINT mg_help_image_id;

protected:
    void PreSubclassWindow() override;

    bool _MAKE_DIALOG_VISIBLE(int index);
    bool _MAKE_DIALOG_INVISIBLE(int index);
    void _CALC_SIZES();
    void _RECALC_DIALOG_LAYOUT();
    void _RECALC_TITLE_BUTTON_POS();
    void _DRAW_TITLES(CDC* dc);
    void _DRAW_TITLE_BUTTONS(CDC* dc);
    void _CREATE_TITLE_BUTTONS();
    static bool _REGISTER_WINDOW_CLASS();
    void _ADD_BITMAP(MCtrlDlgContainerEntry& entry, UINT bitmapId);

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnButtonClicked(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    int Need(const MCtrlDlgContainerEntry& entry) const;
    void Close(int index);
    void ShowCell(CDC* dc, const CRect& at, int cell);
    void ShowCell(const CRect& at, int cell);
    void AddTip(int index);

    int m_title_height = 21;
    int m_title_button_w = 16;
    int m_title_button_h = 14;
    CDC m_picture_dc;
    CBitmap m_picture_bitmap;
    HGDIOBJ m_previous_bitmap = nullptr;
    CImageList* m_image_list = nullptr;
    int m_pressed_entry = -1;
    bool m_pressed_is_pin = false;
    std::vector<int> m_open_order;
    std::vector<std::unique_ptr<MCtrlDlgContainerEntry>> m_entries;
    CToolTipCtrl m_tips;
    CRect m_remaining_area;
    CRect m_dialog_area;
};

// The narrow side button of one sub-dialog; a click tells the container (message 0x0401
// with the button's control id).
class HVN_GUI_API MCtrlDlgContainerButton : public CWnd {
public:
    MCtrlDlgContainerButton();
    ~MCtrlDlgContainerButton() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id, MCtrlDlgContainerEntry* entry);
    void PUSH(bool pressed, bool redraw);
    bool IsPressed() const { return m_pressed; }
    // The shared vertical font (null until the first button is made).
    static CFont* SharedFont() { return mg_font; }

    static UINT mg_button_image_id;
    static UINT mg_cursor_id;

protected:
    static void _MakeFont();
    static bool _REGISTER_WINDOW_CLASS();

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

private:
    static CFont* mg_font;
    static int mg_num_static_inits;

    CImageList m_images;
    bool m_pressed = false;
    HWND m_owner = nullptr;
    MCtrlDlgContainerEntry* m_entry = nullptr;
    bool m_counted = false;
};

