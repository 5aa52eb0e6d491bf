/*
 * Two tab pages collect the parameters of a part rotation, about a picked line or about a typed
 * point. For the line, the mouse mode holds the axis and the page holds the angle; GetLineRotation
 * joins them into a centre, three angles and the copy choice. The page also remembers the part the
 * line was picked on and its placement at that time, and on notifications carries the axis along
 * with that part or clears it. The point page keeps its centre in plain fields and compares it
 * with the previous one on confirmation.
 */
#include "ui/tooldialogs/transform/RotationAroundLinePages.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "document/DocumentHooks.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/operations/parts/OperationRotate.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/MouseManager.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
// In degrees. GetLineRotation refuses a smaller angle of either sign as no rotation.
constexpr float kNoAngle = 1.1920929e-6f;

CorvanCore::Database* RotationDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

MMouseManager* RotationMouse()
{
    return MMouseManager::GetInstance();
}

bool LineModeOnTop()
{
    MMouseManager* mouse = RotationMouse();
    return mouse && mouse->HasModes() && mouse->GetActiveModeIndex() == CDlgRotationAroundLine::kLineMode;
}

MMouseRotateAroundLine* LineMode()
{
    MMouseManager* mouse = RotationMouse();
    return mouse ? dynamic_cast<MMouseRotateAroundLine*>(mouse->FindMode(CDlgRotationAroundLine::kLineMode)) : nullptr;
}

// Pops nothing but the line mode, and only from the top, so closing, hiding and finishing a pick
// can all call it without disturbing another mode.
void PopLineModeWhenOnTop()
{
    if (LineModeOnTop())
        RotationMouse()->PopMode(true);
}

// Exact comparison: both ends at the origin stand for "no line picked", the state that ClearLine
// aims to restore.
bool IsNullLine(const MMLine& line)
{
    const MMPoint3d<double> zero(0, 0, 0);
    return line.A == zero && line.B == zero;
}

// Toward zero, kept inside the integer range; a coordinate that is not a number gives 0.
int32_t TruncateCoordinate(double v)
{
    int32_t out = 0;
    return TruncateToInt32(v, out) ? out : 0;
}

} // namespace

std::wstring FormatRotationLog(const LineRotation& r)
{
    return FormatRotationParameters(r.angles, r.centre);
}

// ---------------------------------------------------------------- line page

BEGIN_MESSAGE_MAP(CDlgRotationAroundLine, CGradientTabDialog)
ON_BN_CLICKED(CDlgRotationAroundLine::kPickLine, OnPickLine)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgRotationAroundLine::CDlgRotationAroundLine(CWnd* parent)
    : CGradientTabDialog(kTemplate, parent), DialogWithLog(this)
{
    std::memset(&m_referencePart.guid, 0, sizeof m_referencePart.guid);
    SetEnabled(true);
    // Two sources are needed because OnNotify handles two kinds of message, coded notifications
    // and completed operations.
    if (CorvanCore::Database* database = RotationDatabase())
        if (auto* proxy = database->GetNotificationProxy())
            proxy->AddListener(this);
    if (MNotifier* document = CorvanCore::GetDocumentNotifier())
        document->AddListener(this);
    // The mode keeps this pointer, which is why the destructor has to take it back.
    if (MMouseRotateAroundLine* mode = LineMode())
        mode->SetLineDialog(this);
}

CDlgRotationAroundLine::~CDlgRotationAroundLine()
{
    PopLineModeWhenOnTop();
    // The mode outlives the page: it must not report to a page that is gone.
    if (MMouseRotateAroundLine* mode = LineMode(); mode)
        mode->SetLineDialog(nullptr);
}

BOOL CDlgRotationAroundLine::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    LoadSettings();
    m_picture.SetTransparentColour(kMagenta);
    UpdateData(FALSE);
    // The flag is evaluated here, so it has to be set before the window is created.
    if (CWnd* copy = GetDlgItem(int(kCopy)))
        copy->ShowWindow(m_hideCopy ? SW_HIDE : SW_SHOW);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgRotationAroundLine::LoadSettings()
{
    // The preferences answer the slot of the user's length unit.
    m_angle = CorvanCore::GetPreference<float>(kChapter, L"angle_line", 30.0f);
    m_copy = CorvanCore::GetPreference<bool>(kChapter, L"create_copy", false) ? 1 : 0;
}

void CDlgRotationAroundLine::SaveSettings()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(kChapter, L"angle_line", m_angle);
        preferences->SetValue(kChapter, L"create_copy", m_copy != 0);
    }
}

void CDlgRotationAroundLine::DoDataExchange(CDataExchange* dx)
{
    CGradientTabDialog::DoDataExchange(dx);
    if (GetDlgItem(int(kPicture)))
        DDX_Control(dx, int(kPicture), m_picture);
    DDX_Control(dx, int(kAngle), m_angleEdit);
    DDX(dx, int(kAngle), m_angle, 3);
    DDX_Check(dx, int(kCopy), m_copy);
}

void CDlgRotationAroundLine::WriteLog()
{
    LogWriter& writer = GetLogWriter(-1);
    writer.LogLabeledValue(2, int(kAngleLabel), int(kAngle));
    writer.LogCheckBox(int(kCopy));
}

void CDlgRotationAroundLine::OnPickLine()
{
    MMouseRotateAroundLine* mode = LineMode();
    if (!mode)
        return;
    // The mode is linked to this page, put into its first sub mode and reset before it is
    // activated, so that picking starts without leftovers from an earlier pick.
    mode->SetLineDialog(this);
    mode->SetSubMode(0);
    mode->Reset(true);
    RotationMouse()->ActivateMode(kLineMode);
    m_picking = true;
    // With TRUE as the last argument the message takes a window handle and moves the focus there.
    // Unlike a plain SetFocus, it also keeps the dialog's default button in order. The angle can
    // thus be typed straight after the click.
    if (CWnd* edit = GetDlgItem(int(kAngle)))
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit->m_hWnd), TRUE);
}

void CDlgRotationAroundLine::OnShowWindow(BOOL show, UINT status)
{
    CGradientTabDialog::OnShowWindow(show, status);
    if (show) {
        // A page shown again follows its line's part again.
        SetEnabled(true);
        return;
    }
    // Hiding ends the picking, stops the following of the part and puts the stored field values
    // back over typed text that was not taken over.
    PopLineModeWhenOnTop();
    SetEnabled(false);
    UpdateData(FALSE);
}

void CDlgRotationAroundLine::FinishLinePicking()
{
    PopLineModeWhenOnTop();
    m_picking = false;
}

// Returns false and leaves the result untouched when the input is invalid, the line mode is not on
// top, the angle is negligible or no usable line exists.
bool CDlgRotationAroundLine::GetLineRotation(LineRotation& rotation)
{
    if (m_hWnd && !UpdateData(TRUE))
        return false;
    // Drops whole turns and keeps the sign: 750 becomes 30, -450 becomes -90, and 360 becomes 0,
    // which is refused below. The reduced angle is shown in the window even when the method then
    // returns false.
    m_angle = m_angle - 360.0f * std::trunc(m_angle / 360.0f);
    if (m_hWnd)
        UpdateData(FALSE);
    if (!LineModeOnTop())
        return false;
    // The finite test is needed separately: an infinite angle turns into NaN in the reduction
    // above, and NaN compares false with any limit.
    if (!std::isfinite(m_angle) || std::fabs(m_angle) < kNoAngle)
        return false;
    MMouseRotateAroundLine* mode = LineMode();
    if (!mode)
        return false;
    const MMLine line = mode->GetAxis();
    if (IsNullLine(line))
        return false;
    MMTransformMatrix turn;
    // The axis runs from A towards B, so swapping the ends reverses the sense of the turn. Degrees
    // become radians here: 90 gives about 1.5708.
    if (!turn.SetRotationAroundAxis(line.A, line.B - line.A, double(m_angle) * 3.141592653589793 / 180.0))
        return false;
    double angles[3] = {0, 0, 0};
    DecomposeRotationAngles(turn, angles[0], angles[1], angles[2]);
    for (int i = 0; i < 3; ++i)
        rotation.angles[i] = double(float(angles[i]));
    // Every point on the axis stays in place during the turn, so A can serve as the centre. Its
    // coordinates lose their fractions toward zero: 12.9 gives 12 and -12.9 gives -12.
    rotation.centre[0] = TruncateCoordinate(line.A.x);
    rotation.centre[1] = TruncateCoordinate(line.A.y);
    rotation.centre[2] = TruncateCoordinate(line.A.z);
    rotation.copy = m_copy == 1;
    return true;
}

// Keeps copies of the identifier and the placement instead of a pointer to the part, so the part
// may be deleted later; FollowReferencePart looks it up again by identifier.
void CDlgRotationAroundLine::OnAxisPart(const MStlRevisionSystem::MGlobalGuid* part, const MMTransformMatrix* placement)
{
    if (part)
        m_referencePart.guid = part->guid;
    else
        std::memset(&m_referencePart.guid, 0, sizeof m_referencePart.guid);
    m_referenceTransformation = placement ? *placement : MMTransformMatrix();
}

void CDlgRotationAroundLine::ClearLine()
{
    if (MMouseRotateAroundLine* mode = LineMode())
        mode->SetAxis(MMLine());
}

void CDlgRotationAroundLine::FollowReferencePart()
{
    MMouseRotateAroundLine* mode = LineMode();
    if (!mode || IsNullLine(mode->GetAxis()))
        return;
    CorvanCore::Database* database = RotationDatabase();
    std::vector<CorvanCore::Part*> parts;
    if (database)
        CorvanCore::CollectPartsOfDataSet(parts, database->GetActiveDataSet());
    for (CorvanCore::Part* part : parts) {
        if (!part || !(part->GetGlobalGuid() == m_referencePart))
            continue;
        // Back into the part's own space as it stood at the pick, then out as it stands now.
        const MMTransformMatrix now = part->GetTransformation();
        // If the part stood at X 100 at the pick and the line's end at 130, that end lies at 30 in
        // the part's own space. With the part now at 150, it moves to 180. Both ends go the same
        // way, so the line also turns with the part.
        MMLine line = mode->GetAxis();
        MMPoint3d<double> local;
        m_referenceTransformation.InverseTransform(local, line.A, false);
        now.Transform(line.A, local, false);
        m_referenceTransformation.InverseTransform(local, line.B, false);
        now.Transform(line.B, local, false);
        mode->SetAxis(line);
        // The present placement becomes the new base. Without this, the next notification would
        // apply the same movement a second time.
        m_referenceTransformation = now;
        return;
    }
    // Reached when no part of the active data set carries the remembered identifier, for example
    // after it was removed: a line without its part is not kept.
    ClearLine();
}

void CDlgRotationAroundLine::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    if (auto* coded = dynamic_cast<N::Old::Notification*>(notification)) {
        if (coded->GetCode() == 5 || coded->GetCode() == 9)
            FollowReferencePart();
        return;
    }
    auto* done = dynamic_cast<N::OperationCompleted*>(notification);
    if (!done)
        return;
    // The changes are bit flags, and one operation can carry both, so the tests are independent.
    // If some other part was removed, the reference part is still found and the line stays with
    // it.
    if (done->GetChanges() & N::PartRemoved)
        FollowReferencePart();
    if (done->GetChanges() & N::ActiveDataSetChanged) {
        // The line was picked in the data set that was active before, so it is dropped, and the
        // overlays are refreshed to show that.
        ClearLine();
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    }
}

// ---------------------------------------------------------------- point page

BEGIN_MESSAGE_MAP(CDlgRotationAroundPoint, CGradientTabDialog)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgRotationAroundPoint::CDlgRotationAroundPoint(CWnd* parent)
    : CGradientTabDialog(kTemplate, parent), DialogWithLog(this)
{
}

BOOL CDlgRotationAroundPoint::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    LoadSettings();
    m_picture.SetTransparentColour(kMagenta);
    if (CWnd* copy = GetDlgItem(int(kCopy)))
        copy->ShowWindow(m_hideCopy ? SW_HIDE : SW_SHOW);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgRotationAroundPoint::LoadSettings()
{
    // The centre starts at the origin each time; of this page's inputs only the copy choice comes
    // from the preferences.
    centre[0] = centre[1] = centre[2] = 0.0f;
    m_copy = CorvanCore::GetPreference<bool>(kChapter, L"create_copy", false) ? 1 : 0;
}

void CDlgRotationAroundPoint::DoDataExchange(CDataExchange* dx)
{
    CGradientTabDialog::DoDataExchange(dx);
    if (GetDlgItem(int(kPicture)))
        DDX_Control(dx, int(kPicture), m_picture);
    const UINT ids[3] = {kCentreX, kCentreY, kCentreZ};
    for (int i = 0; i < 3; ++i) {
        DDX_Control(dx, int(ids[i]), m_centreEdits[i]);
        DDX(dx, int(ids[i]), centre[i], 3);
    }
    DDX_Check(dx, int(kCopy), m_copy);
}

void CDlgRotationAroundPoint::WriteLog()
{
    LogWriter& writer = GetLogWriter(-1);
    writer.Stream() << writer.GetControlText(int(kTitle)) << L"\r\n";
    writer.LogLabeledValue(1, int(kLabelX), int(kCentreX));
    writer.LogLabeledValue(1, int(kLabelY), int(kCentreY));
    writer.LogLabeledValue(1, int(kLabelZ), int(kCentreZ));
    writer.LogCheckBox(int(kCopy));
}

void CDlgRotationAroundPoint::OnShowWindow(BOOL show, UINT status)
{
    // Runs on showing and on hiding, so typed text that was not read into the fields is replaced
    // by their values both times.
    UpdateData(FALSE);
    CGradientTabDialog::OnShowWindow(show, status);
}

bool CDlgRotationAroundPoint::ConfirmCentre()
{
    // The comparison is exact, and a difference in one coordinate is enough to return false. The
    // previous centre is only read here; updating it is left to the caller.
    if (centre[0] != previousCentre[0] || centre[1] != previousCentre[1] || centre[2] != previousCentre[2])
        return false;
    // The view is told about an unchanged centre if there is one; the answer is true even without
    // a frame or view.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (CView* view = frame->GetActiveView())
            view->OnUpdate(nullptr, kUnchangedCentreUpdate, nullptr);
    return true;
}
