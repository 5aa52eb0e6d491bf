/*
 * Drives a docked page that places one active axis section of the active data set and picks how
 * the cut is displayed. WindowProc turns control messages into calls that change the shared
 * SectionData through the SectionPage helpers. Slider, spin, typed text, steps and picked points
 * then meet in AfterMove, which updates the controls, drops the moved section's contours and
 * redraws. The page keeps no copy of the section state: OnUpdateCmdUI and OnNotify read it again
 * and bring buttons, slider and edit field into line. Notifications run from OnInitDialog until
 * WM_DESTROY or the destructor.
 */
#include "ui/toolpages/sections/ToolPageSection.h"

#include <algorithm>
#include <utility>

#include "document/DocumentHooks.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "ui/toolpages/sections/SectionPageState.h"

namespace {


// Posts the change first and redraws after it. The redraw does not drop cached contours, so a
// caller that needs them rebuilt must call InvalidateContours itself.
void NotifySectionsChanged()
{
    CorvanCore::PostDocumentNotification(CToolPageSection::kSectionsChangedCode, nullptr);
    CorvanCore::RedrawAllViews();
}

// The status text lasts as long as the local object, so it covers just the redraw.
void RefreshActiveView()
{
    DocumentHooks::ScopedStatusMessage status(CToolPageSection::kRefreshStatusText);
    CorvanCore::RedrawAllViews();
}

// Selection and visibility play no part here: one Part of any state is enough. A null set counts
// as having none.
bool HasParts(const CorvanCore::DataSet* set)
{
    if (!set)
        return false;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (dynamic_cast<CorvanCore::Part*>(item))
            return true;
    return false;
}

} // namespace

// The press is consumed here and never reaches the button control, so the control does not change
// its own look. OnUpdateCmdUI paints the pressed state from the section data instead.
LRESULT CToolPageSection::CCheckButtonBitmap::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        m_page.ApplyDisplayMode(m_code);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Opening the page already changes the data: solid sections go on for the active set. The redraw
// that follows is limited to a set other than the main one that holds at least one unselected
// part, and it needs an active view.
CToolPageSection::CToolPageSection() : CDockToolPage(kToolSheetId, kTemplate)
{
    if (CorvanCore::SectionData* data = SectionPage::ActiveSectionData())
        data->SolidSections = true;
    // Solid sections change how a side data set's unselected parts are cut: show it.
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    if (!set || set == database->GetMainDataSet())
        return;
    // Stays false for a set without parts, so such a set causes no redraw.
    bool unselected = false;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        unselected = unselected || !part->IsSelected();
    if (!unselected)
        return;
    const DocumentHooks::ScopedStatusMessage status(kRefreshStatusText);
    if (!DocumentHooks::GetApplicationHost().HasActiveView())
        return;
    SectionPage::InvalidateContours(0, 5);
    CorvanCore::RedrawAllViews();
}

// Also covers a page whose window never received WM_DESTROY. After a normal close this is the
// second Stop, so stopping has to stay repeatable.
CToolPageSection::~CToolPageSection() { Unregister(); }

CorvanCore::SectionData* CToolPageSection::Data() const { return SectionPage::ActiveSectionData(); }

// Controls are set up first and notifications start last, so that OnNotify does not run against a
// half-prepared page.
BOOL CToolPageSection::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    // The index in this array is the display mode code passed to ApplyDisplayMode and compared
    // with PressedDisplayMode: 0 whole, 1 hide flipped, 2 hide, 3 contours. Reordering it would
    // change what the buttons do.
    const UINT modeIds[4] = {kWholeButton, kHideFlipButton, kHideButton, kContoursButton};
    for (int code = 0; code < 4; ++code) {
        m_modeButtons[code] = std::make_unique<CCheckButtonBitmap>(code, *this);
        m_modeButtons[code]->SubclassDlgItem(modeIds[code], this);
    }
    if (CWnd* slider = GetDlgItem(int(kSlider))) {
        // The thumb has fixed stops from 0 to 100 whatever the size of the model. SyncSlider and
        // PositionOfSlider translate between these stops and the section's position.
        slider->SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        slider->SendMessage(TBM_SETLINESIZE, 0, 1);
        slider->SendMessage(TBM_SETPAGESIZE, 0, 10);
    }
    const bool parts = HasParts(SectionPage::ActiveDataSet());
    for (UINT id : {kXButton, kYButton, kZButton})
        if (CWnd* button = GetDlgItem(int(id)))
            button->EnableWindow(parts);
    LoadButtonPictures();
    if (m_tips.Create(this)) {
        const std::pair<UINT, UINT> tips[] = {
            {kWholeButton, 37147}, {kHideFlipButton, 37146}, {kHideButton, 37148}, {kContoursButton, 37145}};
        for (const auto& [id, text] : tips)
            if (CWnd* button = GetDlgItem(int(id)))
                m_tips.AddTool(button, text);
        m_tips.Activate(TRUE);
    }
    m_notifications.Start();
    return TRUE;
}

// Cuts one strip bitmap into five button pictures. Magenta pixels take the system's button face
// colour while loading, so the pictures blend into the buttons. If the strip cannot be loaded, the
// buttons keep the look the template gave them.
void CToolPageSection::LoadButtonPictures()
{
    COLORMAP transparent{RGB(255, 0, 255), ::GetSysColor(COLOR_BTNFACE)};
    CBitmap strip;
    if (!strip.Attach(::CreateMappedBitmap(AfxGetResourceHandle(), kButtonPictures, 0, &transparent, 1)))
        return;
    BITMAP info{};
    if (!::GetObjectW(strip, sizeof info, &info))
        return;
    // This order must match the order of the pictures in the strip, because the same index selects
    // both.
    const UINT buttons[5] = {kWholeButton, kHideFlipButton, kHideButton, kContoursButton, kPlacementButton};
    const HDC screen = ::GetDC(nullptr);
    const HDC from = ::CreateCompatibleDC(screen), to = ::CreateCompatibleDC(screen);
    const HGDIOBJ oldFrom = ::SelectObject(from, strip);
    // Only cells that lie wholly inside the strip are used: a strip four and a half pictures wide
    // fills the first four buttons and leaves the fifth alone.
    for (int cell = 0; cell < 5 && (cell + 1) * kPictureWidth <= info.bmWidth; ++cell) {
        CWnd* button = GetDlgItem(int(buttons[cell]));
        if (!button || !m_pictures[cell].CreateCompatibleBitmap(screen, kPictureWidth, info.bmHeight))
            continue;
        // The picture is selected out again before the button gets it, since a bitmap should not
        // stay selected in a device context while another one draws it.
        const HGDIOBJ oldTo = ::SelectObject(to, m_pictures[cell]);
        ::BitBlt(to, 0, 0, kPictureWidth, info.bmHeight, from, cell * kPictureWidth, 0, SRCCOPY);
        ::SelectObject(to, oldTo);
        // Without this style the button would go on showing its text and ignore the image. The
        // button does not take ownership of the bitmap, so m_pictures must keep it for as long as
        // the button shows it.
        button->ModifyStyle(0, BS_BITMAP);
        button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(HBITMAP(m_pictures[cell])));
    }
    ::SelectObject(from, oldFrom);
    ::DeleteDC(from);
    ::DeleteDC(to);
    ::ReleaseDC(nullptr, screen);
}

void CToolPageSection::Unregister() { m_notifications.Stop(); }

// NotifySectionsChanged already redraws, but that happens before the contours are dropped; the
// second redraw shows the views without the stale ones.
void CToolPageSection::SwitchOff()
{
    if (CorvanCore::SectionData* data = Data()) {
        SectionPage::SwitchOff(*data);
        NotifySectionsChanged();
        SectionPage::InvalidateContours(0, 4);
        CorvanCore::RedrawAllViews();
    }
}

// The axis is 0, 1 or 2 for X, Y or Z. Ranges are recomputed before the slider is synchronised,
// because the thumb's place depends on the range along the new axis.
void CToolPageSection::SelectAxis(int axis)
{
    if (CorvanCore::SectionData* data = Data()) {
        SectionPage::SelectAxis(*data, axis);
        SectionPage::InvalidateContours(0, 4);
        CorvanCore::RedrawAllViews();
        RecomputeSectionRanges();
        UpdateSliderAndEdit();
    }
}

// The mode is stored even when the active section is not an axis section; just the notification
// and redraws are skipped then. Code 3, contours, makes do with the redraw inside
// NotifySectionsChanged, while the others redraw once more under the status text.
void CToolPageSection::ApplyDisplayMode(int code)
{
    CorvanCore::SectionData* data = Data();
    if (!data)
        return;
    SectionPage::ApplyDisplayMode(*data, code);
    if (!SectionPage::IsAxisSection(data->ActiveSection))
        return;
    NotifySectionsChanged();
    if (code != 3)
        RefreshActiveView();
}

// Does nothing unless an axis section is active, so callers need not check first. The limits come
// from the box that SliceableBox gives for the active set.
void CToolPageSection::RecomputeSectionRanges()
{
    CorvanCore::DataSet* set = SectionPage::ActiveDataSet();
    CorvanCore::SectionData* data = Data();
    if (set && data && SectionPage::IsAxisSection(data->ActiveSection))
        SectionPage::ComputeRanges(*data, SectionPage::SliceableBox(*set));
}

// Copies the section's state into the controls, never the other way. When there is no active axis
// section or SyncSlider gives no value, both controls keep what they show.
void CToolPageSection::UpdateSliderAndEdit()
{
    CorvanCore::SectionData* data = Data();
    CorvanCore::SectionParameters* section = data ? SectionPage::ActiveAxisSection(*data) : nullptr;
    const std::optional<int> slider = section ? SectionPage::SyncSlider(*section) : std::nullopt;
    if (!slider)
        return;
    // Setting the thumb by message sends no WM_HSCROLL back, so this cannot loop into OnSlider.
    if (CWnd* control = GetDlgItem(int(kSlider)))
        control->SendMessage(TBM_SETPOS, TRUE, *slider);
    SetDlgItemText(int(kPositionEdit), SectionPage::FormatPosition(section->Position, SectionPage::UserUnits(),
                                                                   SectionPage::LocaleDecimalSeparator())
                                           .c_str());
}

// The common end of a move, called once the new position is stored. Only the active section's
// contours are dropped: the end index is exclusive, so active section 2 gives the range 2 to 3.
void CToolPageSection::AfterMove()
{
    UpdateSliderAndEdit();
    if (CorvanCore::SectionData* data = Data())
        SectionPage::InvalidateContours(data->ActiveSection, data->ActiveSection + 1);
    CorvanCore::RedrawAllViews();
}

void CToolPageSection::OnSlider()
{
    CorvanCore::SectionData* data = Data();
    CorvanCore::SectionParameters* section = data ? SectionPage::ActiveAxisSection(*data) : nullptr;
    CWnd* slider = GetDlgItem(int(kSlider));
    if (!section || !slider)
        return;
    RecomputeSectionRanges(); // the selection's range, which may have changed
    section->Position = SectionPage::PositionOfSlider(*section, int(slider->SendMessage(TBM_GETPOS, 0, 0)));
    AfterMove();
}

// Spin reports whether the section moved; if it did not, nothing is invalidated or redrawn.
void CToolPageSection::OnSpin(int delta)
{
    CorvanCore::SectionData* data = Data();
    CorvanCore::SectionParameters* section = data ? SectionPage::ActiveAxisSection(*data) : nullptr;
    if (section && SectionPage::Spin(*section, delta, SectionPage::UserUnits()))
        AfterMove();
}

// Runs on Enter and again when the edit field loses focus. AfterMove rewrites the field in both
// outcomes, so accepted input also reappears in the standard format.
void CToolPageSection::ApplyTypedPosition()
{
    CorvanCore::SectionData* data = Data();
    CorvanCore::SectionParameters* section = data ? SectionPage::ActiveAxisSection(*data) : nullptr;
    if (!section)
        return;
    // The range follows the selection, which may have changed since the last move.
    RecomputeSectionRanges();
    CString text;
    GetDlgItemText(int(kPositionEdit), text);
    const std::optional<int32_t> value = SectionPage::ParsePosition(
        std::wstring(text.GetString()), SectionPage::LocaleDecimalSeparator(), SectionPage::UserUnits(), *section);
    // Text that is no number shows the plane's position again.
    if (value)
        section->Position = *value;
    AfterMove();
}

// The sign given to Step is the direction, -1 here and +1 in the forward twin. A step that Step
// refuses costs no redraw.
void CToolPageSection::StepSectionBackward()
{
    CorvanCore::SectionData* data = Data();
    CorvanCore::SectionParameters* section = data ? SectionPage::ActiveAxisSection(*data) : nullptr;
    if (section && SectionPage::Step(*section, -1))
        AfterMove();
}

void CToolPageSection::StepSectionForward()
{
    CorvanCore::SectionData* data = Data();
    CorvanCore::SectionParameters* section = data ? SectionPage::ActiveAxisSection(*data) : nullptr;
    if (section && SectionPage::Step(*section, +1))
        AfterMove();
}

void CToolPageSection::SetSectionThroughPoint(float x, float y, float z)
{
    CorvanCore::SectionData* data = Data();
    CorvanCore::SectionParameters* section = data ? SectionPage::ActiveAxisSection(*data) : nullptr;
    if (!section)
        return;
    SectionPage::ThroughPoint(*section, x, y, z);
    AfterMove();
}

// The plane's coefficients are ignored, as the controls are filled from the section data itself.
void CToolPageSection::OnSectionPlaneChanged(double, double, double) { UpdateSliderAndEdit(); }

void CToolPageSection::OnSectionUpdateRequest() { UpdateSliderAndEdit(); }

// Pulls the controls into line with the data and is skipped while the page is hidden.
// UpdateOffState may itself clear sections; in that case the contours of all of them are dropped
// and the views redrawn.
void CToolPageSection::OnUpdateCmdUI()
{
    CorvanCore::SectionData* data = m_hWnd && IsWindowVisible() ? Data() : nullptr;
    if (!data)
        return;
    bool cleared = false;
    const bool off = SectionPage::UpdateOffState(*data, &cleared);
    if (cleared) {
        SectionPage::InvalidateContours(0, CorvanCore::SectionData::COUNT);
        CorvanCore::RedrawAllViews();
    }
    CheckDlgButton(int(kOffButton), off ? BST_CHECKED : BST_UNCHECKED);
    const UINT axes[3] = {kXButton, kYButton, kZButton};
    // Reads x, y and z as an array, which relies on them being consecutive doubles in the vector.
    // A negative active index falls back to section 0. Normal (0, 1, 0) checks only Y, whereas a
    // slanted (0.7, 0.7, 0) checks both X and Y.
    const double* normal = &data->sections[std::max(data->ActiveSection, 0)].NormalVector.x;
    for (int axis = 0; axis < 3; ++axis)
        CheckDlgButton(int(axes[axis]), !off && normal[axis] != 0 ? BST_CHECKED : BST_UNCHECKED);

    const bool positioned = SectionPage::IsAxisSection(data->ActiveSection) && SectionPage::AnyEnabled(*data);
    const int pressed = SectionPage::PressedDisplayMode(*data);
    for (int code = 0; code < 4; ++code)
        if (CWnd* button = m_modeButtons[code] ? m_modeButtons[code].get() : nullptr) {
            button->EnableWindow(positioned);
            button->SendMessage(BM_SETSTATE, pressed == code, 0);
        }
    for (UINT id : {kSlider, kPositionEdit, kSpin, kPlacementButton})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(positioned);
    const bool parts = CorvanCore::Database::CountActiveParts(false) > 0;
    for (UINT id : axes)
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(parts);
    // While the user is typing, the edit field has the focus and must not be refilled, or the
    // unfinished text would be overwritten.
    CWnd* edit = GetDlgItem(int(kPositionEdit));
    if (!edit || CWnd::GetFocus() != edit)
        UpdateSliderAndEdit();
}

// Reacts to a newly activated data set and to a fixed list of notification codes; other
// notifications leave at once, as does anything that arrives while there is no window.
void CToolPageSection::OnNotify(INotification* notification)
{
    bool relevant = dynamic_cast<CorvanCore::Notifications::DataSetActivated*>(notification) != nullptr;
    if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification)) {
        const int32_t code = coded->GetCode();
        relevant = code == 1 || code == 2 || code == 7 || code == 8 || code == 9 || code == 33;
    }
    if (!relevant || !m_hWnd)
        return;
    RecomputeSectionRanges();
    bool found = false;
    if (CorvanCore::DataSet* set = SectionPage::ActiveDataSet())
        for (CorvanCore::IDataItem* item : set->GetItems()) {
            auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item);
            auto* visible = dynamic_cast<CorvanCore::IVisible*>(item);
            auto* sliceable = dynamic_cast<CorvanCore::ISliceable*>(item);
            // An item counts only if it offers all three interfaces and is both selected and
            // visible. Hidden or unselected items keep their cached sections.
            if (!selectable || !visible || !sliceable || !selectable->IsSelected() || !visible->IsVisible())
                continue;
            found = true;
            // An item may have no section info yet; it still counts as found, so the axis buttons
            // are enabled.
            if (CorvanCore::MStlSectionInfo* info = sliceable->GetSectionInfo())
                for (int s = 0; s < CorvanCore::SectionData::COUNT; ++s)
                    info->InvalidateSection(s);
        }
    for (UINT id : {kXButton, kYButton, kZButton})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(found);
    UpdateSliderAndEdit();
    CorvanCore::RedrawAllViews();
}

// Enter in any child of the page commits the typed position, yet the message still goes on to the
// base class. The tooltip control sees mouse messages only because they are relayed here.
BOOL CToolPageSection::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_hWnd &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
        ApplyTypedPosition();
    if (m_tips.m_hWnd)
        m_tips.RelayEvent(msg);
    return CDockToolPage::PreTranslateMessage(msg);
}

LRESULT CToolPageSection::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == BN_CLICKED) {
            if (id == kOffButton)
                return SwitchOff(), 0;
            // The axis number is the distance from kXButton, so the three button ids must stay
            // consecutive in the order X, Y, Z.
            if (id >= kXButton && id <= kZButton)
                return SelectAxis(int(id - kXButton)), 0;
            if (id == kPlacementButton) {
                SectionPage::ToggleMarkSectionMode();
                return 0;
            }
        }
        if (code == EN_KILLFOCUS && id == kPositionEdit)
            return ApplyTypedPosition(), 0;
        break;
    }
    case WM_HSCROLL:
        if (CWnd* slider = GetDlgItem(int(kSlider)); slider && reinterpret_cast<HWND>(lParam) == slider->m_hWnd) {
            OnSlider();
            // Hands the focus from the slider to the active view after a move, so that the next
            // key presses go to the view and not to the slider.
            if (CWnd::GetFocus() == slider)
                if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
                    if (CView* view = frame->GetActiveView())
                        view->SetFocus();
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kSpin && header->code == UDN_DELTAPOS) {
            OnSpin(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
            // A nonzero result stops the spin control from changing its own value. The position
            // lives in the section data, and the control serves only as a source of deltas.
            return 1;
        }
        break;
    }
    // Notifications stop while the window still exists, and the message then goes on to the base
    // class for its own cleanup.
    case WM_DESTROY:
        Unregister();
        break;
    default:
        break;
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
}
