#pragma once
// The main frame's status bar: the platform's status bar whose panes may each carry more
// than a text: a tooltip, an image drawn in the pane and a control (the progress bar) laid
// into the pane. It lays its panes out itself, stretching panes sharing what is free, and
// moves every pane control into its pane whenever the layout changes. A double-click on a
// pane tells the parent which pane it was.
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/Collections.h"
#include "platform/win/controls/CommCtrl.h"

// Sent to the status bar's parent on a double-click on a pane; WPARAM is the pane's id.
constexpr UINT WM_STATUS_PANE_DBLCLK = 1579;

class MStatusBar : public CStatusBar {
    DECLARE_DYNCREATE(MStatusBar)
public:
    // What a pane carries besides its text.
    class MPaneInfo : public CObject {
    public:
        MPaneInfo();
        ~MPaneInfo() override;
        MPaneInfo(const MPaneInfo&) = delete;
        MPaneInfo& operator=(const MPaneInfo&) = delete;

        // Owned; when set, its image 0 is drawn in the pane.
        CImageList* m_imageList = nullptr;
        // A window only after CreateProgressPane.
        CProgressCtrl m_progress;
        // The pane's tooltip.
        CString m_text;
        // Leaves room for a percentage text left of the control.
        bool m_roomForPercentage = false;
        // Where the control was placed last.
        RECT m_controlRect{0, 0, 0, 0};
    };

    // The style bit of a pane that holds a control.
    static constexpr UINT kControlPane = 0x02000000;
    // The progress pane's index and its control's id.
    static constexpr int kProgressPane = 2;

    MStatusBar();
    ~MStatusBar() override;

    // Three plain panes with their information; the answer of SetIndicators.
    BOOL SetupPanes();
    // A progress control in pane 2 (range 0 to 100, at 0). FALSE without a window, with
    // fewer than three panes or when the control cannot be made.
    BOOL CreateProgressPane();
    // A changed width, or a changed stretch bit, lays the panes out again; another style
    // change sends the pane's text with the new style at once.
    void SetPaneInfo(int index, UINT id, UINT style, int width) override;
    // Sends the text and redraws at once; FALSE without a window.
    BOOL SetPaneTextNow(int index, LPCWSTR text);
    // Lays out the panes and their controls, and sends the texts waiting.
    void UpdatePanes(BOOL updateRects, BOOL updateTexts);
    // The pane's rectangle inside its borders (a pane without borders: all of it); false
    // when the pane has no room.
    bool GetPaneInnerRect(int index, CRect& rect) const;
    // The pane's information; null for an empty slot or an index outside the panes.
    MPaneInfo* GetPaneExtra(int index) const;
    // The tool under the point: over a pane control the control (the answer is its pane
    // index plus the pane count), else the pane (its index), else -1. The tool's text
    // points into the pane's information and lives as long as it does.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;
    int GetMinHeight() const { return m_minHeight; }

protected:
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDblClk(UINT flags, CPoint point);
    LRESULT OnSetMinHeight(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void PlaceControls();
    // Sends the texts marked SBPF_UPDATE; whether any was.
    bool SendWaitingTexts();
    void DeletePaneInfos();

    int m_minHeight = 0;
    CObArray m_paneInfos;
};
