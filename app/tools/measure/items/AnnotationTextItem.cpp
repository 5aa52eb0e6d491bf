/*
 * Ties a text drawing object, made by CreateTextObject, to the item that owns it. Text, own font
 * and fixed point are set through the item, which forwards them and keeps its own label and fixed
 * point in step. The text object is handed a plain pointer to the fixed point while the item owns
 * the point, so that pointer is cleared before the point is released. SaveUndoState writes the
 * text's fields as one flat record and LoadUndoState reads them back in the same order, so a field
 * added to one needs the same place in the other.
 */
#include "measure/items/AnnotationTextItem.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "measure/drawing/DrawingVectors.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/parameters/ParameterSets.h"
#include "model/scene/items/MeasureInfo.h"

namespace Measure {

namespace {

void TextWriteBool(CorvanCore::UndoStreamOut& stream, bool v)
{
    stream.WriteWord(v ? 1 : 0);
}

// False when the stream is short, and `out` then keeps its value. A word other than 1 reads as
// false.
bool TextReadBool(CorvanCore::UndoStreamIn& stream, bool& out)
{
    uint16_t v = 0;
    if (!stream.ReadWord(v))
        return false;
    out = v == 1;
    return true;
}

// Negative values were cast to unsigned when written; the cast back restores them, so -12, stored
// as 4294967284, is -12 again.
bool TextReadInt(CorvanCore::UndoStreamIn& stream, int32_t& out)
{
    uint32_t v = 0;
    if (!stream.ReadValue(v))
        return false;
    out = int32_t(v);
    return true;
}

// The text's own font: whether it has one, its logical font field by field, its size and
// colour.
void WriteOwnFont(CorvanCore::UndoStreamOut& stream, const MFontMillimeters* font)
{
    // The flag is followed by all the font fields even when there is no own font, as zeros or
    // defaults, so the record has one layout and the reader needs no branch.
    TextWriteBool(stream, font != nullptr);
    const LOGFONTW f = font ? font->GetLogFont() : LOGFONTW{};
    for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
        stream.WriteDword(uint32_t(v));
    for (BYTE v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                   f.lfQuality, f.lfPitchAndFamily})
        stream.WriteDword(v);
    // The length is capped at the size of the face name array, so a name that fills it without a
    // terminator is not read past its end.
    stream.WriteString(std::wstring(f.lfFaceName, wcsnlen(f.lfFaceName, MLogFont::kFaceNameUnits)));
    const MColor c = font ? font->GetColor() : MColor();
    const double v[5] = {font ? double(font->GetSize()) : 0.0, c.red, c.green, c.blue, c.alpha};
    stream.WriteDoubles(v, 5);
}

// False when the record is short: the font then stays as it is. `has` false: no own font.
bool ReadOwnFont(CorvanCore::UndoStreamIn& stream, bool& has, MFontMillimeters& font)
{
    // Everything is read into locals first. The caller's font is touched after the last read has
    // succeeded, though `has` may already be set by then.
    LOGFONTW f{};
    int32_t longs[5] = {}, bytes[8] = {};
    std::wstring face;
    double v[5] = {};
    if (!TextReadBool(stream, has))
        return false;
    for (int32_t& l : longs)
        if (!TextReadInt(stream, l))
            return false;
    for (int32_t& b : bytes)
        if (!TextReadInt(stream, b))
            return false;
    if (!stream.ReadString(face) || !stream.ReadDoubles(v, 5) || !stream.IsOk())
        return false;
    f.lfHeight = longs[0];
    f.lfWidth = longs[1];
    f.lfEscapement = longs[2];
    f.lfOrientation = longs[3];
    f.lfWeight = longs[4];
    // The order of these pointers must match the order in which WriteOwnFont lists the byte
    // fields.
    BYTE* fields[8] = {&f.lfItalic,       &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                       &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *fields[i] = BYTE(bytes[i]);
    MLogFont::SetFaceName(f, face);
    font.SetLogFont(f);
    // Size and colour are taken together or not at all: one infinite or NaN value leaves both as
    // the caller passed them, while the logical font above is still applied.
    const bool finite = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) &&
                        std::isfinite(v[3]) && std::isfinite(v[4]);
    if (finite) {
        font.SetSize(float(v[0]));
        font.SetColor(MColor(float(v[1]), float(v[2]), float(v[3]), float(v[4])));
    }
    return true;
}

} // namespace

// The base constructor makes no screen drawing for this kind, so the item shows nothing until
// CreateTextObject gives it a text object.
RPAnnotationText::RPAnnotationText() : RPMeasurement(MeasurementKind::AnnotationText) {}

RPAnnotationText::~RPAnnotationText()
{
    // The text object belongs to the base class and outlives this body, so it must let go of the
    // fixed point before the point is freed.
    if (MAnnotationText* text = GetText())
        text->SetFixedPoint(nullptr);
    m_fixedPoint.reset();
}

MAnnotationText& RPAnnotationText::CreateTextObject(IMeasurementFeature* anchor)
{
    // An anchor that is not a point counts as none, both for the drawing object and for the first
    // feature.
    auto* point = dynamic_cast<IMeasurementPoint*>(anchor);
    m_drawing = std::make_unique<MAnnotationText>(&RPParametersAnnotations::Shared(), point);
    m_drawing->SetCoordinateSystem(&RPCoordinateSystem::World());
    features[0] = point ? anchor : nullptr;
    return *GetText();
}

MAnnotationText* RPAnnotationText::GetText() const
{
    // Null until CreateTextObject has run; the callers here test for that.
    return dynamic_cast<MAnnotationText*>(m_drawing.get());
}

void RPAnnotationText::SetText(const std::wstring& text)
{
    // The label is set even without a text object, and FillMeasureInfo falls back on it then.
    label = text;
    if (MAnnotationText* t = GetText())
        t->SetLabelTemplate(text);
}

void RPAnnotationText::SetOwnFont(const MFontMillimeters& font)
{
    if (MAnnotationText* t = GetText())
        t->SetLabelFont(std::make_unique<MFontMillimeters>(font));
}

void RPAnnotationText::SetFixedPoint(const MPoint* viewPoint)
{
    // The old point is detached and released before a new one is made, so the text never refers to
    // a freed point. Without a text object no point is kept, and HasFixedPoint then answers false.
    MAnnotationText* t = GetText();
    if (t)
        t->SetFixedPoint(nullptr);
    m_fixedPoint.reset();
    if (!viewPoint || !t)
        return;
    auto point = std::make_unique<RPMeasurementPoint>(*viewPoint);
    // Moving the unique_ptr afterwards does not move the point itself, so the pointer given to the
    // text stays valid.
    t->SetFixedPoint(point.get());
    m_fixedPoint = std::move(point);
}

IMeasurementFeature& RPAnnotationText::NewFixedPointForReading()
{
    if (MAnnotationText* t = GetText())
        t->SetFixedPoint(nullptr);
    // The text object is not linked to the new point here. The returned reference holds until the
    // fixed point is next replaced or cleared.
    m_fixedPoint = std::make_unique<RPMeasurementPoint>();
    return *m_fixedPoint;
}

MFontMillimeters& RPAnnotationText::NewFontForReading()
{
    // The text object owns what it shows: the font goes to it now and is filled in place.
    auto font = std::make_unique<MFontMillimeters>(RPParametersAnnotations::Shared().GetDefaultFont());
    // The reference is taken before the move, which empties `font`. Without a text object the item
    // keeps the font in m_readFont, so the reference stays valid there until another font replaces
    // it.
    MFontMillimeters& filled = *font;
    if (MAnnotationText* t = GetText())
        t->SetLabelFont(std::move(font));
    else
        m_readFont = std::move(font);
    return filled;
}

RPMeasurement* RPAnnotationText::Clone() const
{
    auto* copy = new RPAnnotationText();
    const MAnnotationText* source = GetText();
    if (!source)
        return copy;
    MAnnotationText& text = copy->CreateTextObject(nullptr);
    text.Assign(*source, StubCopy::Share);
    // A fixed point carried over by Assign would belong to the source item. It is cleared, and the
    // copy gets a point of its own at the same place below.
    text.SetFixedPoint(nullptr);
    if (const IMeasurementPoint* fixed = source->GetFixedPoint()) {
        const MPoint at = fixed->GetPoint();
        copy->SetFixedPoint(&at);
    }
    copy->SetOwnFont(source->GetLabelFont() ? *source->GetLabelFont()
                                             : RPParametersAnnotations::Shared().GetDefaultFont());
    // CreateTextObject(nullptr) has set the first feature to null, so the features have to be
    // copied after it.
    copy->features = features;
    copy->name = name;
    copy->labelFormat = labelFormat;
    copy->label = label;
    copy->textAlignment = textAlignment;
    text.SetHandleState(MAnnotation::kNoHandle);
    return copy;
}

void RPAnnotationText::FillMeasureInfo(CorvanCore::MeasureInfo& info) const
{
    info.kind = 16;
    const MAnnotationText* text = GetText();
    info.text = text ? text->GetLabelTemplate() : label;
}

void RPAnnotationText::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos)
{
    const MAnnotationText* t = GetText();
    if (!t) {
        CorvanCore::IDataItem::SaveUndoState(stream, infos);
        return;
    }
    stream.WriteReference(dynamic_cast<const IMeasurementFeature*>(t->GetStubFrom()));
    stream.WriteString(t->GetLabelTemplate());
    TextWriteBool(stream, t->AreArrowsOutside());
    stream.WriteDword(uint32_t(t->alignment));
    stream.WriteDword(uint32_t(t->border));
    const MPoint e = t->GetExtensionVector();
    const double v[3] = {e.x, e.y, e.z};
    stream.WriteDoubles(v, 3);
    TextWriteBool(stream, t->showConnection);
    TextWriteBool(stream, t->showArrow);
    stream.WriteDword(uint32_t(t->textAngle));
    TextWriteBool(stream, t->useFontSize);
    const float size = t->GetFontSize();
    // The float travels as its raw bits, so it comes back exactly: 2.5 is stored as 0x40200000.
    uint32_t bits = 0;
    std::memcpy(&bits, &size, sizeof(bits));
    stream.WriteDword(bits);
    stream.WriteDword(t->textColor);
    // A text dragged on the screen moves its fixed point: undo puts it back.
    const IMeasurementPoint* fixed = t->GetFixedPoint();
    TextWriteBool(stream, fixed != nullptr);
    // Three coordinates are written even without a fixed point, because the font record follows
    // them and the reader expects it at the same place.
    const MPoint f = fixed ? fixed->GetPoint() : MPoint();
    const double w[3] = {f.x, f.y, f.z};
    stream.WriteDoubles(w, 3);
    WriteOwnFont(stream, t->GetLabelFont());
}

void RPAnnotationText::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos)
{
    MAnnotationText* t = GetText();
    if (!t) {
        CorvanCore::IDataItem::LoadUndoState(stream, infos);
        return;
    }
    CorvanCore::UndoReference reference = 0;
    std::wstring text;
    bool outside = false, connection = true, arrow = true, useSize = false;
    int32_t alignment = 0, border = 0, angle = 0;
    double v[3] = {0, 0, 0};
    uint32_t bits = 0, colour = t->textColor;
    // The chain reads in record order and stops at the first failure. All values go into locals,
    // so a record that is short here changes nothing on the text.
    const bool read = stream.ReadDword(reference) && stream.ReadString(text) && TextReadBool(stream, outside) &&
                      TextReadInt(stream, alignment) && TextReadInt(stream, border) && stream.ReadDoubles(v, 3) &&
                      TextReadBool(stream, connection) && TextReadBool(stream, arrow) && TextReadInt(stream, angle) &&
                      TextReadBool(stream, useSize) && stream.ReadValue(bits) &&
                      stream.ReadValue(colour);
    if (!read || !stream.IsOk())
        return;
    // Reference 0 means no anchor. A reference the registry cannot resolve, or one to something
    // that is not a point, also leaves the text without an anchor.
    CorvanCore::IUndoPersist* object = reference && GetRegistry() ? GetRegistry()->Find(reference) : nullptr;
    auto* anchor = reference ? dynamic_cast<IMeasurementPoint*>(object) : nullptr;
    t->SetStubs(anchor, nullptr);
    features[0] = dynamic_cast<IMeasurementFeature*>(anchor);
    SetText(text);
    t->SetArrowsOutside(outside);
    // A number outside the enumeration keeps the present alignment; the border below follows the
    // same rule.
    if (alignment >= 0 && alignment <= int32_t(TextAlignment::Right))
        t->alignment = TextAlignment(alignment);
    if (border >= 0 && border <= int32_t(AnnotationBorderType::Flag5Sided))
        t->border = AnnotationBorderType(border);
    if (std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]))
        t->SetExtensionVector(MPoint(v[0], v[1], v[2]));
    t->showConnection = connection;
    t->showArrow = arrow;
    // The remainder keeps its sign: 450 becomes 90 and -450 becomes -90.
    t->textAngle = angle % 360;
    t->useFontSize = useSize;
    float size = 0.0f;
    std::memcpy(&size, &bits, sizeof(size));
    t->SetFontSize(size);
    t->textColor = colour;
    bool hasFixed = false;
    double w[3] = {0, 0, 0};
    // From here on a short record costs only the parts that are left. A false flag removes the
    // fixed point, while a place that is not finite leaves the present one alone.
    if (TextReadBool(stream, hasFixed) && stream.ReadDoubles(w, 3) && stream.IsOk()) {
        const MPoint fixed(w[0], w[1], w[2]);
        if (!hasFixed)
            SetFixedPoint(nullptr);
        else if (drawing::IsFinite(fixed))
            SetFixedPoint(&fixed);
    }
    bool ownFont = false;
    // Reading starts from the default font, so that is where size and colour come from when the
    // stored ones are not finite. A record without an own font clears the text's font.
    MFontMillimeters font = RPParametersAnnotations::Shared().GetDefaultFont();
    if (ReadOwnFont(stream, ownFont, font))
        t->SetLabelFont(ownFont ? std::make_unique<MFontMillimeters>(font) : nullptr);
}

} // namespace Measure
