#pragma once
// The surface-roughness unit tables: one workbook per table, read once per analysis window.
// The first sheet's first row holds the column keys (from the second column on), its first
// column the row keys (from the second row on); each cell is the draft angle in degrees
// that the texture needs, or the marker ">noangle<" where the cell holds no number other
// than 0. Cells are read as the workbook stores them (no formula is evaluated); numbers
// read in the C locale, with a comma taken as the point.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quotation::analysis_ui {

inline constexpr const wchar_t* kNoAngle = L">noangle<";

// Row keys by their numeric value ("0,8" and "0.8" are one key; a text that is no number
// counts as 0).
struct NumericKeyLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
// The value of a key or cell text: the number it reads as, 0 for anything else.
double NumericValue(const std::wstring& text);

using RoughnessRows = std::map<std::wstring, std::wstring, NumericKeyLess>;
// Column key (in text order) to its rows.
using RoughnessTable = std::map<std::wstring, RoughnessRows>;
// Table name (the workbook's file name without extension) to its table.
using RoughnessTables = std::map<std::wstring, RoughnessTable>;

// False with the reason when the workbook cannot be read.
bool ReadRoughnessWorkbook(const std::wstring& path, RoughnessTable& table, std::wstring& error);
// Every "*.xls" or "*.xlsx" workbook of the folder; `failed` hears of each that cannot be
// read (that table is left out). No folder: no tables.
RoughnessTables LoadRoughnessTables(const std::wstring& folder,
                                    const std::function<void(const std::wstring& path, const std::wstring& error)>& failed);
// The folder of the shipped tables: "Pricora/SurfaceRoughness" beside the program.
std::wstring RoughnessTableFolder();

// The column keys in order, without those whose cell in the row is the marker.
std::vector<std::wstring> ColumnKeys(const RoughnessTable& table, const std::optional<std::wstring>& rowKey);
// The row keys in numeric order, without those whose cell in the column is the marker.
std::vector<std::wstring> RowKeys(const RoughnessTable& table, const std::optional<std::wstring>& columnKey);
// The cell's angle; 0 for the marker or a missing cell.
float LookUpAngle(const RoughnessTable& table, const std::wstring& column, const std::wstring& row);

} // namespace quotation::analysis_ui
