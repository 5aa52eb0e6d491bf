#pragma once
// The modeless progress window: a header line with the current sub-text, one or two bars
// with their percentages, the elapsed and (optionally) the remaining time, and optionally a
// Cancel button that raises the progress manager's abort flag. The progress manager moves
// it with its window messages (2025 position, 2027 text, 2028 abort button).
#include "base/logging/TimeCount.h"
#include "dyndialog/DynDialogExport.h"
#include "dyndialog/dialogs/CDialogDynamic.h"
#include "dyndialog/layout/GridLayout.h"
#include "platform/mfc/AfxControls.h"

class HVN_DYNDIALOG_API CDlgProgress : public CDialogDynamic {
public:
    CDlgProgress(bool twoBars, bool remainingTime, bool abort, CWnd* parent, bool foreground);
    ~CDlgProgress() override;

    // Creates, lays out, places (centred on the parent, else at 200, 100) and, when `show`
    // is set, shows the window; FALSE when it cannot be created.
    BOOL Create(const wchar_t* header, CWnd* parent, bool show = true);
    void SetTitle(const wchar_t* caption) { m_title = caption ? caption : L""; }
    // Handles every message waiting in the thread's queue, then refreshes the texts.
    void ProcessQueuedMessages();
    // The Cancel button and Escape: the abort flag is raised, the dialog stays.
    void OnCancel() override;

    // "<label> 1m 15s" (with hours from an hour on), and " - " with text 11597 while the
    // abort flag is set.
    static CString FormatTime(const CString& label, float milliseconds);

    static constexpr UINT kFirstBar = 1024;
    static constexpr UINT kSecondBar = 1025;
    static constexpr UINT kCancel = 1026;
    static constexpr int kWidth = 430;

protected:
    LRESULT OnProgressUpdate(WPARAM bar, LPARAM position);
    LRESULT OnProgressText(WPARAM bar, LPARAM text);
    LRESULT OnProgressAbortEnable(WPARAM, LPARAM state);
    DECLARE_MESSAGE_MAP()

private:
    void _LayoutRowText(CGridItem* parent, long height, long width, CStatic& control, DWORD style, const CString& text);
    void _LayoutRowProgress(CGridItem* parent, long height, CProgressCtrl& bar, DWORD barStyle, UINT id,
                            CStatic& percentage, DWORD percentageStyle);
    void _LayoutColumnText(CGridItem* parent, long height, long width, CStatic& control, DWORD style);
    void _UpdateTextPrimary();
    void _UpdatePercentage(CStatic& control, CProgressCtrl& bar);
    void _UpdateTime(CStatic& control, const CString& label, float milliseconds);
    void _Update();
    void _Pump();

    bool m_twoBars;
    bool m_remainingTime;
    bool m_abort;
    bool m_foreground;
    CString m_header;
    CString m_subText;
    CTimeCount m_clock;
    CGridLayout m_layout;
    CStatic m_headerText, m_secondLabel, m_elapsed, m_remaining, m_firstPercentage, m_secondPercentage;
    CProgressCtrl m_firstBar, m_secondBar;
    CButton m_cancel;
};
