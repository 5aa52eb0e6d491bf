#pragma once
// Small controls of the kit: a static that shows a PNG with its alpha over the parent's
// background, the hosted web browser (which first makes sure the browser renders in the
// mode the program's pages are written for), a progress bar that prints its window text
// over itself, and a picture button whose tooltip is a text of the language library.
#include <string>

#include "guicontrols/buttons/MButtonBitmap.h"
#include "platform/com/Automation.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AtlImage.h"

class CTransparentImagePng : public CStatic {
public:
    // The list is rebuilt at the picture's size, keeping its background colour; with resize
    // the control takes that size. False when there is no picture or it cannot be added.
    bool SetImage(CImage* image, bool resize);
    CImageList& GetImageList() { return m_images; }

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CImageList m_images;
};

// A picture button that names its tooltip by string id; 0 for none. The tip is made when the
// pointer first moves over the button and follows the pointer from then on.
class CToolButtonBitmap : public MButtonBitmap {
public:
    explicit CToolButtonBitmap(UINT tooltip = 0) : m_tooltip(tooltip) {}
    void SetToolTipId(UINT id);
    UINT GetToolTipId() const { return m_tooltip; }
    // The tooltip's text; empty without an id.
    std::wstring GetToolTipText() const;
    // Null until the pointer has been over the button with a text to show.
    CToolTipCtrl* GetToolTip() { return m_tip.GetSafeHwnd() ? &m_tip : nullptr; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_tooltip;
    CToolTipCtrl m_tip;
};

class CWebBrowserCtrl : public CWnd {
    DECLARE_DYNCREATE(CWebBrowserCtrl)
public:
    static constexpr DWORD kEmulationMode = 9000;

    CWebBrowserCtrl();
    BOOL Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // False without a window.
    bool Navigate(const std::wstring& address);
    // The address last gone to; empty without a window.
    std::wstring GetLocation() const;

    // The control's automation object (the caller releases it): its method Navigate,
    // dispatch id 104, takes the address and four optional arguments (flags, target frame,
    // post data, headers), which the stub ignores. Null without a window.
    static constexpr long kNavigateId = 104;
    IDispatch* GetControlDispatch();
    // Navigate through the automation object, the optional arguments left empty.
    bool NavigateByDispatch(const std::wstring& address);

    // The program's value under the browser's emulation key set to the mode, unless it is
    // already; registry failures are left alone (the browser then renders in its default).
    static void EnsureBrowserEmulation();
};

class ProgressCtrlWithText : public CProgressCtrl {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
