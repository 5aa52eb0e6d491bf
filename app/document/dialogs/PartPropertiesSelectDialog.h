#pragma once
// The base of dialogs that edit one value per part: the parts of the active data set in a
// report list, one row each, with an editable value column; a value set on a selected row
// goes to every selected row, and to the parts grouped with them. In selection mode (0)
// every part is listed with a check column that mirrors and sets its selection in the
// view, the frame's input is greyed while the dialog lives and the user may pick parts in
// the view; otherwise only the parts selected at the start are listed. A derived dialog
// gives the column titles, widths and choices, the value of each part and what a chosen
// value does. It listens to the model while it lives; its destruction leaves every
// notifier it was registered with, also when its window was never created.
#include <vector>

#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CString.h"

namespace CorvanCore {
class Part;
}

class CDlgPartPropertiesSelect : public CDialogCorvan, public MListener {
public:
    enum { IDD = 685, IDC_REPORT = 1340, IDC_COMBO = 4119, IDC_CONTAINER = 5580, IDC_SIZE_GRIP = 57670 };
    // The window message that puts the view into its selection mouse mode.
    static constexpr UINT kViewSelectionMode = 32847;
    // The change bit of a selection change in the operation-completed summary.
    static constexpr uint32_t kSelectionChanged = 0x10;

    explicit CDlgPartPropertiesSelect(int mode = 0, CWnd* parent = nullptr);
    // Members go in reverse order (texts, list, combo box, report list, image list), then
    // the listener part, then the dialog.
    ~CDlgPartPropertiesSelect() override;

    void OnNotify(INotification* notification) override;

    bool IsSelectionMode() const { return m_mode == 0; }
    int GetRowCount() const { return m_rowCount; }
    MCtrlReport& GetReport() { return m_report; }
    // The column of the value column's cells: after the check column and the name.
    int ValueColumn() const { return IsSelectionMode() ? 2 : 1; }

protected:
    // The value text of the listed part at the index (among the listed parts).
    virtual CString GetValueText(int index);
    // Applies a chosen value text to the listed part at the index.
    virtual void ApplyValueText(int index, const CString& text);
    // After the check column, before the value columns.
    virtual void PrepareColumns() {}
    // At every item-changed notification of the list, before the dialog's own handling.
    virtual void OnReportItemChanged(const NMLISTVIEW&) {}

    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnEndLabelEdit(NMHDR* header, LRESULT* result);
    LRESULT OnKickIdle(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    int m_mode = 0;
    CStringArray m_choices;
    CString m_firstText;  // title of the name column
    CString m_secondText; // title of the value column
    int m_firstWidth = 120;
    int m_secondWidth = 100;

private:
    // The parts the list shows, in the data set's order.
    std::vector<CorvanCore::Part*> ListedParts() const;
    void ShowCheck(int row, bool checked);
    void RefreshChecks();
    void StopSelectionMode();

    CImageList m_images;
    MCtrlReport m_report;
    CComboBox m_combo;
    int m_rowCount = 0;
    bool m_frameInputGreyed = false;
};
