#include "document/import/ImportFileFilter.h"

#include <vector>

#include "platform/mfc/CString.h"


namespace {

// A text of the language library; empty when it has none.
std::wstring ResourceText(unsigned id)
{
    CString text;
    text.LoadString(id);
    return static_cast<LPCWSTR>(text);
}

constexpr unsigned kAllImportable = 37149;

struct Entry {
    uint32_t bits;
    unsigned text;
    bool notForBatch; // shown for the bits' sets but the batch import's, which cannot read it
    bool anySet; // shown for every set but the batch import's, whatever its bits
};

// The order the dialog lists them in. Formats without a reader in this program (AMF,
// vendor formats) and the converter's CAD formats (none without a converter) are not
// offered.
constexpr Entry kEntries[] = {
    {ImportFileTypes::kMeshes, 35668, false, false}, // STL
    {ImportFileTypes::kProjects, 2264, false, false}, // projects
    {ImportFileTypes::kColouredMeshes, 1518, false, false}, // STL with colours
    {ImportFileTypes::kProjects, 1471, false, false}, // part files
    {ImportFileTypes::kProjects, 36774, true, false}, // additive-manufacturing projects
    {0, 35756, true, true}, // part containers
};

// Splits "a|b|c" at every "|".
std::vector<std::wstring> Fields(const std::wstring& text)
{
    std::vector<std::wstring> fields;
    for (size_t at = 0;;) {
        const size_t bar = text.find(L'|', at);
        fields.push_back(text.substr(at, bar == std::wstring::npos ? std::wstring::npos : bar - at));
        if (bar == std::wstring::npos)
            return fields;
        at = bar + 1;
    }
}

} // namespace

std::wstring BuildImportFilter(uint32_t types)
{
    std::wstring filter;
    for (const Entry& entry : kEntries) {
        const bool wanted = (entry.anySet ? types != 0 : (types & entry.bits) != 0) &&
                            !(entry.notForBatch && types == ImportFileTypes::kBatch);
        if (!wanted)
            continue;
        // Only the first description and pattern list of a text: it may carry its own end.
        const std::vector<std::wstring> fields = Fields(ResourceText(entry.text));
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty())
            continue;
        filter += fields[0] + L"|" + fields[1] + L"|";
    }
    return filter + L"|";
}

std::wstring AddAllFilesEntry(const std::wstring& filter)
{
    // Descriptions and pattern lists alternate until an empty field ends the filter.
    const std::vector<std::wstring> fields = Fields(filter);
    std::wstring patterns;
    for (size_t i = 0; i + 1 < fields.size() && !fields[i].empty() && !fields[i + 1].empty(); i += 2)
        patterns += (patterns.empty() ? L"" : L";") + fields[i + 1];
    std::wstring description = ResourceText(kAllImportable);
    if (description.empty())
        description = L"All importable files";
    return description + L"|" + patterns + L"|" + filter;
}
