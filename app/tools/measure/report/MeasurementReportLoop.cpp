/*
 * Turns the measurements and annotations of a data set into a report loop that answers tags for
 * one item after another. The parser looks a tag up in one static table, whose rule computes the
 * text from the parser's current item. A bounding box takes three passes, one per axis: the parser
 * steps boxAxis on the item itself and puts the old axis back before it moves on or is destroyed.
 * Picture rendering and snapshot drawing come through two replaceable functions.
 */
#include "measure/report/MeasurementReportLoop.h"

#include <cstdio>

#include "common/MUserUnit.h"
#include "measure/AdvancedToleranceProfile.h"
#include "measure/Measurements.h"
#include "measure/RealLifeValues.h"
#include "measure/drawing/Measurement.h"
#include "measure/items/MeasurementItem.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "reports/engine/template/TagTable.h"

namespace Measure {

namespace {

std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

// Numbers in reports are written in the C locale.
std::wstring Printed(double value, int decimals)
{
    // A result longer than 63 characters is cut to fit the buffer. 12.5 with 3 decimals gives
    // 12.500.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

std::wstring Length(double userValue) { return Printed(userValue, UnitDecimals()); }
std::wstring Percent(double value) { return Printed(value, 2); }

bool IsMeasurement(const RPMeasurement& item) { return TakesRealLifeValue(item); }

bool AdvancedMode()
{
    return CorvanCore::GetPreference<int32_t>(L"Measurements", L"tolerance_current_mode", 0) == 1;
}

std::wstring Verdict(std::optional<bool> verdict)
{
    return Text(!verdict ? MDocGenMeasLoopParser::kNotAvailable
                         : *verdict ? MDocGenMeasLoopParser::kYes : MDocGenMeasLoopParser::kNo);
}

std::wstring LabelOf(const RPMeasurement& item)
{
    // An item without a drawing passes both tests, since dynamic_cast of null gives null, and
    // shows its own label or, when that is empty, its name.
    if (const auto* measurement = dynamic_cast<const MMeasurement*>(item.GetDrawing()))
        return measurement->GetLabelText();
    if (const MAnnotation* drawing = item.GetDrawing())
        return drawing->BuildLabelText();
    return item.label.empty() ? item.name : item.label;
}

// Null for an empty feature slot, for a feature that lies on nothing and for one that lies on
// something other than a part.
const CorvanCore::Part* PartOf(const IMeasurementFeature* feature)
{
    return feature ? dynamic_cast<const CorvanCore::Part*>(feature->pickedItem.get()) : nullptr;
}

// The profile's nominal of the item's measured value, unrounded.
int32_t ProfileNominalOf(const RPMeasurement& item)
{
    // An item without a nominal is looked up in the profile as 0.
    return UnitValueToFixed(MUserUnit::GetInstance(), NominalValueOf(item).value_or(0.0));
}

using Parser = MDocGenMeasLoopParser;
using Table = reports::MDocGenTagTable<Parser>;

// Each rule answers for the current item; false when the tag does not apply to it.
using Rule = bool (*)(Parser&, RPMeasurement&, std::wstring&, reports::MSViewParams&);

// The item is fetched when the tag is evaluated, not when the table is built, so one table serves
// all parsers. A parser without a current item answers false here, which spares the rules a null
// check.
Table::Entry Field(Rule rule, bool picture = false)
{
    return {[rule](Parser& parser, std::wstring& value, reports::MSViewParams& parameters) {
                RPMeasurement* item = parser.GetItem();
                return item && rule(parser, *item, value, parameters);
            },
            picture};
}

bool Label(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    value = LabelOf(item);
    // The label names the axis of the current pass: boxAxis 2 adds " (Y)". The range check also
    // guards the index into the three letters.
    if (IsBoundingBoxMeasurement(item) && item.boxAxis >= 1 && item.boxAxis <= 3)
        value += std::wstring(L" (") + L"XYZ"[item.boxAxis - 1] + L")";
    return true;
}

bool Nominal(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    // Without a nominal the text passed in stays as it was, and the tag still counts as answered.
    if (const std::optional<double> nominal = NominalValueOf(item))
        value = Length(*nominal);
    return true;
}

bool Type(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    if (IsDistanceKind(item.kind)) {
        value = Text(Parser::kDistanceType);
        // Colons are taken out of the distance text, so "Length:" would become "Length"; the other
        // type texts are used as loaded.
        std::erase(value, L':');
    } else if (item.kind == MeasurementKind::Radius3Points || item.kind == MeasurementKind::RadiusArc ||
               item.kind == MeasurementKind::RadiusSphere) {
        value = Text(Parser::kRadiusType);
    } else if (IsAngleKind(item.kind)) {
        value = Text(Parser::kAngleType);
    } else if (IsBoundingBoxMeasurement(item)) {
        value = Text(Parser::kBoxType);
    } else {
        return false;
    }
    return true;
}

bool View(Parser& parser, RPMeasurement& item, std::wstring& value, reports::MSViewParams& parameters)
{
    // The painter lives only for this call, so the renderer has to finish with it before
    // returning. Without a renderer the picture is an empty text, not a failure.
    MMeasurementPainter painter(parser.GetDataSet(), &item);
    IReportPictureRenderer* renderer = parser.GetPictureRenderer();
    value = renderer ? renderer->RenderPicture(painter, parameters) : std::wstring();
    return true;
}

// The value fields of a measurement: its text with a real-life value, "not available"
// without one; an annotation's text stays.
template <class Format>
bool RealLifeField(RPMeasurement& item, std::wstring& value, Format format)
{
    if (!IsMeasurement(item))
        return true;
    value = RealLifeValueOf(item) ? format(item) : Text(Parser::kNotAvailable);
    return true;
}

bool Real(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    // RealLifeField calls the formatter only when the item has a real-life value, which is what
    // allows the dereference here.
    return RealLifeField(item, value, [](const RPMeasurement& m) {
        return Length(FixedToUnitValue(MUserUnit::GetInstance(), *RealLifeValueOf(m)));
    });
}

bool DeviationRel(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    return RealLifeField(item, value, [](const RPMeasurement& m) { return Percent(RelativeDeviationOf(m)); });
}

bool DeviationAbs(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    return RealLifeField(item, value, [](const RPMeasurement& m) { return Length(AbsoluteDeviationOf(m)); });
}

bool InToleranceRel(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    return RealLifeField(item, value, [](const RPMeasurement& m) { return Verdict(RelativeVerdictOf(m)); });
}

bool InToleranceAbs(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    return RealLifeField(item, value, [](const RPMeasurement& m) { return Verdict(AbsoluteVerdictOf(m)); });
}

bool PartsName(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    // Only the first two feature slots are looked at. Parts are compared by address: both ends on
    // one part A give "A", while two different parts both named A give "A, A".
    const CorvanCore::Part* first = PartOf(item.features[0]);
    const CorvanCore::Part* second = PartOf(item.features[1]);
    if (!first && !second)
        value = Text(Parser::kNotAvailable);
    else if (!first)
        value = second->GetName();
    else if (second && second != first)
        value = first->GetName() + L", " + second->GetName();
    else
        value = first->GetName();
    return true;
}

// The advanced-tolerance fields: not for annotations; "not available" in simple mode.
template <class Answer>
bool AdvancedField(RPMeasurement& item, std::wstring& value, Answer answer)
{
    if (!IsMeasurement(item))
        return false;
    // Simple mode, no current profile and an empty answer all leave this text empty and so end as
    // "not available". The shared pointer keeps the profile alive until the answer is made.
    std::wstring text;
    if (AdvancedMode())
        if (const std::shared_ptr<const AdvancedToleranceProfile> profile = CurrentToleranceProfile())
            text = answer(item, *profile);
    value = text.empty() ? Text(Parser::kNotAvailable) : text;
    return true;
}

bool ToleranceRange(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    return AdvancedField(item, value, [](const RPMeasurement& m, const AdvancedToleranceProfile& profile) {
        return FormatRange(profile.GetRange(ProfileNominalOf(m)));
    });
}

bool ToleranceType(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    return AdvancedField(item, value, [](const RPMeasurement& m, const AdvancedToleranceProfile&) {
        return ToleranceDesignationOf(m);
    });
}

bool ToleranceValue(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    return AdvancedField(item, value, [](const RPMeasurement& m, const AdvancedToleranceProfile& profile) {
        // An absolute tolerance wins over a relative one and is converted from fixed to the user's
        // unit; a relative one is printed with two decimals. With neither, the empty text becomes
        // "not available" in AdvancedField.
        const AdvancedTolerance tolerance = profile.GetTolerance(ProfileNominalOf(m), ToleranceDesignationOf(m));
        if (tolerance.absolute)
            return Length(FixedToUnitValue(MUserUnit::GetInstance(), *tolerance.absolute));
        return tolerance.relative ? Percent(*tolerance.relative) : std::wstring();
    });
}

bool ToleranceMeasureType(Parser&, RPMeasurement& item, std::wstring& value, reports::MSViewParams&)
{
    return AdvancedField(item, value, [](const RPMeasurement& m, const AdvancedToleranceProfile& profile) {
        // The precedence has to match ToleranceValue, so that the type describes the number
        // printed there.
        const AdvancedTolerance tolerance = profile.GetTolerance(ProfileNominalOf(m), ToleranceDesignationOf(m));
        if (tolerance.absolute)
            return Text(Parser::kAbsoluteType);
        return tolerance.relative ? Text(Parser::kRelativeType) : std::wstring();
    });
}

// Built on first use. FindTag and GetTagValue both go through this table, so a tag added here is
// known to both. Only MeasView is marked as a picture.
const Table& Fields()
{
    static const Table table{
        {L"MeasLabel", Field(&Label)},
        {L"MeasNominalValue", Field(&Nominal)},
        {L"MeasType", Field(&Type)},
        {L"MeasView", Field(&View, true)},
        {L"MeasRealValue", Field(&Real)},
        {L"MeasDeviationRel", Field(&DeviationRel)},
        {L"MeasDeviationAbs", Field(&DeviationAbs)},
        {L"InToleranceRel", Field(&InToleranceRel)},
        {L"InToleranceAbs", Field(&InToleranceAbs)},
        {L"MeasPartsName", Field(&PartsName)},
        {L"MeasAdvancedToleranceRange", Field(&ToleranceRange)},
        {L"MeasAdvancedToleranceType", Field(&ToleranceType)},
        {L"MeasAdvancedToleranceValue", Field(&ToleranceValue)},
        {L"MeasAdvancedToleranceMeasureType", Field(&ToleranceMeasureType)},
    };
    return table;
}

} // namespace

// Whoever supplies the renderer assigns to the returned reference. The factory is read once, in
// the parser's constructor, so setting it later does not affect an existing loop.
std::function<std::unique_ptr<IReportPictureRenderer>(CorvanCore::DataSet*)>& ReportPictureRendererFactory()
{
    static std::function<std::unique_ptr<IReportPictureRenderer>(CorvanCore::DataSet*)> factory;
    return factory;
}

// Read at each Paint, so unlike the renderer factory it may still be set after the loop was made.
std::function<void(HDC, const RECT&, CorvanCore::DataSet*, RPMeasurement*)>& MeasurementSnapshotDrawing()
{
    static std::function<void(HDC, const RECT&, CorvanCore::DataSet*, RPMeasurement*)> drawing;
    return drawing;
}

bool MMeasurementPainter::Prepare(const reports::MSViewParams& parameters)
{
    return m_set && m_item && parameters.width >= 0 && parameters.height >= 0;
}

void MMeasurementPainter::Paint(HDC dc, const RECT& area)
{
    if (const auto& draw = MeasurementSnapshotDrawing())
        draw(dc, area, m_set, m_item);
}

// The loop base walks iterators into items, so the list must be filled before they are taken and
// must not change size while the loop lives. EnterBox needs the current item and therefore comes
// last; it makes a box at the head of the list start at X.
MDocGenMeasLoopParser::MDocGenMeasLoopParser(reports::IDocGenPlainParser* enclosing, CorvanCore::DataSet* set,
                                             std::vector<RPMeasurement*> list)
    : MeasurementLoopItems{std::move(list)},
      IDocGenLoopParserImp(items.cbegin(), items.cend(), enclosing),
      m_set(set)
{
    if (const auto& factory = ReportPictureRendererFactory())
        m_renderer = factory(set);
    EnterBox();
}

MDocGenMeasLoopParser::~MDocGenMeasLoopParser() { LeaveBox(); }

void MDocGenMeasLoopParser::EnterBox()
{
    RPMeasurement* item = GetItem();
    if (!item || !IsBoundingBoxMeasurement(*item))
        return;
    // The item's own axis is saved before it is overwritten. m_inBox is set for boxes only, so
    // LeaveBox does nothing for other items or past the end of the list.
    m_savedAxis = item->boxAxis;
    item->boxAxis = 1;
    m_inBox = true;
}

void MDocGenMeasLoopParser::LeaveBox()
{
    if (!m_inBox)
        return;
    if (RPMeasurement* item = GetItem())
        item->boxAxis = m_savedAxis;
    m_inBox = false;
}

bool MDocGenMeasLoopParser::FindTag(const std::wstring& name, bool& picture)
{
    return Fields().FindTag(name, picture);
}

bool MDocGenMeasLoopParser::GetTagValue(const std::wstring& name, std::wstring& value,
                                        reports::MSViewParams& parameters)
{
    return Fields().GetTagValue(*this, name, value, parameters);
}

void MDocGenMeasLoopParser::Advance()
{
    RPMeasurement* item = GetItem();
    if (!item)
        return;
    // A box that came with axis 2 is shown as 1, 2, 3 and then gets 2 back; on 3 the step goes on
    // to the next item.
    if (m_inBox && (item->boxAxis == 1 || item->boxAxis == 2)) {
        ++item->boxAxis;
        return;
    }
    // LeaveBox restores the axis through GetItem, so it must run before the base moves on.
    // Afterwards it would write the saved axis into the next item and leave the box at 3.
    LeaveBox();
    IDocGenLoopParserImp::Advance();
    EnterBox();
}

std::vector<RPMeasurement*> CollectReportItems(const CorvanCore::DataSet& set)
{
    std::vector<RPMeasurement*> items;
    for (CorvanCore::IDataItem* item : CollectMeasurementItems(set))
        // A name tag shows its part, not a measured value.
        if (auto* measurement = dynamic_cast<RPMeasurement*>(item); measurement && !measurement->IsNameTag())
            items.push_back(measurement);
    return items;
}

// Null means that the section is not this loop's or that there is nothing to show. Refusing an
// empty list here lets the constructor start on an actual item. The new parser passes to the
// caller.
reports::IDocGenLoopParser* MakeMeasurementLoop(const std::wstring& section, reports::IDocGenPlainParser* enclosing,
                                                CorvanCore::DataSet* set)
{
    if (!set || !reports::tags::EqualNoCase(section, L"MEASUREMENT"))
        return nullptr;
    std::vector<RPMeasurement*> items = CollectReportItems(*set);
    if (items.empty())
        return nullptr;
    return new MDocGenMeasLoopParser(enclosing, set, std::move(items));
}

} // namespace Measure
