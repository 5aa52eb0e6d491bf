/*
 * Works out the front end choice and the machine paths from the arguments alone, touching neither
 * disk nor registry; both path functions join through one helper.
 */
#include "machines/editions/EditionFacts.h"

namespace Corvan::Editions {

bool IsSimplifiedFrontEnd(const EditionFacts& facts)
{
    return facts.jewelleryLine || facts.edition == Edition::Light
        || facts.edition == Edition::Meridex || facts.edition == Edition::Kyvern;
}

namespace {

std::wstring EditionsJoinFolder(std::wstring_view base, std::wstring_view tail)
{
    // Strips every trailing slash of either kind, so `C:\Common\/` and `C:\Common` join alike; an
    // empty base gives a path starting with a backslash.
    while (!base.empty() && (base.back() == L'\\' || base.back() == L'/'))
        base.remove_suffix(1);
    std::wstring out(base);
    out += L'\\';
    out += tail;
    return out;
}

} // namespace

std::wstring EditionMachineFolder(const EditionFacts& facts, std::wstring_view commonProgramFiles)
{
    // Meridex before Kyvern before the jewellery line: a jewellery product of the Kyvern
    // edition keeps the Kyvern machines.
    std::wstring_view tail = L"Harrowgrove\\LiteMachines";
    // Light and Other keep the LiteMachines default unless the jewellery flag is set.
    if (facts.edition == Edition::Meridex)
        tail = L"Harrowgrove\\MeridexMachines";
    else if (facts.edition == Edition::Kyvern)
        tail = L"Harrowgrove\\KyvernMachines";
    else if (facts.jewelleryLine)
        tail = L"Harrowgrove\\JewelryMachines";
    return EditionsJoinFolder(commonProgramFiles, tail);
}

std::wstring StartMachineFile(std::wstring_view folder, std::wstring_view platformName,
    std::wstring_view extension)
{
    std::wstring out = EditionsJoinFolder(folder, platformName);
    // The empty test must come first, since front() on an empty view is undefined; an empty
    // extension adds no dot.
    if (!extension.empty() && extension.front() != L'.')
        out += L'.';
    out += extension;
    return out;
}

} // namespace Corvan::Editions
