/*
 * Excel workbooks from one folder become nested maps of text, column key first and then row key,
 * and the functions at the end answer questions about those maps. LoadRoughnessTables finds the
 * workbooks and has ReadRoughnessWorkbook fill a table from each. Reading is where a cell without
 * a usable number is turned into kNoAngle, so ColumnKeys and RowKeys filter by comparing text with
 * that marker, while LookUpAngle parses the stored text again. No state is shared between calls;
 * the caller owns the tables.
 */
#include "tooling/quotation/ui/analysis/RoughnessTables.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/win/CodePage.h"
#include "platform/win/modules/Module.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "tooling/quotation/ui/settings/TypedNumber.h"

namespace quotation::analysis_ui {
namespace {

// The comma is replaced before the text is stored, so a cell "1,5" stands in the table as "1.5".
// Row and column keys do not pass through here and keep their own spelling.
std::wstring CellText(const reports::office::ExcelSheet& sheet, int32_t row, int32_t column)
{
    std::wstring text = sheet.DisplayText(row, column);
    std::replace(text.begin(), text.end(), L',', L'.');
    return text;
}

} // namespace

double NumericValue(const std::wstring& text)
{
    double value = 0.0;
    return quotation::settings::ParseTypedNumber(text, value) ? value : 0.0;
}

// The map holds two keys as equal when neither is less, so "0.8" and "0.80" share one entry, and
// so do all texts that are no number, together with "0".
bool NumericKeyLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    return NumericValue(a) < NumericValue(b);
}

// The table is emptied first, so a failed read leaves no former rows behind. A sheet without a
// used range is a success with an empty table, not an error.
bool ReadRoughnessWorkbook(const std::wstring& path, RoughnessTable& table, std::wstring& error)
{
    table.clear();
    std::unique_ptr<reports::office::ExcelWorkbook> book;
    try {
        book = reports::office::ExcelWorkbook::Open(path, true);
    } catch (const std::exception& e) {
        error = hvn::win::Utf8ToWide(e.what());
        return false;
    }
    if (!book || book->Sheets().empty()) {
        error = L"no sheet";
        return false;
    }
    const reports::office::ExcelSheet& sheet = book->Sheets().front();
    int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    if (!sheet.UsedRange(firstRow, firstColumn, lastRow, lastColumn))
        return true;
    // Positions are relative to the used range: if it starts at B3, the column keys are read from
    // C3 on and the row keys from B4 down.
    for (int32_t c = firstColumn + 1; c <= lastColumn; ++c) {
        const std::wstring column = sheet.DisplayText(firstRow, c);
        // A repeated column key reaches the same rows again, so its later cells replace the
        // earlier ones.
        RoughnessRows& rows = table[column];
        for (int32_t r = firstRow + 1; r <= lastRow; ++r) {
            const std::wstring value = CellText(sheet, r, c);
            // A repeated row key (or one of the same number) overwrites the earlier row.
            rows[sheet.DisplayText(r, firstColumn)] = NumericValue(value) == 0.0 ? std::wstring(kNoAngle) : value;
        }
    }
    return true;
}

RoughnessTables LoadRoughnessTables(const std::wstring& folder,
                                    const std::function<void(const std::wstring&, const std::wstring&)>& failed)
{
    RoughnessTables tables;
    std::error_code code;
    const std::filesystem::path dir(hvn::win::WideToUtf8(folder));
    if (!std::filesystem::is_directory(dir, code))
        return tables;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, code)) {
        std::string extension = entry.path().extension().string();
        // The parameter is unsigned char because std::tolower is undefined for negative char
        // values.
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (entry.is_regular_file(code) && (extension == ".xls" || extension == ".xlsx"))
            files.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting fixes the order of the failure calls and, where
    // "a.xls" and "a.xlsx" share a stem, lets the later "a.xlsx" replace the table of the other.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const std::wstring path = hvn::win::Utf8ToWide(file.string());
        RoughnessTable table;
        std::wstring error;
        if (!ReadRoughnessWorkbook(path, table, error)) {
            // An empty std::function throws when called, so a caller may pass none.
            if (failed)
                failed(path, error);
            continue;
        }
        tables[hvn::win::Utf8ToWide(file.stem().string())] = std::move(table);
    }
    return tables;
}

// The folder hangs on the location of the running executable, not on the working directory.
std::wstring RoughnessTableFolder()
{
    wchar_t module[4096] = {};
    ::GetModuleFileNameW(nullptr, module, 4096);
    const std::filesystem::path program(hvn::win::WideToUtf8(module));
    return hvn::win::Utf8ToWide((program.parent_path() / "Pricora" / "SurfaceRoughness").string());
}

// A column is dropped only for a marker in that row; one that lacks the row stays listed.
std::vector<std::wstring> ColumnKeys(const RoughnessTable& table, const std::optional<std::wstring>& rowKey)
{
    std::vector<std::wstring> keys;
    for (const auto& [column, rows] : table) {
        if (rowKey) {
            const auto cell = rows.find(*rowKey);
            if (cell != rows.end() && cell->second == kNoAngle)
                continue;
        }
        keys.push_back(column);
    }
    return keys;
}

// The first column's rows stand for the whole table, because the reader enters the same row keys
// under each column. An unknown column key filters nothing.
std::vector<std::wstring> RowKeys(const RoughnessTable& table, const std::optional<std::wstring>& columnKey)
{
    std::vector<std::wstring> keys;
    if (table.empty())
        return keys;
    const RoughnessRows* filter = nullptr;
    if (columnKey) {
        const auto found = table.find(*columnKey);
        filter = found != table.end() ? &found->second : nullptr;
    }
    for (const auto& [row, value] : table.begin()->second) {
        if (filter) {
            const auto cell = filter->find(row);
            if (cell != filter->end() && cell->second == kNoAngle)
                continue;
        }
        keys.push_back(row);
    }
    return keys;
}

// The column must match as text, the row only as a number.
float LookUpAngle(const RoughnessTable& table, const std::wstring& column, const std::wstring& row)
{
    const auto c = table.find(column);
    if (c == table.end())
        return 0.0f;
    const auto r = c->second.find(row);
    return r == c->second.end() ? 0.0f : float(NumericValue(r->second));
}

} // namespace quotation::analysis_ui
