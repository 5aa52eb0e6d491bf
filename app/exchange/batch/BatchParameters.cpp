/*
 * Builds the settings sets from one table and keeps their values and enabled flags consistent.
 * Build copies the rows whose set name matches into a tree of groups and children, then runs the
 * set's rules. After that an edit enters through SetText, which records the key in changedKey,
 * stores the text and calls the virtual UpdateDependencies; the rules use that key to tell which
 * of two exclusive options was edited. Values stay text throughout, and the typed getters convert
 * them at each read. Find looks up by full key, while the rules look up by the suffix after the
 * brace.
 */
#include "exchange/batch/BatchParameters.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "platform/mfc/CString.h"

namespace BatchImport {
namespace Corvan {

namespace Keys {
// These constants have external linkage only because the header included above declares them
// extern; a namespace-scope const is otherwise private to its file. The table below uses the same
// constants, but the rules spell the suffixes out as literals, so a changed suffix must be changed
// there too.
const wchar_t* const kStlUnitsMm = L"{FFA71A94-7CE8-4269-99B5-ABC28CEA3B5C}_stl_units_mm";
const wchar_t* const kStlUnitsInch = L"{E07CFF95-09D3-4993-BCCE-94809D2C6715}_stl_units_inch";
const wchar_t* const kFixingAutomatic = L"{C1A6B332-4BED-41c0-A1D7-7CCF8200C746}_fixing_automatic";
const wchar_t* const kFixingManual = L"{217C7776-44B4-477a-A2E9-A9566BE51D74}_fixing_manual";
const wchar_t* const kFillHolesFreeForm = L"{E4441390-FA59-483d-A499-DB73BC744768}_fixing_fill_holes_free_form";
const wchar_t* const kFillHolesGrid = L"{83714C2B-4923-4103-A01E-2DA82FFD8EC9}_fixing_fill_holes_grid";
const wchar_t* const kAbortImportAfter = L"{78D03FE6-F98D-4711-8EB5-B3BA9701C9C6}_export_abort_import_after";
} // namespace Keys

namespace {

// An id that cannot be loaded gives an empty label, not an error, so the parameter still exists
// without its caption.
std::wstring Label(unsigned id)
{
    CString text;
    return text.LoadString(id) ? std::wstring(static_cast<const wchar_t*>(text)) : std::wstring();
}

// Cuts after the first closing brace, so the key of the STL units group yields "_stl_units". A key
// without a brace is returned whole and can still be matched.
std::wstring SuffixOf(const std::wstring& key)
{
    const size_t brace = key.find(L'}');
    return brace == std::wstring::npos ? key : key.substr(brace + 1);
}

// Every set's parameters in table order: a simple parameter, or a group followed by its
// children (level 1).
struct Row {
    // Compared with ParametersSet::name in Build.
    const wchar_t* set;
    const wchar_t* key;
    int32_t kind;
    unsigned labelId;
    const wchar_t* value; // null for a group
    // 0 starts a new top-level parameter; 1 attaches to the nearest level 0 row above it in the
    // same set, which must be a group, since a simple parameter throws from AddParameter.
    int level;
};
// Children must directly follow their group, and the row order becomes the order of the built
// vectors. Each exclusive pair has one "1" and one "0" as defaults, because the first run of the
// rules in Build has no changed key and would not correct two equal values.
const Row kRows[] = {
    {L"STL", L"{5E24C6B4-6FEA-4426-B9BB-BF6C6AD8C0F8}_stl_units", kGroup, 33857, nullptr, 0},
    {L"STL", Keys::kStlUnitsMm, kOption, 34277, L"1", 1},
    {L"STL", Keys::kStlUnitsInch, kOption, 34345, L"0", 1},
    {L"STL", L"{AA88859A-8553-4a2b-93DA-A7881966C5D7}_stl_automatic_conversion", kGroup, 41384, nullptr, 0},
    {L"STL", L"{FCF531E6-697E-4d26-8F40-57BDEC352B96}_stl_enable_inch_to_mm", kBoolean, 41387, L"1", 1},
    {L"STL", L"{5C1C89F6-9E27-43d0-98DF-27DED47BBE92}_stl_inch_min_size", kLengthMillimetre, 41388, L"10", 1},
    {L"STL", L"{C7D44F97-A2B9-48b9-BD66-D16F47BE8B99}_stl_enable_mm_to_inch", kBoolean, 41385, L"1", 1},
    {L"STL", L"{8010A77D-8EE7-41f5-AB1A-18288ED8EC67}_stl_mm_max_size", kLengthInch, 41386, L"40", 1},
    {L"STL", L"{8799F8A0-81E1-4dec-8CDF-996075137F6C}_stl_automatic_rescale", kBoolean, 41389, L"1", 0},
    {L"Fixing", Keys::kFixingAutomatic, kOption, 41390, L"1", 0},
    {L"Fixing", Keys::kFixingManual, kOption, 41391, L"0", 0},
    {L"Fixing", L"{F81E1278-377E-4e9e-92AA-21A97716C282}_fixing_manual_normal", kBoolean, 41392, L"0", 0},
    {L"Fixing", L"{2EFA7061-8667-4125-B7A8-197AD8367472}_fixing_stitch", kBoolean, 36568, L"0", 0},
    {L"Fixing", L"{9E6F1DBB-38AB-44d5-A5FC-7535108C8496}_enable_fill_holes", kBoolean, 41393, L"1", 0},
    {L"Fixing", L"{3A03FBEB-FD34-4ac1-87C5-50BC4AFC1FAC}_fixing_fill_holes", kGroup, 36458, nullptr, 0},
    {L"Fixing", L"{C89E9E1F-7C0B-437e-86AA-722E7ED509FF}_fixing_fill_holes_conditional", kBoolean, 36549, L"1", 1},
    {L"Fixing", L"{F0B02DE8-CF77-48af-9DB7-1715FAD4D5EE}_fixing_fill_holes_planar", kOption, 36545, L"1", 1},
    {L"Fixing", Keys::kFillHolesFreeForm, kOption, 36583, L"0", 1},
    {L"Fixing", Keys::kFillHolesGrid, kLength, 36515, L"0", 1},
    {L"Fixing", L"{7E4A6D36-DD12-4ad2-9375-CE758970B308}_fixing_unify", kBoolean, 36571, L"1", 0},
    {L"Fixing", L"{508073B6-E542-434b-856A-2E8F43026E06}_fixing_sharp_triangles", kBoolean, 36460, L"0", 0},
    {L"Fixing", L"{FD13E7BD-0100-4145-852C-99DD71BE1974}_fixing_remove_noise_shell", kBoolean, 41394, L"0", 0},
    {L"Export", L"{8037D094-8411-4c58-AAF5-2043AE4A67C1}_export_save_part", kGroup, 41395, nullptr, 0},
    {L"Export", L"{2FA6DCF8-9387-489f-8B58-D14A87FFE764}_export_save_part_corvan", kOption, 41396, L"1", 1},
    {L"Export", L"{F2F0287A-DD35-4ab7-8FC1-9466A3FFA15D}_export_save_part_stl", kOption, 41397, L"0", 1},
    {L"Export", L"{F3E437A0-86A7-40a4-A958-E6A5E99AEF5B}_export_folder", kGroup, 41398, nullptr, 0},
    {L"Export", L"{69B0BED5-C76A-4a42-9D8C-296439E746AF}_export_folder_default", kBoolean, 41399, L"1", 1},
    {L"Export", L"{967C2569-5060-479c-8CA0-003589190D16}_export_folder_manual", kFolder, 41400, L"", 1},
    {L"Export", L"{E0966623-104E-434b-950E-24CC486F3161}_export_enable_abort_import", kBoolean, 41401, L"1", 0},
    {L"Export", Keys::kAbortImportAfter, kInteger, 41402, L"5000000", 0},
    {L"Export", L"{1F2BA435-5429-4a25-9846-CC4950CA39D2}_export_create_folder_for_each_part", kBoolean, 41403, L"0", 0},
    {L"Export", L"{4A719729-90B3-43fc-AD71-E5681FF9FA24}_export_enable_save_log", kBoolean, 41404, L"0", 0},
    {L"Export", L"{1CB3E779-6FB2-4db8-AD75-8FAAEFF274A0}_export_log_existing_files", kGroup, 41405, nullptr, 0},
    {L"Export", L"{8C21A267-D737-4945-A120-EF3FD75A8000}_export_log_existing_files_replace", kOption, 41406, L"1", 1},
    {L"Export", L"{6F28A363-D9C7-4629-A746-D94FD492159F}_export_log_existing_files_rename", kOption, 41407, L"0", 1},
};

} // namespace

// Overwrites the flag of each child, so a rule that gives one child its own state has to run after
// the rule for its group.
void CompoundParameter::SetEnabled(bool on)
{
    enabled = on;
    for (auto& child : children)
        child->SetEnabled(on);
}

void CompoundParameter::AddParameter(const std::wstring& key, int32_t kind, const std::wstring& label,
                                     const std::wstring& value)
{
    // The child is a SimpleParameter whatever the kind says, so groups do not nest through this
    // path.
    auto child = std::make_unique<SimpleParameter>(key, kind, label);
    child->value = value;
    Append(std::move(child));
}

void CompoundParameter::Append(std::unique_ptr<IParameter> child)
{
    if (!child)
        throw NullParameterError();
    children.push_back(std::move(child));
}

void ParametersSet::Append(std::unique_ptr<IParameter> parameter)
{
    if (!parameter)
        throw NullParameterError();
    parameters.push_back(std::move(parameter));
}

// The first match in table order wins, and a group's own key is compared before its children are
// searched. The set keeps ownership; the pointer stays valid while the parameter is in the set,
// even when the vector grows.
IParameter* ParametersSet::Find(const std::wstring& key) const
{
    for (const auto& parameter : parameters) {
        if (parameter->key == key)
            return parameter.get();
        if (parameter->kind == kGroup)
            if (auto* group = dynamic_cast<CompoundParameter*>(parameter.get()))
                for (const auto& child : group->children)
                    if (child->key == key)
                        return child.get();
    }
    return nullptr;
}

// An unknown key reads as empty text, which GetInt turns into 2147483647 and GetBool and GetDouble
// into an exception. A group's key throws here, since a group has no value.
std::wstring ParametersSet::GetText(const std::wstring& key) const
{
    const IParameter* parameter = Find(key);
    return parameter ? parameter->GetValue() : std::wstring();
}

// Anything but exactly "1" negates to "1", including the empty text of an unknown key.
std::wstring ParametersSet::GetNegated(const std::wstring& key) const
{
    return GetText(key) == L"1" ? L"0" : L"1";
}

int32_t ParametersSet::GetInt(const std::wstring& key) const
{
    const std::wstring text = GetText(key);
    const bool negative = !text.empty() && text[0] == L'-';
    // The limit follows the leading sign alone, so "-5x" gives -2147483648 and "5x" gives
    // 2147483647.
    const int32_t saturated = negative ? INT32_MIN : INT32_MAX;
    size_t i = (!text.empty() && (text[0] == L'-' || text[0] == L'+')) ? 1 : 0;
    if (i == text.size())
        return saturated;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return saturated;
        magnitude = magnitude * 10 + (text[i] - L'0');
        // The bound is one above INT32_MAX so that -2147483648 can be read: its magnitude passes
        // here and fits once negated, while the same digits without the sign are caught by the
        // range test below. Leaving early also keeps long digit strings from overflowing the
        // 64-bit sum.
        if (magnitude > int64_t(INT32_MAX) + 1)
            return saturated;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    return value < INT32_MIN || value > INT32_MAX ? saturated : int32_t(value);
}

bool ParametersSet::GetBool(const std::wstring& key) const
{
    const std::wstring text = GetText(key);
    // The comparison is exact: surrounding spaces, "true" and "2" all throw, and so does "-1",
    // although "-0" reads as false.
    if (text == L"1" || text == L"+1")
        return true;
    if (text == L"0" || text == L"+0" || text == L"-0")
        return false;
    throw std::invalid_argument("bad lexical cast: the text is no truth value");
}

double ParametersSet::GetDouble(const std::wstring& key) const
{
    const std::wstring text = GetText(key);
    // wcstod skips leading white space, so that is refused beforehand. An empty text would pass
    // the end test below, with end equal to the start, and read as 0.
    if (text.empty() || std::iswspace(text[0]))
        throw std::invalid_argument("bad lexical cast: the text is no number");
    wchar_t* end = nullptr;
    errno = 0;
    const double value = std::wcstod(text.c_str(), &end);
    // Trailing characters leave end short of the text's end, so "1.5mm" throws. errno had to be
    // cleared first because wcstod sets it only on error.
    if (end != text.c_str() + text.size() || errno == ERANGE)
        throw std::invalid_argument("bad lexical cast: the text is no number");
    return value;
}

void ParametersSet::SetText(const std::wstring& key, const std::wstring& value)
{
    IParameter* parameter = Find(key);
    if (!parameter)
        return;
    // Recorded before the rules run, because KeepOneOf decides by it which partner to overwrite.
    // It stays set until the next SetText that finds its key.
    changedKey = key;
    parameter->SetValue(value);
    UpdateDependencies();
}

void ParametersSet::SetFloat(const std::wstring& key, float value)
{
    char text[64];
    // Nine significant digits let a float survive the trip through text: 0.1f becomes 0.100000001,
    // which converts back to the same float.
    std::snprintf(text, sizeof text, "%.*g", 9, double(value));
    SetText(key, std::wstring(text, text + std::char_traits<char>::length(text)));
}

IParameter* ParametersSet::BySuffix(const std::wstring& suffix) const
{
    for (const auto& parameter : parameters) {
        if (SuffixOf(parameter->key) == suffix)
            return parameter.get();
        if (auto* group = dynamic_cast<CompoundParameter*>(parameter.get()))
            for (const auto& child : group->children)
                if (SuffixOf(child->key) == suffix)
                    return child.get();
    }
    return nullptr;
}

bool ParametersSet::IsOn(const std::wstring& suffix) const
{
    const IParameter* parameter = BySuffix(suffix);
    // The kind is tested before the value because GetValue throws for a group. A missing parameter
    // counts as off.
    return parameter && parameter->kind != kGroup && parameter->GetValue() == L"1";
}

bool ParametersSet::ChangedIs(const std::wstring& suffix) const
{
    const IParameter* parameter = BySuffix(suffix);
    // While changedKey is empty, as when Build runs on a new set, nothing counts as changed and
    // the table's defaults stand.
    return parameter && !changedKey.empty() && parameter->key == changedKey;
}

// Setting the inch option to "1" makes the mm option "0", and setting inch back to "0" makes mm
// "1", so such an edit leaves exactly one of the two on.
void ParametersSet::KeepOneOf(const std::wstring& first, const std::wstring& second)
{
    // A radio pair: the one the user changed sets its partner to the opposite.
    if (ChangedIs(first))
        SetNot(second, first);
    if (ChangedIs(second))
        SetNot(first, second);
}

void ParametersSet::SetNot(const std::wstring& target, const std::wstring& source)
{
    IParameter* to = BySuffix(target);
    const IParameter* from = BySuffix(source);
    // Calls SetValue directly, since SetText would replace changedKey and enter UpdateDependencies
    // again from inside it.
    if (to && from)
        to->SetValue(GetNegated(from->key));
}

void ParametersSet::EnableBy(const std::wstring& target, bool on)
{
    if (IParameter* parameter = BySuffix(target))
        parameter->SetEnabled(on);
}

// pending holds the latest top-level parameter until the next level 0 row, so that children can
// still be attached to it. Rows are added to what the set already holds, so this is to be called
// once, on an empty set.
void ParametersSet::Build()
{
    std::unique_ptr<IParameter> pending;
    for (const Row& row : kRows) {
        if (name != row.set)
            continue;
        if (row.level == 1 && pending) {
            pending->AddParameter(row.key, row.kind, Label(row.labelId), row.value);
            continue;
        }
        if (pending)
            Append(std::move(pending));
        if (row.kind == kGroup) {
            pending = std::make_unique<CompoundParameter>(row.key, Label(row.labelId));
        } else {
            auto simple = std::make_unique<SimpleParameter>(row.key, row.kind, Label(row.labelId));
            simple->value = row.value;
            pending = std::move(simple);
        }
    }
    // The last top-level parameter has no following row to push it out.
    if (pending)
        Append(std::move(pending));
    // The rules are virtual, so they run from here and not from the base constructor, where the
    // derived override would not be reached.
    UpdateDependencies();
}

void STLParametersSet::UpdateDependencies()
{
    KeepOneOf(L"_stl_units_mm", L"_stl_units_inch");
    // Each limit can be edited only while its own conversion is on; its text is kept while it is
    // disabled.
    EnableBy(L"_stl_mm_max_size", IsOn(L"_stl_enable_mm_to_inch"));
    EnableBy(L"_stl_inch_min_size", IsOn(L"_stl_enable_inch_to_mm"));
}

void FixingParametersSet::UpdateDependencies()
{
    KeepOneOf(L"_fixing_automatic", L"_fixing_manual");
    KeepOneOf(L"_fixing_fill_holes_planar", L"_fixing_fill_holes_free_form");
    const bool manual = !IsOn(L"_fixing_automatic");
    for (const wchar_t* suffix :
         {L"_fixing_manual_normal", L"_fixing_stitch", L"_enable_fill_holes", L"_fixing_fill_holes", L"_fixing_unify",
          L"_fixing_sharp_triangles", L"_fixing_remove_noise_shell"})
        EnableBy(suffix, manual);
    if (!manual)
        return;
    // Runs after the loop because it may take back what the loop enabled: with manual fixing on
    // and hole filling off, the group and its children end up disabled.
    EnableBy(L"_fixing_fill_holes", IsOn(L"_enable_fill_holes"));
    const IParameter* group = BySuffix(L"_fixing_fill_holes");
    // Enabling the group has just enabled the grid size too, so it is narrowed here to the
    // free-form option. With the group disabled the grid must stay disabled even if free form is
    // on, hence the test.
    if (group && group->enabled)
        EnableBy(L"_fixing_fill_holes_grid", IsOn(L"_fixing_fill_holes_free_form"));
}

void ExportParametersSet::UpdateDependencies()
{
    KeepOneOf(L"_export_save_part_corvan", L"_export_save_part_stl");
    KeepOneOf(L"_export_log_existing_files_replace", L"_export_log_existing_files_rename");
    const IParameter* folderDefault = BySuffix(L"_export_folder_default");
    // Compares with "0" instead of negating IsOn, so a missing parameter or any other text leaves
    // the manual folder disabled.
    EnableBy(L"_export_folder_manual", folderDefault && folderDefault->GetValue() == L"0");
    EnableBy(L"_export_abort_import_after", IsOn(L"_export_enable_abort_import"));
    // Switches both options inside the group along with it; their values are kept while log saving
    // is off.
    EnableBy(L"_export_log_existing_files", IsOn(L"_export_enable_save_log"));
}

} // namespace Corvan
} // namespace BatchImport
