/*
 * Holds the measurements and annotations of the older model: their values, stored tags, GDI
 * drawing, hit tests and result records. An RP wrapper refers to one M object with the values and
 * adds the scene presence and, for some kinds, a font or a view. RPMeasureDatabase owns the
 * wrappers and the measured features, while annotations merely point to those features, so a
 * single measurement has to leave through Remove. The drawing parameters, the identity coordinate
 * system and the name counter are function statics shared by the whole process.
 */
#include "document/legacy/model/LegacyMeasurements.h"

#include <algorithm>
#include <cmath>

#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPreferences.h"
#include "document/legacy/readers/LegacySax.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace Old {

namespace {

// Truncates toward zero and clamps to the int32 range, because converting an out-of-range double
// is undefined: -2.7 gives -2 and 1e12 gives INT32_MAX.
int32_t Int(double v)
{
    // The negated comparison also catches NaN, which fails every ordered comparison and so ends up
    // as INT32_MIN.
    if (!(v > -2147483648.0))
        return INT32_MIN;
    return v < 2147483647.0 ? int32_t(v) : INT32_MAX;
}

// Factor from a length in the preferences to the internal unit: an arrow width of 0.5 becomes
// 5000.
double InternalLengthScale()
{
    return 10000.0;
}

} // namespace

MFontMillimeters DefaultAnnotationFont()
{
    MFontMillimeters font;
    // The face name is changed in a local copy, so it reaches the font only through SetLogFont.
    LOGFONTW face = font.GetLogFont();
    MLogFont::SetFaceName(face, L"Arial");
    font.SetLogFont(face);
    font.SetSize(3.5f);
    return font;
}

RPParametersMeasurementDistance::RPParametersMeasurementDistance()
{
    measurementColour = PreferenceColour(kMeasurements, L"color_measurement");
    extensionColour = PreferenceColour(kMeasurements, L"color_extension");
    textColour = PreferenceColour(kMeasurements, L"color_text");
    arrows = PreferenceInt(kMeasurements, L"arrows");
    arrowWidth = PreferenceDouble(kMeasurements, L"arrow_width") * InternalLengthScale();
    gripSize = PreferenceInt(kMeasurements, L"grip_size");
}

RPParametersAnnotations::RPParametersAnnotations()
{
    textColour = PreferenceColour(kMeasurements, L"anno_color_text");
    arrows = PreferenceInt(kMeasurements, L"anno_arrows");
    arrowWidth = PreferenceDouble(kMeasurements, L"anno_arrow_width") * InternalLengthScale();
    arrowHeight = PreferenceDouble(kMeasurements, L"anno_arrow_height") * InternalLengthScale();
}

// Built on the first call, which is when the preferences are read; they have to be available by
// then. A later preference change does not show up here unless someone writes it through the
// returned reference, and such a write is seen by every user of the object.
RPParametersMeasurementDistance& DistanceParameters()
{
    static RPParametersMeasurementDistance parameters;
    return parameters;
}

RPParametersAnnotations& AnnotationParameters()
{
    static RPParametersAnnotations parameters;
    return parameters;
}

// One shared object that text, attachment and drawing annotations point to. It must stay unchanged
// and must not be deleted, as any edit would move all of them.
RPCoordinateSystem& IdentityCoordinateSystem()
{
    static RPCoordinateSystem system;
    return system;
}

// ---- older model ----

MAnnotation::MAnnotation(IParametersAnnotation* p, bool o1, bool o2, bool o3) : parameters(p), options{o1, o2, o3} {}

MAnnotation::~MAnnotation() = default;

// Copies the values but not the parameters and options, which stay as the constructor set them.
// The features are copied as pointers, so original and copy refer to the same objects;
// RPMeasureDatabase::Remove relies on this when it takes a deleted feature out of the other lists.
void MAnnotation::CopyValues(const MAnnotation& other)
{
    coordinateSystem = other.coordinateSystem;
    name = other.name;
    labelFormat = other.labelFormat;
    text = other.text;
    features = other.features;
}

bool MAnnotation::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Name")
        return ReadText(reader, name);
    if (tag == L"AnnotationParseText")
        return ReadText(reader, labelFormat);
    return false;
}

bool MAnnotation::Write(MSAXWriter& writer) const
{
    WriteText(writer, L"Name", name);
    return WriteText(writer, L"AnnotationParseText", labelFormat);
}

void MMeasurement::CopyValues(const MAnnotation& other)
{
    MAnnotation::CopyValues(other);
    // A source of another kind passes on just the common values; the cast then yields null and the
    // numbers here stay as they were.
    if (const auto* m = dynamic_cast<const MMeasurement*>(&other)) {
        value = m->value;
        std::copy(std::begin(m->components), std::end(m->components), std::begin(components));
        for (int i = 0; i < 2; ++i)
            std::copy(std::begin(m->points[i]), std::end(m->points[i]), std::begin(points[i]));
    }
}

void MAnnotationText::CopyValues(const MAnnotation& other)
{
    MAnnotation::CopyValues(other);
    if (const auto* t = dynamic_cast<const MAnnotationText*>(&other)) {
        textAlignment = t->textAlignment;
        anchor = t->anchor;
    }
}

MAnnotationAttachment::MAnnotationAttachment(IParametersAnnotation* p, bool o1, bool o2, bool o3)
    : MAnnotationKind<MAnnotationAttachment, MAnnotation>(p, o1, o2, o3)
{
    labelFormat = L"%l";
}

void MAnnotationAttachment::CopyValues(const MAnnotation& other)
{
    MAnnotation::CopyValues(other);
    if (const auto* a = dynamic_cast<const MAnnotationAttachment*>(&other)) {
        x = a->x;
        y = a->y;
        // The image is duplicated so that each attachment owns its own; a source without one
        // clears the image here too.
        image = a->image ? std::make_unique<AttachmentImage>(*a->image) : nullptr;
        file = a->file;
    }
}

// Does not fall back to the base tags, and Write leaves them out as well. An attachment's name and
// label format are therefore not stored, and after reading the format is still the "%l" from the
// constructor.
bool MAnnotationAttachment::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"ScreenPoint")
        return false;
    int32_t packed = 0;
    if (!ReadInt(reader, packed))
        return false;
    // The low word is x, unsigned, and the high word is y, signed. The stored value 0xFFFB0064
    // gives x = 100 and y = -5.
    x = uint16_t(uint32_t(packed) & 0xFFFFu);
    y = int16_t(uint16_t(uint32_t(packed) >> 16));
    return true;
}

bool MAnnotationAttachment::Write(MSAXWriter& writer) const
{
    // The inner cast to uint16_t keeps the sign bits of a negative y inside the high word: x = 100
    // and y = -5 pack to 0xFFFB0064, the reverse of HandleTag.
    const int32_t packed = int32_t((uint32_t(uint16_t(y)) << 16) | uint32_t(x));
    return WriteInt(writer, L"ScreenPoint", packed);
}

// Without an image, or with an empty one, a 32 by 32 area counts as the attachment. The right and
// bottom edges are exclusive: with x = 10 and a width of 32, columns 10 to 41 hit.
bool MAnnotationAttachment::HitTest(POINT p) const
{
    const bool hasImage = image && image->width > 0 && image->height > 0;
    const int w = hasImage ? image->width : 32;
    const int h = hasImage ? image->height : 32;
    const int left = int(x), top = int(y);
    return p.x >= left && p.x < left + w && p.y >= top && p.y < top + h;
}

void MAnnotationAttachment::MoveBy(int dx, int dy)
{
    x = uint16_t(int(x) + dx);
    y = int16_t(int(y) + dy);
}

// Fills a white box 65 wide and 16 high, starting 2 to the right of x. At most 80 characters are
// passed on, and text too wide for the box ends in an ellipsis. The background mode of the
// caller's DC is restored.
void MAnnotationAttachment::DrawLabel(HDC dc, const std::wstring& label) const
{
    RECT box{int(x) + 2, int(y), int(x) + 67, int(y) + 16};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &box, white);
    DeleteObject(white);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const std::wstring shown = label.substr(0, 80);
    DrawTextW(dc, shown.c_str(), int(shown.size()), &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    SetBkMode(dc, oldMode);
}

// Colour and width are read from the preferences for each new drawing, unlike the shared parameter
// objects, so a changed brush applies to the next drawing and leaves existing ones alone.
MAnnotationDrawing::MAnnotationDrawing(IParametersAnnotation* p, bool o1, bool o2, bool o3) : MAnnotation(p, o1, o2, o3)
{
    colour = PreferenceColour(kMeasurements, L"brush_color");
    penWidth = PreferenceInt(kMeasurements, L"brush_size");
}

void MAnnotationDrawing::CopyValues(const MAnnotation& other)
{
    MAnnotation::CopyValues(other);
    if (const auto* d = dynamic_cast<const MAnnotationDrawing*>(&other)) {
        points = d->points;
        penWidth = d->penWidth;
        colour = d->colour;
    }
}

// Sets up pen and hollow brush, then leaves the outline to the Shape of the derived kind.
// Highlighting replaces the colour but keeps the width.
void MAnnotationDrawing::Paint(HDC dc, bool highlighted) const
{
    const uint32_t packed = PackColour(colour);
    const COLORREF penColour = highlighted ? RGB(128, 0, 129) : COLORREF(packed);
    HPEN pen = CreatePen(PS_SOLID, penWidth, penColour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Shape(dc);
    // Both old objects go back into the DC before the pen is deleted, because GDI does not allow
    // deleting a pen that is still selected. The stock brush needs no deletion.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Tests the rectangle spanned by the first two points, edges included. The points may be in any
// order, hence min and max. The inside counts although it is drawn hollow, and for an ellipse so
// do the corners outside the curve.
bool MAnnotationDrawing::HitTest(POINT p) const
{
    if (points.size() < 2)
        return false;
    const int left = std::min(points[0].x, points[1].x), right = std::max(points[0].x, points[1].x);
    const int top = std::min(points[0].y, points[1].y), bottom = std::max(points[0].y, points[1].y);
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

void MAnnotationDrawing::MoveBy(int dx, int dy)
{
    for (POINT& p : points) {
        p.x += dx;
        p.y += dy;
    }
}

void MAnnotationDrawingRectangle::Shape(HDC dc) const
{
    if (points.size() >= 2)
        Rectangle(dc, points[0].x, points[0].y, points[1].x, points[1].y);
}

void MAnnotationDrawingEllipse::Shape(HDC dc) const
{
    if (points.size() >= 2)
        Ellipse(dc, points[0].x, points[0].y, points[1].x, points[1].y);
}

void MAnnotationDrawingFreehand::Shape(HDC dc) const
{
    if (points.size() >= 2)
        Polyline(dc, points.data(), int(points.size()));
}

// A hit needs a distance below the pen width to some segment of the line. For the segment (0,0) to
// (10,0) and the point (4,3), t is 0.4, the nearest point is (4,0) and the distance is 3, so a pen
// width of 4 hits and one of 3 does not.
bool MAnnotationDrawingFreehand::HitTest(POINT p) const
{
    if (points.size() < 2)
        return false;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double ax = points[i].x, ay = points[i].y, bx = points[i + 1].x, by = points[i + 1].y;
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        // Two equal neighbouring points make a segment of length zero; t = 0 avoids the division
        // and measures to that point.
        double t = len2 > 0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / len2 : 0.0;
        // Clamping keeps the nearest point on the segment, not on its endless extension.
        t = std::clamp(t, 0.0, 1.0);
        const double ex = ax + t * dx - p.x, ey = ay + t * dy - p.y;
        if (std::sqrt(ex * ex + ey * ey) < double(penWidth))
            return true;
    }
    return false;
}

// ---- wrappers ----

RPMeasurement::RPMeasurement(MAnnotation* a) : annotation(a) {}

RPMeasurement::~RPMeasurement() = default;

// The clone must already have an annotation of the same kind, or the kind's own values are not
// carried over. What a wrapper holds besides annotation, presence and flag is up to its Clone, as
// with the font of a text.
void RPMeasurement::CopyInto(RPMeasurement& clone) const
{
    clone.annotation->CopyValues(*annotation);
    clone.presence.GetEntries() = presence.GetEntries();
    clone.SetFlag(m_flag);
}

bool RPMeasurement::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"ScenePresence")
        return false;
    // The presence object takes over the tags nested in this element, so it has to stay alive
    // while the reader is using it.
    reader.PushTagHandler(&presence);
    return true;
}

bool RPMeasurement::Write(MSAXWriter& writer) const
{
    return presence.WriteEntries(L"ScenePresence", writer);
}

// The static cast relies on this wrapper having been built with an MMeasurement. Values lose their
// fraction through Int, and fields not written here keep what the caller put in them.
void RPMeasurementDistance::FillResultRecord(MeasurementResult& r) const
{
    const auto& m = static_cast<const MMeasurement&>(*annotation);
    r.kind = MeasurementResult::Distance;
    r.value = Int(m.value);
    for (int i = 0; i < 3; ++i) {
        r.components[i] = Int(m.components[i]);
        r.points[0][i] = Int(m.points[0][i]);
        r.points[1][i] = Int(m.points[1][i]);
    }
}

void RPMeasurementAngle::FillResultRecord(MeasurementResult& r) const
{
    const auto& m = static_cast<const MMeasurement&>(*annotation);
    r.kind = MeasurementResult::Angle;
    // The angle stays a float and bypasses Int, so its fraction survives.
    r.angle = float(m.value);
    for (int i = 0; i < 3; ++i)
        r.points[0][i] = Int(m.points[0][i]);
}

void RPMeasurementRadius::FillResultRecord(MeasurementResult& r) const
{
    const auto& m = static_cast<const MMeasurement&>(*annotation);
    r.kind = MeasurementResult::Radius;
    r.value = Int(m.value);
    for (int i = 0; i < 3; ++i)
        r.points[0][i] = Int(m.points[0][i]);
    r.last = 0;
}

// Finds the maker by exact element name and returns a new object that the caller has to take over,
// or null for an unknown name. Text, attachments and drawings are not in the table. A new
// measurement kind can be read only once it has a row here.
RPMeasurement* CreateLegacyMeasurement(const std::wstring& element)
{
    struct Maker {
        const wchar_t* element;
        RPMeasurement* (*make)();
    };
    static const Maker makers[] = {
        {MMeasurementDistancePointToPoint::kElement, [] { return (RPMeasurement*)new RPMeasureDistancePointToPoint(); }},
        {MMeasurementDistancePointToLine::kElement, [] { return (RPMeasurement*)new RPMeasureDistancePointToLine(); }},
        {MMeasurementDistancePointToPlane::kElement, [] { return (RPMeasurement*)new RPMeasureDistancePointToPlane(); }},
        {MMeasurementDistanceLineToLine::kElement, [] { return (RPMeasurement*)new RPMeasureDistanceLineToLine(); }},
        {MMeasurementDistanceLineToPlane::kElement, [] { return (RPMeasurement*)new RPMeasureDistanceLineToPlane(); }},
        {MMeasurementDistancePlaneToPlane::kElement, [] { return (RPMeasurement*)new RPMeasureDistancePlaneToPlane(); }},
        {MMeasurementAngle3Points::kElement, [] { return (RPMeasurement*)new RPMeasureAngle3Points(); }},
        {MMeasurementAngleLineToLine::kElement, [] { return (RPMeasurement*)new RPMeasureAngleLineToLine(); }},
        {MMeasurementAngleLineToPlane::kElement, [] { return (RPMeasurement*)new RPMeasureAngleLineToPlane(); }},
        {MMeasurementAnglePlaneToPlane::kElement, [] { return (RPMeasurement*)new RPMeasureAnglePlaneToPlane(); }},
        {MMeasurementRadius3Points::kElement, [] { return (RPMeasurement*)new RPMeasurementRadius3Points(); }},
        {MMeasurementRadiusArc::kElement, [] { return (RPMeasurement*)new RPMeasurementRadiusArc(); }},
        {MMeasurementRadiusSphere::kElement, [] { return (RPMeasurement*)new RPMeasurementRadiusSphere(); }},
    };
    for (const Maker& m : makers)
        if (element == m.element)
            return m.make();
    return nullptr;
}

RPAnnotationText::RPAnnotationText() : RPMeasurement(new MAnnotationText(&AnnotationParameters(), true, true, true))
{
    annotation->coordinateSystem = &IdentityCoordinateSystem();
}

RPMeasurement* RPAnnotationText::Clone() const
{
    auto* clone = new RPAnnotationText();
    CopyInto(*clone);
    // A text without its own font gives its clone a copy of the shared default, so the clone no
    // longer follows later changes to that default.
    clone->font = std::make_unique<MFontMillimeters>(font ? *font : AnnotationParameters().font);
    return clone;
}

void RPAnnotationText::FillResultRecord(MeasurementResult& r) const
{
    r.kind = MeasurementResult::Text;
    r.text = annotation->text;
}

bool RPAnnotationText::IsDetached() const
{
    const auto& text = static_cast<const MAnnotationText&>(*annotation);
    return !text.anchor || !text.anchor->part;
}

RPAnnotationAttachment::RPAnnotationAttachment(POINT screen, const std::wstring& file)
    : RPMeasurement(new MAnnotationAttachment(&AnnotationParameters()))
{
    MAnnotationAttachment& a = Attachment();
    a.x = uint16_t(screen.x);
    a.y = int16_t(screen.y);
    a.image = std::make_unique<AttachmentImage>();
    if (!file.empty())
        a.file = file;
    a.coordinateSystem = &IdentityCoordinateSystem();
}

RPMeasurement* RPAnnotationAttachment::Clone() const
{
    // The point and the empty file name are placeholders; CopyInto overwrites the position, image
    // and file.
    auto* clone = new RPAnnotationAttachment(POINT{0, 0}, std::wstring());
    CopyInto(*clone);
    return clone;
}

void RPAnnotationAttachment::FillResultRecord(MeasurementResult& r) const
{
    r.kind = MeasurementResult::Attachment;
    r.text = annotation->text;
}

RPAnnotationDrawing::RPAnnotationDrawing(MAnnotationDrawing* drawing) : RPMeasurement(drawing)
{
    annotation->coordinateSystem = &IdentityCoordinateSystem();
}

void RPAnnotationDrawing::FillResultRecord(MeasurementResult& r) const
{
    r.kind = MeasurementResult::Drawing;
}

bool RPAnnotationDrawing::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Accepting the enclosing element without reading anything lets the Data element inside it
    // arrive here as the next tag.
    if (tag == L"ViewPoint")
        return true;
    if (tag == L"Data") {
        ViewData data{};
        if (!ReadViewData(reader, data))
            return false;
        viewPoint = ViewRecordFromData(data);
        return true;
    }
    return RPMeasurement::HandleTag(tag, reader);
}

bool RPAnnotationDrawing::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"ViewPoint");
    const ViewData data = ViewDataFromRecord(viewPoint);
    ISAXBlobWrite* blob = writer.GetBlob();
    bool ok = blob && blob->GetStream();
    if (ok) {
        blob->GetStream()->WriteBuffer(data.data(), int(data.size()));
        ok = writer.WriteValue(L"Data", blob);
    }
    // The end tag is written even if the blob failed, so the elements stay balanced; the presence
    // is written too, and the failure shows only in the result.
    writer.WriteEndTag(L"ViewPoint");
    return RPMeasurement::Write(writer) && ok;
}

template <class Older>
RPAnnotationDrawingKind<Older>::RPAnnotationDrawingKind(const std::vector<POINT>& points)
    : RPAnnotationDrawing(new Older(&AnnotationParameters(), true, true, true))
{
    Drawing().points = points;
}

// These specialisations have to stand before the explicit instantiations below, since a member may
// not be specialised after it has been instantiated.
template <>
const wchar_t* RPAnnotationDrawingKind<MAnnotationDrawingRectangle>::GetTypeName() const
{
    return L"AnnotationDrawingRectangle";
}
template <>
const wchar_t* RPAnnotationDrawingKind<MAnnotationDrawingEllipse>::GetTypeName() const
{
    return L"AnnotationDrawingEllipse";
}
template <>
const wchar_t* RPAnnotationDrawingKind<MAnnotationDrawingFreehand>::GetTypeName() const
{
    return L"AnnotationDrawingFreehand";
}

// The constructor template is defined in this source file, so other files can link only to the
// kinds instantiated here; a new drawing kind needs its own line.
template class RPAnnotationDrawingKind<MAnnotationDrawingRectangle>;
template class RPAnnotationDrawingKind<MAnnotationDrawingEllipse>;
template class RPAnnotationDrawingKind<MAnnotationDrawingFreehand>;

// ---- database ----

RPMeasureDatabase::RPMeasureDatabase() = default;

RPMeasureDatabase::~RPMeasureDatabase()
{
    // Measurements go before the features their annotations point to, so none is left with a
    // dangling pointer.
    m_measurements.clear();
    m_features.clear();
}

// One counter for all databases, returned by reference so that Add can advance it and Clear can
// reset it.
uint32_t& RPMeasureDatabase::NameCounter()
{
    static uint32_t counter = 0;
    return counter;
}

std::wstring RPMeasureDatabase::LetterName(uint32_t n)
{
    // Letters counted like spreadsheet columns: after Z comes AA, after ZZ comes AAA.
    std::wstring name;
    // There is no zero digit, hence the shift by one here and the v - 1 below. For n = 27, v = 28
    // gives B and leaves 1, which gives A: "AB". 64 bits keep the addition from wrapping at the
    // largest n.
    uint64_t v = uint64_t(n) + 1;
    while (v > 0) {
        const uint64_t digit = (v - 1) % 26;
        name.insert(name.begin(), wchar_t(L'A' + digit));
        v = (v - 1) / 26;
    }
    return name;
}

// Takes ownership and ignores null. Text gets just an alignment; an attachment gets neither name
// nor label format, and neither uses up a letter. For the rest show_label wins over xyz_distances,
// which affects distances and radii only, so an angle falls through to "%v".
void RPMeasureDatabase::Add(RPMeasurement* measurement)
{
    if (!measurement)
        return;
    if (measurement->IsText()) {
        static_cast<MAnnotationText&>(*measurement->annotation).textAlignment =
            PreferenceBool(kMeasurements, L"text_aligned") ? 0 : 4;
    } else if (!measurement->IsAttachment()) {
        MAnnotation& a = *measurement->annotation;
        a.name = LetterName(NameCounter());
        const int32_t kind = measurement->ResultKind();
        if (PreferenceBool(kMeasurements, L"show_label"))
            a.labelFormat = L"%l";
        else if (PreferenceBool(kMeasurements, L"xyz_distances") && kind == MeasurementResult::Distance)
            a.labelFormat = L"D = %v\nDx = %x\nDy = %y\nDz = %z";
        else if (PreferenceBool(kMeasurements, L"xyz_distances") && kind == MeasurementResult::Radius)
            a.labelFormat = L"R %v\nCx: %x\nCy: %y\nCz: %z";
        else
            a.labelFormat = L"%v";
        ++NameCounter();
    }
    measurement->presence.SetValue(CurrentLegacySceneId(), true);
    m_measurements.emplace_back(measurement);
}

// Takes ownership. Remove deletes only features registered here; others named by an annotation are
// left alone.
void RPMeasureDatabase::AddFeature(IMeasurementFeature* feature)
{
    if (feature)
        m_features.emplace_back(feature);
}

void RPMeasureDatabase::Remove(size_t index)
{
    if (index >= m_measurements.size())
        return;
    // Taken out of the list first, so its feature list stays alive for the loop and is not among
    // those trimmed inside it. Later measurements move down by one index; an index past the end
    // does nothing.
    std::unique_ptr<RPMeasurement> gone = std::move(m_measurements[index]);
    m_measurements.erase(m_measurements.begin() + std::ptrdiff_t(index));
    // Only what the list still owns is deleted, once; other measurements that shared a
    // feature forget it.
    for (IMeasurementFeature* f : gone->annotation->features) {
        const auto owned = [f](const std::unique_ptr<IMeasurementFeature>& p) { return p.get() == f; };
        // A feature listed twice is skipped the second time, since the database no longer owns it;
        // the pointer is compared but not dereferenced.
        if (!f || std::none_of(m_features.begin(), m_features.end(), owned))
            continue;
        for (const auto& m : m_measurements) {
            auto& list = m->annotation->features;
            list.erase(std::remove(list.begin(), list.end(), f), list.end());
        }
        m_features.erase(std::remove_if(m_features.begin(), m_features.end(), owned), m_features.end());
    }
}

void RPMeasureDatabase::Clear()
{
    const uint32_t scene = CurrentLegacySceneId();
    // Runs from the end because Remove closes the gap, which leaves the lower indices valid. A
    // measurement with no entry for the current scene is judged by its entry for the default
    // scene.
    for (size_t i = m_measurements.size(); i-- > 0;) {
        bool present = false;
        if (!m_measurements[i]->presence.GetValue(scene, present))
            m_measurements[i]->presence.GetValue(MScene::kDefaultSceneId, present);
        if (present)
            Remove(i);
    }
    m_measurements.clear();
    m_features.clear();
    // The next named measurement is "A" again, in whichever database it is added, as the counter
    // is shared.
    NameCounter() = 0;
}

} // namespace Old
