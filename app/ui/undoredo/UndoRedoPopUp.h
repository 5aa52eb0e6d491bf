#pragma once
// The drop-down lists beside the undo and redo commands: the steps that can be undone (or
// redone), newest first. Sweeping a selection down from the top and releasing the button
// undoes (or redoes) that many steps by sending the standard commands to the main window.
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"
#include "ui/preferences/chapters/DialogSettings.h"

namespace CorvanCore {
class OperationManagerBase;
}

// The settings the pop-ups use (not owned); null: a chapter of defaults of their own.
void SetUndoRedoSettings(CPreferencesRPDialogSettingsUndoRedo* settings);
CPreferencesRPDialogSettingsUndoRedo& GetUndoRedoSettings();

// "Cancel" for none, else "Undo %d operation" / "Redo %d operation", "s" for more than one.
std::wstring FormatUndoRedoStatus(bool undo, int selected);
// The names of the steps, newest first; entries chained to the one before them are undone
// and redone with it and are not listed.
std::vector<std::wstring> CollectUndoRedoSteps(const CorvanCore::OperationManagerBase& manager, bool undo);

class CDlgUndoRedoPopUp;

class CUndoRedoPopUpList : public CListBox {
public:
    CDlgUndoRedoPopUp* m_popUp = nullptr;

    // Selects the first items down to `last` (-1: none) and deselects the rest.
    void SelectTo(int last);
    int CountSelected() const { return GetSelCount() < 0 ? 0 : GetSelCount(); }

    void OnMouseMove(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKillFocus(CWnd* next);

protected:
    DECLARE_MESSAGE_MAP()
};

class CDlgUndoRedoPopUp : public CDialog {
public:
    static constexpr UINT IDD = 1150;
    static constexpr UINT IDC_LIST = 1340;
    static constexpr UINT IDC_STATUS = 59393; // the standard status bar's id
    static constexpr int STATUS_HEIGHT = 20;

    // `mainWindow` hears the commands; the manager gives the lists.
    CDlgUndoRedoPopUp(bool undo, CWnd* mainWindow, CorvanCore::OperationManagerBase* manager);

    BOOL OnInitDialog() override;
    void OnOK() override;

    void Refill();
    void UpdateStatus();
    // Sends the undo or redo command `steps` times, synchronously.
    void CarryOut(int steps);
    void Close();

    CUndoRedoPopUpList& GetList() { return m_list; }
    CStatusBarCtrl& GetStatusBar() { return m_statusBar; }
    bool IsUndo() const { return m_undo; }

    void OnShowWindow(BOOL show, UINT status);
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    LRESULT OnNcHitTest(CPoint point);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void SizeAndPlace();

    CUndoRedoPopUpList m_list;
    CStatusBarCtrl m_statusBar;
    bool m_trackSize = false;
    int m_fixedWidth = 0;
    int m_minHeight = 0;
    bool m_undo;
    CWnd* m_mainWindow;
    CorvanCore::OperationManagerBase* m_manager;
};
