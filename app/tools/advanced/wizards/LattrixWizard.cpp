/*
 * Runs a wizard that puts a box round the selected parts, perforates its walls and engraves or
 * embosses a label on it. Pages 1 to 3 load their settings from the preferences, and each one's
 * PrepareStep validates the fields and fills the parameters of one operation, whose _DoOperation
 * changes the scene. The pages share no pointer to the box: each step finds it anew by the
 * kProperty mark among the selected parts, so it must stay selected and marked until OnWizardEnd
 * removes the mark. Lengths are in the user's unit in page members and in internal units in
 * preferences and parameters.
 */
#include "tools/advanced/wizards/LattrixWizard.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <iterator>
#include <map>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandStatus.h"
#include "document/parts/PartHelpers.h"
#include "document/LabelData.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/mesh/core/MStlBase.h"
#include "mfcext/Static.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/Format.h"
#include "tools/creation/BooleanOperation.h"
#include "ui/mouse/MouseManager.h"
#include "ui/tooldialogs/DialogHelpers.h"
#include "ui/tooldialogs/QuestionDialogs.h"
#include "ui/view/CorvanView.h"

namespace {

constexpr const wchar_t* kChapter = SimpleWizardPageBaseImpl::kChapter;
constexpr int kSelectionMode = 11;
// Not an owner: set by OpenLattrixWizard once the window is created, cleared by the wizard's
// destructor, and non-null means a wizard is open.
ISimpleWizard* g_wizard = nullptr;

std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

double UserFromStored(double stored)
{
    // Stored lengths are whole internal units, 10000 to the millimetre: 60000 reads as 6 when the
    // user's unit is millimetres. A fraction in the preference is cut off.
    return FixedToUnitValue(MUserUnit::GetInstance(), int32_t(std::trunc(stored)));
}

int32_t StoredFromUser(double user)
{
    return UnitValueToFixed(MUserUnit::GetInstance(), user);
}

double UserLengthOfMm(double mm)
{
    return MUserUnit::GetInstance().ConvertFromMmToUI(mm);
}

LONG UnitDecimals()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
}

double Preference(const wchar_t* key, double fallback)
{
    return CorvanCore::GetPreference<double>(kChapter, key, fallback);
}

void StorePreference(const wchar_t* key, double value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, key, value);
}

void StoreFlag(const wchar_t* key, bool value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, key, value);
}

void SetUnitStatics(CWnd& page, std::initializer_list<UINT> ids)
{
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : ids)
        page.SetDlgItemText(int(id), unit);
}

// "label = value unit" with the value as the page shows it.
std::wstring LengthLine(CWnd& page, UINT label, double value)
{
    CString caption;
    if (CWnd* control = page.GetDlgItem(int(label)))
        control->GetWindowText(caption);
    return hvn::win::FormatW(L"%s = %.*f %s\n", caption.GetString(), int(UnitDecimals()), value,
                             MUserUnit::GetInstance().GetAbbreviation());
}

// The view's window round the box as the view's turn shows it.
void FrameBoxInView(const CorvanCore::Part& box, MStlBase& mesh, CorvanCore::ViewPoint& camera)
{
    const double x[2] = {double(mesh.GetBoundingBoxMinX()), double(mesh.GetBoundingBoxMaxX())};
    const double y[2] = {double(mesh.GetBoundingBoxMinY()), double(mesh.GetBoundingBoxMaxY())};
    const double z[2] = {double(mesh.GetBoundingBoxMinZ()), double(mesh.GetBoundingBoxMaxZ())};
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    // The three bits of k choose minimum or maximum per axis: k = 5 takes x max, y min, z max. All
    // eight corners are needed, since after the two turns any of them can be the outermost on
    // screen. The camera must already have its final angles.
    for (int k = 0; k < 8; ++k) {
        MMPoint3d<double> scene, seen;
        box.GetTransformation().Transform(scene, MMPoint3d<double>{x[k & 1], y[(k >> 1) & 1], z[k >> 2]}, false);
        camera.GetRotationMatrix().Transform(seen, scene, false);
        lo[0] = std::min(lo[0], seen.x), hi[0] = std::max(hi[0], seen.x);
        lo[1] = std::min(lo[1], seen.y), hi[1] = std::max(hi[1], seen.y);
    }
    camera.SetViewWindow(lo[0], lo[1], hi[0], hi[1]);
}

void AfterMeshChange(CorvanCore::Part* part)
{
    // The mesh was changed in place behind the part, so boxes the part worked out earlier no
    // longer match it.
    if (part)
        part->InvalidateBoundingBoxes();
    CorvanCore::RedrawAllViews();
}

} // namespace

// ---------------------------------------------------------------- steps

namespace Lattrix {

bool OperationCreate::_PreOperation()
{
    return !m_parameters.parts.empty();
}

bool OperationCreate::_DoOperation()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    if (!active)
        return false;
    // The same turn measures the contents and later places the part; with two different ones the
    // box would not enclose the parts.
    const MMTransformMatrix rotation = BoxRotation(m_parameters.values);
    const CorvanCore::IntegerBox contents = ContentsBox(m_parameters.parts, rotation);
    auto mesh = std::make_unique<MStlBase>();
    int code = 0;
    {
        MProgressController window(Text(kStatus).c_str(), false, false, true, true, nullptr, false);
        MProgress bar(0, 1.0);
        code = BuildBoxMesh(contents, m_parameters.values, *mesh, BooleanTool::CombinationProgress(bar, 0));
        // A cancel is tested before the code, so it ends the step without the failure message.
        if (MProgress::GetAbortFlag())
            return false;
    }
    if (code != 0 || mesh->CountTriangles() == 0) {
        AfxMessageBox(kFailed, MB_OK | MB_ICONERROR);
        return false;
    }
    // From here the part holds the mesh; on the earlier returns the unique_ptr frees it.
    auto* box = new CorvanCore::Part(mesh.release());
    box->SetName(m_parameters.name);
    box->SetTransformation(rotation);
    // The property marks the part as the box and carries the values that the perforation step and
    // page 3 read later.
    box->SetProperty(kProperty, new BoxProperty(m_parameters.values));
    db->MoveItemToDataSet(active, box, false);
    // FindLattrixPart looks only among selected parts, so without this the next step would not
    // find the box.
    box->SetSelected(true);
    GiveNextPartColour(box);
    m_box = box;
    CorvanCore::PostDocumentNotification(CorvanCore::DocPartsAdded, box);
    CorvanCore::RedrawAllViews();
    return true;
}

bool OperationPerforate::_PreOperation()
{
    return FindLattrixPart() != nullptr;
}

bool OperationPerforate::_DoOperation()
{
    CorvanCore::Part* box = FindLattrixPart();
    const BoxValues* values = GetBoxValues(box);
    MStlBase* mesh = box ? box->GetStl() : nullptr;
    if (!values || !mesh)
        return false;
    if (!m_parameters.perforated)
        return true;
    int code = 0;
    {
        MProgressController window(Text(kStatus).c_str(), false, false, true, true, nullptr, false);
        MProgress bar(0, 1.0);
        // PerforateBoxMesh works on the part's own mesh but replaces it only on success, so an
        // error here leaves the box as it was.
        code = PerforateBoxMesh(*mesh, *values, m_parameters.cellSize, m_parameters.interval,
                                BooleanTool::CombinationProgress(bar, 0));
        if (MProgress::GetAbortFlag())
            return false;
    }
    if (code != 0) {
        AfxMessageBox(kFailed, MB_OK | MB_ICONERROR);
        return false;
    }
    AfterMeshChange(box);
    return true;
}

// The label page blocks every command. The other kinds let the view ids through and one more id
// each, 32847 for kWizard and 38503 otherwise: under kPerforationPage 32787 and 38503 pass, while
// 32847 and 32785 are blocked.
bool CommandBlocker::IsBlocked(UINT id) const
{
    if (m_kind == kLabelPage)
        return true;
    const bool view = (id >= 32781 && id <= 32784) || (id >= 32786 && id <= 32792) || (id >= 32810 && id <= 32813) ||
                      id == 32823 || id == 32824 || id == 33440;
    if (view)
        return false;
    return !(m_kind == kWizard ? id == 32847 : id == 38503);
}

namespace {

CCorvanView* ActiveCorvanView()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
}

} // namespace

ScopedCommandBlocker::ScopedCommandBlocker(CommandBlocker::Kind kind) : m_blocker(kind)
{
    // The view is given a pointer to m_blocker, so this object must not move while registered. The
    // window handle is kept because the destructor can test a handle but not a dangling view
    // pointer. Without an active view nothing is registered.
    if (CCorvanView* view = ActiveCorvanView()) {
        view->AddCommandBlocker(&m_blocker);
        m_viewWindow = view->m_hWnd;
    }
}

ScopedCommandBlocker::~ScopedCommandBlocker()
{
    // Only from a view that still exists; a view closed meanwhile took its list along.
    if (!m_viewWindow || !::IsWindow(m_viewWindow))
        return;
    // FromHandlePermanent yields only objects already in MFC's permanent map and the cast checks
    // the class, so a handle reused by some other kind of window is left alone.
    if (auto* view = dynamic_cast<CCorvanView*>(CWnd::FromHandlePermanent(m_viewWindow)))
        view->RemoveCommandBlocker(&m_blocker);
}

namespace {

// Smallest rectangle round an outline, in outline units with y growing downwards, so top is the
// smaller number. It starts inverted: the first point sets all four sides, and an outline without
// points, or of no width or height, stays invalid.
struct OutlineBounds {
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    bool Valid() const { return left < right && top < bottom; }
};

OutlineBounds BoundsOf(const MShapeProfile& outline)
{
    OutlineBounds b;
    for (const auto* c = outline.head; c; c = c->next) {
        const auto* p = c->head;
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next) {
            b.left = std::min(b.left, p->x), b.right = std::max(b.right, p->x);
            b.top = std::min(b.top, p->y), b.bottom = std::max(b.bottom, p->y);
        }
    }
    return b;
}

// The side that carries the label and its lower left corner as its viewer sees it, in the
// mesh's frame.
struct LabelSide {
    bool front = true;
    double lo[3] = {}, hi[3] = {};
    // Seen from lowest X the viewer's right is -Y, so the lower left corner there lies at the
    // highest Y.
    MMPoint3d<double> Corner() const { return {lo[0], front ? lo[1] : hi[1], lo[2]}; }
};

LabelSide SideOf(MStlBase& mesh)
{
    LabelSide side;
    const double lo[3] = {double(mesh.GetBoundingBoxMinX()), double(mesh.GetBoundingBoxMinY()),
                          double(mesh.GetBoundingBoxMinZ())};
    const double hi[3] = {double(mesh.GetBoundingBoxMaxX()), double(mesh.GetBoundingBoxMaxY()),
                          double(mesh.GetBoundingBoxMaxZ())};
    std::copy(lo, lo + 3, side.lo);
    std::copy(hi, hi + 3, side.hi);
    // Equal widths go to the front. ActivatePage chooses its view by the same comparison, so both
    // have to change together.
    side.front = hi[0] - lo[0] >= hi[1] - lo[1];
    return side;
}

} // namespace

// Lays the outline on the chosen wall in a synthetic view straight onto that wall, independent of
// the camera on screen, and returns view, scale and origin for the engraving. The placement is
// complete only when the result is Placed.
LabelFit PlaceLabelOnBox(const CorvanCore::Part& box, MLabelData& label, int32_t margin, LabelPlacement& placement)
{
    MStlBase* mesh = box.GetStl();
    const MShapeProfile& outline = label.ActiveOutline();
    if (!mesh || mesh->CountTriangles() == 0 || !outline.head)
        return LabelFit::NoOutline;
    const OutlineBounds bounds = BoundsOf(outline);
    if (!bounds.Valid())
        return LabelFit::NoOutline;
    const double left = bounds.left, right = bounds.right, top = bounds.top, bottom = bounds.bottom;
    const LabelSide side = SideOf(*mesh);
    const bool front = side.front;
    const double* lo = side.lo;
    const double* hi = side.hi;
    // A pixel per thousand internal units; the outline's y grows down the screen, so the
    // screen's up is the box's Z. Front: right along X, seen from lowest Y. Left: right
    // along -Y, seen from lowest X.
    constexpr double k = 0.001;
    const double frontView[16] = {k, 0, 0, 0, 0, 0, -k, 0, 0, -k, 0, 0, 0, 0, 0, 1};
    const double leftView[16] = {0, -k, 0, 0, 0, 0, -k, 0, -k, 0, 0, 0, 0, 0, 0, 1};
    MMTransformMatrix local;
    local.SetMatrix(front ? frontView : leftView);
    LabelViewMapping mapping;
    mapping.lengthOf1000Pixels = 1000.0 / k;
    // The scale is outline units per pixel of this view. An outline 200 units wide at scale 2
    // covers 100 pixels, which k turns into 100000 internal units, 10 mm.
    const double scale = label.GetPreviewScale(nullptr, mapping);
    if (!(scale > 0) || !std::isfinite(scale))
        return LabelFit::NoOutline;
    const double width = (right - left) / scale / k, height = (bottom - top) / scale / k;
    const double sideWidth = front ? hi[0] - lo[0] : hi[1] - lo[1];
    // The margin counts on both sides: 100000 of text with a margin of 10000 needs 120000, and an
    // exact fit is accepted.
    if (width + 2.0 * margin > sideWidth || height + 2.0 * margin > hi[2] - lo[2])
        return LabelFit::TooLarge;
    MMPoint3d<double> corner;
    local.Transform(corner, side.Corner(), false);
    placement.scale = scale;
    // Dividing by scale turns outline units into pixels, so the outline's left edge lands one
    // margin to the right of the corner and its bottom edge one margin above it, above being
    // smaller y. A margin of 10000 is 10 pixels.
    placement.originX = corner.x + margin * k - left / scale;
    placement.originY = corner.y - margin * k - bottom / scale;
    // The scene's point goes back into the mesh's frame first.
    placement.view = box.GetTransformation();
    if (!placement.view.Invert())
        return LabelFit::NoOutline;
    placement.view.PreMultiply(local);
    return LabelFit::Placed;
}

MachineHider::MachineHider()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    m_set = db ? db->GetActiveDataSet() : nullptr;
    m_machine = m_set ? MachineLayer::GetMachine(m_set) : nullptr;
    // A machine that was hidden already is forgotten, so the destructor does not show what was
    // hidden before.
    if (!m_machine || !m_machine->IsVisible()) {
        m_machine = nullptr;
        return;
    }
    m_machine->SetVisible(false);
    CorvanCore::RedrawAllViews();
}

MachineHider::~MachineHider()
{
    // Only a machine that is still the data set's own comes back.
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    // ContainsDataSet comes before GetMachine, since m_set may have been deleted meanwhile and
    // must not be used until that is ruled out. m_machine is only compared until it is known to be
    // the set's machine.
    if (!m_machine || !db || !db->ContainsDataSet(m_set) || MachineLayer::GetMachine(m_set) != m_machine)
        return;
    m_machine->SetVisible(true);
    CorvanCore::RedrawAllViews();
}

// Gives the camera the angles under which the turned box looks as an unturned box did before the
// call. A box transformation that flattens an axis to nothing leaves the camera as it was.
void TurnCameraWithBox(const CorvanCore::Part& box, CorvanCore::ViewPoint& camera)
{
    // Columns of the box's turn and of the camera's, each the image of an axis.
    double turn[3][3], view[3][3];
    for (int j = 0; j < 3; ++j) {
        MMPoint3d<double> axis(j == 0, j == 1, j == 2), byBox, byCamera;
        box.GetTransformation().Transform(byBox, axis, true);
        camera.GetRotationMatrix().Transform(byCamera, axis, true);
        // Any scaling in the part's transformation is divided out, because the transpose below
        // inverts the turn only if its columns have length 1.
        const double length = std::sqrt(byBox.x * byBox.x + byBox.y * byBox.y + byBox.z * byBox.z);
        if (!(length > 0))
            return;
        for (int i = 0; i < 3; ++i) {
            turn[i][j] = byBox[i] / length;
            view[i][j] = byCamera[i];
        }
    }
    // The camera after the box's turn undone: view x turn transposed.
    double m[3][3];
    // Multiplying m by turn gives view again, which is why the box then looks unturned. For a box
    // without rotation turn is the identity, m equals view and the camera's rotation stays the
    // same.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = view[i][0] * turn[j][0] + view[i][1] * turn[j][1] + view[i][2] * turn[j][2];
    // The camera turns about X, then Y, then Z as Rx(a) Ry(b) Rz(c).
    constexpr double kDegrees = 180 / 3.141592653589793;
    // In this product m[0][2] is sin b, m[1][2] is -sin a cos b and m[0][1] is -cos b sin c.
    // Rounding can push the sine just past 1, where asin would give NaN, hence the clamp.
    const double b = std::asin(std::clamp(m[0][2], -1.0, 1.0));
    double a = 0, c = 0;
    if (std::fabs(m[0][2]) < 1 - 1e-12) {
        a = std::atan2(-m[1][2], m[2][2]);
        c = std::atan2(-m[0][1], m[0][0]);
    } else {
        // At b of plus or minus 90 degrees cos b vanishes and a and c turn about the same axis, so
        // c stays 0 and a takes the whole turn.
        a = std::atan2(m[1][0] * (b > 0 ? 1 : -1), m[1][1]);
    }
    camera.SetAngles(a * kDegrees, b * kDegrees, c * kDegrees);
}

void AnchorLabelPreview(const CorvanCore::Part& box, MLabelData& label, int32_t margin,
                        const CorvanCore::ViewPoint& camera)
{
    MStlBase* mesh = box.GetStl();
    const OutlineBounds bounds = BoundsOf(label.ActiveOutline());
    MMTransformMatrix view;
    camera.GetViewMatrix(view);
    int32_t viewport[4];
    camera.GetViewportRect(viewport);
    const LabelViewMapping mapping = label_outline::ViewMappingOf(view, viewport);
    if (!mesh || mesh->CountTriangles() == 0 || !bounds.Valid() || !(mapping.lengthOf1000Pixels > 0))
        return;
    MMPoint3d<double> corner;
    box.GetTransformation().Transform(corner, SideOf(*mesh).Corner(), false);
    const std::array<double, 3> at = mapping.project(corner.x, corner.y, corner.z), origin = mapping.project(0, 0, 0);
    // Margin in pixels of the present view: if 1000 pixels span 1000000 internal units, a margin
    // of 10000 is 10 pixels.
    const double inset = margin * 1000.0 / mapping.lengthOf1000Pixels;
    // The outline's lower left corner becomes the anchor and is put one margin inside the box's
    // corner, as PlaceLabelOnBox does for the engraving. The offsets count from the projected
    // scene origin and hold for the camera passed in, so turn the camera first.
    label.centreOnView = false;
    label.placementDistance = 0;
    label.anchorX = bounds.left;
    label.anchorY = bounds.bottom;
    label.offsetX = at[0] - origin[0] + inset;
    label.offsetY = at[1] - origin[1] - inset;
}

bool OperationLabel::_PreOperation()
{
    return FindLattrixPart() != nullptr && m_parameters.label != nullptr && m_parameters.depth > 0;
}

bool OperationLabel::_DoOperation()
{
    CorvanCore::Part* box = FindLattrixPart();
    MLabelData* label = m_parameters.label;
    if (!box || !label)
        return false;
    LabelPlacement placement;
    const LabelFit fit = PlaceLabelOnBox(*box, *label, m_parameters.margin, placement);
    if (fit != LabelFit::Placed) {
        AfxMessageBox(fit == LabelFit::TooLarge ? kTooLarge : kFailed, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The label tool's engraving on the box alone; the label keeps the tool's own choices.
    const int32_t depth = label->depth, direction = label->direction;
    const bool separate = label->isSeparateStl;
    label->depth = m_parameters.depth;
    label->direction = m_parameters.direction == ::OperationLabel::kEmboss ? ::OperationLabel::kEmboss
                                                                            : ::OperationLabel::kEngrave;
    label->isSeparateStl = false;
    ::OperationLabel engraving(*label, placement, {box});
    int failure = 0;
    engraving.ReportFailureTo(&failure);
    // Called directly rather than executed as an operation of its own, so undo rests on the box
    // that PrepareStep put into this operation's undo scope.
    const bool done = engraving._DoOperation();
    // Restored before the result is looked at, so success, failure and cancel all give the label
    // its earlier choices back.
    label->depth = depth;
    label->direction = direction;
    label->isSeparateStl = separate;
    if (!done) {
        if (failure != MrtOperatorBoolean::kCancelled)
            AfxMessageBox(kFailed, MB_OK | MB_ICONWARNING);
        return false;
    }
    AfterMeshChange(box);
    return true;
}

// The map merges equal names and sorts them: A, B, A gives [A]-[2] and then [B]-[1], each ended by
// the line break an edit control expects. No names give an empty text.
std::wstring PartListLabelText(const std::vector<std::wstring>& names)
{
    std::map<std::wstring, size_t> counts;
    for (const std::wstring& name : names)
        ++counts[name];
    std::wstring text;
    for (const auto& [name, count] : counts)
        text += L"[" + name + L"]-[" + std::to_wstring(count) + L"]\r\n";
    return text;
}

std::wstring TotalLabelLine(size_t count)
{
    return L"[" + Text(41373) + L"]-[" + std::to_wstring(count) + L"]\r\n";
}

// Adds the total line once or takes out its last occurrence, leaving the rest of the text alone.
// The match is on the whole line with count and line end, so a line is recognised only if total
// was built from the same count.
std::wstring LabelTextWithTotal(std::wstring text, const std::wstring& total, bool on)
{
    const size_t at = text.rfind(total);
    if (on && at == std::wstring::npos)
        text += total;
    else if (!on && at != std::wstring::npos)
        text.erase(at, total.size());
    return text;
}

std::vector<std::wstring> SelectedContentNames()
{
    std::vector<std::wstring> names;
    // The box is itself selected after the first step and must not count as content. Equal names
    // are kept, since PartListLabelText counts them.
    for (CorvanCore::Part* part : GetSelectedPartsOfActiveDataSet())
        if (part && !part->GetProperty(kProperty))
            names.push_back(part->GetName());
    return names;
}

} // namespace Lattrix

// ---------------------------------------------------------------- page 1

LattrixPage1Impl::LattrixPage1Impl(CWnd* parent) : SimpleWizardPageBaseImpl(kTemplate, parent)
{
    // These 6 mm and 1 mm match the preference fallbacks 60000 and 10000, which LoadPageSettings
    // puts in their place when the dialog opens.
    margin = UserLengthOfMm(6.0);
    wall = cover = UserLengthOfMm(1.0);
}

BOOL LattrixPage1Impl::OnInitDialog()
{
    // Loaded before the base call, because the base's OnInitDialog moves the members into the
    // controls.
    LoadPageSettings();
    SimpleWizardPageBaseImpl::OnInitDialog();
    SetUnitStatics(*this, {kMarginUnit, kWallUnit, kCoverUnit});
    return TRUE;
}

void LattrixPage1Impl::DoDataExchange(CDataExchange* dx)
{
    SimpleWizardPageBaseImpl::DoDataExchange(dx);
    const LONG d = UnitDecimals();
    DDX(dx, int(kMargin), margin, d);
    // Each range check follows the exchange of the same field, as MFC needs to put the focus on
    // the field that fails. The limits are given in millimetres and converted, so 1 to 100 mm
    // reads as about 0.0394 to 3.937 in inches.
    DDV_MinMaxDouble(dx, margin, UserLengthOfMm(1.0), UserLengthOfMm(100.0));
    DDX(dx, int(kWall), wall, d);
    DDV_MinMaxDouble(dx, wall, UserLengthOfMm(0.01), UserLengthOfMm(100.0));
    DDX(dx, int(kCover), cover, d);
    DDV_MinMaxDouble(dx, cover, UserLengthOfMm(0.01), UserLengthOfMm(100.0));
    DDX_Check(dx, int(kRotation), rotation);
    for (auto [id, value] : {std::pair{kRotX, &rotX}, std::pair{kRotY, &rotY}, std::pair{kRotZ, &rotZ}}) {
        DDX(dx, int(id), *value, 2);
        DDV_MinMaxDouble(dx, *value, -30.0, 30.0);
    }
    for (UINT id : {kRotX, kRotY, kRotZ})
        EnableDialogControl(*this, id, rotation != 0);
}

BOOL LattrixPage1Impl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kRotation && HIWORD(wParam) == BN_CLICKED) {
        const bool on = IsDlgButtonChecked(int(kRotation)) == BST_CHECKED;
        for (UINT id : {kRotX, kRotY, kRotZ})
            EnableDialogControl(*this, id, on);
        return TRUE;
    }
    return SimpleWizardPageBaseImpl::OnCommand(wParam, lParam);
}

void LattrixPage1Impl::GetPageTitle(std::wstring& title)
{
    title = Text(kTitle);
}

bool LattrixPage1Impl::CanExecutePage()
{
    return !GetSelectedPartsOfActiveDataSet().empty();
}

void LattrixPage1Impl::ActivatePage()
{
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        mouse->ActivateMode(kSelectionMode);
}

void LattrixPage1Impl::DeactivatePage()
{
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        mouse->PopAllModes();
}

void LattrixPage1Impl::LoadPageSettings()
{
    margin = UserFromStored(Preference(L"margin", 60000));
    wall = UserFromStored(Preference(L"thickness", 10000));
    cover = UserFromStored(Preference(L"cover_thickness", 10000));
    rotation = CorvanCore::GetPreference<bool>(kChapter, L"rotation_enabled", false) ? 1 : 0;
    rotX = Preference(L"rotation_x", 0);
    rotY = Preference(L"rotation_y", 0);
    rotZ = Preference(L"rotation_z", 0);
}

void LattrixPage1Impl::SavePageSettings()
{
    StorePreference(L"margin", StoredFromUser(margin));
    // Page 2 reads thickness and cover_thickness back to limit its cell size, so both keys must be
    // saved before that page is activated.
    StorePreference(L"thickness", StoredFromUser(wall));
    StorePreference(L"cover_thickness", StoredFromUser(cover));
    StoreFlag(L"rotation_enabled", rotation != 0);
    StorePreference(L"rotation_x", rotX);
    StorePreference(L"rotation_y", rotY);
    StorePreference(L"rotation_z", rotZ);
}

bool LattrixPage1Impl::PrepareStep(Lattrix::OperationCreate& operation, std::wstring& description)
{
    // Without a window the members are used as they stand; with one, a field that fails its check
    // stops the step.
    if (m_hWnd && !UpdateData(TRUE))
        return false;
    std::vector<CorvanCore::Part*> parts;
    // A selected box of this wizard is not content, or the new box would be built round the old
    // one.
    for (CorvanCore::Part* part : GetSelectedPartsOfActiveDataSet())
        if (part && !part->GetProperty(Lattrix::kProperty))
            parts.push_back(part);
    if (parts.empty() ||
        !DocumentHooks::GetPartMemoryStates().EnsurePartsInMemory(GetSelectedPartsOfActiveDataSet(), true))
        return false;
    Lattrix::CreateParameters& p = operation.GetParameters();
    p.parts = parts;
    p.values.margin = StoredFromUser(margin);
    p.values.wallThickness = StoredFromUser(wall);
    p.values.coverThickness = StoredFromUser(cover);
    p.values.rotationEnabled = rotation != 0;
    p.values.rotationX = rotX;
    p.values.rotationY = rotY;
    p.values.rotationZ = rotZ;
    p.name = L"Lattrix";
    for (CorvanCore::Part* part : parts)
        operation.AddToUndoScope(part);
    description = Text(kTitle) + L"\n";
    if (m_hWnd)
        description += LengthLine(*this, 6660, margin) + LengthLine(*this, 6661, wall) + LengthLine(*this, 6662, cover);
    return true;
}

// ---------------------------------------------------------------- page 2

LattrixPage2Impl::LattrixPage2Impl(CWnd* parent) : SimpleWizardPageBaseImpl(kTemplate, parent)
{
    cellSize = UserLengthOfMm(5.0);
    interval = UserLengthOfMm(2.0);
    maxCellSize = INT32_MAX;
}

BOOL LattrixPage2Impl::OnInitDialog()
{
    LoadPageSettings();
    SimpleWizardPageBaseImpl::OnInitDialog();
    SetUnitStatics(*this, {kCellUnit, kIntervalUnit});
    UpdateControls();
    return TRUE;
}

void LattrixPage2Impl::DoDataExchange(CDataExchange* dx)
{
    SimpleWizardPageBaseImpl::DoDataExchange(dx);
    const LONG d = UnitDecimals();
    // The radio index comes first because the range checks below depend on it: 0 is perforated, 1
    // closed.
    DDX_Radio(dx, int(kPerforated), perforation);
    // One step of the last decimal is allowed on top, so that a limit rounded up for display can
    // be typed back. A limit below 1 mm drops the lower bound to 0, since the range would
    // otherwise be empty.
    const double hi = maxCellSize + std::pow(10.0, -double(d));
    const double lo = hi < UserLengthOfMm(1.0) ? 0.0 : UserLengthOfMm(1.0);
    DDX(dx, int(kCell), cellSize, d);
    // On saving, a closed box skips the check, so a leftover cell size in the disabled field
    // cannot hold the page back.
    if (perforation == 0 || !dx->m_bSaveAndValidate)
        DDV_MinMaxDouble(dx, cellSize, lo, hi);
    DDX(dx, int(kInterval), interval, d);
    if (perforation == 0 || !dx->m_bSaveAndValidate)
        DDV_MinMaxDouble(dx, interval, UserLengthOfMm(1.0), UserLengthOfMm(10.0));
}

BOOL LattrixPage2Impl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if ((LOWORD(wParam) == kPerforated || LOWORD(wParam) == kClosed) && HIWORD(wParam) == BN_CLICKED) {
        UpdateControls();
        return TRUE;
    }
    return SimpleWizardPageBaseImpl::OnCommand(wParam, lParam);
}

void LattrixPage2Impl::UpdateControls()
{
    const bool perforated = IsDlgButtonChecked(int(kPerforated)) == BST_CHECKED;
    for (UINT id : {kCell, kInterval})
        EnableDialogControl(*this, id, perforated);
}

void LattrixPage2Impl::GetPageTitle(std::wstring& title)
{
    title = Text(kTitle);
}

void LattrixPage2Impl::ActivatePage()
{
    m_blocker = std::make_unique<Lattrix::ScopedCommandBlocker>(Lattrix::CommandBlocker::kPerforationPage);
    CorvanCore::Part* box = Lattrix::FindLattrixPart();
    if (box)
        box->SetProperty(Lattrix::kPreviewProperty, new CorvanCore::SimplePropertyValue<bool>(true));
    const int32_t limit = Lattrix::GetLattrixMaxCellSize(int32_t(Preference(L"thickness", 10000)),
                                                         int32_t(Preference(L"cover_thickness", 10000)));
    // INT32_MAX stands for no box and must not be converted as if it were a length.
    maxCellSize = limit == INT32_MAX ? double(INT32_MAX) : UserFromStored(limit);
    m_sheetLock = std::make_unique<ToolSheetLock>(
        std::vector<std::wstring>{L"View.Toolsheet.View", L"View.Toolsheet.Measure", L"View.Toolsheet.Annotation"});
}

void LattrixPage2Impl::DeactivatePage()
{
    m_blocker.reset();
    m_sheetLock.reset();
    if (CorvanCore::Part* box = Lattrix::FindLattrixPart())
        box->SetProperty(Lattrix::kPreviewProperty, new CorvanCore::SimplePropertyValue<bool>(false));
}

void LattrixPage2Impl::LoadPageSettings()
{
    cellSize = UserFromStored(Preference(L"cell_size", 50000));
    interval = UserFromStored(Preference(L"interval", 20000));
    perforation = CorvanCore::GetPreference<bool>(kChapter, L"perforated_box", true) ? 0 : 1;
    cellSize = std::min(cellSize, maxCellSize);
}

void LattrixPage2Impl::SavePageSettings()
{
    StorePreference(L"cell_size", StoredFromUser(cellSize));
    StorePreference(L"interval", StoredFromUser(interval));
    StoreFlag(L"perforated_box", perforation == 0);
}

bool LattrixPage2Impl::PrepareStep(Lattrix::OperationPerforate& operation, std::wstring& description)
{
    if (m_hWnd && !UpdateData(TRUE))
        return false;
    CorvanCore::Part* box = Lattrix::FindLattrixPart();
    if (!box)
        return false;
    Lattrix::PerforateParameters& p = operation.GetParameters();
    p.perforated = perforation == 0;
    p.cellSize = StoredFromUser(cellSize);
    p.interval = StoredFromUser(interval);
    operation.AddToUndoScope(box);
    description = Text(kTitle) + L"\n";
    if (m_hWnd && p.perforated)
        description += LengthLine(*this, 6663, cellSize) + LengthLine(*this, 6664, interval);
    return true;
}

// ---------------------------------------------------------------- page 3

LattrixPage3Impl::LattrixPage3Impl(CWnd* parent) : SimpleWizardPageBaseImpl(kTemplate, parent)
{
    labelDepth = UserLengthOfMm(0.5);
    labelMargin = UserLengthOfMm(1.0);
    maxDepthBase = maxMargin = coverThickness = std::numeric_limits<double>::max();
    // This also writes the stored font into Label(), which is the document's label when a document
    // is open.
    LoadPageSettings();
}

LattrixPage3Impl::~LattrixPage3Impl() = default;

// Returns the document's shared label when there is a document, otherwise one owned by this page
// and made on first use. Ask for it again each time, as the current document may change, and
// expect edits to stay in the shared label until DeactivatePage resets it.
MLabelData& LattrixPage3Impl::Label()
{
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        return document->GetLabelData();
    if (!m_ownLabel)
        m_ownLabel = std::make_unique<MLabelData>();
    return *m_ownLabel;
}

BOOL LattrixPage3Impl::OnInitDialog()
{
    SimpleWizardPageBaseImpl::OnInitDialog();
    SetUnitStatics(*this, {kDepthUnit, kMarginUnit, kHeightUnit});
    m_picture = questionpictures::ShowPngOn(*this, kPicture, L"PICTURE_LATTRIX_STEP3");
    ShowDialogControl(*this, kHidden, false);
    UpdateFontTexts();
    return TRUE;
}

void LattrixPage3Impl::DoDataExchange(CDataExchange* dx)
{
    SimpleWizardPageBaseImpl::DoDataExchange(dx);
    const LONG d = UnitDecimals();
    const double step = std::pow(10.0, -double(d));
    DDX_Radio(dx, int(kEmboss), labelDirection);
    DDX_Check(dx, int(kTotal), showTotal);
    DDX(dx, int(kDepth), labelDepth, d);
    // The label may go no deeper than half the wall: a wall of 1 mm allows 0.5 mm plus one step of
    // the last decimal.
    DDV_MinMaxDouble(dx, labelDepth, UserLengthOfMm(0.01), 0.5 * maxDepthBase + step);
    DDX(dx, int(kMargin), labelMargin, d);
    DDV_MinMaxDouble(dx, labelMargin, UserLengthOfMm(0.01), maxMargin + step);
}

BOOL LattrixPage3Impl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kText && code == EN_CHANGE) {
        UpdatePreview();
        return TRUE;
    }
    // The margin is read on leaving the field, not at each key, because a half-typed number could
    // fail validation and raise its message.
    if (id == kMargin && code == EN_KILLFOCUS) {
        if (UpdateData(TRUE))
            UpdatePreview();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kPartList:
            if (UpdateData(TRUE))
                FillPartList();
            return TRUE;
        case kTotal:
            if (UpdateData(TRUE))
                ApplyTotal();
            return TRUE;
        case kFont:
            ChooseFont();
            return TRUE;
        default:
            break;
        }
    }
    return SimpleWizardPageBaseImpl::OnCommand(wParam, lParam);
}

void LattrixPage3Impl::GetPageTitle(std::wstring& title)
{
    title = Text(kTitle);
}

void LattrixPage3Impl::ActivatePage()
{
    if (CorvanCore::Part* box = Lattrix::FindLattrixPart()) {
        if (const Lattrix::BoxValues* values = Lattrix::GetBoxValues(box)) {
            maxDepthBase = UserFromStored(values->wallThickness);
            coverThickness = UserFromStored(values->coverThickness);
        }
        if (MStlBase* mesh = box->GetStl()) {
            const int64_t dx = int64_t(mesh->GetBoundingBoxMaxX()) - mesh->GetBoundingBoxMinX();
            const int64_t dy = int64_t(mesh->GetBoundingBoxMaxY()) - mesh->GetBoundingBoxMinY();
            const int64_t dz = int64_t(mesh->GetBoundingBoxMaxZ()) - mesh->GetBoundingBoxMinZ();
            // Half the smaller of the height and the wider side, as the label sits on the wider
            // wall: 300000 by 100000 and 200000 high gives 100000. Above that, two margins would
            // leave no room.
            maxMargin = UserFromStored(double(std::min(dz, std::max(dx, dy)) / 2));
            // The labelled side faces the viewer: the front of a wide box, the left of a deep one.
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_COMMAND, dx < dy ? 32788 : 32787, 0);
            // SendMessage returns after the view command has been handled, so the turn starts from
            // that view. The framing comes last because it measures with the final camera, and the
            // preview below is projected with it too.
            if (CorvanCore::DataSet* set = box->GetDataSet()) {
                Lattrix::TurnCameraWithBox(*box, set->GetViewPoint());
                FrameBoxInView(*box, *mesh, set->GetViewPoint());
            }
        }
    }
    UpdateFontTexts();
    if (m_hWnd && showTotal)
        ApplyTotal();
    // Only now, because kLabelPage blocks every command id, including the view command sent above.
    m_blocker = std::make_unique<Lattrix::ScopedCommandBlocker>(Lattrix::CommandBlocker::kLabelPage);
    m_sheetLock = std::make_unique<ToolSheetLock>();
    m_machineHider = std::make_unique<Lattrix::MachineHider>();
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        mouse->PopAllModes();
}

void LattrixPage3Impl::DeactivatePage()
{
    m_blocker.reset();
    m_sheetLock.reset();
    m_machineHider.reset();
    // The label tool finds the document's label as it left it before the wizard.
    MLabelData& label = Label();
    // The label step uses this same object through its parameters, so it has to have run before
    // the label is emptied here.
    label.Clear();
    label.centreOnView = true;
    label.anchorX = label.anchorY = label.offsetX = label.offsetY = 0;
    CorvanCore::RedrawAllViews();
}

void LattrixPage3Impl::LoadPageSettings()
{
    labelDepth = UserFromStored(Preference(L"label_depth", 5000));
    labelMargin = UserFromStored(Preference(L"label_margin", 10000));
    labelDirection = CorvanCore::GetPreference<int32_t>(kChapter, L"label_direction", 1) == 0 ? 0 : 1;
    showTotal = CorvanCore::GetPreference<int32_t>(kChapter, L"show_total", 0) != 0 ? 1 : 0;
    const std::wstring face = CorvanCore::GetPreference<std::wstring>(kChapter, L"label_font", std::wstring());
    if (!face.empty()) {
        LOGFONTW& font = Label().font;
        // The name is cut to leave room for the terminating zero in the fixed array.
        const size_t n = std::min(face.size(), std::size(font.lfFaceName) - 1);
        std::copy_n(face.begin(), n, font.lfFaceName);
        font.lfFaceName[n] = 0;
        const int size = CorvanCore::GetPreference<int32_t>(kChapter, L"label_font_height", 0);
        if (size != 0)
            font.lfHeight = size;
    }
}

void LattrixPage3Impl::SavePageSettings()
{
    StorePreference(L"label_depth", StoredFromUser(labelDepth));
    StorePreference(L"label_margin", StoredFromUser(labelMargin));
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(kChapter, L"label_direction", int32_t(labelDirection));
        preferences->SetValue(kChapter, L"show_total", int32_t(showTotal));
        const LOGFONTW& font = Label().font;
        preferences->SetValue(kChapter, L"label_font", std::wstring(font.lfFaceName));
        preferences->SetValue(kChapter, L"label_font_height", int32_t(font.lfHeight));
    }
}

void LattrixPage3Impl::UpdateFontTexts()
{
    const LOGFONTW& font = Label().font;
    HDC screen = ::GetDC(nullptr);
    const int dpi = std::max(1, ::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
    // A negative lfHeight is the character height in pixels: -16 at 96 dpi gives 12 points.
    const int points = -MulDiv(int(font.lfHeight), 72, dpi);
    // Points to millimetres by way of internal units, 254000 to the inch and 10000 to the
    // millimetre: 12 points become about 4.233.
    textHeight = points * 254000.0 / 72.0 / 10000.0;
    if (!m_hWnd)
        return;
    std::wstring text = hvn::win::FormatW(L"%s, %d", font.lfFaceName, points);
    if (font.lfWeight > 500)
        text += L", Bold";
    if (font.lfItalic)
        text += L", Italic";
    if (font.lfUnderline)
        text += L", UnderLine";
    if (font.lfStrikeOut)
        text += L", StrikeOut";
    SetDlgItemText(int(kFontText), text.c_str());
    const double user = UserLengthOfMm(textHeight);
    SetDlgItemText(int(kHeight), hvn::win::FormatW(UnitDecimals() == 4 ? L"%.4f" : L"%.3f", user).c_str());
    UpdatePreview();
}

void LattrixPage3Impl::ChooseFont()
{
    CFontDialog dialog(&Label().font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_TTONLY | CF_NOSCRIPTSEL, this);
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetCurrentFont(&Label().font);
    UpdateFontTexts();
}

void LattrixPage3Impl::FillPartList()
{
    const std::vector<std::wstring> names = Lattrix::SelectedContentNames();
    std::wstring text = Lattrix::PartListLabelText(names);
    if (showTotal)
        text += Lattrix::TotalLabelLine(names.size());
    // This replaces whatever was typed. A multiline edit sends no EN_CHANGE for text set by the
    // program, so the preview is updated by hand afterwards.
    SetDlgItemText(int(kText), text.c_str());
    UpdatePreview();
}

void LattrixPage3Impl::ApplyTotal()
{
    CString text;
    GetDlgItemText(int(kText), text);
    // The count comes from the same selection as in FillPartList, so while the selection is
    // unchanged a total line put there by the list is recognised and not doubled. Typed lines are
    // kept.
    const std::wstring total = Lattrix::TotalLabelLine(Lattrix::SelectedContentNames().size());
    SetDlgItemText(int(kText), Lattrix::LabelTextWithTotal(text.GetString(), total, showTotal != 0).c_str());
    UpdatePreview();
}

void LattrixPage3Impl::UpdatePreview()
{
    MLabelData& label = Label();
    label.Clear();
    label.mode = 0;
    label.onCircle = false;
    if (m_hWnd) {
        CString text;
        GetDlgItemText(int(kText), text);
        // Every non-empty line of the edit, whatever line ends it uses.
        std::wstring line;
        // The added line feed closes the last line. A, carriage return, line feed, B calls AddLine
        // with A, an empty string and B.
        for (wchar_t c : std::wstring(text.GetString()) + L"\n") {
            if (c == L'\r' || c == L'\n') {
                label.AddLine(line);
                line.clear();
            } else {
                line += c;
            }
        }
    }
    label.textHeight = float(textHeight);
    // Text, font and height have to be set before the outline is built, and the outline before
    // AnchorLabelPreview, which reads its bounds.
    label.BuildOutline(false, false);
    CorvanCore::Part* box = Lattrix::FindLattrixPart();
    if (CorvanCore::DataSet* set = box ? box->GetDataSet() : nullptr)
        Lattrix::AnchorLabelPreview(*box, label, StoredFromUser(labelMargin), set->GetViewPoint());
    CorvanCore::RedrawAllViews();
}

bool LattrixPage3Impl::PrepareStep(Lattrix::OperationLabel& operation, std::wstring& description)
{
    if (m_hWnd && !UpdateData(TRUE))
        return false;
    CorvanCore::Part* box = Lattrix::FindLattrixPart();
    if (!box)
        return false;
    UpdatePreview();
    MLabelData& label = Label();
    if (label.Lines().empty() || !label.ActiveOutline().head) {
        AfxMessageBox(Lattrix::OperationLabel::kNoText, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    Lattrix::LabelParameters& p = operation.GetParameters();
    // The operation gets a pointer, not a copy, so the label must stay filled until the step is
    // done.
    p.label = &label;
    p.depth = StoredFromUser(labelDepth);
    p.margin = StoredFromUser(labelMargin);
    p.direction = labelDirection;
    operation.AddToUndoScope(box);
    description = Text(kTitle) + L"\n";
    if (m_hWnd)
        description += LengthLine(*this, kDepthLabel, labelDepth) + LengthLine(*this, kMarginLabel, labelMargin);
    return true;
}

// ---------------------------------------------------------------- wizard

LattrixWizardImpl::LattrixWizardImpl() : SimpleWizardBaseImpl(kAllButtons)
{
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        mouse->PopAllModes();
}

LattrixWizardImpl::~LattrixWizardImpl()
{
    // At most one wizard exists; its adapter part is gone by now, so no comparison.
    g_wizard = nullptr;
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        mouse->ActivateMode(kSelectionMode);
}

void LattrixWizardImpl::CreatePages()
{
    LattrixTypePageMade type = CreateLattrixTypePage(this);
    if (type.page) {
        m_typeGetter = type.getter;
        m_typePage = AddPage(std::move(type.page));
        // Both chains begin with the same type page and hold plain pointers, while AddPage takes
        // ownership. Without a type page the box chain starts at page 1 and OnNext has no type to
        // ask.
        m_boxChain.m_pages.push_back(m_typePage);
        m_freeformChain.m_pages.push_back(m_typePage);
    }
    // A page whose Create fails is dropped and the chain goes on without it; the order of the
    // calls below is the order of the steps.
    auto add = [this](std::unique_ptr<ISimpleWizardPage> page, PageChainerSequential& chain) {
        if (page && page->Create(this))
            chain.m_pages.push_back(AddPage(std::move(page)));
    };
    add(std::make_unique<LattrixPage1>(), m_boxChain);
    add(std::make_unique<LattrixPage2>(), m_boxChain);
    add(std::make_unique<LattrixPage3>(), m_boxChain);
    if (std::unique_ptr<ISimpleWizardPage> freeform = CreateLattrixFreeformPage(this))
        m_freeformChain.m_pages.push_back(AddPage(std::move(freeform)));
}

void LattrixWizardImpl::OnNext()
{
    // The chain is chosen only on leaving the type page and before the base call moves on; type 1
    // gives index 1, anything else index 0.
    if (m_typeGetter && GetPageChainer()->GetCurrentPage() == m_typePage)
        m_chainIndex = m_typeGetter->GetSelectedType() == 1 ? 1 : 0;
    SimpleWizardBaseImpl::OnNext();
}

void LattrixWizardImpl::OnWizardEnd(bool cancelled)
{
    if (cancelled) {
        SimpleWizardBaseImpl::OnWizardEnd(true);
        CorvanCore::RedrawAllViews();
        return;
    }
    if (CorvanCore::Part* box = Lattrix::FindLattrixPart()) {
        {
            CorvanCore::HistoryUtilities::ScopedOperationEvent event(box->GetStl(), 1);
            std::wstring text = Text(kHistoryText) + L"\n";
            for (const std::wstring& line : GetDescriptions())
                text += line;
            event.SetDescription(text);
        }
        // Without the mark the box is an ordinary part, so a later run of the wizard can take it
        // as content.
        box->RemoveProperty(Lattrix::kPreviewProperty);
        box->RemoveProperty(Lattrix::kProperty);
    }
    // The box is still selected and goes into the group together with its contents; fewer than two
    // parts make no group.
    const std::vector<CorvanCore::Part*> selected = GetSelectedPartsOfActiveDataSet();
    if (selected.size() >= 2) {
        auto group = std::make_unique<Operations::OperationGroup>();
        for (CorvanCore::Part* part : selected)
            group->AddToUndoScope(part);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(group);
        ExecuteOperation(owned);
    }
    // Called after the grouping, so that the group's own entry already exists when the entries are
    // joined.
    JoinWizardEntries();
    CorvanCore::RedrawAllViews();
}

namespace Lattrix {

ISimpleWizard* GetOpenWizard()
{
    return g_wizard;
}

void OpenLattrixWizard()
{
    if (g_wizard)
        return;
    auto* wizard = new ISimpleWizardAdapterT<LattrixWizardImpl, LattrixWizardImpl::kTemplate>();
    if (wizard->Create())
        g_wizard = wizard;
}

void RegisterLattrixWizardCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(kCommand);
    command.run = [] {
        // The message does not stop the wizard from opening: parts can still be selected while
        // page 1 is shown, whose CanExecutePage requires them.
        if (GetSelectedPartsOfActiveDataSet().empty())
            AfxMessageBox(kNoSelection, MB_OK | MB_ICONINFORMATION);
        OpenLattrixWizard();
    };
    command.enabled = [] { return CorvanCore::Database::CountActiveParts(false) > 0 && !g_wizard; };
}

} // namespace Lattrix
