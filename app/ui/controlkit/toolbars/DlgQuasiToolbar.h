#pragma once
// A small modeless window that looks like a floating toolbar of main-frame commands (the
// print queue shows a printer's commands in it). An empty toolbar under the main window
// receives the frame's idle updates and hands them to the window's real toolbar, so its
// buttons follow the frame's command states; a click on a button is the main window's
// command. At most one window exists; it remembers where the user left it.
#include <functional>
#include <vector>

#include "platform/mfc/CDialog.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"
#include "ui/controlkit/toolbars/ToolBarAutoDisabled.h"

class DlgQuasiToolbar : public ModelessDialogSingleton<DlgQuasiToolbar, CDialog> {
public:
    static constexpr UINT kTemplate = 1671;
    static constexpr UINT kImageStrip = 1669;
    static constexpr UINT kExtrasFollow = 38850;
    static constexpr UINT kToolbarId = 0xE800;

    // The empty bar under the main window that passes the frame's idle updates on.
    class CToolBarFake : public CToolBar {
    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };

    DlgQuasiToolbar();
    ~DlgQuasiToolbar() override;
    // Destroyed on close: the object goes with its window.
    void PostNcDestroy() override { delete this; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The toolbar's buttons become exactly these commands, in order.
    void InitButtons(const std::vector<UINT>& commands);
    // The extras of the last call go; the other buttons show when their command is
    // available; the extras are inserted behind the button of kExtrasFollow (at the start
    // without it, never behind the last button); then the window fits the bar.
    void UpdateButtons(const std::vector<UINT>& extras, const std::vector<UINT>& available);
    void FitToToolbar();

    CToolBarCtrlAutoDisabled<CToolBar>& GetToolbar() { return m_toolbar; }
    CToolBarFake& GetForwardingToolbar() { return m_fake; }
    int GetButtonCount() const { return m_buttons; }
    int GetExtraImage() const { return m_extra_image; }

    // The remembered position, none before the first move of a shown window.
    static CPoint RememberedPosition() { return m_position; }
    static void ForgetPosition() { m_position = CPoint(kNoPosition, kNoPosition); }

protected:
    virtual void OnMove(int x, int y);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr LONG kNoPosition = LONG(0x80000000);

    CToolBarFake m_fake;
    std::function<void(CWnd* frame, bool disableIfNoHandler)> m_forward;
    CToolTipCtrl m_tips;
    CToolBarCtrlAutoDisabled<CToolBar> m_toolbar;
    int m_buttons = 0;
    int m_extra_image = -1;
    std::vector<UINT> m_extras; // inserted by the last UpdateButtons
    static inline CPoint m_position{kNoPosition, kNoPosition};
};
