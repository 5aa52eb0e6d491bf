/*
 * Drives the label window from stored settings to an undoable step on the selected parts. The
 * controls and the document's label data are filled from the settings; after that an edit of text,
 * height, font, mirroring or DXF input changes the outline at once, while depth, direction and the
 * separate-part choice are read only when the step runs. Both pages pass their notifications to
 * one handler of the window. Start has to load the settings before it selects a page, because
 * selecting builds the first outline from the controls. Finish empties the label data and destroys
 * the window, which then deletes itself.
 */
#include "tools/modification/marking/LabelDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "common/MColor.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/LabelData.h"
#include "guicontrols/drawing/FontStyleWords.h"
#include "guicontrols/drawing/MLogFont.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "tools/modification/marking/Label.h"
#include "tools/modification/ToolSupport.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/tooling/DrawingModes.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// Set by Start only after Create has succeeded and cleared in PostNcDestroy, so a non-null value
// means a window that exists.
CDlgLabelTool* g_instance = nullptr;

// Counted in wchar_t units: RebuildText passes on the first 254 of a 300-unit line and drops the
// rest without a message.
constexpr size_t kLongestLine = 254;

// Null when there is no application and also when its manager is of another type, so callers have
// to test the result.
MMouseManager* Mouse()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? dynamic_cast<MMouseManager*>(application->GetMouseManager()) : nullptr;
}

void LeaveLabelMode()
{
    // Without the test for the label mode, closing the window could pop a mode that has nothing to
    // do with the label.
    if (MMouseManager* mouse = Mouse(); mouse && mouse->IsModeActive(CDlgLabelTool::kLabelMode))
        mouse->PopMode(true);
}

std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(static_cast<const wchar_t*>(text));
}

// Internal units in one unit as the fields show it: divide by it to show a length, multiply by it
// to read one back.
double UserUnits() { return StdBase::MInternalUnits::GetUserUnits(); }
const wchar_t* UnitName() { return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? L"inch" : L"mm"; }

// The font's size in whole points on a 96-dpi screen.
int FontPoints(const LOGFONTW& font) { return int(std::lround(std::fabs(double(font.lfHeight)) * 72.0 / 96.0)); }

// Internal units of a size in points: S * 254000 / 72 in integers.
int64_t PointsToInternal(int points) { return int64_t(points) * 254000 / 72; }

// lfHeight is negative for a character height, hence its magnitude is used: -16 gives 16 * 72 / 96
// = 12, so Arial reads "Arial, 12" before the style words.
std::wstring FontDescription(const LOGFONTW& font)
{
    return hvn::win::FormatW(L"%s, %d", font.lfFaceName, FontPoints(font)) + FontStyleWords(font);
}

// Tells only whether the text is a number. Callers that need a positive or finite value test that
// themselves.
bool ReadNumber(const CWnd& page, UINT id, double& value)
{
    CString text;
    page.GetDlgItemText(int(id), text);
    return WideStringToDouble(std::wstring(static_cast<const wchar_t*>(text)), value);
}

// Every lone line feed as a carriage return and line feed, as the text edit shows lines.
std::wstring WithCrLf(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A pair that is already complete stays as it is: "a\nb\r\nc" becomes "a\r\nb\r\nc". The
        // test for i == 0 comes first so that a leading line feed does not read before the text.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            out += L'\r';
        out += text[i];
    }
    return out;
}

} // namespace

BOOL CDlgLabelToolPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The id alone is enough to tell the control: the two pages share only the reset and place
    // buttons, which act the same on both.
    m_owner.OnPageCommand(LOWORD(wParam), HIWORD(wParam));
    return CGradientTabDialog::OnCommand(wParam, lParam);
}

// Enter and Escape pressed in a page arrive here. Sent on as the window's own commands, they apply
// or close the whole tool and not just the embedded page.
void CDlgLabelToolPage::OnOK() { m_owner.SendMessage(WM_COMMAND, IDOK, 0); }
void CDlgLabelToolPage::OnCancel() { m_owner.SendMessage(WM_COMMAND, IDCANCEL, 0); }

BEGIN_MESSAGE_MAP(CDlgLabelTool, CDialogCorvan)
    ON_NOTIFY(TCN_SELCHANGE, CDlgLabelTool::kTabs, OnTabChanged)
END_MESSAGE_MAP()

CDlgLabelTool* CDlgLabelTool::Instance() { return g_instance; }

// With the window already open, the same one is used again: the label data is cleared and the
// controls are refilled from the settings, so edits that were not saved are lost.
CDlgLabelTool* CDlgLabelTool::Start(CWnd* parent)
{
    const std::vector<CorvanCore::Part*> parts = ModificationTools::SelectedParts();
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (parts.empty() || !document)
        return nullptr;
    uint64_t marked = 0;
    bool badEdges = false;
    for (CorvanCore::Part* part : parts) {
        if (CorvanCore::StlMarking* marking = part->GetMarking())
            marked += marking->CountMarkedTriangles();
        badEdges = badEdges || Operations::GetPartBadEdgeCountWithSubParts(part) > 0;
    }
    // Only a notice, the tool opens all the same: without marks the parts' whole surface counts as
    // the label's face.
    if (marked == 0)
        AfxMessageBox(Text(kNoMarks).c_str(), MB_OK);
    // Yes is the answer that stops here; No goes on with the bad edges.
    if (badEdges && AfxMessageBox(Text(kBadEdges).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
        return nullptr;
    if (!g_instance) {
        auto* dialog = new CDlgLabelTool(document->GetLabelData(), parent);
        if (!dialog->Create(kTemplate, parent)) {
            delete dialog;
            return nullptr;
        }
        g_instance = dialog;
    }
    CDlgLabelTool& tool = *g_instance;
    MLabelData& label = tool.Label();
    label.Clear();
    // While the window is open the preview shows in red where the label leaves its face.
    label.faceTest = [](const MMTransformMatrix& view, const std::vector<std::array<double, 2>>& pixels,
                        std::vector<uint8_t>& over) {
        // The selection is asked for at each call, so the test follows parts selected or
        // deselected later. Nothing is captured, so the function holds no pointer to the window.
        over = LabelPointsOverFace(view, ModificationTools::SelectedParts(), pixels);
    };
    // The label data belongs to the document and still holds the placement of an earlier use. It
    // is reset before SelectPage builds the outline and redraws the views.
    label.framed = false;
    label.centreOnView = true;
    label.offsetX = label.offsetY = 0;
    label.placementDistance = label.placementPlane = 0;
    // Must precede SelectPage: it sets m_page and fills the fields from which the outline is
    // built.
    tool.LoadSettings();
    tool.SelectPage(tool.m_page);
    tool.ShowWindow(SW_SHOW);
    if (CWnd* depth = tool.GetDlgItem(int(kDepth)))
        depth->SetFocus();
    return g_instance;
}

CDlgLabelTool::CDlgLabelTool(MLabelData& label, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_label(&label), m_textPage(*this, kTextTemplate), m_dxfPage(*this, kDxfTemplate)
{
}

BOOL CDlgLabelTool::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // Attached before the pages are embedded, since EmbedTabPage is given this control.
    m_tabs.SubclassDlgItem(int(kTabs), this);
    // The indices 0 and 1 are also the values of m_page, of the label's mode and of the stored
    // "cur_tab"; swapping the pages would change what stored settings mean.
    EmbedTabPage(*this, m_tabs, m_textPage, kTextTemplate, 0);
    EmbedTabPage(*this, m_tabs, m_dxfPage, kDxfTemplate, 1);
    // The tab control spans the pages' area: the pages lie above it, or it takes their
    // clicks.
    ::SetWindowPos(m_tabs.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Red lasts only until LoadSettings sets the stored colour.
    m_colourButton.Attach(kColourButton, this, RGB(255, 0, 0));
    m_textPage.ShowWindow(SW_SHOW);
    m_dxfPage.ShowWindow(SW_HIDE);
    SetDlgItemText(int(kDepthUnit), UnitName());
    m_textPage.SetDlgItemText(int(kHeightUnit), UnitName());
    return TRUE;
}

// The last call the window gets. The object was made with new in Start and is freed here, so no
// member may be touched once DestroyWindow has returned.
void CDlgLabelTool::PostNcDestroy()
{
    if (g_instance == this)
        g_instance = nullptr;
    delete this;
}

void CDlgLabelTool::LoadSettings()
{
    // Any stored value other than 1 falls back to the text page, so m_page is 0 or 1 whatever the
    // settings hold. The direction below is treated the same way.
    m_page = PreferenceValue<int32_t>(kChapter, L"cur_tab", 0) == 1 ? 1 : 0;
    MLabelData& label = *m_label;
    label.isColor = PreferenceValue<bool>(kChapter, L"is_color", false);
    const MColor c = PreferenceValue<MColor>(kChapter, L"color", MColor(1, 0, 0, 1));
    // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.2 is held at 255. NaN and
    // infinity become 0 before the conversion to int, which is undefined for them.
    auto byte = [](float v) { return std::isfinite(v) ? std::clamp(int(v * 255.0f + 0.5f), 0, 255) : 0; };
    label.color = RGB(byte(c.red), byte(c.green), byte(c.blue));
    if (m_colourButton.m_hWnd)
        m_colourButton.SetColor(label.color);
    // At least 1, the same lower limit RunOperation sets. At 254000 internal units to the inch,
    // the default 5000 is half a millimetre.
    label.depth = std::max(1, PreferenceValue<int32_t>(kChapter, L"depth", 5000));
    label.direction = PreferenceValue<int32_t>(kChapter, L"direction", 0) == 1 ? 1 : 0;
    label.isSeparateStl = PreferenceValue<bool>(kChapter, L"is_separate_stl", false);
    // A font is taken only once one was stored: the label's own default stays otherwise.
    if (const auto* font = PreferenceSimple<MFontMillimeters>(kChapter, L"font");
        font && font->GetValue().GetLogFont().lfFaceName[0] != 0)
        label.font = font->GetValue().GetLogFont();
    const std::wstring text = PreferenceValue<std::wstring>(kChapter, L"text", L"");
    label.SetText(text);
    SetDlgItemText(int(kDepth), hvn::win::FormatW(L"%.4f", label.depth / UserUnits()).c_str());
    CheckRadioButton(int(kDirection), int(kDirectionEngrave), int(label.direction == 1 ? kDirectionEngrave : kDirection));
    CheckDlgButton(int(kMirror), PreferenceValue<bool>(kChapter, L"is_mirror", false) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kColour), label.isColor ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kSeparate), label.isSeparateStl ? BST_CHECKED : BST_UNCHECKED);
    m_textPage.SetDlgItemText(int(kText), WithCrLf(text).c_str());
    m_textPage.CheckDlgButton(int(kRemember),
                              PreferenceValue<bool>(kChapter, L"remember_last_value", false) ? BST_CHECKED : BST_UNCHECKED);
    m_textPage.CheckDlgButton(int(kAutoNames),
                              PreferenceValue<bool>(kChapter, L"auto_part_name", false) ? BST_CHECKED : BST_UNCHECKED);
    m_dxfPage.SetDlgItemText(int(kPath), PreferenceValue<std::wstring>(kChapter, L"dxf_file", L"").c_str());
    m_dxfPage.SetDlgItemText(int(kScale),
                             hvn::win::FormatW(L"%g", double(PreferenceValue<float>(kChapter, L"scale", 100.0f))).c_str());
    // The text height follows the font's size.
    const int points = FontPoints(label.font);
    // PointsToInternal drops the fraction: 12 points are 3048000 / 72 = 42333 internal units. The
    // height field below shows the same length in user units, and RebuildText converts it back.
    label.textHeight = float(double(PointsToInternal(points)) / StdBase::MInternalUnits::Get());
    m_textPage.SetDlgItemText(int(kHeight),
                              hvn::win::FormatW(L"%.4f", double(PointsToInternal(points)) / UserUnits()).c_str());
    m_textPage.SetDlgItemText(int(kFontText), FontDescription(label.font).c_str());
    // Remembering the text and filling in part names exclude each other, so a tick in one disables
    // the other.
    const bool remember = m_textPage.IsDlgButtonChecked(int(kRemember)) == BST_CHECKED;
    EnableDialogControl(m_textPage, kAutoNames, !remember);
    // Acts as if the box had been clicked, to set the dependent controls. With the box ticked it
    // also replaces the stored text, just loaded, by the names of the selected parts.
    OnPageCommand(kAutoNames, BN_CLICKED);
}

// Depth, direction, font and the separate-part choice come from the label data, the rest from the
// controls. A depth that RunOperation turned down is therefore not stored; the last accepted one
// is.
void CDlgLabelTool::SaveSettings()
{
    const MLabelData& label = *m_label;
    SetPreferenceValue<int32_t>(kChapter, L"cur_tab", m_page);
    SetPreferenceValue<bool>(kChapter, L"is_color", IsDlgButtonChecked(int(kColour)) == BST_CHECKED);
    SetPreferenceValue<MColor>(kChapter, L"color",
                               MColor(GetRValue(label.color) / 255.0f, GetGValue(label.color) / 255.0f,
                                      GetBValue(label.color) / 255.0f, -1.0f));
    MFontMillimeters font;
    font.SetLogFont(label.font);
    font.SetSize(label.textHeight);
    SetPreferenceValue<MFontMillimeters>(kChapter, L"font", font);
    SetPreferenceValue<int32_t>(kChapter, L"depth", label.depth);
    SetPreferenceValue<int32_t>(kChapter, L"direction", label.direction);
    SetPreferenceValue<bool>(kChapter, L"is_separate_stl", label.isSeparateStl);
    SetPreferenceValue<bool>(kChapter, L"is_mirror", IsDlgButtonChecked(int(kMirror)) == BST_CHECKED);
    // After a successful step from the text page without the remember tick, RunOperation has
    // already emptied this field, so an empty text is stored.
    SetPreferenceValue<std::wstring>(kChapter, L"text", PageText(kText));
    SetPreferenceValue<bool>(kChapter, L"remember_last_value", m_textPage.IsDlgButtonChecked(int(kRemember)) == BST_CHECKED);
    SetPreferenceValue<bool>(kChapter, L"auto_part_name", m_textPage.IsDlgButtonChecked(int(kAutoNames)) == BST_CHECKED);
    CString path;
    m_dxfPage.GetDlgItemText(int(kPath), path);
    SetPreferenceValue<std::wstring>(kChapter, L"dxf_file", std::wstring(static_cast<const wchar_t*>(path)));
    double scale = 100.0;
    // A scale that cannot be read leaves the stored one as it was.
    if (ReadNumber(m_dxfPage, kScale, scale))
        SetPreferenceValue<float>(kChapter, L"scale", float(scale));
}

// Every id except the path and the scale is looked up on the text page; a further DXF field has to
// be added to the test below.
std::wstring CDlgLabelTool::PageText(UINT id) const
{
    CString text;
    (id == kPath || id == kScale ? m_dxfPage : m_textPage).GetDlgItemText(int(id), text);
    return std::wstring(static_cast<const wchar_t*>(text));
}

void CDlgLabelTool::SelectPage(int page)
{
    m_page = page == 1 ? 1 : 0;
    // SetCurSel sends no TCN_SELCHANGE, so this does not lead back into OnTabChanged.
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != m_page)
        m_tabs.SetCurSel(m_page);
    // Set before the outline is built: LoadDxf sets the mode itself, RebuildText does not.
    m_label->mode = m_page;
    if (m_page == 1) {
        // Back on the text page, RebuildText takes the height from its field again.
        m_label->textHeight = 10.0f;
        // Quiet, so that merely turning to this page with no path or an unreadable file raises no
        // message.
        LoadDxf(true);
    } else {
        RebuildText();
    }
    m_textPage.ShowWindow(m_page == 0 ? SW_SHOW : SW_HIDE);
    m_dxfPage.ShowWindow(m_page == 1 ? SW_SHOW : SW_HIDE);
}

void CDlgLabelTool::OnTabChanged(NMHDR*, LRESULT* result)
{
    SelectPage(m_tabs.GetCurSel());
    if (result)
        *result = 0;
}

// Sets the buttons of both pages at once, so whichever of RebuildText and LoadDxf ran last
// decides. SelectPage runs one of them on every change of page, which keeps the buttons true to
// the page shown.
void CDlgLabelTool::EnablePlacing(bool on)
{
    for (CWnd* page : {static_cast<CWnd*>(&m_textPage), static_cast<CWnd*>(&m_dxfPage)}) {
        EnableDialogControl(*page, kResetPosition, on);
        EnableDialogControl(*page, kPlace, on);
    }
}

void CDlgLabelTool::RebuildText()
{
    MLabelData& label = *m_label;
    label.Clear();
    const std::wstring text = PageText(kText);
    size_t start = 0;
    // The <= lets a line feed at the end yield one more, empty line: "ab\r\n" gives "ab" and then,
    // with start equal to the size 4, an empty line. Start becomes 5 and the loop ends. An empty
    // text gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        label.AddLine(line.substr(0, kLongestLine));
        start = end + 1;
    }
    EnablePlacing(!label.Lines().empty());
    double height = 0;
    // Reached only for a positive number; while the field is empty or half typed, the last height
    // stays in force.
    if (ReadNumber(m_textPage, kHeight, height) && height > 0)
        label.textHeight = float(height * UserUnits() / StdBase::MInternalUnits::Get());
    bool pathFailed = false;
    if (!label.BuildOutline(true, IsDlgButtonChecked(int(kMirror)) == BST_CHECKED, nullptr, &pathFailed))
        AfxMessageBox(Text(kNoFont).c_str(), MB_OK | MB_ICONWARNING);
    else if (pathFailed)
        AfxMessageBox(Text(kPathNotEnded).c_str(), MB_OK | MB_ICONWARNING);
    CorvanCore::RedrawAllViews();
}

int CDlgLabelTool::LoadDxf(bool quiet)
{
    MLabelData& label = *m_label;
    const std::wstring path = PageText(kPath);
    label.mode = 1;
    // An empty path gets -2 without calling the reader, and falls under the general message below.
    const int code = path.empty() ? -2 : label.LoadDxf(path);
    m_dxfLoaded = code == 0;
    if (m_dxfLoaded) {
        // A freshly read outline has its full size, so the scale applied so far is 100 again.
        // ApplyScale below then brings it to the field's value: 50 scales by 50 / 100 = 0.5.
        m_lastScale = 100.0;
        // The file's outline comes in unmirrored, so a tick already set has to be applied again
        // after each load.
        if (IsDlgButtonChecked(int(kMirror)) == BST_CHECKED)
            label.MirrorOutline();
    } else if (!quiet) {
        std::wstring message = hvn::win::FormatW(Text(kDxfFailed).c_str(), path.c_str());
        if (code == -3)
            message = Text(kDxfEmpty);
        else if (code == -1)
            message = Text(kDxfDamaged);
        AfxMessageBox(message.c_str(), MB_OK | MB_ICONWARNING);
    }
    EnablePlacing(m_dxfLoaded);
    EnableDialogControl(m_dxfPage, kScale, m_dxfLoaded);
    EnableDialogControl(m_dxfPage, kApplyScale, m_dxfLoaded);
    // Also called after a failed load, where it scales nothing and only takes over the field's
    // value.
    ApplyScale();
    label.CenterOutline();
    CorvanCore::RedrawAllViews();
    return code;
}

void CDlgLabelTool::ApplyScale()
{
    double scale = 100.0;
    // Zero counts as 1 percent. A negative or infinite number falls back to the last scale, which
    // makes the factor below 1.
    if (!ReadNumber(m_dxfPage, kScale, scale) || !(scale > 0) || !std::isfinite(scale))
        scale = scale == 0 ? 1.0 : m_lastScale;
    // The outline already carries the last scale, so only the ratio is applied: going from 100 to
    // 50 scales by 0.5, then from 50 to 200 by 4, which leaves twice the original size.
    if (m_dxfLoaded && m_lastScale > 0)
        m_label->ScaleOutline(scale / m_lastScale);
    m_lastScale = scale;
    CorvanCore::RedrawAllViews();
}

void CDlgLabelTool::ChooseDxf()
{
    const std::wstring current = PageText(kPath);
    CFileDialog dialog(TRUE, nullptr, current.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, Text(kDxfFilter).c_str(),
                       this);
    if (dialog.DoModal() != IDOK)
        return;
    // Written to the field first, because LoadDxf takes the path from there.
    m_dxfPage.SetDlgItemText(int(kPath), dialog.GetPathName().GetString());
    m_dxfLoaded = false;
    LoadDxf(false);
}

void CDlgLabelTool::Place()
{
    MMouseManager* mouse = Mouse();
    if (!mouse)
        return;
    // The mode gets a pointer to the same label data the step reads, so a drag changes the
    // placement that Apply uses.
    if (auto* mode = dynamic_cast<MMouseLabel*>(mouse->ActivateMode(kLabelMode)))
        mode->SetLabel(m_label);
}

void CDlgLabelTool::ReplaceTextWithPartNames()
{
    std::wstring names;
    for (CorvanCore::Part* part : ModificationTools::SelectedParts())
        names += (names.empty() ? L"" : L" ") + part->GetName();
    m_textPage.SetDlgItemText(int(kText), names.c_str());
    // Called outright, since a multi-line edit sends no EN_CHANGE when its text is set by
    // WM_SETTEXT.
    RebuildText();
}

void CDlgLabelTool::OnPageCommand(UINT id, UINT code)
{
    if (code == EN_CHANGE && (id == kText || id == kHeight)) {
        // These fields can change while the DXF page is current, for instance when LoadSettings
        // fills them. RebuildText would then clear the label data in use.
        if (m_page == 0)
            RebuildText();
        return;
    }
    if (code != BN_CLICKED)
        return;
    switch (id) {
    case kResetPosition:
        m_label->CenterOutline();
        CorvanCore::RedrawAllViews();
        break;
    case kPlace:
        Place();
        break;
    case kLoad:
        ChooseDxf();
        break;
    case kApplyScale:
        ApplyScale();
        break;
    case kInsertNames:
        ReplaceTextWithPartNames();
        break;
    case kAutoNames: {
        const bool on = m_textPage.IsDlgButtonChecked(int(kAutoNames)) == BST_CHECKED;
        if (on)
            ReplaceTextWithPartNames();
        EnableDialogControl(m_textPage, kInsertNames, !on);
        EnableDialogControl(m_textPage, kRemember, !on);
        break;
    }
    case kRemember:
        EnableDialogControl(m_textPage, kAutoNames, m_textPage.IsDlgButtonChecked(int(kRemember)) != BST_CHECKED);
        break;
    case kFont: {
        CFontDialog dialog(&m_label->font, CF_SCREENFONTS | CF_EFFECTS | CF_TTONLY | CF_NOSCRIPTSEL, this);
        if (dialog.DoModal() != IDOK)
            break;
        dialog.GetCurrentFont(&m_label->font);
        // GetSize counts in tenths of a point: 120 means 12 points.
        const int points = dialog.GetSize() / 10;
        // The reverse of FontPoints: 12 points give 12 * 96 / 72 = 16, stored as -16. The height
        // is thus always on the 96-dpi scale, and the description below shows 12 again.
        m_label->font.lfHeight = -LONG(std::lround(points * 96.0 / 72.0));
        // Has to be set before RebuildText, which reads the text height from this field and not
        // from the font.
        m_textPage.SetDlgItemText(int(kHeight),
                                  hvn::win::FormatW(L"%.4f", double(PointsToInternal(points)) / UserUnits()).c_str());
        m_textPage.SetDlgItemText(int(kFontText), FontDescription(m_label->font).c_str());
        RebuildText();
        break;
    }
    default:
        break;
    }
}

BOOL CDlgLabelTool::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kApply) {
        // Apply stores the settings even when the step did not run; OK stores them only after it
        // did.
        RunOperation();
        SaveSettings();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kMirror) {
        // Text is built anew from the state of the box, while a loaded outline is mirrored in
        // place, so a second click turns it back.
        if (m_page == 0) {
            RebuildText();
        } else if (m_dxfLoaded) {
            m_label->MirrorOutline();
            CorvanCore::RedrawAllViews();
        }
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

// Reads depth, colour and the separate-part choice from the label data, so it is right only after
// RunOperation has taken them over from the controls.
std::wstring CDlgLabelTool::LogText() const
{
    std::wstring log = FormatValueWithUnitLine(L"Depth", m_label->depth / UserUnits(), UnitName());
    log += hvn::win::FormatW(L"[Direction] = %d\n", m_label->direction);
    log += hvn::win::FormatW(L"[Page] = %d\n", m_page);
    if (m_page == 0) {
        log += L"[Text] = " + PageText(kText) + L"\n";
        log += L"[Font] = " + FontDescription(m_label->font) + L"\n";
    } else {
        log += L"[File] = " + PageText(kPath) + L"\n";
        log += L"[Scale] = " + PageText(kScale) + L"\n";
    }
    log += FormatBoolLine(L"Mirror", IsDlgButtonChecked(int(kMirror)) == BST_CHECKED) + L"\n";
    log += FormatBoolLine(L"Colour", m_label->isColor) + L"\n";
    log += FormatBoolLine(L"Separate part", m_label->isSeparateStl);
    return log;
}

bool CDlgLabelTool::RunOperation()
{
    MLabelData& label = *m_label;
    double depth = 0;
    if (!ReadNumber(*this, kDepth, depth) || !(depth > 0)) {
        if (CWnd* edit = GetDlgItem(int(kDepth)))
            edit->SetFocus();
        return false;
    }
    const double internal = std::round(depth * UserUnits());
    // Whole internal units are kept. A depth that rounds to 0 is refused, as is NaN, for which the
    // negated comparison holds; the upper limit keeps the cast to int32_t in range.
    if (!(internal >= 1) || internal > double(INT32_MAX))
        return false;
    label.depth = int32_t(internal);
    label.direction = GetCheckedRadioButton(int(kDirection), int(kDirectionEngrave)) == int(kDirectionEngrave) ? 1 : 0;
    label.isColor = IsDlgButtonChecked(int(kColour)) == BST_CHECKED;
    if (m_colourButton.m_hWnd)
        label.color = m_colourButton.GetColor();
    label.isSeparateStl = IsDlgButtonChecked(int(kSeparate)) == BST_CHECKED;

    CorvanCore::DataSet* set = ModificationTools::ActiveDataSet();
    if (!set || !label.ActiveOutline().head)
        return false;
    const CorvanCore::ViewPoint& camera = set->GetViewPoint();
    LabelPlacement placement;
    camera.GetViewMatrix(placement.view);
    int32_t viewport[4];
    camera.GetViewportRect(viewport);
    // Worked out again for the camera as it is now, with the same view matrix the step receives.
    // The scale and origin copied below are valid only after this call.
    if (!label.UpdatePlacement(nullptr, label_outline::ViewMappingOf(placement.view, viewport)))
        return false;
    placement.scale = label.previewScale;
    placement.originX = label.originX;
    placement.originY = label.originY;

    // A label wider than its face is placed only when the person says so, having seen the
    // red part of its preview.
    if (LabelPointsBesideFace(label.ActiveOutline(), placement, ModificationTools::SelectedParts()) > 0) {
        // Redrawn before the question, so that the red part is on screen while the person decides.
        CorvanCore::RedrawAllViews();
        if (AfxMessageBox(Text(kBesideFace).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    auto operation = std::make_unique<OperationLabel>(label, placement, ModificationTools::SelectedParts());
    operation->GetParameters().logText = LogText();
    int failure = 0;
    operation->ReportFailureTo(&failure);
    // The log text and the failure pointer have to be set before this move, which leaves
    // `operation` null.
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    if (!ExecuteOperation(owned)) {
        // A contract that is not met has said so already; a failed or empty combination
        // would otherwise look like nothing happened.
        if (failure == OperationLabel::kBesideParts)
            AfxMessageBox(Text(kBesideParts).c_str(), MB_OK | MB_ICONWARNING);
        else if (failure != 0 && failure != MrtOperatorBoolean::kCancelled)
            AfxMessageBox(hvn::win::FormatW(Text(kApplyFailed).c_str(), failure).c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Runs only after a successful step, so a text whose step failed stays in the field for
    // another try.
    if (m_textPage.IsDlgButtonChecked(int(kRemember)) != BST_CHECKED && m_page == 0) {
        m_textPage.SetDlgItemText(int(kText), L"");
        RebuildText();
    }
    CorvanCore::PostDocumentNotification(CorvanCore::DocPartsChanged, nullptr);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    CorvanCore::RedrawAllViews();
    return true;
}

void CDlgLabelTool::Finish(bool keepText)
{
    // Done before Clear, so that an outline rebuilt in answer to the change does not stay behind.
    if (!keepText)
        m_textPage.SetDlgItemText(int(kText), L"");
    m_label->Clear();
    // The label data outlives the window, and the red marking applies only while the window is
    // open.
    m_label->faceTest = nullptr;
    LeaveLabelMode();
    CorvanCore::RedrawAllViews();
    // The main window takes the keyboard back; the pressed button's capture goes with it.
    ::ReleaseCapture();
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd && main != this)
        main->SetActiveWindow();
    // Must stay last: it leads to PostNcDestroy, which deletes this object.
    DestroyWindow();
}

void CDlgLabelTool::OnOK()
{
    // A step that did not run leaves the window open with its values, so they can be corrected.
    if (!RunOperation())
        return;
    SaveSettings();
    Finish(true);
}

// Stores no settings and undoes nothing: steps already run with Apply remain.
void CDlgLabelTool::OnCancel() { Finish(false); }
