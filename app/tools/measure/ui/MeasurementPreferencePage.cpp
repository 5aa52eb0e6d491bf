/*
 * Lets the user edit how measurements look and try the edits on samples before they count. The
 * page holds a working copy of the preference chapter, and the sample distance, angle and text
 * take their look from it. _UpdateControls copies the chapter into the working copy and on into
 * the controls, OnCommand writes single edits into the working copy and redraws, and _UpdateValues
 * reads the controls once more and copies the result to the chapter. The preview only borrows the
 * samples, which the page owns.
 */
#include "measure/ui/MeasurementPreferencePage.h"

#include "common/MColor.h"
#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/features/CoordinateSystem.h"
#include "platform/mfc/CommonDialogs.h"

namespace Measure {

namespace {

// Sample positions in internal units (1000 a pixel in the preview).
constexpr double kFirst[2] = {20000, 100000};
constexpr double kSecond[2] = {180000, 130000};
// The sample angle's leg ends, its corner and where its arc is dragged.
constexpr double kAngleFrom[2] = {50000, 150000};
constexpr double kAngleTo[2] = {20000, 250000};
constexpr double kAngleCorner[2] = {150000, 200000};
constexpr double kAngleArc[2] = {40000, 200000};
// The sample text's anchor (internal units) and its fixed place in preview pixels.
constexpr double kTextAnchor[2] = {4000, 300000};
constexpr double kTextPlace[2] = {130, 300};
constexpr UINT kSampleText = 34357;

const wchar_t kXyzTemplate[] = L"D = %v\nDx = %x\nDy = %y\nDz = %z";

// The display elements the page edits and resets; tolerances, annotations and templates
// are other pages'.
template <class F>
void ForEachDisplayElement(CPreferencesRPMeasurements& c, F f)
{
    // Needs a generic callable, because the elements hold different value types. CopyDisplay names
    // the same sixteen elements; one added here alone would be reset without reaching the working
    // copy or the controls.
    f(*c.drawFeatures), f(*c.textAligned), f(*c.extensionLines), f(*c.xyzDistances), f(*c.arrows);
    f(*c.colorMeasurement), f(*c.colorExtension), f(*c.colorText), f(*c.colorGrip), f(*c.colorFeatures);
    f(*c.arrowWidth), f(*c.arrowHeight), f(*c.font), f(*c.gripSize), f(*c.showLabel);
    f(*c.showAdvancedToleranceType);
}

// The display elements of one chapter copied into another.
void CopyDisplay(CPreferencesRPMeasurements& to, const CPreferencesRPMeasurements& from)
{
    // Values are copied one by one, so elements of the target not named here keep what they had.
    // Loading copies chapter to working copy, saving the other way.
    to.drawFeatures->SetValue(from.drawFeatures->GetValue());
    to.textAligned->SetValue(from.textAligned->GetValue());
    to.extensionLines->SetValue(from.extensionLines->GetValue());
    to.xyzDistances->SetValue(from.xyzDistances->GetValue());
    to.arrows->SetValue(from.arrows->GetValue());
    to.colorMeasurement->SetValue(from.colorMeasurement->GetValue());
    to.colorExtension->SetValue(from.colorExtension->GetValue());
    to.colorText->SetValue(from.colorText->GetValue());
    to.colorGrip->SetValue(from.colorGrip->GetValue());
    to.colorFeatures->SetValue(from.colorFeatures->GetValue());
    to.arrowWidth->SetValue(from.arrowWidth->GetValue());
    to.arrowHeight->SetValue(from.arrowHeight->GetValue());
    to.gripSize->SetValue(from.gripSize->GetValue());
    to.font->SetValue(from.font->GetValue());
    to.showLabel->SetValue(from.showLabel->GetValue());
    to.showAdvancedToleranceType->SetValue(from.showAdvancedToleranceType->GetValue());
}

MColor FromButton(const MButtonColor& button, MColor kept)
{
    ColorrefToColor(kept, button.GetColor());
    return kept;
}

} // namespace

// The background is filled before the samples are looked at, so a preview without any still paints
// as a white box.
void CStaticMeasurementView::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || !item->hDC)
        return;
    ::FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (!m_distance && !m_angle && !m_text)
        return;
    // A thousandth on the three axes turns internal units into pixels: the angle's corner at
    // 150000, 200000 comes out at pixel 150, 200.
    MMTransformMatrix scale;
    const double m[16] = {0.001, 0, 0, 0, 0, 0.001, 0, 0, 0, 0, 0.001, 0, 0, 0, 0, 1};
    scale.SetMatrix(m);
    const RPCoordinateSystem system(scale);
    // Asked at each paint, so a changed unit shows at the next redraw: four decimals for inches,
    // three otherwise. Rounding and precision get the same number, for the distance and the angle
    // only.
    const int32_t decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
    if (m_distance) {
        m_distance->SetRoundOff(decimals);
        m_distance->SetPrecision(decimals);
        m_distance->DrawDC(item->hDC, system, false);
    }
    if (m_angle) {
        m_angle->SetRoundOff(decimals);
        m_angle->SetPrecision(decimals);
        m_angle->DrawDC(item->hDC, system, false);
    }
    if (m_text)
        m_text->DrawDC(item->hDC, system, false);
}

// The order of the members in the class matters: m_working has to exist before m_parameters binds
// to it, and the points before the samples that receive their addresses. Destruction runs the
// other way, so the preview and the samples go before the points and parameters they refer to.
CPreferencesPageRPMeasurements::CPreferencesPageRPMeasurements()
    : CPreferencesPageRP(IDD),
      CPreferencesToCustomizeHelp(IDD),
      m_working(std::make_unique<CPreferencesRPMeasurements>()),
      m_parameters(*m_working),
      m_points{RPMeasurementPoint(MMPoint3d<double>(kFirst[0], kFirst[1], 0)),
               RPMeasurementPoint(MMPoint3d<double>(kSecond[0], kSecond[1], 0))},
      m_anglePoints{RPMeasurementPoint(MMPoint3d<double>(kAngleFrom[0], kAngleFrom[1], 0)),
                    RPMeasurementPoint(MMPoint3d<double>(kAngleTo[0], kAngleTo[1], 0)),
                    RPMeasurementPoint(MMPoint3d<double>(kAngleCorner[0], kAngleCorner[1], 0))},
      m_textAnchor(MMPoint3d<double>(kTextAnchor[0], kTextAnchor[1], 0)),
      m_textPlace(MMPoint3d<double>(kTextPlace[0], kTextPlace[1], 0))
{
    m_sampleText = std::make_unique<MAnnotationText>(&m_parameters, &m_textAnchor);
    m_sampleText->SetCoordinateSystem(&RPCoordinateSystem::World());
    m_sampleText->SetLabelTemplate(LoadResourceText(kSampleText));
    m_sampleText->SetFixedPoint(&m_textPlace);
    m_sampleText->showConnection = m_sampleText->showArrow = true;
    m_preview.SetSampleText(m_sampleText.get());
    m_sample = std::make_unique<MMeasurementDistancePointToPoint>(&m_points[0], &m_points[1], &m_parameters, true,
                                                                  true, true);
    m_sample->SetLabelName(L"Label");
    // Both calls use m_sample without a check, so they must come after it is created.
    UpdateTemplate();
    PlaceSample(true);
    m_preview.SetSampleDistance(m_sample.get());
    m_sampleAngle = std::make_unique<MMeasurementAngle3Points>(&m_anglePoints[0], &m_anglePoints[1], &m_anglePoints[2],
                                                               &m_parameters, true, true, true);
    m_sampleAngle->DragArc(kAngleArc[0], kAngleArc[1], RPCoordinateSystem::World());
    m_preview.SetSampleAngle(m_sampleAngle.get());
}

CPreferencesPageRPMeasurements::~CPreferencesPageRPMeasurements() = default;

BOOL CPreferencesPageRPMeasurements::OnInitDialog()
{
    CPreferencesPageRP::OnInitDialog();
    m_arrows.SubclassDlgItem(int(kArrows), this);
    // The names come from consecutive string ids, 36387 to 36390, and are added in that order
    // because the list position itself is stored as the arrow style.
    for (UINT i = 0; i < 4; ++i) {
        CString style;
        style.LoadString(kFirstArrowStyle + i);
        m_arrows.AddString(style);
    }
    // This order fixes what each index of m_colours means: 0 measurement, 1 extension lines, 2
    // grip, 3 features. _UpdateControls, _UpdateValues and OnCommand rely on it. The text colour
    // has no button; the font dialog sets it.
    const UINT colours[4] = {kColourMeasurement, kColourExtension, kColourGrip, kColourFeatures};
    for (int i = 0; i < 4; ++i)
        m_colours[i].Attach(colours[i], this, 0);
    CRect place(0, 0, 100, 60);
    // The placeholder only marks where the preview goes. Its screen rectangle is converted to the
    // page's client coordinates, as Create expects for a child window; without a placeholder a 100
    // by 60 box in the corner is used.
    if (CWnd* placeholder = GetDlgItem(int(kPlaceholder))) {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
        placeholder->ShowWindow(SW_HIDE);
    }
    m_preview.Create(L"", WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_OWNERDRAW, place, this, kPreview);
    Enable(kColourExtension, Checked(kExtensionLines));
    return TRUE;
}

bool CPreferencesPageRPMeasurements::Checked(UINT id) const { return IsDlgButtonChecked(int(id)) == BST_CHECKED; }
void CPreferencesPageRPMeasurements::Check(UINT id, bool on) { CheckDlgButton(int(id), on ? BST_CHECKED : BST_UNCHECKED); }
void CPreferencesPageRPMeasurements::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(int(id)))
        control->EnableWindow(on ? TRUE : FALSE);
}
// Text that is empty or not a number reads as 0, since no success flag is asked for; a minus sign
// is accepted.
int CPreferencesPageRPMeasurements::Number(UINT id) const { return int(GetDlgItemInt(int(id), nullptr, TRUE)); }

void CPreferencesPageRPMeasurements::PlaceSample(bool extensionLines)
{
    // The dimension line at y 50000 beside the points, or at 99999 right by the first one.
    const double y = extensionLines ? 50000 : 99999;
    // Each vector leads from its measured point to the dimension line. With extension lines the y
    // parts are -50000 and -80000, so both end at y 50000; without them they are -1 and -30001, so
    // the line runs at 99999, almost through the first point.
    m_sample->SetExtensionVectors(MPoint(0, y - kFirst[1], 0), MPoint(0, y - kSecond[1], 0));
}

void CPreferencesPageRPMeasurements::UpdateTemplate()
{
    const CPreferencesRPMeasurements& w = *m_working;
    // The label wins over everything else. The four-line text needs the X, Y and Z distances on
    // and aligned text off; otherwise the sample shows the plain value.
    if (w.showLabel->GetValue())
        m_sample->SetLabelTemplate(L"%l");
    else if (!w.xyzDistances->GetValue() || w.textAligned->GetValue())
        m_sample->SetLabelTemplate(L"%v");
    else
        m_sample->SetLabelTemplate(kXyzTemplate);
}

void CPreferencesPageRPMeasurements::Redraw()
{
    if (m_preview.m_hWnd)
        m_preview.Invalidate();
}

// Loading discards edits in the working copy that were not saved. Without a chapter or a window it
// does nothing and still reports success.
bool CPreferencesPageRPMeasurements::_UpdateControls()
{
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    if (!chapter || !m_hWnd)
        return true;
    // Filling the number fields sends EN_CHANGE back to OnCommand. The flag makes OnCommand ignore
    // these, so half-loaded controls neither write to the working copy nor redraw; one Redraw
    // follows at the end.
    m_loading = true;
    CopyDisplay(*m_working, *chapter);
    const CPreferencesRPMeasurements& w = *m_working;
    Check(kDrawFeatures, w.drawFeatures->GetValue());
    Check(kTextAligned, w.textAligned->GetValue());
    Check(kExtensionLines, w.extensionLines->GetValue());
    PlaceSample(w.extensionLines->GetValue());
    Check(kXyz, w.xyzDistances->GetValue());
    Check(kShowLabel, w.showLabel->GetValue());
    Check(kAdvancedType, w.showAdvancedToleranceType->GetValue());
    m_arrows.SetCurSel(w.arrows->GetValue());
    const MColor colours[4] = {w.colorMeasurement->GetValue(), w.colorExtension->GetValue(), w.colorGrip->GetValue(),
                               w.colorFeatures->GetValue()};
    for (int i = 0; i < 4; ++i)
        m_colours[i].SetColor(ColorToColorref(colours[i]));
    SetDlgItemInt(int(kArrowWidth), UINT(w.arrowWidth->GetValue()), TRUE);
    SetDlgItemInt(int(kArrowHeight), UINT(w.arrowHeight->GetValue()), TRUE);
    SetDlgItemInt(int(kGripSize), UINT(w.gripSize->GetValue()), TRUE);
    Enable(kXyz, !w.textAligned->GetValue());
    Enable(kColourExtension, w.extensionLines->GetValue());
    UpdateTemplate();
    m_loading = false;
    Redraw();
    return true;
}

// Reads the controls again because OnCommand does not cover them all: a click on the advanced
// tolerance type has no case there and reaches the working copy only here. Font and text colour
// are not read, since OnFont already put them in the working copy.
bool CPreferencesPageRPMeasurements::_UpdateValues()
{
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    if (!chapter || !m_hWnd)
        return true;
    CPreferencesRPMeasurements& w = *m_working;
    w.drawFeatures->SetValue(Checked(kDrawFeatures));
    w.extensionLines->SetValue(Checked(kExtensionLines));
    w.textAligned->SetValue(Checked(kTextAligned));
    w.xyzDistances->SetValue(Checked(kXyz));
    w.showLabel->SetValue(Checked(kShowLabel));
    w.showAdvancedToleranceType->SetValue(Checked(kAdvancedType));
    // No selection gives -1, which must not be stored as a style; the former value stays.
    if (m_arrows.GetCurSel() >= 0)
        w.arrows->SetValue(m_arrows.GetCurSel());
    w.colorMeasurement->SetValue(FromButton(m_colours[0], w.colorMeasurement->GetValue()));
    w.colorExtension->SetValue(FromButton(m_colours[1], w.colorExtension->GetValue()));
    w.colorGrip->SetValue(FromButton(m_colours[2], w.colorGrip->GetValue()));
    w.colorFeatures->SetValue(FromButton(m_colours[3], w.colorFeatures->GetValue()));
    w.arrowWidth->SetValue(Number(kArrowWidth));
    w.arrowHeight->SetValue(Number(kArrowHeight));
    w.gripSize->SetValue(Number(kGripSize));
    CopyDisplay(*chapter, w);
    return true;
}

void CPreferencesPageRPMeasurements::ResetToDefaults()
{
    // The reset goes to the chapter itself; _UpdateControls then brings the defaults into the
    // working copy, the controls and the preview.
    if (CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences())
        ForEachDisplayElement(*chapter, [](auto& element) { element.ResetToDefault(); });
    _UpdateControls();
}

// Aligned text and separate X, Y and Z distances exclude each other, so switching alignment on
// clears the distances box and its value and disables it. Switching it off enables the box again
// but does not restore its tick.
void CPreferencesPageRPMeasurements::OnTextAligned()
{
    const bool aligned = Checked(kTextAligned);
    m_working->textAligned->SetValue(aligned);
    if (aligned && Checked(kXyz)) {
        Check(kXyz, false);
        m_working->xyzDistances->SetValue(false);
    }
    Enable(kXyz, !aligned);
    UpdateTemplate();
}

// Checking one box clears the other along with its value; clearing a box leaves the other alone.
// Setting a check mark from code raises no BN_CLICKED, so the other element has to be written
// here.
void CPreferencesPageRPMeasurements::OnExclusive(UINT id, UINT other, CPreferencesElementSimpleRP<bool>& mine,
                                                 CPreferencesElementSimpleRP<bool>& theirs)
{
    if (Checked(id)) {
        Check(other, false);
        theirs.SetValue(false);
    }
    mine.SetValue(Checked(id));
    UpdateTemplate();
}

// The dialog starts from the working copy's font and text colour and on OK writes both back there;
// the chapter changes only with _UpdateValues. Cancelling leaves both as they were.
void CPreferencesPageRPMeasurements::OnFont()
{
    CPreferencesRPMeasurements& w = *m_working;
    MFontMillimeters font = w.font->GetValue();
    LOGFONTW logical = font.GetLogFont();
    CFontDialog dialog(&logical, CF_SCREENFONTS | CF_EFFECTS, this);
    dialog.m_cf.rgbColors = ColorToColorref(w.colorText->GetValue());
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetCurrentFont(&logical);
    font.SetLogFont(logical);
    w.font->SetValue(font);
    MColor text = w.colorText->GetValue();
    ColorrefToColor(text, dialog.GetColor());
    w.colorText->SetValue(text);
}

BOOL CPreferencesPageRPMeasurements::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Only notifications handled here cause a redraw; the base class gets the message in any case.
    if (!m_loading && m_working) {
        CPreferencesRPMeasurements& w = *m_working;
        bool handled = true;
        if (code == BN_CLICKED) {
            switch (id) {
            case kTextAligned: OnTextAligned(); break;
            case kXyz: OnExclusive(kXyz, kShowLabel, *w.xyzDistances, *w.showLabel); break;
            case kShowLabel: OnExclusive(kShowLabel, kXyz, *w.showLabel, *w.xyzDistances); break;
            case kDrawFeatures: w.drawFeatures->SetValue(Checked(kDrawFeatures)); break;
            case kExtensionLines:
                w.extensionLines->SetValue(Checked(kExtensionLines));
                Enable(kColourExtension, Checked(kExtensionLines));
                PlaceSample(Checked(kExtensionLines));
                break;
            case kColourMeasurement: w.colorMeasurement->SetValue(FromButton(m_colours[0], w.colorMeasurement->GetValue())); break;
            case kColourExtension: w.colorExtension->SetValue(FromButton(m_colours[1], w.colorExtension->GetValue())); break;
            case kColourGrip: w.colorGrip->SetValue(FromButton(m_colours[2], w.colorGrip->GetValue())); break;
            case kColourFeatures: w.colorFeatures->SetValue(FromButton(m_colours[3], w.colorFeatures->GetValue())); break;
            case kFont: OnFont(); break;
            default: handled = false;
            }
        } else if (code == CBN_SELCHANGE && id == kArrows) {
            w.arrows->SetValue(m_arrows.GetCurSel());
        } else if (code == EN_CHANGE && (id == kArrowWidth || id == kArrowHeight || id == kGripSize)) {
            (id == kArrowWidth ? w.arrowWidth : id == kArrowHeight ? w.arrowHeight : w.gripSize)->SetValue(Number(id));
        } else {
            handled = false;
        }
        if (handled)
            Redraw();
    }
    return CPreferencesPageRP::OnCommand(wParam, lParam);
}

IPreferencesPage* MakeMeasurementPreferencePage(UINT caption)
{
    // Each matching call allocates a new page and keeps no pointer to it.
    return caption == CPreferencesPageRPMeasurements::kCaption ? new CPreferencesPageRPMeasurements : nullptr;
}

} // namespace Measure
