/*
 * Lets the user place props on parts as previews in the scene and then joins them to the part
 * meshes in one operation. The dialog turns its fields into internal units and gives them to the
 * controller's Manager, which uses them for the props made from then on. A pick in the mouse mode
 * reaches CreateProp, which puts a PropItem into the active data set; the scene itself is the list
 * of previews, gathered again by CollectProps whenever it is needed. OK runs the apply operation,
 * whose geometry step is ApplyPropGeometry, hooked in by RegisterPropGenerationDialog at the end.
 * The controller also listens to the database, and discards the previews when data sets change.
 */
#include "ui/tooldialogs/supports/PropGenerationDialog.h"

#include <algorithm>
#include <cmath>

#include "common/MUserUnit.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/RenderingData.h"
#include "render/Render.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/tooling/ToolingServices.h"
#include "ui/view/CorvanView.h"

namespace PropGeneration {

namespace {

using CorvanCore::Part;

CorvanCore::Database* CurrentDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// What a preview needs to be made again when an apply that took it failed.
struct PropRecord {
    const PropDataItem* item; // compared only, never followed: the apply may have deleted it
    Part* part;
    CorvanCore::DataSet* set;
    PropDataItem::Point points[2];
    MMTransformMatrix transformation;
    std::wstring name;
    PropParameters parameters;
};

// Both points are in the part's own coordinates. The flags are turned round for BuildPropMesh,
// which is told whether an end stands on the part and not on another prop. The caller takes over
// the raw pointer and passes it to a data set.
PropItem* MakePropItem(Part* part, const MMPoint3d<double>& start, bool startOnProp, const MMPoint3d<double>& end,
                       bool endOnProp, const PropParameters& parameters, const std::wstring& logText)
{
    auto* item = new PropItem();
    item->part = part;
    item->parameters = parameters;
    item->name = logText;
    item->transformation = part->GetTransformation();
    item->points[0] = {start, startOnProp};
    item->points[1] = {end, endOnProp};
    item->mesh = std::make_unique<MStlBase>();
    BuildPropMesh(*item->mesh, start, end, !startOnProp, !endOnProp, parameters);
    return item;
}

// Moves a point picked on a prop's surface to the line between its two end points. With a =
// (0,0,0), b = (0,0,100) and a parameter of 0.3 the result is (0,0,30). Everything here is in part
// coordinates.
MMPoint3d<double> OntoAxisOf(const PropDataItem& prop, const MMPoint3d<double>& point)
{
    const MMPoint3d<double>& a = prop.points[0].local;
    const MMPoint3d<double>& b = prop.points[1].local;
    return a + (b - a) * SegmentParameter(point, a, b);
}

constexpr int32_t kPropMode = MMousePropGeneration::kIndex;

} // namespace

PropItem::PropItem() = default;

PropItem::~PropItem() = default;

void PropItem::Render(CorvanCore::IRenderingContext* context)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer || !mesh || !part)
        return;
    // The drawing data is kept between frames and made again only when the item has a different
    // mesh object.
    if (!m_drawing || m_drawing->GetMesh() != mesh.get())
        m_drawing = std::make_unique<CorvanCore::StlRenderingData>(mesh.get());
    // Uses the part's present transformation and not the stored copy, so a preview moves with its
    // part even before FollowPart has run.
    CorvanCore::ScopedModelMatrix placement(context, part->GetTransformation());
    IVMaterial material; // grey ambient and specular, shininess 20
    material.diffuse = {0.5f, 0.0f, 0.5f, 1.0f};
    renderer->SetFrontMaterial(material);
    renderer->SetBackMaterial(material);
    CorvanCore::StlMaterial options;
    options.SetRenderFlag(CorvanCore::StlMaterial::kFaces, true);
    const float colour[4] = {0.5f, 0.0f, 0.5f, 1.0f};
    options.SetBaseColor(colour);
    m_drawing->DrawPlain(context, options);
}

// Keeps the stored copy in step with the part after an operation. Apply records this copy to put a
// preview back as it was.
void PropItem::FollowPart()
{
    if (part)
        transformation = part->GetTransformation();
}

// Placed by the part's transformation, as in Render, so the box encloses what is drawn. An item
// without a mesh or part gives an empty box.
void PropItem::_GetBoundingBox(CorvanCore::IntegerBox& box, bool exact, const MMTransformMatrix& reference)
{
    if (!mesh || !part) {
        box.SetEmpty();
        return;
    }
    box = CorvanCore::GetTransformedMeshBoundingBox(exact, *mesh, part->GetTransformation(), reference, true);
}

Manager::~Manager()
{
    RemoveAllProps();
}

// Takes scene coordinates; `startProp` and `endProp` are null for an end that stands on the part.
// Returns null, with nothing added, when there is no part, database or active data set.
PropItem* Manager::CreatePropItem(Part* part, const PropDataItem* startProp, const PropDataItem* endProp,
                                  const MMPoint3d<double>& start, const MMPoint3d<double>& end,
                                  const std::wstring& logText)
{
    CorvanCore::Database* database = CurrentDatabase();
    if (!part || !database || !database->GetActiveDataSet())
        return nullptr;
    MMPoint3d<double> localStart, localEnd;
    part->GetTransformation().InverseTransform(localStart, start, false);
    part->GetTransformation().InverseTransform(localEnd, end, false);
    // Has to follow the inverse transformation, because the other prop's end points are in part
    // coordinates. The prop therefore has to hang on the same part.
    if (startProp)
        localStart = OntoAxisOf(*startProp, localStart);
    if (endProp)
        localEnd = OntoAxisOf(*endProp, localEnd);
    PropItem* item = MakePropItem(part, localStart, startProp != nullptr, localEnd, endProp != nullptr, m_parameters,
                                  logText);
    database->MoveItemToDataSet(database->GetActiveDataSet(), item, false);
    ToolingModes::RedrawViews();
    return item;
}

std::vector<PropDataItem*> Manager::CollectProps()
{
    std::vector<PropDataItem*> props;
    CorvanCore::Database* database = CurrentDatabase();
    if (!database)
        return props;
    // Gathers into a separate list, so callers can detach or add items while they walk through it.
    const auto collect = [&props](const CorvanCore::DataSet* set) {
        if (set)
            for (CorvanCore::IDataItem* item : set->GetItems())
                if (auto* prop = dynamic_cast<PropDataItem*>(item))
                    props.push_back(prop);
    };
    collect(database->GetMainDataSet());
    // The main data set was gathered above; skipping it here keeps its props from being listed
    // twice if it is also among these sets.
    for (const CorvanCore::DataSet* set : database->GetDataSets())
        if (set != database->GetMainDataSet())
            collect(set);
    return props;
}

// Without a database CollectProps gives an empty list, so the loop never uses the null pointer.
// The result tells whether there was something to remove.
bool Manager::RemoveAllProps()
{
    CorvanCore::Database* database = CurrentDatabase();
    const std::vector<PropDataItem*> props = CollectProps();
    for (PropDataItem* prop : props)
        database->DetachItem(prop, false);
    return !props.empty();
}

bool Manager::ApplyPropsOperation(const std::wstring& logText)
{
    // The operation takes the previews out of the scene before it makes the geometry; when it
    // then fails they are made again, so that a failed apply loses none.
    std::vector<PropRecord> records;
    for (PropDataItem* prop : CollectProps()) {
        const auto* item = dynamic_cast<const PropItem*>(prop);
        // The parameters are recorded per preview, since the dialog's values may have changed
        // after it was made. Previews of another class fall back to the present ones.
        records.push_back({prop, prop->part, prop->GetDataSet(), {prop->points[0], prop->points[1]}, prop->transformation,
                           prop->name, item ? item->parameters : m_parameters});
    }
    auto apply = std::make_unique<OperationApplyProps>();
    // toolFlag 0 unites the props with the part and 1 adds them as separate surfaces;
    // ApplyPropGeometry reads it that way.
    apply->GetParameters().toolFlag = m_parameters.unite ? 0 : 1;
    apply->GetParameters().logText = logText;
    std::unique_ptr<CorvanCore::IOperation> operation = std::move(apply);
    if (ExecuteOperation(operation)) {
        // Clears whatever previews the operation left in the scene, so that none stays beside the
        // finished geometry.
        RemoveAllProps();
        return true;
    }
    CorvanCore::Database* database = CurrentDatabase();
    const std::vector<PropDataItem*> left = CollectProps();
    if (database)
        for (const PropRecord& r : records) {
            // A preview that is still in the scene isn't made a second time, and one whose data
            // set has gone isn't restored.
            if (std::find(left.begin(), left.end(), r.item) != left.end() || !database->ContainsDataSet(r.set))
                continue;
            PropItem* item = MakePropItem(r.part, r.points[0].local, r.points[0].onProp, r.points[1].local,
                                          r.points[1].onProp, r.parameters, r.name);
            // MakePropItem has just filled in the part's present transformation; the recorded one
            // replaces it.
            item->transformation = r.transformation;
            database->MoveItemToDataSet(r.set, item, false);
        }
    return false;
}

PropGenerationController::PropGenerationController(CDlgPropGeneration* dialog)
    : m_dialog(dialog), m_manager(std::make_unique<Manager>())
{
    // The database tells of each change at once; its proxy sums them up after an operation.
    if (CorvanCore::Database* database = CurrentDatabase()) {
        database->AddListener(this);
        if (MNotifier* proxy = database->GetNotificationProxy())
            proxy->AddListener(this);
        SetEnabled(true);
        m_registered = true;
    }
    // Set last, when the manager exists, so whoever fetches the instance gets a controller ready
    // for use.
    IPropController::SetInstance(this);
}

PropGenerationController::~PropGenerationController()
{
    if (IPropController::GetInstance() == this)
        IPropController::SetInstance(nullptr);
    // The previews' removal is no news for the tool that goes.
    SetEnabled(false);
    // Runs the Manager's destructor, which takes the previews out of the scene. It is done here,
    // after the listener is disabled, and not left to the later destruction of the members.
    m_manager.reset();
}

// Pops only while the prop mode is the active one, so a mode the user has started over it isn't
// ended by mistake.
void PropGenerationController::LeavePropMode()
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (mouse && mouse->GetActiveModeIndex() == kPropMode)
        mouse->PopMode(true);
}

// With no previews it just leaves the mode and reports success. After a failure the mode stays
// active, as the previews are still there to work on.
bool PropGenerationController::ApplyProps()
{
    if (!Manager::CollectProps().empty()) {
        // The comma operator runs BuildLogText first, so the writer is filled before its text is
        // taken. Writer 1 describes the operation and writer 0, used in CreateProp, a single prop.
        const std::wstring logText = m_dialog ? (m_dialog->BuildLogText(), m_dialog->GetLogWriter(1).GetText()) : L"";
        if (!m_manager->ApplyPropsOperation(logText)) {
            if (m_dialog)
                AfxMessageBox(CDlgPropGeneration::kApplyFailed, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    LeavePropMode();
    ToolingModes::RedrawViews();
    return true;
}

// Without previews the question is skipped and the tool just closes. Yes applies them, and any
// other answer removes them.
void PropGenerationController::CancelProps()
{
    if (!Manager::CollectProps().empty() &&
        AfxMessageBox(CDlgPropGeneration::kQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // A failed apply keeps the tool open with its previews, so nothing is lost.
        if (!ApplyProps())
            return;
    } else {
        m_manager->RemoveAllProps();
        LeavePropMode();
        ToolingModes::RedrawViews();
    }
    // Stays the last step: the dialog owns this controller, so closing it can end this object too.
    if (m_dialog && m_dialog->GetSafeHwnd())
        m_dialog->DestroyWindow();
}

void PropGenerationController::DiscardProps()
{
    m_manager->RemoveAllProps();
    LeavePropMode();
    // Posted and not carried out at once, because this is called from OnNotify, while a notice is
    // still being handled. When the message arrives the previews are gone, so CancelProps asks no
    // question.
    if (m_dialog && m_dialog->GetSafeHwnd())
        m_dialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
}

// Adds to the selection and takes nothing out of it. Props are looked for in the active data set
// alone, and a part with several props is listed once.
void PropGenerationController::SelectPropParts()
{
    CorvanCore::Database* database = CurrentDatabase();
    CorvanCore::DataSet* active = database ? database->GetActiveDataSet() : nullptr;
    if (!active)
        return;
    std::vector<Part*> parts;
    for (CorvanCore::IDataItem* item : active->GetItems())
        if (auto* prop = dynamic_cast<PropDataItem*>(item))
            if (prop->part && std::find(parts.begin(), parts.end(), prop->part) == parts.end())
                parts.push_back(prop->part);
    for (Part* part : parts)
        if (!part->IsSelected())
            part->SetSelected(true);
}

bool PropGenerationController::CreateProp(PropDataItem* endProp, const MMPoint3d<double>& start,
                                          const MMPoint3d<double>& end, Part* part, PropDataItem* startProp)
{
    // The values in the dialog at this moment become the prop's name, and a restored preview gets
    // the same text again.
    const std::wstring logText = m_dialog ? (m_dialog->BuildLogText(), m_dialog->GetLogWriter(0).GetText()) : L"";
    return m_manager->CreatePropItem(part, startProp, endProp, start, end, logText) != nullptr;
}

namespace {

// The preferences hold no colour for the wireframe, so it takes the previews' own.
constexpr COLORREF kPreviewPen = RGB(128, 0, 128);

// Rounds to the nearest pixel, halves away from zero: 10.5 becomes 11 and -10.5 becomes -11. A
// plain cast would cut towards zero and shift lines by up to a pixel.
POINT OnScreen(const MMTransformMatrix& view, const MMPoint3d<double>& p)
{
    MMPoint3d<double> s;
    view.Transform(s, p, false);
    return {LONG(std::lround(s.x)), LONG(std::lround(s.y))};
}

void Polygon(HDC dc, const MMTransformMatrix& view, const std::vector<MMPoint3d<double>>& corners)
{
    std::vector<POINT> points;
    for (const MMPoint3d<double>& corner : corners)
        points.push_back(OnScreen(view, corner));
    if (points.empty())
        return;
    // Polyline doesn't close a figure, so the first point is repeated: four corners give five
    // points.
    points.push_back(points.front());
    ::Polyline(dc, points.data(), int(points.size()));
}

} // namespace

void PropGenerationController::DrawStartPreview(CorvanCore::IRenderingContext* context,
                                                const MMPoint3d<double>& point, const MMPoint3d<double>& normal,
                                                bool onProp, const MMTransformMatrix& view)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    if (!dc)
        return;
    const PropParameters& p = m_manager->GetParameters();
    // An end on another prop gets the full thickness, as it joins at that prop's axis; an end on
    // the part gets the end thickness.
    const double width = onProp ? p.strongThickness : p.endThickness;
    HandleSupport::PenScope pen(dc->GetSafeHdc(), 1, kPreviewPen);
    Polygon(dc->GetSafeHdc(), view, PropEndOutline(point, normal, width, p.round));
}

void PropGenerationController::DrawPropPreview(const MMTransformMatrix& view, const MMPoint3d<double>& start,
                                               const MMPoint3d<double>& end, bool startOnPart, bool endOnPart,
                                               CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    if (!dc)
        return;
    const PropShape shape = PlacePropShape(start, end, startOnPart, endOnPart, m_manager->GetParameters());
    const HDC hdc = dc->GetSafeHdc();
    HandleSupport::PenScope pen(hdc, 1, kPreviewPen);
    for (const auto& ring : shape.rings)
        Polygon(hdc, view, ring);
    // Corner k is joined through all rings, so each ring must have at least as many corners as the
    // first. Without rings the count is 0 and no line is drawn.
    const size_t corners = shape.rings.empty() ? 0 : shape.rings.front().size();
    for (size_t k = 0; k < corners; ++k) {
        // Each line runs from the start tip through the rings to the end tip. Two rings of four
        // corners give four lines of four points.
        std::vector<POINT> line{OnScreen(view, shape.startTip)};
        for (const auto& ring : shape.rings)
            line.push_back(OnScreen(view, ring[k]));
        line.push_back(OnScreen(view, shape.endTip));
        ::Polyline(hdc, line.data(), int(line.size()));
    }
}

void PropGenerationController::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    // New items and changes of selection or visibility can leave a part with props unselected, so
    // the parts are selected again.
    if (dynamic_cast<N::NewObjectNotificationT<CorvanCore::IDataItem>*>(notification) ||
        dynamic_cast<N::ChangeNotificationT<CorvanCore::ISelectable>*>(notification) ||
        dynamic_cast<N::ChangeNotificationT<CorvanCore::IVisible>*>(notification)) {
        SelectPropParts();
        return;
    }
    // The previews belong to the data set that was active when they were made, so a change among
    // the sets ends the tool.
    if (dynamic_cast<N::DataSetActivated*>(notification) ||
        dynamic_cast<N::NewObjectNotificationT<CorvanCore::DataSet>*>(notification) ||
        dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::DataSet>*>(notification) ||
        dynamic_cast<N::ClearingDatabase*>(notification)) {
        DiscardProps();
        return;
    }
    if (auto* completed = dynamic_cast<N::OperationCompleted*>(notification)) {
        // Done before the summary is judged, since an operation may have moved a part whatever
        // else it reports.
        for (PropDataItem* prop : Manager::CollectProps())
            if (auto* item = dynamic_cast<PropItem*>(prop))
                item->FollowPart();
        const uint32_t changes = completed->GetChanges();
        // Selection comes first: a summary that reports both a new part and an added data set
        // reselects the parts and doesn't discard the previews.
        if (changes & (N::ItemAdded | N::PartAdded | N::SelectionChanged | N::VisibilityChanged))
            SelectPropParts();
        else if (changes & (N::DataSetAdded | N::DataSetRemoved | N::ActiveDataSetChanged))
            DiscardProps();
    }
}

} // namespace PropGeneration

namespace {

double MillimetresPerUserUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

bool InchDisplay()
{
    return MUserUnit::GetInstance().GetUnit() != MUserUnit::UNIT_MM;
}

// Whole internal units, rounded half away from zero.
int32_t ToInternal(double shown)
{
    // One millimetre is 10000 internal units, so 5 mm gives 50000 and 1 inch gives 254000. The
    // upper limit of the fields, 200000 mm or 8000 inches, gives at most 2032000000, which still
    // fits int32_t; a higher limit would soon overflow.
    return int32_t(std::lround(shown * MillimetresPerUserUnit() * 10000.0));
}

double FromInternal(double internal)
{
    return internal / 10000.0 / MillimetresPerUserUnit();
}

} // namespace

// The type buttons are handled as a range, so every id from kRound to kSquare reaches
// OnTypeClicked. No control with another purpose may have an id between them.
BEGIN_MESSAGE_MAP(CDlgPropGeneration, CDialogCorvan)
ON_BN_CLICKED(CDlgPropGeneration::kAdd, OnAddClicked)
ON_BN_CLICKED(CDlgPropGeneration::kDelete, OnDeleteClicked)
ON_CONTROL_RANGE(BN_CLICKED, CDlgPropGeneration::kRound, CDlgPropGeneration::kSquare, OnTypeClicked)
ON_EN_KILLFOCUS(CDlgPropGeneration::kStrong, OnValueChanged)
ON_EN_KILLFOCUS(CDlgPropGeneration::kEndThickness, OnValueChanged)
ON_EN_KILLFOCUS(CDlgPropGeneration::kEndLength, OnValueChanged)
ON_BN_CLICKED(CDlgPropGeneration::kPreview, OnValueChanged)
END_MESSAGE_MAP()

CDlgPropGeneration::CDlgPropGeneration()
    : ModelessDialogSingleton(kTemplate, nullptr), DialogWithLog(this),
      m_lengthEdits{{true, true}, {true, true}, {true, true}}, m_unitLabels{MStaticUnit(L"{unit}"), MStaticUnit(L"{unit}"), MStaticUnit(L"{unit}")}
{
    for (MEditUnit& edit : m_lengthEdits)
        edit.SetMode(MEdit::eDecimal);
    // Made in the constructor because OnInitDialog, which runs during Create, already passes
    // parameters to its manager.
    m_controller = std::make_unique<PropGeneration::PropGenerationController>(this);
}

CDlgPropGeneration::~CDlgPropGeneration() = default;

CDlgPropGeneration* CDlgPropGeneration::Open()
{
    CDlgPropGeneration* dialog = GetInstance();
    const bool existed = dialog != nullptr;
    if (!dialog) {
        dialog = new CDlgPropGeneration();
        CWinThread* thread = AfxGetThread();
        // If the window can't be made the object is deleted and null returned, so no dialog
        // without a window stays behind.
        if (!dialog->Create(kTemplate, thread ? thread->GetMainWnd() : nullptr)) {
            delete dialog;
            return nullptr;
        }
    }
    dialog->ShowWindow(SW_SHOWNORMAL);
    if (existed)
        dialog->SetFocus();
    return dialog;
}

void CDlgPropGeneration::LoadSettings()
{
    using CorvanCore::GetPreference;
    // A stored length the edits would refuse (0.001 mm to 200000 mm) takes its default.
    const auto length = [](const wchar_t* key, double fallback) {
        // The settings hold internal units and the members display units. A stored 5 is below 10,
        // so the fallback of 50000 is used and shows as 5 mm. A value that isn't a number fails
        // both comparisons and falls back too.
        const double stored = GetPreference<double>(kChapter, key, fallback);
        return FromInternal(stored >= 10.0 && stored <= 2e9 ? stored : fallback);
    };
    // Anything but 1 counts as round, so the member is a valid index for the two radio buttons.
    propType = GetPreference<int32_t>(kChapter, L"prop_type", 0) == 1 ? 1 : 0;
    strongThickness = length(L"strong_section_thickness", 50000.0);
    endThickness = length(L"end_section_thickness", 20000.0);
    endLength = length(L"end_section_length", 50000.0);
    unite = GetPreference<bool>(kChapter, L"use_boolean_unite", true) ? 1 : 0;
    preview = GetPreference<bool>(kChapter, L"use_preview", true) ? 1 : 0;
}

// Stored in internal units, so a later change between millimetres and inches leaves the saved
// lengths right.
void CDlgPropGeneration::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(kChapter, L"prop_type", int32_t(propType));
    preferences->SetValue(kChapter, L"strong_section_thickness", double(ToInternal(strongThickness)));
    preferences->SetValue(kChapter, L"end_section_thickness", double(ToInternal(endThickness)));
    preferences->SetValue(kChapter, L"end_section_length", double(ToInternal(endLength)));
    preferences->SetValue(kChapter, L"use_boolean_unite", unite == 1);
    preferences->SetValue(kChapter, L"use_preview", preview == 1);
}

BOOL CDlgPropGeneration::OnInitDialog()
{
    // Has to come before the base call, whose data exchange writes the members into the controls.
    LoadSettings();
    CDialogCorvan::OnInitDialog();
    // Gives the manager the loaded values at once, so a first prop can be made without a field
    // having been edited.
    ApplyParameters();
    // The shape's values on a plain framed ground; how the props are made folds away.
    if (GetDlgItem(int(kShapeContainer)) && GetDlgItem(int(kResultContainer))) {
        AddDropContainer(nullptr, kShapeContainer, false, false, true);
        AddDropContainer(nullptr, kResultContainer, true, false, true);
        InitDropContainers();
    }
    ShowTypePicture();
    return TRUE;
}

void CDlgPropGeneration::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    const UINT edits[3] = {kStrong, kEndThickness, kEndLength}, units[3] = {kStrongUnit, kEndThicknessUnit,
                                                                             kEndLengthUnit};
    for (int i = 0; i < 3; ++i) {
        DDX_Control(dx, int(edits[i]), m_lengthEdits[i]);
        DDX_Control(dx, int(units[i]), m_unitLabels[i]);
    }
    DDX_Radio(dx, int(kRound), propType);
    const bool inch = InchDisplay();
    // The limits are in the unit shown, so they change with it.
    const double low = inch ? 0.0001 : 0.001, high = inch ? 8000.0 : 200000.0;
    for (auto [id, value] : {std::pair<UINT, double*>{kStrong, &strongThickness}, {kEndThickness, &endThickness},
                             {kEndLength, &endLength}}) {
        // Written with a fixed number of decimals, four for inches and three for millimetres,
        // where DDX_Text would choose its own format.
        if (!dx->m_bSaveAndValidate) {
            CString text;
            text.Format(inch ? L"%.4f" : L"%.3f", *value);
            SetDlgItemText(int(id), text);
            continue;
        }
        DDX_Text(dx, int(id), *value);
        // MFC expects the check directly after the DDX call of the same control, so that a refused
        // value puts the focus back on that edit.
        DDV_MinMaxDouble(dx, *value, low, high);
    }
    DDX_Check(dx, int(kUnite), unite);
    DDX_Check(dx, int(kPreview), preview);
}

// A refused field stops the exchange halfway, when some members already have new values. All six
// are therefore saved first and, on failure, put back and shown again. With 5 stored and 0 typed,
// the field returns to 5 and the result is false.
bool CDlgPropGeneration::ValidatedExchange()
{
    const double strong = strongThickness, thickness = endThickness, length = endLength;
    const int type = propType, united = unite, previewed = preview;
    if (UpdateData(TRUE))
        return true;
    strongThickness = strong;
    endThickness = thickness;
    endLength = length;
    propType = type;
    unite = united;
    preview = previewed;
    UpdateData(FALSE);
    if (CWnd* focus = GetFocus()) {
        wchar_t className[16] = {};
        ::GetClassNameW(focus->GetSafeHwnd(), className, 16);
        // Selects the restored text, so that typing replaces it. The class and parent tests limit
        // this to edits directly in this dialog.
        if (std::wstring(className) == L"Edit" && ::GetParent(focus->GetSafeHwnd()) == GetSafeHwnd())
            focus->SendMessage(EM_SETSEL, 0, -1);
    }
    return false;
}

// Affects props made from now on; existing previews keep the parameters they were built with. The
// unite choice is the exception, as the manager reads it at apply time for them all.
void CDlgPropGeneration::ApplyParameters()
{
    PropGeneration::PropParameters parameters;
    parameters.strongThickness = ToInternal(strongThickness);
    parameters.endThickness = ToInternal(endThickness);
    parameters.endLength = ToInternal(endLength);
    parameters.unite = unite != 0;
    parameters.preview = preview != 0;
    parameters.round = propType == 0;
    m_controller->GetManager().SetParameters(parameters);
}

void CDlgPropGeneration::ShowTypePicture()
{
    if (CWnd* square = GetDlgItem(int(kSquarePicture)))
        square->ShowWindow(propType == 1 ? SW_SHOW : SW_HIDE);
    if (CWnd* round = GetDlgItem(int(kRoundPicture)))
        round->ShowWindow(propType == 0 ? SW_SHOW : SW_HIDE);
}

// Fills two writers that are read apart: the first names a single prop, the second describes the
// apply operation.
void CDlgPropGeneration::WriteLog()
{
    LogWriter& props = GetLogWriter(0);
    props.LogTextPair(int(kTypeLabel), int(kRound));
    props.LogLabeledValue(1, int(kStrongLabel), int(kStrong));
    props.LogLabeledValue(1, int(kEndThicknessLabel), int(kEndThickness));
    props.LogLabeledValue(1, int(kEndLengthLabel), int(kEndLength));
    GetLogWriter(1).LogCheckBox(int(kUnite));
}

// A refused value stops everything, so neither the settings nor the manager receive it. The dialog
// isn't closed here and more props can be added after an apply.
void CDlgPropGeneration::OnOK()
{
    if (!ValidatedExchange())
        return;
    SaveSettings();
    ApplyParameters();
    m_controller->ApplyProps();
}

void CDlgPropGeneration::OnCancel()
{
    m_controller->CancelProps();
}

namespace {

// The prop mouse mode on top, its picks cleared, in the given state.
void StartPropMode(int subMode)
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse)
        return;
    if (auto* mode = dynamic_cast<MMousePropGeneration*>(mouse->ActivateMode(MMousePropGeneration::kIndex))) {
        // Cancelling drops the picks left from an earlier use. The state is set afterwards, so
        // that the cancel can't replace it.
        mode->OnCancel();
        mode->SetSubMode(subMode);
        ToolingModes::RefreshOverlays();
    }
}

} // namespace

void CDlgPropGeneration::OnAddClicked()
{
    StartPropMode(PropSubMode::PickStart);
}

void CDlgPropGeneration::OnDeleteClicked()
{
    StartPropMode(PropSubMode::Delete);
}

// The new type reaches propType in the exchange, so the picture is chosen after it. If a length
// field is refused, the old type is restored and the picture stays.
void CDlgPropGeneration::OnTypeClicked(UINT)
{
    if (!ValidatedExchange())
        return;
    ApplyParameters();
    ShowTypePicture();
}

void CDlgPropGeneration::OnValueChanged()
{
    if (ValidatedExchange())
        ApplyParameters();
}

// Works in two passes: the first makes the united meshes and may fail, the second changes the
// parts. One part without a mesh or an entry in `geometry` fails the whole call before anything is
// changed.
bool PropGeneration::ApplyPropGeometry(
    const OperationApplyPropsParameters& parameters, const std::vector<CorvanCore::Part*>& parts,
    const std::map<CorvanCore::Part*, std::vector<std::unique_ptr<MStlBase>>>& geometry,
    const std::map<CorvanCore::Part*, std::wstring>& historyTexts)
{
    constexpr int32_t kApplyPropsEvent = 85;
    const bool separate = parameters.toolFlag != 0;
    // Every part's result is made before any part changes, so a failure leaves all as they were.
    struct Change {
        CorvanCore::Part* part;
        // Borrowed pointers: the meshes stay owned by `geometry`, which outlives this list.
        std::vector<MStlBase*> props;
        std::unique_ptr<MStlBase> united;
    };
    std::vector<Change> changes;
    for (CorvanCore::Part* part : parts) {
        const auto found = geometry.find(part);
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (found == geometry.end() || !mesh)
            return false;
        Change change{part, {}, nullptr};
        for (const std::unique_ptr<MStlBase>& prop : found->second)
            if (prop)
                change.props.push_back(prop.get());
        if (!separate && !change.props.empty()) {
            // The part's own mesh comes first, followed by its props. The result goes into a new
            // mesh, which the second pass copies into the part.
            std::vector<MStlBase*> operands{mesh};
            operands.insert(operands.end(), change.props.begin(), change.props.end());
            change.united = std::make_unique<MStlBase>();
            if (MergeAndSubtract(operands, nullptr, {}, change.united.get()) != MrtOperatorBoolean::kDone)
                return false;
        }
        changes.push_back(std::move(change));
    }
    for (Change& change : changes) {
        MStlBase* mesh = change.part->GetStl();
        // Opened before the mesh changes and kept to the end of the loop body, so one event spans
        // the part's whole change. A part without props discards it and leaves no entry.
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, kApplyPropsEvent);
        if (const auto text = historyTexts.find(change.part); text != historyTexts.end())
            event.SetDescription(text->second);
        if (change.props.empty()) {
            event.Discard();
            continue;
        }
        // Separate props are copied in beside the existing surface, with no intersections worked
        // out.
        if (separate) {
            for (MStlBase* prop : change.props)
                CopyMeshKeepingName(mesh, prop, 0);
        } else {
            // The part's mesh keeps its name, history and placement.
            mesh->Clear(true);
            // Copying adds to what the mesh holds, as the separate case shows. Without the
            // clearing above, the old surface would remain beside the united one.
            CopyMeshKeepingName(mesh, change.united.get(), 0);
        }
        mesh->Update(0xffff);
    }
    return true;
}

void RegisterPropGenerationDialog()
{
    // Installs the geometry step only if none is set, so a service registered earlier stays in
    // force.
    if (!GetOperationShellServices().applyProps)
        GetOperationShellServices().applyProps = [](const OperationApplyPropsParameters& parameters,
                                                     const std::vector<CorvanCore::Part*>& parts,
                                                     const auto& geometry, const auto& historyTexts) {
            return PropGeneration::ApplyPropGeometry(parameters, parts, geometry, historyTexts);
        };
    // The open prop tool is one of the exclusive tool windows that keep the command away.
    auto otherOpen = CCorvanView::Hooks().modelessToolDialogOpen;
    // The earlier hook is captured by value and asked when this dialog isn't showing, so the
    // checks of other tools still count.
    CCorvanView::Hooks().modelessToolDialogOpen = [otherOpen] {
        const CDlgPropGeneration* dialog = CDlgPropGeneration::GetInstance();
        return (dialog && dialog->GetSafeHwnd() && dialog->IsWindowVisible()) || (otherOpen && otherOpen());
    };
    auto previous = CCorvanView::Hooks().delegatedCommand;
    // Takes this one command and passes other ids to the handler that was there before, if there
    // was one. Handlers chained in this way must keep the old one, or its commands would be lost.
    CCorvanView::Hooks().delegatedCommand = [previous](UINT id) {
        if (id == kPropGenerationCommand)
            CDlgPropGeneration::Open();
        else if (previous)
            previous(id);
    };
}
