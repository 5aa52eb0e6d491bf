#pragma once
// A workbook of the Excel stand-in over its Office Open XML package. Cells that are read
// stay as written in the package; a cell that is set is written anew (a value, or a formula
// without a cached value, which readers compute on load). Everything else in the package
// (styles, drawings, unknown extensions, prefixes) is kept verbatim.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "reports/engine/office/package/OoxmlPackage.h"

namespace reports::office {

constexpr int32_t kExcelMaxRows = 1048576;
constexpr int32_t kExcelMaxColumns = 16384;

struct ExcelCell {
    enum class Kind : uint8_t { Empty, Number, Text, Bool, Error };
    Kind kind = Kind::Empty;
    double number = 0;
    std::wstring text;    // text, or the error's text ("#N/A")
    std::wstring formula; // with its leading "="; empty for a value
    XmlNode node;         // the cell as the package holds it
    bool changed = false;
};

struct ExcelSheet {
    std::wstring name;
    std::string part;
    XmlNode root;
    std::map<int32_t, XmlNode> rows; // row elements, their cells taken out
    std::map<std::pair<int32_t, int32_t>, ExcelCell> cells; // (row, column), 1-based
    std::set<std::pair<int32_t, int32_t>> formulaCells;     // the cells of `cells` with a formula
    // The cells of `cells` as (column, row): an insertion down a few columns visits only the
    // cells it moves, not every cell of the rows below.
    std::set<std::pair<int32_t, int32_t>> byColumn;
    bool changed = false;

    const ExcelCell* Find(int32_t row, int32_t column) const;
    // The cell's text as the sheet shows it (numbers in the C locale, shortest form).
    std::wstring DisplayText(int32_t row, int32_t column) const;
    // The smallest rectangle holding every cell that has a value; false for an empty sheet.
    bool UsedRange(int32_t& firstRow, int32_t& firstColumn, int32_t& lastRow, int32_t& lastColumn) const;
    void SetValue(int32_t row, int32_t column, ExcelCell value);
    // Inserts empty cells over rows r1..r2 and columns c1..c2: down moves the strip of those
    // columns from r1 on, otherwise the strip of those rows from c1 on. Merged areas and the
    // sheet's formula references into the strip follow it. PackageError when cells would be
    // pushed off the sheet or a merged area would be cut.
    void Insert(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool down);
    // Where Ctrl+Down goes from the cell: the end of the filled run, or the next filled cell,
    // or the last row.
    int32_t EndDown(int32_t row, int32_t column) const;

    // Column records (<col> without its min and max) by column; whole-column inserts and
    // deletes move them with the cells, whole-row inserts move the row elements.
    std::map<int32_t, XmlNode> columns;
    // Excel's width in characters; the sheet's default where the column has none.
    double ColumnWidth(int32_t column) const;
    void SetColumnWidth(int32_t column, double width, bool bestFit);
    // Fits columns c1..c2 to the longest line of text in rows r1..r2; a column without text
    // gets the default width back.
    void AutoFitColumns(int32_t c1, int32_t c2, int32_t r1, int32_t r2);
    // Removes columns c1..c2; the columns right of them move left. References into them read
    // "#REF!". PackageError when a merged area would be cut.
    void DeleteColumns(int32_t c1, int32_t c2);
    // The cell's format (its style index, null for none), the cell made when missing.
    const std::string* Style(int32_t row, int32_t column) const;
    void SetStyle(int32_t row, int32_t column, const std::string* style);

    // Panes frozen left of `frozenColumns` and above `frozenRows` (0: none), the lower right
    // pane starting at `topLeft`.
    int32_t frozenColumns = 0, frozenRows = 0;
    std::pair<int32_t, int32_t> topLeft{1, 1};
    bool panesChanged = false;
    // Columns and rows printed on every page ("$A:$A", "$1:$2"; empty for none).
    std::wstring printTitleColumns, printTitleRows;
    bool printTitlesChanged = false;
};

// "$A:$C" (columns) or "$1:$2" (rows), the "$" optional, one side alone meaning both; an
// empty text is none. False for anything else.
bool ParsePrintTitles(const std::wstring& text, bool columns, int32_t& first, int32_t& last);

// Moves the A1 references of a formula ("=B7*2") that lie in the strip: rows from `first` on
// by `by` within columns lo..hi (down), or columns from `first` on within rows lo..hi.
// References of other sheets, in texts and in names are left alone.
std::wstring ShiftFormulaReferences(const std::wstring& formula, bool down, int32_t first, int32_t lo, int32_t hi,
                                    int32_t by);

// The formula as it reads in a cell `rows` and `columns` further on: relative references move,
// absolute ones stay (how a shared formula reads in each cell of its group).
std::wstring TranslateFormula(const std::wstring& formula, int32_t rows, int32_t columns);

// Excel's file format codes the stand-in writes.
enum : int32_t {
    kExcelFormatText = -4158,     // tab-separated text of the active sheet
    kExcelOpenTabText = 1,        // the Format argument of Open for tab-separated text
    kExcelFormatNormal = -4143,
    kExcelFormatTemplate = 17,
    kExcelFormat9795 = 43,
    kExcelFormatOpenXml = 51,
    kExcelFormatOpenXmlTemplateMacro = 53,
};

class ExcelWorkbook {
public:
    // A new workbook from a template (.xltx or a workbook); it has no file name yet.
    static std::unique_ptr<ExcelWorkbook> FromTemplate(const std::wstring& path);
    static std::unique_ptr<ExcelWorkbook> Open(const std::wstring& path, bool readOnly);
    static std::unique_ptr<ExcelWorkbook> Blank();
    // A workbook of one sheet from tab-separated UTF-8 text, as the text format writes it:
    // a field in double quotes may hold tabs, line breaks and doubled quotes; a field that
    // reads as a number in full becomes a number, any other a text.
    static std::unique_ptr<ExcelWorkbook> FromTabText(const std::wstring& path, bool readOnly);

    // PackageError on a failure or a format it does not write.
    void SaveAs(const std::wstring& path, int32_t format);
    void Save();

    std::vector<ExcelSheet>& Sheets() { return m_sheets; }

    // The shapes of a sheet's drawing as Excel lists them: each anchored shape, picture,
    // chart frame, group or connector, in order. PackageError for a shape the sheet lacks.
    size_t ShapeCount(size_t sheet) const;
    std::string ShapeName(size_t sheet, size_t shape) const;
    void SetShapeName(size_t sheet, size_t shape, const std::string& name);
    // Width and height in points.
    std::pair<double, double> ShapeSize(size_t sheet, size_t shape) const;
    // Fills a drawn shape with a JPEG or PNG picture in place of its fill; the picture goes
    // into the package beside the drawing.
    void FillShapeWithPicture(size_t sheet, size_t shape, const std::wstring& file);
    const std::wstring& Path() const { return m_path; }
    bool ReadOnly() const { return m_readOnly; }
    int32_t ActiveSheet() const { return m_active; }

private:
    void Load();
    void WritePackage(const std::wstring& path);
    // The sheet's drawing part ("" without one), read with the paths of its shapes.
    struct Drawing {
        std::string part;
        XmlNode root;
        std::vector<std::pair<size_t, size_t>> shapes; // (anchor, element) below the root
    };
    Drawing ReadDrawing(size_t sheet) const;
    XmlNode& DrawingShape(Drawing& drawing, size_t shape) const;

    OoxmlPackage m_package;
    std::vector<ExcelSheet> m_sheets;
    std::vector<std::wstring> m_sharedStrings;
    std::wstring m_path;
    bool m_readOnly = false;
    int32_t m_active = 0; // index into the sheets
};

// "B7" or "$B$7" to row 7, column 2; false for anything else or beyond the sheet.
bool ParseCellReference(const std::wstring& text, int32_t& row, int32_t& column);
// "$B$7" (absolute) or "B7".
std::wstring CellReference(int32_t row, int32_t column, bool absolute);
// A number as Excel shows it in the C locale: shortest form that reads back the same.
std::wstring NumberText(double value);

} // namespace reports::office
