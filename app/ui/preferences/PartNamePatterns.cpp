/*
 * Turns naming patterns into new names for a part and its virtual copies. GetNamePattern takes the
 * user's pattern if IsValidPattern accepts it against the operation's row, else a built-in text,
 * and ExpandNamePattern fills in the tokens. Rename applies this for the plain, rescaled and
 * numbered cases, while RenamePartsUnique searches for a free number itself. InstallPartRenaming
 * connects the plain and rescaled cases to the part operation services.
 */
#include "ui/preferences/PartNamePatterns.h"

#include <cwchar>
#include <iterator>
#include <set>
#include <vector>

#include "common/strings/LoadResourceText.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "ui/preferences/CPreferencesRP.h"

namespace partnames {

namespace {

// Single bits, so that a row can hold a set of tokens as a mask: Name | Number is 3.
enum Token : uint32_t { Name = 1, Number = 2, Extra = 4 };

// What one operation accepts: the tokens it may use, those it must use exactly once, and the text
// resource of its built-in pattern.
struct Row {
    uint32_t allowed;
    uint32_t required;
    uint32_t defaultText;
};

// Indexed by operation number, so the order must follow the Operation enum. Row 1, Rescale, allows
// "$p" but does not require it; row 2, ShellsToParts, requires both "*" and "#".
const Row kRows[] = {
    {Name, Name, 1612},          {Name | Extra, Name, 1615},   {Name | Number, Name | Number, 1617},
    {Name | Number, Name | Number, 1620}, {Name, Name, 1623}, {Name | Number, Name | Number, 1626},
    {Name, Name, 1628},          {Name | Extra, Name, 1631},   {Name, Name, 1633},
    {Name, Name, 1659},
};

const struct {
    Token token;
    const wchar_t* text;
} kTokens[] = {{Name, L"*"}, {Number, L"#"}, {Extra, L"$p"}};

// Goes on behind each hit, so hits do not overlap: "**" holds two "*".
size_t Count(const std::wstring& text, const wchar_t* token)
{
    size_t n = 0;
    const size_t length = std::wcslen(token);
    for (size_t at = text.find(token); at != std::wstring::npos; at = text.find(token, at + length))
        ++n;
    return n;
}

const Row* RowOf(int32_t operation)
{
    return operation >= 0 && operation < int32_t(std::size(kRows)) ? &kRows[operation] : nullptr;
}

void Rename(CorvanCore::Part* part, int32_t operation, const std::wstring& extra, int64_t number, int32_t width)
{
    if (!part)
        return;
    const std::wstring pattern = GetNamePattern(operation);
    std::vector<CorvanCore::Part*> parts;
    part->GetOtherVirtualCopies(parts);
    parts.push_back(part);
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    for (CorvanCore::Part* p : parts) {
        // The extra text is passed as present even when empty, so "$p" is replaced by nothing:
        // "*_$p" for a part "Gear" becomes "Gear_".
        std::wstring name = ExpandNamePattern(pattern, p->GetName(), extra, number, width);
        // Without an application or database the name is set as expanded, as it is for a copy
        // outside the active data set.
        if (database && p->GetDataSet() == database->GetActiveDataSet())
            CorvanCore::MakePartNameUniqueInDatabase(name, database);
        p->SetName(name);
    }
}

} // namespace

bool IsValidPattern(int32_t operation, const std::wstring& pattern)
{
    const Row* row = RowOf(operation);
    if (!row || pattern.empty())
        return false;
    // Tokens are cut from a copy because "*" is itself among the forbidden characters; the counts
    // are still taken from the full pattern. For Rescale, "*_$p" leaves "_" and passes, while for
    // Mirror "*_#" fails at once because "#" is not allowed.
    std::wstring rest = pattern;
    for (const auto& t : kTokens) {
        const size_t n = Count(pattern, t.text);
        if (n > 0 && !(row->allowed & t.token))
            return false;
        if ((row->required & t.token) && n != 1)
            return false;
        // The search restarts at the front after each cut, because a cut can join the characters
        // around it into a new token.
        for (size_t at = rest.find(t.text); at != std::wstring::npos; at = rest.find(t.text))
            rest.erase(at, std::wcslen(t.text));
    }
    return rest.find_first_of(L"/\\:*?\"<>|") == std::wstring::npos;
}

std::wstring GetNamePattern(int32_t operation, CPreferencesRPPartNameAfterOperations* chapter)
{
    const Row* row = RowOf(operation);
    if (!row)
        return std::wstring();
    if (!chapter)
        if (CPreferencesRP* root = CPreferencesRP::GetInstance())
            chapter = root->GetGeneral()->partNames;
    std::wstring pattern;
    if (chapter) {
        // Has to run before the list is read, so that a list not yet filled offers its default.
        chapter->EnsureDefaultNames();
        const auto& items = chapter->List(operation)->GetItems();
        if (!items.empty())
            if (auto* first = dynamic_cast<CPreferenceElementSimple<std::wstring>*>(items.front()))
                pattern = first->GetValue();
    }
    // An empty text is not valid, so an empty list or a first item of another type also ends at
    // the built-in pattern.
    if (IsValidPattern(operation, pattern))
        return pattern;
    std::wstring fallback = LoadResourceText(row->defaultText);
    // Without the language's text a part must still keep its name.
    if (fallback.empty())
        fallback = (row->required & Number) ? L"*_#" : L"*";
    return fallback;
}

std::wstring ExpandNamePattern(const std::wstring& pattern, const std::optional<std::wstring>& name,
                               const std::optional<std::wstring>& extra, int64_t number, int32_t width)
{
    // Zeros are only added, no digit is cut: with width 3, 7 becomes "007" and 1234 stays "1234".
    // The pattern "*_#" with the name "Gear" then gives "Gear_007".
    std::wstring digits = std::to_wstring(number);
    if (width > 0 && digits.size() < size_t(width))
        digits.insert(0, size_t(width) - digits.size(), L'0');
    std::wstring out;
    // One pass over the pattern alone, so a "#" or "*" inside the inserted name is not expanded
    // again.
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'#') {
            out += digits;
        } else if (c == L'$' && i + 1 < pattern.size() && (pattern[i + 1] == L'p' || pattern[i + 1] == L'P')) {
            if (extra) {
                out += *extra;
                ++i;
            } else {
                // Only the "$" is written here; the letter after it follows as an ordinary
                // character in the next round.
                out += c;
            }
        } else if (c == L'*' && name) {
            out += *name;
        } else {
            out += c;
        }
    }
    return out;
}

bool RenamePartsAfterOperation(CorvanCore::Part* part, int32_t operation)
{
    Rename(part, operation, std::wstring(), 0, 0);
    return true;
}

bool RenamePartsAfterRescale(CorvanCore::Part* part, const std::wstring& extra)
{
    Rename(part, Rescale, extra, 0, 0);
    return true;
}

bool RenamePartsNumbered(CorvanCore::Part* part, int32_t width, int64_t number)
{
    Rename(part, ShellsToParts, std::wstring(), number, width);
    return true;
}

bool RenamePartsUnique(CorvanCore::Part* part)
{
    if (!part)
        return true;
    const std::wstring pattern = GetNamePattern(CopyMarked);
    std::vector<CorvanCore::Part*> parts;
    part->GetOtherVirtualCopies(parts);
    parts.push_back(part);
    for (CorvanCore::Part* p : parts) {
        // Collected anew for each part, since copies may lie in different data sets and earlier
        // rounds have already changed names.
        std::set<std::wstring> taken;
        for (CorvanCore::Part* other : CorvanCore::DataSetQuery<CorvanCore::Part>(p->GetDataSet()))
            taken.insert(other->GetName());
        std::wstring name;
        // The pattern holds "#", so each number gives another name and one of the first
        // taken.size() + 1 is free.
        for (int64_t n = 1; n <= int64_t(taken.size()) + 1; ++n) {
            // Starts from the part's present name each time, as SetName comes after the loop. With
            // "*_#" and the names "A" and "A_1" taken, renaming "A" tries "A_1" and settles on
            // "A_2".
            name = ExpandNamePattern(pattern, p->GetName(), std::wstring(), n, 0);
            if (!taken.count(name))
                break;
        }
        p->SetName(name);
    }
    return true;
}

void InstallPartRenaming(bool install)
{
    auto& services = CorvanCore::GetPartOperationServices();
    if (!install) {
        services.renameAfterOperation = nullptr;
        return;
    }
    // The callback captures nothing, so it depends on no object's lifetime. The extra text is used
    // for the Rescale rule alone; other rules drop it.
    services.renameAfterOperation = [](CorvanCore::Part* part, int32_t rule, const std::wstring& extra) {
        if (rule == Rescale)
            RenamePartsAfterRescale(part, extra);
        else
            RenamePartsAfterOperation(part, rule);
    };
}

} // namespace partnames
