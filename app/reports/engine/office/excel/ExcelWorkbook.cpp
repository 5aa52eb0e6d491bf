/*
 * Reads a spreadsheet package into cells held by position, changes them in memory and writes the
 * package back out. Loading takes each worksheet's XML apart into cells, row elements and column
 * records, and writing puts them together again in file order. Cells nobody changed go back as the
 * XML they came from, while changed cells are built anew from their value or formula. The sheet
 * methods keep two indexes in step with the cells, one by column and one of formula cells, and
 * mark the sheet changed so that writing does not skip it. Drawings work differently: each shape
 * call parses the drawing part from the package, and edits store it back at once.
 */
#include "reports/engine/office/excel/ExcelWorkbook.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <cmath>
#include <iterator>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <system_error>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"

namespace reports::office {

namespace {

constexpr const char* kWorkbookMainType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";

// Cuts the namespace prefix, so "x:row" and "row" both give "row". Files may bind the spreadsheet
// namespace to a prefix or make it the default, and element names are compared by this part.
std::string WorkbookLocal(const std::string& name)
{
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Keeps the colon: "x:row" gives "x:" and "row" gives an empty text. A new element name is
// therefore simply prefix + "c", and it lands in the same namespace as its neighbours.
std::string WorkbookPrefix(const std::string& name)
{
    const size_t colon = name.find(':');
    return colon == std::string::npos ? std::string() : name.substr(0, colon + 1);
}

// Looks at direct children only and returns the first match, or null when there is none. The
// pointer goes into node.children, so adding or removing children there can make it dangle.
XmlNode* WorkbookChild(XmlNode& node, const char* local)
{
    for (XmlNode& c : node.children)
        if (c.kind == XmlNode::Kind::Element && WorkbookLocal(c.name) == local)
            return &c;
    return nullptr;
}

// Casting const away lets both overloads share one search; the search changes nothing, and the
// result is const again for the caller.
const XmlNode* WorkbookChild(const XmlNode& node, const char* local)
{
    return WorkbookChild(const_cast<XmlNode&>(node), local);
}

std::wstring WorkbookWide(const std::string& s)
{
    return hvn::win::Utf8ToWide(s);
}

struct WorkbookRelationship {
    std::string type, target;
};

// Reads a part's relationships into a map by id, with targets already resolved to part names in
// the package. An empty source stands for the package itself, whose relationships lead to the main
// part.
std::map<std::string, WorkbookRelationship> WorkbookRelationships(const OoxmlPackage& package, const std::string& source)
{
    std::map<std::string, WorkbookRelationship> out;
    const std::string relsName = RelationshipPartOf(source);
    // A part without relationships has no such file, which is normal and gives an empty map.
    if (!package.Has(relsName))
        return out;
    const XmlNode rels = ParseXml(package.Part(relsName), relsName);
    for (const XmlNode& c : rels.children) {
        if (c.kind != XmlNode::Kind::Element || WorkbookLocal(c.name) != "Relationship")
            continue;
        const std::string *id = c.Attribute("Id"), *type = c.Attribute("Type"), *target = c.Attribute("Target"),
                          *mode = c.Attribute("TargetMode");
        // External targets point outside the package, so they could not be looked up as parts.
        // Incomplete entries are passed over too.
        if (id && type && target && !(mode && *mode == "External"))
            out[*id] = {*type, source.empty() ? ResolvePartName("", *target) : ResolvePartName(source, *target)};
    }
    return out;
}

// Relationship types are compared by their tail, so that the same kind is found whichever
// namespace address precedes it.
bool WorkbookEndsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The package's main part from the root relationships.
std::string WorkbookMainPart(const OoxmlPackage& package)
{
    // The map is sorted by id, so with two matching relationships the one with the smaller id
    // wins.
    for (const auto& [id, r] : WorkbookRelationships(package, ""))
        if (WorkbookEndsWith(r.type, "/officeDocument"))
            return r.target;
    throw PackageError(L"The package names no main part; it is no workbook.");
}

// Fills kind, value and formula from a cell element, steered by its "t" attribute; a missing one
// means a number. A formula and its cached value are both kept. With no value the numeric case
// sets nothing, which leaves a cell that has only a style or only a formula without a kind of its
// own.
void WorkbookReadCell(const XmlNode& c, const std::vector<std::wstring>& shared, ExcelCell& cell)
{
    const std::string* t = c.Attribute("t");
    const std::string type = t ? *t : "n";
    const XmlNode* v = WorkbookChild(c, "v");
    const XmlNode* f = WorkbookChild(c, "f");
    const std::string value = v ? v->InnerText() : std::string();
    // Formulas are held with a leading "=", which the file does not store and WorkbookWriteCell
    // cuts off again. An empty f element belongs to a shared formula; Load fills in its text
    // afterwards.
    if (f && !f->InnerText().empty())
        cell.formula = L"=" + WorkbookWide(f->InnerText());
    if (type == "s") {
        size_t index = 0;
        // from_chars ignores the locale, so the file's numbers read the same under every regional
        // setting. An empty value gives an error here and is refused below.
        const auto r = std::from_chars(value.data(), value.data() + value.size(), index);
        if (r.ec != std::errc() || index >= shared.size())
            throw PackageError(L"A cell names a shared text that the workbook does not hold.");
        cell.kind = ExcelCell::Kind::Text;
        cell.text = shared[index];
    } else if (type == "inlineStr") {
        // Inline texts sit in an "is" element of the cell itself, not in "v" and not in the shared
        // table.
        const XmlNode* is = WorkbookChild(c, "is");
        cell.kind = ExcelCell::Kind::Text;
        cell.text = is ? WorkbookWide(is->InnerText()) : std::wstring();
    } else if (type == "str") {
        cell.kind = ExcelCell::Kind::Text;
        cell.text = WorkbookWide(value);
    } else if (type == "b") {
        cell.kind = ExcelCell::Kind::Bool;
        cell.number = value == "1" ? 1 : 0;
    } else if (type == "e") {
        cell.kind = ExcelCell::Kind::Error;
        cell.text = WorkbookWide(value);
    } else if (!value.empty()) {
        double number = 0;
        const auto r = std::from_chars(value.data(), value.data() + value.size(), number);
        if (r.ec != std::errc())
            throw PackageError(L"A cell holds the number \"" + WorkbookWide(value) + L"\", which does not read.");
        cell.kind = ExcelCell::Kind::Number;
        cell.number = number;
    }
}

// Builds the element for a changed cell. Of the old element only the style index survives; the
// type and value come from the cell's present state, and the position from the arguments.
XmlNode WorkbookWriteCell(const std::string& prefix, int32_t row, int32_t column, const ExcelCell& cell)
{
    XmlNode c = XmlNode::Element(prefix + "c");
    c.SetAttribute("r", hvn::win::WideToUtf8(CellReference(row, column, false)));
    if (const std::string* s = cell.node.Attribute("s"))
        c.SetAttribute("s", *s);
    auto add = [&](const char* name, const std::string& text) {
        XmlNode n = XmlNode::Element(prefix + name);
        n.children.push_back(XmlNode::TextNode(text));
        c.children.push_back(std::move(n));
    };
    // The formula goes before the kind: a cell that still has a value from loading is written with
    // its formula alone, since that value may be out of date.
    if (!cell.formula.empty()) {
        // No cached value: readers compute the formula when they load the workbook.
        add("f", hvn::win::WideToUtf8(cell.formula.substr(1)));
        return c;
    }
    switch (cell.kind) {
    case ExcelCell::Kind::Empty:
        break;
    case ExcelCell::Kind::Number:
        // Written with a dot and no grouping whatever the locale, as the file format needs.
        add("v", hvn::win::WideToUtf8(NumberText(cell.number)));
        break;
    case ExcelCell::Kind::Bool:
        c.SetAttribute("t", "b");
        add("v", cell.number != 0 ? "1" : "0");
        break;
    case ExcelCell::Kind::Error:
        c.SetAttribute("t", "e");
        add("v", hvn::win::WideToUtf8(cell.text));
        break;
    case ExcelCell::Kind::Text: {
        // New texts are stored inside the cell, so the shared text table never has to grow and the
        // indexes of unchanged cells stay right.
        c.SetAttribute("t", "inlineStr");
        XmlNode is = XmlNode::Element(prefix + "is");
        XmlNode t = XmlNode::Element(prefix + "t");
        // Without this, readers may drop spaces at the start or end of the text.
        t.SetAttribute("xml:space", "preserve");
        t.children.push_back(XmlNode::TextNode(hvn::win::WideToUtf8(cell.text)));
        is.children.push_back(std::move(t));
        c.children.push_back(std::move(is));
        break;
    }
    }
    return c;
}

// Quotes a field only when it holds a tab, a line break or a quote, and doubles inner quotes: a"b
// becomes "a""b". ExcelWorkbook::FromTabText undoes the same quoting.
std::wstring WorkbookTsvField(const std::wstring& text)
{
    if (text.find_first_of(L"\t\n\r\"") == std::wstring::npos)
        return text;
    std::wstring out = L"\"";
    for (wchar_t ch : text)
        out += ch == L'"' ? std::wstring(L"\"\"") : std::wstring(1, ch);
    return out + L"\"";
}

} // namespace

// Returns null for a position that holds no cell. The pointer goes into the map and stays good
// until that cell is erased or the map is rebuilt, as DeleteColumns does.
const ExcelCell* ExcelSheet::Find(int32_t row, int32_t column) const
{
    const auto it = cells.find({row, column});
    return it == cells.end() ? nullptr : &it->second;
}

// Gives the text used for export and for fitting widths. Number formats play no part: the number
// 0.5 shows as "0.5" even where its style would show a percentage.
std::wstring ExcelSheet::DisplayText(int32_t row, int32_t column) const
{
    const ExcelCell* c = Find(row, column);
    if (!c)
        return {};
    switch (c->kind) {
    case ExcelCell::Kind::Number:
        return NumberText(c->number);
    case ExcelCell::Kind::Bool:
        return c->number != 0 ? L"TRUE" : L"FALSE";
    case ExcelCell::Kind::Text:
    case ExcelCell::Kind::Error:
        return c->text;
    case ExcelCell::Kind::Empty:
        break;
    }
    // Reached when there is no value, so a formula that was never computed shows as its own text,
    // and a cell with only a style shows as nothing.
    return c->formula;
}

// Finds the smallest rectangle around the cells with a value or a formula; cells that hold only a
// style do not stretch it. With values in B2 and D9 it gives rows 2 to 9 and columns 2 to 4. When
// it returns false the four outputs are untouched, so callers preset them.
bool ExcelSheet::UsedRange(int32_t& firstRow, int32_t& firstColumn, int32_t& lastRow, int32_t& lastColumn) const
{
    bool any = false;
    for (const auto& [at, cell] : cells) {
        if (cell.kind == ExcelCell::Kind::Empty && cell.formula.empty())
            continue;
        if (!any) {
            firstRow = lastRow = at.first;
            firstColumn = lastColumn = at.second;
            any = true;
            continue;
        }
        firstRow = std::min(firstRow, at.first);
        lastRow = std::max(lastRow, at.first);
        firstColumn = std::min(firstColumn, at.second);
        lastColumn = std::max(lastColumn, at.second);
    }
    return any;
}

// Replaces value and formula but keeps the old element, and with it the cell's style. Both indexes
// are updated here, because Insert and formula rewriting find cells through them.
void ExcelSheet::SetValue(int32_t row, int32_t column, ExcelCell value)
{
    // Creates the cell when the position was empty; for an existing one the index insert below
    // does nothing, since it is a set.
    ExcelCell& cell = cells[{row, column}];
    byColumn.insert({column, row});
    if (value.formula.empty())
        formulaCells.erase({row, column});
    else
        formulaCells.insert({row, column});
    // The old element must move into the new value before the assignment below overwrites the
    // cell.
    value.node = std::move(cell.node);
    value.changed = true;
    cell = std::move(value);
    changed = true;
}

namespace {

// Tells whether a cell lies in the strip that an insertion pushes along: at or after `first` in
// the direction of movement, and between lo and hi across it. Inserting at row 3 in columns B to C
// moves B3 and C90, but neither B2 nor D5.
bool WorkbookInStrip(int32_t row, int32_t column, bool down, int32_t first, int32_t lo, int32_t hi)
{
    return down ? (row >= first && column >= lo && column <= hi) : (column >= first && row >= lo && row <= hi);
}

// Includes "!" and the apostrophe so that Sheet2!A1 is taken as one token. Split at the "!", its
// A1 would look like a reference to this sheet.
bool WorkbookRefChar(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           c == L'.' || c == L'$' || c == L'!' || c == L'\'';
}

} // namespace

namespace {

// Rewrites each A1 reference of a formula on this sheet through `map`(row, column, absolute
// row, absolute column, place), which changes row and column and answers whether it did;
// place is 0 for a reference of its own, 1 and 2 for the first and last cell of a range.
// A column mapped to 0 shows as #REF!, and so does a range whose last column comes before
// its first. References of other sheets, in texts and in function names are left alone.
template <class Map>
std::wstring WorkbookMapReferences(const std::wstring& formula, Map&& map)
{
    std::wstring out;
    size_t i = 0;
    // Where the output of a range's first cell begins, and its column after the map.
    size_t rangeAt = std::wstring::npos;
    int32_t rangeColumn = 0;
    while (i < formula.size()) {
        const wchar_t c = formula[i];
        // Quoted texts are copied whole. A doubled quote inside one ends it here and starts
        // another at once, so the copy still comes out right. Without a closing quote the rest of
        // the formula is copied.
        if (c == L'"') {
            const size_t end = formula.find(L'"', i + 1);
            const size_t stop = end == std::wstring::npos ? formula.size() : end + 1;
            out.append(formula, i, stop - i);
            i = stop;
            continue;
        }
        if (!WorkbookRefChar(c)) {
            out += c;
            ++i;
            continue;
        }
        size_t j = i;
        while (j < formula.size() && WorkbookRefChar(formula[j]))
            ++j;
        // The longest run of reference characters is judged as a whole; anything that is not a
        // plain cell reference, such as a name or a number, is copied as it stands.
        const std::wstring token = formula.substr(i, j - i);
        int32_t row = 0, column = 0;
        // A function name can look like a cell: LOG10 would read as column LOG, row 10. The
        // bracket after it tells them apart.
        const bool call = j < formula.size() && formula[j] == L'(';
        const bool absColumn = !token.empty() && token[0] == L'$';
        const size_t digits = token.find_first_of(L"0123456789");
        // In "$B$4" the first digit is at index 3 and the "$" at index 2 marks the row as
        // absolute. The digits > 0 test guards the look back for tokens that begin with a digit.
        const bool absRow = digits != std::wstring::npos && digits > 0 && token[digits - 1] == L'$';
        const bool reference = !call && token.find(L'!') == std::wstring::npos && ParseCellReference(token, row, column);
        // The second half of a range counts only when the token just before the colon was a
        // reference too, which rangeAt records.
        const bool last = reference && rangeAt != std::wstring::npos && i > 0 && formula[i - 1] == L':';
        const bool first = reference && !last && j < formula.size() && formula[j] == L':';
        const int place = first ? 1 : last ? 2 : 0;
        const size_t at = out.size();
        if (reference && map(row, column, absRow, absColumn, place)) {
            // The second half also carries the verdict on the whole range. If the map turned C1:D5
            // into first column 3 and last column 2, nothing is left of it.
            if (column == 0 || (last && column < rangeColumn)) {
                // The map took the cell, or the whole range, away.
                if (last)
                    out.erase(rangeAt);
                // For a range, the output was first cut back to where it began, so "C1:"
                // disappears as well and a single #REF! remains.
                out += L"#REF!";
                rangeAt = std::wstring::npos;
                i = j;
                continue;
            }
            // The new position is built without marks and split at its first digit, so that each
            // "$" goes back where it was: "$B4" moved down by 2 gives "B6", then "$B6".
            std::wstring moved = CellReference(row, column, false);
            const size_t split = moved.find_first_of(L"0123456789");
            out += (absColumn ? L"$" : L"") + moved.substr(0, split) + (absRow ? L"$" : L"") + moved.substr(split);
        } else {
            out += token;
        }
        // Remembered for the next token only. Characters between tokens, the colon among them, do
        // not reset it; the next token does.
        if (first) {
            rangeAt = at;
            rangeColumn = column;
        } else {
            rangeAt = std::wstring::npos;
        }
        i = j;
    }
    return out;
}

} // namespace

// Makes a formula follow the cells an insertion moves. Absolute references shift too, because the
// cell they name has moved. The ends of a range are tested one by one, so with two rows inserted
// at row 3, A1:A5 grows to A1:A7 and A5 becomes A7.
std::wstring ShiftFormulaReferences(const std::wstring& formula, bool down, int32_t first, int32_t lo, int32_t hi,
                                    int32_t by)
{
    return WorkbookMapReferences(formula, [&](int32_t& row, int32_t& column, bool, bool, int) {
        if (!WorkbookInStrip(row, column, down, first, lo, hi))
            return false;
        (down ? row : column) += by;
        return true;
    });
}

// Rewrites a formula as if it were copied some rows and columns away: parts marked "$" stay and
// the others move. Two rows down and one column right, =A1+$B$1 becomes =B3+$B$1. Load uses it to
// spread shared formulas.
std::wstring TranslateFormula(const std::wstring& formula, int32_t rows, int32_t columns)
{
    return WorkbookMapReferences(formula, [&](int32_t& row, int32_t& column, bool absRow, bool absColumn, int) {
        const int32_t r = absRow ? row : row + rows, c = absColumn ? column : column + columns;
        if (r < 1 || r > kExcelMaxRows || c < 1 || c > kExcelMaxColumns)
            return false; // off the sheet: Excel shows #REF!; the reference stays as written
        row = r;
        column = c;
        return true;
    });
}

// Makes room at r1..r2 and c1..c2 by pushing cells down or to the right, and takes merged areas,
// formulas and, for whole rows or columns, their formats along. The rectangle is 1-based with both
// ends included. Cells outside the strip stay where they are.
void ExcelSheet::Insert(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool down)
{
    // Both ends count: rows 3 to 4 push the cells by 2.
    const int32_t by = down ? r2 - r1 + 1 : c2 - c1 + 1;
    const int32_t first = down ? r1 : c1;
    // lo and hi bound the strip across the movement: columns when pushing down, rows when pushing
    // right.
    const int32_t lo = down ? c1 : r1, hi = down ? c2 : r2;
    const int32_t limit = down ? kExcelMaxRows : kExcelMaxColumns;
    // The cells that can lie in the strip: from row r1 on (down), or rows lo..hi (right).
    // The strip's cells in order as (row, column): down, found column by column.
    std::vector<std::pair<int32_t, int32_t>> strip;
    if (down) {
        // The index is ordered by column and then row, so each column of the strip is one run.
        // This avoids walking all cells when only a few columns move.
        for (auto it = byColumn.lower_bound({lo, r1}); it != byColumn.end() && it->first <= hi;) {
            // The walk has come to the top of the next column; jump to its first cell at or below
            // r1.
            if (it->second < r1) {
                it = byColumn.lower_bound({it->first, r1});
                continue;
            }
            strip.emplace_back(it->second, it->first);
            ++it;
        }
    } else {
        // The cells are ordered by row, so the scan covers rows lo to hi. Later rows begin at
        // their first column again, which is why each cell is still tested.
        for (auto it = cells.lower_bound({lo, c1}); it != cells.end() && it->first.first <= hi; ++it)
            if (WorkbookInStrip(it->first.first, it->first.second, down, first, lo, hi))
                strip.push_back(it->first);
    }
    // Tested before anything moves, so a refusal here leaves the sheet as it was.
    for (const auto& [row, column] : strip)
        if ((down ? row : column) + by > limit)
            throw PackageError(L"The insertion would push cells off the end of the sheet.");
    // Merged areas: inside the strip they move; one that the strip's edge cuts is refused.
    XmlNode* merges = WorkbookChild(root, "mergeCells");
    if (merges)
        for (XmlNode& m : merges->children) {
            const std::string* ref = m.kind == XmlNode::Kind::Element ? m.Attribute("ref") : nullptr;
            if (!ref)
                continue;
            const std::wstring text = WorkbookWide(*ref);
            const size_t colon = text.find(L':');
            int32_t a = 0, b = 0, c = 0, d = 0;
            // Entries that do not read as a range of two cells are left as they are.
            if (colon == std::wstring::npos || !ParseCellReference(text.substr(0, colon), a, b) ||
                !ParseCellReference(text.substr(colon + 1), c, d))
                continue;
            // With rows inserted at row 3 in columns B to C, the area B4:C5 has both corners in
            // the strip and moves along. B1:C5 has only its last corner there and is refused,
            // since a merged area must stay one rectangle.
            const bool startIn = WorkbookInStrip(a, b, down, first, lo, hi);
            const bool endIn = WorkbookInStrip(c, d, down, first, lo, hi);
            const bool across = down ? (b < lo || d > hi) : (a < lo || c > hi);
            if (!startIn && !endIn && !(down ? (a < first && c >= first) : (b < first && d >= first)))
                continue;
            if (startIn != endIn || across)
                throw PackageError(L"The insertion would cut a merged area.");
            if (down) {
                a += by;
                c += by;
            } else {
                b += by;
                d += by;
            }
            m.SetAttribute("ref", hvn::win::WideToUtf8(CellReference(a, b, false) + L":" + CellReference(c, d, false)));
        }
    // All moving cells are taken out before the first goes back in. Shifted one at a time, a cell
    // could land on one that had not moved yet, and emplace would then drop it.
    std::vector<std::pair<std::pair<int32_t, int32_t>, ExcelCell>> moved;
    for (const auto& at : strip) {
        const auto it = cells.find(at);
        moved.emplace_back(at, std::move(it->second));
        if (!moved.back().second.formula.empty())
            formulaCells.erase(at);
        cells.erase(it);
        byColumn.erase({at.second, at.first});
    }
    for (auto& [at, cell] : moved) {
        const int32_t row = down ? at.first + by : at.first;
        const int32_t column = down ? at.second : at.second + by;
        // A cell that is not marked changed is written as its stored element, so the position
        // inside that element must follow the move.
        cell.node.SetAttribute("r", hvn::win::WideToUtf8(CellReference(row, column, false)));
        if (!cell.formula.empty())
            formulaCells.insert({row, column});
        cells.emplace(std::make_pair(row, column), std::move(cell));
        byColumn.insert({column, row});
    }
    // Only the formulas of the sheet can refer into the strip.
    for (const auto& at : formulaCells) {
        // The index already names the new positions, so formulas that moved themselves are found
        // and rewritten as well.
        ExcelCell& cell = cells.at(at);
        // Only a formula that really differs is marked changed. The others keep their element,
        // including the cached value.
        const std::wstring shifted = ShiftFormulaReferences(cell.formula, down, first, lo, hi, by);
        if (shifted != cell.formula) {
            cell.formula = shifted;
            cell.changed = true;
        }
    }
    // Whole rows carry their row elements (heights, formats), whole columns their records.
    if (lo == 1 && hi == (down ? kExcelMaxColumns : kExcelMaxRows)) {
        // Part of a row or column has no format of its own to move, so this happens only when the
        // strip spans the whole sheet. Row elements pushed off the end are dropped; the limit was
        // already checked for cells.
        if (down) {
            std::map<int32_t, XmlNode> kept;
            for (auto& [r, node] : rows) {
                const int32_t to = r >= first ? r + by : r;
                if (to > kExcelMaxRows)
                    continue;
                // The row element names its own number, which has to agree with its new key.
                node.SetAttribute("r", std::to_string(to));
                kept.emplace(to, std::move(node));
            }
            rows = std::move(kept);
        } else {
            // Column records hold no position, only the map key does, so changing the key is
            // enough.
            std::map<int32_t, XmlNode> kept;
            for (auto& [c, node] : columns)
                if (const int32_t to = c >= first ? c + by : c; to <= kExcelMaxColumns)
                    kept.emplace(to, std::move(node));
            columns = std::move(kept);
        }
    }
    changed = true;
}

namespace {

// Falls back when the attribute is missing, does not read or is not finite, so callers get a
// usable number even from odd input.
double WorkbookNumberAttribute(const XmlNode& node, const char* key, double fallback)
{
    const std::string* text = node.Attribute(key);
    double value = fallback;
    if (text && std::from_chars(text->data(), text->data() + text->size(), value).ec == std::errc() &&
        std::isfinite(value))
        return value;
    return fallback;
}

// The shortest digits that read back as the same width, with a dot in every locale; 32 characters
// hold the longest such text of a double.
std::string WorkbookWidthText(double width)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, width);
    return std::string(buffer, r.ptr);
}

// Excel's standard column width when a sheet names none.
constexpr double kWorkbookStandardWidth = 8.43;
// Excel's widest column, in characters.
constexpr double kWorkbookMaxWidth = 255;

} // namespace

// Looks in three places, nearest first: the column's own record, the sheet's default width and the
// built-in standard. A record without a width, for example one that holds only a style, also falls
// through to the default.
double ExcelSheet::ColumnWidth(int32_t column) const
{
    double standard = kWorkbookStandardWidth;
    if (const XmlNode* format = WorkbookChild(root, "sheetFormatPr"))
        standard = WorkbookNumberAttribute(*format, "defaultColWidth", standard);
    const auto it = columns.find(column);
    return it == columns.end() ? standard : WorkbookNumberAttribute(it->second, "width", standard);
}

void ExcelSheet::SetColumnWidth(int32_t column, double width, bool bestFit)
{
    // Written as a negated test so that a NaN width is refused too.
    if (!(width >= 0 && width <= kWorkbookMaxWidth))
        throw PackageError(L"A column is between 0 and 255 characters wide.");
    // The lookup adds an empty record for a new column; the empty name is how a fresh record is
    // told from a loaded one, whose other attributes are kept.
    XmlNode& record = columns[column];
    if (record.name.empty()) {
        const std::string prefix = WorkbookPrefix(root.name);
        record = XmlNode::Element(prefix + "col");
    }
    record.SetAttribute("width", WorkbookWidthText(width));
    // Marks the width as set on purpose rather than as the default.
    record.SetAttribute("customWidth", "1");
    if (bestFit)
        record.SetAttribute("bestFit", "1");
    else
        record.RemoveAttribute("bestFit");
    changed = true;
}

// Sets each column from its longest line within rows r1 to r2, counted in characters and not
// measured with a font. The text "ab\nabcd" has lines of 2 and 4, so the column becomes 4.71 wide.
void ExcelSheet::AutoFitColumns(int32_t c1, int32_t c2, int32_t r1, int32_t r2)
{
    std::map<int32_t, size_t> longest;
    for (const auto& [at, cell] : cells) {
        if (at.first < r1 || at.first > r2 || at.second < c1 || at.second > c2)
            continue;
        const std::wstring text = DisplayText(at.first, at.second);
        size_t line = 0, start = 0;
        // Runs one step past the end so that the last line, which no line break closes, is
        // measured as well.
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == L'\n') {
                line = std::max(line, i - start);
                start = i + 1;
            }
        if (line > 0)
            longest[at.second] = std::max(longest[at.second], line);
    }
    for (int32_t c = c1; c <= c2; ++c) {
        const auto it = longest.find(c);
        if (it != longest.end()) {
            // A character's width plus the cell's margins on both sides.
            SetColumnWidth(c, std::min(kWorkbookMaxWidth, double(it->second) + 0.71), true);
        } else if (columns.count(c)) {
            // With no text in those rows the column returns to the default width; the record
            // itself stays because it may hold other attributes, such as a style.
            XmlNode& record = columns[c];
            record.RemoveAttribute("width");
            record.RemoveAttribute("customWidth");
            record.RemoveAttribute("bestFit");
            changed = true;
        }
    }
}

// Takes columns c1 to c2 out, both included, and closes the gap to the left. Merged areas, cells,
// both indexes, formulas and column records are all renumbered by the same rule: before c1 nothing
// changes, after c2 the column drops by `by`.
void ExcelSheet::DeleteColumns(int32_t c1, int32_t c2)
{
    const int32_t by = c2 - c1 + 1;
    if (XmlNode* merges = WorkbookChild(root, "mergeCells")) {
        std::vector<XmlNode> kept;
        for (XmlNode& m : merges->children) {
            const std::string* ref = m.kind == XmlNode::Kind::Element ? m.Attribute("ref") : nullptr;
            const std::wstring text = ref ? WorkbookWide(*ref) : std::wstring();
            const size_t colon = text.find(L':');
            int32_t a = 0, b = 0, c = 0, d = 0;
            if (!ref || colon == std::wstring::npos || !ParseCellReference(text.substr(0, colon), a, b) ||
                !ParseCellReference(text.substr(colon + 1), c, d)) {
                kept.push_back(std::move(m));
                continue;
            }
            // With C to D deleted, the merged area C1:D2 goes, B1:C1 would be cut and is refused,
            // and E1:F1 becomes C1:D1.
            if (b >= c1 && d <= c2)
                continue; // wholly deleted
            if ((b < c1 && d >= c1) || (b <= c2 && d > c2))
                throw PackageError(L"The deletion would cut a merged area.");
            if (b > c2) {
                b -= by;
                d -= by;
                m.SetAttribute("ref", hvn::win::WideToUtf8(CellReference(a, b, false) + L":" + CellReference(c, d, false)));
            }
            kept.push_back(std::move(m));
        }
        merges->children = std::move(kept);
    }
    // Map keys cannot change in place, so the cells move into a new map, and the indexes are
    // filled afresh to match it.
    std::map<std::pair<int32_t, int32_t>, ExcelCell> moved;
    formulaCells.clear();
    for (auto& [at, cell] : cells) {
        if (at.second >= c1 && at.second <= c2)
            continue;
        const std::pair<int32_t, int32_t> to{at.first, at.second > c2 ? at.second - by : at.second};
        if (to != at) {
            // The element's own reference and the key have to agree, as in Insert. Marking the
            // cell changed also has it written anew.
            cell.node.SetAttribute("r", hvn::win::WideToUtf8(CellReference(to.first, to.second, false)));
            cell.changed = true;
        }
        // The position after the move is recorded, since the formula pass below looks cells up in
        // the new map.
        if (!cell.formula.empty())
            formulaCells.insert(to);
        moved.emplace(to, std::move(cell));
    }
    cells = std::move(moved);
    byColumn.clear();
    for (const auto& [at, cell] : cells)
        byColumn.emplace(at.second, at.first);
    for (const auto& at : formulaCells) {
        // Runs after the new map is in place; at() relies on each entry of the formula index
        // having its cell there.
        ExcelCell& cell = cells.at(at);
        // As Excel does: a range loses the deleted columns and keeps the rest; a cell of its
        // own, or a range wholly inside the deleted columns, is gone.
        const std::wstring mapped =
            WorkbookMapReferences(cell.formula, [&](int32_t&, int32_t& column, bool, bool, int place) {
                if (column < c1)
                    return false;
                // With C to D deleted: F7 becomes D7, D7 becomes #REF!, A1:D5 shrinks to A1:B5 and
                // C1:F5 to C1:D5. For C1:D5 the first end maps to 3 and the last to 2, which
                // WorkbookMapReferences takes as a range that is gone.
                if (column > c2)
                    column -= by;
                else
                    column = place == 1 ? c1 : place == 2 ? c1 - 1 : 0;
                return true;
            });
        if (mapped != cell.formula) {
            cell.formula = mapped;
            cell.changed = true;
        }
    }
    std::map<int32_t, XmlNode> kept;
    for (auto& [c, node] : columns)
        if (c < c1 || c > c2)
            kept.emplace(c > c2 ? c - by : c, std::move(node));
    columns = std::move(kept);
    changed = true;
}

// Returns the cell's style index as the file writes it, or null when there is no cell or no style.
// The text belongs to the cell's element, so it is good only while that element is unchanged.
const std::string* ExcelSheet::Style(int32_t row, int32_t column) const
{
    const ExcelCell* cell = Find(row, column);
    return cell ? cell->node.Attribute("s") : nullptr;
}

// Sets the style index, or removes it when `style` is null. Value and formula stay.
void ExcelSheet::SetStyle(int32_t row, int32_t column, const std::string* style)
{
    const auto it = cells.find({row, column});
    // Clearing the style of an empty position must not create a cell there.
    if (it == cells.end() && !style)
        return;
    // A cell made only to hold a style still goes into the column index, or Insert would leave it
    // behind when pushing down.
    if (it == cells.end())
        byColumn.insert({column, row});
    ExcelCell& cell = it == cells.end() ? cells[{row, column}] : it->second;
    if (style)
        cell.node.SetAttribute("s", *style);
    else
        cell.node.RemoveAttribute("s");
    cell.changed = true;
    changed = true;
}

// Reads "$A:$C" as columns 1 to 3, or "$5:$5" as row 5; the marks are optional and a single side
// stands for both. An empty text means no titles and is valid, with both results 0. Ends in the
// wrong order are swapped, so "$3:$1" gives 1 to 3.
bool ParsePrintTitles(const std::wstring& text, bool columns, int32_t& first, int32_t& last)
{
    first = last = 0;
    if (text.empty())
        return true;
    auto part = [columns](std::wstring side, int32_t& value) {
        if (!side.empty() && side[0] == L'$')
            side.erase(0, 1);
        // Seven characters are few enough that the sum below cannot overflow 64 bits, even with
        // letters.
        if (side.empty() || side.size() > 7)
            return false;
        int64_t v = 0;
        for (wchar_t c : side) {
            if (columns) {
                const wchar_t u = (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
                if (u < L'A' || u > L'Z')
                    return false;
                // Letters count in base 26 from A = 1, so "AB" is 1 * 26 + 2 = 28.
                v = v * 26 + (u - L'A' + 1);
            } else {
                if (c < L'0' || c > L'9')
                    return false;
                v = v * 10 + (c - L'0');
            }
        }
        if (v < 1 || v > (columns ? kExcelMaxColumns : kExcelMaxRows))
            return false;
        value = int32_t(v);
        return true;
    };
    const size_t colon = text.find(L':');
    if (!part(text.substr(0, colon), first))
        return false;
    last = first;
    if (colon != std::wstring::npos && !part(text.substr(colon + 1), last))
        return false;
    if (last < first)
        std::swap(first, last);
    return true;
}

// Finds where a jump downwards from a cell ends. With rows 2 to 4 and row 9 filled, row 2 leads to
// 4 and row 4 to 9, and from row 9 it goes to the last row. Cells with only a style count as
// empty.
int32_t ExcelSheet::EndDown(int32_t row, int32_t column) const
{
    auto filled = [&](int32_t r) {
        const ExcelCell* c = Find(r, column);
        return c && (c->kind != ExcelCell::Kind::Empty || !c->formula.empty());
    };
    if (row >= kExcelMaxRows)
        return kExcelMaxRows;
    // The jump stays inside a block only when the cell below is filled too; from the last cell of
    // a block it goes on to the next one.
    if (filled(row) && filled(row + 1)) {
        int32_t r = row + 1;
        while (r < kExcelMaxRows && filled(r + 1))
            ++r;
        return r;
    }
    // The next filled cell below, or the last row.
    for (auto it = cells.upper_bound({row, column}); it != cells.end(); ++it)
        if (it->first.second == column && it->first.first > row && filled(it->first.first))
            return it->first.first;
    return kExcelMaxRows;
}

// Reads "A1", "$AB$12" and the like in either letter case into 1-based numbers, here row 12 and
// column 28. The whole text must be a reference, and row and column are set only on success, so
// callers can preset a fallback.
bool ParseCellReference(const std::wstring& text, int32_t& row, int32_t& column)
{
    size_t i = 0;
    if (i < text.size() && text[i] == L'$')
        ++i;
    int64_t c = 0;
    size_t letters = 0;
    for (; i < text.size(); ++i, ++letters) {
        wchar_t ch = text[i];
        if (ch >= L'a' && ch <= L'z')
            ch = wchar_t(ch - L'a' + L'A');
        if (ch < L'A' || ch > L'Z')
            break;
        c = c * 26 + (ch - L'A' + 1);
        // Tested on each letter, so a long word is refused early and the sum cannot overflow.
        if (c > kExcelMaxColumns)
            return false;
    }
    if (letters == 0)
        return false;
    if (i < text.size() && text[i] == L'$')
        ++i;
    int64_t r = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        // Anything after the digits makes the whole text no reference; "A1B" fails here.
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        r = r * 10 + (text[i] - L'0');
        if (r > kExcelMaxRows)
            return false;
    }
    if (digits == 0 || r < 1)
        return false;
    row = int32_t(r);
    column = int32_t(c);
    return true;
}

// The inverse of ParseCellReference for valid positions. With `absolute` both parts get a "$".
std::wstring CellReference(int32_t row, int32_t column, bool absolute)
{
    std::wstring letters;
    // There is no zero digit, hence the c - 1: column 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1,
    // "A", so "AB". Column 26 gives "Z" and then 0, which ends the loop.
    for (int32_t c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), wchar_t(L'A' + (c - 1) % 26));
    const std::wstring mark = absolute ? L"$" : L"";
    return mark + letters + mark + std::to_wstring(row);
}

// The shortest text that reads back as the same double, in every locale with a dot: 0.1 stays
// "0.1". Very large numbers come out with an exponent, such as "1e+30".
std::wstring NumberText(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return WorkbookWide(std::string(buffer, r.ptr));
}

// Loads the file but does not remember its path, so Save refuses until SaveAs gives the workbook a
// name and the template is not overwritten by accident.
std::unique_ptr<ExcelWorkbook> ExcelWorkbook::FromTemplate(const std::wstring& path)
{
    auto book = std::make_unique<ExcelWorkbook>();
    book->m_package = OoxmlPackage::Read(path);
    book->Load();
    return book;
}

// Like FromTemplate, but bound to the file: Save writes back to this path unless the workbook is
// read-only.
std::unique_ptr<ExcelWorkbook> ExcelWorkbook::Open(const std::wstring& path, bool readOnly)
{
    std::unique_ptr<ExcelWorkbook> book = FromTemplate(path);
    book->m_path = path;
    book->m_readOnly = readOnly;
    return book;
}

// Builds the smallest package that Load accepts, a workbook with one empty sheet, and then loads
// it like a file, so new and opened workbooks share one path. It has no file name yet.
std::unique_ptr<ExcelWorkbook> ExcelWorkbook::Blank()
{
    auto book = std::make_unique<ExcelWorkbook>();
    OoxmlPackage& p = book->m_package;
    // The parts refer to one another by name: the root relationships lead to the workbook, and
    // rId1 there leads to the sheet. A renamed part has to change in the content types and in the
    // relationships as well.
    p.SetPart("[Content_Types].xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                  std::string(kWorkbookMainType) +
                  "\"/>"
                  "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                  "</Types>");
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/></Relationships>");
    p.SetPart("xl/workbook.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    p.SetPart("xl/_rels/workbook.xml.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet1.xml\"/></Relationships>");
    p.SetPart("xl/worksheets/sheet1.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<sheetData/></worksheet>");
    book->Load();
    return book;
}

namespace {

// A whole field in the C locale; numbers with a leading "+" or spaces stay texts, as do
// infinities and other words from_chars would take.
bool TabFieldNumber(const std::wstring& field, double& value)
{
    // No plain number needs more than 64 characters; longer fields stay texts.
    if (field.empty() || field.size() > 64)
        return false;
    std::string narrow;
    for (wchar_t ch : field) {
        // Only these characters pass, which also makes the narrowing to char below lossless.
        if (!((ch >= L'0' && ch <= L'9') || ch == L'.' || ch == L'-' || ch == L'e' || ch == L'E'))
            return false;
        narrow.push_back(char(ch));
    }
    const char* end = narrow.data() + narrow.size();
    const auto result = std::from_chars(narrow.data(), end, value);
    // The number must use up the whole field, so "1-2" stays a text. So does "1e999", which is out
    // of range.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

} // namespace

// Splits tab-separated UTF-8 text into the single sheet of a blank workbook. A small state machine
// walks the characters, with `quoted` for inside quotes and `wasQuoted` for a field that began
// with one.
std::unique_ptr<ExcelWorkbook> ExcelWorkbook::FromTabText(const std::wstring& path, bool readOnly)
{
    // Binary mode keeps line ends as they are in the file; the loop below handles all three forms.
    std::ifstream in(std::filesystem::path(hvn::win::WideToUtf8(FileSystemPath(path))), std::ios::binary);
    if (!in)
        throw PackageError(L"The file " + path + L" cannot be read.");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw PackageError(L"The file " + path + L" cannot be read.");
    const std::wstring text = hvn::win::Utf8ToWide(bytes);

    std::unique_ptr<ExcelWorkbook> book = Blank();
    ExcelSheet& sheet = book->m_sheets.front();
    int32_t row = 1, column = 1;
    std::wstring field;
    bool quoted = false, wasQuoted = false;
    // Ends the current field and resets the state for the next one. Empty fields make no cell, but
    // the caller still advances the position.
    auto put = [&] {
        if (row > kExcelMaxRows || column > kExcelMaxColumns)
            throw PackageError(L"The text of " + path + L" does not fit on one worksheet.");
        ExcelCell cell;
        double number = 0;
        // Quotes keep a number as text: 007 becomes the number 7, while "007" in quotes stays the
        // text 007.
        if (!wasQuoted && TabFieldNumber(field, number)) {
            cell.kind = ExcelCell::Kind::Number;
            cell.number = number;
        } else if (!field.empty()) {
            cell.kind = ExcelCell::Kind::Text;
            cell.text = field;
        }
        if (cell.kind != ExcelCell::Kind::Empty)
            sheet.SetValue(row, column, std::move(cell));
        field.clear();
        wasQuoted = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (quoted) {
            // Two quotes inside a quoted field stand for one; the second is skipped so that it
            // does not close the field.
            if (ch == L'"' && i + 1 < text.size() && text[i + 1] == L'"') {
                field.push_back(L'"');
                ++i;
            } else if (ch == L'"') {
                quoted = false;
            } else {
                // Tabs and line breaks inside quotes belong to the field.
                field.push_back(ch);
            }
        } else if (ch == L'"' && field.empty() && !wasQuoted) {
            // A quote opens a quoted field only at its very start, so ab"c keeps its quote as an
            // ordinary character.
            quoted = wasQuoted = true;
        } else if (ch == L'\t') {
            put();
            ++column;
        } else if (ch == L'\r' || ch == L'\n') {
            // A carriage return with a line feed is one line end; counted twice it would leave an
            // empty row after each line.
            if (ch == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            put();
            ++row;
            column = 1;
        } else {
            field.push_back(ch);
        }
    }
    // The last line may have no line end. After a final one there is nothing left to store.
    if (!field.empty() || wasQuoted)
        put();
    book->m_path = path;
    book->m_readOnly = readOnly;
    return book;
}

// Takes the package apart into m_sheets. The shared texts come first, because reading a cell
// replaces its index with the text. Broken structure throws a PackageError instead of being
// repaired.
void ExcelWorkbook::Load()
{
    const std::string main = WorkbookMainPart(m_package);
    const XmlNode workbook = ParseXml(m_package.Part(main), main);
    const std::map<std::string, WorkbookRelationship> rels = WorkbookRelationships(m_package, main);
    // The shared text table is found by its relationship type, not by a fixed part name.
    for (const auto& [id, r] : rels)
        if (WorkbookEndsWith(r.type, "/sharedStrings") && m_package.Has(r.target)) {
            const XmlNode sst = ParseXml(m_package.Part(r.target), r.target);
            for (const XmlNode& si : sst.children)
                if (si.kind == XmlNode::Kind::Element && WorkbookLocal(si.name) == "si") {
                    // Phonetic runs are not part of the text.
                    std::string text;
                    // A text is either one "t" or several formatted runs, "r". Runs "Tot" and "al"
                    // join to "Total". The run formats are not kept in the cell's text.
                    for (const XmlNode& part : si.children)
                        if (part.kind == XmlNode::Kind::Element &&
                            (WorkbookLocal(part.name) == "t" || WorkbookLocal(part.name) == "r"))
                            text += part.InnerText();
                    // Every "si" adds one entry, even an empty one, since cells refer to the texts
                    // by their position in the list.
                    m_sharedStrings.push_back(WorkbookWide(text));
                }
        }
    if (const XmlNode* views = WorkbookChild(workbook, "bookViews"))
        if (const XmlNode* view = WorkbookChild(*views, "workbookView"))
            if (const std::string* tab = view->Attribute("activeTab"))
                std::from_chars(tab->data(), tab->data() + tab->size(), m_active);
    const XmlNode* sheets = WorkbookChild(workbook, "sheets");
    if (!sheets)
        throw PackageError(L"The workbook lists no sheets.");
    for (const XmlNode& s : sheets->children) {
        if (s.kind != XmlNode::Kind::Element || WorkbookLocal(s.name) != "sheet")
            continue;
        const std::string* name = s.Attribute("name");
        const std::string* id = s.Attribute("r:id");
        // The relationships namespace may have another prefix than "r", so any prefixed attribute
        // with the local name "id" is accepted.
        if (!id)
            for (const auto& a : s.attributes)
                if (WorkbookLocal(a.first) == "id" && a.first != "id")
                    id = &a.second;
        const auto rel = id ? rels.find(*id) : rels.end();
        if (!name || rel == rels.end() || !m_package.Has(rel->second.target))
            throw PackageError(L"A sheet of the workbook names no part the package holds.");
        ExcelSheet sheet;
        sheet.name = WorkbookWide(*name);
        sheet.part = rel->second.target;
        if (!WorkbookEndsWith(rel->second.type, "/worksheet")) {
            // It still takes its place in the list, because the active tab and the print titles
            // count sheets by position.
            m_sheets.push_back(std::move(sheet)); // a chart sheet or the like: no cells
            continue;
        }
        sheet.root = ParseXml(m_package.Part(sheet.part), sheet.part);
        // One record per column, so that whole-column inserts and deletes can move them; the
        // element is written anew from them.
        for (auto it = sheet.root.children.begin(); it != sheet.root.children.end(); ++it) {
            if (it->kind != XmlNode::Kind::Element || WorkbookLocal(it->name) != "cols")
                continue;
            for (const XmlNode& col : it->children) {
                if (col.kind != XmlNode::Kind::Element || WorkbookLocal(col.name) != "col")
                    continue;
                const double lo = WorkbookNumberAttribute(col, "min", 0), hi = WorkbookNumberAttribute(col, "max", 0);
                // The negated test also covers missing attributes, which read as 0. It bounds the
                // loop below as well.
                if (!(lo >= 1 && hi >= lo && hi <= kExcelMaxColumns))
                    throw PackageError(L"A sheet's column record names columns beyond the sheet.");
                XmlNode record = col;
                record.RemoveAttribute("min");
                record.RemoveAttribute("max");
                for (int32_t c = int32_t(lo); c <= int32_t(hi); ++c)
                    sheet.columns[c] = record;
            }
            // Erasing makes the iterator invalid, so the loop has to end here.
            sheet.root.children.erase(it);
            break;
        }
        struct SharedFormula {
            std::wstring formula;
            int32_t row, column;
        };
        // Declared per sheet, since the group numbers start over in each sheet.
        std::map<std::string, SharedFormula> shared; // by group
        if (XmlNode* data = WorkbookChild(sheet.root, "sheetData")) {
            int32_t lastRow = 0;
            for (XmlNode& row : data->children) {
                if (row.kind != XmlNode::Kind::Element || WorkbookLocal(row.name) != "row")
                    continue;
                // A row without a number follows the previous one. A number that does not read is
                // set to 0 to fail the range check below.
                int32_t r = lastRow + 1;
                if (const std::string* ra = row.Attribute("r"))
                    if (std::from_chars(ra->data(), ra->data() + ra->size(), r).ec != std::errc())
                        r = 0;
                // Strictly rising rows also guarantee that no two rows share a key in the maps.
                if (r < 1 || r > kExcelMaxRows || r <= lastRow)
                    throw PackageError(L"A sheet holds rows out of order or beyond the sheet's rows.");
                lastRow = r;
                int32_t lastColumn = 0;
                for (XmlNode& c : row.children) {
                    if (c.kind != XmlNode::Kind::Element || WorkbookLocal(c.name) != "c")
                        continue;
                    // A cell without a reference sits right after the previous one. One with a
                    // reference must name the row it stands in.
                    int32_t cr = r, cc = lastColumn + 1;
                    if (const std::string* ref = c.Attribute("r"))
                        if (!ParseCellReference(WorkbookWide(*ref), cr, cc) || cr != r)
                            throw PackageError(L"A cell of a sheet has a reference that does not read.");
                    if (cc <= lastColumn || cc > kExcelMaxColumns)
                        throw PackageError(L"A sheet holds cells out of order.");
                    lastColumn = cc;
                    ExcelCell cell;
                    WorkbookReadCell(c, m_sharedStrings, cell);
                    // Shared formulas become each cell's own, so that inserts can move any of
                    // them; those cells are written anew.
                    if (const XmlNode* f = WorkbookChild(c, "f")) {
                        const std::string* type = f->Attribute("t");
                        const std::string* group = f->Attribute("si");
                        if (type && *type == "shared" && group) {
                            // The first cell of a group holds the text and the later ones are
                            // empty. If C2 holds =A2*2, the member in C4 is two rows down and gets
                            // =A4*2.
                            if (!cell.formula.empty()) {
                                shared[*group] = {cell.formula, r, cc};
                            } else {
                                const auto master = shared.find(*group);
                                if (master == shared.end())
                                    throw PackageError(L"A cell shares a formula that no cell before it holds.");
                                cell.formula = TranslateFormula(master->second.formula, r - master->second.row,
                                                                cc - master->second.column);
                            }
                            // The stored element still says "shared", so it must not be written
                            // back; with the cell marked changed, its own formula is written
                            // instead.
                            cell.changed = true;
                            sheet.changed = true;
                        }
                    }
                    // Done last, because `f` and its attributes point into this element. It is
                    // kept whole, as unchanged cells are written from it.
                    cell.node = std::move(c);
                    if (!cell.formula.empty())
                        sheet.formulaCells.insert({r, cc});
                    if (sheet.cells.emplace(std::make_pair(r, cc), std::move(cell)).second)
                        sheet.byColumn.insert({cc, r});
                }
                // Row elements keep their attributes, such as the height, and give up their cells;
                // WritePackage puts the cells back.
                row.children.clear();
                sheet.rows.emplace(r, std::move(row));
            }
            data->children.clear();
        }
        m_sheets.push_back(std::move(sheet));
    }
    if (m_sheets.empty())
        throw PackageError(L"The workbook has no sheet.");
    // Also covers a negative or oversized tab number from the file, so the index can be used
    // without another check.
    if (m_active < 0 || size_t(m_active) >= m_sheets.size())
        m_active = 0;
}

namespace {

// The index of the first child that is one of `names`, else the end.
size_t WorkbookFirstOf(const XmlNode& node, std::initializer_list<const char*> names)
{
    // The earliest child in the document wins, whatever the order of `names`. Callers list the
    // elements that must follow the new one and insert at this index.
    for (size_t i = 0; i < node.children.size(); ++i)
        if (node.children[i].kind == XmlNode::Kind::Element)
            for (const char* name : names)
                if (WorkbookLocal(node.children[i].name) == name)
                    return i;
    return node.children.size();
}

// <cols> right before the cell data, neighbouring columns with the same record joined.
void WorkbookWriteColumns(XmlNode& root, const ExcelSheet& sheet)
{
    if (sheet.columns.empty())
        return;
    const std::string prefix = WorkbookPrefix(root.name);
    XmlNode cols = XmlNode::Element(prefix + "cols");
    auto same = [](const XmlNode& a, const XmlNode& b) { return a.attributes == b.attributes; };
    for (auto it = sheet.columns.begin(); it != sheet.columns.end();) {
        auto end = std::next(it);
        int32_t last = it->first;
        // Joining needs both neighbouring columns and equal attributes. Columns 2, 3 and 4 alike
        // give one record with min 2 and max 4, and a gap or a different width starts a new one.
        while (end != sheet.columns.end() && end->first == last + 1 && same(end->second, it->second)) {
            last = end->first;
            ++end;
        }
        // A record without attributes says nothing: the column is the sheet's default.
        if (!it->second.attributes.empty()) {
            XmlNode col = XmlNode::Element(prefix + "col");
            col.SetAttribute("min", std::to_string(it->first));
            col.SetAttribute("max", std::to_string(last));
            for (const auto& [key, value] : it->second.attributes)
                col.SetAttribute(key, value);
            // Excel needs a width on every record.
            if (!col.Attribute("width"))
                col.SetAttribute("width", WorkbookWidthText(sheet.ColumnWidth(it->first)));
            cols.children.push_back(std::move(col));
        }
        it = end;
    }
    if (cols.children.empty())
        return;
    // The schema fixes the order of a sheet's elements, and the columns come before the cell data.
    const size_t at = WorkbookFirstOf(root, {"sheetData"});
    root.children.insert(root.children.begin() + std::ptrdiff_t(at), std::move(cols));
}

// The first window's frozen pane, in the first sheet view (made when missing).
void WorkbookWritePanes(XmlNode& root, const ExcelSheet& sheet)
{
    const std::string prefix = WorkbookPrefix(root.name);
    XmlNode* views = WorkbookChild(root, "sheetViews");
    if (!views) {
        const size_t at = WorkbookFirstOf(root, {"sheetFormatPr", "cols", "sheetData"});
        root.children.insert(root.children.begin() + std::ptrdiff_t(at), XmlNode::Element(prefix + "sheetViews"));
        // Taken only after the insertion, which may move the children in memory.
        views = &root.children[at];
    }
    XmlNode* view = WorkbookChild(*views, "sheetView");
    if (!view) {
        XmlNode made = XmlNode::Element(prefix + "sheetView");
        // Each view must name a workbook window; 0 is the first.
        made.SetAttribute("workbookViewId", "0");
        views->children.insert(views->children.begin(), std::move(made));
        view = &views->children.front();
    }
    // The old pane and the selections that named its panes go; Excel selects anew.
    std::vector<XmlNode> kept;
    for (XmlNode& child : view->children)
        if (child.kind != XmlNode::Kind::Element ||
            (WorkbookLocal(child.name) != "pane" && WorkbookLocal(child.name) != "selection"))
            kept.push_back(std::move(child));
    view->children = std::move(kept);
    // Nothing is frozen, so removing the old pane was all there was to do.
    if (sheet.frozenColumns <= 0 && sheet.frozenRows <= 0)
        return;
    XmlNode pane = XmlNode::Element(prefix + "pane");
    if (sheet.frozenColumns > 0)
        pane.SetAttribute("xSplit", std::to_string(sheet.frozenColumns));
    if (sheet.frozenRows > 0)
        pane.SetAttribute("ySplit", std::to_string(sheet.frozenRows));
    // The first cell shown in the part that scrolls.
    pane.SetAttribute("topLeftCell", hvn::win::WideToUtf8(CellReference(sheet.topLeft.first, sheet.topLeft.second, false)));
    // The pane that scrolls is the active one: with rows and columns frozen it is the bottom
    // right, with only columns the top right and with only rows the bottom left.
    pane.SetAttribute("activePane", sheet.frozenColumns > 0 && sheet.frozenRows > 0 ? "bottomRight"
                                    : sheet.frozenColumns > 0                        ? "topRight"
                                                                                     : "bottomLeft");
    pane.SetAttribute("state", "frozen");
    // The pane has to be the first child of the view.
    view->children.insert(view->children.begin(), std::move(pane));
}

// The sheet's "_xlnm.Print_Titles" name: its columns and rows, each as a whole range.
void WorkbookWritePrintTitles(XmlNode& workbook, const ExcelSheet& sheet, size_t index)
{
    const std::string prefix = WorkbookPrefix(workbook.name);
    const std::string id = std::to_string(index);
    XmlNode* names = WorkbookChild(workbook, "definedNames");
    // Drops this sheet's old entry, so that setting titles again does not leave two. Other names,
    // and the titles of other sheets, stay.
    if (names) {
        std::vector<XmlNode> kept;
        for (XmlNode& n : names->children) {
            const std::string *name = n.Attribute("name"), *local = n.Attribute("localSheetId");
            if (!(n.kind == XmlNode::Kind::Element && name && *name == "_xlnm.Print_Titles" && local && *local == id))
                kept.push_back(std::move(n));
        }
        names->children = std::move(kept);
    }
    // Sheet names are put in apostrophes with inner ones doubled, so Year's becomes 'Year''s'! and
    // names with spaces work too.
    std::wstring quoted = L"'";
    for (wchar_t c : sheet.name)
        quoted += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
    quoted += L"'!";
    std::wstring value;
    for (const std::wstring* part : {&sheet.printTitleColumns, &sheet.printTitleRows}) {
        int32_t first = 0, last = 0;
        // A setting that is empty or does not read adds nothing; the other one is still written.
        if (part->empty() || !ParsePrintTitles(*part, part == &sheet.printTitleColumns, first, last))
            continue;
        const bool columns = part == &sheet.printTitleColumns;
        auto side = [columns](int32_t v) {
            if (!columns)
                return L"$" + std::to_wstring(v);
            const std::wstring cell = CellReference(1, v, false);
            // CellReference gives "AB1" for column 28 in row 1; cutting the last character leaves
            // the letters, so the side reads "$AB".
            return L"$" + cell.substr(0, cell.size() - 1);
        };
        // Columns A to B and rows 1 to 2 of a sheet named Data give 'Data'!$A:$B,'Data'!$1:$2.
        value += (value.empty() ? L"" : L",") + quoted + side(first) + L":" + side(last);
    }
    if (value.empty()) {
        // An emptied list is removed altogether. The pointer difference is its index among the
        // children.
        if (names && names->children.empty())
            workbook.children.erase(workbook.children.begin() + (names - workbook.children.data()));
        return;
    }
    if (!names) {
        // These elements come after the defined names in the schema order; without any of them the
        // list goes at the end.
        size_t at = WorkbookFirstOf(workbook, {"calcPr", "oleSize", "customWorkbookViews", "pivotCaches",
                                               "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr",
                                               "webPublishObjects", "extLst"});
        workbook.children.insert(workbook.children.begin() + std::ptrdiff_t(at), XmlNode::Element(prefix + "definedNames"));
        names = &workbook.children[at];
    }
    XmlNode name = XmlNode::Element(prefix + "definedName");
    name.SetAttribute("name", "_xlnm.Print_Titles");
    name.SetAttribute("localSheetId", id);
    name.children.push_back(XmlNode::TextNode(hvn::win::WideToUtf8(value)));
    names->children.push_back(std::move(name));
}

} // namespace

// Needs a path from Open, FromTabText or an earlier SaveAs, and a workbook that is not read-only.
void ExcelWorkbook::Save()
{
    if (m_path.empty())
        throw PackageError(L"The workbook has no file name yet; save it under a name first.");
    if (m_readOnly)
        throw PackageError(L"The workbook " + m_path + L" was opened read-only.");
    WritePackage(m_path);
}

// Writes the active sheet as tab-separated text, or the whole workbook as a package. The text form
// is only an export: the workbook keeps its path and its read-only state.
void ExcelWorkbook::SaveAs(const std::wstring& path, int32_t format)
{
    if (path.empty())
        throw PackageError(L"The workbook cannot be saved without a file name.");
    if (format == kExcelFormatText) {
        const ExcelSheet& sheet = m_sheets[size_t(m_active)];
        std::wstring text;
        int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        // Rows and columns start at 1, not at the used range, so positions survive: if the first
        // value is in B3, two lines of empty fields come before it. An empty sheet gives an empty
        // file.
        if (sheet.UsedRange(r1, c1, r2, c2))
            for (int32_t r = 1; r <= r2; ++r) {
                for (int32_t c = 1; c <= c2; ++c)
                    text += (c > 1 ? L"\t" : L"") + WorkbookTsvField(sheet.DisplayText(r, c));
                text += L"\r\n";
            }
        const std::string bytes = hvn::win::WideToUtf8(text);
        std::ofstream out(std::filesystem::path(hvn::win::WideToUtf8(FileSystemPath(path))), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closed before the test, because buffered bytes may fail only when they are flushed.
        out.close();
        if (!out)
            throw PackageError(L"The file " + path + L" cannot be written.");
        return;
    }
    // The number only decides whether saving is allowed; all accepted formats are written as the
    // same kind of package.
    if (format != kExcelFormatNormal && format != kExcelFormatTemplate && format != kExcelFormat9795 &&
        format != kExcelFormatOpenXml && format != kExcelFormatOpenXmlTemplateMacro)
        throw PackageError(L"The file format " + std::to_wstring(format) + L" is not one the workbook can be saved in.");
    WritePackage(path);
    // Set only after the writing succeeded, so a failed save leaves the workbook bound to its old
    // file. From here on Save is allowed, even if the workbook was opened read-only.
    m_path = path;
    m_readOnly = false;
}

// Puts the loaded package together again with the changed parts replaced. It works on a copy, so
// m_package and the sheets stay as they are and the workbook can be edited and saved again.
void ExcelWorkbook::WritePackage(const std::wstring& path)
{
    OoxmlPackage out = m_package;
    const std::string main = WorkbookMainPart(out);
    // A template's content type becomes the workbook's; macros never travel with a report.
    out.SetContentTypeOverride(main, kWorkbookMainType);
    // Names are collected first, because removing parts while walking the list would disturb the
    // loop.
    std::vector<std::string> dropped;
    for (const auto& [name, bytes] : out.Parts())
        if (WorkbookEndsWith(name, "calcChain.xml") || WorkbookEndsWith(name, "vbaProject.bin") ||
            WorkbookEndsWith(name, "vbaData.xml") || WorkbookEndsWith(name, "vbaProject.bin.rels"))
            dropped.push_back(name);
    // Content type and relationship go with the part; a reference to a missing part would make the
    // package faulty.
    for (const std::string& name : dropped) {
        out.RemovePart(name);
        out.RemoveContentTypeOverride(name);
        out.RemoveRelationshipsTo(main, name);
    }
    XmlNode workbook = ParseXml(out.Part(main), main);
    const std::string prefix = WorkbookPrefix(workbook.name);
    // The index written as localSheetId is the sheet's position in the workbook, which Load kept.
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].printTitlesChanged)
            WorkbookWritePrintTitles(workbook, m_sheets[i], i);
    XmlNode* calc = WorkbookChild(workbook, "calcPr");
    if (!calc) {
        // calcPr follows sheets (and the elements after it in the schema order); put it after
        // definedNames when there, else after sheets.
        size_t at = workbook.children.size();
        for (size_t i = 0; i < workbook.children.size(); ++i) {
            const std::string local = WorkbookLocal(workbook.children[i].name);
            if (workbook.children[i].kind == XmlNode::Kind::Element && (local == "sheets" || local == "definedNames"))
                at = i + 1;
        }
        workbook.children.insert(workbook.children.begin() + std::ptrdiff_t(at), XmlNode::Element(prefix + "calcPr"));
        calc = &workbook.children[at];
    }
    // Formulas are written without values, so the reader is told to compute the whole workbook on
    // opening.
    calc->SetAttribute("fullCalcOnLoad", "1");
    out.SetPart(main, WriteXml(workbook));

    for (const ExcelSheet& sheet : m_sheets) {
        // An unchanged sheet keeps the bytes of its original part.
        if (!sheet.changed)
            continue;
        XmlNode root = sheet.root;
        XmlNode* data = WorkbookChild(root, "sheetData");
        if (!data)
            throw PackageError(L"The sheet " + sheet.name + L" has no cell data to write into.");
        const std::string sp = WorkbookPrefix(data->name);
        std::map<int32_t, XmlNode> rows = sheet.rows;
        for (const auto& [at, cell] : sheet.cells) {
            // Cells come sorted by row and then column, so appending them keeps each row in the
            // order the format needs. A row that had no element gets a new one.
            auto it = rows.find(at.first);
            if (it == rows.end()) {
                XmlNode row = XmlNode::Element(sp + "row");
                row.SetAttribute("r", std::to_string(at.first));
                it = rows.emplace(at.first, std::move(row)).first;
            }
            // "spans" is only an optional hint about the columns in use, and it may no longer be
            // true after cells were added or moved.
            it->second.RemoveAttribute("spans");
            // Here the `changed` mark decides: the original element keeps the cached value and
            // details this code does not model, while a changed cell is built anew.
            it->second.children.push_back(cell.changed ? WorkbookWriteCell(sp, at.first, at.second, cell) : cell.node);
        }
        data->children.clear();
        for (auto& [r, row] : rows)
            data->children.push_back(std::move(row));
        WorkbookWriteColumns(root, sheet);
        if (sheet.panesChanged)
            WorkbookWritePanes(root, sheet);
        // Updated only where the sheet has one. The presets make an empty sheet read "A1"; a
        // single cell gives "B2" and more give "B2:D9".
        if (XmlNode* dimension = WorkbookChild(root, "dimension")) {
            int32_t r1 = 1, c1 = 1, r2 = 1, c2 = 1;
            sheet.UsedRange(r1, c1, r2, c2);
            const std::wstring ref = CellReference(r1, c1, false) +
                                     (r1 == r2 && c1 == c2 ? std::wstring() : L":" + CellReference(r2, c2, false));
            dimension->SetAttribute("ref", hvn::win::WideToUtf8(ref));
        }
        out.SetPart(sheet.part, WriteXml(root));
    }
    // The file is written only after all parts were built, so an error above leaves the target
    // untouched.
    out.Write(path);
}

// ---- drawing shapes ------------------------------------------------------------------------

namespace {

// Points are 12700 EMU.
constexpr double kWorkbookEmuPerPoint = 12700;

// Tells the drawn object of an anchor from its other children, such as the position marks: shape,
// picture, chart frame, group or connector.
bool WorkbookIsShape(const std::string& local)
{
    return local == "sp" || local == "pic" || local == "graphicFrame" || local == "grpSp" || local == "cxnSp";
}

// Finds an attribute by its local name, so "r:id" matches whatever its prefix. Namespace
// declarations are skipped, since xmlns:id would match "id" as well.
const std::string* WorkbookAttribute(const XmlNode& node, const char* local)
{
    for (const auto& [key, value] : node.attributes)
        if (WorkbookLocal(key) == local && key.rfind("xmlns", 0) != 0)
            return &value;
    return nullptr;
}

// The shape's non-visual properties (xdr:cNvPr), which hold its name.
XmlNode* WorkbookShapeProperties(XmlNode& shape)
{
    // Each kind of shape names this wrapper differently, nvSpPr or nvPicPr for example, but they
    // share the prefix "nv".
    for (XmlNode& c : shape.children)
        if (c.kind == XmlNode::Kind::Element && WorkbookLocal(c.name).rfind("nv", 0) == 0)
            return WorkbookChild(c, "cNvPr");
    return nullptr;
}

// Converts a length to points: 914400 / 12700 = 72. Missing, unreadable and negative lengths give
// 0.
double WorkbookEmu(const XmlNode* ext, const char* key)
{
    const std::string* text = ext ? ext->Attribute(key) : nullptr;
    int64_t value = 0;
    if (!text || std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc() || value < 0)
        return 0;
    return double(value) / kWorkbookEmuPerPoint;
}

} // namespace

// Follows the sheet's drawing element through its relationship to the drawing part, parses it and
// notes where the shapes are. It starts from the package on each call, so edits stored there are
// seen. A sheet without a drawing gives an empty result.
ExcelWorkbook::Drawing ExcelWorkbook::ReadDrawing(size_t sheet) const
{
    Drawing drawing;
    const ExcelSheet& s = m_sheets.at(sheet);
    const XmlNode* reference = WorkbookChild(s.root, "drawing");
    const std::string* id = reference ? WorkbookAttribute(*reference, "id") : nullptr;
    if (!id)
        return drawing;
    const std::map<std::string, std::string> targets = m_package.Relationships(s.part);
    const auto target = targets.find(*id);
    if (target == targets.end() || !m_package.Has(target->second))
        return drawing;
    drawing.part = target->second;
    drawing.root = ParseXml(m_package.Part(drawing.part), drawing.part);
    for (size_t a = 0; a < drawing.root.children.size(); ++a) {
        const XmlNode& anchor = drawing.root.children[a];
        if (anchor.kind != XmlNode::Kind::Element)
            continue;
        for (size_t k = 0; k < anchor.children.size(); ++k)
            if (anchor.children[k].kind == XmlNode::Kind::Element && WorkbookIsShape(WorkbookLocal(anchor.children[k].name))) {
                // Each anchor counts for one shape at most. Indexes are stored instead of
                // pointers, so they stay right when the Drawing is returned or moved.
                drawing.shapes.emplace_back(a, k);
                break;
            }
    }
    return drawing;
}

// The shape number is 0-based. The reference goes into `drawing`, so that object must outlive it.
XmlNode& ExcelWorkbook::DrawingShape(Drawing& drawing, size_t shape) const
{
    if (shape >= drawing.shapes.size())
        throw PackageError(L"The sheet has no such shape.");
    return drawing.root.children[drawing.shapes[shape].first].children[drawing.shapes[shape].second];
}

size_t ExcelWorkbook::ShapeCount(size_t sheet) const
{
    return ReadDrawing(sheet).shapes.size();
}

std::string ExcelWorkbook::ShapeName(size_t sheet, size_t shape) const
{
    Drawing drawing = ReadDrawing(sheet);
    const XmlNode* properties = WorkbookShapeProperties(DrawingShape(drawing, shape));
    const std::string* name = properties ? properties->Attribute("name") : nullptr;
    return name ? *name : std::string();
}

void ExcelWorkbook::SetShapeName(size_t sheet, size_t shape, const std::string& name)
{
    Drawing drawing = ReadDrawing(sheet);
    XmlNode* properties = WorkbookShapeProperties(DrawingShape(drawing, shape));
    if (!properties)
        throw PackageError(L"The shape has no name to change.");
    // The change is made in the parsed copy, so nothing is kept until the part is stored back
    // below. The sheet needs no changed mark, because a drawing is a part of its own.
    properties->SetAttribute("name", name);
    m_package.SetPart(drawing.part, WriteXml(drawing.root));
}

// Returns width and height in points.
std::pair<double, double> ExcelWorkbook::ShapeSize(size_t sheet, size_t shape) const
{
    Drawing drawing = ReadDrawing(sheet);
    const XmlNode& element = DrawingShape(drawing, shape);
    // The shape's own transform, else the extent its anchor gives.
    for (const char* properties : {"spPr", "grpSpPr", "xfrm"}) {
        const XmlNode* p = WorkbookChild(element, properties);
        // Shapes and groups hold the transform inside their properties, while a chart frame has it
        // as a direct child; then the element found is the transform itself.
        const XmlNode* xfrm = p && std::string(properties) != "xfrm" ? WorkbookChild(*p, "xfrm") : p;
        if (const XmlNode* ext = xfrm ? WorkbookChild(*xfrm, "ext") : nullptr)
            return {WorkbookEmu(ext, "cx"), WorkbookEmu(ext, "cy")};
    }
    // An anchor without an extent of its own, such as one stretched between two cells, gives 0 by
    // 0 here.
    const XmlNode* ext = WorkbookChild(drawing.root.children[drawing.shapes[shape].first], "ext");
    return {WorkbookEmu(ext, "cx"), WorkbookEmu(ext, "cy")};
}

// Stores the picture as a new media part, links it to the drawing and makes it the shape's fill.
// The shape and the file are checked before the package is touched, so a refusal changes nothing.
void ExcelWorkbook::FillShapeWithPicture(size_t sheet, size_t shape, const std::wstring& file)
{
    Drawing drawing = ReadDrawing(sheet);
    XmlNode& element = DrawingShape(drawing, shape);
    XmlNode* properties = WorkbookLocal(element.name) == "sp" ? WorkbookChild(element, "spPr") : nullptr;
    if (!properties)
        throw PackageError(L"Only a drawn shape can be filled with a picture.");
    std::ifstream in(std::filesystem::path(hvn::win::ToFsPath(file)), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The kind is judged by the first bytes and not by the file name, and it decides the extension
    // and the content type.
    const bool jpeg = bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
    const bool png = bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0;
    if (!in.good() && bytes.empty())
        throw PackageError(L"The picture " + file + L" cannot be read.");
    if (!jpeg && !png)
        throw PackageError(L"The picture " + file + L" is no JPEG or PNG picture.");
    const std::string extension = jpeg ? "jpeg" : "png";
    const size_t slash = drawing.part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : drawing.part.substr(0, slash);
    const size_t up = folder.rfind('/');
    // The media folder lies beside the drawing's own: for xl/drawings/drawing1.xml the folder is
    // xl/drawings, so the picture goes to xl/media/. The relationship below names it relative to
    // the drawing.
    const std::string media = (up == std::string::npos ? std::string() : folder.substr(0, up + 1)) + "media/";
    std::string name;
    // Takes the first free number, so existing pictures are kept: with image1.png there, the next
    // is image2.png.
    for (size_t n = 1;; ++n) {
        name = "image" + std::to_string(n) + "." + extension;
        if (!m_package.Has(media + name))
            break;
    }
    m_package.SetPart(media + name, bytes);
    m_package.SetContentTypeDefault(extension, jpeg ? "image/jpeg" : "image/png");
    const std::string id = m_package.AddRelationship(
        drawing.part, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "../media/" + name);
    // The picture takes the place of the shape's fill, after its transform and geometry.
    auto& children = properties->children;
    // A shape may have only one fill, so the old one goes, including an explicit "no fill".
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const XmlNode& c) {
                                      const std::string local = WorkbookLocal(c.name);
                                      return c.kind == XmlNode::Kind::Element &&
                                             (local == "noFill" || local == "solidFill" || local == "gradFill" ||
                                              local == "blipFill" || local == "pattFill" || local == "grpFill");
                                  }),
                   children.end());
    // The schema wants the fill after the transform and geometry and before the outline, so the
    // search stops at the first element that is neither.
    size_t at = 0;
    while (at < children.size() &&
           (children[at].kind != XmlNode::Kind::Element || WorkbookLocal(children[at].name) == "xfrm" ||
            WorkbookLocal(children[at].name) == "custGeom" || WorkbookLocal(children[at].name) == "prstGeom"))
        ++at;
    XmlNode fill = XmlNode::Element("a:blipFill");
    // Both prefixes are declared on the new elements themselves, so they hold whatever prefixes
    // the drawing uses.
    fill.SetAttribute("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main");
    XmlNode blip = XmlNode::Element("a:blip");
    blip.SetAttribute("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    blip.SetAttribute("r:embed", id);
    // Stretches the picture over the whole shape; its proportions follow the shape.
    XmlNode stretch = XmlNode::Element("a:stretch");
    stretch.children.push_back(XmlNode::Element("a:fillRect"));
    fill.children.push_back(std::move(blip));
    fill.children.push_back(std::move(stretch));
    children.insert(children.begin() + std::ptrdiff_t(at), std::move(fill));
    m_package.SetPart(drawing.part, WriteXml(drawing.root));
}

} // namespace reports::office
