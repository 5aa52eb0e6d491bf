/*
 * Fills Excel workbooks through late-bound OLE calls: a template is opened, its %%tag%% texts are
 * replaced by values from a parser chain, and the saved result is handed to the user. FillCells
 * walks the tags of a sheet with FindFirstTag and FindNextTag, while the parser writes back
 * through ReplaceWithText, so both sides share the current cell, its text and the scan position
 * held in the report object. Loop tags go to RunLoop, which inserts a cell per further item. A
 * second path, MakeToolingComparison, builds one value column per tooling file from the tags in
 * column 2. In both, the sheet, workbook and application references are let go after the save, in
 * that order.
 */
#include "reports/office/ExcelReportFill.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/window/Window.h"
#include "base/files/MTag.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/chain/ToolingFileDocument.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/model/OfficeDocModel.h"
#include "reports/engine/model/ReportDocument.h"
#include "reports/office/ReportOutput.h"
#include "reports/tags/BuildEstimates.h"

namespace reports {

namespace {

// Number of the text used as the file name of a start template's copy; RunStartTemplate has its
// own name ready in case the text is empty.
constexpr unsigned kStartCopyName = 35399;
// Shift argument of Excel's Range.Insert for loops that grow to the right; loops that grow down
// pass excelid::kDirectionDown instead.
constexpr LONG kShiftRight = -4161;
// File format number given to the save calls. It has to agree with the ".xlsx" extension used
// beside it, since Excel checks the two against each other on opening.
constexpr int32_t kWorkbookFormat = 51;

// The replacement text of the last tag written: it carries a loop's formula to the next item.
std::wstring g_lastReplacement;

// The VTS_ type lists are char literals, while InvokeHelper wants them as bytes; the bytes
// themselves are not changed.
const BYTE* XlParams(const char* types)
{
    return reinterpret_cast<const BYTE*>(types);
}

// Owns one VARIANT argument for the length of a call. The destructor's VariantClear frees the
// string or releases the object, so a call that throws leaks nothing.
struct XlArg {
    VARIANT v;
    XlArg() { VariantInit(&v); }
    explicit XlArg(const std::wstring& text)
    {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = hvn::com::AllocBstr(text);
    }
    explicit XlArg(LONG value)
    {
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = value;
    }
    explicit XlArg(IDispatch* d)
    {
        VariantInit(&v);
        v.vt = VT_DISPATCH;
        v.pdispVal = d;
        // VariantClear will release this pointer, so a reference of its own is needed; without it
        // the caller's object would be released once too often.
        if (d)
            d->AddRef();
    }
    // A bitwise copy would clear the same string or object twice.
    XlArg(const XlArg&) = delete;
    XlArg& operator=(const XlArg&) = delete;
    ~XlArg() { VariantClear(&v); }
};

// Reads an object property. The caller owns the returned reference and hands it to a
// COleDispatchDriver, which releases it. A null object is turned into an exception, so callers
// need no check.
IDispatch* XlGet(COleDispatchDriver& d, DISPID id)
{
    IDispatch* out = nullptr;
    d.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &out, nullptr);
    if (!out)
        AfxThrowOleException(E_POINTER);
    return out;
}

LONG XlLong(COleDispatchDriver& d, DISPID id)
{
    LONG value = 0;
    d.GetProperty(id, VT_I4, &value);
    return value;
}

// Reads a property as text. A value that does not come back as a string, such as an empty or Null
// variant, gives empty text rather than an error.
std::wstring XlVariantText(COleDispatchDriver& d, DISPID id)
{
    VARIANT v;
    VariantInit(&v);
    d.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_VARIANT, &v, nullptr);
    std::wstring text;
    if (v.vt == VT_BSTR && v.bstrVal)
        text = hvn::com::BstrToWide(v.bstrVal);
    VariantClear(&v);
    return text;
}

void XlPutText(COleDispatchDriver& cell, DISPID id, const std::wstring& text)
{
    XlArg value(text);
    cell.SetProperty(id, VT_VARIANT, &value.v);
}

// Address of a cell in A1 style. The two "absolute" arguments are left out, so Excel's defaults
// give "$B$3". The sheet name is not part of it, which is why sets keyed by this text hold for one
// sheet at a time.
std::wstring XlAddress(COleDispatchDriver& cell)
{
    CString a;
    VARIANT* m = CMSOfficeDocModel::Missing();
    XlArg style{LONG(excelid::kReferenceA1)};
    cell.InvokeHelper(excelid::kRangeAddress, DISPATCH_PROPERTYGET, VT_BSTR, &a,
                      XlParams(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT), m, m, &style.v, m, m);
    return a.GetString();
}

// Cell by row and column, both counted from 1 as in Excel. The caller owns the returned reference.
IDispatch* XlCellAt(COleDispatchDriver& sheet, LONG row, LONG column)
{
    COleDispatchDriver cells(XlGet(sheet, excelid::kCells));
    XlArg r(row), c(column);
    IDispatch* out = nullptr;
    cells.InvokeHelper(excelid::kItem, DISPATCH_METHOD, VT_DISPATCH, &out, XlParams(VTS_VARIANT VTS_VARIANT), &r.v, &c.v);
    if (!out)
        AfxThrowOleException(E_POINTER);
    return out;
}

// Tells "this object has no such member" from a real failure, so that optional features can be
// passed over while other errors still go up.
bool XlMemberMissing(HRESULT code)
{
    return code == DISP_E_MEMBERNOTFOUND || code == DISP_E_UNKNOWNNAME;
}

// Plain ranges instead of iswalpha: column letters run from A to Z whatever the locale.
bool XlIsLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool XlIsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Characters that can continue a name in a formula; they decide where a name such as "Rate_2"
// starts and ends.
bool XlIsNameChar(wchar_t c)
{
    return XlIsLetter(c) || XlIsDigit(c) || c == L'_' || c == L'.';
}

// One reference part moved by one: "$" parts stay; letters and digits count up with carry.
std::wstring XlMovePart(std::wstring part)
{
    if (part.empty() || part[0] == L'$')
        return part;
    // Counts like an odometer from the right: "9" and "Z" wrap and carry to the left, anything
    // else is raised and ends the count. "19" gives "20", "AZ" gives "BA".
    for (size_t i = part.size(); i-- > 0;) {
        wchar_t& c = part[i];
        if (c == L'Z' || c == L'z') {
            c = c == L'Z' ? L'A' : L'a';
        } else if (c == L'9') {
            c = L'0';
        } else if (XlIsLetter(c) || XlIsDigit(c)) {
            ++c;
            return part;
        } else {
            continue;
        }
    }
    // The carry ran out of the front, so the part grows by one place: "99" became "00" and gives
    // "100", "ZZ" became "AA" and gives "AAA".
    return (XlIsLetter(part[0]) ? L"A" : L"1") + part;
}

} // namespace

// Rewrites the relative cell references of a formula as Excel's fill handle would for one step.
// Down, "=A1+$B$2" gives "=A2+$B$2"; right, it gives "=B1+$B$2". Text that is not taken for a
// reference is copied unchanged.
std::wstring ShiftFormulaReferences(const std::wstring& formula, bool down)
{
    std::wstring out;
    out.reserve(formula.size() + 4);
    size_t i = 0;
    while (i < formula.size()) {
        const wchar_t c = formula[i];
        if (c == L'"' || c == L'\'') {
            // Quoted text and quoted sheet names: up to the closing quote (doubled quotes inside).
            size_t j = i + 1;
            while (j < formula.size()) {
                if (formula[j] == c) {
                    if (j + 1 < formula.size() && formula[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed quote runs to the end of the formula; the limit keeps the step past the
            // closing quote inside the string.
            j = std::min(j + 1, formula.size());
            out.append(formula, i, j - i);
            i = j;
            continue;
        }
        // A name can start only where no name character stands before it. In "1E5" the E follows a
        // digit, so the number is not taken for cell E5.
        const bool startsName = (XlIsLetter(c) || (c == L'$' && i + 1 < formula.size() && XlIsLetter(formula[i + 1]))) &&
                                (i == 0 || !XlIsNameChar(formula[i - 1]));
        if (!startsName) {
            out += c;
            ++i;
            continue;
        }
        // A reference: optional $, letters, optional $, digits, then no further name character.
        size_t j = i + (c == L'$' ? 1 : 0);
        // The three marks cut the reference up: letters begin at "letters", the row part with its
        // optional $ at "rowStart", the bare digits at "digits". For "$A$10" these are 1, 2 and 3,
        // counted from the start of the reference.
        const size_t letters = j;
        while (j < formula.size() && XlIsLetter(formula[j]))
            ++j;
        const size_t rowStart = j;
        if (j < formula.size() && formula[j] == L'$')
            ++j;
        const size_t digits = j;
        while (j < formula.size() && XlIsDigit(formula[j]))
            ++j;
        // Looks past the digits for further name characters, so "A1_x" is seen as one name and
        // copied whole instead of being cut after "A1".
        size_t end = j;
        while (end < formula.size() && XlIsNameChar(formula[end]))
            ++end;
        // At least one digit is needed, which leaves out "SUM"; the name must end with the digits;
        // and an opening bracket marks a function, so "LOG10(" is not taken for row 10 of column
        // LOG.
        const bool reference = j > digits && j > letters && end == j && (j >= formula.size() || formula[j] != L'(');
        if (!reference) {
            out.append(formula, i, end - i);
            i = end;
            continue;
        }
        // Each part keeps its own $, which is what makes XlMovePart leave it alone: "A$1" splits
        // into "A" and "$1", and a move down changes nothing.
        std::wstring column = formula.substr(i, rowStart - i), row = formula.substr(rowStart, j - rowStart);
        if (down)
            row = XlMovePart(row);
        else
            column = XlMovePart(column);
        out += column + row;
        i = j;
    }
    return out;
}

// Folder for the copies made by RunStartTemplate. An empty result means the user's local data
// folder could not be found.
std::wstring StartTemplateCopyFolder()
{
    const std::string base = hvn::win::SpecialFolderPath(CSIDL_LOCAL_APPDATA);
    if (base.empty())
        return {};
    return hvn::win::Utf8ToWide(base) + L"/Corvan/StartTemplates";
}

// Empties the folder of earlier start template copies. Copies still needed must not be there when
// this runs. Files that cannot be removed are skipped without a message.
void CleanStartTemplateCopies()
{
    const std::wstring folder = StartTemplateCopyFolder();
    if (folder.empty())
        return;
    const std::string fs = hvn::win::ToFsPath(folder);
    DIR* dir = ::opendir(fs.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        const std::string path = fs + "/" + name;
        // lstat looks at the entry itself, so symbolic links and subfolders stay and only regular
        // files are removed.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// One object is at once the workbook model, the report interface and the document that the tag
// elements write to. The tag elements get *this and call back into the Replace and Get methods,
// which act on whatever cell or shape the fill methods have made current.
class MExcelDocReportImpl : public CExcelDocModel, public IExcelDocReport, public IDocGenReportWithShapes {
public:
    bool EnsureApplication() override
    {
        // The order counts: without the OLE share no attempt is made to start Excel, and an
        // application already started is used again.
        return HasOleShare() && (IsApplicationStarted() || StartApplication());
    }
    bool CreateFromTemplate(const std::wstring& templatePath) override
    {
        if (!CExcelDocModel::CreateFromTemplate(templatePath))
            return false;
        // Later steps work on m_sheet, so the new workbook's active sheet is attached at once.
        // GenerateFromTemplate then replaces it sheet by sheet, while MakeToolingComparison stays
        // on it.
        return Guarded([&] { m_sheet.AttachDispatch(XlGet(m_workbook, excelid::kWorkbookActiveSheet)); });
    }
    bool RunStartTemplate(const std::wstring& templatePath) override;
    bool GenerateFromTemplate(IDocGenPlainParser* parser, const std::wstring& templatePath) override;

    // ---- the report document ----
    bool FindFirstTag() override;
    bool FindNextTag() override;
    std::wstring GetTagText() override;
    // Size of the current shape in Excel's points, with the fraction cut off: a width of 99.7 is
    // reported as 99.
    void GetPictureSize(int32_t& width, int32_t& height) override
    {
        if (!m_shape.m_lpDispatch)
            AfxThrowOleException(E_POINTER);
        float w = 0, h = 0;
        m_shape.GetProperty(excelid::kShapeWidth, VT_R4, &w);
        m_shape.GetProperty(excelid::kShapeHeight, VT_R4, &h);
        width = int32_t(w);
        height = int32_t(h);
    }
    // Loops are not run through this call: FillCells recognises them by their kind and runs them
    // itself in RunLoop.
    bool ProcessLoop(const std::wstring&) override { return false; }
    bool ProcessCondition(const std::wstring&) override { return false; }
    void ReplaceWithText(const std::wstring& value) override;
    // Fills the current shape with a picture file and uses the file up: it is deleted when the
    // method ends, so the caller must not need it afterwards.
    void ReplaceWithPicture(const std::wstring& path) override
    {
        // Declared before the shape check, so the file is also removed when there is no shape or
        // Excel refuses the picture.
        struct DeleteAfter {
            const std::wstring& path;
            ~DeleteAfter() { ::unlink(hvn::win::ToFsPath(path).c_str()); }
        } deleteAfter{path};
        if (!m_shape.m_lpDispatch)
            AfxThrowOleException(E_POINTER);
        COleDispatchDriver fill(XlGet(m_shape, excelid::kShapeFill));
        fill.InvokeHelper(excelid::kFillUserPicture, DISPATCH_METHOD, VT_EMPTY, nullptr, XlParams(VTS_BSTR), path.c_str());
    }
    void SetShapeName(const std::wstring& text) override
    {
        if (!m_shape.m_lpDispatch)
            AfxThrowOleException(E_POINTER);
        m_shape.SetProperty(excelid::kShapeName, VT_BSTR, text.c_str());
    }
    // Name of the current shape up to its first dot, so shapes called "Photo.1" and "Photo.2" both
    // stand for the tag "Photo". A name without a dot is returned whole.
    std::wstring GetShapeName() override
    {
        if (!m_shape.m_lpDispatch)
            AfxThrowOleException(E_POINTER);
        CString name;
        m_shape.GetProperty(excelid::kShapeName, VT_BSTR, &name);
        const std::wstring whole = name.GetString();
        return whole.substr(0, whole.find(L'.'));
    }
    void SetShapeLongText(const std::wstring&) override {}
    std::wstring GetShapeText() override { return {}; }

    // Tag text without its "%%" marks and outer blanks: "%% Name,COL %%" gives "Name,COL", or
    // "name,col" when lower is set. The ",col" or ",row" part is still there; GetTagText takes it
    // off.
    std::wstring GetTagName(bool lower) const
    {
        std::wstring name = m_tagText.size() >= 4 ? tags::Trim(std::wstring_view(m_tagText).substr(2, m_tagText.size() - 4))
                                                  : std::wstring();
        return lower ? LowerAscii(name) : name;
    }

    // Borrowed, not owned. While it is null, loop tags stay in the cells as they are.
    IDocGenLoopParserFactory* m_factory = nullptr;
    // Path of the saved workbook. It is cleared when a new report is begun, so after a failed fill
    // it does not name the previous one.
    std::wstring m_output;

    bool MakeToolingComparison(const std::wstring& templatePath, const std::wstring& folder,
                               const ToolingColumnParser& parserFor);

private:
    // The filled workbook saved for the user and opened, Excel let go.
    bool LeaveFilledWorkbook(const std::wstring& templatePath)
    {
        // The references are released only once the save has worked; on failure the workbook stays
        // attached to this object.
        if (!LeaveReportForUser(*this, templatePath, L".xlsx", kWorkbookFormat, m_output))
            return false;
        m_sheet.ReleaseDispatch();
        m_workbook.ReleaseDispatch();
        ReleaseApplication();
        return m_errorCode == 0;
    }

    // One tag of the comparison template. The row number stays valid while the columns are filled,
    // because from then on only columns are inserted.
    struct TagRow {
        LONG row;
        std::wstring text;
    };
    void ReadTagColumn();
    void FillValueColumn(IDocGenPlainParser& parser, const std::wstring& label, LONG column);
    void FinishComparison(LONG tagColumn);

    std::vector<TagRow> m_tagRows;
    // Width of the tag column in whole units, given to the value columns.
    double m_tagColumnWidth = 0;

    bool NextTagInText();
    void WriteCell(COleDispatchDriver& cell, const std::wstring& text);
    void FillCells();
    void FillShapes();
    void RunLoop(MTagElementIO& element);

    // Borrowed for the length of one GenerateFromTemplate call and null outside it.
    IDocGenPlainParser* m_parser = nullptr;
    COleDispatchDriver m_sheet;
    COleDispatchDriver m_cell;
    COleDispatchDriver m_shape;
    // The range searched for tags: the cells of the current sheet, attached by FillCells before
    // FindFirstTag may be called.
    COleDispatchDriver m_search;
    // Working copy of the current cell's text. Replacements are made here first and the whole text
    // is then written to the cell, so it must be reloaded whenever m_cell changes.
    std::wstring m_cellText;
    // Position in m_cellText where the current tag begins; going back to it makes the scan read
    // the replacement too.
    int32_t m_tagStart = 0;
    // Position where the search for the next tag goes on, or -1 when the cell's text is used up.
    int32_t m_next = 0;
    std::wstring m_tagText;
    // Addresses of cells inserted by loops on this sheet. A second loop in the same template cell
    // walks over them instead of inserting again.
    std::set<std::wstring> m_created;
    // Addresses of cells already finished on this sheet; meeting one again ends the search.
    std::set<std::wstring> m_visited;
    // Direction in which the current cell's loops grow: true for down, false for right (",col").
    bool m_down = true;
    // True from the second item of a loop on; it tells ReplaceWithText to carry the formula on
    // rather than take a new value.
    bool m_repeating = false;
    std::unique_ptr<IDocGenLoopParser> m_loop;
};

// Takes the next complete tag from the current cell. In "a %%X%% b %%Y%%" the first call finds
// "%%X%%" at 2 and sets m_next to 7; the second finds "%%Y%%" at 10 and, as the text ends there,
// sets m_next to -1. An opening "%%" without a partner gives no tag.
bool MExcelDocReportImpl::NextTagInText()
{
    if (m_next < 0)
        return false;
    const size_t open = m_cellText.find(L"%%", size_t(m_next));
    if (open == std::wstring::npos)
        return false;
    const size_t close = m_cellText.find(L"%%", open + 2);
    if (close == std::wstring::npos)
        return false;
    m_tagText = m_cellText.substr(open, close + 2 - open);
    m_tagStart = int32_t(open);
    m_next = close + 2 >= m_cellText.size() ? -1 : int32_t(close + 2);
    return true;
}

bool MExcelDocReportImpl::FindFirstTag()
{
    if (!m_search.m_lpDispatch)
        AfxThrowOleException(E_POINTER);
    // The star is a wildcard of Excel's search, so this matches cells with a pair of marks;
    // NextTagInText then finds the exact tags in the text.
    XlArg what{std::wstring(L"%%*%%")};
    XlArg direction{LONG(excelid::kSearchNext)};
    VARIANT* m = CMSOfficeDocModel::Missing();
    IDispatch* found = nullptr;
    m_search.InvokeHelper(excelid::kRangeFind, DISPATCH_METHOD, VT_DISPATCH, &found,
                          XlParams(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                     VTS_VARIANT VTS_VARIANT),
                          &what.v, m, m, m, m, &direction.v, m, m, m);
    if (!found)
        return false;
    m_cell.AttachDispatch(found);
    m_cellText = XlVariantText(m_cell, excelid::kRangeText);
    m_next = 0;
    if (!NextTagInText())
        return false;
    m_down = GetTagName(true).find(L",col") == std::wstring::npos;
    return true;
}

// Goes on with the tags left in the current cell, then with the next matching cell. Excel's search
// wraps round at the end of the sheet and finds unresolved tags again, so the visited addresses
// are what makes the walk end.
bool MExcelDocReportImpl::FindNextTag()
{
    for (;;) {
        if (NextTagInText())
            return m_visited.count(XlAddress(m_cell)) == 0;
        m_visited.insert(XlAddress(m_cell));
        XlArg after(m_cell.m_lpDispatch);
        IDispatch* found = nullptr;
        m_search.InvokeHelper(excelid::kRangeFindNext, DISPATCH_METHOD, VT_DISPATCH, &found, XlParams(VTS_VARIANT),
                              &after.v);
        if (!found)
            return false;
        COleDispatchDriver next(found);
        if (m_visited.count(XlAddress(next)))
            return false;
        // Detaching passes the reference on to m_cell; otherwise the local driver would release it
        // at the end of the block.
        m_cell.AttachDispatch(next.DetachDispatch());
        m_cellText = XlVariantText(m_cell, excelid::kRangeText);
        m_next = 0;
    }
}

// Tag name as the parser knows it, with the direction mark after the first comma removed:
// "Name,COL" gives "Name" and "Name,row,x" gives "Name,x".
std::wstring MExcelDocReportImpl::GetTagText()
{
    std::wstring name = GetTagName(false);
    const size_t comma = name.find(L',');
    if (comma != std::wstring::npos) {
        const std::wstring rest = LowerAscii(name.substr(comma, 4));
        if (rest == L",col" || rest == L",row")
            name.erase(comma, 4);
    }
    return name;
}

// Text that begins with "=" is written as a formula, the rest as a value. A formula that Excel
// refuses is replaced in the cell by an error message, so one bad formula does not stop the
// report. The message starts with "ERROR", so it goes in as a plain value.
void MExcelDocReportImpl::WriteCell(COleDispatchDriver& cell, const std::wstring& text)
{
    try {
        XlPutText(cell, !text.empty() && text[0] == L'=' ? excelid::kRangeFormula : excelid::kRangeValue2, text);
    } catch (const COleDispatchException& e) {
        const std::wstring description = e.m_strDescription.GetString();
        CString message;
        message.Format(L"ERROR: %s in formula \"%s\"", description.empty() ? L"no info" : description.c_str(),
                       text.c_str());
        XlPutText(cell, excelid::kRangeValue2, message.GetString());
    } catch (const COleException& e) {
        CString message;
        message.Format(L"ERROR: %s in formula \"%s\"", L"no info", text.c_str());
        XlPutText(cell, excelid::kRangeValue2, message.GetString());
    }
}

void MExcelDocReportImpl::ReplaceWithText(const std::wstring& value)
{
    // The tag is searched for afresh, because RunLoop may have put another cell's text into
    // m_cellText since the tag was found. If the text no longer holds it, nothing is written.
    const size_t at = m_cellText.find(m_tagText);
    if (at == std::wstring::npos)
        return;
    m_tagStart = int32_t(at);
    const size_t after = at + m_tagText.size();
    m_next = after >= m_cellText.size() ? -1 : int32_t(after);
    const bool formula = tags::StartsWithNoCase(GetTagName(false), L"StlFormula");
    // Any replacement other than a repeated StlFormula becomes the new carried text. In a repeated
    // StlFormula the value passed in is ignored and the carried text is used.
    if (!(formula && m_repeating))
        g_lastReplacement = value;
    // The carried formula moves one step per item, in the tag's own direction. If the first item
    // wrote "=A1*2", a loop going down continues with "=A2*2" and "=A3*2", and one marked ",col"
    // with "=B1*2" and "=C1*2".
    if (formula && m_repeating && !g_lastReplacement.empty() && g_lastReplacement[0] == L'=')
        g_lastReplacement = ShiftFormulaReferences(g_lastReplacement, GetTagName(true).find(L",col") == std::wstring::npos);
    const std::wstring replacement = formula ? g_lastReplacement : value;
    m_cellText.replace(at, m_tagText.size(), replacement);
    // Moves the scan behind the replacement, whose length usually differs from the tag's. With a
    // tag of 9 characters at 4 and the value "12", the scan goes on at 6 instead of 13.
    if (m_next >= 0)
        m_next = int32_t(at + replacement.size());
    WriteCell(m_cell, m_cellText);
}

// Writes the items of m_loop into a run of cells. With three items and a template cell in row 5,
// item 1 is written to row 5 and the insert pushes that cell to row 6; row 5 gets item 1 back and
// row 6 the template text for item 2. After the same step again, item 3 stays in row 7, the moved
// template cell, and rows 5 and 6 are listed in m_created.
void MExcelDocReportImpl::RunLoop(MTagElementIO& element)
{
    const LONG row = XlLong(m_cell, excelid::kRangeRow), column = XlLong(m_cell, excelid::kRangeColumn);
    // Read before the first item overwrites the cell; each further item starts from this text. It
    // is the formula and not the displayed text, because it is written back to cells.
    const std::wstring templateText = XlVariantText(m_cell, excelid::kRangeFormula);
    const int32_t tagStart = m_tagStart, next = m_next;
    bool resolved = false;
    while (!m_loop->AtEnd()) {
        resolved = m_loop->ProcessElement(element);
        m_loop->Advance();
        // No cell is added for an item that was not resolved or after the last item, so the run
        // does not end in a cell still holding the template text.
        if (!resolved || m_loop->AtEnd())
            continue;
        m_repeating = true;
        const LONG r = XlLong(m_cell, excelid::kRangeRow), c = XlLong(m_cell, excelid::kRangeColumn);
        // An earlier loop in the same template cell already made this cell. Its neighbour then
        // exists too and still holds this loop's tag, so the loop moves there instead of
        // inserting.
        if (m_created.count(XlAddress(m_cell))) {
            m_cell.AttachDispatch(XlCellAt(m_sheet, m_down ? r + 1 : r, m_down ? c : c + 1));
            m_cellText = XlVariantText(m_cell, excelid::kRangeFormula);
            continue;
        }
        // AutoFilter is switched off before cells are pushed to the right, and is not switched on
        // again here. An application that lacks the property is accepted; other errors go up.
        if (!m_down) {
            try {
                BOOL filter = FALSE;
                m_sheet.GetProperty(excelid::kSheetAutoFilterMode, VT_BOOL, &filter);
                if (filter)
                    m_sheet.SetProperty(excelid::kSheetAutoFilterMode, VT_BOOL, FALSE);
            } catch (const COleException& e) {
                if (!XlMemberMissing(e.m_sc))
                    throw;
            } catch (const COleDispatchException& e) {
                if (!XlMemberMissing(e.m_scError))
                    throw;
            }
        }
        // Kept because the insert leaves an empty cell at the old place; the finished item is
        // written back there.
        const std::wstring written = m_cellText;
        XlArg shift{LONG(m_down ? excelid::kDirectionDown : kShiftRight)};
        m_cell.InvokeHelper(excelid::kRangeInsert, DISPATCH_METHOD, VT_EMPTY, nullptr, XlParams(VTS_VARIANT VTS_VARIANT),
                            &shift.v, CMSOfficeDocModel::Missing());
        // Uses the position read before the insert: m_cell itself follows its cell to the new
        // place.
        COleDispatchDriver inserted(XlCellAt(m_sheet, r, c));
        WriteCell(inserted, written);
        m_created.insert(XlAddress(inserted));
        // The template cell moved one place on; it takes the next item.
        m_cell.AttachDispatch(XlCellAt(m_sheet, m_down ? r + 1 : r, m_down ? c : c + 1));
        WriteCell(m_cell, templateText);
        m_cellText = templateText;
    }
    m_repeating = false;
    // Back to the first cell of the run, where any further tags of the template cell are read.
    m_cell.AttachDispatch(XlCellAt(m_sheet, row, column));
    m_cellText = XlVariantText(m_cell, excelid::kRangeText);
    // After a resolved last item the scan starts again where the tag stood, so tags inside the
    // value are found. An empty loop or an unresolved item continues behind the tag, which would
    // otherwise be found again at once.
    m_next = resolved ? tagStart : next;
}

// Fills the cells of the current sheet. m_sheet and m_parser must be set before.
void MExcelDocReportImpl::FillCells()
{
    m_search.AttachDispatch(XlGet(m_sheet, excelid::kCells));
    std::map<std::wstring, bool> directions;
    MTagElementIO element(*this);
    for (bool found = FindFirstTag(); found; found = FindNextTag()) {
        const int32_t kind = m_parser->GetLoopKind(GetTagText());
        const std::wstring address = XlAddress(m_cell);
        const auto known = directions.find(address);
        // The first tag of a cell fixes the direction for the whole cell. In "%%A,col%% %%B%%" the
        // tag B also grows to the right, so its loop meets the cells that A's loop inserted.
        if (known == directions.end()) {
            m_down = GetTagName(true).find(L",col") == std::wstring::npos;
            directions[address] = m_down;
        } else {
            m_down = known->second;
        }
        // Kind 0 is an ordinary tag; other kinds need a loop parser. If there is no factory, or it
        // gives none, the tag stays and the scan goes on behind it.
        if (kind != 0) {
            m_loop.reset(m_factory ? m_factory->CreateLoopParser(kind, m_parser) : nullptr);
            if (m_loop)
                RunLoop(element);
            continue;
        }
        // A resolved tag is scanned again from its start, so tags brought in by the value are
        // replaced as well. An unresolved one is left behind, since m_next already points past it.
        if (m_parser->ProcessElement(element))
            m_next = m_tagStart;
    }
    m_loop.reset();
    m_cell.ReleaseDispatch();
    m_search.ReleaseDispatch();
}

// Offers each shape of the current sheet to the parser through m_shape, which is set only while
// that shape is being handled.
void MExcelDocReportImpl::FillShapes()
{
    COleDispatchDriver shapes;
    try {
        shapes.AttachDispatch(XlGet(m_sheet, excelid::kSheetShapes));
    } catch (const COleException& e) {
        if (XlMemberMissing(e.m_sc))
            return; // a sheet without drawings
        throw;
    } catch (const COleDispatchException& e) {
        if (XlMemberMissing(e.m_scError))
            return;
        throw;
    }
    // The shapes are listed before the first is filled, so the walk by index does not depend on
    // what filling does to Excel's collection.
    std::vector<std::unique_ptr<COleDispatchDriver>> listed;
    for (LONG i = 1; i <= XlLong(shapes, excelid::kCount); ++i) {
        XlArg index(i);
        IDispatch* shape = nullptr;
        shapes.InvokeHelper(excelid::kItem, DISPATCH_METHOD, VT_DISPATCH, &shape, XlParams(VTS_VARIANT), &index.v);
        listed.push_back(std::make_unique<COleDispatchDriver>(shape));
    }
    MShapeTagElementIO element(*this);
    for (auto& shape : listed) {
        m_shape.AttachDispatch(shape->DetachDispatch());
        m_parser->ProcessElement(element);
        m_shape.ReleaseDispatch();
    }
}

// Fills a new workbook made from the template, sheet by sheet. An error code already set stops it
// at once, and a document still open is closed first. The parser is only borrowed.
bool MExcelDocReportImpl::GenerateFromTemplate(IDocGenPlainParser* parser, const std::wstring& templatePath)
{
    if (m_errorCode < 0)
        return false;
    if (IsDocumentOpen())
        CloseDocument(false);
    if (!EnsureApplication() || !CreateFromTemplate(templatePath))
        return false;
    m_parser = parser;
    m_output.clear();
    const bool filled = Guarded([&] {
        COleDispatchDriver sheets(XlGet(m_workbook, excelid::kWorkbookSheets));
        for (LONG i = 1; i <= XlLong(sheets, excelid::kCount); ++i) {
            XlArg index(i);
            IDispatch* sheet = nullptr;
            sheets.InvokeHelper(excelid::kItem, DISPATCH_METHOD, VT_DISPATCH, &sheet, XlParams(VTS_VARIANT), &index.v);
            m_sheet.AttachDispatch(sheet);
            FillCells();
            FillShapes();
            // Addresses carry no sheet name, so "$A$1" of this sheet would count as visited on the
            // next one if the sets were kept.
            m_created.clear();
            m_visited.clear();
        }
        // The fill ends on the last sheet; the first is brought to the front for the user.
        XlArg first{LONG(1)};
        IDispatch* sheet = nullptr;
        sheets.InvokeHelper(excelid::kItem, DISPATCH_METHOD, VT_DISPATCH, &sheet, XlParams(VTS_VARIANT), &first.v);
        m_sheet.AttachDispatch(sheet);
        m_application.SetProperty(excelid::kAppVisible, VT_BOOL, TRUE);
        m_sheet.InvokeHelper(excelid::kSheetActivate, DISPATCH_METHOD, VT_EMPTY, nullptr, XlParams(VTS_NONE));
    });
    // Reset before the result is looked at, so no pointer to the caller's parser remains after a
    // failed fill either.
    m_parser = nullptr;
    if (!filled)
        return false;
    return LeaveFilledWorkbook(templatePath);
}

// Opens a workbook from the template without filling any tags, saves it as a copy and shows it.
// When Excel or the template cannot be opened, the result depends on whether an error code was
// set.
bool MExcelDocReportImpl::RunStartTemplate(const std::wstring& templatePath)
{
    if (m_errorCode < 0)
        return false;
    if (IsDocumentOpen())
        CloseDocument(false);
    if (!EnsureApplication() || !CreateFromTemplate(templatePath))
        return m_errorCode == 0;
    // The copy goes to a private folder emptied at the next start, never beside the
    // template; its macros are not run.
    const std::wstring folder = StartTemplateCopyFolder();
    std::string made;
    const std::string fs = hvn::win::ToFsPath(folder);
    // Creates the folders from the top down, as mkdir makes one level at a time: "/a/b" gives
    // "/a", then "/a/b". Starting at 1 skips the root, and levels that already exist just make
    // mkdir fail, which is ignored. New levels are open to the user alone.
    for (size_t at = 1; at <= fs.size(); ++at)
        if (at == fs.size() || fs[at] == '/')
            ::mkdir(fs.substr(0, at).c_str(), 0700);
    std::wstring base = ReportText(kStartCopyName);
    if (base.empty())
        base = L"Start template";
    std::wstring path = folder + L"/" + base + L".xlsx";
    struct stat st {};
    // Looks for a free name so that an earlier copy is not overwritten: "Start template.xlsx",
    // then "Start template 1.xlsx", "Start template 2.xlsx" and so on. The upper bound keeps the
    // search from running without end.
    for (int n = 1; ::stat(hvn::win::ToFsPath(path).c_str(), &st) == 0 && n < 100000; ++n)
        path = folder + L"/" + base + L" " + std::to_wstring(n) + L".xlsx";
    if (SaveAsFormat(path, kWorkbookFormat)) {
        m_output = path;
        Guarded([&] { m_application.SetProperty(excelid::kAppVisible, VT_BOOL, TRUE); });
        TellAndOpenReport(path);
        m_sheet.ReleaseDispatch();
        m_workbook.ReleaseDispatch();
        ReleaseApplication();
    }
    return m_errorCode == 0;
}

// ---- the tooling comparison -----------------------------------------------------------------

namespace {

// Number of the message for a folder without tooling files; its text may hold "%s" as the place
// for the folder.
constexpr unsigned kNoToolingFiles = 35402;
// The rows of Excel's largest sheets: a tag in the last row ends the scan there.
constexpr LONG kLargestSheetRows = 1048576;

IDispatch* XlItem(COleDispatchDriver& collection, LONG index)
{
    XlArg i(index);
    IDispatch* out = nullptr;
    collection.InvokeHelper(excelid::kItem, DISPATCH_METHOD, VT_DISPATCH, &out, XlParams(VTS_VARIANT), &i.v);
    if (!out)
        AfxThrowOleException(E_POINTER);
    return out;
}

// Item of a range (rows, columns or cells) takes a row and a column, the second left out.
IDispatch* XlRangeItem(COleDispatchDriver& range, LONG index)
{
    XlArg i(index);
    IDispatch* out = nullptr;
    range.InvokeHelper(excelid::kItem, DISPATCH_METHOD, VT_DISPATCH, &out, XlParams(VTS_VARIANT VTS_VARIANT), &i.v,
                       CMSOfficeDocModel::Missing());
    if (!out)
        AfxThrowOleException(E_POINTER);
    return out;
}

// Does what Ctrl+Down does in Excel: from an empty cell it lands on the next filled one below, or
// on the sheet's last row if there is none.
IDispatch* XlEndDown(COleDispatchDriver& cell)
{
    IDispatch* out = nullptr;
    cell.InvokeHelper(excelid::kRangeEnd, DISPATCH_PROPERTYGET, VT_DISPATCH, &out, XlParams(VTS_I4),
                      LONG(excelid::kDirectionDown));
    if (!out)
        AfxThrowOleException(E_POINTER);
    return out;
}

void XlCall(COleDispatchDriver& d, DISPID id)
{
    d.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, XlParams(VTS_NONE));
}

// The whole column of the sheet, by number.
IDispatch* XlColumn(COleDispatchDriver& sheet, LONG column)
{
    COleDispatchDriver cells(XlGet(sheet, excelid::kCells));
    COleDispatchDriver columns(XlGet(cells, excelid::kRangeColumns));
    return XlRangeItem(columns, column);
}

// The ".mte", then the ".mts" files of the folder (any case), each kind in name order.

std::wstring BaseNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

// A folder that cannot be opened gives an empty list, just like one without matching files. Names
// are sorted by character code, so "10.mts" comes before "2.mts".
std::vector<std::wstring> ToolingFilesOf(const std::wstring& folder)
{
    std::vector<std::wstring> found[2];
    DIR* dir = ::opendir(hvn::win::ToFsPath(folder).c_str());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir)) {
        const std::wstring name = hvn::win::Utf8ToWide(entry->d_name);
        // At least one character has to stand before the four of the extension, so a file called
        // just ".mts" is left out.
        if (name.size() < 5)
            continue;
        std::wstring extension = name.substr(name.size() - 4);
        for (wchar_t& c : extension)
            c = wchar_t(std::towlower(c));
        const std::wstring path = folder + L"/" + name;
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is taken too, while a folder
        // with a matching name is not.
        if (::stat(hvn::win::ToFsPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (extension == L".mte")
            found[0].push_back(path);
        else if (extension == L".mts")
            found[1].push_back(path);
    }
    ::closedir(dir);
    std::vector<std::wstring> files;
    for (auto& kind : found) {
        std::sort(kind.begin(), kind.end());
        files.insert(files.end(), kind.begin(), kind.end());
    }
    return files;
}

// Replaces the tags in one cell text. Text without "%%" is taken as a single tag name; otherwise
// the marked parts are replaced, so with Dia = 12 the text "D=%%Dia%% mm" gives "D=12 mm". Returns
// whether anything was replaced; if not, result is the text itself.
bool ExpandCellTags(IDocGenPlainParser& parser, const std::wstring& text, std::wstring& result)
{
    result = text;
    if (text.empty())
        return false;
    // Picture tags count as not found, since a cell value can only take text.
    auto evaluate = [&parser](const std::wstring& tag, std::wstring& value) {
        bool picture = false;
        MSViewParams parameters = DefaultViewParams();
        value.clear();
        return !tag.empty() && parser.FindTag(tag, picture) && !picture && parser.GetTagValue(tag, value, parameters);
    };
    std::wstring value;
    if (text.find(L"%%") == std::wstring::npos) {
        if (!evaluate(text, value))
            return false;
        result = value;
        return true;
    }
    std::wstring out;
    bool any = false;
    size_t at = 0;
    for (;;) {
        const size_t open = text.find(L"%%", at);
        const size_t close = open == std::wstring::npos ? open : text.find(L"%%", open + 2);
        // No further complete pair: the rest is copied as it is, including a lone "%%".
        if (close == std::wstring::npos) {
            out.append(text, at, std::wstring::npos);
            break;
        }
        out.append(text, at, open - at);
        if (evaluate(text.substr(open + 2, close - open - 2), value)) {
            out += value;
            any = true;
        } else {
            // An unknown tag keeps its marks, so it stays visible in the finished table.
            out.append(text, open, close + 2 - open);
        }
        at = close + 2;
    }
    if (any)
        result = out;
    return any;
}

// Reads the tags of column 2 with their rows, and makes room for the heading row. With tags in
// rows 3, 4 and 9 the scan reads 3 and 4, jumps from the empty row 5 to 9, then from 10 to the
// last row, where the next jump does not move and the scan ends.
void MExcelDocReportImpl::ReadTagColumn()
{
    COleDispatchDriver column(XlColumn(m_sheet, 2));
    VARIANT width;
    VariantInit(&width);
    column.InvokeHelper(excelid::kRangeColumnWidth, DISPATCH_PROPERTYGET, VT_VARIANT, &width, nullptr);
    VARIANT number;
    VariantInit(&number);
    // The fraction is cut off, so 8.43 gives 8. A width that is no number gives 0.
    m_tagColumnWidth = SUCCEEDED(VariantChangeType(&number, &width, 0, VT_R8)) ? std::trunc(number.dblVal) : 0;
    VariantClear(&width);
    m_tagRows.clear();
    COleDispatchDriver rows(XlGet(column, excelid::kRangeRows));
    auto textAt = [&rows](LONG row) {
        COleDispatchDriver cell(XlRangeItem(rows, row));
        return XlVariantText(cell, excelid::kRangeText);
    };
    // Called only for rows whose text is empty; from inside a filled run the jump would go to the
    // end of that run and miss the tags between.
    auto nextFilled = [&rows](LONG row) {
        COleDispatchDriver cell(XlRangeItem(rows, row));
        COleDispatchDriver end(XlEndDown(cell));
        return XlLong(end, excelid::kRangeRow);
    };
    LONG r = textAt(1).empty() ? nextFilled(1) : 1;
    // The file names take row 1: tags that start there or in row 2 move down one row.
    if (r == 1 || r == 2) {
        COleDispatchDriver cells(XlGet(m_sheet, excelid::kCells));
        COleDispatchDriver sheetRows(XlGet(cells, excelid::kRangeRows));
        COleDispatchDriver first(XlRangeItem(sheetRows, 1));
        XlArg shift;
        first.InvokeHelper(excelid::kRangeInsert, DISPATCH_METHOD, VT_EMPTY, nullptr, XlParams(VTS_VARIANT VTS_VARIANT),
                           CMSOfficeDocModel::Missing(), CMSOfficeDocModel::Missing());
        ++r;
    }
    // Empty runs are jumped over; the scan ends where the jump does not move (the last row,
    // whatever the sheet's size).
    while (r <= kLargestSheetRows) {
        std::wstring text = textAt(r);
        if (!text.empty()) {
            m_tagRows.push_back({r, std::move(text)});
            ++r;
            continue;
        }
        const LONG next = nextFilled(r);
        if (next <= r)
            break;
        r = next;
    }
}

// Writes one file's values into a column that MakeToolingComparison has just inserted: the label
// in row 1, then a value beside each tag. A tag the parser does not know shows its own text, as
// the result of ExpandCellTags is not checked.
void MExcelDocReportImpl::FillValueColumn(IDocGenPlainParser& parser, const std::wstring& label, LONG column)
{
    if (m_tagRows.empty())
        return;
    {
        COleDispatchDriver cell(XlCellAt(m_sheet, 1, column));
        XlPutText(cell, excelid::kRangeValue, label);
        COleDispatchDriver whole(XlColumn(m_sheet, column));
        whole.SetProperty(excelid::kRangeColumnWidth, VT_R8, m_tagColumnWidth);
    }
    for (const TagRow& tag : m_tagRows) {
        std::wstring value;
        ExpandCellTags(parser, tag.text, value);
        COleDispatchDriver cell(XlCellAt(m_sheet, tag.row, column));
        XlPutText(cell, excelid::kRangeValue, value);
    }
}

// Tidies the sheet once the values are in. tagColumn is where the tags ended up: with three files
// they moved from column 2 to 5, and the values fill 2 to 4. If no file could be loaded it is
// still 2, lastValue is 1, and the steps for value columns are skipped.
void MExcelDocReportImpl::FinishComparison(LONG tagColumn)
{
    const LONG lastValue = tagColumn - 1;
    // Each value row takes the format of its tag cell.
    if (!m_tagRows.empty() && lastValue >= 2)
        for (LONG r = m_tagRows.front().row; r <= m_tagRows.back().row; ++r) {
            COleDispatchDriver tag(XlCellAt(m_sheet, r, tagColumn));
            if (XlVariantText(tag, excelid::kRangeText).empty())
                continue;
            // Without a destination, Copy puts the cell on the clipboard, from where PasteSpecial
            // takes just the formats; the values already written stay.
            tag.InvokeHelper(excelid::kRangeCopy, DISPATCH_METHOD, VT_EMPTY, nullptr, XlParams(VTS_VARIANT),
                             CMSOfficeDocModel::Missing());
            COleDispatchDriver from(XlCellAt(m_sheet, r, 2)), to(XlCellAt(m_sheet, r, lastValue));
            XlArg address(XlAddress(from) + L":" + XlAddress(to));
            IDispatch* range = nullptr;
            m_sheet.InvokeHelper(excelid::kRange, DISPATCH_PROPERTYGET, VT_DISPATCH, &range,
                                 XlParams(VTS_VARIANT VTS_VARIANT), &address.v, CMSOfficeDocModel::Missing());
            COleDispatchDriver values(range);
            XlArg paste{LONG(excelid::kPasteFormats)}, operation{LONG(excelid::kPasteNoOperation)};
            values.InvokeHelper(excelid::kRangePasteSpecial, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                XlParams(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT), &paste.v, &operation.v,
                                CMSOfficeDocModel::False(), CMSOfficeDocModel::False());
        }
    {
        // Deleted only now, because the loop above needs the tag cells as the source of the
        // formats.
        COleDispatchDriver tags(XlColumn(m_sheet, tagColumn));
        tags.InvokeHelper(excelid::kRangeDelete, DISPATCH_METHOD, VT_EMPTY, nullptr, XlParams(VTS_VARIANT),
                          CMSOfficeDocModel::Missing());
    }
    // The widths are fitted after the deletion, which does not move the value columns, as they lie
    // to the left of the tags.
    if (lastValue >= 2) {
        COleDispatchDriver from(XlCellAt(m_sheet, 1, lastValue)), to(XlCellAt(m_sheet, 1, 2));
        XlArg address(XlAddress(from) + L":" + XlAddress(to));
        IDispatch* range = nullptr;
        m_sheet.InvokeHelper(excelid::kRange, DISPATCH_PROPERTYGET, VT_DISPATCH, &range,
                             XlParams(VTS_VARIANT VTS_VARIANT), &address.v, CMSOfficeDocModel::Missing());
        COleDispatchDriver row(range);
        COleDispatchDriver columns(XlGet(row, excelid::kRangeEntireColumn));
        XlCall(columns, excelid::kRangeAutoFit);
    }
    {
        COleDispatchDriver windows(XlGet(m_workbook, excelid::kWorkbookWindows));
        COleDispatchDriver window(XlItem(windows, 1));
        // Scrolled to the top left first, because Excel counts the split from the first visible
        // row and column. Column 1 and rows 1 and 2 then stay in view.
        window.SetProperty(excelid::kWindowScrollRow, VT_I4, LONG(1));
        window.SetProperty(excelid::kWindowScrollColumn, VT_I4, LONG(1));
        window.SetProperty(excelid::kWindowSplitColumn, VT_I4, LONG(1));
        window.SetProperty(excelid::kWindowSplitRow, VT_I4, LONG(2));
        window.SetProperty(excelid::kWindowFreezePanes, VT_BOOL, TRUE);
    }
    COleDispatchDriver page(XlGet(m_sheet, excelid::kSheetPageSetup));
    // The same column and rows that are frozen on the screen are repeated on the printed pages.
    XlPutText(page, excelid::kPagePrintTitleColumns, L"$A:$A");
    XlPutText(page, excelid::kPagePrintTitleRows, L"$1:$2");
}

bool MExcelDocReportImpl::MakeToolingComparison(const std::wstring& templatePath, const std::wstring& folder,
                                                const ToolingColumnParser& parserFor)
{
    if (m_errorCode < 0)
        return false;
    m_output.clear();
    const std::vector<std::wstring> files = ToolingFilesOf(folder);
    // Checked before Excel is started, so an empty folder costs nothing but a message. The
    // negative code also makes further reports on this object return at once while it is set.
    if (files.empty()) {
        m_errorCode = -1;
        m_errorSource = ReportText(kNoToolingFiles);
        const size_t at = m_errorSource.find(L"%s");
        if (at != std::wstring::npos)
            m_errorSource.replace(at, 2, folder);
        else
            m_errorSource += L" " + folder;
        m_errorDescription.clear();
        return false;
    }
    if (IsDocumentOpen())
        CloseDocument(false);
    if (!EnsureApplication())
        return false;
    // The template is opened with the text conversion setting on, as Excel's own reports do.
    int32_t conversion = 0;
    // The setting belongs to the application and not to the workbook, so it is changed only if the
    // old value could be read and can be put back.
    const bool remembered = GetApplicationLong(excelid::kAppTextConversionSetting, conversion);
    if (remembered)
        SetApplicationLong(excelid::kAppTextConversionSetting, 1);
    const bool created = CreateFromTemplate(templatePath);
    // Restored before the result is looked at, so a template that fails to open does not leave
    // Excel with the changed setting.
    if (remembered)
        SetApplicationLong(excelid::kAppTextConversionSetting, conversion);
    if (!created)
        return false;
    const bool filled = Guarded([&] {
        ReadTagColumn();
        // Column for the next file, and at the same time the column where the tags now stand. The
        // first file is inserted at 2 and pushes the tags to 3, the second at 3 and pushes them to
        // 4, so the files stay in list order from left to right.
        LONG next = 2;
        for (const std::wstring& path : files) {
            MDocGenCorvanDoc document;
            MFileTagged file;
            // A file that is no tagged file is passed over; the loader tells about the others.
            if (!file.OPEN_READ(MFileName(path.c_str())))
                continue;
            std::optional<CWaitCursorScope> wait;
            if (CWinApp* app = AfxGetApp())
                wait.emplace(*app);
            // Comes before the insert, so a file that cannot be loaded leaves no empty column.
            if (!LoadToolingFile(path, document, file))
                continue;
            {
                COleDispatchDriver column(XlColumn(m_sheet, next));
                column.InvokeHelper(excelid::kRangeInsert, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                    XlParams(VTS_VARIANT VTS_VARIANT), CMSOfficeDocModel::Missing(),
                                    CMSOfficeDocModel::Missing());
            }
            // Takes the parser chain down on leaving the block, also when Excel throws. It is
            // declared after the document, so the chain goes first and never outlives the data it
            // was built on.
            struct Chain {
                IDocGenPlainParser* parser;
                ~Chain()
                {
                    if (parser)
                        parser->DestroyChain();
                }
            } chain{parserFor ? parserFor(document, path) : nullptr};
            if (chain.parser)
                FillValueColumn(*chain.parser, BaseNameOf(path), next);
            // Counted even when there was no parser, because the column has been inserted and the
            // tags have moved all the same.
            ++next;
        }
        FinishComparison(next);
        m_application.SetProperty(excelid::kAppVisible, VT_BOOL, TRUE);
    });
    if (!filled)
        return false;
    return LeaveFilledWorkbook(templatePath);
}

// ---- the holder ----------------------------------------------------------------------------

MExcelDocReport::MExcelDocReport() : m_impl(std::make_unique<MExcelDocReportImpl>()) {}
// Defined here because the unique_ptr can delete the implementation only where its class is
// complete.
MExcelDocReport::~MExcelDocReport() = default;
bool MExcelDocReport::EnsureApplication()
{
    return m_impl->EnsureApplication();
}
bool MExcelDocReport::CreateFromTemplate(const std::wstring& templatePath)
{
    return m_impl->CreateFromTemplate(templatePath);
}
bool MExcelDocReport::RunStartTemplate(const std::wstring& templatePath)
{
    return m_impl->RunStartTemplate(templatePath);
}
bool MExcelDocReport::GenerateFromTemplate(IDocGenPlainParser* parser, const std::wstring& templatePath)
{
    return m_impl->GenerateFromTemplate(parser, templatePath);
}
bool MExcelDocReport::MakeToolingComparison(const std::wstring& templatePath, const std::wstring& folder,
                                            const ToolingColumnParser& parserFor)
{
    return m_impl->MakeToolingComparison(templatePath, folder, parserFor);
}
// The factory is not taken over: it has to live until the last report that uses it is finished.
void MExcelDocReport::SetLoopParserFactory(IDocGenLoopParserFactory* factory)
{
    m_impl->m_factory = factory;
}
// Refers to the string inside the implementation: it changes with the next report and ends with
// this object, so a caller that needs it longer must copy it.
const std::wstring& MExcelDocReport::GetOutputPath() const
{
    return m_impl->m_output;
}
std::wstring MExcelDocReport::GetErrorText() const
{
    return m_impl->GetErrorText();
}
const std::wstring& MExcelDocReport::GetErrorSource() const
{
    return m_impl->GetErrorSource();
}
const std::wstring& MExcelDocReport::GetErrorDescription() const
{
    return m_impl->GetErrorDescription();
}

} // namespace reports
