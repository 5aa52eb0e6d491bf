#include "resstrings/StringTable.h"

// Texts keep their exact characters, leading and trailing blanks included; the Japanese
// unit names are half-width katakana.
#define HVN_STRING(id, text) {id, text, sizeof(text) / sizeof(wchar_t) - 1}

namespace hvnres {

const hvn::win::StringTableEntry kStringTable[] = {
    HVN_STRING(1, L"Annotation"),
    HVN_STRING(25, L"X"),
    HVN_STRING(26, L"Y"),
    HVN_STRING(27, L"Z"),
    HVN_STRING(127, L" for "),
    HVN_STRING(128, L" - "),
    HVN_STRING(129, L" MB "),
    HVN_STRING(130, L" "),
    HVN_STRING(672, L"mm"),
    HVN_STRING(673, L"\uFF90\uFF98\uFF92\uFF70\uFF84\uFF99"), // ﾐﾘﾒｰﾄﾙ
    HVN_STRING(674, L"\uFF72\uFF9D\uFF81"),                   // ｲﾝﾁ
    HVN_STRING(675, L"\uFF72\uFF9D\uFF81"),                   // ｲﾝﾁ
};

const std::size_t kStringTableSize = sizeof(kStringTable) / sizeof(kStringTable[0]);

} // namespace hvnres
