#pragma once
// The attribute controls: one labelled editor each, owning one to four child windows placed
// in cells of the attribute window's cell grid, passing what its windows tell on to its
// owner with its own handle. Only the attribute window makes them.
#include <cstdint>
#include <memory>
#include <vector>

#include "dyndialog/DynDialogExport.h"
#include "dyndialog/attributes/DynCtrlWindows.h"
#include "dyndialog/layout/CWndGrid.h"
#include "platform/win/dialogs/CommonDialogs.h"

class HVN_DYNDIALOG_API CDynCtrl : public IDynCtrlNotify {
public:
    // `nextId` is the parent's counter of child identifiers, one used per window made.
    CDynCtrl(CWndGrid* parent, uint32_t handle, unsigned& nextId);
    virtual ~CDynCtrl();
    CDynCtrl(const CDynCtrl&) = delete;
    CDynCtrl& operator=(const CDynCtrl&) = delete;

    // Puts the windows into cells of the parent's grid and gives them their sizes.
    virtual bool Place(long column, long row, long span);
    // Through the grid, so that a row whose windows are all hidden collapses.
    virtual void Show(bool show);
    virtual void Enable(bool enable);
    // The label window's text, or the only window's where the control has no label; ignored
    // by controls made without a label.
    virtual void SetLabel(const CString& label);

    void SetOwner(IDynCtrlNotify* owner) { m_owner = owner; }
    uint32_t GetHandle() const { return m_handle; }

    // What the windows tell (with handle 0) goes on to the owner with the control's handle.
    void OnDynCheck(uint32_t, bool state) override;
    void OnDyn3State(uint32_t, int state) override;
    void OnDynNumber(uint32_t, float value, int component) override;
    void OnDynButton(uint32_t, int index) override;
    void OnDynStringChange(uint32_t, const CString& text) override;
    void OnDynStringCommit(uint32_t, const CString& text) override;
    void OnDynFileName(uint32_t, const CString& path) override;
    void OnDynPathName(uint32_t, const CString& path) override;
    void OnDynColor(uint32_t, const MColor& colour) override;
    void OnDynMaterial(uint32_t, const MMaterial& material) override;
    void OnDynComboEditChange(uint32_t) override;
    void OnDynComboCloseUp(uint32_t) override;
    void OnDynComboDblClk(uint32_t) override;
    void OnDynComboDropDown(uint32_t) override;
    void OnDynComboEditUpdate(uint32_t) override;
    void OnDynComboKillFocus(uint32_t) override;
    void OnDynComboSelChange(uint32_t) override;
    void OnDynComboSelEndCancel(uint32_t) override;
    void OnDynComboSelEndOk(uint32_t) override;
    void OnDynComboSetFocus(uint32_t) override;
    void OnDynListSelChange(uint32_t) override;
    void OnDynListDblClk(uint32_t) override;
    void OnDynListKillFocus(uint32_t) override;
    void OnDynListSelCancel(uint32_t) override;
    void OnDynListSetFocus(uint32_t) override;
    int OnDynListCompareItem(COMPAREITEMSTRUCT* item, uint32_t) override;
    void OnDynListDeleteItem(DELETEITEMSTRUCT* item, uint32_t) override;
    void OnDynListItemColors(COLORREF* colours, uint32_t, int item, ULONG_PTR data) override;
    bool OnDynListDeleteKey(uint32_t) override;
    bool OnDynListContextMenu(uint32_t, UINT flags, MenuItems& items) override;
    bool OnDynListContextCommand(uint32_t, UINT flags, int command, const std::wstring& text) override;

    CWndGrid* m_parent;
    uint32_t m_handle;
    IDynCtrlNotify* m_owner = nullptr;
    long m_row = 0, m_column = 0, m_span = 1;

protected:
    // Makes a child of the parent in its font with the next identifier (or `id`), 20 pixels
    // high and 20 wider than `sizeText`; the window takes part in Show and Enable.
    bool Make(CWnd& window, LPCWSTR cls, LPCWSTR text, DWORD style, LPCWSTR sizeText, int id = 0, bool useId = false);
    // A static label on the right of its cell, when `label` is not empty.
    void MakeLabel(LPCWSTR label, DWORD style = SS_RIGHT | SS_CENTERIMAGE);
    // The window's cell (margins 2 on all sides, or none) and its size.
    void Cell(CWnd& window, long column, EGridPosition flags, int width, int height, int margin = 2);
    // Columns first to last of the control's row, less the margins.
    CRect Inner(long first, long last) const;
    void Forget(CWnd& window);
    // A check box of the style, made checked, telling this control.
    void MakeChecked(CButton& button, CDynNotifyTarget& target, DWORD style, LPCWSTR label);
    // The window's cell, keeping the size it was made with.
    void PlaceAsMade(CWnd& window, long column);

    std::vector<CWnd*> m_windows;
    std::unique_ptr<CStatic> m_label;
    CWnd* m_textWindow = nullptr; // where SetLabel writes, when anywhere
    unsigned& m_nextId;
};

class HVN_DYNDIALOG_API CDynCtrlStatic : public CDynCtrl {
public:
    CDynCtrlStatic(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label);
    bool Place(long column, long row, long span) override;
};

// A check box (made checked) that keeps the size it was made with; its span is always 1.
template <class B, DWORD kStyle> class CDynCtrlChecked : public CDynCtrl {
public:
    CDynCtrlChecked(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label)
        : CDynCtrl(parent, handle, nextId)
    {
        MakeChecked(m_button, m_button, kStyle, label);
    }
    bool Place(long column, long row, long) override
    {
        CDynCtrl::Place(column, row, 1);
        PlaceAsMade(m_button, column);
        return true;
    }
    B m_button;
};

using CDynCtrlBool = CDynCtrlChecked<CDynButtonCheck, BS_AUTOCHECKBOX>;
// Starts in state 1; clicks step it 2, 0, 1.
using CDynCtrl3State = CDynCtrlChecked<CDynButton3State, BS_3STATE>;

class HVN_DYNDIALOG_API CDynCtrlButton : public CDynCtrl {
public:
    CDynCtrlButton(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label);
    bool Place(long column, long row, long span) override;
    CDynButton m_button;
};

class HVN_DYNDIALOG_API CDynCtrlRadio : public CDynCtrl {
public:
    CDynCtrlRadio(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, long index);
    bool Place(long column, long row, long span) override;
    CDynButtonRadio m_button;
};

class HVN_DYNDIALOG_API CDynCtrlColor : public CDynCtrl {
public:
    CDynCtrlColor(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label);
    bool Place(long column, long row, long span) override;
    CDynButtonColor m_button;
};

class HVN_DYNDIALOG_API CDynCtrlMaterial : public CDynCtrl {
public:
    CDynCtrlMaterial(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label);
    bool Place(long column, long row, long span) override;
    CDynButtonMaterial m_button;
};

class HVN_DYNDIALOG_API CDynCtrlString : public CDynCtrl {
public:
    CDynCtrlString(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label);
    bool Place(long column, long row, long span) override;
    CDynStringEdit m_edit;
};

class HVN_DYNDIALOG_API CDynCtrlFileName : public CDynCtrl {
public:
    CDynCtrlFileName(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, bool open, bool pathMode);
    bool Place(long column, long row, long span) override;
    // The browse button's click is the control's own: it runs the dialog and tells the path.
    void OnDynButton(uint32_t, int index) override;
    OPENFILENAMEW& Options();

    CStatic m_path;
    CDynButton m_browse;
    bool m_hasLabel;
    bool m_open;
    bool m_pathMode;
    std::unique_ptr<OPENFILENAMEW> m_options;

private:
    void BrowseFolder();
    void BrowseFile();
};

class HVN_DYNDIALOG_API CDynCtrlComboBox : public CDynCtrl {
public:
    CDynCtrlComboBox(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label);
    bool Place(long column, long row, long span) override;
    CDynComboBox m_combo;
};

class HVN_DYNDIALOG_API CDynCtrlListBox : public CDynCtrl {
public:
    CDynCtrlListBox(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, DWORD styles);
    bool Place(long column, long row, long span) override;
    CDynListBox m_list;
};

// A number of T (float, 32-bit signed or unsigned) in a field, with a slider when ranged.
template <class T> class CDynCtrlNumber : public CDynCtrl {
public:
    CDynCtrlNumber(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, bool ranged);
    ~CDynCtrlNumber() override;
    bool Place(long column, long row, long span) override;
    CDynEditNumber<T> m_edit;
    std::unique_ptr<CDynSliderNumber<T>> m_slider;
};

// Two or three float fields side by side, each telling its component.
class HVN_DYNDIALOG_API CDynCtrlNumberDim : public CDynCtrl {
public:
    CDynCtrlNumberDim(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, int count);
    bool Place(long column, long row, long span) override;
    std::vector<std::unique_ptr<CDynEditNumber<float>>> m_edits;
};

// The header of a foldable topic and the controls it owns.
class HVN_DYNDIALOG_API CDynCtrlTopic : public CDynCtrl {
public:
    CDynCtrlTopic(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label);
    ~CDynCtrlTopic() override;
    bool Place(long column, long row, long span) override;
    // The header, every control and the topic's own row; the expanded flag follows.
    void Show(bool show) override;
    void Enable(bool enable) override;
    // Shows or hides the controls only (the header stays).
    void SetExpanded(bool expanded);
    // A click on the header: the controls fold or unfold, the grid is laid out again, and the
    // owner hears the new state.
    void OnDynCheck(uint32_t, bool expanded) override;

    CDynButtonTopic m_button;
    bool m_expanded = true;
    std::vector<CDynCtrl*> m_controls; // owned
};

extern template class HVN_DYNDIALOG_API CDynCtrlNumber<float>;
extern template class HVN_DYNDIALOG_API CDynCtrlNumber<int32_t>;
extern template class HVN_DYNDIALOG_API CDynCtrlNumber<uint32_t>;
