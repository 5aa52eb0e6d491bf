/*
 * Wraps measurement drawing objects as scene items that can be drawn, copied, reported, saved for
 * undo and listed in a tree. An item works through m_drawing, built by a factory for its kind, or
 * through m_screen, which is bound to the item's own points and brush. Render passes the
 * database's shown flag and the visibility of the measured parts before it draws, and may swap a
 * shared fill colour meanwhile. Derived items append their undo fields after the base record, so
 * saving and loading must agree in order. The features array mirrors the drawing object's stubs
 * and has to change along with them.
 */
#include "measure/items/MeasurementItem.h"

#include <cmath>
#include <cstring>
#include <map>

#include "common/MColor.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/drawing/AnnotationDrawing.h"
#include "measure/drawing/MeasurementAngle.h"
#include "measure/drawing/MeasurementBBox.h"
#include "measure/drawing/MeasurementDistance.h"
#include "measure/drawing/MeasurementRadius.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/parameters/ParameterSets.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MeasureInfo.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "measure/ToleranceVerdicts.h"

namespace Measure {

namespace {

// Holds entries for hidden databases only; a missing entry means shown. The null pointer is a
// usable key, for items whose data set or database is absent.
std::map<const CorvanCore::Database*, bool>& ItemShownTable()
{
    static std::map<const CorvanCore::Database*, bool> table;
    return table;
}

// The kind decides the concrete class. A kind that is not listed gets a point-to-point distance,
// so the result is never null.
std::unique_ptr<MMeasurementDistance> ItemMakeDistance(MeasurementKind kind, IMeasurementFeature* from,
                                                       IMeasurementFeature* to, IParametersAnnotation* p, bool x,
                                                       bool y, bool z)
{
    switch (kind) {
    case MeasurementKind::DistanceCaliperArcToArc:
        return std::make_unique<MMeasurementDistanceCaliperArcToArc>(from, to, p, 1, x, y, z);
    case MeasurementKind::DistanceCaliperArcToLine:
        return std::make_unique<MMeasurementDistanceCaliperArcToLine>(from, to, p, 1, x, y, z);
    case MeasurementKind::DistanceLineToLine:
        return std::make_unique<MMeasurementDistanceLineToLine>(from, to, p, x, y, z);
    case MeasurementKind::DistancePlaneToPlane:
        return std::make_unique<MMeasurementDistancePlaneToPlane>(from, to, p, x, y, z);
    case MeasurementKind::DistanceLineToPlane:
        return std::make_unique<MMeasurementDistanceLineToPlane>(from, to, p, x, y, z);
    case MeasurementKind::DistancePointToLine:
        return std::make_unique<MMeasurementDistancePointToLine>(from, to, p, x, y, z);
    case MeasurementKind::DistancePointToPlane:
        return std::make_unique<MMeasurementDistancePointToPlane>(from, to, p, x, y, z);
    default:
        return std::make_unique<MMeasurementDistancePointToPoint>(from, to, p, x, y, z);
    }
}

// Stubs and features are different interfaces of one object, hence the dynamic cast. Null stays
// null, and a stub that is not a feature gives null too.
IMeasurementFeature* ItemFeatureOf(IMeasurementStub* stub)
{
    return dynamic_cast<IMeasurementFeature*>(stub);
}

void ItemWriteBool(CorvanCore::UndoStreamOut& stream, bool v)
{
    stream.WriteWord(v ? 1 : 0);
}

// A short stream and a stored word other than 1 both give false; callers tell them apart through
// stream.IsOk().
bool ItemReadBool(CorvanCore::UndoStreamIn& stream)
{
    uint16_t v = 0;
    return stream.ReadWord(v) && v == 1;
}

// The return value does not report a failed read: the caller has to ask stream.IsOk(). Reading as
// unsigned and casting restores negative numbers.
int32_t ItemReadInt(CorvanCore::UndoStreamIn& stream)
{
    uint32_t v = 0;
    stream.ReadValue(v);
    return int32_t(v);
}

double ItemReadDouble(CorvanCore::UndoStreamIn& stream)
{
    double v = 0;
    stream.ReadDoubles(&v, 1);
    return v;
}

// Reads x, y, z, the order in which ItemWritePoint stores them.
MPoint ItemReadPoint(CorvanCore::UndoStreamIn& stream)
{
    double v[3] = {0, 0, 0};
    stream.ReadDoubles(v, 3);
    return {v[0], v[1], v[2]};
}

void ItemWritePoint(CorvanCore::UndoStreamOut& stream, const MPoint& p)
{
    const double v[3] = {p.x, p.y, p.z};
    stream.WriteDoubles(v, 3);
}

// Truncated toward zero and held to the 32-bit range.
int32_t ItemWhole(double v)
{
    // The clamp comes before the cast because converting an out-of-range double to an integer is
    // undefined. So -2.7 gives -2 and 3000000000 gives 2147483647. NaN gives -2147483648, since
    // fmax returns the operand that is a number.
    return int32_t(std::fmin(std::fmax(std::trunc(v), -2147483648.0), 2147483647.0));
}

// The fill colour of the shared distance parameters, replaced for one item's drawing and
// put back however the drawing ends.
class ItemFillOverride {
public:
    // m_kept is initialised before the body runs, so it holds the colour from before the change,
    // converted to the form SetFillColour takes.
    ItemFillOverride(RPParametersMeasurementDistance& parameters, uint32_t colour)
        : m_parameters(parameters), m_kept(ColorToColorref(parameters.GetFillColour()))
    {
        m_parameters.SetFillColour(colour);
    }
    ~ItemFillOverride() { m_parameters.SetFillColour(m_kept); }
    // A copy would put the colour back a second time, possibly over a newer one, so copying is
    // ruled out.
    ItemFillOverride(const ItemFillOverride&) = delete;
    ItemFillOverride& operator=(const ItemFillOverride&) = delete;

private:
    RPParametersMeasurementDistance& m_parameters;
    uint32_t m_kept;
};

// The deviation colour of a measurement checked against its real-life value; none while
// no check is on.
std::optional<uint32_t> ItemDeviationColour(const MMeasurement& measurement)
{
    const ToleranceSettings settings = ReadToleranceSettings();
    if (!IsToleranceCheckingOn(settings))
        return std::nullopt;
    const IParametersAnnotation* p = measurement.GetParameters();
    // The real-life value is scaled by the parameters' unit factor before it is compared with the
    // model value. With a factor of 10, a real-life 25 is compared as 250. Without parameters the
    // factor is 1.
    const double factor = p ? p->GetUnitFactor() : 1.0;
    const double model = measurement.GetValue();
    const double measured = factor * measurement.GetRealLifeValue();
    // Both verdicts are formed from the same pair of values, and ToleranceColour settles on one
    // colour from the two.
    const auto relative = RelativeToleranceVerdict(settings, RelativeDeviation(model, measured));
    const auto absolute = AbsoluteToleranceVerdict(settings, AbsoluteDeviation(model, measured, false), false);
    return ToleranceColour(relative, absolute, RPParametersMeasurementDistance::Shared().GetFillColour());
}

} // namespace

bool IsDistanceKind(MeasurementKind kind)
{
    // This rests on the order of the enumeration: whatever is numbered up to DistancePointToPlane
    // counts as a distance, so a new kind of another sort must be placed after it. The caliper
    // kinds are tested by name.
    return int32_t(kind) <= int32_t(MeasurementKind::DistancePointToPlane) || IsCaliperKind(kind);
}

bool IsCaliperKind(MeasurementKind kind)
{
    return kind == MeasurementKind::DistanceCaliperArcToArc || kind == MeasurementKind::DistanceCaliperArcToLine;
}

bool AreMeasurementsShown(const CorvanCore::Database* database)
{
    // Shown is the default, so a database nobody has hidden needs no entry.
    const auto found = ItemShownTable().find(database);
    return found == ItemShownTable().end() || found->second;
}

void SetMeasurementsShown(const CorvanCore::Database* database, bool shown)
{
    // Showing erases the entry instead of storing true. Hiding and then showing a database leaves
    // the table as it was before.
    if (shown)
        ItemShownTable().erase(database);
    else
        ItemShownTable()[database] = false;
}

RPMeasurement::RPMeasurement(MeasurementKind kind) : kind(kind)
{
    // Screen kinds get a drawing object that works on this item's own members, so changing those
    // members changes what is drawn. Other kinds leave this constructor without any drawing.
    switch (kind) {
    case MeasurementKind::DrawingRectangle:
        m_screen = std::make_unique<MAnnotationDrawingRectangle>(screenPoints, brushSize, brushColor);
        break;
    case MeasurementKind::DrawingEllipse:
        m_screen = std::make_unique<MAnnotationDrawingEllipse>(screenPoints, brushSize, brushColor);
        break;
    case MeasurementKind::DrawingFreehand:
        m_screen = std::make_unique<MAnnotationDrawingFreehand>(screenPoints, brushSize, brushColor);
        break;
    // An attachment takes a path where the other screen drawings take a brush.
    case MeasurementKind::AnnotationAttachment:
        m_screen = std::make_unique<MAnnotationAttachment>(screenPoints, attachmentPath);
        break;
    default:
        break;
    }
}

IAnnotation2D* RPMeasurement::GetScreenAnnotation() const
{
    // Null for an item without a screen drawing, and for a screen drawing that does not offer the
    // 2D interface.
    return dynamic_cast<IAnnotation2D*>(m_screen.get());
}

// The item takes ownership of the drawing and sets it to the world coordinate system. A null
// drawing is accepted and leaves an item that draws nothing.
RPMeasurement::RPMeasurement(MeasurementKind kind, std::unique_ptr<MAnnotation> drawing)
    : kind(kind), m_drawing(std::move(drawing))
{
    if (m_drawing)
        m_drawing->SetCoordinateSystem(&RPCoordinateSystem::World());
}

RPMeasurement::~RPMeasurement()
{
    m_drawing.reset();
    // The key is made from the IDataItem base pointer. In a class with several bases that address
    // can differ from `this`, so dropping the cast could miss the tree's entry.
    UILayer::NotifyTreeObjectDestroyed(UILayer::TreeKey(static_cast<const CorvanCore::IDataItem*>(this)));
}

MMeasurementDistance* RPMeasurement::GetDistance() const
{
    // Null when the drawing is not a distance; the undo code and FollowTransform use this as their
    // type test.
    return dynamic_cast<MMeasurementDistance*>(m_drawing.get());
}

const wchar_t* RPMeasurement::GetTypeName() const
{
    // Of the items that use this version only a box has a name; the others answer null, and
    // derived items supply their own.
    return dynamic_cast<const MMeasurementBBox*>(m_drawing.get()) ? L"MeasurementDistanceBBox" : nullptr;
}

RPMeasurement* RPMeasurement::Clone() const
{
    // The constructor builds any screen drawing on the copy's own members. CopyValuesInto then
    // fills those members, so the two items share no points or brush.
    auto* copy = new RPMeasurement(kind);
    CopyValuesInto(*copy);
    return copy;
}

RPMeasurementBBox::RPMeasurementBBox(IMeasurementFeature* box, IParametersAnnotation* parameters)
    : RPMeasurement(MeasurementKind::BoundingBox, std::make_unique<MMeasurementBBox>(box, parameters))
{
    // The box is kept as the first feature too, since Clone passes it from there to the new item.
    features[0] = box;
}

RPMeasurement* RPMeasurementBBox::Clone() const
{
    // The new item starts with a fresh box drawing. CopyValuesInto replaces it with a clone of the
    // source's drawing, and the fresh one stays if that clone is null.
    auto* copy = new RPMeasurementBBox(features[0], m_drawing ? m_drawing->GetParameters() : nullptr);
    CopyValuesInto(*copy);
    return copy;
}

void RPMeasurement::CopyValuesInto(RPMeasurement& target) const
{
    // Screen drawings are not copied here: the target's constructor has made its own, bound to the
    // members assigned below.
    RPMeasurement* copy = &target;
    // A box's drawing object measures the same feature.
    if (m_drawing)
        if (MAnnotation* drawing = m_drawing->Clone()) {
            // reset frees the drawing the target was built with and takes over the clone, which
            // begins with no handle active.
            copy->m_drawing.reset(drawing);
            drawing->SetHandleState(MAnnotation::kNoHandle);
        }
    copy->features = features;
    copy->name = name;
    copy->labelFormat = labelFormat;
    copy->label = label;
    copy->textAlignment = textAlignment;
    copy->screenPoints = screenPoints;
    // The owned anchor is copied rather than shared, because both items delete theirs.
    if (ownedAnchor)
        copy->ownedAnchor.reset(ownedAnchor->Copy());
    copy->viewPoint = viewPoint;
    copy->brushSize = brushSize;
    copy->brushColor = brushColor;
    copy->attachmentPath = attachmentPath;
    copy->extents = extents;
    copy->settings = settings;
    copy->displayMode = displayMode;
    // What the user typed for each axis of a box lives on the item, not its drawing object.
    copy->boxAxis = boxAxis;
    copy->boxRealLife = boxRealLife;
    copy->boxDesignations = boxDesignations;
}

void RPMeasurement::FinishClone(RPMeasurement& copy) const
{
    // Clone methods that build a new drawing of the same class call this last, after the drawing's
    // own data copy. Both casts must succeed before drawing fields are carried over; the item's
    // name and labels are copied either way.
    auto* target = dynamic_cast<MMeasurement*>(copy.m_drawing.get());
    const auto* source = dynamic_cast<const MMeasurement*>(m_drawing.get());
    if (target && source) {
        // What the drawing object's own copy leaves out but the item shows.
        target->overruledValue = source->overruledValue;
        target->overruledText = source->overruledText;
        target->drawFeatures = source->drawFeatures;
        target->SetHandleState(MAnnotation::kNoHandle);
    }
    copy.name = name;
    copy.labelFormat = labelFormat;
    copy.label = label;
}

bool RPMeasurement::IsShown() const
{
    // One hidden part hides the whole measurement: a distance between a visible and a hidden part
    // is not drawn. A stub without a picked item, or with one that has no visibility of its own,
    // hides nothing, and an item without m_drawing counts as shown.
    std::vector<IMeasurementStub*> stubs;
    if (m_drawing)
        m_drawing->CollectStubs(stubs);
    for (IMeasurementStub* stub : stubs) {
        const IMeasurementFeature* feature = ItemFeatureOf(stub);
        const auto* visible = feature ? dynamic_cast<const CorvanCore::IVisible*>(feature->pickedItem.get()) : nullptr;
        if (visible && !visible->IsVisible())
            return false;
    }
    return true;
}

namespace {

// Indexed by axis X, Y, Z. The X tag has no suffix because it also serves measurements that have a
// single designation.
constexpr const wchar_t* kDesignationTags[3] = {L"AdvancedToleranceDesignation", L"AdvancedToleranceDesignationY",
                                                L"AdvancedToleranceDesignationZ"};

} // namespace

std::wstring* RPMeasurement::DesignationSlot(int32_t axis)
{
    // An item that is not a box has one slot, at axis 0; a box has three. Null for other axes is
    // how ReadElement and WriteElements learn which tags apply.
    if (!dynamic_cast<const MMeasurementBBox*>(m_drawing.get()))
        return axis == 0 ? &m_designation : nullptr;
    // X is the item's own class, kept beside Y and Z so that every axis reads alike.
    return axis >= 0 && axis < 3 ? &boxDesignations[size_t(axis)] : nullptr;
}

int32_t RPMeasurement::CurrentDesignationAxis() const
{
    const auto* box = dynamic_cast<const MMeasurementBBox*>(m_drawing.get());
    if (!box)
        return 0;
    // The box counts its axes from 1 while the slots count from 0: axis 1 gives slot 0, axis 2
    // gives slot 1, and other values give slot 2.
    return box->GetAxis() == 1 ? 0 : box->GetAxis() == 2 ? 1 : 2;
}

// The slot is used without a null test. That holds because CurrentDesignationAxis answers 0 for an
// item that is not a box and 0 to 2 for a box, and DesignationSlot has a slot for each of those.
void RPMeasurement::SetAdvancedToleranceDesignation(const std::wstring& text)
{
    *DesignationSlot(CurrentDesignationAxis()) = text;
}

std::wstring RPMeasurement::GetAdvancedToleranceDesignation() const
{
    // The cast only lets the one slot lookup serve reading as well; nothing is changed through it.
    return *const_cast<RPMeasurement*>(this)->DesignationSlot(CurrentDesignationAxis());
}

// True means the tag was recognised and consumed. A Y or Z tag on an item that is not a box finds
// no slot, so the answer is false and the caller can treat the tag as unknown.
bool RPMeasurement::ReadElement(const std::wstring& tag, MSAXReader& reader)
{
    for (int32_t axis = 0; axis < 3; ++axis) {
        std::wstring* slot = tag == kDesignationTags[axis] ? DesignationSlot(axis) : nullptr;
        if (!slot)
            continue;
        // A value that cannot be read leaves the designation empty instead of keeping an earlier
        // one, and the tag still counts as handled.
        if (!reader.ReadValue(*slot))
            slot->clear();
        return true;
    }
    return false;
}

bool RPMeasurement::WriteElements(MSAXWriter& writer) const
{
    auto* self = const_cast<RPMeasurement*>(this);
    for (int32_t axis = 0; axis < 3; ++axis) {
        // An item that is not a box has no slot at axis 1, so it writes one element; a box writes
        // three, empty ones included.
        const std::wstring* slot = self->DesignationSlot(axis);
        if (!slot)
            break;
        // The three results are kept apart so that the value and the end tag are attempted even
        // after a failure; a joined condition would stop early.
        const bool start = writer.WriteStartTag(kDesignationTags[axis]);
        const bool text = writer.WriteValue(*slot);
        const bool end = writer.WriteEndTag(kDesignationTags[axis]);
        if (!(start && text && end))
            return false;
    }
    return true;
}

void RPMeasurement::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos)
{
    // What the item holds decides the record: a measurement writes the fields below, a screen
    // drawing its points and brush, anything else the base record. LoadUndoState makes the same
    // choice, so no marker is stored.
    const auto* m = dynamic_cast<const MMeasurement*>(m_drawing.get());
    if (!m) {
        if (m_screen)
            SaveScreenState(stream);
        else
            CorvanCore::IDataItem::SaveUndoState(stream, infos);
        return;
    }
    stream.WriteReference(ItemFeatureOf(m->GetStubFrom()));
    stream.WriteReference(ItemFeatureOf(m->GetStubTo()));
    stream.WriteString(m->GetLabelTemplate());
    ItemWriteBool(stream, m->AreArrowsOutside());
    ItemWriteBool(stream, m->useX);
    ItemWriteBool(stream, m->useY);
    ItemWriteBool(stream, m->useZ);
    stream.WriteDword(uint32_t(m->GetRoundOff()));
    stream.WriteDword(uint32_t(m->GetPrecision()));
    ItemWriteBool(stream, m->overruled);
    stream.WriteDword(uint32_t(m->GetRealLifeValue()));
    stream.WriteDword(uint32_t(m->toleranceType));
    stream.WriteDoubles(&m->upperTolerance, 1);
    stream.WriteDoubles(&m->lowerTolerance, 1);
    stream.WriteDword(uint32_t(m->GetTolerancePrecision()));
    // No flag tells the reader that these points are present. It repeats the same type test on its
    // own drawing, so the item must still hold the same sort of drawing when the record is loaded.
    if (const MMeasurementDistance* d = GetDistance()) {
        ItemWritePoint(stream, d->GetExtensionVectorFrom());
        ItemWritePoint(stream, d->GetExtensionVectorTo());
    }
    // A box answers per axis: each axis's real-life value, template and tolerance class.
    if (const auto* box = dynamic_cast<const MMeasurementBBox*>(m)) {
        // The drawing object has four entries, 0 to 3, for real-life values and templates; the
        // item's own arrays below have three.
        for (int32_t axis = 0; axis <= 3; ++axis)
            stream.WriteDword(uint32_t(box->GetAxisRealLife(axis)));
        for (int32_t axis = 0; axis <= 3; ++axis)
            stream.WriteString(box->GetAxisTemplate(axis));
        for (int32_t axis = 0; axis < 3; ++axis) {
            stream.WriteDword(uint32_t(boxRealLife[size_t(axis)]));
            stream.WriteString(boxDesignations[size_t(axis)]);
        }
    }
}

void RPMeasurement::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos)
{
    auto* m = dynamic_cast<MMeasurement*>(m_drawing.get());
    if (!m) {
        if (m_screen)
            LoadScreenState(stream);
        else
            CorvanCore::IDataItem::LoadUndoState(stream, infos);
        return;
    }
    // There are three outcomes: a failed read keeps the present stub, a stored 0 means no stub,
    // and another number is looked up in the registry, giving null if it is not found or is no
    // stub.
    auto stub = [&](IMeasurementStub* fallback) -> IMeasurementStub* {
        CorvanCore::UndoReference reference = 0;
        if (!stream.ReadDword(reference))
            return fallback;
        CorvanCore::IUndoPersist* object = reference && GetRegistry() ? GetRegistry()->Find(reference) : nullptr;
        return reference ? dynamic_cast<IMeasurementStub*>(object) : nullptr;
    };
    // The stubs are read first because they lead the record, but they are applied at the very end,
    // once the stream has proved complete.
    IMeasurementStub* from = stub(m->GetStubFrom());
    IMeasurementStub* to = stub(m->GetStubTo());
    std::wstring text;
    // A template that cannot be read leaves the present one in place. The same variable is used
    // again for the box's strings further down.
    if (stream.ReadString(text))
        m->SetLabelTemplate(text);
    m->SetArrowsOutside(ItemReadBool(stream));
    m->useX = ItemReadBool(stream);
    m->useY = ItemReadBool(stream);
    m->useZ = ItemReadBool(stream);
    m->SetRoundOff(ItemReadInt(stream));
    m->SetPrecision(ItemReadInt(stream));
    m->overruled = ItemReadBool(stream);
    m->SetRealLifeValue(ItemReadInt(stream));
    const int32_t type = ItemReadInt(stream);
    // Stored numbers outside 0 to 3 fall back to no tolerance, so a 7 loads as ToleranceType::No.
    m->toleranceType = type >= 0 && type <= 3 ? ToleranceType(type) : ToleranceType::No;
    m->upperTolerance = ItemReadDouble(stream);
    m->lowerTolerance = ItemReadDouble(stream);
    m->SetTolerancePrecision(ItemReadInt(stream));
    if (MMeasurementDistance* d = GetDistance()) {
        // Two statements fix the reading order. As arguments of one call the reads could run in
        // either order and swap the vectors.
        const MPoint eF = ItemReadPoint(stream);
        const MPoint eT = ItemReadPoint(stream);
        d->SetExtensionVectors(eF, eT);
    }
    if (auto* box = dynamic_cast<MMeasurementBBox*>(m)) {
        for (int32_t axis = 0; axis <= 3; ++axis)
            box->SetAxisRealLife(axis, ItemReadInt(stream));
        for (int32_t axis = 0; axis <= 3; ++axis)
            if (stream.ReadString(text))
                box->SetAxisTemplate(axis, text);
        for (int32_t axis = 0; axis < 3; ++axis) {
            boxRealLife[size_t(axis)] = ItemReadInt(stream);
            if (stream.ReadString(text))
                boxDesignations[size_t(axis)] = text;
        }
    }
    // The links change only after a complete read. The features follow the stubs here, since
    // drawing and reports use the stubs while cloning uses the features.
    if (stream.IsOk()) {
        m->SetStubs(from, to);
        features[0] = ItemFeatureOf(from);
        features[1] = ItemFeatureOf(to);
    }
}

// Drawings and attachments are moved on the screen and given another brush: their points
// and brush are what an undo puts back.
void RPMeasurement::SaveScreenState(CorvanCore::UndoStreamOut& stream) const
{
    // The count comes first so that the reader can check it before it reserves room for the
    // points.
    stream.WriteDword(uint32_t(screenPoints.size()));
    for (const std::array<int32_t, 2>& p : screenPoints) {
        stream.WriteDword(uint32_t(p[0]));
        stream.WriteDword(uint32_t(p[1]));
    }
    stream.WriteDword(uint32_t(brushSize));
    for (float c : brushColor) {
        uint32_t bits = 0;
        // Colour parts are stored as raw float bits, so they return without rounding.
        std::memcpy(&bits, &c, sizeof(bits));
        stream.WriteDword(bits);
    }
}

void RPMeasurement::LoadScreenState(CorvanCore::UndoStreamIn& stream)
{
    uint32_t count = 0;
    // A point takes two 32-bit numbers, 8 bytes. The count is checked against the stream before
    // the vector is sized, so 1000 points need 8000 bytes there and a damaged count cannot ask for
    // a huge allocation.
    if (!stream.ReadValue(count) || !stream.CanHold(count, 8))
        return;
    std::vector<std::array<int32_t, 2>> points(count);
    // Values in braces are evaluated from left to right, so x is read before y.
    for (std::array<int32_t, 2>& p : points)
        p = {ItemReadInt(stream), ItemReadInt(stream)};
    const int32_t size = ItemReadInt(stream);
    std::array<float, 3> colour{};
    for (float& c : colour) {
        const uint32_t bits = uint32_t(ItemReadInt(stream));
        std::memcpy(&c, &bits, sizeof(c));
    }
    // The item is still untouched here, so a short record leaves both points and brush as they
    // were.
    if (!stream.IsOk())
        return;
    // The drawing object is bound to these very members: they are assigned, never replaced.
    screenPoints.assign(points.begin(), points.end());
    brushSize = size;
    brushColor = colour;
}

UILayer::ITreeItem* RPMeasurement::CreateTreeItem()
{
    // The wrapper only points back at this item; its label and lack of children come from the
    // specialisations at the end.
    return new UILayer::TreeItemBase<RPMeasurement>(this);
}

void RPMeasurement::Render(CorvanCore::IRenderingContext* context)
{
    // Measurements are drawn in 2D contexts only, and an item with neither sort of drawing has
    // nothing to show.
    if (!context || context->Is3D() || (!m_drawing && !m_screen))
        return;
    // Without a data set the lookup uses the null database, which counts as shown unless it has
    // been hidden itself.
    const CorvanCore::DataSet* set = GetDataSet();
    if (!AreMeasurementsShown(set ? set->GetDatabase() : nullptr) || !IsShown())
        return;
    CDC* cdc = context->GetDC();
    CorvanCore::ViewPoint* view = context->GetViewPoint();
    if (!cdc || !cdc->m_hDC || !view)
        return;
    if (m_screen) {
        // Screen drawings go straight to the device context. Features and deviation colours belong
        // to m_drawing and are skipped.
        m_screen->DrawDC(cdc->m_hDC, RPCoordinateSystem(*view), selected);
        return;
    }
    std::vector<IMeasurementStub*> stubs;
    m_drawing->CollectStubs(stubs);
    // The measured features are drawn along with the measurement only when it has more than one
    // stub.
    if (stubs.size() > 1)
        for (IMeasurementStub* stub : stubs)
            if (IMeasurementFeature* feature = ItemFeatureOf(stub))
                feature->Render(context);
    const RPCoordinateSystem system(*view);
    // The override lives until the method returns, so it also covers the box's four passes below,
    // and the destructor restores the shared colour on either way out. It stays empty when no
    // real-life value is set or tolerance checking is off.
    std::optional<ItemFillOverride> fill;
    if (const auto* m = dynamic_cast<const MMeasurement*>(m_drawing.get()); m && m->HasRealLifeValue())
        if (const auto colour = ItemDeviationColour(*m))
            fill.emplace(RPParametersMeasurementDistance::Shared(), *colour);
    // A box shows its frame and then one label per axis.
    if (auto* box = dynamic_cast<MMeasurementBBox*>(m_drawing.get())) {
        // The axis is state that other methods read, such as CurrentDesignationAxis, so the one
        // that was set is put back after the passes.
        const int32_t kept = box->GetAxis();
        for (int32_t axis = 0; axis <= 3; ++axis) {
            box->SetAxis(axis);
            box->DrawDC(cdc->m_hDC, system, selected);
        }
        box->SetAxis(kept);
        return;
    }
    m_drawing->DrawDC(cdc->m_hDC, system, selected);
}

// Only the extension vectors, which place the drawing relative to what it measures, are changed
// here; the measured features are left alone.
void RPMeasurement::FollowTransform(const MMTransformMatrix& transform)
{
    if (!m_drawing)
        return;
    // A vector that the transform cannot carry over is returned unchanged, so a failure leaves the
    // drawing where it was.
    auto turn = [&transform](const MPoint& v) {
        MPoint out;
        return transform.Transform(out, v, true) ? out : v;
    };
    // A distance has one vector at each end and both have to turn together; the other drawings
    // have a single one.
    if (MMeasurementDistance* d = GetDistance())
        d->SetExtensionVectors(turn(d->GetExtensionVectorFrom()), turn(d->GetExtensionVectorTo()));
    else
        m_drawing->SetExtensionVector(turn(m_drawing->GetExtensionVector()));
}

// ---- distances

RPMeasurementDistance::RPMeasurementDistance(MeasurementKind kind, IMeasurementFeature* from, IMeasurementFeature* to,
                                             IParametersAnnotation* parameters, bool x, bool y, bool z)
    : RPMeasurement(kind, ItemMakeDistance(kind, from, to, parameters, x, y, z))
{
    // The order matters: 0 is the start and 1 the end, the same places LoadUndoState fills and
    // Clone passes on.
    features[0] = from;
    features[1] = to;
}

RPMeasurement* RPMeasurementDistance::Clone() const
{
    // Not tested for null, because the constructor gives this item a distance drawing for whatever
    // kind it is passed.
    const MMeasurementDistance* source = GetDistance();
    auto* copy = new RPMeasurementDistance(kind, features[0], features[1], source->GetParameters(), source->useX,
                                           source->useY, source->useZ);
    // The copy measures the same features as the source. FinishClone then adds the overruled value
    // and the names, which this data copy leaves out.
    copy->GetDistance()->CopyDistanceData(*source, StubCopy::Share);
    FinishClone(*copy);
    return copy;
}

void RPMeasurementDistance::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    const MMeasurementDistance* d = GetDistance();
    double length = 0, dx = 0, dy = 0, dz = 0;
    d->GetComponents(length, dx, dy, dz);
    info.kind = 1;
    // The report carries whole numbers cut toward zero, so a length of 12.9 is given as 12. The
    // components are cut one by one, so they need not agree exactly with the cut length.
    info.value = ItemWhole(length);
    info.deltaX = ItemWhole(dx);
    info.deltaY = ItemWhole(dy);
    info.deltaZ = ItemWhole(dz);
    const MPoint a = d->GetPointFrom(), b = d->GetComponentPoint();
    for (int i = 0; i < 3; ++i) {
        info.pointA[i] = ItemWhole(a[i]);
        info.pointB[i] = ItemWhole(b[i]);
    }
    const IMeasurementFeature* from = ItemFeatureOf(d->GetStubFrom());
    const IMeasurementFeature* to = ItemFeatureOf(d->GetStubTo());
    // A stub that is missing or is not a feature reports no part, though the lengths above are
    // still filled in.
    info.partA = from ? from->pickedItem : nullptr;
    info.partB = to ? to->pickedItem : nullptr;
}

// A kind that is not a caliper kind becomes arc to arc before it reaches the base, so the drawing
// built there is one of the two caliper classes.
RPMeasureDistanceCaliper::RPMeasureDistanceCaliper(MeasurementKind kind, IMeasurementFeature* from,
                                                   IMeasurementFeature* to, IParametersAnnotation* parameters,
                                                   int32_t requestedType, bool x, bool y, bool z)
    : RPMeasurementDistance(IsCaliperKind(kind) ? kind : MeasurementKind::DistanceCaliperArcToArc, from, to,
                            parameters, x, y, z),
      requestedType(requestedType)
{
    // A requested type of 1 is used as it is and anything else becomes 2. The item keeps the
    // number it was asked for, so a request of 0 draws as 2 but is still saved as 0.
    if (auto* caliper = dynamic_cast<MMeasurementDistanceCaliper*>(m_drawing.get()))
        caliper->caliperType = requestedType == 1 ? 1 : 2;
}

RPMeasurement* RPMeasureDistanceCaliper::Clone() const
{
    const MMeasurementDistance* source = GetDistance();
    // Passing the requested type lets the constructor derive the new drawing's caliper type by the
    // same rule.
    auto* copy = new RPMeasureDistanceCaliper(kind, features[0], features[1], source->GetParameters(), requestedType);
    copy->GetDistance()->CopyDistanceData(*source, StubCopy::Share);
    FinishClone(*copy);
    return copy;
}

const wchar_t* RPMeasureDistanceCaliper::GetTypeName() const
{
    return kind == MeasurementKind::DistanceCaliperArcToLine ? L"MeasurementDistanceCaliperArcToLine"
                                                             : L"MeasurementDistanceCaliperArcToArc";
}

void RPMeasureDistanceCaliper::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos)
{
    RPMeasurementDistance::SaveUndoState(stream, infos);
    // Appended after the base record, so LoadUndoState must let the base read its part first.
    stream.WriteDword(uint32_t(requestedType));
}

void RPMeasureDistanceCaliper::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos)
{
    RPMeasurementDistance::LoadUndoState(stream, infos);
    uint32_t type = 0;
    // A record that ends before this number keeps the present type.
    if (stream.ReadValue(type))
        requestedType = int32_t(type);
}

const wchar_t* RPMeasurementDistance::GetTypeName() const
{
    switch (kind) {
    case MeasurementKind::DistanceLineToLine: return L"MeasurementDistanceLineToLine";
    case MeasurementKind::DistancePlaneToPlane: return L"MeasurementDistancePlaneToPlane";
    case MeasurementKind::DistanceLineToPlane: return L"MeasurementDistanceLineToPlane";
    case MeasurementKind::DistancePointToLine: return L"MeasurementDistancePointToLine";
    case MeasurementKind::DistancePointToPlane: return L"MeasurementDistancePointToPlane";
    // This is also the name for kinds not listed, in line with the point-to-point drawing that
    // ItemMakeDistance builds for them.
    default: return L"MeasurementDistancePointToPoint";
    }
}

// ---- angles

namespace {

// The corner is used by the three-point angle alone. Unlisted kinds become line to line, which is
// also the kind the constructor falls back to, so item and drawing agree.
std::unique_ptr<MMeasurementAngle> ItemMakeAngle(MeasurementKind kind, IMeasurementFeature* first,
                                                 IMeasurementFeature* second, IMeasurementFeature* corner,
                                                 IParametersAnnotation* p, bool x, bool y, bool z)
{
    switch (kind) {
    case MeasurementKind::Angle3Points:
        return std::make_unique<MMeasurementAngle3Points>(first, second, corner, p, x, y, z);
    case MeasurementKind::AngleLineToPlane:
        return std::make_unique<MMeasurementAngleLineToPlane>(first, second, p, x, y, z);
    case MeasurementKind::AnglePlaneToPlane:
        return std::make_unique<MMeasurementAnglePlaneToPlane>(first, second, p, x, y, z);
    default:
        return std::make_unique<MMeasurementAngleLineToLine>(first, second, p, x, y, z);
    }
}

} // namespace

bool IsAngleKind(MeasurementKind kind)
{
    return kind == MeasurementKind::AngleLineToLine || kind == MeasurementKind::Angle3Points ||
           kind == MeasurementKind::AngleLineToPlane || kind == MeasurementKind::AnglePlaneToPlane;
}

RPMeasurementAngle::RPMeasurementAngle(MeasurementKind kind, IMeasurementFeature* first, IMeasurementFeature* second,
                                       IMeasurementFeature* corner, IParametersAnnotation* parameters, bool x, bool y,
                                       bool z)
    : RPMeasurement(IsAngleKind(kind) ? kind : MeasurementKind::AngleLineToLine,
                    ItemMakeAngle(kind, first, second, corner, parameters, x, y, z))
{
    features[0] = first;
    features[1] = second;
    // `this->kind` is the corrected kind held by the item; the plain name would mean the
    // constructor's argument. The other angles leave the third feature unset even if a corner was
    // passed.
    if (this->kind == MeasurementKind::Angle3Points)
        features[2] = corner;
}

MMeasurementAngle* RPMeasurementAngle::GetAngle() const
{
    return dynamic_cast<MMeasurementAngle*>(m_drawing.get());
}

RPMeasurement* RPMeasurementAngle::Clone() const
{
    const MMeasurementAngle* source = GetAngle();
    // The new angle starts without features. CopyAngleData then brings the source's stubs into the
    // drawing, and the next line brings the item's feature list to match.
    auto* copy = new RPMeasurementAngle(kind, nullptr, nullptr, nullptr, source->GetParameters());
    copy->GetAngle()->CopyAngleData(*source, StubCopy::Share);
    copy->features = features;
    FinishClone(*copy);
    return copy;
}

void RPMeasurementAngle::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    const MMeasurementAngle* a = GetAngle();
    info.kind = 3;
    info.angle = float(a->GetAngleDegrees());
    const MPoint c = a->GetCornerPoint(nullptr);
    for (int i = 0; i < 3; ++i)
        info.vertex[i] = ItemWhole(c[i]);
    // Without a tolerance the two limits in `info` are left as the caller had them.
    if (a->toleranceType != ToleranceType::No) {
        info.toleranceUpper = float(a->upperTolerance);
        info.toleranceLower = float(a->lowerTolerance);
    }
    const IMeasurementFeature* from = ItemFeatureOf(a->GetStubFrom());
    const IMeasurementFeature* to = ItemFeatureOf(a->GetStubTo());
    info.partA = from ? from->pickedItem : nullptr;
    info.partB = to ? to->pickedItem : nullptr;
}

const wchar_t* RPMeasurementAngle::GetTypeName() const
{
    switch (kind) {
    case MeasurementKind::Angle3Points: return L"MeasurementAngle3Points";
    case MeasurementKind::AngleLineToPlane: return L"MeasurementAngleLineToPlane";
    case MeasurementKind::AnglePlaneToPlane: return L"MeasurementAnglePlaneToPlane";
    default: return L"MeasurementAngleLineToLine";
    }
}

void RPMeasurementAngle::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos)
{
    RPMeasurement::SaveUndoState(stream, infos);
    const MMeasurementAngle* a = GetAngle();
    // The extension vector follows the base record, then comes a corner whose form depends on the
    // angle: a reference for three points, coordinates for two planes, nothing for the rest.
    ItemWritePoint(stream, a->GetExtensionVector());
    if (const auto* three = dynamic_cast<const MMeasurementAngle3Points*>(a))
        stream.WriteReference(ItemFeatureOf(three->GetCornerStub()));
    else if (const auto* planes = dynamic_cast<const MMeasurementAnglePlaneToPlane*>(a))
        ItemWritePoint(stream, planes->GetStoredCorner());
}

void RPMeasurementAngle::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos)
{
    RPMeasurement::LoadUndoState(stream, infos);
    MMeasurementAngle* a = GetAngle();
    // Read now because it comes first in this part of the record, but applied last, after the
    // corner has been read as well.
    const MPoint extension = ItemReadPoint(stream);
    if (auto* three = dynamic_cast<MMeasurementAngle3Points*>(a)) {
        CorvanCore::UndoReference reference = 0;
        const bool read = stream.ReadDword(reference);
        CorvanCore::IUndoPersist* object = reference && GetRegistry() ? GetRegistry()->Find(reference) : nullptr;
        // The corner changes only after a complete read. A stored 0 clears it, and the third
        // feature is taken from the drawing afterwards so that the two agree.
        if (read && stream.IsOk()) {
            three->SetCornerStub(reference ? dynamic_cast<IMeasurementStub*>(object) : nullptr);
            features[2] = ItemFeatureOf(three->GetCornerStub());
        }
    } else if (auto* planes = dynamic_cast<MMeasurementAnglePlaneToPlane*>(a)) {
        const MPoint corner = ItemReadPoint(stream);
        if (stream.IsOk())
            planes->SetStoredCorner(corner);
    }
    if (stream.IsOk())
        a->SetExtensionVector(extension);
}

namespace {

// Sphere and arc take just the first feature; three points need all of them. Unlisted kinds become
// an arc, as they do in the constructor.
std::unique_ptr<MMeasurementRadius> ItemMakeRadius(MeasurementKind kind, IMeasurementFeature* first,
                                                   IMeasurementFeature* second, IMeasurementFeature* third,
                                                   IParametersAnnotation* p)
{
    switch (kind) {
    case MeasurementKind::Radius3Points: return std::make_unique<MMeasurementRadius3Points>(first, second, third, p);
    case MeasurementKind::RadiusSphere: return std::make_unique<MMeasurementRadiusSphere>(first, p);
    default: return std::make_unique<MMeasurementRadiusArc>(first, p);
    }
}

} // namespace

bool IsRadiusKind(MeasurementKind kind)
{
    return kind == MeasurementKind::Radius3Points || kind == MeasurementKind::RadiusArc ||
           kind == MeasurementKind::RadiusSphere;
}

RPMeasurementRadius::RPMeasurementRadius(MeasurementKind kind, IMeasurementFeature* first, IMeasurementFeature* second,
                                         IMeasurementFeature* third, IParametersAnnotation* parameters)
    : RPMeasurement(IsRadiusKind(kind) ? kind : MeasurementKind::RadiusArc,
                    ItemMakeRadius(kind, first, second, third, parameters))
{
    features[0] = first;
    // The extra points are recorded for the three-point radius only, so sphere and arc items show
    // a single feature.
    if (this->kind == MeasurementKind::Radius3Points) {
        features[1] = second;
        features[2] = third;
    }
}

MMeasurementRadius* RPMeasurementRadius::GetRadius() const
{
    return dynamic_cast<MMeasurementRadius*>(m_drawing.get());
}

RPMeasurement* RPMeasurementRadius::Clone() const
{
    const MMeasurementRadius* source = GetRadius();
    // As with angles, the copy is built without features and gets the stubs from CopyRadiusData
    // and the feature list from the item.
    auto* copy = new RPMeasurementRadius(kind, nullptr, nullptr, nullptr, source->GetParameters());
    copy->GetRadius()->CopyRadiusData(*source, StubCopy::Share);
    copy->features = features;
    FinishClone(*copy);
    return copy;
}

void RPMeasurementRadius::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    const MMeasurementRadius* r = GetRadius();
    info.kind = 2;
    // The value reported is the radius even when the label shows a diameter; the flag next to it
    // tells the reader which is shown. A radius of 7.8 is given as 7.
    info.radius = ItemWhole(r->GetRadius());
    info.diameterFlag = r->showAsDiameter;
    const MPoint c = r->GetCenter();
    for (int i = 0; i < 3; ++i)
        info.center[i] = ItemWhole(c[i]);
    if (r->toleranceType != ToleranceType::No) {
        info.toleranceUpper = float(r->upperTolerance);
        info.toleranceLower = float(r->lowerTolerance);
    }
    const IMeasurementFeature* on = ItemFeatureOf(r->GetStubFrom());
    info.partA = on ? on->pickedItem : nullptr;
}

const wchar_t* RPMeasurementRadius::GetTypeName() const
{
    switch (kind) {
    case MeasurementKind::Radius3Points: return L"MeasurementRadius3Points";
    case MeasurementKind::RadiusSphere: return L"MeasurementRadiusSphere";
    default: return L"MeasurementRadiusArc";
    }
}

void RPMeasurementRadius::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos)
{
    RPMeasurement::SaveUndoState(stream, infos);
    const MMeasurementRadius* r = GetRadius();
    ItemWritePoint(stream, r->GetExtensionVector());
    // Four switches share one number, from bit 0 to bit 3. Diameter together with the text shelf
    // gives 1 + 8 = 9, and LoadUndoState tests the same bits.
    stream.WriteDword(uint32_t(r->showAsDiameter) | uint32_t(r->useExtensionLines) << 1 |
                      uint32_t(r->textInsideCircle) << 2 | uint32_t(r->useShelfForText) << 3);
    if (const auto* three = dynamic_cast<const MMeasurementRadius3Points*>(r)) {
        stream.WriteReference(ItemFeatureOf(three->GetCornerStub()));
        stream.WriteDword(three->closed ? 1u : 0u);
    }
}

void RPMeasurementRadius::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos)
{
    RPMeasurement::LoadUndoState(stream, infos);
    MMeasurementRadius* r = GetRadius();
    const MPoint extension = ItemReadPoint(stream);
    uint32_t flags = 0;
    // The result is kept for later because a three-point radius has more to read before the flags
    // may be applied.
    const bool flagsRead = stream.ReadValue(flags);
    if (auto* three = dynamic_cast<MMeasurementRadius3Points*>(r)) {
        CorvanCore::UndoReference reference = 0;
        uint32_t closed = 0;
        const bool read = stream.ReadDword(reference) && stream.ReadValue(closed);
        CorvanCore::IUndoPersist* object = reference && GetRegistry() ? GetRegistry()->Find(reference) : nullptr;
        // Corner and closed state are applied together, so a record that ends between the two
        // changes neither.
        if (read && stream.IsOk()) {
            three->SetCornerStub(reference ? dynamic_cast<IMeasurementStub*>(object) : nullptr);
            three->closed = closed != 0;
            features[2] = ItemFeatureOf(three->GetCornerStub());
        }
    }
    // Vector and switches are set only when the whole record was readable; otherwise the radius
    // keeps its present look.
    if (!flagsRead || !stream.IsOk())
        return;
    r->SetExtensionVector(extension);
    r->showAsDiameter = flags & 1u;
    r->useExtensionLines = flags & 2u;
    r->textInsideCircle = flags & 4u;
    r->useShelfForText = flags & 8u;
}

// Items of other sorts in the set are passed over. Whether a measurement is really drawn is
// decided by its own Render, which also copes with a null context.
void DrawMeasurementItems(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set)
{
    if (!set)
        return;
    // Items may be added while drawing; the index walk stays in range.
    for (uint32_t i = 0; i < set->GetItemCount(); ++i)
        if (auto* item = dynamic_cast<RPMeasurement*>(set->GetItem(i)))
            item->Render(context);
}

} // namespace Measure

// ======================================================================== tree items

namespace UILayer {

// Measurements are leaves in the tree, which is why registering children below has nothing to do.
template <>
bool TreeItemBase<Measure::RPMeasurement>::HasChildrenInTree(const TreeFacade&) const
{
    return false;
}

template <>
void TreeItemBase<Measure::RPMeasurement>::RegisterChildrenInTree(TreeFacade&)
{
}

template <>
std::wstring TreeItemBase<Measure::RPMeasurement>::GetLabel() const
{
    // An item that is gone keeps the label every measurement item shows.
    return L"RPMeasurement";
}

// The conversion to the base pointer keeps null as null, so an entry without an object answers
// null.
template <>
CorvanCore::IDataItem* TreeItemBase<Measure::RPMeasurement>::GetIDataItem() const
{
    return m_object;
}

} // namespace UILayer
