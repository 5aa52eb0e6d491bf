/*
 * Serves an Excel-like object tree over IDispatch: the application hands out workbooks, these hand
 * out sheets, windows and ranges, and the calls end in ExcelWorkbook and ExcelSheet, which hold
 * the content. The objects are thin views made anew on request; what they share is one ExcelBook
 * per workbook, kept alive by shared pointers and marked closed by its open flag. Arguments are
 * read with the StandIn helpers, and package errors become COM failures with a description. Some
 * calls build on earlier ones: PasteSpecial needs a Copy, FindNext a Find, and FreezePanes takes
 * the split and scroll values set before it.
 */
#include "reports/engine/office/excel/ExcelStandIn.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/win/CodePage.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/office/automation/StandInSupport.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"

namespace reports::office {

namespace {

using hvn::com::DispatchObject;
using hvn::com::DispatchTable;
using hvn::com::MemberKind;

// The code a failure carries unless the caller passes another. StandInMakeDocument uses the same
// value, so a workbook that cannot be opened and a range step that fails look alike to a client
// that tests the code.
constexpr HRESULT kExcelStandInFailure = static_cast<HRESULT>(0x800A03ECu);
const wchar_t* const kExcelStandInSource = L"Microsoft Excel";
// The two directions ExcelRange::Insert accepts; another number is refused there.
constexpr LONG kExcelShiftDown = -4121, kExcelShiftRight = -4161;

// What Excel refuses before it reads a formula's names: parentheses that do not pair up and
// text left open.
bool FormulaBalanced(const std::wstring& formula)
{
    // Depth counts the parentheses open at this point. In =IF(A1=")",1,0) the first ")" stands
    // inside quotes and is skipped, so depth goes 1, then 0, and the formula passes.
    int depth = 0;
    // Holds the quote character that opened the current text, or 0 outside one. Only the same
    // character closes it, so an apostrophe inside double quotes is plain text. A doubled quote
    // closes the text and opens it again at once, which leaves the state right without a special
    // case.
    wchar_t quote = 0;
    for (wchar_t c : formula) {
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == L'"' || c == L'\'')
            quote = c;
        else if (c == L'(')
            ++depth;
        else if (c == L')' && --depth < 0)
            return false;
    }
    // A ")" too many has already returned false in the loop, so "=)(" fails although its counts
    // are equal. What is left to catch here is a "(" or a quote still open at the end.
    return depth == 0 && !quote;
}

// Leaves the description in the error info under Excel's name and gives the code back, so a
// handler can return the failure in one statement.
HRESULT ExcelFail(const std::wstring& description, HRESULT code = kExcelStandInFailure)
{
    return StandInFail(kExcelStandInSource, description, code);
}

// The state behind one workbook, shared by the objects handed out for it. Closing only clears the
// open flag: the content stays in memory until the last object holding it is released, so a late
// call finds a valid workbook and can answer with an error. Scroll positions are row and column
// numbers from 1, splits are counts from 0.
struct ExcelBook {
    std::unique_ptr<ExcelWorkbook> book;
    std::wstring name;
    bool open = true;
    // The workbook's one window: where it is scrolled to and split.
    LONG scrollRow = 1, scrollColumn = 1, splitRow = 0, splitColumn = 0;
};

// What Copy put aside for a later PasteSpecial: Excel's own clipboard, never the desktop's.
struct ExcelCopied {
    // Weak, so that a copy does not keep a workbook in memory after its last object is gone.
    // PasteFormats locks it and treats a dead pointer as nothing copied.
    std::weak_ptr<ExcelBook> book;
    size_t sheet = 0;
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
};
// One record for the whole process, because Copy and PasteSpecial are called on different range
// objects. A new Copy replaces the one before.
ExcelCopied& Copied()
{
    static ExcelCopied copied;
    return copied;
}

// The most cells one paste fills: a format pasted over whole columns stops at the used rows.
constexpr int64_t kExcelMaxPastedCells = 1 << 22;

// ---- range --------------------------------------------------------------------------------

class ExcelRange final : public DispatchObject<ExcelRange> {
public:
    // What Item counts: cells (by row and column), the range's columns or its rows.
    enum class Items : uint8_t { Cells, Columns, Rows };
    // Corners count from 1 and are both inclusive. They must arrive in order, top left before
    // bottom right, since the loops over the range would otherwise do nothing; the worksheet's
    // Range sorts them before it gets here.
    ExcelRange(std::shared_ptr<ExcelBook> book, size_t sheet, int32_t r1, int32_t c1, int32_t r2, int32_t c2,
               Items items = Items::Cells)
        : m_book(std::move(book)), m_sheet(sheet), m_r1(r1), m_c1(c1), m_r2(r2), m_c2(c2), m_items(items)
    {
    }
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelRange>& Table();

private:
    // Tells a closed workbook by its flag. The pointer cannot serve for that, because this range
    // itself keeps the workbook in memory.
    HRESULT Check() const
    {
        if (!m_book->open)
            return ExcelFail(L"The workbook of this range is closed.");
        return S_OK;
    }
    // Looked up by index on each call. Sheets() is a vector, whose elements move when it grows, so
    // a stored reference could be left dangling.
    ExcelSheet& Sheet() { return m_book->book->Sheets()[m_sheet]; }
    // Judged by the corners alone, however the range was made. The range that Cells returns spans
    // the full sheet and so counts as both whole columns and whole rows; Insert and Delete have to
    // tell that case apart.
    bool WholeColumns() const { return m_r1 == 1 && m_r2 == kExcelMaxRows; }
    bool WholeRows() const { return m_c1 == 1 && m_c2 == kExcelMaxColumns; }
    // The same cells with another way of counting for Item. It is a new object, so the range the
    // client already holds goes on counting as before.
    ExcelRange* Same(Items items) const { return new ExcelRange(m_book, m_sheet, m_r1, m_c1, m_r2, m_c2, items); }

    HRESULT Item(VARIANT* a, VARIANT* out);
    HRESULT Insert(const VARIANT& shiftArgument);
    HRESULT PasteFormats(VARIANT* a);
    // Runs a step of the sheet, its PackageError the caller's failure.
    template <class F>
    HRESULT Guard(F&& step)
    {
        // The check comes before the step, so no step runs on a closed workbook. Only PackageError
        // is turned into a failure code; other exceptions pass through to the caller.
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        try {
            step();
            return S_OK;
        } catch (const PackageError& e) {
            return ExcelFail(e.Message());
        }
    }

    // Answers Value and Value2 with the stored value by its kind, and Text with the string the
    // sheet displays. With text set, even a cell that holds nothing is asked for its display text,
    // which is why that branch comes before the test for a missing cell.
    HRESULT GetValue(VARIANT* result, bool text)
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (m_r1 != m_r2 || m_c1 != m_c2)
            return ExcelFail(L"Only the value of a single cell can be read here.");
        const ExcelCell* c = Sheet().Find(m_r1, m_c1);
        if (text)
            return StandInReturnText(result, Sheet().DisplayText(m_r1, m_c1));
        // A cell that was never stored is no error: the call succeeds and leaves the result
        // variant as the dispatcher handed it over.
        if (!c)
            return S_OK;
        switch (c->kind) {
        case ExcelCell::Kind::Number:
            result->vt = VT_R8;
            result->dblVal = c->number;
            break;
        case ExcelCell::Kind::Bool:
            result->vt = VT_BOOL;
            result->boolVal = c->number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case ExcelCell::Kind::Text:
            return StandInReturnText(result, c->text);
        case ExcelCell::Kind::Error:
            // The error is the value here, not the outcome: the variant carries an error code
            // while the call itself returns S_OK. Each kind of cell error is answered with this
            // one code.
            result->vt = VT_ERROR;
            result->scode = static_cast<SCODE>(0x800A07FAu);
            break;
        case ExcelCell::Kind::Empty:
            break;
        }
        return S_OK;
    }

    // A value is always a value: a text starting with "=" stays text. Only Formula makes
    // formulas.
    HRESULT Put(const VARIANT& raw, bool formula)
    {
        // The cell is built completely before the sheet is touched, so a value that is refused
        // changes nothing. Then the same cell goes to SetValue for each position: putting 5 into
        // B2:C3 writes it four times.
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        const VARIANT& v = StandInArg(raw);
        ExcelCell cell;
        switch (v.vt) {
        // The cell stays as it was constructed, and that default is what SetValue receives for the
        // whole range.
        case VT_EMPTY:
        case VT_NULL:
            break;
        case VT_BOOL:
            cell.kind = ExcelCell::Kind::Bool;
            cell.number = v.boolVal != 0 ? 1 : 0;
            break;
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_UI1:
        case VT_INT: {
            VARIANT d;
            VariantInit(&d);
            // A VT_DATE already holds a double, the days since 30 December 1899, so 1.5 is noon on
            // the 31st. It is taken over as it is and the cell becomes a plain number; nothing
            // here marks it as a date.
            if (v.vt == VT_DATE) {
                d.dblVal = v.date;
            } else if (FAILED(VariantChangeType(&d, &v, 0, VT_R8))) {
                return ExcelFail(L"The value is no number.");
            }
            cell.kind = ExcelCell::Kind::Number;
            cell.number = d.dblVal;
            break;
        }
        case VT_BSTR:
            cell.kind = ExcelCell::Kind::Text;
            cell.text = hvn::com::BstrToWide(v.bstrVal);
            // Through Formula, "=A1+1" ends up in the formula field with its "=", the kind set to
            // Empty and the text cleared. Through Value the same string stays a text. A string
            // without "=" put through Formula is stored as text as well.
            if (formula && !cell.text.empty() && cell.text[0] == L'=') {
                if (!FormulaBalanced(cell.text))
                    return ExcelFail(L"The formula contains an error.");
                cell.formula = cell.text;
                cell.kind = ExcelCell::Kind::Empty;
                cell.text.clear();
            }
            break;
        // Arrays, objects and other types end here, before any cell is written.
        default:
            return ExcelFail(L"The value's type cannot be put into a cell.", DISP_E_TYPEMISMATCH);
        }
        for (int32_t r = m_r1; r <= m_r2; ++r)
            for (int32_t c = m_c1; c <= m_c2; ++c)
                Sheet().SetValue(r, c, cell);
        return S_OK;
    }

    // One reference for a single cell, otherwise both corners joined by a colon. The optional
    // arguments a client may send do not change the form.
    HRESULT Address(VARIANT* result)
    {
        std::wstring a = CellReference(m_r1, m_c1, true);
        if (m_r1 != m_r2 || m_c1 != m_c2)
            a += L":" + CellReference(m_r2, m_c2, true);
        return StandInReturnText(result, a);
    }

    // The next cell after (row, column) in the range, by rows, whose text matches; wraps
    // once round the range.
    HRESULT FindFrom(int32_t row, int32_t column, const std::wstring& pattern, bool matchCase, VARIANT* result);

    // Keeps the workbook alive as long as the client holds this range, even after Close.
    std::shared_ptr<ExcelBook> m_book;
    size_t m_sheet;
    int32_t m_r1, m_c1, m_r2, m_c2;
    Items m_items;
    // Set by FindFrom on the range that was searched and read by FindNext. The cell that Find
    // returns is a new object with an empty pattern.
    std::wstring m_lastPattern;
    bool m_lastMatchCase = false;

};

// Wildcards as Excel's Find reads them: "*" any run, "?" one character, "~" quotes the next.
bool ExcelWildcardMatch(const std::wstring& pattern, const std::wstring& text, bool matchCase)
{
    // Folds only A to Z when case does not matter. Accented and other letters compare exactly, so
    // "É" does not find "é".
    auto fold = [matchCase](wchar_t c) {
        return (!matchCase && c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c;
    };
    // Iterative matching with one backtrack point: linear in practice, no recursion.
    size_t p = 0, t = 0, starP = std::wstring::npos, starT = 0;
    // Only the latest "*" is remembered: starP is its place in the pattern, starT the text
    // position its run reaches. Pattern "*b*" on "abc": the star first takes nothing, "b" fails on
    // "a", the run grows by one, "b" matches, and the second star takes the "c".
    while (t < text.size()) {
        // A star is noted and first tried with an empty run. A quoted star never comes here,
        // because at that moment p stands on the "~" and the branch below steps over both
        // characters.
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            wchar_t pc = pattern[p];
            bool literal = false;
            size_t width = 1;
            // "~*" and "~?" stand for the character itself, so two pattern characters are used up
            // for one of the text. A "~" at the very end has nothing to quote and is compared as
            // an ordinary character.
            if (pc == L'~' && p + 1 < pattern.size()) {
                pc = pattern[p + 1];
                literal = true;
                width = 2;
            }
            if ((!literal && pc == L'?') || fold(pc) == fold(text[t])) {
                p += width;
                ++t;
                continue;
            }
        }
        // Without a star before this point there is no other way to split the text, so the
        // mismatch is final.
        if (starP == std::wstring::npos)
            return false;
        // Lets the last star swallow one more character and tries the rest of the pattern from
        // there. This also serves when the pattern ran out while text is left. starT grows each
        // time, so the loop ends.
        p = starP + 1;
        t = ++starT;
    }
    // The text is used up; stars still left match an empty run. Anything else left in the pattern
    // means no match.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

HRESULT ExcelRange::FindFrom(int32_t row, int32_t column, const std::wstring& pattern, bool matchCase, VARIANT* result)
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    // Remembered before the search, and so also when nothing is found, so that a FindNext on this
    // range repeats the same pattern and case rule.
    m_lastPattern = pattern;
    m_lastMatchCase = matchCase;
    // Part of the cell: the pattern may stand anywhere in the text.
    const std::wstring anywhere = L"*" + pattern + L"*";
    // Cells are walked in the order of their keys, row first and then column, so only stored cells
    // are visited and an empty stretch costs nothing. That keeps a search over the full Cells
    // range cheap on a small sheet.
    const ExcelSheet& sheet = Sheet();
    // The cells in the range after (row, column), then from its start up to it.
    const ExcelCell* found = nullptr;
    std::pair<int32_t, int32_t> at{0, 0};
    auto scan = [&](std::pair<int32_t, int32_t> from, std::pair<int32_t, int32_t> to) {
        // upper_bound starts strictly after `from`, so the cell the search continues from is not
        // returned at once.
        for (auto it = sheet.cells.upper_bound(from); it != sheet.cells.end() && it->first <= to; ++it) {
            // Key order runs through full rows, so between two corners it also meets cells left
            // and right of the range. For B2:C5 the cell D3 lies between the corners by key and is
            // dropped here.
            if (it->first.second < m_c1 || it->first.second > m_c2)
                continue;
            // Compares what the cell displays, not the stored number, so a client finds a number
            // by the way it is formatted.
            if (ExcelWildcardMatch(anywhere, sheet.DisplayText(it->first.first, it->first.second), matchCase)) {
                found = &it->second;
                at = it->first;
                return true;
            }
        }
        return false;
    };
    // The second pass starts at column m_c1 - 1 because upper_bound skips its start: for A1:C3 it
    // begins after (1, 0) and so includes A1. It runs up to and including the starting cell, so
    // with a single match in the range FindNext returns that same cell again. A client has to
    // compare addresses to know when it has come round.
    if (!scan({row, column}, {m_r2, m_c2}))
        scan({m_r1, m_c1 - 1}, {row, column});
    if (!found) {
        // An object variant with a null pointer is what a client sees as Nothing. Not finding a
        // text is a success, so no error is raised.
        result->vt = VT_DISPATCH;
        result->pdispVal = nullptr; // Nothing
        return S_OK;
    }
    StandInReturn(result, new ExcelRange(m_book, m_sheet, at.first, at.second, at.first, at.second));
    return S_OK;
}

HRESULT ExcelRange::Item(VARIANT* a, VARIANT* out)
{
    // A missing second argument means column 1. For C2:E10, Item(2, 3) gives row 2 + 2 - 1 = 3 and
    // column 3 + 3 - 1 = 5, which is E3. Columns.Item(2) gives column 4 with rows 2 to 10 kept,
    // which is D2:D10.
    LONG first = 0, second = 1;
    if (!StandInLong(a[0], first) || (!StandInMissing(a[1]) && !StandInLong(a[1], second)))
        return ExcelFail(L"Item takes a row and a column number.", DISP_E_TYPEMISMATCH);
    // Columns and rows count within the range: Columns.Item(2) is its second column whole.
    int64_t r1 = m_r1, r2 = m_r2, c1 = m_c1, c2 = m_c2;
    if (m_items == Items::Columns) {
        // Added in 64 bits, because a client may send any LONG and the sum could overflow 32 bits
        // before the bounds are tested.
        c1 = c2 = int64_t(m_c1) + first - 1;
    } else if (m_items == Items::Rows) {
        r1 = r2 = int64_t(m_r1) + first - 1;
    } else {
        // The numbers may lead out of the range as long as they stay on the sheet: Item(0, 1) on
        // C2 gives row 2 + 0 - 1 = 1, the cell C1. Only leaving the sheet is an error.
        r1 = r2 = int64_t(m_r1) + first - 1;
        c1 = c2 = int64_t(m_c1) + second - 1;
    }
    if (r1 < 1 || r2 > kExcelMaxRows || c1 < 1 || c2 > kExcelMaxColumns)
        return ExcelFail(L"The cell lies outside the sheet.", DISP_E_BADINDEX);
    // Narrowing is harmless after the bounds test. The result counts by cells again, whatever this
    // range counted by, so Columns.Item(2).Item(3) is the third cell of that column.
    StandInReturn(out, new ExcelRange(m_book, m_sheet, int32_t(r1), int32_t(c1), int32_t(r2), int32_t(c2)));
    return S_OK;
}

HRESULT ExcelRange::Insert(const VARIANT& shiftArgument)
{
    // Whole columns make room to the right, whole rows below, whatever Shift says.
    const bool columns = WholeColumns() && !WholeRows(), rows = WholeRows() && !WholeColumns();
    // For whole columns or rows the argument is not even read, so a wrong one does no harm there.
    // The full sheet counts as neither and follows the argument like an ordinary block, with down
    // as the default.
    LONG shift = columns ? kExcelShiftRight : kExcelShiftDown;
    if (!columns && !rows && !StandInMissing(shiftArgument) && !StandInLong(shiftArgument, shift))
        return ExcelFail(L"Insert's Shift is a direction.", DISP_E_TYPEMISMATCH);
    if (shift != kExcelShiftDown && shift != kExcelShiftRight)
        return ExcelFail(L"Insert shifts down or to the right.", E_INVALIDARG);
    // The sheet learns the direction as a flag: true moves cells down, false to the right. Both
    // other directions were refused above, so false has one meaning.
    return Guard([&] { Sheet().Insert(m_r1, m_c1, m_r2, m_c2, shift == kExcelShiftDown); });
}

HRESULT ExcelRange::PasteFormats(VARIANT* a)
{
    // The defaults stand for missing arguments, so a bare PasteSpecial pastes formats. The
    // arguments are checked before the copied block is looked at, so a wrong request fails the
    // same way with or without a Copy.
    LONG paste = excelid::kPasteFormats, operation = excelid::kPasteNoOperation;
    if ((!StandInMissing(a[0]) && !StandInLong(a[0], paste)) || (!StandInMissing(a[1]) && !StandInLong(a[1], operation)))
        return ExcelFail(L"PasteSpecial takes numbers for what and how to paste.", DISP_E_TYPEMISMATCH);
    if (paste != excelid::kPasteFormats || operation != excelid::kPasteNoOperation || StandInBool(a[3], false))
        return ExcelFail(L"Only formats are pasted here, without an operation or transposing.", E_NOTIMPL);
    const ExcelCopied& copied = Copied();
    // The lock also holds the source workbook for the rest of the call. A workbook that was closed
    // but is still referenced is refused by its flag.
    const std::shared_ptr<ExcelBook> source = copied.book.lock();
    if (!source || !source->open)
        return ExcelFail(L"Nothing has been copied to paste.");
    // Formats are style numbers of their workbook: they mean nothing in another one.
    if (source != m_book)
        return ExcelFail(L"Formats are pasted only within the workbook they were copied from.", E_NOTIMPL);
    // Clipped on local copies; the range keeps its own corners. Pasting into whole columns B:C of
    // a sheet used as far as E40 gives r2 = 40 and c2 = 3. The inner max keeps at least the first
    // row and column when the used cells end before this range starts, so the sizes below never
    // turn negative.
    int32_t r2 = m_r2, c2 = m_c2;
    if (WholeColumns() || WholeRows()) {
        int32_t ur1 = 1, uc1 = 1, ur2 = 1, uc2 = 1;
        Sheet().UsedRange(ur1, uc1, ur2, uc2);
        r2 = std::min(r2, std::max(ur2, m_r1));
        c2 = std::min(c2, std::max(uc2, m_c1));
    }
    // Multiplied in 64 bits: 1,000,000 rows by 5,000 columns are 5,000,000,000 cells, which no
    // longer fits 32 bits and could slip under the limit.
    if (int64_t(r2 - m_r1 + 1) * int64_t(c2 - m_c1 + 1) > kExcelMaxPastedCells)
        return ExcelFail(L"The range is too large to paste formats into.", E_INVALIDARG);
    // Both at least 1, because a copied range has its corners in order; the remainders in the
    // paste loop depend on that.
    const int32_t h = copied.r2 - copied.r1 + 1, w = copied.c2 - copied.c1 + 1;
    return Guard([&] {
        // The sheet index from Copy is valid here because the source was found to be this same
        // workbook.
        const ExcelSheet& from = m_book->book->Sheets()[copied.sheet];
        // The block's styles are copied into strings of their own before anything is written.
        // Source and destination may overlap, and reading while writing would then pick up styles
        // that were just pasted. An empty optional marks a source cell without a style.
        std::vector<std::vector<std::optional<std::string>>> styles(static_cast<size_t>(h),
                                                                      std::vector<std::optional<std::string>>(static_cast<size_t>(w)));
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                if (const std::string* style = from.Style(copied.r1 + r, copied.c1 + c))
                    styles[size_t(r)][size_t(c)] = *style;
        // The copied block repeats over the destination, as Excel tiles it.
        for (int32_t r = m_r1; r <= r2; ++r)
            for (int32_t c = m_c1; c <= c2; ++c) {
                // With two copied rows and a destination that starts at row 5, row 8 takes (8 - 5)
                // % 2 = 1, the second copied row. A destination smaller than the block simply
                // takes its upper left part.
                const std::optional<std::string>& style = styles[size_t((r - m_r1) % h)][size_t((c - m_c1) % w)];
                // A source cell without a style is passed on as null instead of being skipped, so
                // the destination does not silently keep its old format there.
                Sheet().SetStyle(r, c, style ? &*style : nullptr);
            }
    });
}

// Maps names and ids to handlers; built on the first call and shared by all ranges, so handlers
// must take their state from the range passed in. Each entry gives the argument types, then the
// read or call handler, then the write handler, where nullptr means that the property cannot be
// set.
const DispatchTable<ExcelRange>& ExcelRange::Table()
{
    using R = ExcelRange;
    static const DispatchTable<R> table({
        {L"Value", excelid::kRangeValue, MemberKind::Property, {VT_VARIANT},
         [](R& r, VARIANT*, VARIANT* out) { return r.GetValue(out, false); },
         [](R& r, const VARIANT& v) { return r.Put(v, false); }},
        {L"Value2", excelid::kRangeValue2, MemberKind::Property, {VT_VARIANT},
         [](R& r, VARIANT*, VARIANT* out) { return r.GetValue(out, false); },
         [](R& r, const VARIANT& v) { return r.Put(v, false); }},
        {L"Formula", excelid::kRangeFormula, MemberKind::Property, {VT_VARIANT},
         [](R& r, VARIANT*, VARIANT* out) {
             // Reads the top left cell. A cell without a formula answers with its display text, so
             // a client always receives a string here.
             const ExcelCell* c = r.Sheet().Find(r.m_r1, r.m_c1);
             if (c && !c->formula.empty())
                 return StandInReturnText(out, c->formula);
             return StandInReturnText(out, r.Sheet().DisplayText(r.m_r1, r.m_c1));
         },
         [](R& r, const VARIANT& v) { return r.Put(v, true); }},
        {L"Text", excelid::kRangeText, MemberKind::Property, {VT_VARIANT},
         [](R& r, VARIANT*, VARIANT* out) { return r.GetValue(out, true); }, nullptr},
        {L"Row", excelid::kRangeRow, MemberKind::Property, {VT_I4},
         [](R& r, VARIANT*, VARIANT* out) {
             out->vt = VT_I4;
             out->lVal = r.m_r1;
             return S_OK;
         },
         nullptr},
        {L"Column", excelid::kRangeColumn, MemberKind::Property, {VT_I4},
         [](R& r, VARIANT*, VARIANT* out) {
             out->vt = VT_I4;
             out->lVal = r.m_c1;
             return S_OK;
         },
         nullptr},
        {L"Address", excelid::kRangeAddress, MemberKind::Method,
         {VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
         [](R& r, VARIANT*, VARIANT* out) { return r.Address(out); }, nullptr},
        {L"Item", excelid::kItem, MemberKind::Method, {VT_VARIANT, VT_VARIANT},
         [](R& r, VARIANT* a, VARIANT* out) { return r.Item(a, out); }, nullptr},
        {L"Columns", excelid::kRangeColumns, MemberKind::Property, {VT_DISPATCH},
         [](R& r, VARIANT*, VARIANT* out) {
             StandInReturn(out, r.Same(Items::Columns));
             return S_OK;
         },
         nullptr},
        {L"Rows", excelid::kRangeRows, MemberKind::Property, {VT_DISPATCH},
         [](R& r, VARIANT*, VARIANT* out) {
             StandInReturn(out, r.Same(Items::Rows));
             return S_OK;
         },
         nullptr},
        {L"EntireColumn", excelid::kRangeEntireColumn, MemberKind::Property, {VT_DISPATCH},
         [](R& r, VARIANT*, VARIANT* out) {
             // Runs from row 1 to the last row with the columns kept, so the result passes the
             // whole-column tests of Insert, Delete and AutoFit.
             StandInReturn(out, new ExcelRange(r.m_book, r.m_sheet, 1, r.m_c1, kExcelMaxRows, r.m_c2));
             return S_OK;
         },
         nullptr},
        {L"ColumnWidth", excelid::kRangeColumnWidth, MemberKind::Property, {VT_VARIANT},
         [](R& r, VARIANT*, VARIANT* out) {
             if (HRESULT hr = r.Check(); FAILED(hr))
                 return hr;
             // Columns of different widths have none between them: Null.
             const double width = r.Sheet().ColumnWidth(r.m_c1);
             // Compared exactly against the first column's width; the first difference ends the
             // loop.
             for (int32_t c = r.m_c1 + 1; c <= r.m_c2; ++c)
                 if (r.Sheet().ColumnWidth(c) != width) {
                     out->vt = VT_NULL;
                     return S_OK;
                 }
             out->vt = VT_R8;
             out->dblVal = width;
             return S_OK;
         },
         [](R& r, const VARIANT& v) {
             // Converted before the guarded step, so a value that is no number leaves the widths
             // as they were. A by-reference argument is followed first.
             VARIANT d;
             VariantInit(&d);
             if (FAILED(VariantChangeType(&d, &StandInArg(v), 0, VT_R8)))
                 return ExcelFail(L"A column width is a number.", DISP_E_TYPEMISMATCH);
             return r.Guard([&] {
                 for (int32_t c = r.m_c1; c <= r.m_c2; ++c)
                     r.Sheet().SetColumnWidth(c, d.dblVal, false);
             });
         }},
        {L"AutoFit", excelid::kRangeAutoFit, MemberKind::Method, {},
         [](R& r, VARIANT*, VARIANT*) {
             // Only columns are fitted; rows keep their heights.
             if (!r.WholeColumns() && r.m_items != Items::Columns)
                 return ExcelFail(L"AutoFit works on columns here.", E_NOTIMPL);
             // Also reached through Columns on a small block: Range("B2:D9").Columns.AutoFit
             // passes columns 2 to 4 together with rows 2 to 9.
             return r.Guard([&] { r.Sheet().AutoFitColumns(r.m_c1, r.m_c2, r.m_r1, r.m_r2); });
         },
         nullptr},
        {L"Delete", excelid::kRangeDelete, MemberKind::Method, {VT_VARIANT},
         [](R& r, VARIANT*, VARIANT*) {
             // The full sheet is whole columns too, but it is whole rows as well and is refused
             // here, so this call cannot empty a sheet.
             if (!r.WholeColumns() || r.WholeRows())
                 return ExcelFail(L"Only whole columns are deleted here.", E_NOTIMPL);
             return r.Guard([&] { r.Sheet().DeleteColumns(r.m_c1, r.m_c2); });
         },
         nullptr},
        {L"Copy", excelid::kRangeCopy, MemberKind::Method, {VT_VARIANT},
         [](R& r, VARIANT* a, VARIANT*) {
             if (HRESULT hr = r.Check(); FAILED(hr))
                 return hr;
             if (!StandInMissing(a[0]))
                 return ExcelFail(L"Copy keeps the cells for a later paste; it takes no destination here.", E_NOTIMPL);
             // Only the place is kept, not the content: PasteFormats reads the styles when it
             // runs, so a format changed between the two calls is pasted in its new form.
             Copied() = {r.m_book, r.m_sheet, r.m_r1, r.m_c1, r.m_r2, r.m_c2};
             return S_OK;
         },
         nullptr},
        {L"PasteSpecial", excelid::kRangePasteSpecial, MemberKind::Method,
         {VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
         [](R& r, VARIANT* a, VARIANT*) { return r.PasteFormats(a); }, nullptr},
        {L"Find", excelid::kRangeFind, MemberKind::Method,
         {VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
         [](R& r, VARIANT* a, VARIANT* out) {
             std::wstring what;
             if (!StandInText(a[0], what))
                 return ExcelFail(L"Find needs a text to look for.", DISP_E_TYPEMISMATCH);
             int32_t row = r.m_r2, column = r.m_c2; // after the last cell: the search starts at the first
             if (!StandInMissing(a[1])) {
                 const VARIANT& after = StandInArg(a[1]);
                 // Only a range made by this code will do, since its corners are read directly.
                 // The cast also gives null for an empty object variant, which then fails with the
                 // same message.
                 auto* cell = after.vt == VT_DISPATCH ? dynamic_cast<ExcelRange*>(after.pdispVal) : nullptr;
                 if (!cell)
                     return ExcelFail(L"Find's After must be a cell of the range.", DISP_E_TYPEMISMATCH);
                 // Of a larger range only the top left cell counts.
                 row = cell->m_r1;
                 column = cell->m_c1;
             }
             LONG direction = 1;
             // A direction that cannot be read as a number leaves the 1 in place, so the search
             // goes forward.
             if (!StandInMissing(a[5]))
                 StandInLong(a[5], direction);
             if (direction != 1)
                 return ExcelFail(L"Only forward searches are supported.", E_NOTIMPL);
             return r.FindFrom(row, column, what, StandInBool(a[6], false), out);
         },
         nullptr},
        {L"Insert", excelid::kRangeInsert, MemberKind::Method, {VT_VARIANT, VT_VARIANT},
         [](R& r, VARIANT* a, VARIANT*) { return r.Insert(a[0]); }, nullptr},
        {L"End", excelid::kRangeEnd, MemberKind::Method, {VT_I4},
         [](R& r, VARIANT* a, VARIANT* out) {
             // Reads lVal without looking at the variant's type, relying on the VT_I4 declared for
             // this argument in the entry.
             if (a[0].lVal != excelid::kDirectionDown)
                 return ExcelFail(L"Only End(xlDown) is supported.", E_NOTIMPL);
             // Starts from the top left cell and answers with a single cell in that same column,
             // whatever the size of this range.
             const int32_t row = r.Sheet().EndDown(r.m_r1, r.m_c1);
             StandInReturn(out, new ExcelRange(r.m_book, r.m_sheet, row, r.m_c1, row, r.m_c1));
             return S_OK;
         },
         nullptr},
        {L"FindNext", excelid::kRangeFindNext, MemberKind::Method, {VT_VARIANT},
         [](R& r, VARIANT* a, VARIANT* out) {
             const VARIANT& after = StandInArg(a[0]);
             auto* cell = after.vt == VT_DISPATCH ? dynamic_cast<ExcelRange*>(after.pdispVal) : nullptr;
             if (!cell)
                 return ExcelFail(L"FindNext needs the cell to continue after.", DISP_E_TYPEMISMATCH);
             if (cell->m_lastPattern.empty() && r.m_lastPattern.empty())
                 return ExcelFail(L"FindNext follows a Find.");
             return r.FindFrom(cell->m_r1, cell->m_c1, r.m_lastPattern, r.m_lastMatchCase, out);
         },
         nullptr},
    });
    return table;
}

// ---- page setup, windows --------------------------------------------------------------------

class ExcelPageSetup final : public DispatchObject<ExcelPageSetup> {
public:
    ExcelPageSetup(std::shared_ptr<ExcelBook> book, size_t sheet) : m_book(std::move(book)), m_sheet(sheet) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelPageSetup>& Table()
    {
        using P = ExcelPageSetup;
        static const DispatchTable<P> table({
            Titles(L"PrintTitleColumns", excelid::kPagePrintTitleColumns, &ExcelSheet::printTitleColumns, true),
            Titles(L"PrintTitleRows", excelid::kPagePrintTitleRows, &ExcelSheet::printTitleRows, false),
        });
        return table;
    }

private:
    // Builds the entry for one of the two title properties. The member pointer says which text of
    // the sheet is read and written, and `columns` which kind of address is accepted, so both
    // share one set of checks.
    static hvn::com::DispatchMember<ExcelPageSetup> Titles(const wchar_t* name, DISPID id,
                                                           std::wstring ExcelSheet::*field, bool columns)
    {
        using P = ExcelPageSetup;
        return {name, id, MemberKind::Property, {VT_VARIANT},
                [field](P& p, VARIANT*, VARIANT* out) { return StandInReturnText(out, p.Sheet().*field); },
                [field, columns](P& p, const VARIANT& v) {
                    if (!p.m_book->open)
                        return ExcelFail(L"The workbook is closed.");
                    std::wstring text;
                    if (!StandInMissing(v) && !StandInText(v, text))
                        return ExcelFail(L"Print titles are a range address.", DISP_E_TYPEMISMATCH);
                    // The parsed bounds are not used further: parsing serves to refuse an address
                    // that names no whole columns or rows. The text is stored as the client wrote
                    // it.
                    int32_t first = 0, last = 0;
                    if (!ParsePrintTitles(text, columns, first, last))
                        return ExcelFail(L"\"" + text + L"\" names no whole " + (columns ? L"columns." : L"rows."));
                    // The text and its changed flag belong together; a new place that writes the
                    // titles has to set both.
                    p.Sheet().*field = text;
                    p.Sheet().printTitlesChanged = true;
                    return S_OK;
                }};
    }
    ExcelSheet& Sheet() { return m_book->book->Sheets()[m_sheet]; }

    std::shared_ptr<ExcelBook> m_book;
    size_t m_sheet;
};

// The workbook's window over its active sheet.
class ExcelWindow final : public DispatchObject<ExcelWindow> {
public:
    explicit ExcelWindow(std::shared_ptr<ExcelBook> book) : m_book(std::move(book)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelWindow>& Table()
    {
        using W = ExcelWindow;
        // Scroll positions start at 1 because they name a row or column. Splits start at 0,
        // meaning none, and stop one short of the sheet's size, so that at least one row or column
        // remains beyond the split.
        static const DispatchTable<W> table({
            Number(L"ScrollRow", excelid::kWindowScrollRow, &ExcelBook::scrollRow, 1, kExcelMaxRows),
            Number(L"ScrollColumn", excelid::kWindowScrollColumn, &ExcelBook::scrollColumn, 1, kExcelMaxColumns),
            Number(L"SplitRow", excelid::kWindowSplitRow, &ExcelBook::splitRow, 0, kExcelMaxRows - 1),
            Number(L"SplitColumn", excelid::kWindowSplitColumn, &ExcelBook::splitColumn, 0, kExcelMaxColumns - 1),
            {L"FreezePanes", excelid::kWindowFreezePanes, MemberKind::Property, {VT_BOOL},
             [](W& w, VARIANT*, VARIANT* out) {
                 // Answered from the sheet, not from the window's split: setting SplitRow alone
                 // freezes nothing, and this stays false until FreezePanes is set.
                 const ExcelSheet& sheet = w.Sheet();
                 out->vt = VT_BOOL;
                 out->boolVal = sheet.frozenColumns > 0 || sheet.frozenRows > 0 ? VARIANT_TRUE : VARIANT_FALSE;
                 return S_OK;
             },
             [](W& w, const VARIANT& v) {
                 if (!w.m_book->open)
                     return ExcelFail(L"The workbook is closed.");
                 // The panes freeze at the split, the lower right one scrolled as the window is.
                 ExcelBook& b = *w.m_book;
                 ExcelSheet& sheet = w.Sheet();
                 // Split and scroll values are copied into the sheet at this moment. A client has
                 // to set them first; changing them later has no effect on the panes until
                 // FreezePanes is set again.
                 const bool freeze = StandInBool(v, false);
                 sheet.frozenColumns = freeze ? int32_t(b.splitColumn) : 0;
                 sheet.frozenRows = freeze ? int32_t(b.splitRow) : 0;
                 // The first cell of the scrolling pane. With scrollRow 1 and splitRow 3 the rows
                 // 1 to 3 stay fixed and the pane starts at row 4. The sum can pass the end of the
                 // sheet, since each part may come close to it, so it is capped.
                 sheet.topLeft = {int32_t(std::min<LONG>(b.scrollRow + b.splitRow, kExcelMaxRows)),
                                  int32_t(std::min<LONG>(b.scrollColumn + b.splitColumn, kExcelMaxColumns))};
                 sheet.panesChanged = true;
                 sheet.changed = true;
                 return S_OK;
             }},
        });
        return table;
    }

private:
    // Builds the entry for one number of the window, with the bounds the caller gives. The value
    // is kept in ExcelBook rather than in this object, so each window object made for the workbook
    // sees it.
    static hvn::com::DispatchMember<ExcelWindow> Number(const wchar_t* name, DISPID id, LONG ExcelBook::*field,
                                                        LONG lo, LONG hi)
    {
        using W = ExcelWindow;
        return {name, id, MemberKind::Property, {VT_I4},
                [field](W& w, VARIANT*, VARIANT* out) { return StandInReturnLong(out, (*w.m_book).*field); },
                [field, lo, hi](W& w, const VARIANT& v) {
                    // The range test comes before the store, so a refused number leaves the old
                    // one, and FreezePanes can narrow the values to 32 bits without a check of its
                    // own.
                    LONG value = 0;
                    if (!StandInLong(v, value))
                        return ExcelFail(L"The window takes a row or column number.", DISP_E_TYPEMISMATCH);
                    if (value < lo || value > hi)
                        return ExcelFail(L"The row or column lies outside the sheet.", E_INVALIDARG);
                    (*w.m_book).*field = value;
                    return S_OK;
                }};
    }
    // Looked up anew each time, so the window follows the workbook's active sheet.
    ExcelSheet& Sheet() { return m_book->book->Sheets()[size_t(m_book->book->ActiveSheet())]; }

    std::shared_ptr<ExcelBook> m_book;
};

// A collection with exactly one window. Each Item call makes a new ExcelWindow, which does no harm
// because scroll and split live in the shared ExcelBook.
class ExcelWindows final : public DispatchObject<ExcelWindows> {
public:
    explicit ExcelWindows(std::shared_ptr<ExcelBook> book) : m_book(std::move(book)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelWindows>& Table()
    {
        using S = ExcelWindows;
        static const DispatchTable<S> table({
            {L"Count", excelid::kCount, MemberKind::Property, {VT_I4},
             [](S&, VARIANT*, VARIANT* out) { return StandInReturnLong(out, 1); }, nullptr},
            {L"Item", excelid::kItem, MemberKind::Method, {VT_VARIANT},
             [](S& s, VARIANT* a, VARIANT* out) {
                 LONG index = 0;
                 if (!StandInLong(a[0], index) || index != 1)
                     return ExcelFail(L"The workbook has one window.", DISP_E_BADINDEX);
                 StandInReturn(out, new ExcelWindow(s.m_book));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<ExcelBook> m_book;
};

// ---- worksheet, sheets, workbook, workbooks, application -----------------------------------

// A shape of a sheet's drawing, as its Shape and FillFormat objects name it.
struct ExcelShapeAt {
    std::shared_ptr<ExcelBook> book;
    // Both count from 0, while clients count from 1; ExcelSheets and ExcelShapes subtract the one.
    size_t sheet = 0, shape = 0;
    // Reads or (with `edit`) changes the shape; a failure becomes the caller's error.
    template <class F>
    HRESULT Use(bool edit, F f) const
    {
        // Only edits need an open workbook. Reading goes on after Close, because the shared
        // pointer still holds the content.
        if (edit && !book->open)
            return ExcelFail(L"The workbook is closed.");
        try {
            f(*book->book);
        } catch (const PackageError& e) {
            return ExcelFail(e.Message());
        }
        return S_OK;
    }
};

// Holds its own copy of the shape's place, so it stays usable after the client has released the
// shape it came from.
class ExcelFillFormat final : public DispatchObject<ExcelFillFormat> {
public:
    explicit ExcelFillFormat(ExcelShapeAt at) : m_at(std::move(at)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelFillFormat>& Table()
    {
        using F = ExcelFillFormat;
        static const DispatchTable<F> table({
            {L"UserPicture", excelid::kFillUserPicture, MemberKind::Method, {VT_VARIANT},
             [](F& f, VARIANT* a, VARIANT*) {
                 std::wstring file;
                 if (!StandInText(a[0], file))
                     return ExcelFail(L"UserPicture needs the picture's file name.", DISP_E_TYPEMISMATCH);
                 // The picture is loaded inside Use, so a package error raised while filling
                 // reaches the client as a failure with its message.
                 return f.m_at.Use(true, [&](ExcelWorkbook& book) {
                     book.FillShapeWithPicture(f.m_at.sheet, f.m_at.shape, file);
                 });
             },
             nullptr},
        });
        return table;
    }

private:
    ExcelShapeAt m_at;
};

// Names a shape by workbook, sheet and number and reads its properties from the workbook on each
// call, so two objects for the same shape agree.
class ExcelShape final : public DispatchObject<ExcelShape> {
public:
    explicit ExcelShape(ExcelShapeAt at) : m_at(std::move(at)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelShape>& Table()
    {
        using S = ExcelShape;
        static const DispatchTable<S> table({
            {L"Name", excelid::kShapeName, MemberKind::Property, {VT_BSTR},
             [](S& s, VARIANT*, VARIANT* out) {
                 std::string name;
                 // The workbook keeps names in UTF-8 and clients get UTF-16, so the name is
                 // fetched into a local string and converted only after the read has succeeded.
                 const HRESULT hr = s.m_at.Use(false, [&](ExcelWorkbook& book) {
                     name = book.ShapeName(s.m_at.sheet, s.m_at.shape);
                 });
                 return FAILED(hr) ? hr : StandInReturnText(out, hvn::win::Utf8ToWide(name));
             },
             [](S& s, const VARIANT& v) {
                 std::wstring name;
                 if (!StandInText(v, name))
                     return ExcelFail(L"A shape's name is a text.", DISP_E_TYPEMISMATCH);
                 return s.m_at.Use(true, [&](ExcelWorkbook& book) {
                     book.SetShapeName(s.m_at.sheet, s.m_at.shape, hvn::win::WideToUtf8(name));
                 });
             }},
            {L"Width", excelid::kShapeWidth, MemberKind::Property, {VT_R4},
             [](S& s, VARIANT*, VARIANT* out) { return s.Size(true, out); }, nullptr},
            {L"Height", excelid::kShapeHeight, MemberKind::Property, {VT_R4},
             [](S& s, VARIANT*, VARIANT* out) { return s.Size(false, out); }, nullptr},
            {L"Fill", excelid::kShapeFill, MemberKind::Property, {VT_DISPATCH},
             [](S& s, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new ExcelFillFormat(s.m_at));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    // Serves Width and Height from one lookup. The result is written after ShapeSize has returned,
    // so a failed read leaves it untouched. The value is narrowed to float to match the VT_R4
    // declared for both properties.
    HRESULT Size(bool width, VARIANT* out) const
    {
        return m_at.Use(false, [&](ExcelWorkbook& book) {
            const auto [w, h] = book.ShapeSize(m_at.sheet, m_at.shape);
            out->vt = VT_R4;
            out->fltVal = float(width ? w : h);
        });
    }

    ExcelShapeAt m_at;
};

// The shapes of a sheet's drawing, in Excel's order.
class ExcelShapes final : public DispatchObject<ExcelShapes> {
public:
    ExcelShapes(std::shared_ptr<ExcelBook> book, size_t sheet) : m_book(std::move(book)), m_sheet(sheet) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelShapes>& Table()
    {
        using S = ExcelShapes;
        static const DispatchTable<S> table({
            {L"Count", excelid::kCount, MemberKind::Property, {VT_I4},
             [](S& s, VARIANT*, VARIANT* out) {
                 out->vt = VT_I4;
                 out->lVal = LONG(s.m_book->book->ShapeCount(s.m_sheet));
                 return S_OK;
             },
             nullptr},
            {L"Item", excelid::kItem, MemberKind::Method, {VT_VARIANT},
             [](S& s, VARIANT* a, VARIANT* out) {
                 LONG index = 0;
                 if (!StandInLong(a[0], index))
                     return ExcelFail(L"A shape is named by its number.", DISP_E_TYPEMISMATCH);
                 // The test for less than 1 has to come first: a negative number cast to size_t
                 // would become huge. Item(1) is the shape with index 0.
                 if (index < 1 || size_t(index) > s.m_book->book->ShapeCount(s.m_sheet))
                     return ExcelFail(L"The sheet has no such shape.", DISP_E_BADINDEX);
                 StandInReturn(out, new ExcelShape({s.m_book, s.m_sheet, size_t(index - 1)}));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<ExcelBook> m_book;
    size_t m_sheet;
};

// Ties a workbook to the index of one sheet and holds no cells itself. It is the source of ranges,
// page setup and shapes, each of which receives the same pair.
class ExcelWorksheet final : public DispatchObject<ExcelWorksheet> {
public:
    ExcelWorksheet(std::shared_ptr<ExcelBook> book, size_t sheet) : m_book(std::move(book)), m_sheet(sheet) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelWorksheet>& Table()
    {
        using W = ExcelWorksheet;
        static const DispatchTable<W> table({
            {L"Range", excelid::kRange, MemberKind::Method, {VT_VARIANT, VT_VARIANT},
             [](W& w, VARIANT* a, VARIANT* out) {
                 std::wstring first, second;
                 if (!StandInText(a[0], first))
                     return ExcelFail(L"Range needs a cell address.", DISP_E_TYPEMISMATCH);
                 if (!StandInMissing(a[1]) && !StandInText(a[1], second))
                     return ExcelFail(L"Range's second corner must be a cell address.", DISP_E_TYPEMISMATCH);
                 const size_t colon = first.find(L':');
                 // Takes "B2:D9" apart into "B2" and "D9". The second corner is copied out before
                 // the first string is cut, as it comes from the same string. A second argument,
                 // when given, takes the place of this split.
                 if (colon != std::wstring::npos && second.empty()) {
                     second = first.substr(colon + 1);
                     first.resize(colon);
                 }
                 int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
                 if (!ParseCellReference(first, r1, c1))
                     return ExcelFail(L"\"" + first + L"\" is no cell address.");
                 // A single address is a range of one cell: the second corner starts as the first
                 // and changes only when one was given.
                 r2 = r1;
                 c2 = c1;
                 if (!second.empty() && !ParseCellReference(second, r2, c2))
                     return ExcelFail(L"\"" + second + L"\" is no cell address.");
                 // Puts the corners in order, as ExcelRange needs them: "D9:B2" becomes rows 2 to
                 // 9 and columns 2 to 4, the same as "B2:D9".
                 StandInReturn(out, new ExcelRange(w.m_book, w.m_sheet, std::min(r1, r2), std::min(c1, c2),
                                                 std::max(r1, r2), std::max(c1, c2)));
                 return S_OK;
             },
             nullptr},
            {L"Cells", excelid::kCells, MemberKind::Property, {VT_DISPATCH},
             [](W& w, VARIANT*, VARIANT* out) {
                 // The full sheet starting at row 1 and column 1, so that Cells.Item(r, c) is
                 // simply the cell in row r and column c.
                 StandInReturn(out, new ExcelRange(w.m_book, w.m_sheet, 1, 1, kExcelMaxRows, kExcelMaxColumns));
                 return S_OK;
             },
             nullptr},
            {L"UsedRange", excelid::kSheetUsedRange, MemberKind::Property, {VT_DISPATCH},
             [](W& w, VARIANT*, VARIANT* out) {
                 // The extent is taken at the time of the call; the range returned does not grow
                 // with the sheet.
                 int32_t r1 = 1, c1 = 1, r2 = 1, c2 = 1;
                 w.m_book->book->Sheets()[w.m_sheet].UsedRange(r1, c1, r2, c2);
                 StandInReturn(out, new ExcelRange(w.m_book, w.m_sheet, r1, c1, r2, c2));
                 return S_OK;
             },
             nullptr},
            {L"Activate", excelid::kSheetActivate, MemberKind::Method, {}, [](W&, VARIANT*, VARIANT*) { return S_OK; },
             nullptr},
            {L"PageSetup", excelid::kSheetPageSetup, MemberKind::Property, {VT_DISPATCH},
             [](W& w, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new ExcelPageSetup(w.m_book, w.m_sheet));
                 return S_OK;
             },
             nullptr},
            {L"Shapes", excelid::kSheetShapes, MemberKind::Property, {VT_DISPATCH},
             [](W& w, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new ExcelShapes(w.m_book, w.m_sheet));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<ExcelBook> m_book;
    size_t m_sheet;
};

class ExcelSheets final : public DispatchObject<ExcelSheets> {
public:
    explicit ExcelSheets(std::shared_ptr<ExcelBook> book) : m_book(std::move(book)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelSheets>& Table()
    {
        using S = ExcelSheets;
        static const DispatchTable<S> table({
            {L"Count", excelid::kCount, MemberKind::Property, {VT_I4},
             [](S& s, VARIANT*, VARIANT* out) {
                 out->vt = VT_I4;
                 out->lVal = LONG(s.m_book->book->Sheets().size());
                 return S_OK;
             },
             nullptr},
            {L"Item", excelid::kItem, MemberKind::Method, {VT_VARIANT},
             [](S& s, VARIANT* a, VARIANT* out) {
                 std::vector<ExcelSheet>& sheets = s.m_book->book->Sheets();
                 LONG index = 0;
                 std::wstring name;
                 // A text is always a name, never a number: "2" looks for a sheet called 2, not
                 // for the second one. Names are compared exactly, with case. When none fits, the
                 // index stays 0 and the bounds test below reports the missing sheet.
                 if (StandInArg(a[0]).vt == VT_BSTR && StandInText(a[0], name)) {
                     for (size_t i = 0; i < sheets.size(); ++i)
                         if (sheets[i].name == name)
                             index = LONG(i + 1);
                 } else if (!StandInLong(a[0], index)) {
                     return ExcelFail(L"A sheet is named by its number or its name.", DISP_E_TYPEMISMATCH);
                 }
                 if (index < 1 || size_t(index) > sheets.size())
                     return ExcelFail(L"The workbook has no such sheet.", DISP_E_BADINDEX);
                 StandInReturn(out, new ExcelWorksheet(s.m_book, size_t(index - 1)));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<ExcelBook> m_book;
};

// The workbook as the client sees it. Saving and closing go through here, and Close clears the
// flag that ranges, windows and shape edits test before they work.
class ExcelWorkbookObject final : public DispatchObject<ExcelWorkbookObject> {
public:
    explicit ExcelWorkbookObject(std::shared_ptr<ExcelBook> book) : m_book(std::move(book)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelWorkbookObject>& Table()
    {
        using B = ExcelWorkbookObject;
        static const DispatchTable<B> table({
            {L"SaveAs", excelid::kWorkbookSaveAs, MemberKind::Method, std::vector<VARTYPE>(11, VT_VARIANT),
             [](B& b, VARIANT* a, VARIANT*) {
                 if (!b.m_book->open)
                     return ExcelFail(L"The workbook is closed.");
                 std::wstring path;
                 // Without a file name the workbook is saved under the path it already has, and
                 // without a format as Open XML.
                 if (StandInMissing(a[0]))
                     path = b.m_book->book->Path();
                 else if (!StandInText(a[0], path))
                     return ExcelFail(L"SaveAs needs a file name.", DISP_E_TYPEMISMATCH);
                 LONG format = kExcelFormatOpenXml;
                 if (!StandInMissing(a[1]) && !StandInLong(a[1], format))
                     return ExcelFail(L"The file format is a number.", DISP_E_TYPEMISMATCH);
                 return b.Guard([&] { b.m_book->book->SaveAs(path, format); });
             },
             nullptr},
            {L"Save", excelid::kWorkbookSave, MemberKind::Method, {},
             [](B& b, VARIANT*, VARIANT*) {
                 if (!b.m_book->open)
                     return ExcelFail(L"The workbook is closed.");
                 return b.Guard([&] { b.m_book->book->Save(); });
             },
             nullptr},
            {L"Close", excelid::kWorkbookClose, MemberKind::Method, {VT_VARIANT, VT_VARIANT, VT_VARIANT},
             [](B& b, VARIANT* a, VARIANT*) {
                 // Closing twice is no error, so clean-up code in a client may call Close again.
                 if (!b.m_book->open)
                     return S_OK;
                 HRESULT hr = S_OK;
                 // A missing argument counts as false: changes not saved before are dropped
                 // without a question.
                 if (StandInBool(a[0], false))
                     hr = b.Guard([&] { b.m_book->book->Save(); });
                 // A failed save leaves the workbook open, so the client can still save it
                 // elsewhere.
                 if (SUCCEEDED(hr))
                     b.m_book->open = false;
                 return hr;
             },
             nullptr},
            {L"Sheets", excelid::kWorkbookSheets, MemberKind::Property, {VT_DISPATCH},
             [](B& b, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new ExcelSheets(b.m_book));
                 return S_OK;
             },
             nullptr},
            {L"Windows", excelid::kWorkbookWindows, MemberKind::Property, {VT_DISPATCH},
             [](B& b, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new ExcelWindows(b.m_book));
                 return S_OK;
             },
             nullptr},
            {L"ActiveSheet", excelid::kWorkbookActiveSheet, MemberKind::Property, {VT_DISPATCH},
             [](B& b, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new ExcelWorksheet(b.m_book, size_t(b.m_book->book->ActiveSheet())));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

    // Only turns a PackageError into a failure. Unlike the range's Guard it does not test whether
    // the workbook is open, so the handlers do that first, and Close can treat a closed workbook
    // as success.
    template <class F>
    HRESULT Guard(F&& step)
    {
        try {
            step();
            return S_OK;
        } catch (const PackageError& e) {
            return ExcelFail(e.Message());
        }
    }

private:
    std::shared_ptr<ExcelBook> m_book;
};

// Keeps no list of open workbooks: each Add or Open makes a separate ExcelBook, which lives as
// long as the objects handed out for it. That is why the application can return a new collection
// each time.
class ExcelWorkbooks final : public DispatchObject<ExcelWorkbooks> {
public:
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelWorkbooks>& Table()
    {
        using K = ExcelWorkbooks;
        static const DispatchTable<K> table({
            {L"Add", excelid::kWorkbooksAdd, MemberKind::Method, {VT_VARIANT},
             [](K&, VARIANT* a, VARIANT* out) {
                 std::wstring path;
                 if (!StandInMissing(a[0]) && !StandInText(a[0], path))
                     return ExcelFail(L"Add takes the template's file name.", DISP_E_TYPEMISMATCH);
                 // A missing or empty name gives a blank workbook, any other text is taken as a
                 // template file.
                 return Made(out, [&] { return path.empty() ? ExcelWorkbook::Blank() : ExcelWorkbook::FromTemplate(path); });
             },
             nullptr},
            {L"Open", excelid::kWorkbooksOpen, MemberKind::Method, std::vector<VARTYPE>(13, VT_VARIANT),
             [](K&, VARIANT* a, VARIANT* out) {
                 std::wstring path;
                 // An empty variant converts to an empty string without failing, so the path has
                 // to be tested as well as the conversion.
                 if (!StandInText(a[0], path) || path.empty())
                     return ExcelFail(L"Open needs a file name.", DISP_E_TYPEMISMATCH);
                 const bool readOnly = StandInBool(a[2], false);
                 // 0 stands for no format given and leads to an ordinary workbook. When a format
                 // is sent, only the one for tab-separated text is accepted, so past the check the
                 // format is one of two values.
                 LONG format = 0;
                 if (!StandInMissing(a[3]) && (!StandInLong(a[3], format) || format != kExcelOpenTabText))
                     return ExcelFail(L"Open reads workbooks and tab-separated text only.", DISP_E_TYPEMISMATCH);
                 if (format == kExcelOpenTabText)
                     return Made(out, [&] { return ExcelWorkbook::FromTabText(path, readOnly); });
                 return Made(out, [&] { return ExcelWorkbook::Open(path, readOnly); });
             },
             nullptr},
        });
        return table;
    }

private:
    // Passes the loader on to StandInMakeDocument, which runs it inside its try block. The file
    // must be read within `make`, not before, or a PackageError would escape to the dispatcher.
    template <class F>
    static HRESULT Made(VARIANT* out, F&& make)
    {
        return StandInMakeDocument<ExcelWorkbookObject>(out, kExcelStandInSource, &ExcelBook::book,
                                                        std::forward<F>(make));
    }
};

// The root object a client creates. Its properties are kept and given back only: Visible opens no
// window.
class ExcelApplication final : public DispatchObject<ExcelApplication> {
public:
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<ExcelApplication>& Table()
    {
        using A = ExcelApplication;
        static const DispatchTable<A> table({
            StandInFlagMember<A>(L"Visible", excelid::kAppVisible, &A::m_visible),
            // Kept and given back; the stand-in's text reading does not depend on it.
            {L"TextConversionSetting", excelid::kAppTextConversionSetting, MemberKind::Property, {VT_I4},
             [](A& app, VARIANT*, VARIANT* out) { return StandInReturnLong(out, app.m_textConversionSetting); },
             [](A& app, const VARIANT& v) {
                 LONG value = 0;
                 if (!StandInLong(v, value))
                     return ExcelFail(L"The setting takes a number.", DISP_E_TYPEMISMATCH);
                 app.m_textConversionSetting = value;
                 return S_OK;
             }},
            {L"Workbooks", excelid::kAppWorkbooks, MemberKind::Property, {VT_DISPATCH},
             [](A&, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new ExcelWorkbooks);
                 return S_OK;
             },
             nullptr},
            {L"Run", excelid::kAppRun, MemberKind::Method, std::vector<VARTYPE>(31, VT_VARIANT),
             [](A&, VARIANT*, VARIANT*) { return ExcelFail(L"Macros are not run: this program never executes them."); },
             nullptr},
        });
        return table;
    }

public:
    bool m_visible = false;
    LONG m_textConversionSetting = 0;
};

} // namespace

// Makes a separate application on each call, with its own settings, and leaves the new object to
// the caller. The copied range is the one thing that applications in the same process share.
IDispatch* CreateExcelApplication()
{
    return new ExcelApplication;
}

} // namespace reports::office
