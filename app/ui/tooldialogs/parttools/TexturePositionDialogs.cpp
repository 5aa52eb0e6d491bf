/*
 * Drives three dialogs over values kept elsewhere: texture numbers, a colour range and the design
 * positions of parts. The texture dialog converts from internal units to the user's unit on
 * opening and back on OK, with its limits kept in millimetres. The colour dialog takes its two
 * buttons as the source and derives the bar and the channel difference from them after each
 * change. The position dialog is modeless and works on the selection of the active data set at the
 * moment a button is pressed. Its buttons hide the window rather than destroy it, so a later
 * opening can show it again.
 */
#include "ui/tooldialogs/parttools/TexturePositionDialogs.h"

#include <cmath>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "model/operations/parts/OriginalPositionOperation.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "platform/mfc/CWinApp.h"
#include "ui/controlkit/dialogs/XMessageBox.h"

namespace {

// Length of one user unit in millimetres, used as a divisor to bring the millimetre limits and
// defaults into the user's unit. With inches it is 25.4, so the upper limit of 5 mm becomes about
// 0.197.
double TextureMillimetresPerUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

} // namespace

// ---------------------------------------------------------------- texture values

namespace Textures {

CDlg3DTextureProperties::CDlg3DTextureProperties(I3DTextureOwner& owner, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_owner(owner)
{
    for (MEdit& edit : m_edits) {
        // Signed input is needed because the first two values may go down to -100 mm.
        edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
        edit.SetFailOnIncorrectNumber(true);
    }
}

CDlg3DTextureProperties::~CDlg3DTextureProperties() = default;

BOOL CDlg3DTextureProperties::OnInitDialog()
{
    // The defaults go in first and are replaced only when the owner has stored values. Both must
    // happen before the base class call, because the initial data exchange copies the values into
    // the edits.
    for (int i = 0; i < 3; ++i)
        values[i] = kDefaults[i] / TextureMillimetresPerUnit();
    float stored[3] = {0, 0, 0};
    if (m_owner.GetTextureValues(stored))
        for (int i = 0; i < 3; ++i)
            values[i] = FixedToUnitValue(MUserUnit::GetInstance(), int32_t(stored[i]));
    CDialogCorvan::OnInitDialog();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : kUnits)
        SetDlgItemText(int(id), unit);
    return TRUE;
}

void CDlg3DTextureProperties::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // The exchange runs again for every transfer, but the edit controls may be bound to their
    // windows only once, hence the flag.
    if (!m_attached) {
        for (int i = 0; i < 3; ++i)
            DDX_Control(dx, int(kEdits[i]), m_edits[i]);
        m_attached = true;
    }
    const LONG decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
    const double perUnit = TextureMillimetresPerUnit();
    for (int i = 0; i < 3; ++i) {
        DDX(dx, int(kEdits[i]), values[i], decimals);
        // The check directly follows the exchange of its own field, so a value out of range is
        // reported against that field. On the way in it makes UpdateData fail, which OnOK relies
        // on.
        DDV_MinMaxDouble(dx, values[i], kMinimum[i] / perUnit, kMaximum[i] / perUnit);
    }
}

void CDlg3DTextureProperties::OnOK()
{
    // A failed parse or range check keeps the dialog open and leaves the owner untouched. The
    // owner receives all three values together, and only after each has passed.
    if (!UpdateData(TRUE))
        return;
    float converted[3];
    for (int i = 0; i < 3; ++i)
        converted[i] = float(UnitValueToFixed(MUserUnit::GetInstance(), values[i]));
    m_owner.SetTextureValues(converted);
    EndDialog(IDOK);
}

} // namespace Textures

// ---------------------------------------------------------------- colour range

BEGIN_MESSAGE_MAP(CDlgColorRangeSelection, CDialog)
ON_BN_CLICKED(CDlgColorRangeSelection::kStart, OnColourChanged)
ON_BN_CLICKED(CDlgColorRangeSelection::kEnd, OnColourChanged)
END_MESSAGE_MAP()

CDlgColorRangeSelection::CDlgColorRangeSelection(COLORREF start, COLORREF end)
    : CDialog(UINT(0), nullptr), m_initialStart(start), m_initialEnd(end)
{
}

CDlgColorRangeSelection::~CDlgColorRangeSelection() = default;

// Masking makes a negative difference wrap: from 200 to 50 gives -150, kept as 106. Adding it to
// the start modulo 256 leads back to the end, as 200 + 106 = 306 and 306 - 256 = 50.
COLORREF CDlgColorRangeSelection::ChannelDifference(COLORREF start, COLORREF end)
{
    const auto channel = [](int a, int b) { return BYTE((b - a) & 0xFF); };
    return RGB(channel(GetRValue(start), GetRValue(end)), channel(GetGValue(start), GetGValue(end)),
               channel(GetBValue(start), GetBValue(end)));
}

bool CDlgColorRangeSelection::CreateAt(UINT templateId, UINT anchorId, CWnd* parent)
{
    if (!parent || !Create(templateId, parent))
        return false;
    // The position is worked out in the parent's client coordinates because the dialog is its
    // child. An anchor centred at (150, 50) and a dialog of 60 by 30 give x = 120 and y = 40.
    // Without the anchor the dialog stays where the template put it and the call still succeeds.
    if (CWnd* anchor = parent->GetDlgItem(int(anchorId))) {
        CRect target, own;
        anchor->GetWindowRect(&target);
        parent->ScreenToClient(&target);
        GetWindowRect(&own);
        const int x = target.CenterPoint().x - own.Width() / 2, y = target.CenterPoint().y + 5 - own.Height() / 2;
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

BOOL CDlgColorRangeSelection::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The buttons must hold their colours before ApplyColours runs, since it reads them and not
    // the initial values.
    m_start.Attach(kStart, this, m_initialStart);
    m_end.Attach(kEnd, this, m_initialEnd);
    CRect area;
    // The placeholder control only supplies the rectangle, converted to client coordinates for the
    // bar created as a child of this dialog.
    if (CWnd* place = GetDlgItem(int(kBar))) {
        place->GetWindowRect(&area);
        ScreenToClient(&area);
    }
    m_bar.Create(L"", WS_CHILD | WS_VISIBLE, area, this);
    ApplyColours();
    return TRUE;
}

// The end colour belongs at the top of the bar and the start colour at the bottom. The bitmap is
// rebuilt last, after the colours and the label setting are in place.
void CDlgColorRangeSelection::ApplyColours()
{
    m_bar.topColour = m_end.GetColor();
    m_bar.bottomColour = m_start.GetColor();
    m_difference = ChannelDifference(m_start.GetColor(), m_end.GetColor());
    m_bar.showLabels = false;
    m_bar.RebuildBitmap();
}

void CDlgColorRangeSelection::SetColours(COLORREF start, COLORREF end)
{
    m_initialStart = start;
    m_initialEnd = end;
    // Before the window exists the colours are only remembered, and OnInitDialog hands them to the
    // buttons.
    if (!GetSafeHwnd())
        return;
    m_start.SetColor(start);
    m_end.SetColor(end);
    // Setting the colours from code is followed by the same handler as a click, so the bar and the
    // difference are brought up to date too.
    OnColourChanged();
}

void CDlgColorRangeSelection::OnColourChanged()
{
    ApplyColours();
    m_bar.Invalidate();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---------------------------------------------------------------- original positions

namespace OriginalPosition::UI {

// One shared instance, filled in from outside. The zoom function may be empty, so callers test it
// before the call.
OrigPosServices& GetOrigPosServices()
{
    static OrigPosServices services;
    return services;
}

BEGIN_MESSAGE_MAP(OrigPosDlg, CDialogCorvan)
ON_BN_CLICKED(OrigPosDlg::kRestore, OnRestore)
ON_BN_CLICKED(OrigPosDlg::kNewPlatform, OnNewPlatform)
ON_BN_CLICKED(OrigPosDlg::kTakeAsOriginal, OnTakeAsOriginal)
END_MESSAGE_MAP()

OrigPosDlg::OrigPosDlg() : ModelessDialogSingleton(kTemplate, nullptr) {}

OrigPosDlg::~OrigPosDlg() = default;

OrigPosDlg* OrigPosDlg::Open()
{
    OrigPosDlg* dialog = GetOrCreate(kTemplate);
    if (dialog && dialog->m_hWnd)
        dialog->ShowWindow(SW_SHOW);
    return dialog;
}

BOOL OrigPosDlg::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // The drop container is set up only if the template has a control for it.
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, true, true, false);
        InitDropContainers();
    }
    return TRUE;
}

void OrigPosDlg::OnRestore()
{
    // An empty selection restores nothing, yet the dialog is hidden all the same.
    const std::vector<CorvanCore::Part*> parts = GetSelectedPartsOfActiveDataSet();
    if (!parts.empty())
        RestoreDesignPositions(parts);
    ShowWindow(SW_HIDE);
}

void OrigPosDlg::OnNewPlatform()
{
    // One grouped part in the selection is enough to ask first. Cancelling returns before anything
    // has changed and leaves the dialog open.
    bool grouped = false;
    for (CorvanCore::Part* part : GetSelectedPartsOfActiveDataSet())
        grouped = grouped || part->GetGroup() != nullptr;
    if (grouped) {
        // Continue and Cancel as the box's own buttons; without both captions its OK and Cancel.
        XMessageBoxParams params;
        InitMessageBoxParams(params);
        CString proceed, cancel, message;
        proceed.LoadString(kGroupQuestion);
        cancel.LoadString(kGroupQuestionMore);
        message.LoadString(kGroupMessage);
        if (!proceed.IsEmpty() && !cancel.IsEmpty()) {
            const std::wstring buttons = std::wstring(proceed.GetString()) + L"\n" + cancel.GetString();
            wcsncpy(params.customButtons, buttons.c_str(), std::size(params.customButtons) - 1);
        }
        const int answer = XMessageBox(m_hWnd, message.GetString(), nullptr,
                                       MB_OKCANCEL | MB_ICONQUESTION | MB_DONOTASKAGAIN, &params);
        // The answer also carries flag bits for the check box and the time-out, which must be
        // removed before it can be compared with a button id.
        const int pressed = answer & ~int(kXMessageBoxCheckBits | kXMessageBoxTimedOut);
        if (pressed == IDCUSTOM2 || pressed == IDCANCEL)
            return;
    }
    // SendMessage returns only after the command has been handled, so the active data set is
    // fetched afterwards and not before.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kNewPlatformCommand, 0);
    if (CorvanCore::DataSet* set = GetActiveDataSet()) {
        // From here on all parts of the data set are treated, not just the selected ones: design
        // positions are restored first, then hidden parts are shown and unselected ones selected.
        // The two flags record whether anything really changed.
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, set);
        RestoreDesignPositions(parts);
        bool shown = false, selectedAny = false;
        const auto showAndSelect = [&] {
            for (CorvanCore::Part* part : parts) {
                if (!part->IsVisible()) {
                    part->SetVisible(true);
                    shown = true;
                }
                if (!part->IsSelected()) {
                    part->SetSelected(true);
                    selectedAny = true;
                }
            }
        };
        // Without an application, a database or a proxy the same loop runs with notifications left
        // on.
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        if (auto* proxy = application && application->GetDatabase() ? application->GetDatabase()->GetNotificationProxy()
                                                                     : nullptr) {
            // One change for the listeners afterwards instead of one per part.
            ScopedNotificationSuspend quiet(*proxy);
            showAndSelect();
        } else {
            showAndSelect();
        }
        // A part that became visible calls for a redraw of the views, while a mere change of
        // selection needs only the overlays. With neither, no refresh is requested.
        if (shown)
            DocumentHooks::GetCommandHost().RedrawAllViews();
        else if (selectedAny)
            DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
        if (const auto& zoom = GetOrigPosServices().zoomActiveViewToFit)
            zoom();
    }
    ShowWindow(SW_HIDE);
}

void OrigPosDlg::OnTakeAsOriginal()
{
    if (!GetSelectedPartsOfActiveDataSet().empty())
        StoreDesignPositionsOfSelection();
    ShowWindow(SW_HIDE);
}

} // namespace OriginalPosition::UI
