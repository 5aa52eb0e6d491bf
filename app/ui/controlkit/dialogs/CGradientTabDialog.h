#pragma once
// The base of the pages that fill the tabs of tool dialogs and tool pages and the wizard
// pages: a vertical gradient behind the page, statics, check boxes and radio buttons blended
// into it, flat buttons, OK and Cancel handed on to the host. A page in transparent mode
// shows its host's background instead, which the host must be able to colour by point.
#include "guicontrols/skin/GuiDrawLayer.h"
#include "platform/mfc/CDialog.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

class CGradientTabDialog : public CDialog, public CCalculatorPointsColor {
public:
    CGradientTabDialog(UINT templateId, CWnd* parent);
    ~CGradientTabDialog() override;

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Pages that refresh themselves when they come to the front override it.
    virtual void OnPageShown() {}
    BOOL DestroyWindow() override;
    // In client coordinates of the page.
    COLORREF GetColorOfPoint(CPoint& point) override;

    void SetTransparent(bool transparent) { m_transparent = transparent; }
    bool IsTransparent() const { return m_transparent; }
    HWND GetFirstControl() const { return m_first_control; }
    bool IsModal() const { return m_modal; }

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnShowWindow(BOOL show, UINT status);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    DECLARE_MESSAGE_MAP()

    bool m_transparent = false;

private:
    void PrepareGradient(HDC reference);
    HBRUSH SolidBrush(COLORREF colour);

    CBrush m_control_brush;
    CGradient m_gradient;
    HWND m_first_control = nullptr;
    bool m_modal = false;
    bool m_updating_parent = false;
};
