/*
 * Maps method calls onto window messages, packing arguments into wParam and lParam and casting the
 * result back. The window keeps nearly all the state; CImageList is the exception, a CObject that
 * owns a handle. A control object is first given its window by Create, which picks the window
 * class, and later calls go to that window. Raw overloads take the caller's Win32 structure, and
 * the friendlier ones build it and pass it on. Results come back mostly unchanged, so -1, 0 or
 * FALSE from the control is the error report.
 */
#pragma once
// The framework's control classes: thin CWnd classes over the standard and common controls
// that send the controls' messages. Owner-drawn controls draw in DrawItem (reached through
// reflection from the parent).
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/RichEdit.h"

// Owner drawing reaches the control's own DrawItem / MeasureItem.
#define AFX_OWNERDRAW_CHILD_NOTIFY                                                                   \
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override        \
    {                                                                                                \
        if (message == WM_DRAWITEM) {                                                                \
            DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));                                    \
            return TRUE;                                                                             \
        }                                                                                            \
        if (message == WM_MEASUREITEM) {                                                             \
            MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));                              \
            return TRUE;                                                                             \
        }                                                                                            \
        return CWnd::OnChildNotify(message, wParam, lParam, result);                                 \
    }

// Shows text, a bitmap or an icon. An image appears when the style passed to Create is of the
// matching kind, such as SS_BITMAP or SS_ICON.
class HVN_PLATFORM_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // The default id suits a label that is not looked up or addressed later; pass a distinct one
    // if the program must find the control by id.
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF)
    {
        return CWnd::Create(WC_STATICW, text, style, rect, parent, id);
    }
    // Returns the bitmap shown before, or null. The caller remains responsible for the handles, so
    // keep this result if the old bitmap has to be deleted.
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
    // Handles the two owner-draw messages and reports them as done without writing to result;
    // other messages go on to CWnd. Putting this line in a class is what lets a subclass draw by
    // overriding DrawItem.
    AFX_OWNERDRAW_CHILD_NOTIFY
};

// Covers push buttons, check boxes, radio buttons and group boxes; the style given to Create
// decides which one appears.
class HVN_PLATFORM_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_BUTTONW, text, style, rect, parent, id);
    }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    // Takes BST_UNCHECKED, BST_CHECKED or, for three-state buttons, BST_INDETERMINATE. It changes
    // the mark without sending the parent a click.
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    // Returns a set of bits covering check, highlight and focus, so test it with a mask rather
    // than comparing the whole value.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
    // The low 16 bits hold the styles particular to buttons; the mask drops general window styles
    // such as WS_VISIBLE.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HICON SetIcon(HICON icon)
    {
        return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
    }
    // Acts like a user's click, so the parent receives the button's notification, unlike with
    // SetCheck or SetState.
    void Click() { SendMessage(BM_CLICK); }
    AFX_OWNERDRAW_CHILD_NOTIFY
};

// A single-line or multi-line text field, depending on the style. The text itself is read and set
// through the window text that CWnd provides, not through methods here.
class HVN_PLATFORM_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_EDITW, nullptr, style, rect, parent, id);
    }
    // The control writes 32-bit positions through the two pointers, so this form also works beyond
    // the 65535 characters that the packed form can express. Equal values mean a caret with no
    // selection.
    void GetSel(int& start, int& end) const
    {
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s);
        end = static_cast<int>(e);
    }
    // Packs start into the low word and end into the high word: a selection from 2 to 5 is
    // 0x00050002. Use the two-argument form for long text.
    DWORD GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
    // Positions count from 0 and end is exclusive. SetSel(0, -1) selects the whole text, and a
    // start of -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        (void)noScroll;
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    }
    // Unpacks the value that GetSel() returns, so a saved selection can be restored with it as
    // long as both positions fit in 16 bits.
    void SetSel(DWORD selection, BOOL noScroll = FALSE) { SetSel(LOWORD(selection), HIWORD(selection), noScroll); }
    // With nothing selected the text is inserted at the caret. By default the change cannot be
    // undone; pass TRUE for canUndo to keep it on the undo record.
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
    // Limits what the user can type or paste. Text already present, or set by the program, may be
    // longer. LimitText sends the same message, and 0 selects the control's own maximum.
    void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
    void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars)); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    // Clear the flag after loading or saving, so that GetModify then reports just the edits made
    // since.
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
    // A character of 0 turns masking off and shows the text.
    void SetPasswordChar(wchar_t ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
    wchar_t GetPasswordChar() const { return static_cast<wchar_t>(SendMessage(EM_GETPASSWORDCHAR)); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
    BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
    void Cut() { SendMessage(WM_CUT); }
    void Copy() { SendMessage(WM_COPY); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
};

// Items are addressed by index from 0, and failure is LB_ERR, which is -1. Inserting, deleting or
// sorting shifts indices, so do not keep one across such changes; item data is the steadier way to
// tie a row to an object.
class HVN_PLATFORM_API CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_LISTBOXW, nullptr, style, rect, parent, id);
    }
    // In a sorted list box the item goes to its sorted place, otherwise to the end. Use the
    // returned index for SetItemData rather than assuming the last row.
    int AddString(LPCWSTR text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Puts the text exactly at index without sorting, and -1 appends it.
    int InsertString(int index, LPCWSTR text)
    {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    // Returns how many items remain. When deleting several, go from the highest index down, since
    // each deletion moves the later rows up by one.
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // For single-selection lists. An index of -1 clears the selection and returns LB_ERR although
    // nothing failed.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
    // For multiple-selection lists. The message takes the flag first and the index second, the
    // reverse of this method's arguments. An index of -1 applies the change to the whole list.
    int SetSel(int index, BOOL select = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }
    // Fails with LB_ERR on a single-selection list; use GetCurSel there.
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    // Writes at most max indices and returns the number written, so items must have room for max
    // integers.
    int GetSelItems(int max, int* items) const
    {
        return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(items)));
    }
    int GetTextLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
    void GetText(int index, CString& text) const
    {
        // Asks for the length first, as LB_GETTEXT takes no buffer size. A bad index gives a
        // negative length and leaves text empty.
        const int n = GetTextLen(index);
        if (n < 0) {
            text.Empty();
            return;
        }
        // One more than the length, for the terminator the control writes. ReleaseBuffer then
        // fixes the string's length at n, and must follow before text is used.
        SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.GetBuffer(n + 1)));
        text.ReleaseBuffer(n);
    }
    // A failed call returns LB_ERR, which looks the same as stored data of -1, so avoid that value
    // as data.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    // The list box stores the pointer as a plain number. The caller owns the object and must free
    // it itself when the row goes.
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    // Matches the start of an item's text without regard to case. The search begins after start
    // and wraps round to the top; -1 searches from the first item. FindStringExact needs the whole
    // text to match.
    int FindString(int start, LPCWSTR text) const
    {
        return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    int FindStringExact(int start, LPCWSTR text) const
    {
        return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    // Finds an item as FindString does and selects it too; when nothing matches, the selection is
    // unchanged.
    int SelectString(int start, LPCWSTR text)
    {
        return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
    int GetItemRect(int index, LPRECT rect) const
    {
        return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    // Unless the list box has variable-height owner drawing, the height applies to the whole list
    // and index must be 0.
    int SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), height)); }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    int GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
    int SetCaretIndex(int index) { return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index))); }
    // Sets the scrollable width in pixels. The list box does not work it out from its texts, so
    // long rows need it before a horizontal scroll bar is of use.
    void SetHorizontalExtent(int extent) { SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent)); }
    int GetHorizontalExtent() const { return static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT)); }
    AFX_OWNERDRAW_CHILD_NOTIFY
};

// Mirrors the list box calls with the combo box's own messages; failure is CB_ERR, also -1. The
// methods act on the drop-down list, while the edit field's content is the window text.
class HVN_PLATFORM_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_COMBOBOXW, nullptr, style, rect, parent, id);
    }
    // Returns the index at which the item landed, which in a sorted combo box need not be the
    // last.
    int AddString(LPCWSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, LPCWSTR text)
    {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // An index of -1 clears both the selection and the edit field. Selecting from code does not
    // send the parent a selection-change notification.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetLBTextLen(int index) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
    // The message carries no buffer size, so the buffer must hold GetLBTextLen(index) + 1
    // characters. The CString overload below takes care of that.
    int GetLBText(int index, LPWSTR buffer) const
    {
        return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    }
    void GetLBText(int index, CString& text) const
    {
        const int n = GetLBTextLen(index);
        if (n < 0) {
            text.Empty();
            return;
        }
        // Calls the raw overload with room for the text and its terminator; a bad index has
        // already returned above with text emptied.
        GetLBText(index, text.GetBuffer(n + 1));
        text.ReleaseBuffer(n);
    }
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    // The pointer is kept as a number in the item data, with no ownership attached, and it shares
    // its slot with SetItemData.
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    int FindString(int start, LPCWSTR text) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    int FindStringExact(int start, LPCWSTR text) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    // Searches by prefix like FindString and, on a match, also copies the item's text into the
    // edit field.
    int SelectString(int start, LPCWSTR text)
    {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    // Index -1 means the selection field, not the rows; without variable-height drawing, index 0
    // sets the height for the rows.
    int SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height)); }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    // Limits typing in the edit field; the list's items may still be longer.
    BOOL LimitText(int chars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(chars))); }
    // Sets the least width of the drop-down list, which is not drawn narrower than the combo box
    // itself.
    int SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(CB_GETTOPINDEX)); }
    AFX_OWNERDRAW_CHILD_NOTIFY
};

// The rich edit classes exist as soon as the platform is loaded: always TRUE.
HVN_PLATFORM_API BOOL AfxInitRichEdit();
HVN_PLATFORM_API BOOL AfxInitRichEdit2();

// Derives from CWnd and not from CEdit, so CEdit methods such as SetSel are not available on it;
// other rich edit messages can be sent with SendMessage.
class HVN_PLATFORM_API CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(MSFTEDIT_CLASS, nullptr, style, rect, parent, id);
    }
    // Lays out text for a device and returns the position of the first character that did not fit,
    // which becomes the start of the next page. After the last page, call it with a null range to
    // release what the control cached.
    LONG FormatRange(FORMATRANGE* range, BOOL display = TRUE)
    {
        return static_cast<LONG>(SendMessage(EM_FORMATRANGE, display, reinterpret_cast<LPARAM>(range)));
    }
    // Draws the part laid out by the preceding FormatRange call, so it belongs after a call made
    // with display FALSE.
    BOOL DisplayBand(LPRECT band) { return static_cast<BOOL>(SendMessage(EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(band))); }
    // The control sends only the notifications named in this mask, so include ENM_CHANGE to be
    // told about edits. The previous mask is returned, so OR new bits into GetEventMask() to keep
    // the old ones.
    DWORD SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask))); }
    DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
    long GetTextLength() const { return GetWindowTextLength(); }
    void SetReadOnly(BOOL readOnly = TRUE) { SendMessage(EM_SETREADONLY, readOnly); }
};

// Has no DECLARE_DYNAMIC, unlike the other window classes here, so run-time type checks see it as
// its base class.
class HVN_PLATFORM_API CScrollBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(L"ScrollBar", nullptr, style, rect, parent, id);
    }
};

// Owns one HIMAGELIST, and the methods below pass it to the ImageList functions. An object starts
// empty, gains a list through Create or Attach, and gives it up through Detach, DeleteImageList or
// destruction.
class HVN_PLATFORM_API CImageList : public CObject {
public:
    CImageList() = default;
    // Destroys whatever list is still attached. Call Detach first if the handle has to outlive the
    // object, and keep the object alive while a control still shows its images.
    ~CImageList() override { DeleteImageList(); }
    // Copying is forbidden because two objects with one handle would both destroy it.
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Gives an object for a handle obtained from a control. The wrapper is owned by an internal
    // table, so callers must not delete it.
    static CImageList* FromHandle(HIMAGELIST list);
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow) { return Attach(ImageList_Create(cx, cy, flags, initial, grow)); }
    // From the resource chain's RT_BITMAP.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL Attach(HIMAGELIST list)
    {
        // Refuses a null handle, which is how a failed ImageList_Create or load ends up as FALSE
        // in Create. It also refuses to replace a list already held, so the old one is not lost
        // unnoticed.
        if (m_hImageList || !list)
            return FALSE;
        m_hImageList = list;
        return TRUE;
    }
    // Hands ownership to the caller, who must then destroy the list or attach it elsewhere.
    HIMAGELIST Detach()
    {
        HIMAGELIST list = m_hImageList;
        m_hImageList = nullptr;
        return list;
    }
    // Detach clears the member before the handle is destroyed, so a second call finds nothing and
    // returns FALSE, and the destructor does not free the list again.
    BOOL DeleteImageList() { return m_hImageList ? ImageList_Destroy(Detach()) : FALSE; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // Lends the handle to Win32 calls without giving up ownership.
    operator HIMAGELIST() const { return m_hImageList; }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // A bitmap may hold several images side by side; the result is the index of the first one
    // added, or -1 on failure. A null mask suits a list created without ILC_MASK.
    int Add(CBitmap* bitmap, CBitmap* mask) { return ImageList_Add(m_hImageList, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, mask ? static_cast<HBITMAP>(*mask) : nullptr); }
    // Pixels of the mask colour become transparent. This needs a list created with ILC_MASK.
    int Add(CBitmap* bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, mask); }
    // An index of -1 tells ImageList_ReplaceIcon to append. The list copies the image, so the
    // caller still owns the icon.
    int Add(HICON icon) { return ImageList_ReplaceIcon(m_hImageList, -1, icon); }
    int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
    // The images after index move down by one, so indices already stored in control items then
    // mean other pictures. An index of -1 removes them all.
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    // Makes a new icon on each call; the caller must free it with DestroyIcon.
    HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, 0); }
    BOOL Draw(CDC* dc, int index, POINT at, UINT style)
    {
        return ImageList_Draw(m_hImageList, index, dc ? dc->m_hDC : nullptr, at.x, at.y, style);
    }
    // size selects how much of the image is drawn; 0 for both cx and cy draws it whole. The two
    // colours matter for backgrounds and blending styles.
    BOOL DrawEx(CDC* dc, int index, POINT at, SIZE size, COLORREF bk, COLORREF fg, UINT style)
    {
        return ImageList_DrawEx(m_hImageList, index, dc ? dc->m_hDC : nullptr, at.x, at.y, size.cx, size.cy, bk, fg, style);
    }
    COLORREF SetBkColor(COLORREF colour) { return ImageList_SetBkColor(m_hImageList, colour); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    // The bitmap handles returned in info belong to the list, so the caller must not delete them.
    BOOL GetImageInfo(int index, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, index, info); }
    // Images added by raising the count have no defined content until Replace fills them.
    BOOL SetImageCount(UINT count) { return ImageList_SetImageCount(m_hImageList, count); }

    HIMAGELIST m_hImageList = nullptr;
    bool m_temporary = false;
};

// The row of column titles, either on its own or the one inside a list control, reached through
// CListCtrl::GetHeaderCtrl. The caller fills an HDITEMW and sets its mask to name the fields that
// are read or wanted.
class HVN_PLATFORM_API CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_HEADERW, nullptr, style, rect, parent, id); }
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    // An index beyond the last item appends. The result is the index of the new item, or -1 on
    // failure.
    int InsertItem(int index, HDITEMW* item) { return static_cast<int>(SendMessage(HDM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL GetItem(int index, HDITEMW* item) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(int index, HDITEMW* item) { return static_cast<BOOL>(SendMessage(HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL GetItemRect(int index, LPRECT rect) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    // The caller sets info->pt in client coordinates; the control fills in the flags and the item.
    // The result is -1 when no title was hit.
    int HitTest(HDHITTESTINFO* info) { return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    CImageList* SetImageList(CImageList* list);
    AFX_OWNERDRAW_CHILD_NOTIFY
};

// Rows are items, addressed by index, and further columns are subitems of a row. An LVITEMW says
// by its mask which fields count, and carries the row and column itself, which is why GetItem and
// SetItem send 0 in wParam.
class HVN_PLATFORM_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_LISTVIEWW, nullptr, style, rect, parent, id); }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // For a virtual list (LVS_OWNERDATA) this sets the number of rows shown. For an ordinary list
    // it merely reserves memory and adds no rows.
    BOOL SetItemCount(int count) { return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count))); }
    // Returns the row's final index, which in a sorted list can differ from item->iItem, or -1 on
    // failure. Use the result in later calls for the row.
    int InsertItem(const LVITEMW* item) { return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    int InsertItem(int index, LPCWSTR text);
    int InsertItem(int index, LPCWSTR text, int image);
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    BOOL GetItem(LVITEMW* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const LVITEMW* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    CString GetItemText(int index, int subItem) const;
    BOOL SetItemText(int index, int subItem, LPCWSTR text);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    UINT GetItemState(int index, UINT mask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask)); }
    BOOL SetItemState(int index, UINT state, UINT mask);
    // The check box is a state image whose index sits in bits 12 to 15: 1 is unchecked, 2 is
    // checked. So 0x2000 gives 2 - 1 = 1, TRUE, and 0x1000 gives 0, FALSE. With no state image, 0
    // - 1 wraps to a huge unsigned value, also FALSE.
    BOOL GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
    // Writes state image 2 (0x2000) for checked or 1 (0x1000) for unchecked, changing just those
    // bits. The boxes exist when the extended style has LVS_EX_CHECKBOXES.
    BOOL SetCheck(int index, BOOL check = TRUE) { return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2u : 1u), LVIS_STATEIMAGEMASK); }
    // The search excludes start itself, so -1 begins at the first row, and passing each result
    // back in walks through the matches until -1 is returned.
    int GetNextItem(int start, int flags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags)); }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
    int SetSelectionMark(int index) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }
    // Add column 0 before inserting rows in report view. In the structure, just the fields named
    // in mask are read.
    int InsertColumn(int index, const LVCOLUMNW* column) { return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column))); }
    int InsertColumn(int index, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(index))); }
    BOOL GetColumn(int index, LVCOLUMNW* column) const { return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column))); }
    BOOL SetColumn(int index, const LVCOLUMNW* column) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column))); }
    int GetColumnWidth(int index) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index))); }
    // The width travels in 16 bits, so LVSCW_AUTOSIZE, which is -1, is sent as 0xFFFF.
    BOOL SetColumnWidth(int index, int width) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(width, 0))); }
    CHeaderCtrl* GetHeaderCtrl() const;
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // A zero in wParam means no mask, so the given value replaces the complete set of extended
    // styles. To add one, pass GetExtendedStyle() combined with the new bit. The old set is
    // returned.
    DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }
    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(int which) const;
    BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int index, int subItem, int code, RECT& rect) const;
    // Finds a row from info->pt in client coordinates. SubItemHitTest also fills in the column,
    // which a report view needs to know which cell was clicked.
    int HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    int HitTest(POINT pt, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    // start is excluded from the search, and the default -1 covers the list from its first row.
    int FindItem(LVFINDINFOW* find, int start = -1) const { return static_cast<int>(SendMessage(LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find))); }
    // The callback receives the lParam values of two rows, so set them with SetItemData
    // beforehand; data is passed along as its third argument. Row indices change with the sort.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) { return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, data, reinterpret_cast<LPARAM>(compare))); }
    // The same sort, but the callback receives the current indices of the two rows, so it can read
    // their texts.
    BOOL SortItemsEx(PFNLVCOMPARE compare, DWORD_PTR data) { return static_cast<BOOL>(SendMessage(LVM_SORTITEMSEX, data, reinterpret_cast<LPARAM>(compare))); }
    // With partialOK TRUE, a row that is partly in view counts as visible and no scrolling takes
    // place.
    BOOL EnsureVisible(int index, BOOL partialOK) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOK)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    // Marks the rows from first to last, both included, for repainting; the drawing comes with the
    // next paint.
    BOOL RedrawItems(int first, int last) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last)); }
    BOOL Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }
    CEdit* EditLabel(int index);
    CEdit* GetEditControl() const;
    BOOL SetBkColor(COLORREF colour) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour))); }
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
    BOOL SetTextColor(COLORREF colour) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour))); }
    BOOL SetTextBkColor(COLORREF colour) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(colour))); }
    // Measures the text alone in the control's font, so a column needs some extra room to show it
    // uncut.
    int GetStringWidth(LPCWSTR text) const { return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text))); }
    AFX_OWNERDRAW_CHILD_NOTIFY
};

// Items are known by HTREEITEM handles, which stay valid while other items are added, removed or
// sorted, unlike list indices. Walk the tree with GetRootItem, then GetChildItem and
// GetNextSiblingItem, each giving null at the end.
class HVN_PLATFORM_API CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_TREEVIEWW, nullptr, style, rect, parent, id); }
    HTREEITEM InsertItem(const TVINSERTSTRUCTW* insert) { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert))); }
    HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    // Removes the item along with everything below it, so handles to its descendants become
    // invalid as well.
    BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
    // TVI_ROOT stands for the invisible root, so deleting it empties the tree.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    // The navigation methods below are this call with a fixed code. Codes that start from the
    // whole tree, such as root or caret, get a null item.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item))); }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    // Null clears the selection. Selecting from code notifies the parent just as a user's choice
    // does, so guard handlers that select items themselves.
    BOOL SelectItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }
    BOOL SelectDropTarget(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item))); }
    BOOL Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
    BOOL GetItem(TVITEMW* item) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(TVITEMW* item) { return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCWSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    UINT GetItemState(HTREEITEM item, UINT mask) const { return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask)); }
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    // Looks for a real child item. An item given an expand button through cChildren, to be filled
    // on demand, still gives FALSE until its first child is inserted.
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }
    // Uses the same coding as CListCtrl::GetCheck, with state image 2 for checked, and applies to
    // trees with the TVS_CHECKBOXES style.
    BOOL GetCheck(HTREEITEM item) const { return ((GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE) { return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2u : 1u), TVIS_STATEIMAGEMASK); }
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
    HTREEITEM HitTest(POINT pt, UINT* flags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    // Expands collapsed parents and scrolls where needed, so it can change more than the scroll
    // position.
    BOOL EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))); }
    // Sorts the direct children of item by text and leaves deeper levels alone.
    BOOL SortChildren(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item))); }
    // sort names the parent item and the callback, which receives the lParam values of two
    // children; set those before sorting.
    BOOL SortChildrenCB(TVSORTCB* sort) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(sort))); }
    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(int which) const;
    UINT GetIndent() const { return static_cast<UINT>(SendMessage(TVM_GETINDENT)); }
    void SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
    CEdit* EditLabel(HTREEITEM item);
};

// Draws just the tabs and the frame. The pages are the program's own windows, to be shown, hidden
// and placed in the area that AdjustRect gives.
class HVN_PLATFORM_API CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_TABCONTROLW, nullptr, style, rect, parent, id); }
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    LONG InsertItem(int index, TCITEMW* item) { return static_cast<LONG>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    LONG InsertItem(int index, LPCWSTR text);
    LONG InsertItem(int index, LPCWSTR text, int image);
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    BOOL GetItem(int index, TCITEMW* item) const { return static_cast<BOOL>(SendMessage(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(int index, TCITEMW* item) { return static_cast<BOOL>(SendMessage(TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    // Returns the tab selected before, or -1. The parent gets no selection notification, so the
    // caller must switch the visible page itself.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
    void SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index)); }
    BOOL GetItemRect(int index, LPRECT rect) const { return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    // Converts rect in place. FALSE turns the control's window rectangle into the area left for a
    // page; TRUE turns a wanted page area into the window size needed.
    void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
    int HitTest(TCHITTESTINFO* info) const { return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    CImageList* SetImageList(CImageList* list);
    int GetRowCount() const { return static_cast<int>(SendMessage(TCM_GETROWCOUNT)); }
    AFX_OWNERDRAW_CHILD_NOTIFY
};

// A button has both a position and a command id, and the methods differ in which they take:
// parameters named index are positions, those named id are command ids. CommandToIndex converts an
// id to a position.
class HVN_PLATFORM_API CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(TOOLBARCLASSNAMEW, nullptr, style, rect, parent, id); }
    // Send this with sizeof(TBBUTTON) before adding buttons, as the control learns the structure's
    // layout from it.
    void SetButtonStructSize(int size) { SendMessage(TB_BUTTONSTRUCTSIZE, static_cast<WPARAM>(size)); }
    // buttons must point to at least count structures, each fully set.
    BOOL AddButtons(int count, TBBUTTON* buttons) { return static_cast<BOOL>(SendMessage(TB_ADDBUTTONSW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons))); }
    BOOL InsertButton(int index, TBBUTTON* button) { return static_cast<BOOL>(SendMessage(TB_INSERTBUTTONW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button))); }
    BOOL DeleteButton(int index) { return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index))); }
    int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
    BOOL GetButton(int index, TBBUTTON* button) const { return static_cast<BOOL>(SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button))); }
    int CommandToIndex(UINT id) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }
    BOOL EnableButton(int id, BOOL enable = TRUE) { return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(enable, 0))); }
    BOOL CheckButton(int id, BOOL check = TRUE) { return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(id), MAKELPARAM(check, 0))); }
    BOOL PressButton(int id, BOOL press = TRUE) { return static_cast<BOOL>(SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(id), MAKELPARAM(press, 0))); }
    BOOL HideButton(int id, BOOL hide = TRUE) { return static_cast<BOOL>(SendMessage(TB_HIDEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(hide, 0))); }
    // An unknown id makes the message return -1, which would count as true; the comparison with 0
    // turns it into FALSE.
    BOOL IsButtonEnabled(int id) const { return SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(id)) > 0; }
    BOOL IsButtonChecked(int id) const { return SendMessage(TB_ISBUTTONCHECKED, static_cast<WPARAM>(id)) > 0; }
    int GetState(int id) const { return static_cast<int>(SendMessage(TB_GETSTATE, static_cast<WPARAM>(id))); }
    // Replaces the whole set of state bits. Leaving out TBSTATE_ENABLED therefore disables the
    // button, so start from GetState to change a single bit.
    BOOL SetState(int id, UINT state) { return static_cast<BOOL>(SendMessage(TB_SETSTATE, static_cast<WPARAM>(id), MAKELPARAM(state, 0))); }
    BOOL GetItemRect(int index, LPRECT rect) const { return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    BOOL GetRect(int id, LPRECT rect) const { return static_cast<BOOL>(SendMessage(TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(rect))); }
    // Width goes in the low word and height in the high word: 24 by 22 is sent as 0x00160018.
    BOOL SetButtonSize(SIZE size) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    BOOL SetBitmapSize(SIZE size) { return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    CImageList* SetImageList(CImageList* list);
    CImageList* SetDisabledImageList(CImageList* list);
    CImageList* SetHotImageList(CImageList* list);
    DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, style)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE)); }
    // The message returns the button's index, so 0 is a success and just a negative result means
    // failure. The caller must set cbSize and dwMask in info beforehand.
    BOOL GetButtonInfo(int id, TBBUTTONINFOW* info) const { return SendMessage(TB_GETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(info)) >= 0; }
    BOOL SetButtonInfo(int id, TBBUTTONINFOW* info) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(info))); }
    // A negative result means the point is on a separator or off the buttons, not a plain failure.
    int HitTest(LPPOINT pt) const { return static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(pt))); }
    // Call it after changing button or bitmap sizes so that the bar's own size follows.
    void AutoSize() { SendMessage(TB_AUTOSIZE); }
    void SetOwner(CWnd* owner) { SendMessage(WM_USER + 37, reinterpret_cast<WPARAM>(owner ? owner->m_hWnd : nullptr)); }
};

// Shows short texts for registered tools, which are whole windows or areas in them. Create it, add
// tools, then let it see the mouse messages, through RelayEvent where it does not get them
// otherwise.
class HVN_PLATFORM_API CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    // The default text makes the control ask the tool's window for the text when a tip is about to
    // appear, so it can differ from one time to the next.
    BOOL AddTool(CWnd* wnd, LPCWSTR text = LPSTR_TEXTCALLBACKW, LPCRECT rect = nullptr, UINT_PTR id = 0);
    BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* wnd, UINT_PTR id = 0);
    void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR id = 0);
    void GetText(CString& text, CWnd* wnd, UINT_PTR id = 0) const;
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
    // Call it from the message loop before the message is dispatched; the tip times its appearance
    // by the mouse messages it is shown.
    void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    // Setting a width allows tips of several lines, and -1 returns to single-line tips. The
    // previous width is returned.
    int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
    // Sets the initial, reshow and display times together, in proportion to delay in milliseconds.
    // The other overload sets just the one named by which.
    void SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(delay, 0)); }
    void SetDelayTime(DWORD which, int delay) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(delay, 0)); }
    void Pop() { SendMessage(TTM_POP); }
};

// A pair of arrows that usually changes the number in a neighbouring buddy window. The 16-bit
// calls and their 32 counterparts act on the same position, so use the 32 forms for values outside
// the range of a short.
class HVN_PLATFORM_API CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(UPDOWN_CLASSW, nullptr, style, rect, parent, id); }
    // This message wants the upper limit in the low word, the opposite of CProgressCtrl::SetRange,
    // so 0 to 100 is sent as 0x00000064. An upper limit below the lower one reverses the arrows.
    void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange32(int& lower, int& upper) const { SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper)); }
    // Just the low 16 bits are sent: 70000 would arrive as 4464. Use SetPos32 for larger values.
    int SetPos(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0))); }
    int SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
    // The position is in the low word, and a non-zero high word reports an error, such as buddy
    // text that is not a number. GetPos32 returns the error separately.
    int GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
    int GetPos32(BOOL* error = nullptr) const { return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error))); }
    // Returns the previous buddy. Passing null sends a null window handle.
    CWnd* SetBuddy(CWnd* buddy) { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr)))); }
    CWnd* GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
    int SetBase(int base) { return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(base))); }
    BOOL SetAccel(int count, UDACCEL* accel) { return static_cast<BOOL>(SendMessage(UDM_SETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accel))); }
};

// A bar with a range, a position and a step. The calls that change the position return the one
// before the change.
class HVN_PLATFORM_API CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(PROGRESS_CLASSW, nullptr, style, rect, parent, id); }
    // Lower limit in the low word, upper in the high word, both 16 bits wide; SetRange32 takes
    // larger limits.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange(int& lower, int& upper) const
    {
        // The control fills both limits through the pointer, so the message's own result, which
        // could give just one of them, is not used.
        PBRANGE r{};
        SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
        lower = r.iLow;
        upper = r.iHigh;
    }
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    // Advances by the amount given to SetStep. A step that passes the maximum starts again from
    // the minimum, so use OffsetPos where the bar must stop at its end.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
    COLORREF SetBarColor(COLORREF colour) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(colour))); }
    COLORREF SetBkColor(COLORREF colour) { return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(colour))); }
};

class HVN_PLATFORM_API CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(TRACKBAR_CLASSW, nullptr, style, rect, parent, id); }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    // The TRUE makes the thumb redraw at its new place at once.
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE)
    {
        // The minimum is set without redrawing and the caller's choice goes with the maximum, so
        // at most one redraw is requested, with both limits already in place.
        SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
        SendMessage(TBM_SETRANGEMAX, redraw, maximum);
    }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    // Sets the distance for Page Up, Page Down and clicks beside the thumb; SetLineSize sets it
    // for the arrow keys. Both return the old value.
    int SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
    int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
    // Has an effect on a slider created with TBS_AUTOTICKS; a frequency of 5 on a range of 0 to 20
    // marks every fifth position.
    void SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }
};

// Lets the user press a key combination and keeps it as one 16-bit value. It only records the
// choice; making the combination work is left to the program.
class HVN_PLATFORM_API CHotKeyCtrl : public CWnd {
    DECLARE_DYNAMIC(CHotKeyCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(HOTKEY_CLASSW, nullptr, style, rect, parent, id); }
    // Packs the key into the low byte and the HOTKEYF_ flags into the high byte. A, 0x41, with
    // Ctrl and Shift, 2 + 1, is sent as 0x0341.
    void SetHotKey(WORD virtualKey, WORD modifiers) { SendMessage(HKM_SETHOTKEY, MAKEWORD(virtualKey, modifiers)); }
    DWORD GetHotKey() const { return static_cast<DWORD>(SendMessage(HKM_GETHOTKEY)); }
    void GetHotKey(WORD& virtualKey, WORD& modifiers) const
    {
        const DWORD key = GetHotKey();
        // Undoes that packing: 0x0341 gives key 0x41 and modifiers 3. An empty control gives 0 for
        // both.
        virtualKey = LOBYTE(LOWORD(key));
        modifiers = HIBYTE(LOWORD(key));
    }
    // invalid names the combinations to refuse, as HKCOMB_ flags; modifiers are the ones put in
    // place of a refused combination.
    void SetRules(WORD invalid, WORD modifiers) { SendMessage(HKM_SETRULES, invalid, MAKELPARAM(modifiers, 0)); }
    // A key's name as keyboards label it ("Ctrl", "Shift", "Alt", "A", "F5", "Num 1", ...);
    // the extended flag names the keys of the navigation block ("Ins" rather than "Num 0").
    static CString GetKeyName(UINT virtualKey, BOOL extended);
    // The combination as "Ctrl + Shift + A"; empty for none.
    CString GetHotKeyName() const;
};

// Works either as several parts, each with its own text, or in simple mode with one text across
// the bar. The parts keep their texts while simple mode is on.
class HVN_PLATFORM_API CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(STATUSCLASSNAMEW, nullptr, style, rect, parent, id); }
    // edges holds the right edge of each part in client coordinates, not widths; -1 in the last
    // one extends it to the end of the bar. {100, 250, -1} makes parts 100 and 150 wide and a
    // third with the rest.
    BOOL SetParts(int count, int* edges) { return static_cast<BOOL>(SendMessage(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(edges))); }
    int GetParts(int count, int* edges) const { return static_cast<int>(SendMessage(SB_GETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(edges))); }
    // The part number and the drawing type share wParam in separate bits: part 2 with
    // SBT_NOBORDERS, 0x0100, is sent as 0x0102.
    BOOL SetText(LPCWSTR text, int part, int type) { return static_cast<BOOL>(SendMessage(SB_SETTEXTW, static_cast<WPARAM>(part | type), reinterpret_cast<LPARAM>(text))); }
    CString GetText(int part, int* type = nullptr) const;
    BOOL GetRect(int part, LPRECT rect) const { return static_cast<BOOL>(SendMessage(SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(rect))); }
    void SetSimple(BOOL simple = TRUE) { SendMessage(SB_SIMPLE, simple); }
    BOOL IsSimple() const { return static_cast<BOOL>(SendMessage(SB_ISSIMPLE)); }
    // The new minimum height shows once the bar has processed a WM_SIZE message, so send one after
    // this call.
    void SetMinHeight(int height) { SendMessage(SB_SETMINHEIGHT, static_cast<WPARAM>(height)); }
    AFX_OWNERDRAW_CHILD_NOTIFY
};
