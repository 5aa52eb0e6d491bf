/*
 * Answers the part tags of a report for the part the loop stands on, and keeps the user properties
 * set on parts. FindPartTag turns a tag's name into a key, and GetTagValue sends the picture key
 * to the report services and the other keys to a rule in one shared table. A rule returns its text
 * through value, which for some rules also carries the input, such as the tag's name or a quoted
 * text. SetPartProperty fills one process-wide store that both the name lookup and the property
 * rule read, so a name set on one part becomes a known tag for all parts.
 */
#include "reports/tags/PartTags.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "reports/ReportServices.h"
#include "reports/engine/template/TagTable.h"
#include "reports/tags/DocumentTags.h"
#include "reports/tags/UserValueDialog.h"
#include "ui/toolpages/partinfo/PartInfoPage.h"

namespace reports {

namespace {

// The document notification of a changed storage mode.
constexpr int32_t kStorageModeChanged = 32;

// Keyed by the part's global identity, never by its address: a later part at the same
// address must not inherit the properties of one that went.
struct UserProperties {
    // The outer key is the text from PartKey, the inner map goes from property name to value.
    std::map<std::wstring, std::map<std::wstring, std::wstring>> byPart;
    // Each name once, in the order first set. Entries stay when a part's properties are dropped,
    // so a template that uses the name still finds a tag and prints the not-defined text.
    std::vector<std::wstring> names;
};

UserProperties& Properties()
{
    static UserProperties properties;
    return properties;
}

std::wstring PartKey(const CorvanCore::Part* part) { return part->GetGlobalGuid().ToString(); }

using Parser = MDocGenStlLoopParser;

// Every rule below runs with a current part (GetTagValue fails without one).
bool Formula(Parser&, std::wstring& value, MSViewParams&)
{
    // Takes everything from the first quote to the last, so inner quotes survive: x"a"y"b"z gives
    // a"y"b. With no quote, or just one, the value stays as it came.
    const size_t first = value.find(L'"');
    const size_t last = value.rfind(L'"');
    if (first != std::wstring::npos && last != first)
        value = value.substr(first + 1, last - first - 1);
    return true;
}

bool Index(Parser& parser, std::wstring& value, MSViewParams&)
{
    // Rows count from 0 and the report from 1, so a part in row 4 prints 5.
    value = hvn::win::FormatW(L"%d", parser.GetRowNumber() + 1);
    return true;
}

bool Name(Parser& parser, std::wstring& value, MSViewParams&)
{
    value = parser.GetPart()->GetName();
    return true;
}

bool FullName(Parser& parser, std::wstring& value, MSViewParams&)
{
    CorvanCore::Part* part = parser.GetPart();
    const CorvanCore::OriginalFileInfo* file = part->GetOriginalFileInfo();
    // No separator is added, so the folder has to end with its own. The name is the part's current
    // one, which means a renamed part shows its new name between the old folder and extension.
    value = file ? file->folder + part->GetName() + file->extension : part->GetName();
    return true;
}

// The table binds Unit 1 to the bare tag name, 2 to the MM tag and 3 to the Inch tag; SurfaceArea
// uses the same numbers.
template <int32_t Unit>
bool Volume(Parser& parser, std::wstring& value, MSViewParams&)
{
    value = hvn::win::FormatW(L"%.3f", Operations::GetPartVolumeWithSubParts(parser.GetPart(), Unit));
    return true;
}

template <int32_t Unit>
bool SurfaceArea(Parser& parser, std::wstring& value, MSViewParams&)
{
    value = hvn::win::FormatW(L"%.3f", Operations::GetPartSurfaceAreaWithSubParts(parser.GetPart(), Unit));
    return true;
}

// 0 minimum, 1 size, 2 centre; axis 0..2.
template <int Kind, int Axis, LengthUnit Unit>
bool BoxValue(Parser& parser, std::wstring& value, MSViewParams&)
{
    CorvanCore::IntegerBox box;
    parser.GetPart()->GetBoundingBox(box, false, MMTransformMatrix());
    // An empty box has no meaningful limits, so the tag fails here instead of printing numbers.
    if (!box.IsNonEmpty())
        return false;
    // The box holds a low and high pair per axis, so axis 1 reads elements 2 and 3. With low 1000
    // and high 3000 the minimum is 1000, the size 2000 and the centre 2000, all in the fixed unit
    // until FixedLengthIn converts them. The centre is an integer division, so 3 and 6 give 4.
    const int64_t low = box[2 * Axis], high = box[2 * Axis + 1];
    double fixed = 0;
    if (Kind == 0)
        fixed = double(low);
    else if (Kind == 1)
        fixed = double(high > low ? high - low : low - high);
    else
        fixed = double((low + high) / 2);
    value = hvn::win::FormatW(L"%.3f", FixedLengthIn(fixed, Unit));
    return true;
}

// The counting function is a template argument, not a captured value, so that each count becomes a
// plain function with the signature the table stores.
template <int32_t (*Count)(CorvanCore::Part*)>
bool CountOf(Parser& parser, std::wstring& value, MSViewParams&)
{
    value = hvn::win::FormatW(L"%d", Count(parser.GetPart()));
    return true;
}

bool Duration(Parser& parser, std::wstring& value, MSViewParams&)
{
    // True only when there is a data set and it has a machine; the data set is tested first
    // because GetMachine is asked about it.
    const bool machine = parser.GetDataSet() && MachineLayer::GetMachine(parser.GetDataSet());
    // The value holds the tag's name on entry, which picks the figure.
    const std::wstring name = value;
    // The name is passed as a copy because value is also the output; a reference to value would
    // change under the callee as it writes.
    return PartDurationValue(parser.GetPart(), parser.GetDataSet(), machine, name, parser.GetOutputMode(), value);
}

bool StorageMode(Parser& parser, std::wstring& value, MSViewParams&)
{
    // A part without a mesh, or a state outside the three below, leaves the tag without a value.
    // The words are the ones SetPartProperty accepts for the same name.
    const MStlBase* mesh = parser.GetPart()->GetStl();
    if (!mesh)
        return false;
    switch (mesh->GetStorageState()) {
    case MStlStorageState::Standard:
        value = L"standard";
        return true;
    case MStlStorageState::Compact:
        value = L"compact";
        return true;
    case MStlStorageState::OnDisk:
        value = L"disk";
        return true;
    }
    return false;
}

bool UserDef(Parser& parser, std::wstring& value, MSViewParams&)
{
    CString caption;
    // Format takes C-style variable arguments, so the name must go in as a character pointer; the
    // temporary string lives until the call ends.
    caption.Format(ReportText(kPartPromptCaption).c_str(), parser.GetIndex(), parser.GetPart()->GetName().c_str());
    // Every evaluation asks again. A cancelled prompt gives an empty text, and the tag still
    // counts as answered.
    value = AskUserValue(QuotedPrompt(value), caption.GetString());
    return true;
}

bool UserProperty(Parser& parser, std::wstring& value, MSViewParams&)
{
    std::wstring found;
    // On entry value is the property's name, put there by GetTagValue. The result goes to a
    // separate string, so the name stays intact during the lookup. A part that lacks a property
    // other parts have prints the not-defined text.
    value = GetPartProperty(parser.GetPart(), value, found) ? found : ReportText(kNotDefinedText);
    return true;
}

// The print queue's printer setting, else the part's own Kyvern setting as a text.
bool PrinterSetting(Parser& parser, std::wstring& value, const wchar_t* driverProperty, bool surface)
{
    // Once a printer service is installed its answer is final: a false from it fails the tag and
    // does not fall through to the part's own setting.
    if (const auto& printer = GetReportServices().printerProperty)
        return printer(parser.GetPart(), parser.GetDataSet(), driverProperty, value);
    if (surface) {
        const int32_t quality = GetKyvernSurfaceQuality(parser.GetPart());
        // Quality 0 picks text 34548, 1 picks 34549 and any other number 34550, so the offset
        // stays within the three texts.
        value = ReportText(kSurfaceQualityTexts + unsigned(quality == 0 ? 0 : quality == 1 ? 1 : 2));
        return true;
    }
    int32_t style = 0;
    // A missing property, or one holding another type, makes the cast null and leaves style 0,
    // whose text is also used for unknown styles.
    if (const auto* stored = dynamic_cast<const CorvanCore::SimplePropertyValue<int32_t>*>(
            parser.GetPart()->GetProperty(L"Kyvern.SupportStyle")))
        style = stored->GetValue();
    value = ReportText(kSupportStyleTexts + unsigned(style == 1 ? 1 : style == 2 ? 2 : 0));
    return true;
}

bool SurfaceQuality(Parser& parser, std::wstring& value, MSViewParams&)
{
    return PrinterSetting(parser, value, L"KyvernDriver.SurfaceStyle", true);
}

bool GridStyleSupport(Parser& parser, std::wstring& value, MSViewParams&)
{
    return PrinterSetting(parser, value, L"KyvernDriver.GridStyle", false);
}

bool Copies(Parser& parser, std::wstring& value, MSViewParams&)
{
    std::vector<CorvanCore::Part*> copies;
    // The call fills a list, but only its returned count goes into the report.
    const uint32_t count = CorvanCore::Part::GetVirtualCopiesInDataSet(copies, parser.GetPart(), parser.GetDataSet());
    value = hvn::win::FormatW(L"%d", int32_t(count));
    return true;
}

bool Guid(Parser& parser, std::wstring& value, MSViewParams&)
{
    value = parser.GetPart()->GetGlobalGuid().ToString();
    return true;
}

using Table = MDocGenTagTable<Parser>;

template <int Kind, int Axis>
void AddBoxTags(std::vector<std::pair<const std::wstring, Table::Entry>>& entries, const wchar_t* stem)
{
    // Axis 0, 1 and 2 give X, Y and Z, so the stem StlDim with axis 1 yields StlDimY, StlDimYMM
    // and StlDimYInch.
    const std::wstring name = std::wstring(stem) + wchar_t(L'X' + Axis);
    entries.push_back({name, {&BoxValue<Kind, Axis, LengthUnit::Display>, false}});
    entries.push_back({name + L"MM", {&BoxValue<Kind, Axis, LengthUnit::Millimetres>, false}});
    entries.push_back({name + L"Inch", {&BoxValue<Kind, Axis, LengthUnit::Inches>, false}});
}

template <int Kind>
void AddBoxTags(std::vector<std::pair<const std::wstring, Table::Entry>>& entries, const wchar_t* stem)
{
    AddBoxTags<Kind, 0>(entries, stem);
    AddBoxTags<Kind, 1>(entries, stem);
    AddBoxTags<Kind, 2>(entries, stem);
}

const Table& PartTable()
{
    // Built once on the first lookup and constant from then on. Several tags may share a rule, as
    // the three scan time tags do, when the rule tells them apart by the name in value.
    static const Table table = [] {
        std::vector<std::pair<const std::wstring, Table::Entry>> entries{
            {L"StlFormula", {&Formula, false}},
            {L"StlIndex", {&Index, false}},
            {L"StlName", {&Name, false}},
            {L"StlFullName", {&FullName, false}},
            {L"StlVolume", {&Volume<1>, false}},
            {L"StlVolumeMM", {&Volume<2>, false}},
            {L"StlVolumeInch", {&Volume<3>, false}},
            {L"StlSurfaceArea", {&SurfaceArea<1>, false}},
            {L"StlSurfaceAreaMM", {&SurfaceArea<2>, false}},
            {L"StlSurfaceAreaInch", {&SurfaceArea<3>, false}},
            {L"StlNumOfBadContours", {&CountOf<&Operations::GetPartBadContourCountWithSubParts>, false}},
            {L"StlNumOfBadEdges", {&CountOf<&Operations::GetPartBadEdgeCountWithSubParts>, false}},
            {L"StlNumOfShells", {&CountOf<&Operations::GetPartShellCount>, false}},
            {L"StlNumOfTriangles", {&CountOf<&Operations::GetPartTriangleCount>, false}},
            {L"StlNumOfPoints", {&CountOf<&Operations::GetPartPointCount>, false}},
            {L"StlScanTimeEstimation", {&Duration, false}},
            {L"StlPartScanTimeEstimation", {&Duration, false}},
            {L"StlSupportScanTimeEstimation", {&Duration, false}},
            {L"StlStorageMode", {&StorageMode, false}},
            {L"StlUserDef", {&UserDef, false}},
            {L"StlUserProperty", {&UserProperty, false}},
            {L"SurfaceQuality", {&SurfaceQuality, false}},
            {L"GridStyleSupport", {&GridStyleSupport, false}},
            {L"NumOfCopies", {&Copies, false}},
            {L"StlGuid", {&Guid, false}},
        };
        // The template number is the Kind that BoxValue switches on, so stem and number must stay
        // paired. Three kinds, three axes and three units add 27 tags.
        AddBoxTags<0>(entries, L"StlMinPos");
        AddBoxTags<1>(entries, L"StlDim");
        AddBoxTags<2>(entries, L"StlCenterPos");
        Table built{};
        for (auto& entry : entries)
            built.Add(entry.first, entry.second);
        return built;
    }();
    return table;
}

} // namespace

// The constructor's own argument is also called parts and has been moved from by the time the walk
// is set up. The iterators therefore name PartLoopItems::parts explicitly; the bare name would
// give positions in the wrong vector.
MDocGenStlLoopParser::MDocGenStlLoopParser(IDocGenPlainParser* next, std::vector<CorvanCore::Part*> parts,
                                           std::vector<int32_t> rows, CorvanCore::DataSet* set, int32_t outputMode)
    : PartLoopItems{std::move(parts), std::move(rows)},
      IDocGenLoopParserImp(PartLoopItems::parts.cbegin(), PartLoopItems::parts.cend(), next), m_set(set),
      m_outputMode(outputMode)
{
}

int32_t MDocGenStlLoopParser::GetRowNumber() const
{
    const int32_t index = GetIndex();
    // Rows may be shorter than the part list. An index outside it gives row 0, which StlIndex
    // prints as 1.
    return index >= 0 && size_t(index) < rows.size() ? rows[size_t(index)] : 0;
}

std::wstring MDocGenStlLoopParser::FindPartTag(const std::wstring& name) const
{
    // These three tags carry more text after their name, so a prefix is enough: StlUserDef
    // followed by a quoted prompt becomes the key StlUserDef. Other names are looked up whole.
    std::wstring key = name;
    if (tags::StartsWithNoCase(name, L"StlView"))
        key = L"StlView";
    else if (tags::StartsWithNoCase(name, L"StlUserDef"))
        key = L"StlUserDef";
    else if (tags::StartsWithNoCase(name, L"StlFormula"))
        key = L"StlFormula";
    // User properties win over built-in tags: once a property called StlName is set on any part,
    // that tag is answered from the property store for every part.
    if (IsPartPropertyName(name))
        return L"StlUserProperty";
    if (key == L"StlView" || PartTable().Find(key))
        return key;
    return std::wstring();
}

bool MDocGenStlLoopParser::FindTag(const std::wstring& name, bool& picture)
{
    const std::wstring key = FindPartTag(name);
    picture = key == L"StlView";
    return !key.empty();
}

bool MDocGenStlLoopParser::GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams& parameters)
{
    // Without a current part (an empty list, or past its end) no part tag has a value.
    if (!GetPart())
        return false;
    const std::wstring key = FindPartTag(name);
    if (key.empty())
        return false;
    if (key == L"StlUserProperty") {
        // The key is the same for all user properties, so the rule can learn which one is meant
        // only from value.
        value = name;
        return PartTable().GetTagValue(*this, key, value, parameters);
    }
    if (key == L"StlView") {
        // Pictures have no rule in the table. Without an installed renderer the tag fails.
        const auto& picture = GetReportServices().renderPartPicture;
        return picture && picture(GetPart(), m_set, parameters, m_showPartDimensions, value);
    }
    return PartTable().GetTagValue(*this, key, value, parameters);
}

bool MDocGenStlLoopParser::ProcessElement(ITagElementIO& element)
{
    // Lower case makes the test independent of how the template is written. StlView:Top,Dim turns
    // the dimensions on and StlView:Top turns them off; an element with another start leaves the
    // flag as the last picture element set it.
    const std::wstring lower = LowerAscii(element.GetTagText());
    if (lower.rfind(L"stlview:", 0) == 0) {
        const size_t dim = lower.find(L"dim");
        m_showPartDimensions = dim != std::wstring::npos && dim > 0;
    }
    return IDocGenLoopParserImp::ProcessElement(element);
}

bool SetPartProperty(CorvanCore::Part* part, const std::wstring& name, const std::wstring& value)
{
    if (!part)
        return false;
    if (name == L"StlStorageMode") {
        int state = -1;
        if (tags::EqualNoCase(value, L"standard"))
            state = 0;
        else if (tags::EqualNoCase(value, L"compact"))
            state = 1;
        else if (tags::EqualNoCase(value, L"disk"))
            state = 2;
        MStlBase* mesh = part->GetStl();
        // Both checks come before any change, so a refused call leaves the mesh as it was and
        // sends no notification.
        if (state < 0 || !mesh)
            return false;
        mesh->GetHybrid().SetStorageState(state);
        CorvanCore::PostDocumentNotification(kStorageModeChanged, part);
        CorvanCore::RedrawAllViews();
        return true;
    }
    UserProperties& properties = Properties();
    // The name is registered apart from the value because FindPartTag has to recognise it before
    // it looks at a particular part. Setting it again adds no second entry, and the new value
    // replaces the old.
    if (std::find(properties.names.begin(), properties.names.end(), name) == properties.names.end())
        properties.names.push_back(name);
    properties.byPart[PartKey(part)][name] = value;
    return true;
}

bool GetPartProperty(const CorvanCore::Part* part, const std::wstring& name, std::wstring& value)
{
    if (!part)
        return false;
    const UserProperties& properties = Properties();
    // Uses find, not the index operator, so that asking never creates an entry. Where the result
    // is false, value is left untouched.
    const auto of = properties.byPart.find(PartKey(part));
    if (of == properties.byPart.end())
        return false;
    const auto it = of->second.find(name);
    if (it == of->second.end())
        return false;
    value = it->second;
    return true;
}

bool IsPartPropertyName(const std::wstring& name)
{
    const std::vector<std::wstring>& names = Properties().names;
    return std::find(names.begin(), names.end(), name) != names.end();
}

void ForgetPartProperties(const CorvanCore::Part* part)
{
    // The key is read from the part itself, so call this while the part still exists.
    if (part)
        Properties().byPart.erase(PartKey(part));
}

} // namespace reports
