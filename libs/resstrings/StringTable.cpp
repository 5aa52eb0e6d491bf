/*
 * Supplies the rows that CHvnResStringApp registers for its module when it is constructed and
 * unregisters when it is destroyed, so that LoadStringW finds the texts by id in between. The
 * array and its element count are passed together in that one registration call. HVN_STRING gives
 * a row its id, a wide literal and the literal's length without the terminating null: L" for " is
 * an array of 6 wchar_t, so its row carries 5. Because the length comes from the sizeof of an
 * array, the macro needs a literal; a pointer would yield the pointer's size instead.
 */
#include "resstrings/StringTable.h"

// Texts keep their exact characters, leading and trailing blanks included; the Japanese
// unit names are half-width katakana.
#define HVN_STRING(id, text) {id, text, sizeof(text) / sizeof(wchar_t) - 1}

namespace hvnres {

// Ids rise down the table and none occurs twice. Callers ask by number, so renumbering a row
// changes the text they get. Different ids may share a text, as 674 and 675 do. Gaps count too:
// ResStringTest expects id 2 to be absent. The placeholders are an agreement with the code that
// formats the texts: 543 carries two %s and 573 one %d, and the tests count them. In button labels
// the & marks the access key, so 146 answers to a and 147 to l; a reworded label needs a key that
// its neighbours leave free.
const hvn::win::StringTableEntry kStringTable[] = {
    HVN_STRING(1, L"Annotation"),
    HVN_STRING(25, L"X"),
    HVN_STRING(26, L"Y"),
    HVN_STRING(27, L"Z"),
    HVN_STRING(108, L"A temporary file could not be created."),
    HVN_STRING(109, L"The help file cannot be opened: the file %s does not exist."),
    HVN_STRING(110, L"The help file %s cannot be opened."),
    HVN_STRING(127, L" for "),
    HVN_STRING(128, L" - "),
    HVN_STRING(129, L" MB "),
    HVN_STRING(130, L" "),
    HVN_STRING(139, L"OK"),
    HVN_STRING(140, L"Cancel"),
    HVN_STRING(141, L"&Abort"),
    HVN_STRING(142, L"&Retry"),
    HVN_STRING(143, L"&Ignore"),
    HVN_STRING(144, L"&Yes"),
    HVN_STRING(145, L"&No"),
    HVN_STRING(146, L"Yes to &all"),
    HVN_STRING(147, L"No to a&ll"),
    HVN_STRING(156, L"&Close"),
    HVN_STRING(303, L"Cancel"),
    HVN_STRING(397, L"Apply"),
    HVN_STRING(409, L"mm"),
    HVN_STRING(410, L"in"),
    HVN_STRING(411, L"File name"),
    HVN_STRING(454, L"Please enter a positive value."),
    HVN_STRING(455, L"Please enter a decimal number."),
    HVN_STRING(487, L"Print"),
    HVN_STRING(488, L"Print preview"),
    HVN_STRING(489, L"There is no default printer. Please install a printer first."),
    HVN_STRING(490, L"Large"),
    HVN_STRING(491, L"Medium"),
    HVN_STRING(492, L"Small"),
    HVN_STRING(493, L"Highest"),
    HVN_STRING(494, L"High"),
    HVN_STRING(495, L"Medium"),
    HVN_STRING(496, L"Low"),
    HVN_STRING(497, L"Lowest"),
    HVN_STRING(498, L"Millimetre"),
    HVN_STRING(499, L"Inch"),
    HVN_STRING(540, L"This item may not be blank."),
    HVN_STRING(541, L"Please enter zero or a positive value."),
    HVN_STRING(542, L"Please enter a value of at least %s."),
    HVN_STRING(543, L"Please enter a value between %s and %s."),
    HVN_STRING(544, L"Please enter at least %d characters."),
    HVN_STRING(566, L"No data available"),
    HVN_STRING(573, L"Please enter a text of no more than %d characters."),
    HVN_STRING(672, L"mm"),
    HVN_STRING(673, L"\uFF90\uFF98\uFF92\uFF70\uFF84\uFF99"), // ﾐﾘﾒｰﾄﾙ
    HVN_STRING(674, L"\uFF72\uFF9D\uFF81"),                   // ｲﾝﾁ
    HVN_STRING(675, L"\uFF72\uFF9D\uFF81"),                   // ｲﾝﾁ
    HVN_STRING(680, L"Ignore a&ll"),
    HVN_STRING(681, L"&Skip"),
    HVN_STRING(684, L"\u63A8\u5B9A \u9020\u5F62\u6642\u9593"), // 推定 造形時間
    HVN_STRING(685, L"\u6642\u9593"), // 時間
    HVN_STRING(686, L"\u56FA\u5B9A \uFF7A\uFF7D\uFF84"), // 固定 ｺｽﾄ
    HVN_STRING(687, L"\uFF8C\uFF9F\uFF97\uFF6F\uFF84\uFF8C\uFF6B\uFF70\uFF91"), // ﾌﾟﾗｯﾄﾌｫｰﾑ
    HVN_STRING(688, L"\u4F53\u7A4D"), // 体積
    HVN_STRING(689, L"\uFF98\uFF6F\uFF84\uFF99"), // ﾘｯﾄﾙ
    HVN_STRING(690, L"\uFF72\uFF9D\uFF81^3"), // ｲﾝﾁ^3
    HVN_STRING(691, L"\uFF7B\uFF8E\uFF9F\uFF70\uFF84 \u4F53\u7A4D"), // ｻﾎﾟｰﾄ 体積
    HVN_STRING(692, L"\uFF7B\uFF70\uFF8C\uFF6A\uFF7D"), // ｻｰﾌｪｽ
    HVN_STRING(693, L"cm^2"), // cm^2
    HVN_STRING(694, L"\uFF72\uFF9D\uFF81^2"), // ｲﾝﾁ^2
    HVN_STRING(695, L"\uFF83\uFF9E\uFF99\uFF80 X"), // ﾃﾞﾙﾀ X
    HVN_STRING(698, L"\uFF83\uFF9E\uFF99\uFF80 Y"), // ﾃﾞﾙﾀ Y
    HVN_STRING(699, L"\uFF83\uFF9E\uFF99\uFF80 Z"), // ﾃﾞﾙﾀ Z
    HVN_STRING(700, L"STL\uFF8C\uFF67\uFF72\uFF99\u306E\u6570"), // STLﾌｧｲﾙの数
    HVN_STRING(701, L"\uFF8A\uFF9F\uFF70\uFF82"), // ﾊﾟｰﾂ
    HVN_STRING(702, L"\u5883\u754C\uFF8E\uFF9E\uFF6F\uFF78\uFF7D \u4F53\u7A4D"), // 境界ﾎﾞｯｸｽ 体積
    HVN_STRING(704, L"\uFF8F\uFF7C\uFF9D \uFF8C\uFF67\uFF72\uFF99\u8AAD\u307F\u8FBC\u307F\u6642\u306B\uFF74\uFF97\uFF70\u767A\u751F"), // ﾏｼﾝ ﾌｧｲﾙ読み込み時にｴﾗｰ発生
    HVN_STRING(784, L"HvnDynDialog"),
    HVN_STRING(785, L"&End"),
    HVN_STRING(800, L"\u00B2"), // square mark
    HVN_STRING(801, L"\u00B3"), // cubic mark
    HVN_STRING(802, L"\u00B0"), // degree sign
    HVN_STRING(803, L"#"),
    HVN_STRING(1131, L"Processing"),
    HVN_STRING(1132, L"Progress"),
    HVN_STRING(1133, L"Elapsed time:"),
    HVN_STRING(1134, L"Cancel"),
    HVN_STRING(1135, L"Remaining time:"),
    HVN_STRING(1834, L"S&kip all"),
    HVN_STRING(1835, L"&Help"),
    HVN_STRING(1836, L"Do not show this message again"),
    HVN_STRING(1837, L"Do not ask this question again"),
    HVN_STRING(1841, L"\uFF8E\uFF9E\uFF98\uFF6D\uFF70\uFF91 \uFF7B\uFF8E\uFF9F\uFF70\uFF84\u3092\u4F5C\u6210\u3067\u304D\u307E\u305B\u3093\u3067\u3057\u305F\u3002"), // ﾎﾞﾘｭｰﾑ ｻﾎﾟｰﾄを作成できませんでした。
    HVN_STRING(1845, L"None"),
    HVN_STRING(1846, L"Left click"),
    HVN_STRING(1847, L"Left double-click"),
    HVN_STRING(1848, L"Right click"),
    HVN_STRING(1849, L"Right double-click"),
    HVN_STRING(1850, L"Middle button"),
    HVN_STRING(1851, L"Middle button double-click"),
    HVN_STRING(1852, L"Wheel rotation"),
    // The language library's "OK" (139 there names the language).
    HVN_STRING(9001, L"OK"),
    HVN_STRING(11478, L"A file name cannot contain any of the following characters:\n\\ / : * ? \" < > |"),
    HVN_STRING(11597, L"Cancelling ..."),
};

// The header declares the array without a bound, so its sizeof can be taken only here, where the
// initializer has fixed the number of rows; other files rely on this constant. The header's extern
// declarations also give both names external linkage, since a const at namespace scope would
// otherwise be local to this file.
const std::size_t kStringTableSize = sizeof(kStringTable) / sizeof(kStringTable[0]);

} // namespace hvnres
