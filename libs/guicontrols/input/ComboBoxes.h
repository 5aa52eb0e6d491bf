#pragma once
// Combo boxes. MCtrlComboBox is owner-drawn: each item carries a record with an image of
// the control's list, a colour behind it, the caller's data and a text the user edited in
// place (a click on the text part of the closed box opens an in-place edit), which every
// reader of the item text then sees. CSeparatorComboBox and MSeparatorComboBox draw lines
// under chosen items of the drop-down list. MComboBoxInOtherControl is the drop-down list
// the report list opens over a cell: when it loses the focus it reports the choice as an
// ended label edit of the report and deletes itself.
#include <cstdint>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"

// Sizes the drop-down list of a combo box for n items (at most 50): its present height plus
// n + 1 item heights, at the same place and width; a shown box is hidden and shown again to
// take effect, a hidden one stays hidden.
HVN_GUI_API void SetComboBoxDropDownHeight(HWND comboBox, int n);

class HVN_GUI_API MCtrlComboBoxData {
public:
    static constexpr uint32_t kUseBackground = 0x2, kEdited = 0x4;

    MCtrlComboBoxData() = default;
    MCtrlComboBoxData(const MCtrlComboBoxData& other) { *this = other; }
    MCtrlComboBoxData& operator=(const MCtrlComboBoxData& other);
    ~MCtrlComboBoxData();

    void SET_DATA(DWORD_PTR data) { m_data = data; }
    DWORD_PTR GET_DATA() const { return m_data; }
    void SET_IMAGE(int image) { m_image = image; }
    int GET_IMAGE() const { return m_image; }
    void SET_BACKGROUND(COLORREF colour)
    {
        m_background = colour;
        m_flags |= kUseBackground;
    }
    COLORREF GET_BACKGROUND() const { return m_background; }
    void USE_BACKGROUND(bool use) { m_flags = use ? (m_flags | kUseBackground) : (m_flags & ~kUseBackground); }
    bool GET_USE_BACKGROUND() const { return (m_flags & kUseBackground) != 0; }
    uint32_t WasStringEdited() const { return m_flags & kEdited; }
    // The edited text; null when the item shows its list text.
    const wchar_t* GetText() const { return m_text; }

private:
    friend class MCtrlComboBox;
    void _SetText(const wchar_t* text);

    wchar_t* m_text = nullptr;
    DWORD_PTR m_data = 0;
    COLORREF m_background = 0;
    int m_image = -1;
    uint32_t m_flags = 0;
};

class HVN_GUI_API MCtrlComboBox : public CComboBox {
public:
    enum HitPlace { HITPLACE_IMAGE = 0, HITPLACE_EDIT = 1, HITPLACE_BUTTON = 2, HITPLACE_NONE = 3 };
    static constexpr UINT kEditId = 17777;

    MCtrlComboBox() = default;
    ~MCtrlComboBox() override = default;

    // The only ways to add items: each gets its record.
    int AddString(LPCWSTR text);
    int InsertString(int index, LPCWSTR text);
    DWORD_PTR GetItemData(int item) const;
    int SetItemData(int item, DWORD_PTR data);
    void* GetItemDataPtr(int item) const { return reinterpret_cast<void*>(GetItemData(item)); }
    int SetItemDataPtr(int item, void* data) { return SetItemData(item, reinterpret_cast<DWORD_PTR>(data)); }
    const MCtrlComboBoxData* GetItemCtrlComboBoxData(int item) const;

    bool SET_IMAGE(int item, int image);
    bool USE_BACKGROUND(int item, bool use);
    bool SET_BACKGROUND(int item, COLORREF colour);
    bool SET_IMAGE_INVALIDATE(int item, int image);
    bool USE_BACKGROUND_INVALIDATE(int item, bool use);
    bool SET_BACKGROUND_INVALIDATE(int item, COLORREF colour);
    BOOL SET_IMAGE_LIST(UINT bitmapId, int imageWidth, COLORREF mask);
    CImageList& GetImageList() { return m_images; }

    // The text every reader of the item then sees; the list's own string stays.
    void SetLBText(int item, const wchar_t* text);
    void InvalidateItem(int item);
    void EnableTextPartEditable(bool on) { m_editable = on; }
    virtual bool IsTextPartEditable() const { return m_editable; }
    // The closed box's text part; false without a current item.
    bool GetTextPartRect(RECT& rect) const;
    // Client coordinates; null: the cursor.
    HitPlace HitTestEx(const CPoint* point) const;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

protected:
    // The text an in-place edit starts with.
    virtual CString _GetLBTextForEditing(int item) const;
    MCtrlComboBoxData* _GetItemCtrlComboBoxData(int item) const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int Attach(int index);
    // Frees the item's record (its text included) and clears the item data.
    void FreeRecord(int item);
    bool StartEditing(CPoint point);
    void EditEnded(LPARAM record);

    CImageList m_images;
    bool m_editable = false;
};

class HVN_GUI_API CSeparatorComboBox : public CComboBox {
    DECLARE_DYNAMIC(CSeparatorComboBox)
public:
    CSeparatorComboBox() = default;
    ~CSeparatorComboBox() override = default;

    // A line under the item; a negative index counts from the end (-1 under the one before
    // the last). The first makes every item 3 pixels taller.
    void SetSeparator(int item);
    void SetSepLineStyle(int style) { m_lineStyle = style; }
    void SetSepLineWidth(int width) { m_lineWidth = width; }
    void SetSepLineColor(COLORREF colour) { m_lineColour = colour; }
    void SetHorizontalMargin(int margin) { m_horizontalMargin = margin; }
    void SetBottomMargin(int margin) { m_bottomMargin = margin; }
    void AdjustItemHeight(int delta);
    // The items with a line under them, in the order the separators were set (never the
    // last item).
    std::vector<int> GetSeparatorItems() const;
    // The lines into the drop-down list's context, its items' rectangles from the list.
    void DrawSeparators(HDC dc, HWND list) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<int> m_separators;
    int m_horizontalMargin = 2;
    int m_bottomMargin = 2;
    int m_lineStyle = PS_DOT;
    int m_lineWidth = 1;
    COLORREF m_lineColour = RGB(64, 64, 64);
};

class HVN_GUI_API MSeparatorComboBox : public CComboBox {
    DECLARE_DYNAMIC(MSeparatorComboBox)
public:
    MSeparatorComboBox() = default;
    ~MSeparatorComboBox() override = default;

    // A solid black line under the item (indices as they are); the first makes every item
    // 3 pixels taller.
    void AddSeparator(int item);
    std::vector<int> GetSeparatorItems() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<int> m_separators;
};

class HVN_GUI_API MComboBoxInOtherControl : public CSeparatorComboBox {
public:
    MComboBoxInOtherControl(int item, int subItem) : m_item(item), m_subItem(subItem) {}
    ~MComboBoxInOtherControl() override = default;

    // The window goes without a report (and the object with it).
    void CloseWithoutReport();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

private:
    void Report();

    int m_item;
    int m_subItem;
    bool m_cancelled = false;
    bool m_reported = false;
};
