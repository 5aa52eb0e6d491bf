/*
 * Sets the process-wide paint colour and erase mode and applies them to marked triangles at once
 * or through the marking mouse mode. Colour and mode live in CDlgPaintPart, so this page, the
 * paint tool and the brush work with the same values and the page's text has to be refreshed after
 * a change. From OnEnter until OnLeave or Close the page is registered as the taker of colours
 * picked in the view.
 */
#include "machines/editions/pages/tools/ColourPage.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "common/strings/LoadResourceText.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "tools/modification/marking/PaintPartDialog.h"
#include "ui/mouse/MouseManager.h"

namespace Corvan::Editions {

namespace {

// Null without an application or when its mouse manager is of another type; callers then skip the
// mouse modes.
MMouseManager* Mouse()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? dynamic_cast<MMouseManager*>(application->GetMouseManager()) : nullptr;
}

} // namespace

// The erase mode is set before the check for marks, so it changes even when the call is refused.
unsigned ColourMarkedTrianglesOfPlatform(bool erase)
{
    CDlgPaintPart::Erasing() = erase;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, PagesActiveDataSet());
    // The colouring reports success also when no part has a mark: ask first.
    const bool marked = std::any_of(parts.begin(), parts.end(), [](CorvanCore::Part* part) {
        return part->GetMarking() && part->GetMarking()->CountMarkedTriangles() > 0;
    });
    if (!marked)
        return kNothingMarkedToColour;
    OperationColorMarkedTrianglesParameters p;
    p.remove_color = erase;
    p.color = uint32_t(CDlgPaintPart::PaintColour());
    p.keep_marking = false;
    p.only_marked_parts = true;
    return CorvanCore::ExecuteColorMarkedTriangles(p, parts, 305) ? 0 : kMarkedTrianglesNotColoured;
}

// A result other than 0 is the string resource of the message to show.
void CDlgSubPageColorPart::ColourMarked(bool erase)
{
    if (const unsigned refusal = ColourMarkedTrianglesOfPlatform(erase))
        AfxMessageBox(LoadResourceText(refusal).c_str(), MB_OK | MB_ICONINFORMATION);
}

CDlgSubPageColorPart::CDlgSubPageColorPart(unsigned dialogTemplate, CWnd& container)
    : ToolSubPage(dialogTemplate, container)
{
    CDlgPaintPart::LoadPaintColour();
}

BOOL CDlgSubPageColorPart::OnInitDialog()
{
    ToolSubPage::OnInitDialog();
    ShowColour();
    return TRUE;
}

// A COLORREF holds red in its lowest byte, so 0x00102030 is shown as "48, 32, 16".
void CDlgSubPageColorPart::ShowColour()
{
    const COLORREF colour = CDlgPaintPart::PaintColour();
    wchar_t text[48];
    std::swprintf(text, 48, L"%u, %u, %u", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
        unsigned((colour >> 16) & 0xFF));
    SetDlgItemText(kColourSwatchText, text);
}

void CDlgSubPageColorPart::OnEnter()
{
    if (CWnd* container = GetParent())
        if (CWnd* apply = container->GetDlgItem(kContainerApplyId)) {
            // Pages that need Apply show it again through ShowApply.
            apply->ShowWindow(SW_HIDE);
            apply->EnableWindow(FALSE);
        }
    ShowColour();
    MMouseMarkTriangle::SetPaintColourTaker(this);
}

// The mouse modes end first, then the marks are removed. The taker is cleared here and again in
// Close, so that no pointer to this page stays behind once it is gone.
void CDlgSubPageColorPart::OnLeave()
{
    if (MMouseManager* mouse = Mouse())
        mouse->PopAllModes();
    SendMainWindowCommand(kUnmarkCommand);
    MMouseMarkTriangle::SetPaintColourTaker(nullptr);
}

void CDlgSubPageColorPart::Close()
{
    MMouseMarkTriangle::SetPaintColourTaker(nullptr);
    ToolSubPage::Close();
}

// The mask clears the top byte, which is zero in a plain RGB COLORREF. The colour is stored even
// when `own` is false; the brush then erases until a colour is chosen or painting starts.
void CDlgSubPageColorPart::TakePaintColour(uint32_t colour, bool own)
{
    CDlgPaintPart::PaintColour() = COLORREF(colour & 0x00FFFFFFu);
    CDlgPaintPart::Erasing() = !own;
    if (m_hWnd)
        ShowColour();
}

// Running modes are ended first, and the sub-mode is set before activation so that the marking
// mode starts as a brush.
void CDlgSubPageColorPart::StartBrush()
{
    MMouseManager* mouse = Mouse();
    if (!mouse)
        return;
    mouse->PopAllModes();
    if (MMOUSE* marking = mouse->FindMode(CDlgPaintPart::kMarkingMode))
        marking->SetSubMode(CDlgPaintPart::kBrushSubMode);
    mouse->ActivateMode(CDlgPaintPart::kMarkingMode);
}

BOOL CDlgSubPageColorPart::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return ToolSubPage::OnCommand(wParam, lParam);
    const int control = LOWORD(wParam);
    switch (control) {
    case kColourChooseButton: {
        CColorDialog dialog(CDlgPaintPart::PaintColour(), CC_RGBINIT | CC_ANYCOLOR | CC_FULLOPEN, this);
        if (dialog.DoModal() == IDOK) {
            CDlgPaintPart::PaintColour() = dialog.GetColor();
            // Choosing a colour means painting, so erasing ends. A cancelled dialog leaves both
            // values alone.
            CDlgPaintPart::Erasing() = false;
            ShowColour();
        }
        return TRUE;
    }
    case kColourPaintMarked:
        ColourMarked(false);
        return TRUE;
    case kColourRemove:
        ColourMarked(true);
        return TRUE;
    case kColourPaintTool:
        StartBrush();
        return TRUE;
    default:
        break;
    }
    // Button and command share an index: the second button sends the second command.
    for (int k = 0; k < 5; ++k)
        if (control == kColourMarkButtons[k]) {
            SendMainWindowCommand(kColourMarkCommands[k]);
            return TRUE;
        }
    return ToolSubPage::OnCommand(wParam, lParam);
}

} // namespace Corvan::Editions
