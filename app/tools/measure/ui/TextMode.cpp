/*
 * Runs the mouse mode that places annotation texts, and the editor for texts already placed. Click
 * is a small state machine: an attached text first picks a point and shows a preview that OnMove
 * drags along, and the next click goes to Finish; a free text goes to Finish directly. Finish asks
 * the dialog, then puts a copy of the anchor and the text item into the data set inside one
 * undoable scope. The mode's own preview and features stay separate from what the data set holds.
 * Both Finish and the editor go through DialogRunner, and both show the result only after the
 * scope has closed.
 */
#include "measure/ui/TextMode.h"

#include <cwchar>

#include "common/MColor.h"
#include "measure/Measurements.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/ui/AnnotationTextDialog.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace Measure {

namespace {

// Where a free text's anchor lies: out of every part's way.
constexpr double kFreeAnchor = -1000.0;
// The undo kind of a changed measurement.
constexpr int32_t kEditUndoKind = 151;
// The dialog's modes: no fixed-position choice, or the choice starting off.
constexpr int kFreeDialog = 0, kAttachedDialog = 2;

// An empty face name means that no font was chosen, and the default annotation font is used as it
// is.
MFontMillimeters TextFontOf(const CDlgAnnotationText& dialog)
{
    MFontMillimeters font = RPParametersAnnotations::Shared().GetDefaultFont();
    if (dialog.chosenFont.lfFaceName[0] != 0)
        font.SetLogFont(dialog.chosenFont);
    return font;
}

// Compares field by field instead of as raw memory, because characters behind the face name's
// terminator may differ between equal fonts. wcsncmp stops at the terminator, or after the 32
// characters the array holds.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::wcsncmp(a.lfFaceName, b.lfFaceName, 32) == 0;
}

} // namespace

MMouseMeasureAnnotationText::MMouseMeasureAnnotationText(CWnd* owner) : MMouseMeasureFeatures(owner, kCursor) {}

MMouseMeasureAnnotationText::~MMouseMeasureAnnotationText() = default;

bool& MMouseMeasureAnnotationText::Anchored()
{
    static bool anchored = true;
    return anchored;
}

std::function<int(CDlgAnnotationText&)>& MMouseMeasureAnnotationText::DialogRunner()
{
    // Empty by default; callers then fall back to DoModal.
    static std::function<int(CDlgAnnotationText&)> runner;
    return runner;
}

void MMouseMeasureAnnotationText::Reset()
{
    MMouseMeasureFeatures::Reset();
}

void MMouseMeasureAnnotationText::RebuildPreview(POINT at)
{
    // m_preview takes ownership at once; the raw pointer only serves the calls below.
    // m_features[0] must already be set, since the text is built on it.
    auto* item = new RPAnnotationText();
    m_preview.reset(item);
    MAnnotationText& text = item->CreateTextObject(m_features[0].get());
    // A blank stands in for the text, which is only asked for at the second click.
    item->SetText(L" ");
    text.showConnection = text.showArrow = true;
    // Shown while it follows the cursor, so that a person sees where the text goes.
    text.SetHandleState(2);
    DragLabel(at);
}

void MMouseMeasureAnnotationText::OnMove(UINT flags, POINT at)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!view)
        return;
    if (m_state == WAIT_LABEL)
        DragLabel(at);
    else if (Anchored())
        MoveHover(KIND_POINT, at, flags);
    view->RequestOverlayRedraw();
}

bool MMouseMeasureAnnotationText::Click(POINT at)
{
    // Tested before Anchored(), so changing that choice between the two clicks does not affect a
    // text whose point is already picked.
    if (m_state == WAIT_LABEL) {
        Finish(at, true);
        return false;
    }
    if (!Anchored()) {
        Finish(at, false);
        return false;
    }
    std::unique_ptr<IMeasurementFeature> picked = PickFeature(KIND_POINT, at, true);
    if (!picked)
        return false;
    // The new pick waits in a local variable while the old picks and features are cleared. It must
    // be in slot 0 before RebuildPreview reads it, and the state changes last, once there is a
    // preview to drag.
    ResetPicks();
    m_features = {};
    m_features[0] = std::move(picked);
    RebuildPreview(at);
    m_state = WAIT_LABEL;
    return false;
}

void MMouseMeasureAnnotationText::Finish(POINT at, bool anchored)
{
    CDlgAnnotationText dialog(anchored ? kAttachedDialog : kFreeDialog, false, GetOwner());
    const int answer = DialogRunner() ? DialogRunner()(dialog) : int(dialog.DoModal());
    // The data set is looked up after the dialog closes. A modal dialog runs its own message loop,
    // so the preview and the picked point are checked again too.
    CorvanCore::DataSet* set = DataSet();
    if (answer != IDOK || !set || (anchored && (!m_preview || !m_features[0]))) {
        Reset();
        // The mode is left only if it is still the active one; an attached text switches to the
        // selection mode, a free one pops the mode stack.
        if (MMouseManager* mouse = MMouseManager::GetInstance(); mouse && mouse->GetActiveMode() == this) {
            if (anchored)
                mouse->ActivateMode(kSelectionMode);
            else
                mouse->PopMode(true);
        }
        return;
    }
    CorvanCore::DataSetView* view = GetOwnerView();
    // Declared outside the scope: filled while the undo step is open, shown after it has ended.
    CorvanCore::MeasureInfo info;
    {
        CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
        CorvanCore::RegisterUndoableAction(kUndoKind, scope);
        RPAnnotationText* item = nullptr;
        const MPoint click(double(at.x), double(at.y), 0.0);
        // The anchor the data set holds: a copy of the picked point, or for a free text a
        // point out of the way.
        RPMeasurementPoint freeAnchor(MPoint(kFreeAnchor, kFreeAnchor, 0.0));
        // Both kinds of anchor are cloned, because freeAnchor lives on the stack and m_features[0]
        // belongs to the mode; neither may be referenced by the data set.
        IMeasurementFeature* source = anchored ? m_features[0].get() : &freeAnchor;
        auto* anchor = dynamic_cast<IMeasurementFeature*>(dynamic_cast<IMeasurementStub*>(source)->CloneFeature());
        anchor->pickedItem = source->pickedItem;
        ToolingModes::AddToDataSet(anchor, *set);
        if (anchored) {
            item = static_cast<RPAnnotationText*>(m_preview->Clone());
            // The cloned preview is pointed at the data set's anchor, and its feature list is
            // rebuilt to hold just that one.
            item->GetText()->SetStubs(dynamic_cast<IMeasurementPoint*>(anchor), nullptr);
            item->features = {};
            item->features[0] = anchor;
        } else {
            item = new RPAnnotationText();
            item->CreateTextObject(anchor);
        }
        MAnnotationText& text = *item->GetText();
        // The preview's handle state 2 must not remain on the finished text.
        text.SetHandleState(MAnnotation::kNoHandle);
        ToolingModes::AddMeasurement(item, *set);
        item->SetText(dialog.text);
        item->SetOwnFont(TextFontOf(dialog));
        text.textColor = dialog.colour;
        text.showConnection = text.showArrow = anchored;
        // A fixed text is pinned to the clicked window point, in pixels with z = 0. A free text is
        // fixed whatever the dialog says, as its anchor is only a placeholder.
        if (!anchored || dialog.fixedPosition)
            item->SetFixedPoint(&click);
        else
            text.hideNearConnection = true;
        if (anchored && view) {
            const RPCoordinateSystem system(view->GetViewPoint());
            text.DragLabel(click.x, click.y, system, nullptr);
        }
        item->FillMeasureInfo(info);
        scope.End(true);
    }
    if (const ToolingModes::Services& services = ToolingModes::GetServices(); services.showMeasurement)
        services.showMeasurement(info);
    // After OK the mode is not switched, so the next click starts another text.
    Reset();
    ToolingModes::RefreshOverlays();
}

bool EditAnnotationTextProperties(RPAnnotationText& item, CWnd* owner)
{
    MAnnotationText* text = item.GetText();
    if (!text)
        return false;
    CDlgAnnotationText dialog(0, true, owner);
    dialog.text = text->GetLabelTemplate();
    dialog.colour = COLORREF(text->textColor);
    // Kept as the baseline that shows after the dialog whether the font was touched.
    const LOGFONTW shownFont = text->LabelFont().GetLogFont();
    dialog.chosenFont = shownFont;
    const int answer =
        MMouseMeasureAnnotationText::DialogRunner() ? MMouseMeasureAnnotationText::DialogRunner()(dialog)
                                                     : int(dialog.DoModal());
    const bool fontChanged = !SameFont(dialog.chosenFont, shownFont);
    // An empty text or an OK without any change ends here, before an undo step is opened.
    if (answer != IDOK || dialog.text.empty() ||
        (dialog.text == text->GetLabelTemplate() && uint32_t(dialog.colour) == text->textColor && !fontChanged))
        return false;
    CorvanCore::MeasureInfo info;
    {
        CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
        CorvanCore::RegisterUndoableAction(kEditUndoKind, scope);
        item.SetText(dialog.text);
        text->textColor = uint32_t(dialog.colour);
        // An unchanged font is left alone, so editing only the text or colour does not give the
        // item a font of its own.
        if (fontChanged) {
            // The face and style change; the size in millimetres stays the text's.
            MFontMillimeters font = text->LabelFont();
            font.SetLogFont(dialog.chosenFont);
            item.SetOwnFont(font);
        }
        item.FillMeasureInfo(info);
        scope.End(true);
    }
    if (const ToolingModes::Services& services = ToolingModes::GetServices(); services.showMeasurement)
        services.showMeasurement(info);
    ToolingModes::RefreshOverlays();
    return true;
}

void RegisterAnnotationTextMode(bool install)
{
    // With install false both registrations are overwritten by empty functions. The editor returns
    // false for a measurement that is not an annotation text.
    AnnotationPropertiesEditor() =
        install ? std::function<bool(RPMeasurement&, HWND)>([](RPMeasurement& measurement, HWND owner) {
            auto* text = dynamic_cast<RPAnnotationText*>(&measurement);
            return text && EditAnnotationTextProperties(*text, owner ? CWnd::FromHandle(owner) : nullptr);
        })
                : std::function<bool(RPMeasurement&, HWND)>();
    RegisterMouseMode(MMouseMeasureAnnotationText::kIndex,
                      install ? MouseModeMaker([](CWnd* owner) {
                          return std::make_unique<MMouseMeasureAnnotationText>(owner);
                      })
                              : MouseModeMaker());
}

} // namespace Measure
