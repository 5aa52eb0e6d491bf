#include "tooling/quotation/exchange/CostBlock.h"

#include <cstdio>
#include <cstring>
#include <cwctype>

#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "common/files/StringRecord.h"
#include "platform/win/CodePage.h"
#include "tooling/quotation/NumberText.h"

namespace quotation {

namespace {

// Bytes of a tag's content still ahead of the file's position.
int64_t LeftIn(MFileTagged& file, const MTag& tag)
{
    return tag.GetDataPos() + tag.GetSkip() - file.TELL();
}

MTag* TopLevelTag(MFileTagged& file, const char* name, MTag* after = nullptr)
{
    MTag pattern(name, 7, 0);
    return file.FIND_TAG(after, pattern, 0, true);
}

} // namespace

bool ReadCostBlock(MFileTagged& file, const MTag& tag, std::string& currency,
                   const std::function<void(CostLineText&&)>& line)
{
    unsigned char code[4];
    int32_t count = 0;
    if (file.READ(code, 4) != 4 || file.READ(&count, 1) != 1 || count < 0)
        return false;
    // Each line takes at least its three 2-byte counts.
    if (int64_t(count) * 6 > LeftIn(file, tag))
        return false;
    currency.assign(reinterpret_cast<const char*>(code), strnlen(reinterpret_cast<const char*>(code), 4));
    for (int32_t i = 0; i < count; ++i) {
        CostLineText text;
        if (!hvn::detail::ReadUtf8Record(file, text.description) || !hvn::detail::ReadUtf8Record(file, text.unitPrice) ||
            !hvn::detail::ReadUtf8Record(file, text.quantity) || LeftIn(file, tag) < 0)
            return false;
        line(std::move(text));
    }
    return true;
}

bool IsBlankCostLine(const CPricoraDetailedCost& line)
{
    return line.description.empty() && line.unitPrice.empty() && line.quantity.empty() && line.remark.empty();
}

std::wstring ShortNumberText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return std::wstring(text, text + std::strlen(text));
}

CostImport ImportCostLines(const std::wstring& path, const MCurrencyCode& into, const MCurrencyTable& table,
                           std::vector<CPricoraDetailedCost>& lines)
{
    MFileTagged file;
    if (!file.OPEN_READ(MFileName(path.c_str())))
        return CostImport::Failed;
    const char* kind = "PECSTL";
    MTag* top = TopLevelTag(file, "PEFILE");
    if (!top) {
        top = TopLevelTag(file, "TSFILE");
        kind = "TSCSTL";
    }
    if (!top) {
        file.CLOSE();
        return CostImport::NotAQuotation;
    }
    MTag* block = TopLevelTag(file, kind, top);
    bool replaceBlank = !lines.empty() && IsBlankCostLine(lines.back());
    std::string currencyText;
    MCurrencyCode from{};
    const bool ok = block && ReadCostBlock(file, *block, currencyText, [&](CostLineText&& text) {
        if (from[0] == 0)
            from = CurrencyCode(hvn::win::Utf8ToWide(currencyText));
        CPricoraDetailedCost line;
        line.description = hvn::win::Utf8ToWide(text.description);
        line.quantity = hvn::win::Utf8ToWide(text.quantity);
        double price = LeadingNumber(hvn::win::Utf8ToWide(text.unitPrice));
        if (CodesDiffer(from, into)) {
            price = Convert(table, from, into, float(price));
            line.unitPrice = ShortNumberText(price);
        } else {
            line.unitPrice = hvn::win::Utf8ToWide(text.unitPrice);
        }
        const double total = price * LeadingNumber(line.quantity);
        line.remark = total != 0.0 ? ShortNumberText(total) : std::wstring();
        if (replaceBlank) {
            lines.back() = std::move(line);
            replaceBlank = false;
        } else {
            lines.push_back(std::move(line));
        }
    });
    file.CLOSE();
    return ok ? CostImport::Done : CostImport::Failed;
}

} // namespace quotation
