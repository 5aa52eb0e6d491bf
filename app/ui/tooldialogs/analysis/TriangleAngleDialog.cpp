/*
 * Lets the user set an angle from 0 to 90 degrees, passes it on through the preferences and,
 * separately, turns the view square to a picked triangle. The angle starts at the active machine's
 * value; typing and spinning then change it, redraw the views and store it. A second preference is
 * on only while the window exists. The perpendicular view needs no window: a hook arms one shared
 * listener on the section mouse mode, which aligns the camera to each triangle taken until a reset
 * disarms it.
 */
#include "ui/tooldialogs/analysis/TriangleAngleDialog.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/transforms/ViewMapping.h"

#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/system/Locale.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/construct/SectionMode.h"
#include "ui/tooldialogs/analysis/AnalysisSupport.h"
#include "ui/view/CorvanView.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

constexpr double kPi = 3.141592653589793;

using AnalysisSupport::ApplicationDatabase;

// Without a preferences object the value is silently dropped.
void SetPreference(const wchar_t* name, const CorvanCore::PreferenceValue& value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(CDlgVisualiseTriangleAngle::kChapter, name, value);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgVisualiseTriangleAngle, CDialogCorvan)
ON_EN_CHANGE(CDlgVisualiseTriangleAngle::kAngle, OnAngleChanged)
ON_NOTIFY(UDN_DELTAPOS, CDlgVisualiseTriangleAngle::kSpin, OnSpin)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgVisualiseTriangleAngle::CDlgVisualiseTriangleAngle() : ModelessDialogSingleton(kTemplate, nullptr) {}

CDlgVisualiseTriangleAngle::~CDlgVisualiseTriangleAngle() = default;

// A visible window is returned as it is. Without a machine in the active data set nothing is
// created and the result can be null, so callers must allow for that. Otherwise a window is made
// or a hidden one is shown again.
CDlgVisualiseTriangleAngle* CDlgVisualiseTriangleAngle::Open()
{
    CDlgVisualiseTriangleAngle* existing = RegisteredInstance();
    if (existing && existing->m_hWnd && existing->IsWindowVisible())
        return existing;
    if (!MachineLayer::ActiveDataSetHasMachine(ApplicationDatabase()))
        return existing;
    CDlgVisualiseTriangleAngle* dialog = GetOrCreate(kTemplate);
    if (dialog && dialog->m_hWnd)
        dialog->ShowWindow(SW_SHOW);
    return dialog;
}

BOOL CDlgVisualiseTriangleAngle::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(kFoldOut)) {
        AddDropContainer(nullptr, kFoldOut, false, true, false);
        InitDropContainers();
    }
    // The machine's angle is taken over before ShowAngle writes the box; without a machine the box
    // gets the field's initial value.
    RefreshMachine(true);
    ShowAngle();
    SetPreference(L"visualise_triangle_angle", true);
    CorvanCore::Database* database = ApplicationDatabase();
    if (database && database->GetNotificationProxy())
        database->GetNotificationProxy()->AddListener(this);
    SetEnabled(true);
    return TRUE;
}

// Only opening passes true, which replaces the user's angle with the machine's. A later change of
// the data set passes false and renews just the info text, so the user's own angle survives.
void CDlgVisualiseTriangleAngle::RefreshMachine(bool takeOver)
{
    const MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(ApplicationDatabase());
    if (!machine)
        return;
    const float degrees = float(machine->GetMachineDefinition().GetSupport().selection.SelectionAngle);
    if (takeOver) {
        m_angle = degrees;
        CorvanCore::RedrawAllViews();
        StoreAngle();
    }
    CString format, text;
    format.LoadString(kMachineFormat);
    // If the resource text can't be loaded, the bare number with three decimals is shown.
    text.Format(format.IsEmpty() ? L"%.3f" : format.GetString(), double(degrees));
    SetDlgItemText(int(kMachineInfo), text);
}

void CDlgVisualiseTriangleAngle::StoreAngle()
{
    // Stored in radians while the field holds degrees: 45 is written as about 0.7854.
    SetPreference(L"angle", float(double(m_angle) * kPi / 180.0));
}

// Setting the text sends EN_CHANGE before the call returns, so OnAngleChanged runs while m_showing
// is true and leaves. Without the flag, the text rounded to three decimals would be read back into
// m_angle.
void CDlgVisualiseTriangleAngle::ShowAngle()
{
    const std::wstring text = FormatUserDecimal(double(m_angle), 3);
    // Showing is no edit of the user's.
    m_showing = true;
    SetDlgItemText(int(kAngle), text.c_str());
    m_showing = false;
}

void CDlgVisualiseTriangleAngle::OnAngleChanged()
{
    if (m_showing)
        return;
    CString typed;
    GetDlgItemText(int(kAngle), typed);
    double value = 0.0;
    // Text that is no number yet, such as an emptied box, stays as it is so that the user can go
    // on typing.
    if (!ParseUserDecimal(typed.GetString(), value))
        return;
    // Written as a negated range so that a NaN fails too. Typing 95 first sets 9, then is refused,
    // and the box returns to 9.
    if (!(value >= 0 && value <= 90)) {
        ShowAngle();
        return;
    }
    m_angle = float(value);
    CorvanCore::RedrawAllViews();
    StoreAngle();
}

void CDlgVisualiseTriangleAngle::OnSpin(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    *result = 0;
    // Half a degree a step, against the sign of iDelta: at 45, a delta of -1 gives 45.5. A step
    // past the range is refused whole, so 89.8 stays 89.8 and doesn't become 90.
    const double next = double(m_angle) - double(change->iDelta) * 0.5;
    if (next < 0 || next > 90)
        return;
    m_angle = float(next);
    ShowAngle();
    CorvanCore::RedrawAllViews();
    StoreAngle();
}

void CDlgVisualiseTriangleAngle::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    if (auto* done = dynamic_cast<OperationCompleted*>(notification)) {
        if (done->GetChanges() & SelectionChanged)
            CorvanCore::RedrawAllViews();
    } else if (dynamic_cast<ChangeNotificationT<CorvanCore::DataSet>*>(notification)) {
        RefreshMachine(false);
    } else if (dynamic_cast<DataSetActivated*>(notification)) {
        // Posted so that the window isn't destroyed, and this listener with it, while the
        // notification is still being delivered.
        PostMessage(WM_CLOSE);
    }
}

// The window is modeless: the base's EndDialog would only hide it, and OnDestroy and PostNcDestroy
// would not run.
void CDlgVisualiseTriangleAngle::OnOK()
{
    DestroyWindow();
}

void CDlgVisualiseTriangleAngle::OnDestroy()
{
    // Switched off before the redraw below, so the views are drawn again with the preference
    // already false.
    SetPreference(L"visualise_triangle_angle", false);
    SetEnabled(false);
    CorvanCore::Database* database = ApplicationDatabase();
    if (database && database->GetNotificationProxy() && IsListeningTo(database->GetNotificationProxy()))
        database->GetNotificationProxy()->RemoveListener(this);
    CorvanCore::RedrawAllViews();
    CDialogCorvan::OnDestroy();
}

// The object ends with its window, so a pointer from Open must not be used after closing.
void CDlgVisualiseTriangleAngle::PostNcDestroy()
{
    delete this;
}

// One listener serves the whole run and is built on first use; each Start arms this same object
// again.
CTrianglesPerpendicular& CTrianglesPerpendicular::Instance()
{
    static CTrianglesPerpendicular instance;
    return instance;
}

void CTrianglesPerpendicular::Start()
{
    CTrianglesPerpendicular& listener = Instance();
    listener.SetEnabled(true);
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    auto* mouse = application ? dynamic_cast<MMouseManager*>(application->GetMouseManager()) : nullptr;
    if (auto* section = mouse ? dynamic_cast<MMouseSection*>(mouse->FindMode(MouseModeIndex::Section)) : nullptr)
        section->AddListener(&listener);
}

void CTrianglesPerpendicular::OnNotify(INotification* notification)
{
    auto* section = dynamic_cast<MMouseSection::Notification*>(notification);
    if (!section || !IsEnabled())
        return;
    // A reset only disables the listener. It stays attached and ignores everything until the next
    // Start.
    if (section->code == MMouseSection::DEFINITION_RESET) {
        SetEnabled(false);
        return;
    }
    if (section->code != MMouseSection::DEFINITION_TAKEN || !section->mode)
        return;
    MMPoint3d<double> triangle[3];
    CorvanCore::DataSetView* view = section->mode->GetOwnerView();
    if (!view || !view->GetDataSet() || !section->mode->GetTriangle(triangle))
        return;
    if (AlignViewToTrianglePlane(triangle, view->GetViewPoint()))
        CorvanCore::RedrawAllViews();
}

bool AlignViewToTrianglePlane(const MMPoint3d<double> triangle[3], CorvanCore::ViewPoint& viewPoint)
{
    MMPoint3d<double> n = Cross(triangle[1] - triangle[0], triangle[2] - triangle[0]);
    // A triangle without area has no normal; the view is then left untouched and the caller
    // doesn't redraw.
    if (!NormalizeVector(n))
        return false;
    const MMTransformMatrix before = viewPoint.GetRotationMatrix();
    // The camera's third row points towards the viewer.
    const MMPoint3d<double> d(-before.matrix[8], -before.matrix[9], -before.matrix[10]);
    // Of the two normals, the one on the view direction's side is used, so the vertex order
    // doesn't matter and the turn never exceeds 90 degrees. A normal pointing straight at the
    // viewer gives -1, is flipped and needs no turn.
    if (DotProduct(d, n) < 0)
        n = MMPoint3d<double>(-n.x, -n.y, -n.z);
    const MMPoint3d<double> centre((triangle[0].x + triangle[1].x + triangle[2].x) / 3,
                                   (triangle[0].y + triangle[1].y + triangle[2].y) / 3,
                                   (triangle[0].z + triangle[1].z + triangle[2].z) / 3);
    // Where the centre lies in view coordinates before the turn; the shift at the end needs it.
    MMPoint3d<double> was;
    before.Transform(was, centre, false);
    // The turn that takes the normal onto the current view direction, applied before the
    // camera's: the camera then looks along the normal.
    MMTransformMatrix after;
    const MMPoint3d<double> axis = Cross(n, d);
    // Rounding can push the product of two unit vectors slightly past 1, where acos would give
    // NaN.
    const double angle = std::acos(std::clamp(DotProduct(d, n), -1.0, 1.0));
    if (!after.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), axis, angle))
        after.SetIdentity(); // already looking along it
    after.PreMultiply(before);
    double a1 = 0, a2 = 0, a3 = 0;
    ExtractRotationAngles(after, a1, a2, a3);
    viewPoint.SetAngles(a1, a2, a3);
    MMPoint3d<double> now;
    // Read back from the view point, so the shift is measured with the rotation now in force.
    viewPoint.GetRotationMatrix().Transform(now, centre, false);
    double window[6];
    viewPoint.GetViewWindow(window);
    // Moves the window along with the centre, so the triangle keeps its place on screen and the
    // zoom stays. If the centre goes from (10, 5) to (14, 2), dx is 4 and dy is -3, and an x range
    // of 0 to 100 becomes 4 to 104. The array holds both x limits before the y limits, while the
    // setter takes them in turn, hence the indexes 0, 2, 1, 3.
    const double dx = now.x - was.x, dy = now.y - was.y;
    viewPoint.SetViewWindow(window[0] + dx, window[2] + dy, window[1] + dx, window[3] + dy);
    return true;
}

// Has to run before the view's command can work; it only installs the hook, and listening begins
// when the hook is called.
void RegisterTriangleAngleTools()
{
    CCorvanView::Hooks().startPerpendicularView = [] { CTrianglesPerpendicular::Start(); };
}
