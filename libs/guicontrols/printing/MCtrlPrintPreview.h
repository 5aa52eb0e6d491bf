#pragma once
// A child window that shows the current page of a print job as it will come out: a
// captioned frame, the paper fitted into it with the page's proportions, the page drawn by
// the document in page units, and dotted guides at the margins; margins that leave nothing
// to print show as a red cross. The picture is built off screen and copied when it paints.
#include <memory>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/drawing/WDC.h"
#include "guicontrols/printing/MPrint.h"
#include "guicontrols/printing/MPrintInfo.h"
#include "platform/mfc/CWnd.h"

class HVN_GUI_API MCtrlPrintPreview : public CWnd {
public:
    static constexpr UINT kCaptionText = 488;

    // Both must outlive the control.
    MCtrlPrintPreview(MPrintInfo& settings, MPrint& document);
    ~MCtrlPrintPreview() override;

    // False when the class cannot be registered or the window made.
    bool Create(const RECT& rect, const CWnd* parent, unsigned id);
    // Rebuilds the picture; the caller repaints.
    void Update() { _CreatePrintPreview(); }
    // The picture so far; null before the first rebuild.
    WDC* GetPicture() const { return m_picture.get(); }

protected:
    void _CreatePrintPreview();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<WDC> m_picture;
    MPrintInfo& m_settings;
    MPrint& m_document;
};
