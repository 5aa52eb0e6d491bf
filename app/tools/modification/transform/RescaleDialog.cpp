/*
 * Runs the modal rescale dialog and turns its state into parameters for the rescale operation.
 * Four tab pages (factors, size changes, library, matching a length) edit one shared `values`
 * object; their commands are passed to OnPageCommand, which updates it and writes it back to the
 * pages. For a measured length the dialog can hand the main window back to the user, listen to the
 * database and take the next usable measurement through a posted message. RunRescaleDialog needs
 * the order SetSelection, DoModal, BuildParameters, as the extents must be known before the pages
 * are filled.
 */
#include "tools/modification/transform/RescaleDialog.h"

#include <algorithm>
#include <cmath>

#include "common/MUserUnit.h"
#include "measure/Measurements.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/drawing/MeasurementRadius.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "tools/modification/transform/RescaleLibrary.h"
#include "tools/modification/ToolSupport.h"
#include "ui/preferences/chapters/DialogSettings.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {
// Set once at start-up from the product.
bool g_japanesePictures = false;

// Indexed by axis and used for loading as well as saving, unlike the factor keys below, which are
// only written here.
const wchar_t* const kCentreKeys[3] = {L"center_x", L"center_y", L"center_z"};
const wchar_t* const kFactorKeys[3] = {L"scale_x", L"scale_y", L"scale_z"};

// Up to `decimals` places, trailing zeros removed.
std::wstring Shown(double value, int decimals)
{
    // With 4 places 2.5 prints as "2.5000" and ends as "2.5", and 3 goes through "3." to "3". The
    // test for a point protects whole numbers: 100 with 0 places must not lose its zeros. A tiny
    // negative such as -0.00001 ends as "-0", which the last line turns into "0".
    std::wstring text = hvn::win::FormatW(L"%.*f", decimals, value);
    if (text.find(L'.') != std::wstring::npos) {
        while (!text.empty() && text.back() == L'0')
            text.pop_back();
        if (!text.empty() && text.back() == L'.')
            text.pop_back();
    }
    return text == L"-0" ? L"0" : text;
}

// 25.4 when the user unit is the inch. Dividing millimetres by it gives user units.
double MillimetresPerUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

} // namespace

// Gives the length in internal units, or in `problem` the id of the message to show. A distance
// must have both ends on the same part, and that part must be in the selection. Measurements that
// are neither a point-to-point distance nor a radius set no length and end in the last test.
MeasuredLength LengthOfMeasurement(const Measure::RPMeasurement* measurement,
                                   const std::vector<CorvanCore::Part*>& selected)
{
    using Measure::MeasurementKind;
    MeasuredLength result;
    if (!measurement) {
        result.problem = kNoMeasuredLength;
    } else if (measurement->kind == MeasurementKind::DistancePointToPoint) {
        // Null when the end has no feature or was picked on something that is not a part; the test
        // below treats that like two different parts.
        const auto partOf = [&](int k) {
            const Measure::IMeasurementFeature* feature = measurement->features[size_t(k)];
            return feature ? dynamic_cast<CorvanCore::Part*>(feature->pickedItem.get()) : nullptr;
        };
        CorvanCore::Part* part = partOf(0);
        const Measure::MMeasurementDistance* distance = measurement->GetDistance();
        if (!part || part != partOf(1))
            result.problem = kMeasuredOnTwoParts;
        else if (std::find(selected.begin(), selected.end(), part) == selected.end())
            result.problem = kMeasuredOutsideSelection;
        else if (distance) {
            // The length in internal units (the drawing's own value is in its label's unit).
            double dx = 0, dy = 0, dz = 0;
            distance->GetComponents(result.length, dx, dy, dz);
        }
    } else if (Measure::IsRadiusKind(measurement->kind)) {
        auto* circle = static_cast<const Measure::RPMeasurementRadius*>(measurement);
        // Follows what the label shows: a radius of 5 shown as a diameter is matched as 10.
        if (const Measure::MMeasurementRadius* radius = circle->GetRadius())
            result.length = radius->GetRadius() * (radius->showAsDiameter ? 2.0 : 1.0);
    }
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // lengths.
    if (!result.problem && !(result.length > 0))
        result.problem = kNoMeasuredLength;
    return result;
}

// A single selected measurement wins, even one of an unsuitable kind, which LengthOfMeasurement
// then refuses with a message. Otherwise the last usable one in the item order is taken; null when
// there is none or no data set.
const Measure::RPMeasurement* MeasurementToMatch(const CorvanCore::DataSet* set)
{
    if (const Measure::RPMeasurement* selected = Measure::GetSingleSelectedMeasurement(set))
        return selected;
    const Measure::RPMeasurement* newest = nullptr;
    if (set)
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (auto* m = dynamic_cast<const Measure::RPMeasurement*>(item);
                m && (m->kind == Measure::MeasurementKind::DistancePointToPoint || Measure::IsRadiusKind(m->kind)))
                newest = m;
    return newest;
}

// Controls on a page notify the page and not the dialog around it, so each command is passed to
// the owner before the page's own handling.
BOOL CDlgRescalePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    m_owner.OnPageCommand(LOWORD(wParam), HIWORD(wParam));
    return CGradientTabDialog::OnCommand(wParam, lParam);
}

// Enter pressed in a page arrives here. The default handling would end the page alone, so the
// command goes to the dialog, whose OnOK makes the checks.
void CDlgRescalePage::OnOK()
{
    m_owner.SendMessage(WM_COMMAND, IDOK, 0);
}

void CDlgRescalePage::OnCancel()
{
    m_owner.SendMessage(WM_COMMAND, IDCANCEL, 0);
}

BEGIN_MESSAGE_MAP(CDlgRescale, CDialogCorvan)
    ON_NOTIFY(TCN_SELCHANGE, CDlgRescale::kTabs, OnTabChanged)
END_MESSAGE_MAP()

CDlgRescale::CDlgRescale(CWnd* parent) : CDialogCorvan(kTemplate, parent), DialogWithLog(this)
{
    // Created in the order of kPageTemplates, so the index in m_pages is the page number. The
    // windows follow in OnInitDialog.
    for (UINT page : kPageTemplates)
        m_pages.push_back(std::make_unique<CDlgRescalePage>(*this, page));
}

CDlgRescale::~CDlgRescale()
{
    EndPicking();
}

// Must run before the dialog is shown, because the size changes are computed from these extents.
void CDlgRescale::SetSelection(const std::vector<CorvanCore::Part*>& parts)
{
    values.selectedParts = int32_t(parts.size());
    m_parts = parts;
    m_box = CorvanCore::GetBoundingBoxOfParts(parts);
    // Internal units per user unit, so the extents are in the unit the user types: 50.8 mm reads
    // as 2 in inches. An empty box gives 0.
    const double factor = double(MUnit::GetIE()) * MillimetresPerUnit();
    for (int axis = 0; axis < 3; ++axis)
        values.extents[axis] = m_box.IsNonEmpty() ? (double(m_box[2 * axis + 1]) - m_box[2 * axis]) / factor : 0;
}

void CDlgRescale::LoadSettings()
{
    // The tab number is used as an index for pages and captions, so a stored value out of range
    // falls back to the first page.
    m_page = PreferenceValue<int32_t>(kChapter, L"tab", 0);
    if (m_page < 0 || m_page > kMatchPage)
        m_page = 0;
    values.uniform = PreferenceValue<bool>(kChapter, L"uniform_rescale", true);
    aroundOwnCentre = PreferenceValue<bool>(kChapter, L"rescale_around_own_center", true) ? 1 : 0;
    keepZ = PreferenceValue<bool>(kChapter, L"keep_original_z", true) ? 1 : 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (auto* value = PreferenceDual<float>(kChapter, kCentreKeys[axis]))
            centre[axis] = value->GetCurrent();
        // Every showing starts from 1.0 whatever was saved.
        values.factors[axis] = 1.0;
    }
}

void CDlgRescale::SaveSettings()
{
    SetPreferenceValue<int32_t>(kChapter, L"tab", m_page);
    SetPreferenceValue<bool>(kChapter, L"uniform_rescale", values.uniform);
    SetPreferenceValue<bool>(kChapter, L"rescale_around_own_center", aroundOwnCentre != 0);
    SetPreferenceValue<bool>(kChapter, L"keep_original_z", keepZ != 0);
    for (int axis = 0; axis < 3; ++axis) {
        SetPreferenceValue<float>(kChapter, kFactorKeys[axis], float(values.factors[axis]));
        if (auto* value = PreferenceDual<float>(kChapter, kCentreKeys[axis]))
            value->GetCurrent() = float(centre[axis]);
    }
}

BOOL CDlgRescale::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    LoadSettings();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : kCentreUnits)
        SetDlgItemText(int(id), unit);
    m_tabs.SubclassDlgItem(kTabs, this);
    for (int page = 0; page < 4; ++page) {
        CString caption;
        caption.LoadString(kPageCaptions[page]);
        m_tabs.InsertItem(page, caption);
    }
    // The page windows must exist before anything below writes to their controls. All stay hidden
    // until SelectPage shows one.
    for (int page = 0; page < 4; ++page) {
        EmbedTabPage(*this, m_tabs, Page(page), kPageTemplates[page]);
        Page(page).ShowWindow(SW_HIDE);
    }
    // The picture controls display the bitmap without owning it, so it is held in a member and not
    // in a local variable that would delete it on return.
    if (m_scaleBitmap.LoadBitmap(kScalePicture))
        for (int page : {kFactorPage, kSizePage})
            Page(page).SendDlgItemMessage(int(kScalePicture), STM_SETIMAGE, IMAGE_BITMAP,
                                          LPARAM(m_scaleBitmap.GetSafeHandle()));
    // Slot 0 holds the picture for no choice and slots 1 to 4 those for choices 0 to 3;
    // ShowMatchPicture uses the same shift by one.
    for (int axis = -1; axis < 4; ++axis)
        m_matchBitmaps[axis + 1].LoadBitmap(MatchPictureOf(axis, g_japanesePictures));
    for (UINT id : kChangeUnits)
        Page(kSizePage).SetDlgItemText(int(id), unit);
    Page(kMatchPage).SetDlgItemText(int(kMatchUnit), unit);
    FillLibrary();
    for (int axis = 0; axis < 3; ++axis)
        SetDlgItemText(int(kCentreEdits[axis]), Shown(centre[axis], 4).c_str());
    CheckDlgButton(int(kAroundOwnCentre), aroundOwnCentre ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kKeepZ), keepZ ? BST_CHECKED : BST_UNCHECKED);
    // The starting factors pass through EnterFactor, the same way as typed ones, before
    // WriteValues shows factors and changes together.
    for (int axis = 0; axis < 3; ++axis)
        values.EnterFactor(axis, values.factors[axis]);
    WriteValues();
    // Starts the matching page with no radio checked and no reference, which leaves its target
    // edit disabled.
    TakeMatchAxis(-1);
    SelectPage(m_page);
    // Must follow the setting of the check boxes above, because it reads aroundOwnCentre back from
    // its box.
    UpdateEnabling();
    return TRUE;
}

// The rows are added in library order, and ApplyLibraryEntry takes a row number as the index of
// the entry, so the list must not be sorted on its own.
void CDlgRescale::FillLibrary()
{
    HWND list = ::GetDlgItem(Page(kLibraryPage).m_hWnd, int(kLibraryList));
    if (!list)
        return;
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const RescaleFactorInfo& entry : ReadRescaleLibrary())
        ::SendMessageW(list, LB_ADDSTRING, 0, LPARAM(entry.name.c_str()));
}

// The library is read again at each use, so edits made in the manager count at once. An index out
// of range, including the -1 of an empty selection, changes nothing.
void CDlgRescale::ApplyLibraryEntry(int index)
{
    const std::vector<RescaleFactorInfo> entries = ReadRescaleLibrary();
    if (index < 0 || size_t(index) >= entries.size())
        return;
    const RescaleFactorInfo& entry = entries[size_t(index)];
    for (int axis = 0; axis < 3; ++axis)
        values.factors[axis] = entry.factors[axis];
    values.uniform = entry.uniform != 0;
    // The size change that belongs to each factor: 1.05 on an extent of 200 is a change of 10.
    for (int axis = 0; axis < 3; ++axis)
        values.changes[axis] = (values.factors[axis] - 1.0) * values.extents[axis];
    // A uniform entry applies its X factor to all three axes.
    values.SetUniform(values.uniform);
    // Passed on as renameText by BuildParameters.
    factorName = entry.name;
    WriteValues();
    UpdateEnabling();
}

void CDlgRescale::RunLibraryManager()
{
    HWND list = ::GetDlgItem(Page(kLibraryPage).m_hWnd, int(kLibraryList));
    const int before = list ? int(::SendMessageW(list, LB_GETCURSEL, 0, 0)) : -1;
    CString caption;
    caption.LoadString(kLibraryManagerCaption);
    CDlgUserDataManager2 manager(static_cast<LPCWSTR>(caption), this);
    manager.DoModal();
    FillLibrary();
    const int count = list ? int(::SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0;
    // With nothing left to choose, the factors return to 1 and the name is cleared, so that a
    // deleted entry has no further effect.
    if (count == 0) {
        for (int axis = 0; axis < 3; ++axis)
            values.EnterFactor(axis, 1.0);
        factorName.clear();
        WriteValues();
        UpdateEnabling();
        return;
    }
    // The selection is kept by position and not by name: row 4 of a list cut down to three entries
    // becomes row 2. With no earlier selection the first entry is taken.
    const int position = std::min(before < 0 ? 0 : before, count - 1);
    ::SendMessageW(list, LB_SETCURSEL, WPARAM(position), 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so the entry has to be applied
    // explicitly.
    ApplyLibraryEntry(position);
}

// `typing` is the edit the user is in. It is left alone, since rewriting it would turn a
// half-typed "1." into "1" and move the caret.
void CDlgRescale::WriteValues(UINT typing)
{
    // Setting the text of an edit sends EN_CHANGE at once. The flag makes OnPageCommand ignore
    // these, or rounded display text would be read back as typed values.
    m_updating = true;
    for (int axis = 0; axis < 3; ++axis) {
        if (kFactorEdits[axis] != typing)
            Page(kFactorPage).SetDlgItemText(int(kFactorEdits[axis]), Shown(values.factors[axis], 6).c_str());
        if (kChangeEdits[axis] != typing)
            Page(kSizePage).SetDlgItemText(int(kChangeEdits[axis]), Shown(values.changes[axis], 4).c_str());
        Page(kLibraryPage).SetDlgItemText(int(kLibraryFactors[axis]), Shown(values.factors[axis], 6).c_str());
    }
    for (int page : {kFactorPage, kSizePage})
        Page(page).CheckDlgButton(int(kUniform), values.uniform ? BST_CHECKED : BST_UNCHECKED);
    m_updating = false;
}

void CDlgRescale::UpdateEnabling()
{
    aroundOwnCentre = IsDlgButtonChecked(int(kAroundOwnCentre)) == BST_CHECKED ? 1 : 0;
    for (UINT id : kCentreEdits)
        EnableDialogControl(*this, id, !aroundOwnCentre);
    // Starts at axis 1: with uniform scaling the X factor stands for all three and its edit stays
    // open.
    for (int axis = 1; axis < 3; ++axis) {
        EnableDialogControl(Page(kFactorPage), kFactorLabels[axis], !values.uniform);
        EnableDialogControl(Page(kFactorPage), kFactorEdits[axis], !values.uniform);
    }
    // Size changes can be typed only for a single part, as the extents are those of the common box
    // of the selection.
    const bool one = values.selectedParts == 1;
    EnableDialogControl(Page(kSizePage), kSizeFrame, one);
    for (int axis = 0; axis < 3; ++axis)
        for (UINT id : {kChangeLabels[axis], kChangeEdits[axis], kChangeUnits[axis]})
            EnableDialogControl(Page(kSizePage), id, one);
}

// False when the text is not a number. Callers then keep the last good value, so an edit that is
// briefly empty or holds just a minus sign does no harm.
bool CDlgRescale::ReadNumber(CWnd& page, UINT id, double& value) const
{
    CString text;
    page.GetDlgItemText(int(id), text);
    return WideStringToDouble(std::wstring(text), value);
}

// 0 to 2 take the extent of the common box along that axis, 3 takes a measurement made earlier,
// and any other value clears the choice. The reference is set before ShowMatchReference, which
// passes it on to the factors.
void CDlgRescale::TakeMatchAxis(int axis)
{
    for (int i = 0; i < 4; ++i)
        Page(kMatchPage).CheckDlgButton(int(kMatchAxes[i]), i == axis ? BST_CHECKED : BST_UNCHECKED);
    // In internal units, unlike values.extents, so that it can be replaced by a measured length
    // without conversion.
    matchReference = axis >= 0 && axis < 3 && m_box.IsNonEmpty() ? double(m_box[2 * axis + 1]) - m_box[2 * axis] : 0;
    ShowMatchPicture(axis);
    if (axis == 3) {
        const MeasuredLength measured =
            LengthOfMeasurement(MeasurementToMatch(ModificationTools::ActiveDataSet()), m_parts);
        matchReference = measured.length;
        if (measured.problem)
            AfxMessageBox(measured.problem, MB_OK | MB_ICONWARNING);
    }
    ShowMatchReference();
}

// A choice outside 0 to 3 means none. The Japanese set has its own pictures for no choice and for
// the measured length; the three axes share the common ones.
UINT CDlgRescale::MatchPictureOf(int axis, bool japanese)
{
    if (axis < 0 || axis > 3)
        return japanese ? kJapaneseNoChoicePicture : kMatchPictures[0];
    if (axis == 3 && japanese)
        return kJapaneseMeasuredPicture;
    return kMatchPictures[axis + 1];
}

void CDlgRescale::SetJapanesePictures(bool japanese)
{
    g_japanesePictures = japanese;
}

void CDlgRescale::ShowMatchPicture(int axis)
{
    const CBitmap& picture = m_matchBitmaps[axis >= 0 && axis <= 3 ? axis + 1 : 0];
    Page(kMatchPage).SendDlgItemMessage(int(kMatchPicture), STM_SETIMAGE, IMAGE_BITMAP,
                                        LPARAM(picture.GetSafeHandle()));
}

// Zero means no reference: the target is disabled and the text emptied. A target typed earlier is
// kept, so UpdateMatch applies it to the new reference straight away.
void CDlgRescale::ShowMatchReference()
{
    EnableDialogControl(Page(kMatchPage), kMatchTarget, matchReference > 0);
    EnableDialogControl(Page(kMatchPage), kMatchUnit, matchReference > 0);
    const std::wstring reference =
        matchReference > 0 ? hvn::win::FormatW(L"%.3f %s", matchReference / MUnit::GetIE() / MillimetresPerUnit(),
                                                MUserUnit::GetInstance().GetAbbreviation())
                           : std::wstring();
    Page(kMatchPage).SetDlgItemText(int(kMatchReference), reference.c_str());
    UpdateMatch();
}

void CDlgRescale::UpdateMatch()
{
    // The reference is internal, the target in the user unit.
    const double reference = matchReference / MUnit::GetIE() / MillimetresPerUnit();
    // Both lengths are in the user unit here: a reference of 25.4 mm counts as 1 in inches.
    // Without a reference, or when MatchLength refuses the pair, the values shown stay as they
    // are.
    if (matchReference > 0 && values.MatchLength(reference, matchTarget)) {
        WriteValues(kMatchTarget);
        UpdateEnabling();
    }
}

void CDlgRescale::OnPageCommand(UINT id, UINT code)
{
    if (m_updating)
        return;
    for (int axis = 0; axis < 3; ++axis) {
        double value = 0;
        // The id and the code are tested before the number is read, so text is parsed only from
        // the edit that changed.
        if (id == kFactorEdits[axis] && code == EN_CHANGE && ReadNumber(Page(kFactorPage), id, value)) {
            values.EnterFactor(axis, value);
            WriteValues(id);
        } else if (id == kChangeEdits[axis] && code == EN_CHANGE && ReadNumber(Page(kSizePage), id, value)) {
            // A change can be refused, for which nothing is rewritten; the typed text then stays
            // with the values as they were.
            if (values.EnterChange(axis, value))
                WriteValues(id);
        }
    }
    if (id == kUniform && code == BN_CLICKED) {
        // The uniform box has the same id on two pages, so its state is read from the page being
        // shown. WriteValues then sets both boxes alike.
        CWnd& page = Page(m_page == kSizePage ? kSizePage : kFactorPage);
        values.SetUniform(page.IsDlgButtonChecked(int(kUniform)) == BST_CHECKED);
        WriteValues();
        UpdateEnabling();
    } else if (id == kLibraryManager && code == BN_CLICKED) {
        RunLibraryManager();
    } else if (id == kLibraryList && code == LBN_SELCHANGE) {
        ApplyLibraryEntry(int(::SendMessageW(::GetDlgItem(Page(kLibraryPage).m_hWnd, int(kLibraryList)), LB_GETCURSEL, 0, 0)));
    } else if (id == kMatchPick && code == BN_CLICKED) {
        StartPicking();
    } else if (code == BN_CLICKED && id >= kMatchAxes[0] && id <= kMatchAxes[3]) {
        // Relies on the four radio ids being consecutive: their distance from the first is the
        // choice.
        TakeMatchAxis(int(id - kMatchAxes[0]));
    } else if (id == kMatchTarget && code == EN_CHANGE) {
        double value = 0;
        if (ReadNumber(Page(kMatchPage), id, value)) {
            matchTarget = value;
            UpdateMatch();
        }
    }
}

BOOL CDlgRescale::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The commands of the dialog's own controls, outside the pages. UpdateEnabling reads the box
    // itself, so nothing is passed on.
    if (code == BN_CLICKED && (id == kAroundOwnCentre || id == kKeepZ))
        UpdateEnabling();
    if (code == EN_KILLFOCUS && (id == kCentreEdits[0] || id == kCentreEdits[1] || id == kCentreEdits[2]))
        UpdateEnabling();
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgRescale::SelectPage(int page)
{
    // Also covers the -1 that the tab control returns when no tab is selected.
    if (page < 0 || page > kMatchPage)
        page = 0;
    m_page = page;
    // SetCurSel sends no TCN_SELCHANGE, so this does not call back into OnTabChanged.
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != page)
        m_tabs.SetCurSel(page);
    for (int other = 0; other < 4; ++other)
        if (Page(other).m_hWnd)
            Page(other).ShowWindow(other == page ? SW_SHOW : SW_HIDE);
    if (page == kFactorPage || page == kSizePage)
        if (CWnd* edit = Page(page).GetDlgItem(int(page == kFactorPage ? kFactorEdits[0] : kChangeEdits[0])))
            edit->SetFocus();
}

void CDlgRescale::OnTabChanged(NMHDR*, LRESULT* result)
{
    SelectPage(m_tabs.GetCurSel());
    if (result)
        *result = 0;
}

void CDlgRescale::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    CString caption;
    caption.LoadString(kPageCaptions[m_page]);
    log.Stream() << static_cast<const wchar_t*>(caption) << L"\n";
    if (m_page == kFactorPage || m_page == kSizePage) {
        // The controls belong to the page window, so a writer bound to the page collects their
        // text, which is then appended to the dialog's log.
        DialogWithLog::LogWriter pageLog(&Page(m_page));
        for (int axis = 0; axis < 3; ++axis)
            m_page == kFactorPage ? pageLog.LogLabeledValue(0, int(kFactorLabels[axis]), int(kFactorEdits[axis]))
                                  : pageLog.LogLabeledValue(1, int(kChangeLabels[axis]), int(kChangeEdits[axis]));
        pageLog.LogCheckBox(int(kUniform));
        log.Stream() << pageLog.GetText();
    } else if (m_page == kLibraryPage) {
        DialogWithLog::LogWriter pageLog(&Page(m_page));
        pageLog.LogListBoxSelection(int(kLibraryList), int(kLibraryLabel));
        log.Stream() << pageLog.GetText();
    }
    for (int axis = 0; axis < 3; ++axis)
        log.LogLabeledValue(1, int(kCentreLabels[axis]), int(kCentreEdits[axis]));
    log.LogCheckBox(int(kAroundOwnCentre));
    log.LogCheckBox(int(kKeepZ));
}

// Each failed check shows its message and returns with the dialog still open. Nothing is saved or
// ended before the page's own checks and the factors have passed.
void CDlgRescale::OnOK()
{
    if (m_page == kMatchPage) {
        // The negated form refuses a NaN as well as zero.
        if (!(matchReference > 0)) {
            AfxMessageBox(kNoReference, MB_OK | MB_ICONWARNING);
            return;
        }
        if (!(matchTarget > 0)) {
            AfxMessageBox(kTargetNotPositive, MB_OK | MB_ICONWARNING);
            if (CWnd* edit = Page(kMatchPage).GetDlgItem(int(kMatchTarget)))
                edit->SetFocus();
            return;
        }
    }
    const int entry =
        int(::SendMessageW(::GetDlgItem(Page(kLibraryPage).m_hWnd, int(kLibraryList)), LB_GETCURSEL, 0, 0));
    if (m_page == kLibraryPage && entry < 0) {
        AfxMessageBox(kNoLibraryEntry, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!values.FactorsValid()) {
        AfxMessageBox(kFactorsNotPositive, MB_OK | MB_ICONWARNING);
        return;
    }
    // The centre edits are read only here, not while typing. Text that is not a number leaves the
    // previous coordinate in place.
    for (int axis = 0; axis < 3; ++axis) {
        double value = 0;
        CString text;
        GetDlgItemText(int(kCentreEdits[axis]), text);
        if (WideStringToDouble(std::wstring(text), value))
            centre[axis] = value;
    }
    aroundOwnCentre = IsDlgButtonChecked(int(kAroundOwnCentre)) == BST_CHECKED ? 1 : 0;
    keepZ = IsDlgButtonChecked(int(kKeepZ)) == BST_CHECKED ? 1 : 0;
    // Only the library page may supply a name. One left over from an entry looked at earlier would
    // otherwise go with factors that came from another page.
    factorName.clear();
    if (m_page == kLibraryPage)
        ApplyLibraryEntry(entry);
    else
        factorName.clear();
    SaveSettings();
    // The log has to be built while the controls exist, because BuildParameters runs after DoModal
    // has returned and the windows are gone.
    BuildLogText();
    EndPicking();
    EndDialog(IDOK);
}

void CDlgRescale::OnCancel()
{
    // Escape while the main window is handed over ends the measuring, not the dialog; the
    // Cancel button, clicked, has ended it already as the dialog came back.
    if (m_picking) {
        EndPicking();
        return;
    }
    CDialogCorvan::OnCancel();
}

// Lets the user measure in the main window while this modal dialog stays open. It needs a main
// window other than this dialog, and a database to listen to.
void CDlgRescale::StartPicking()
{
    CWnd* main = AfxGetMainWnd();
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    if (!main || !main->m_hWnd || main == this || !db)
        return;
    // Registered once and kept after the picking ends, since OnNotify also watches for the removal
    // of parts that are to be rescaled.
    if (!IsListeningTo(db->GetNotificationProxy())) {
        db->GetNotificationProxy()->AddListener(this);
        SetEnabled(true);
    }
    // Radio 38778 without the measurement made before: this one comes from the view.
    for (int i = 0; i < 4; ++i)
        Page(kMatchPage).CheckDlgButton(int(kMatchAxes[i]), i == 3 ? BST_CHECKED : BST_UNCHECKED);
    ShowMatchPicture(3);
    // The old reference is cleared, so the target stays disabled until a new length arrives and OK
    // on this page is refused.
    matchReference = 0;
    ShowMatchReference();
    // Remembers the measurements that exist now; TakePickedMeasurement takes as picked what is not
    // in this list.
    m_knownMeasurements.clear();
    if (CorvanCore::DataSet* set = ModificationTools::ActiveDataSet())
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (dynamic_cast<const Measure::RPMeasurement*>(item))
                m_knownMeasurements.push_back(item);
    // Set before the calls below, which send activation messages at once. The main window is kept
    // by its handle, so EndPicking can check whether it still exists.
    m_picking = true;
    m_handedOver = main->m_hWnd;
    ::EnableWindow(main->m_hWnd, TRUE);
    ::SetActiveWindow(main->m_hWnd);
    ::SetFocus(main->m_hWnd);
    // The select command is sent only when some other mouse mode is active, so a tool left running
    // does not receive the user's clicks.
    CorvanCore::IMouseManager* mouse = application->GetMouseManager();
    if (mouse && mouse->GetActiveModeIndex() != CorvanCore::MouseModes::Select)
        main->SendMessage(WM_COMMAND, WPARAM(kEditSelectCommand), 0);
}

void CDlgRescale::EndPicking()
{
    if (!m_picking)
        return;
    // Cleared before the window is activated, so that an activation message arriving during that
    // call finds the hand-over already finished.
    m_picking = false;
    // The modal loop gave the main window back disabled and enables it again as it ends.
    // By its handle: the user may have closed it meanwhile.
    if (m_handedOver && ::IsWindow(m_handedOver))
        ::EnableWindow(m_handedOver, FALSE);
    m_handedOver = nullptr;
    // Without a window, as when called from the destructor late, only the state and the main
    // window are dealt with.
    if (m_hWnd) {
        ::SetActiveWindow(m_hWnd);
        CWnd* target = Page(kMatchPage).GetDlgItem(int(kMatchTarget));
        if (target && target->IsWindowEnabled())
            target->SetFocus();
    }
}

void CDlgRescale::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    if (!m_hWnd)
        return;
    // A part to rescale that goes while the main window is handed over leaves nothing to
    // rescale as the user meant: the dialog ends as if cancelled.
    if (auto* removed = dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::IDataItem>*>(notification)) {
        // The pointer is only compared with m_parts here. Whether the part is really gone is
        // decided later in WindowProc.
        auto* part = dynamic_cast<CorvanCore::Part*>(removed->GetObject());
        // Steps that take a part out and put it back say so too: looked at once they are over.
        if (part && std::find(m_parts.begin(), m_parts.end(), part) != m_parts.end())
            PostMessage(kCheckPartsMessage, 0, 0);
        return;
    }
    // Taken once the step that measured is over, not inside the measuring mode's click.
    if (m_picking && !m_evaluationPosted) {
        // One message at a time is enough: a step that sends many notifications leads to a single
        // look at the items.
        m_evaluationPosted = true;
        PostMessage(kTakePickMessage, 0, 0);
    }
}

void CDlgRescale::TakePickedMeasurement()
{
    // Cleared first, before any return, or later notifications would not post again.
    m_evaluationPosted = false;
    CorvanCore::DataSet* set = ModificationTools::ActiveDataSet();
    if (!m_picking || !set)
        return;
    // The last usable measurement not seen before wins when several have been added.
    const Measure::RPMeasurement* picked = nullptr;
    for (CorvanCore::IDataItem* item : set->GetItems()) {
        auto* m = dynamic_cast<const Measure::RPMeasurement*>(item);
        if (m && (m->kind == Measure::MeasurementKind::DistancePointToPoint || Measure::IsRadiusKind(m->kind)) &&
            std::find(m_knownMeasurements.begin(), m_knownMeasurements.end(), item) == m_knownMeasurements.end())
            picked = m;
    }
    if (!picked)
        return;
    // Remembered even if it is refused below, so the same message does not appear again at the
    // next notification.
    m_knownMeasurements.push_back(picked);
    const MeasuredLength measured = LengthOfMeasurement(picked, m_parts);
    if (measured.problem) {
        // The pick is not taken; the main window stays handed over for another one.
        AfxMessageBox(measured.problem, MB_OK | MB_ICONWARNING);
        return;
    }
    EndPicking();
    matchReference = measured.length;
    ShowMatchReference();
}

LRESULT CDlgRescale::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTakePickMessage) {
        TakePickedMeasurement();
        return 0;
    }
    if (message == kCheckPartsMessage) {
        std::vector<CorvanCore::Part*> live;
        // Compared by pointer alone, so a part that may be deleted is never accessed. A part that
        // was taken out and put back is found in the list and the dialog goes on.
        CorvanCore::CollectPartsOfDataSet(live, ModificationTools::ActiveDataSet());
        for (CorvanCore::Part* part : m_parts)
            if (std::find(live.begin(), live.end(), part) == live.end()) {
                // Emptying the list means that further check messages in the queue find nothing to
                // do. It also invalidates the running loop, so the break below is required.
                m_parts.clear();
                EndPicking();
                EndDialog(IDCANCEL);
                break;
            }
        return 0;
    }
    // A click back in this dialog ends the hand-over.
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_CLICKACTIVE && m_picking)
        EndPicking();
    return CDialogCorvan::WindowProc(message, wParam, lParam);
}

// Called after the dialog has closed, so it uses the members that OnOK filled and no controls.
// Centre and changes are in the user unit.
OperationRescaleParameters CDlgRescale::BuildParameters()
{
    OperationRescaleParameters p;
    p.factorX = values.factors[0];
    p.factorY = values.factors[1];
    p.factorZ = values.factors[2];
    p.centerX = centre[0];
    p.centerY = centre[1];
    p.centerZ = centre[2];
    p.deltaX = values.changes[0];
    p.deltaY = values.changes[1];
    p.deltaZ = values.changes[2];
    p.aroundOwnCenter = aroundOwnCentre != 0;
    p.uniform = values.uniform;
    p.keepBottom = keepZ != 0;
    p.renameText = factorName;
    p.logText = GetLogText(-1);
    return p;
}

// `parameters` is written only after OK; with no parts or after a cancel it is left as the caller
// passed it.
bool RunRescaleDialog(const std::vector<CorvanCore::Part*>& parts, OperationRescaleParameters& parameters)
{
    if (parts.empty())
        return false;
    CDlgRescale dialog(AfxGetMainWnd());
    dialog.SetSelection(parts);
    if (dialog.DoModal() != IDOK)
        return false;
    parameters = dialog.BuildParameters();
    return true;
}
