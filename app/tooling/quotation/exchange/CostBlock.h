#pragma once
// The detailed cost block of a quotation file ("PECSTL" or "TSCSTL"): the currency code in
// four bytes, a signed 32-bit count and per line three strings (description, unit price,
// quantity); the total is not stored. Shared by the document's reading and the import of
// cost lines from another quotation file.
#include <functional>
#include <string>
#include <vector>

#include "tooling/quotation/CavityParameters.h"
#include "tooling/quotation/CurrencyTable.h"

class MFileTagged;
class MTag;

namespace quotation {

struct CostLineText {
    std::string description, unitPrice, quantity;
};

// Reads the block at the file's position within the tag. Each line is handed on as soon as
// it is read, so that a damaged line leaves those before it; a count the tag cannot hold is
// refused before anything is read or allocated. False on any failure.
bool ReadCostBlock(MFileTagged& file, const MTag& tag, std::string& currency,
                   const std::function<void(CostLineText&&)>& line);

enum class CostImport
{
    Done,
    // Neither "PEFILE" nor "TSFILE": not a quotation file.
    NotAQuotation,
    // Unreadable, without its cost block, or a damaged block.
    Failed,
};

// Appends the cost lines of the quotation file to `lines`, opened read-only, with their unit
// prices converted from the file's currency to `into` by the table (written "%g") and the
// totals computed (empty when 0). The first line read takes the place of a trailing blank
// line. Lines read before a failure stay.
CostImport ImportCostLines(const std::wstring& path, const MCurrencyCode& into, const MCurrencyTable& table,
                           std::vector<CPricoraDetailedCost>& lines);

// Whether the line is the blank one kept at the end for new input.
bool IsBlankCostLine(const CPricoraDetailedCost& line);
// "%g" in the C locale.
std::wstring ShortNumberText(double value);

} // namespace quotation
