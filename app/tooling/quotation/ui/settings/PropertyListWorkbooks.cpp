#include "tooling/quotation/ui/settings/PropertyListWorkbooks.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/settings/TypedNumber.h"

namespace quotation::settings {

namespace {

using reports::office::ExcelCell;
using reports::office::ExcelSheet;
using reports::office::ExcelWorkbook;

constexpr unsigned kSaveFailed = 34033, kLoadFailed = 34034, kExcelMissing = 34058, kRowsLeftOut = 43256;

// One cell of a row: a text or a number.
using Field = std::variant<std::wstring, double>;

std::vector<std::wstring> Headers(const MPQPropertyInjMaterial*)
{
    return {L"Name", L"Density", L"Cost", L"Currency", L"Melting temperature", L"Demolding temperature",
            L"Molding temperature", L"Diffusivity"};
}
std::vector<std::wstring> Headers(const MPQPropertyMachine*)
{
    return {L"Name", L"Machine cost", L"Machine currency", L"Max shotweight"};
}

std::vector<Field> Fields(const MPQPropertyInjMaterial& m)
{
    return {m.Name, m.Density, m.Cost, m.Currency, m.MeltingTemperature, m.DemoldingTemperature, m.MoldingTemperature,
            m.Diffusivity};
}
std::vector<Field> Fields(const MPQPropertyMachine& m)
{
    return {m.Name, m.MachineCost, m.MachineCurrency, m.MaxShotweight};
}

// A number cell, or a text that reads wholly as a finite number (a comma taken as the point);
// an empty cell gives 0.
bool CellNumber(const ExcelSheet& sheet, int32_t row, int32_t column, double& value)
{
    const ExcelCell* cell = sheet.Find(row, column);
    if (!cell || cell->kind == ExcelCell::Kind::Empty) {
        value = 0.0;
        return true;
    }
    if (cell->kind == ExcelCell::Kind::Number) {
        value = cell->number;
        return std::isfinite(value);
    }
    const std::wstring text = sheet.DisplayText(row, column);
    if (text.find_first_not_of(L" \t") == std::wstring::npos) {
        value = 0.0;
        return true;
    }
    return ParseTypedNumber(text, value);
}

std::wstring CellText(const ExcelSheet& sheet, int32_t row, int32_t column, const std::wstring& fallback)
{
    std::wstring text = sheet.DisplayText(row, column);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.pop_back();
    return text.empty() ? fallback : text;
}

bool ReadRecord(const ExcelSheet& sheet, int32_t row, MPQPropertyInjMaterial& m)
{
    const std::wstring currency = quotation::ResourceText(33825);
    m.Name = CellText(sheet, row, 1, L"");
    m.Currency = CellText(sheet, row, 4, currency);
    return !m.Name.empty() && CellNumber(sheet, row, 2, m.Density) && CellNumber(sheet, row, 3, m.Cost) &&
           CellNumber(sheet, row, 5, m.MeltingTemperature) && CellNumber(sheet, row, 6, m.DemoldingTemperature) &&
           CellNumber(sheet, row, 7, m.MoldingTemperature) && CellNumber(sheet, row, 8, m.Diffusivity);
}

bool ReadRecord(const ExcelSheet& sheet, int32_t row, MPQPropertyMachine& m)
{
    m.Name = CellText(sheet, row, 1, L"");
    m.MachineCurrency = CellText(sheet, row, 3, quotation::ResourceText(33825));
    return !m.Name.empty() && CellNumber(sheet, row, 2, m.MachineCost) && CellNumber(sheet, row, 4, m.MaxShotweight);
}

bool RowEmpty(const ExcelSheet& sheet, int32_t row, int32_t columns)
{
    for (int32_t c = 1; c <= columns; ++c)
        if (!sheet.DisplayText(row, c).empty())
            return false;
    return true;
}

void Tell(unsigned id)
{
    quotation::Prompts().ShowError(quotation::ResourceText(id));
}

template <class Record>
PropertyListLoad Load(const std::wstring& path, std::map<std::wstring, std::unique_ptr<Record>>& map)
{
    PropertyListLoad load;
    map.clear();
    // A catalogue never saved is an empty one, not a failure.
    std::error_code missing;
    if (!std::filesystem::exists(hvn::win::WideToUtf8(path), missing)) {
        load.read = true;
        return load;
    }
    if (!reports::office::AreOfficeStandInsRegistered()) {
        Tell(kExcelMissing);
        return load;
    }
    std::unique_ptr<ExcelWorkbook> book;
    try {
        book = ExcelWorkbook::Open(path, true);
    } catch (const std::exception&) {
        book.reset();
    }
    if (!book || book->Sheets().empty()) {
        Tell(kLoadFailed);
        return load;
    }
    const ExcelSheet& sheet = book->Sheets()[size_t(std::max(0, book->ActiveSheet()))];
    const int32_t columns = int32_t(Headers(static_cast<const Record*>(nullptr)).size());
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (sheet.UsedRange(r1, c1, r2, c2))
        for (int32_t row = 2; row <= r2; ++row) {
            if (RowEmpty(sheet, row, columns))
                continue;
            auto record = std::make_unique<Record>();
            if (!ReadRecord(sheet, row, *record)) {
                ++load.rejectedRows;
                continue;
            }
            const std::wstring name = record->Name;
            map[name] = std::move(record);
        }
    load.read = true;
    if (load.rejectedRows > 0)
        quotation::Prompts().ShowMessage(
            hvn::win::FormatW(quotation::ResourceText(kRowsLeftOut).c_str(), load.rejectedRows));
    return load;
}

template <class Record>
bool Save(const std::wstring& path, const std::map<std::wstring, std::unique_ptr<Record>>& map)
{
    if (!reports::office::AreOfficeStandInsRegistered()) {
        Tell(kExcelMissing);
        return false;
    }
    namespace fs = std::filesystem;
    const fs::path target(hvn::win::WideToUtf8(path));
    fs::path temporary = target;
    temporary += ".~tmp.xlsx";
    std::error_code ignored;
    try {
        std::unique_ptr<ExcelWorkbook> book = ExcelWorkbook::Blank();
        ExcelSheet& sheet = book->Sheets().at(0);
        // An empty catalogue has no header either: a header alone would read as a catalogue.
        if (!map.empty()) {
            const std::vector<std::wstring> headers = Headers(static_cast<const Record*>(nullptr));
            for (size_t c = 0; c < headers.size(); ++c) {
                ExcelCell cell;
                cell.kind = ExcelCell::Kind::Text;
                cell.text = headers[c];
                sheet.SetValue(1, int32_t(c + 1), cell);
            }
        }
        int32_t row = 2;
        for (const auto& [name, record] : map) {
            if (!record)
                continue;
            const std::vector<Field> fields = Fields(*record);
            for (size_t c = 0; c < fields.size(); ++c) {
                ExcelCell cell;
                if (const auto* text = std::get_if<std::wstring>(&fields[c])) {
                    if (text->empty())
                        continue;
                    cell.kind = ExcelCell::Kind::Text;
                    cell.text = *text;
                } else {
                    cell.kind = ExcelCell::Kind::Number;
                    cell.number = std::get<double>(fields[c]);
                }
                sheet.SetValue(row, int32_t(c + 1), cell);
            }
            ++row;
        }
        if (!target.parent_path().empty())
            fs::create_directories(target.parent_path(), ignored);
        book->SaveAs(hvn::win::Utf8ToWide(temporary.string()), reports::office::kExcelFormatOpenXml);
    } catch (const std::exception&) {
        fs::remove(temporary, ignored);
        Tell(kSaveFailed);
        return false;
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, ignored);
        Tell(kSaveFailed);
        return false;
    }
    return true;
}

} // namespace

PropertyListLoad LoadInjMaterialList(const std::wstring& path, MPQInjMaterialMap& map)
{
    return Load(path, map);
}

PropertyListLoad LoadMachineList(const std::wstring& path, MPQMachineMap& map)
{
    return Load(path, map);
}

bool SavePropertyList(const std::wstring& path, const MPQInjMaterialMap& map)
{
    return Save(path, map);
}

bool SavePropertyList(const std::wstring& path, const MPQMachineMap& map)
{
    return Save(path, map);
}

bool CPropertyListWorkbooks::ReadPropertyListFile(const std::string& path, MPQInjMaterialMap& map)
{
    lastLoad = LoadInjMaterialList(hvn::win::Utf8ToWide(path), map);
    return lastLoad.read;
}

bool CPropertyListWorkbooks::ReadPropertyListFile(const std::string& path, MPQMachineMap& map)
{
    lastLoad = LoadMachineList(hvn::win::Utf8ToWide(path), map);
    return lastLoad.read;
}

bool CPropertyListWorkbooks::WritePropertyListFile(const std::string& path, const MPQInjMaterialMap& map)
{
    return SavePropertyList(hvn::win::Utf8ToWide(path), map);
}

bool CPropertyListWorkbooks::WritePropertyListFile(const std::string& path, const MPQMachineMap& map)
{
    return SavePropertyList(hvn::win::Utf8ToWide(path), map);
}

} // namespace quotation::settings
