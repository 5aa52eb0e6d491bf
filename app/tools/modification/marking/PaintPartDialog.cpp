/*
 * Runs the modeless paint window: it keeps one paint colour and one erase mode for the process and
 * applies them to the marked triangles. `Open` creates the single instance, which registers itself
 * to receive colours picked elsewhere and deletes itself once its window is destroyed. Paint and
 * erase both go through `Colour`, which remembers the undo step it produced. Cancel compares that
 * step with the end of the undo list to decide whether an undo is sent before the window closes.
 */
#include "tools/modification/marking/PaintPartDialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/MColor.h"
#include "document/commands/PaintColours.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "tools/modification/ToolSupport.h"
#include "ui/mouse/MouseManager.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

CDlgPaintPart* g_instance = nullptr;

MMouseManager* Mouse()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? dynamic_cast<MMouseManager*>(application->GetMouseManager()) : nullptr;
}

const OperationManager::EntryPointer* LastEntry()
{
    // The result points into the undo list itself, so use it before anything changes the list. It
    // is null without a manager or with an empty list.
    OperationManager* manager = GetGlobalOperationManager();
    return manager && !manager->GetUndoList().empty() ? &manager->GetUndoList().back() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPaintPart, CDialogCorvan)
    ON_BN_CLICKED(CDlgPaintPart::kColour, OnChooseColour)
    ON_BN_CLICKED(CDlgPaintPart::kPaint, OnPaint)
    ON_BN_CLICKED(CDlgPaintPart::kErase, OnErase)
    ON_BN_CLICKED(CDlgPaintPart::kBrush, OnBrush)
    ON_BN_CLICKED(CDlgPaintPart::kAutoColour, OnAutoColour)
    ON_BN_CLICKED(CDlgPaintPart::kAdjust, OnAdjust)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

COLORREF& CDlgPaintPart::PaintColour()
{
    static COLORREF colour = RGB(255, 0, 0);
    return colour;
}

bool& CDlgPaintPart::Erasing() { return PaintColours::RemoveMode(); }

int CDlgPaintPart::ToByte(float channel)
{
    // NaN and the infinities have no defined conversion to int, so they give 0. Finite channels
    // are rounded, then clamped: 0.5 gives 128, 1.2 gives 306 and is cut to 255.
    if (!std::isfinite(channel))
        return 0;
    return std::clamp(int(channel * 255.0f + 0.5f), 0, 255);
}

CDlgPaintPart* CDlgPaintPart::Instance()
{
    return g_instance;
}

CDlgPaintPart* CDlgPaintPart::Open(CWnd* parent)
{
    if (!g_instance) {
        auto* dialog = new CDlgPaintPart(parent);
        if (!dialog->Create(kTemplate, parent)) {
            delete dialog;
            return nullptr;
        }
        // Stored only once the window exists, so `Instance` does not return a dialog whose
        // creation failed.
        g_instance = dialog;
    }
    if (!g_instance->IsWindowVisible())
        g_instance->ShowWindow(SW_SHOW);
    return g_instance;
}

CDlgPaintPart::CDlgPaintPart(CWnd* parent) : CDialogCorvan(kTemplate, parent)
{
    LoadPaintColour();
}

void CDlgPaintPart::LoadPaintColour()
{
    const MColor c = PreferenceValue<MColor>(kChapter, kKey, MColor(1, 0, 0, 1));
    PaintColour() = RGB(ToByte(c.red), ToByte(c.green), ToByte(c.blue));
}

BOOL CDlgPaintPart::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    applied = false;
    MMouseMarkTriangle::SetPaintColourTaker(this);
    return TRUE;
}

void CDlgPaintPart::PostNcDestroy()
{
    // Unregistered before the object goes, or the marking mode would keep a pointer to a deleted
    // dialog.
    MMouseMarkTriangle::SetPaintColourTaker(nullptr);
    // The stored fractions survive the round trip: 128 is saved as about 0.502, which `ToByte`
    // turns back into 128.
    const COLORREF c = PaintColour();
    SetPreferenceValue<MColor>(kChapter, kKey,
                               MColor(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 1.0f));
    if (g_instance == this)
        g_instance = nullptr;
    // The window owns itself, so it must come from `new`, and no member may be touched after this.
    delete this;
}

void CDlgPaintPart::TakePaintColour(uint32_t colour, bool)
{
    // The mask drops the top byte, which a COLORREF keeps at zero: 0xFF0000FF becomes 0x0000FF,
    // plain red.
    PaintColour() = COLORREF(colour & 0xFFFFFFu);
    // Taking a colour, from the dialog or from outside, also ends erasing. The button is drawn
    // from the shared colour and needs a repaint to show it.
    Erasing() = false;
    if (CWnd* button = GetDlgItem(int(kColour)))
        button->Invalidate();
}

void CDlgPaintPart::OnChooseColour()
{
    CColorDialog dialog(PaintColour(), CC_RGBINIT | CC_ANYCOLOR | CC_FULLOPEN, this);
    if (dialog.DoModal() != IDOK)
        return;
    TakePaintColour(dialog.GetColor(), true);
}

void CDlgPaintPart::Colour(bool erase)
{
    Erasing() = erase;
    const OperationManager::EntryPointer* before = LastEntry();
    // Only the address is kept, because `before` points into the list that the colouring may
    // change.
    const void* previous = before ? before->get() : nullptr;
    // The marks stay, so that the same triangles can be painted again or erased.
    if (PaintColours::ColorMarkedTrianglesOfSelectedParts(uint32_t(PaintColour()), true)) {
        const OperationManager::EntryPointer* after = LastEntry();
        // A new last entry means that the colouring made a step. Otherwise the step remembered
        // earlier stays. The weak pointer does not keep a step alive that the undo list has
        // dropped.
        if (after && after->get() != previous)
            m_lastStep = *after;
    }
}

void CDlgPaintPart::OnPaint()
{
    applied = true;
    Colour(false);
}

void CDlgPaintPart::OnErase()
{
    // With the flag down, Cancel does not undo an erase, although `Colour` remembers its step as
    // well.
    applied = false;
    Colour(true);
}

void CDlgPaintPart::OnBrush()
{
    RefreshAfterPaint(Mouse(), true, true);
}

void CDlgPaintPart::OnAutoColour()
{
    // Posted, not sent, so this click handler finishes before the command runs.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kAutoColourCommand, 0);
}

void CDlgPaintPart::OnAdjust()
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kAdjustCommand, 0);
}

void CDlgPaintPart::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != int(kColour) || !item) {
        CDialogCorvan::OnDrawItem(id, item);
        return;
    }
    RECT frame = item->rcItem;
    ::DrawFrameControl(item->hDC, &frame, DFC_BUTTON,
                       DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
    // The inset leaves the button frame visible: a 50 by 20 button gets a colour field of 43 by
    // 13.
    RECT inside{item->rcItem.left + 3, item->rcItem.top + 3, item->rcItem.right - 4, item->rcItem.bottom - 4};
    HBRUSH brush = ::CreateSolidBrush(PaintColour());
    ::FillRect(item->hDC, &inside, brush);
    ::DeleteObject(brush);
}

void CDlgPaintPart::OnCancel()
{
    // Only while the painting is still the last step: a later step is another command's.
    const OperationManager::EntryPointer* last = LastEntry();
    // Null when no step was remembered or the step is gone. Holding it here keeps its address from
    // being reused during the comparison.
    const std::shared_ptr<void> mine = m_lastStep.lock();
    if (applied && mine && last && last->get() == mine.get())
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, kEditUndo, 0);
    // Comes last, since it leads to `PostNcDestroy`, which deletes this object. The undo above was
    // sent, not posted, and is finished by now.
    DestroyWindow();
}
