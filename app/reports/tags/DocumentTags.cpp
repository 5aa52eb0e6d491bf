/*
 * Answers report-wide tags by two routes. Names in the handler table, once cut down to their key,
 * go straight to a small function; the other known names go through the table's "_ProcessTextTag_"
 * entry to DocumentTagValue, which tests them one after another. The value string carries the
 * tag's own text in and the answer out, so it has to be filled before GetTagValue is called.
 * FindTag settles only whether a name is known; the value can still fail, for instance when there
 * is no machine. ProcessElement runs ahead of the lookup because it records the dimension setting
 * that the platform picture uses.
 */
#include "reports/tags/DocumentTags.h"

#include <cmath>
#include <ctime>
#include <cwctype>
#include <vector>

#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "platform/win/system/SystemNames.h"
#include "reports/engine/template/HeaderTags.h"
#include "reports/engine/template/TagTable.h"
#include "reports/tags/UserValueDialog.h"
#include "ui/preferences/chapters/MeasurementChapter.h"

namespace reports {

namespace {

constexpr double kUnitsPerMillimetre = 10000.0;

// The size, volume and count tags go through this list, so they agree on which parts belong to the
// report. A null data set gives an empty list.
std::vector<CorvanCore::Part*> VisibleParts(const CorvanCore::DataSet* set)
{
    std::vector<CorvanCore::Part*> parts, visible;
    if (!set)
        return visible;
    CorvanCore::CollectPartsOfDataSet(parts, set);
    for (CorvanCore::Part* part : parts)
        if (part->IsVisible())
            visible.push_back(part);
    return visible;
}

bool UserName(MDocGen&, std::wstring& value, MSViewParams&)
{
    std::vector<wchar_t> buffer(257);
    DWORD size = DWORD(buffer.size());
    if (!::GetUserNameW(buffer.data(), &size)) {
        // When the buffer is too small, GetUserNameW puts the length it needs into size. A size
        // that still fits means the call failed for another reason, and a second try would not
        // help.
        if (size <= buffer.size())
            return false;
        buffer.resize(size);
        if (!::GetUserNameW(buffer.data(), &size))
            return false;
    }
    value = buffer.data();
    return true;
}

bool CurrentTime(MDocGen& parser, std::wstring& value, MSViewParams&)
{
    // The value still holds the tag's text here, and with it a format the template may have given
    // after a colon.
    value = FormatCurrentTime(value, L"CurrentTime", parser.GetOutputMode());
    return true;
}

bool CurrentDate(MDocGen& parser, std::wstring& value, MSViewParams&)
{
    value = FormatCurrentTime(value, L"CurrentDate", parser.GetOutputMode());
    return true;
}

bool CurrentDateTime(MDocGen& parser, std::wstring& value, MSViewParams&)
{
    value = FormatCurrentTime(value, L"CurrentDateTime", parser.GetOutputMode());
    return true;
}

bool UnitName(MDocGen&, std::wstring& value, MSViewParams&)
{
    value = MUserUnit::GetInstance().GetName();
    return true;
}

bool UserDef(MDocGen&, std::wstring& value, MSViewParams&)
{
    // The prompt is taken from the tag's own text, which the user's answer then replaces. The box
    // is offered with an empty initial text.
    value = AskUserValue(QuotedPrompt(value), std::wstring());
    return true;
}

bool PlatformView(MDocGen& parser, std::wstring& value, MSViewParams& parameters)
{
    const auto& picture = GetReportServices().renderPlatformPicture;
    // The tag fails when no picture service is set. The dimension setting is the one
    // ProcessElement took from the latest "view:" element.
    return picture && picture(parser.GetDataSet(), parameters, parser.GetShowPartDimensions(), value);
}

bool DocumentText(MDocGen& parser, std::wstring& value, MSViewParams&)
{
    // The tag's text serves as the name, and the answer is written over it in the same string.
    return parser.DocumentTagValue(value, value);
}

const MDocGenTagTable<MDocGen>& Table()
{
    // The flag beside each handler tells FindTag whether the tag yields a picture; View is the one
    // that does. Names that carry extra text must also be cut down in TableKey, or the lookup
    // misses them.
    static const MDocGenTagTable<MDocGen> table{
        {L"UserName", {&UserName, false}},
        {L"CurrentTime", {&CurrentTime, false}},
        {L"CurrentDate", {&CurrentDate, false}},
        {L"CurrentDateTime", {&CurrentDateTime, false}},
        {L"UNIT", {&UnitName, false}},
        {L"UserDef", {&UserDef, false}},
        {L"_ProcessTextTag_", {&DocumentText, false}},
        {L"View", {&PlatformView, true}},
    };
    return table;
}

// Reduces a name with text behind it to its table key, so "CurrentTime:%H:%M" finds CurrentTime.
// CurrentDateTime has to be tested before CurrentDate, which is a prefix of it and would otherwise
// claim its tags.
std::wstring TableKey(const std::wstring& name)
{
    if (tags::StartsWithNoCase(name, L"CurrentTime"))
        return L"CurrentTime";
    if (tags::StartsWithNoCase(name, L"CurrentDateTime"))
        return L"CurrentDateTime";
    if (tags::StartsWithNoCase(name, L"CurrentDate"))
        return L"CurrentDate";
    if (tags::StartsWithNoCase(name, L"UserDef"))
        return L"UserDef";
    return name;
}

// Names that must match as a whole, letter case aside. GetTagValue consults these lists before it
// calls DocumentTagValue, so a tag given a branch there stays unreachable until it is listed here
// as well.
const wchar_t* const kExactTags[] = {
    L"FileName", L"FileFullName", L"NumOfStl", L"ModelResin", L"BuildStyle", L"EstimatedModel", L"EstimatedSupport",
    L"EstimatedBuildingTime", L"BuildTimeEstimation", L"ScanTimeEstimation", L"RecoatTimeEstimation",
    L"MachinePlatZComp", L"MachineSupport", L"MachineBuildTimeCostEst", L"MachineExport", L"CurrentNestingDensity",
    L"NumOfBadEdges", L"NumOfBadContours", L"NumOfShells", L"NumOfTriangles", L"NumOfPoints",
    L"MeasToleranceRelDefault", L"MeasToleranceAbsDefault", L"MeasAdvancedToleranceProfile"};
// Names that may have text behind them, such as a unit: "Volumemm" or "DimXinch". The match covers
// just the beginning, so "Volumexyz" is accepted as a tag and fails later, when its unit is read.
const wchar_t* const kPrefixTags[] = {L"MachineName", L"MaterialName", L"Comments", L"Volume", L"SurfaceArea",
                                      L"DimX", L"DimY", L"DimZ"};

// Pairs a tag with the code handed unchanged to the cost service.
struct CostTag {
    const wchar_t* name;
    int32_t code;
};
// Compared as whole names, because CostEstimation is the beginning of the others and a prefix
// match would give them its code.
const CostTag kCostTags[] = {
    {L"CostEstimation", -1},          {L"CostEstimationFixed", 0},         {L"CostEstimationVolume", 1},
    {L"CostEstimationSupportVolume", 2}, {L"CostEstimationSurface", 3},    {L"CostEstimationDeltaX", 6},
    {L"CostEstimationDeltaY", 7},     {L"CostEstimationDeltaZ", 8},        {L"CostEstimationNumberOfSTL", 12},
    {L"CostEstimationBoundingBoxVol", 13}, {L"CostEstimationBuildtime", 15},
};

// Sums a figure over the visible parts in the unit of the rest after the tag's name.
template <class Figure>
bool SumInUnit(const CorvanCore::DataSet* set, const std::wstring& rest, Figure figure, std::wstring& value)
{
    // Left unset until ReadUnitSuffix succeeds, so it must not be read after a failure.
    LengthUnit unit;
    if (!ReadUnitSuffix(rest, unit))
        return false;
    // The figure functions take the unit as a number: "Volume" passes 1, "Volumemm" 2 and
    // "Volumeinch" 3. With no visible part the sum prints as 0.000.
    const int32_t code = unit == LengthUnit::Display ? 1 : unit == LengthUnit::Millimetres ? 2 : 3;
    double sum = 0;
    for (CorvanCore::Part* part : VisibleParts(set))
        sum += figure(part, code);
    value = hvn::win::FormatW(L"%.3f", sum);
    return true;
}

// The kind of count is a parameter, so the counting tags share one loop and one format. A null
// data set or no visible part gives "0".
template <class Count>
std::wstring CountOverVisible(const CorvanCore::DataSet* set, Count count)
{
    int64_t sum = 0;
    for (CorvanCore::Part* part : VisibleParts(set))
        sum += count(part);
    return hvn::win::FormatW(L"%d", int32_t(sum));
}

// The default tolerances the quality page set for measurements. An advanced profile replaces
// both defaults, so while one is chosen they do not apply; the profile's name only means
// something while it is.
bool ToleranceTagValue(const std::wstring& tag, std::wstring& value)
{
    const std::wstring name = tag; // the value may be the tag's own text
    const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    if (!chapter)
        return false;
    constexpr int32_t kAdvancedProfileMode = 1;
    const bool advanced = chapter->toleranceCurrentMode->GetValue() == kAdvancedProfileMode;
    // "Not applicable" is the starting answer, and a branch below replaces it only if its setting
    // is in force. The tag succeeds either way; it fails only when there are no measurement
    // preferences.
    value = ReportText(kNotApplicableText);
    if (tags::EqualNoCase(name, L"MeasToleranceRelDefault")) {
        if (!advanced && chapter->useToleranceRelative->GetValue())
            value = hvn::win::FormatW(L"%.2f", double(chapter->toleranceRelative->GetValue()));
    } else if (tags::EqualNoCase(name, L"MeasToleranceAbsDefault")) {
        if (!advanced && chapter->useToleranceAbsolute->GetValue())
            value = hvn::win::FormatW(L"%.3f", chapter->toleranceAbsolute->GetCurrent());
    } else if (advanced && !chapter->advancedToleranceProfileName->GetValue().empty()) {
        value = chapter->advancedToleranceProfileName->GetValue();
    }
    return true;
}

} // namespace

// The tag chooses the default format, while valueText is searched only for a format of its own.
// Spreadsheets get a fixed layout and documents the locale's, through %x and %X.
std::wstring FormatCurrentTime(const std::wstring& valueText, const wchar_t* tag, int32_t outputMode)
{
    const bool spreadsheet = outputMode == kOutputSpreadsheet;
    std::wstring format;
    if (tags::EqualNoCase(tag, L"CurrentTime"))
        format = spreadsheet ? L"%H:%M:%S" : L"%X";
    else if (tags::EqualNoCase(tag, L"CurrentDate"))
        format = spreadsheet ? L"%d/%m/%Y %H:%M:%S" : L"%x";
    else
        format = spreadsheet ? L"%d/%m/%Y %H:%M:%S" : L"%x, %X";
    // Only the first colon separates, so the colons of the format survive: "CurrentTime:%H:%M"
    // yields "%H:%M". Nothing after the colon gives an empty format and so an empty text.
    const size_t colon = valueText.find(L':');
    if (colon != std::wstring::npos)
        format = valueText.substr(colon + 1);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t buffer[128] = {};
    // An empty result (a format too long for the buffer) gives an empty text, never garbage.
    if (format.empty() || std::wcsftime(buffer, 128, format.c_str(), &local) == 0)
        return std::wstring();
    return buffer;
}

// The whole rest has to match, so "mm2" is refused. The unit is left untouched when the result is
// false.
bool ReadUnitSuffix(const std::wstring& rest, LengthUnit& unit)
{
    if (rest.empty()) {
        unit = LengthUnit::Display;
        return true;
    }
    if (tags::EqualNoCase(rest, L"mm")) {
        unit = LengthUnit::Millimetres;
        return true;
    }
    if (tags::EqualNoCase(rest, L"inch")) {
        unit = LengthUnit::Inches;
        return true;
    }
    return false;
}

// A length of 254000 is 25.4 millimetres, or 1 inch.
double FixedLengthIn(double fixed, LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Millimetres:
        return fixed / kUnitsPerMillimetre;
    case LengthUnit::Inches:
        return fixed / kUnitsPerMillimetre / 25.4;
    case LengthUnit::Display:
    default:
        // The display unit's factor from a one-millimetre length, so that lengths beyond
        // the 32-bit range convert as well.
        return fixed / kUnitsPerMillimetre * FixedToUnitValue(MUserUnit::GetInstance(), int32_t(kUnitsPerMillimetre));
    }
}

// The estimator hold is the last member, so it is set up after the others and released before
// them.
MDocGen::MDocGen(IDocGenPlainParser* next, ICorvanDoc* document, CorvanCore::DataSet* set, int32_t outputMode)
    : IDocGenParserImp<IDocGenPlainParser>(next), m_document(document), m_set(set), m_outputMode(outputMode),
      m_estimator(set)
{
}

MDocGen::~MDocGen()
{
    // The link is cut before the chain is destroyed, so the rest of this destruction no longer
    // sees a pointer to it. The estimator hold is released after this body, so the chain goes
    // while the estimator is still current.
    if (IDocGenPlainParser* next = GetNextParser()) {
        SetNextParser(nullptr);
        next->DestroyChain();
    }
}

// Looks at the name alone, without a data set or machine, so a true result does not promise a
// value.
bool MDocGen::IsDocumentTag(const std::wstring& name)
{
    for (const wchar_t* tag : kExactTags)
        if (tags::EqualNoCase(name, tag))
            return true;
    for (const wchar_t* tag : kPrefixTags)
        if (tags::StartsWithNoCase(name, tag))
            return true;
    for (const CostTag& tag : kCostTags)
        if (tags::EqualNoCase(name, tag.name))
            return true;
    return false;
}

bool MDocGen::FindTag(const std::wstring& name, bool& picture)
{
    if (Table().FindTag(TableKey(name), picture))
        return true;
    // The tags outside the handler table are text, whatever the failed lookup left in the flag.
    picture = false;
    return IsDocumentTag(name);
}

// The name only picks the route. The handlers do not receive it and work from the text that comes
// in through value.
bool MDocGen::GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams& parameters)
{
    const std::wstring key = TableKey(name);
    if (Table().Find(key))
        return Table().GetTagValue(*this, key, value, parameters);
    return IsDocumentTag(name) && Table().GetTagValue(*this, L"_ProcessTextTag_", value, parameters);
}

bool MDocGen::ProcessElement(ITagElementIO& element)
{
    const std::wstring lower = LowerAscii(element.GetTagText());
    if (lower.find(L"view:") != std::wstring::npos) {
        // The setting changes only at a "view:" element and otherwise keeps its last state.
        // "view:iso dim" turns dimensions on and "view:iso" turns them off; "dim" at the very
        // start of the text does not count.
        const size_t dim = lower.find(L"dim");
        m_showPartDimensions = dim != std::wstring::npos && dim > 0;
    }
    return IDocGenParserImp<IDocGenPlainParser>::ProcessElement(element);
}

std::wstring MDocGen::DocumentPath() const
{
    return m_document ? std::wstring(m_document->GetPathName().GetString()) : std::wstring();
}

// The tests run from top to bottom and the first match answers. Tags in the machine block fall
// through to the final false when the data set is null or has no machine.
bool MDocGen::DocumentTagValue(const std::wstring& name, std::wstring& value)
{
    const std::wstring path = DocumentPath();
    if (tags::EqualNoCase(name, L"FileName")) {
        // Both kinds of slash separate folders. A path that ends in a slash leaves no name, so the
        // whole path is used, and an empty path gives the untitled text.
        const size_t slash = path.find_last_of(L"/\\");
        value = slash == std::wstring::npos ? path : path.substr(slash + 1);
        if (value.empty())
            value = path;
        if (value.empty())
            value = ReportText(kUntitledDocumentText);
        return true;
    }
    if (tags::EqualNoCase(name, L"FileFullName")) {
        value = path.empty() ? ReportText(kUntitledDocumentText) : path;
        return true;
    }
    if (tags::EqualNoCase(name, L"NumOfStl")) {
        // The parts the size and volume tags measure: the visible ones.
        value = hvn::win::FormatW(L"%d", int32_t(VisibleParts(m_set).size()));
        return true;
    }
    if (MachineLayer::IMachine* machine = m_set ? MachineLayer::GetMachine(m_set) : nullptr) {
        if (IsConsumptionTag(name))
            return ConsumptionTagValue(m_consumption, m_set, name, value);
        if (tags::StartsWithNoCase(name, L"MachineName")) {
            value = machine->GetName();
            return true;
        }
        if (tags::StartsWithNoCase(name, L"MaterialName")) {
            value = machine->GetMachineDefinition().GetMaterialName();
            return true;
        }
        if (tags::StartsWithNoCase(name, L"Comments")) {
            value = machine->GetMachineDefinition().GetComments();
            return true;
        }
        if (IsDataSetDurationTag(name))
            return DataSetDurationValue(m_set, name, m_outputMode, value);
        if (tags::EqualNoCase(name, L"MachinePlatZComp") || tags::EqualNoCase(name, L"MachineSupport") ||
            tags::EqualNoCase(name, L"CurrentNestingDensity")) {
            // The support editing texts come in through the header tags the shell registers.
            MDocGenHeaderParser texts;
            bool picture = false;
            MSViewParams unused;
            // FindTag comes first, so a text that the header parser does not know makes the tag
            // fail.
            return texts.FindTag(name, picture) && texts.GetTagValue(name, value, unused);
        }
        if (tags::EqualNoCase(name, L"MachineBuildTimeCostEst")) {
            value = L"MachineBuildTimeCostEstimation";
            return true;
        }
        if (tags::EqualNoCase(name, L"MachineExport")) {
            value = L"MachineExport";
            return true;
        }
    }
    // The number given to substr is the length of the tag's name: 6 here, 11 for SurfaceArea and 4
    // for the Dim tags. It has to follow the name if that changes, since what remains is read as
    // the unit.
    if (tags::StartsWithNoCase(name, L"Volume"))
        return SumInUnit(m_set, name.substr(6), &Operations::GetPartVolumeWithSubParts, value);
    if (tags::StartsWithNoCase(name, L"SurfaceArea"))
        return SumInUnit(m_set, name.substr(11), &Operations::GetPartSurfaceAreaWithSubParts, value);
    if (tags::StartsWithNoCase(name, L"DimX") || tags::StartsWithNoCase(name, L"DimY") ||
        tags::StartsWithNoCase(name, L"DimZ")) {
        LengthUnit unit;
        if (!ReadUnitSuffix(name.substr(4), unit))
            return false;
        // Starts empty and grows by the box of each visible part, so the size spans them together.
        // If it is still empty afterwards there is nothing to measure, and the tag fails instead
        // of printing zero.
        CorvanCore::IntegerBox box;
        const MMTransformMatrix identity;
        for (CorvanCore::Part* part : VisibleParts(m_set)) {
            CorvanCore::IntegerBox own;
            part->GetBoundingBox(own, false, identity);
            box.Unite(own);
        }
        if (!box.IsNonEmpty())
            return false;
        // The fourth letter picks the axis in either case: X is 0, Y is 1 and Z is 2. The box
        // keeps two limits per axis side by side, so DimY subtracts box[2] from box[3].
        const int axis = std::towupper(name[3]) - L'X';
        // The limits are widened to double before subtracting, because the difference of two
        // far-apart integers could overflow. Limits of 50000 and 250000 give 200000, which is
        // 20.000 millimetres.
        const double size = std::fabs(double(box[2 * axis + 1]) - double(box[2 * axis]));
        value = hvn::win::FormatW(L"%.3f", FixedLengthIn(size, unit));
        return true;
    }
    if (tags::EqualNoCase(name, L"NumOfBadEdges") || tags::EqualNoCase(name, L"NumOfBadContours") ||
        tags::EqualNoCase(name, L"NumOfShells")) {
        // These counts ask for the parts to be in memory first, and a refusal fails the tag. Where
        // no such service is set, counting goes ahead directly.
        if (const auto& ensure = GetReportServices().ensurePartsInMemory; ensure && !ensure())
            return false;
        if (tags::EqualNoCase(name, L"NumOfBadEdges"))
            value = CountOverVisible(m_set, &Operations::GetPartBadEdgeCountWithSubParts);
        else if (tags::EqualNoCase(name, L"NumOfBadContours"))
            value = CountOverVisible(m_set, &Operations::GetPartBadContourCountWithSubParts);
        else
            value = CountOverVisible(m_set, &Operations::GetPartShellCount);
        return true;
    }
    if (tags::EqualNoCase(name, L"NumOfTriangles")) {
        value = CountOverVisible(m_set, &Operations::GetPartTriangleCount);
        return true;
    }
    if (tags::EqualNoCase(name, L"NumOfPoints")) {
        value = CountOverVisible(m_set, &Operations::GetPartPointCount);
        return true;
    }
    if (m_set && MachineLayer::GetMachine(m_set)) {
        // The loop finds the code for the name, so CostEstimationDeltaX asks the service for 6.
        // The tag fails if there is no cost service or the service declines.
        for (const CostTag& tag : kCostTags) {
            if (!tags::EqualNoCase(name, tag.name))
                continue;
            const auto& cost = GetReportServices().costEstimation;
            return cost && cost(tag.code, value);
        }
    }
    // These come from the preferences and need neither a data set nor a machine.
    if (tags::EqualNoCase(name, L"MeasToleranceRelDefault") || tags::EqualNoCase(name, L"MeasToleranceAbsDefault") ||
        tags::EqualNoCase(name, L"MeasAdvancedToleranceProfile"))
        return ToleranceTagValue(name, value);
    return false;
}

} // namespace reports
