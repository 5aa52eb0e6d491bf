#pragma once
// The edit box laid over a control's label while the user renames it. Enter commits, Escape
// puts the start label back, leaving the box commits; each ends by telling the page
// (WM_TOPICPAGE_STOPTRACKING). The page destroys the box from inside the box's own handler:
// DestroyAndDelete then frees it only once that handler has returned.
#include "dyndialog/DynDialogExport.h"
#include "dyndialog/topics/MControl.h"
#include "platform/mfc/AfxControls.h"

namespace MControls {

// The edit commands of an editor's context menu.
constexpr UINT kEditUndo = 0xE12B, kEditCut = 0xE123, kEditCopy = 0xE122, kEditPaste = 0xE125, kEditClear = 0xE120,
               kEditSelectAll = 0xE12A;

// Shows the context menu of an editor window at point (screen; (-1, -1): the cursor): the
// page's items first, then the edit items; carries out an edit command and hands any other
// pick (0 when dismissed) to the page.
HVN_DYNDIALOG_API void ShowEditContextMenu(CEdit& edit, IControl* owner, CPoint point);

class HVN_DYNDIALOG_API CWndTrackEditLabels : public CEdit {
public:
    explicit CWndTrackEditLabels(MControl* owner);
    ~CWndTrackEditLabels() override = default;
    CWndTrackEditLabels(const CWndTrackEditLabels&) = delete;
    CWndTrackEditLabels& operator=(const CWndTrackEditLabels&) = delete;

    // Destroys the window and frees the object, at once or, when called from inside one of
    // its own handlers, as that handler returns.
    static void DestroyAndDelete(CWndTrackEditLabels* window);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnChar(UINT character, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    void OnSetFocus(CWnd* previous);
    void OnKillFocus(CWnd* next);
    LRESULT OnPaste(WPARAM, LPARAM);
    void OnContextMenu(CWnd* window, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CString WindowText() const;
    void Finish();

    CString m_startLabel;
    CString m_currentLabel;
    CString m_scratch;
    int m_selectionStart = 0;
    MControl* m_owner;
    int m_depth = 0;
    bool m_deletePending = false;
};

} // namespace MControls
