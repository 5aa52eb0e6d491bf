#pragma once
// The check list: an owner-drawn report list whose cells are texts or check boxes, columns
// addressed by id, an optional free column that takes the remaining width, and column widths
// kept in the registry. It holds its data itself (check states stored as the texts
// "##CHECK:<hex digit>") or, with LVS_OWNERDATA, asks a derived class for every cell.
// A click on a check box sets the state of every selected row in that column and tells the
// parent of each change (WM_NOTIFY code 100 with an NMLISTVIEW). Texts are edited with the
// list-view's label editor, pinned over the edited cell by CChkListEdit.
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/lists/CPersistCtl.h"
#include "platform/mfc/AfxControls.h"

class CChkListCtrl;

// The list-view's label editor while it edits a cell: it stays on the cell's rectangle and,
// while the owner saves, keeps its focus loss from the list-view.
class HVN_GUI_API CChkListEdit : public CEdit {
public:
    CChkListEdit() = default;
    ~CChkListEdit() override = default;
    BOOL PreTranslateMessage(MSG* msg) override;

    CRect m_rect{0, 0, 0, 0};
    CChkListCtrl* m_owner = nullptr;
    BOOL m_saving = FALSE;

protected:
    void OnWindowPosChanging(WINDOWPOS* pos);
    BOOL OnKillFocus();
    DECLARE_MESSAGE_MAP()
};

class HVN_GUI_API CChkListCtrl : public CListCtrl, public CPersistCtl {
    DECLARE_DYNAMIC(CChkListCtrl)
public:
    // The notification code of a check state changed by a click.
    static constexpr UINT kCheckChanged = 100;
    // The check box: a square this wide centred in its cell.
    static constexpr int kCheckSize = 11;

    struct SColInfo {
        UINT id = 0;
        UINT alignment = 0; // 0 left, 1 right, 2 centre
        int editable = 0;
        CString regName;
    };

    struct SCellData {
        int kind = 0; // 0 text, 1 check box, anything else a circle
        CString text;
        int state = -1; // bit 0 checked, bit 1 greyed, bit 2 hidden
        COLORREF background = COLORREF(-1);
        COLORREF textColor = COLORREF(-1);
        int editable = 1;
        int reserved = 0;
        int fromLabelEdit = 0;
    };

    struct SRowInfo {
        COLORREF background = COLORREF(-1);
        COLORREF textColor = COLORREF(-1);
    };

    // Fills one new row by chained calls.
    class HVN_GUI_API CChkListItem {
    public:
        CChkListItem(CChkListCtrl* owner, int index) : m_owner(owner), m_index(index) {}
        CChkListItem& Text(UINT id, const wchar_t* text);
        CChkListItem& Check(UINT id, int state);
        CChkListItem& Data(DWORD_PTR data);
        int Index() const { return m_index; }

    private:
        CChkListCtrl* m_owner;
        int m_index;
    };

    CChkListCtrl() = default;
    ~CChkListCtrl() override;

    // Report view, owner drawn, the check images from the bitmap (11 pixels each, white the mask).
    void Init(UINT bitmapId);
    // -1 before Init. A negative width makes the free column with that minimum; otherwise
    // a width stored in the registry replaces the given one.
    int AddColumn(UINT id, const wchar_t* header, int width, UINT alignment = 0, int editable = 0,
                  const wchar_t* regName = nullptr);
    int AddColumn(UINT id, const wchar_t* header, const wchar_t* regName, int width, UINT alignment = 0,
                  int editable = 0);
    void DeleteAllColumns();
    int GetColumnCount() const;
    // The column's id (the index itself without descriptions).
    UINT GetSubItemByCol(int column) const;
    // -1 when no column has the id.
    int GetColBySubItem(UINT id) const;
    void AdjustColWidth(UINT id);
    void AdjustFreeSizedCol();
    void UpdateColumnWidths();
    bool IsDataVirtual() const { return (GetStyle() & LVS_OWNERDATA) != 0; }

    void SetGridLines(bool on) { m_gridLines = on; }
    void SetEmptyText(const wchar_t* text) { m_emptyText = text ? text : L""; }
    void SetSoftDisabled(bool on) { m_softDisabled = on; }

    // Negative index: at the end.
    CChkListItem AddItem(int index = -1);
    BOOL SetItemText(int item, UINT id, const wchar_t* text);
    BOOL SetCheck(int item, UINT id, int state);
    CString GetItemText(int item, UINT id) const;
    int GetCheck(int item, UINT id) const;

    BOOL EditLabel(int item, UINT id);
    BOOL StopEditing();
    void CancelEditing();
    bool GetEditingInfo(int* item, UINT* id) const;

    bool RegSave() override;
    void SaveColWidths();

    // Owner-data mode asks these for every cell and row.
    virtual void GetCellData(int item, UINT id, SCellData& data) const;
    virtual void GetRowInfo(int item, SRowInfo& info);
    virtual int SetCellData(int item, UINT id, SCellData& data);

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    // Writes the edit's text as a text cell in owner-data mode; 1 when there is nothing to save.
    int SaveEditedLabel();

protected:
    CString GetColRegName(int column) const;
    static void CalcCheckRect(const CRect& cell, CRect& box);
    void GetCellRect(int item, int column, CRect& rect) const;
    void GetColFromPt(int& item, int& column, CPoint point) const;
    void GetSubItemFromPt(int& item, UINT& id, CPoint point) const;
    bool HitTestCheckBox(CPoint point, int* item, UINT* id, int* state) const;
    void SetCheckIfPossibleWithNotify(int item, UINT id, int state);
    void GetCellDataInternal(int item, UINT id, SCellData& data) const;
    int SetCellDataInternal(int item, UINT id, SCellData& data);
    bool GetItemTextForEdit(CString& text, int item, UINT id) const;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnGetDispInfo(NMHDR* header, LRESULT* result);
    void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
    void OnEndLabelEdit(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    const SColInfo& Column(int index) const;
    int AddColumnAt(UINT id, const wchar_t* header, int width, UINT alignment, int editable, const wchar_t* regName);
    // The selection changes of a check click; the state change itself follows.
    void ClickCheckBox(int item, UINT id, int state);
    // Above 15 bits a pixel the display can blend.
    static bool DeepDisplay();
    COLORREF DisabledBackground(COLORREF back) const;

    bool m_gridLines = false;
    CString m_emptyText;
    bool m_softDisabled = false;
    std::vector<SColInfo> m_columns;
    CImageList m_checkImages;
    bool m_initialised = false;
    int m_freeColumnId = -1;
    int m_freeColumnMinimum = 0;
    int m_editItem = -1;
    int m_editId = -1;
    bool m_editing = false;
    bool m_suppressUpdate = false;
    int m_pendingItem = -1;
    int m_pendingId = -1;
    bool m_blockEdit = false;
    CChkListEdit m_editor;
};
