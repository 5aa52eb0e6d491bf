#pragma once
// An edit another control opens over one of its parts (a report-list cell, a combo box's
// text) for editing in place. It takes the capture and the focus, ends itself on Enter,
// Tab, Esc, a click outside or a loss of focus, tells its owner the new text (null when
// cancelled or unchanged) and deletes itself once its window is gone. The owner allocates
// it and may delete it while it is open (no notification then).
#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/input/MEdit.h"
#include "platform/win/controls/CommCtrl.h"

// What a combo box hears (WM_NOTIFY, code kComboEditEnded) when its text part was edited.
struct MEditInOtherControlNotify {
    NMHDR hdr;
    const wchar_t* text;
    int32_t item;
    int32_t subItem;
};

class HVN_GUI_API MEditInOtherControl : public MEdit {
public:
    enum EOwner : int32_t { eComboBox = 0, eReportList = 1 };
    static constexpr UINT kComboEditEnded = 0x505A;

    MEditInOtherControl(EOwner owner, int item, int subItem, const wchar_t* startText);
    ~MEditInOtherControl() override;

    void SetGrowWithText(bool on) { m_growWithText = on; }
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnCaptureChanged(CWnd* wnd);
    LRESULT OnDlgCode(WPARAM key, LPARAM msg);
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    // Once: the notification, then the window goes.
    void End();
    void SendEndNotification();
    // A click outside the client area ends the edit (and goes no further).
    bool EndedByClickOutside(CPoint point);
    void GrowToText();

    bool m_growWithText = true;
    EOwner m_owner;
    int32_t m_item;
    int32_t m_subItem;
    CString m_startText;
    bool m_cancelled = false;
    bool m_endedByKeyOrClick = false;
    bool m_ending = false;
    bool m_deleting = false;
};
