// The currency table: conversions, the base currency, the file record and the registry copy.
#include "tooling/quotation/CurrencyTable.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include "common/files/MFile.h"
#include "common/strings/MString.h"
#include "platform/mfc/AfxException.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "ui/controlkit/SystemErrorText.h"

namespace {

// Keeps exchange rates relative to one base currency, converts amounts between currencies and
// stores the table in the quotation file and in the user's registry. Codes are brought to one
// upper-case form by CurrencyCode, and the lookups compare that form, taking the first match.
// Conversion divides by a rate, so AddCurrency, SetBase and ReadBinary refuse rates that are not
// finite and positive. Saving to the registry reports each failure to the user and goes on, while
// the file functions stop at the first one.
constexpr const wchar_t* kCurrencyRegistryKey = L"SOFTWARE\\Harrowgrove\\Currency";
// The smallest record of a currency: code bytes, an empty name's count, the rate.
constexpr int64_t kSmallestCurrencyRecord = 4 + 2 + 4;

bool IsUsableRate(float rate)
{
    return std::isfinite(rate) && rate > 0.0f;
}

// Gives the shortest digits that read back as the same float, with a point whatever the locale:
// 0.6207f becomes 0.6207.
std::wstring CurrencyRateText(float rate)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rate);
    return error == std::errc() ? std::wstring(buffer, end) : std::wstring(L"0");
}

// Raises the framework's exception instead of returning a result, so callers can use the index
// straight afterwards.
void CheckCurrencyIndex(const MCurrencyTable& table, int index)
{
    if (index < 0 || size_t(index) >= table.items.size())
        AfxThrowInvalidArgException();
}

} // namespace

MCurrency::MCurrency() : MCurrency(quotation::ResourceText(33839), quotation::ResourceText(33840)) {}

// Takes the rate unchecked; AddCurrency makes that check before it comes here.
MCurrency::MCurrency(const std::wstring& codeText, std::wstring currencyName, float currencyRate)
    : code(quotation::CurrencyCode(codeText)), name(std::move(currencyName)), rate(currencyRate)
{
}

std::wstring MCurrency::Code() const
{
    return quotation::CodeText(code);
}

MCurrencyTable::MCurrencyTable()
{
    // The first entry has rate 1 and baseIndex starts at 0, which keeps the rule that the base's
    // own rate is 1.
    constexpr struct {
        unsigned codeId, nameId;
        float rate;
    } defaults[] = {{33825, 33826, 1.0f}, {33827, 33828, 0.6207f}, {33829, 33830, 0.8938f}, {33831, 33832, 112.719f}};
    for (const auto& entry : defaults) {
        MCurrency currency(quotation::ResourceText(entry.codeId), quotation::ResourceText(entry.nameId), entry.rate);
        items.push_back(std::move(currency));
    }
}

namespace quotation {

MCurrencyCode CurrencyCode(const std::wstring& text)
{
    MCurrencyCode code{};
    // Stops at the third character or at a zero, leaving the remaining units 0: "eurox" gives EUR.
    // The letters are mapped by plain arithmetic, so the user's locale cannot change a code.
    for (size_t i = 0; i < 3 && i < text.size() && text[i] != 0; ++i) {
        const wchar_t c = text[i];
        code[i] = char16_t(c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c);
    }
    return code;
}

MCurrencyCode CurrencyCodeFromResource(unsigned stringId)
{
    return CurrencyCode(quotation::ResourceText(stringId));
}

bool CodesDiffer(const MCurrencyCode& a, const MCurrencyCode& b)
{
    return a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
}

// AddCurrency accepts a code that is already present; the earlier entry then keeps answering all
// lookups by code.
int FindCurrency(const MCurrencyTable& table, const MCurrencyCode& code)
{
    for (size_t i = 0; i < table.items.size(); ++i)
        if (!CodesDiffer(table.items[i].code, code))
            return int(i);
    return -1;
}

int AddCurrency(MCurrencyTable& table, const std::wstring& codeText, const std::wstring& name, float rate)
{
    // Checked before the append, so a refused rate leaves the table as it was.
    if (!IsUsableRate(rate))
        AfxThrowInvalidArgException();
    table.items.emplace_back(codeText, name, rate);
    return int(table.items.size() - 1);
}

MCurrency GetCurrency(const MCurrencyTable& table, int index)
{
    CheckCurrencyIndex(table, index);
    return table.items[size_t(index)];
}

void SetBase(MCurrencyTable& table, int index)
{
    CheckCurrencyIndex(table, index);
    // The rate is copied because the loop also divides the base's own entry; read through a
    // reference it would turn to 1 midway and leave later currencies undivided. With rates 1,
    // 0.6207 and 0.8938, base 1 gives about 1.611, 1 and 1.44.
    const float base = table.items[size_t(index)].rate;
    if (!IsUsableRate(base))
        AfxThrowInvalidArgException();
    for (MCurrency& currency : table.items)
        currency.rate = currency.rate / base;
    table.baseIndex = index;
}

void SetBaseByCode(MCurrencyTable& table, const MCurrencyCode& code)
{
    const int index = FindCurrency(table, code);
    if (index >= 0)
        SetBase(table, index);
}

float Convert(const MCurrencyTable& table, const MCurrencyCode& from, const MCurrencyCode& to, float amount)
{
    const int a = FindCurrency(table, from);
    const int b = FindCurrency(table, to);
    // A missing code is not signalled: the caller gets the amount back unconverted. Equal
    // currencies return here too, free of rounding.
    if (a < 0 || b < 0 || a == b)
        return amount;
    // Computed in double and rounded once at the end. With rates 1 and 0.6207, 100 of the first
    // currency become 62.07 of the second.
    return float(double(amount) * double(table.items[size_t(b)].rate) / double(table.items[size_t(a)].rate));
}

// Looks in one direction only: a currency that just b has does not count, nor do names or the base
// index. A caller that needs both directions must call it twice.
bool DiffersFrom(const MCurrencyTable& a, const MCurrencyTable& b)
{
    for (const MCurrency& currency : a.items) {
        const int index = FindCurrency(b, currency.code);
        if (index < 0 || b.items[size_t(index)].rate != currency.rate)
            return true;
    }
    return false;
}

void ShowRegistryError(long errorCode)
{
    const std::wstring text =
        quotation::ResourceText(33824) + static_cast<LPCWSTR>(controlkit::SystemErrorText(DWORD(errorCode)));
    Prompts().ShowError(text);
}

bool SaveToRegistry(const MCurrencyTable& table)
{
    HKEY root = nullptr;
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, kCurrencyRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &root, nullptr);
    if (result != ERROR_SUCCESS) {
        ShowRegistryError(result);
        return false;
    }
    bool ok = true;
    // Notes a failure in ok without stopping, so the values after it are still written. The size
    // is in bytes and includes the terminating zero, as REG_SZ data requires; a null value name
    // means the key's default value.
    auto setText = [&ok](HKEY key, const wchar_t* valueName, const std::wstring& text) {
        const LONG r = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                      DWORD((text.size() + 1) * 2));
        if (r != ERROR_SUCCESS) {
            ShowRegistryError(r);
            ok = false;
        }
    };
    // The new table is written before the old subkeys go, so that a failure part-way
    // leaves the user's rates rather than none.
    std::vector<std::wstring> written;
    for (size_t i = 0; i < table.items.size(); ++i) {
        const MCurrency& currency = table.items[i];
        const std::wstring code = currency.Code();
        // The code is a key name: a backslash would nest it, an empty one name the key itself.
        if (code.empty() || code.find(L'\\') != std::wstring::npos) {
            ShowRegistryError(ERROR_BAD_PATHNAME);
            ok = false;
            continue;
        }
        HKEY key = nullptr;
        result = RegCreateKeyExW(root, code.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (result != ERROR_SUCCESS) {
            ShowRegistryError(result);
            ok = false;
            continue;
        }
        // Noted once the subkey is open, even if a value write fails afterwards, so that the
        // clean-up below does not delete it.
        written.push_back(code);
        setText(key, nullptr, CurrencyRateText(currency.rate));
        setText(key, L"Name", currency.name);
        RegCloseKey(key);
        // Reached only for a currency whose subkey could be opened, so the default value is not
        // pointed at a base without a subkey.
        if (int(i) == table.baseIndex)
            setText(root, nullptr, code);
    }
    // Names are collected first and deleted afterwards, because deleting during the enumeration
    // would shift the indexes and skip subkeys.
    std::vector<std::wstring> stale;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        // Set again on each pass, since the call replaces it with the length of the name found.
        DWORD chars = DWORD(std::size(name));
        if (RegEnumKeyExW(root, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::wstring subkey(name, chars);
        bool kept = false;
        // Registry key names ignore case, so an old subkey that differs only in case is the one
        // just written and must stay.
        for (const std::wstring& code : written)
            kept = kept || quotation::EqualNoCase(code, subkey);
        if (!kept)
            stale.push_back(subkey);
    }
    for (const std::wstring& subkey : stale) {
        result = RegDeleteTreeW(root, subkey.c_str());
        if (result != ERROR_SUCCESS) {
            ShowRegistryError(result);
            ok = false;
        }
    }
    RegCloseKey(root);
    return ok;
}

bool WriteBinary(MFile& file, const MCurrencyTable& table, std::wstring& error)
{
    const uint32_t count = uint32_t(table.items.size());
    if (file.WRITE(&count, 1) != 1 || file.WRITE(&table.baseIndex, 1) != 1)
        return false;
    for (const MCurrency& currency : table.items) {
        std::string ansi = hvn::win::WideToAnsi(currency.Code());
        // Pads a shorter code with zeros and cuts a longer conversion, so the loop can take
        // exactly three bytes; the fourth byte stays 0.
        ansi.resize(3);
        unsigned char bytes[4] = {};
        for (size_t i = 0; i < 3; ++i)
            bytes[i] = static_cast<unsigned char>(ansi[i]);
        if (file.WRITE(bytes, 4) != 4) {
            error = quotation::ResourceText(33833);
            return false;
        }
        if (!MString(currency.name.c_str()).WRITE(file)) {
            error = quotation::ResourceText(33834);
            return false;
        }
        if (file.WRITE(&currency.rate, 1) != 1) {
            error = quotation::ResourceText(33835);
            return false;
        }
    }
    return true;
}

bool ReadBinary(MFile& file, MCurrencyTable& table, std::wstring& error)
{
    uint32_t count = 0;
    int32_t base = 0;
    if (file.READ(&count, 1) != 1 || file.READ(&base, 1) != 1)
        return false;
    // A count the rest of the file cannot hold is damage, found before the table is sized.
    const int64_t left = int64_t(file.SIZE()) - int64_t(file.TELL());
    // Dividing the remaining size avoids an overflow from multiplying the count. With 45 bytes
    // left at most 4 records of 10 bytes fit, so a count of 5 is refused.
    if (left < 0 || int64_t(count) > left / kSmallestCurrencyRecord) {
        error = quotation::ResourceText(33836);
        return false;
    }
    // Rates are relative to the base currency, which must be one of the table's (an empty
    // table, as written from one, has index 0).
    if (base < 0 || (count > 0 && uint32_t(base) >= count) || (count == 0 && base != 0)) {
        error = quotation::ResourceText(33838);
        return false;
    }
    // New entries start as the default currency; when a later record fails, those not yet read
    // stay that way.
    table.items.resize(count);
    table.baseIndex = base;
    for (MCurrency& currency : table.items) {
        unsigned char bytes[4] = {};
        if (file.READ(bytes, 4) != 4) {
            error = quotation::ResourceText(33836);
            return false;
        }
        size_t length = 0;
        // Bounded by the four bytes as well, since a file need not hold a terminating zero.
        // CurrencyCode then cuts the text to three characters and upper-cases it.
        while (length < 4 && bytes[length] != 0)
            ++length;
        currency.code = CurrencyCode(hvn::win::AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes), length)));
        MString name;
        if (!name.READ(file)) {
            error = quotation::ResourceText(33837);
            return false;
        }
        currency.name = name.C_STR();
        // A zero, negative or non-finite rate fails here just like a short read, before Convert
        // could divide by it.
        if (file.READ(&currency.rate, 1) != 1 || !IsUsableRate(currency.rate)) {
            error = quotation::ResourceText(33838);
            return false;
        }
    }
    return true;
}

std::wstring CodeText(const MCurrencyCode& code)
{
    std::wstring text;
    for (size_t i = 0; i < 3 && code[i] != 0; ++i)
        text += wchar_t(code[i]);
    return text;
}

} // namespace quotation
