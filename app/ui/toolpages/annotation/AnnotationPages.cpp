/*
 * Connects the controls of the two annotation pages with the active data set and the stored
 * preferences. The attachment page turns a chosen file into a measurement. The drawing page works
 * both ways: a changed selection loads the drawing's brush into the controls, and edits in the
 * controls go to the single selected drawing, if there is one, and to the preferences. Changes to
 * measurements are made between opening an undo scope and ending it, and the overlays are
 * refreshed afterwards.
 */
#include "ui/toolpages/annotation/AnnotationPages.h"

#include <cwchar>

#include "measure/Measurements.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/DlgOpenImage.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/tooling/ToolingServices.h"
#include "ui/toolpages/sections/SectionPageState.h"
#include "ui/toolpages/view/ToolPageView.h"

namespace {

bool IsDrawing(const Measure::RPMeasurement& m)
{
    using Kind = Measure::MeasurementKind;
    return m.kind == Kind::DrawingRectangle || m.kind == Kind::DrawingEllipse || m.kind == Kind::DrawingFreehand;
}

// A stored width below one pixel (a damaged preference or project file) shows as one, the
// width the drawing mode draws it with.
int32_t PenWidth(int32_t size)
{
    return size < 1 ? 1 : size;
}

// COLORREF keeps red in its lowest byte: 0x000080FF gives 1.0 red, about 0.5 green and no blue.
std::array<float, 3> ColourOf(COLORREF colour)
{
    return {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
            float((colour >> 16) & 0xFF) / 255.0f};
}

} // namespace

CToolPageAnnoGrouped::CToolPageAnnoGrouped(const std::wstring& name, UINT templateId)
    : CGroupedDockPropertyPage(name, templateId)
{
    SetHeight(kPageHeight);
}

BEGIN_MESSAGE_MAP(CToolPageAttachments, CDockToolPage)
ON_BN_CLICKED(CToolPageAttachments::kAttach, OnAttach)
END_MESSAGE_MAP()

CToolPageAttachments::CToolPageAttachments() : CToolPageAnnoGrouped(kToolSheetId, kTemplate) {}

BOOL CToolPageAttachments::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    if (CWnd* path = GetDlgItem(int(kPath)))
        path->EnableWindow(FALSE);
    return TRUE;
}

void CToolPageAttachments::OnAttach()
{
    CDlgOpenImage dialog(this, false);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    // The data set is looked up after the dialog has closed, so the file goes to the set that is
    // active then. Both early exits come before the undo scope opens, so they leave no undo step.
    CorvanCore::DataSet* set = SectionPage::ActiveDataSet();
    if (path.IsEmpty() || !set)
        return;
    SetDlgItemText(int(kPath), path);
    CorvanCore::UndoableActionScope action(kAttachAction);
    ToolingModes::AddMeasurement(Measure::MakeAttachment(0, 24, path.GetString()), *set);
    ToolingModes::RefreshOverlays();
    action.End(true);
}

BEGIN_MESSAGE_MAP(CToolPageDrawing, CDockToolPage)
ON_CONTROL(100, CToolPageDrawing::kShape, OnShapeChosen)
ON_CONTROL(101, CToolPageDrawing::kShape, OnShapeChosen)
ON_EN_CHANGE(CToolPageDrawing::kBrushSize, OnBrushSizeChanged)
ON_EN_KILLFOCUS(CToolPageDrawing::kBrushSize, OnBrushSizeLeft)
ON_BN_CLICKED(CToolPageDrawing::kColour, OnColourChosen)
ON_BN_CLICKED(CToolPageDrawing::kShowView, OnShowView)
END_MESSAGE_MAP()

CToolPageDrawing::CToolPageDrawing() : CToolPageAnnoGrouped(kToolSheetId, kTemplate) {}

BOOL CToolPageDrawing::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    m_brushSize = PenWidth(CorvanCore::GetPreference<int32_t>(kChapter, L"brush_size", 4));
    m_shape.INIT(this, kShape, 1, 2, false);
    m_shape.SET_IMAGE_LIST_PNG(L"POPUP::ANNOTATIONS", 16, 16);
    m_shapeMenu.SetImageList(L"POPUP::ANNOTATIONS", 16, 16, kShapeCount);
    m_shape.SetMenuEnhancer(&m_shapeMenu);
    for (int i = 0; i < kShapeCount; ++i) {
        CString text;
        text.LoadString(kShapeTexts[i]);
        // Commands 2, 3 and 4 stand for shapes 0, 1 and 2. OnShapeChosen subtracts kFirstShape
        // again, so the two places must change together.
        m_shape.ADD_ITEM(kFirstShape + i, i, i, text.GetString());
    }
    m_shape.SET_FIRST_ITEM();
    const MColor colour = CorvanCore::GetPreference<MColor>(kChapter, L"brush_color", MColor(1, 1, 0, 1));
    m_colour.Attach(kColour, this, ColorToColorref(colour));
    if (CWnd* hidden = GetDlgItem(int(kHidden)))
        hidden->ShowWindow(SW_HIDE);
    SetDlgItemInt(int(kBrushSize), UINT(m_brushSize), FALSE);
    OnUpdateCmdUI();
    return TRUE;
}

// Looked up anew on each call: the page keeps no pointer to the drawing between messages, so it
// does not depend on how long one lives.
Measure::RPMeasurement* CToolPageDrawing::SelectedDrawing()
{
    Measure::RPMeasurement* single = Measure::GetSingleSelectedMeasurement(SectionPage::ActiveDataSet());
    return single && IsDrawing(*single) ? single : nullptr;
}

void CToolPageDrawing::OnUpdateCmdUI()
{
    // The handle is tested first because GetDlgItem needs the page's window.
    if (CWnd* show = m_hWnd ? GetDlgItem(int(kShowView)) : nullptr)
        show->EnableWindow(SelectedDrawing() ? TRUE : FALSE);
}

// With no single drawing selected, the size and colour controls keep their values as the brush of
// the next drawing, and only the state of the view button is updated.
void CToolPageDrawing::ShowSelectedDrawing()
{
    if (!m_hWnd)
        return;
    if (Measure::RPMeasurement* drawing = SelectedDrawing()) {
        const std::array<float, 3>& c = drawing->brushColor;
        m_colour.SetColor(ColorToColorref(MColor(c[0], c[1], c[2], 1.0f)), true);
        m_brushSize = PenWidth(drawing->brushSize);
        SetDlgItemInt(int(kBrushSize), UINT(m_brushSize), FALSE);
    }
    OnUpdateCmdUI();
}

// Stores the field in m_brushSize and leaves that member unchanged when it returns false: an empty
// field, 0 and 3000000000, which is beyond int32_t, are refused.
bool CToolPageDrawing::ReadBrushSize()
{
    BOOL ok = FALSE;
    const UINT size = GetDlgItemInt(int(kBrushSize), &ok, FALSE);
    if (!ok || size == 0 || size > UINT(INT32_MAX))
        return false;
    m_brushSize = int32_t(size);
    return true;
}

void CToolPageDrawing::OnShapeChosen()
{
    m_shape.SET_CHECK(true);
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    // The modes' shapes follow the menu's order.
    const int shape = m_shape.GET_DATA() - kFirstShape;
    if (MMOUSE* mode = mouse->ActivateMode(kDrawingMode))
        mode->SetSubMode(shape);
}

// Without a selected drawing the field is not even read here. With one, ReadBrushSize must run
// before the comparison because it sets m_brushSize. Typing 12 into an empty field arrives as 1
// and then as 12, so the drawing takes both widths in turn.
void CToolPageDrawing::OnBrushSizeChanged()
{
    Measure::RPMeasurement* drawing = SelectedDrawing();
    // The page writes the selected drawing's own size here too: that changes nothing.
    if (!drawing || !ReadBrushSize() || drawing->brushSize == m_brushSize)
        return;
    CorvanCore::UndoableActionScope step(kChangedDrawingAction);
    drawing->brushSize = m_brushSize;
    step.End(true);
    ToolingModes::RefreshOverlays();
}

// The preference is written when the field loses the focus, so half-typed numbers are not stored.
// Text that is no valid size leaves the stored one as it was.
void CToolPageDrawing::OnBrushSizeLeft()
{
    if (!ReadBrushSize())
        return;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, L"brush_size", m_brushSize);
}

void CToolPageDrawing::OnColourChosen()
{
    const std::array<float, 3> colour = ColourOf(m_colour.GetColor());
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, L"brush_color", MColor(colour[0], colour[1], colour[2], 1.0f));
    // The preference above is written whether or not a drawing is selected. Choosing the colour
    // the drawing already has opens no undo step.
    if (Measure::RPMeasurement* drawing = SelectedDrawing(); drawing && drawing->brushColor != colour) {
        CorvanCore::UndoableActionScope step(kChangedDrawingAction);
        drawing->brushColor = colour;
        step.End(true);
    }
    ToolingModes::RefreshOverlays();
}

void CToolPageDrawing::OnShowView()
{
    Measure::RPMeasurement* drawing = SelectedDrawing();
    CorvanCore::DataSetView* view = CToolPageView::ActiveView();
    if (!drawing || !drawing->viewPoint || !view || !view->GetDataSet())
        return;
    // Only the view changes here; the drawing is just read, so no undo scope is opened.
    view->GetViewPoint() = *drawing->viewPoint;
    CorvanCore::RedrawAllViews();
}
