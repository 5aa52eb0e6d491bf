/*
 * Drives Excel through automation to tie a workbook to a quotation. LinkWorkbook scans the sheets
 * for tagged cells and fills two binding lists, one for values the workbook supplies and one for
 * values the quotation supplies. ReadWorkbookValues refreshes the first list from the linked copy,
 * EvaluateQuotationValues resolves the second through the parser with the first as an extra
 * source, and WriteQuotationValues puts the results into the cells, so the steps belong in that
 * order. The Excel operations begin with Start, do their scanning, reading or writing inside
 * Guarded, and turn a failure there into a MOleError.
 */
#include "reports/engine/bindings/ExcelIODoc.h"

#include "reports/engine/model/OfficeDispatchIds.h"

namespace reports {

namespace {

// Excel's "xlExcel9795"-numbered format code the linked copy is saved with.
constexpr int32_t kLinkedWorkbookFormat = 43;

// Reads an object property. A null result becomes an OLE exception, so callers can hand the
// pointer straight to a driver, which then releases it.
IDispatch* IODocGet(COleDispatchDriver& d, DISPID id)
{
    IDispatch* out = nullptr;
    d.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &out, nullptr);
    if (!out)
        AfxThrowOleException(E_POINTER);
    return out;
}

// The index counts from 1, as Excel's collections do, and travels as a VARIANT because Item also
// accepts a sheet name.
IDispatch* IODocSheet(COleDispatchDriver& workbook, int32_t index)
{
    COleDispatchDriver sheets(IODocGet(workbook, excelid::kWorkbookSheets));
    VARIANT i;
    VariantInit(&i);
    i.vt = VT_I4;
    i.lVal = index;
    IDispatch* out = nullptr;
    sheets.InvokeHelper(excelid::kItem, DISPATCH_PROPERTYGET, VT_DISPATCH, &out,
                        reinterpret_cast<const BYTE*>(VTS_VARIANT), &i);
    if (!out)
        AfxThrowOleException(DISP_E_BADINDEX);
    return out;
}

// The value of the cell at the address of the sheet; the caller clears it.
VARIANT IODocCellValue(COleDispatchDriver& workbook, int32_t sheet, const std::wstring& address)
{
    COleDispatchDriver s(IODocSheet(workbook, sheet));
    IDispatch* range = nullptr;
    s.InvokeHelper(excelid::kRange, DISPATCH_PROPERTYGET, VT_DISPATCH, &range,
                   reinterpret_cast<const BYTE*>(VTS_BSTR VTS_VARIANT), address.c_str(), CMSOfficeDocModel::Missing());
    if (!range)
        AfxThrowOleException(E_POINTER);
    // The driver takes over the range and releases it on return; the value is a copy that outlives
    // it.
    COleDispatchDriver r(range);
    VARIANT value;
    VariantInit(&value);
    r.InvokeHelper(excelid::kRangeValue, DISPATCH_PROPERTYGET, VT_VARIANT, &value, nullptr);
    return value;
}

// The address in A1 style, such as "$B$3". The style is the third of five optional arguments, so
// the others are filled with the missing marker.
std::wstring IODocAddress(COleDispatchDriver& range)
{
    CString text;
    VARIANT* m = CMSOfficeDocModel::Missing();
    VARIANT style;
    VariantInit(&style);
    style.vt = VT_I4;
    style.lVal = excelid::kReferenceA1;
    range.InvokeHelper(excelid::kRangeAddress, DISPATCH_PROPERTYGET, VT_BSTR, &text,
                       reinterpret_cast<const BYTE*>(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT), m, m,
                       &style, m, m);
    return text.str();
}

// The tag of a cell text: without its two leading and two trailing delimiter characters.
std::wstring IODocTag(const std::wstring& text)
{
    // "##width##" has 9 characters, so 5 are taken from position 2: "width". "####" gives an empty
    // tag, and so does any text shorter than four characters.
    return text.size() >= 4 ? text.substr(2, text.size() - 4) : std::wstring();
}

} // namespace

MFileName MExcelIODoc::GetWorkbookPath(const MFileName& quotationFile) const
{
    MFileName path(quotationFile);
    path.APPEND(m_workbookName);
    return path;
}

void MExcelIODoc::SetWorkbookName(const MFileName& name)
{
    if (std::wstring(name.GET()) != std::wstring(m_workbookName.GET()))
        m_workbookName = name;
}

bool MExcelIODoc::Start()
{
    if (StartApplication())
        return true;
    // Code -1 stands for Excel not being installed: the user gets a notice and the caller a plain
    // false. Any other code leaves through Throw.
    if (m_errorCode == -1) {
        if (m_notices.notInstalled)
            m_notices.notInstalled();
        return false;
    }
    Throw();
}

void MExcelIODoc::Throw() const
{
    throw MOleError{m_errorCode, m_errorSource, m_errorDescription};
}

// With close false the workbook reference is dropped but the document is not closed, so the user
// can go on working in the Excel window that was made visible before.
void MExcelIODoc::Finish(bool close)
{
    if (close)
        CloseDocument(false);
    else
        m_workbook.ReleaseDispatch();
    ReleaseApplication();
}

bool MExcelIODoc::LinkWorkbook(const MFileName& quotationFile, const std::wstring& workbookPath,
                               IDocGenParser& parser)
{
    // Both lists are emptied before Excel starts, so the earlier bindings are gone even when
    // linking fails. After a tag clash they hold what the new scan found.
    m_workbookValues.Clear();
    m_quotationValues.Clear();
    ClearError();
    if (!Start())
        return false;
    if (!CreateFromTemplate(workbookPath))
        Throw();
    std::set<std::wstring> clashes;
    const bool scanned = Guarded([&] {
        COleDispatchDriver sheets(IODocGet(m_workbook, excelid::kWorkbookSheets));
        LONG count = 0;
        sheets.InvokeHelper(excelid::kCount, DISPATCH_PROPERTYGET, VT_I4, &count, nullptr);
        for (int32_t index = 1; index <= count; ++index) {
            COleDispatchDriver sheet(IODocSheet(m_workbook, index));
            COleDispatchDriver used(IODocGet(sheet, excelid::kSheetUsedRange));
            // Each sheet is searched twice, for "##*##" and for "%%*%%"; the asterisk is Excel's
            // wildcard for any run of characters.
            for (const wchar_t* delimiter : {L"##", L"%%"}) {
                const std::wstring pattern = std::wstring(delimiter) + L"*" + delimiter;
                VARIANT what;
                VariantInit(&what);
                what.vt = VT_BSTR;
                // The variant owns this string, so it has to be cleared on the normal path and on
                // the exception path below.
                what.bstrVal = hvn::com::AllocBstr(pattern);
                VARIANT forward;
                VariantInit(&forward);
                forward.vt = VT_I4;
                forward.lVal = excelid::kSearchNext;
                VARIANT* m = Missing();
                IDispatch* found = nullptr;
                try {
                    used.InvokeHelper(excelid::kRangeFind, DISPATCH_METHOD, VT_DISPATCH, &found,
                                      reinterpret_cast<const BYTE*>(VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                                        VTS_VARIANT VTS_VARIANT VTS_VARIANT
                                                                            VTS_VARIANT VTS_VARIANT),
                                      &what, m, m, m, m, &forward, m, m, m);
                } catch (...) {
                    VariantClear(&what);
                    // Passed on so that Guarded sees the failure and the scan is reported as
                    // failed.
                    throw;
                }
                VariantClear(&what);
                // No match on this sheet is normal; the search goes on with the next delimiter.
                if (!found)
                    continue;
                COleDispatchDriver current(found);
                // FindNext wraps round to the start of the range, so the loop ends when it returns
                // to this address. With a single tagged cell that happens after one pass.
                const std::wstring first = IODocAddress(current);
                for (;;) {
                    const std::wstring address = IODocAddress(current);
                    VARIANT value;
                    VariantInit(&value);
                    current.InvokeHelper(excelid::kRangeValue, DISPATCH_PROPERTYGET, VT_VARIANT, &value, nullptr);
                    // VariantToText also clears the value, so no VariantClear follows.
                    const std::wstring text = VariantToText(value);
                    const std::wstring tag = IODocTag(text);
                    if (delimiter[0] == L'#') {
                        std::wstring known;
                        // A workbook tag the quotation can already answer is ambiguous. The lookup
                        // comes before the insert, so the first binding of a tag is not yet in the
                        // list handed to the parser.
                        if (parser.LookupTagValue(known, tag, &m_workbookValues))
                            clashes.insert(tag);
                        m_workbookValues.Insert({tag, index, address});
                    } else {
                        // The cell's original text, delimiters included, serves as the value until
                        // EvaluateQuotationValues replaces it.
                        m_quotationValues.Insert({tag, index, address, text});
                    }
                    VARIANT after;
                    VariantInit(&after);
                    after.vt = VT_DISPATCH;
                    // Borrowed without a reference of its own, so this variant must not be
                    // cleared: that would release the range current still holds.
                    after.pdispVal = current.m_lpDispatch;
                    IDispatch* next = nullptr;
                    used.InvokeHelper(excelid::kRangeFindNext, DISPATCH_METHOD, VT_DISPATCH, &next,
                                      reinterpret_cast<const BYTE*>(VTS_VARIANT), &after);
                    if (!next)
                        break;
                    // Releases the previous range and takes over the new one, so it must come
                    // after the FindNext call that used the old pointer.
                    current.AttachDispatch(next, TRUE);
                    if (IODocAddress(current) == first)
                        break;
                }
            }
        }
    });
    if (!scanned)
        Throw();
    // Clashes are gathered over all sheets and reported together; the linked copy is not saved
    // then.
    if (!clashes.empty()) {
        if (m_notices.tagClash)
            m_notices.tagClash(clashes);
        return false;
    }
    if (!SaveAsFormat(GetWorkbookPath(quotationFile).GET(), kLinkedWorkbookFormat))
        Throw();
    // The copy is already saved here, so a failure to show the window does not undo the link.
    Guarded([&] { m_application.SetProperty(excelid::kAppVisible, VT_BOOL, TRUE); });
    Finish(false);
    return true;
}

// Brings the workbook's current values into the list. Without Excel the list is returned as it
// was.
MExcelTagAddressList& MExcelIODoc::ReadWorkbookValues(const MFileName& quotationFile)
{
    if (!Start())
        return m_workbookValues;
    if (!OpenDocument(GetWorkbookPath(quotationFile).GET(), true, true))
        Throw();
    // Built aside, so that a failure halfway leaves the member list untouched.
    MExcelTagAddressList fresh;
    const bool read = Guarded([&] {
        for (auto it = m_workbookValues.Begin(); it != m_workbookValues.End(); ++it) {
            VARIANT value = IODocCellValue(m_workbook, it->GetSheet(), it->GetAddress());
            const bool empty = value.vt == VT_EMPTY;
            bool stillTagged = false;
            if (value.vt == VT_BSTR) {
                const std::wstring text = hvn::com::BstrToWide(value.bstrVal);
                // The length test keeps the two delimiters from overlapping: "###" starts and ends
                // with "##" but counts as a value.
                stillTagged = text.size() >= 4 && text.compare(0, 2, L"##") == 0 &&
                              text.compare(text.size() - 2, 2, L"##") == 0;
            }
            // A binding whose cell is empty or still shows its tag is left out of the new list, so
            // later reads no longer visit that cell.
            if (!empty && !stillTagged) {
                MExcelTagAddressBinding copy = *it;
                copy.SetValue(VariantToDisplayText(value));
                fresh.Insert(copy);
            }
            // VariantToDisplayText leaves its argument alone, so the value is cleared here.
            VariantClear(&value);
        }
    });
    Finish(true);
    if (!read)
        Throw();
    m_workbookValues = fresh;
    return m_workbookValues;
}

// Works in memory without Excel. Tags the parser does not know drop out of the list, so their
// cells are not written later.
MExcelTagAddressList& MExcelIODoc::EvaluateQuotationValues(IDocGenParser& parser)
{
    MExcelTagAddressList fresh;
    for (auto it = m_quotationValues.Begin(); it != m_quotationValues.End(); ++it) {
        std::wstring value;
        if (parser.LookupTagValue(value, it->GetTag(), &m_workbookValues)) {
            MExcelTagAddressBinding copy = *it;
            copy.SetValue(value);
            fresh.Insert(copy);
        }
    }
    m_quotationValues = fresh;
    return m_quotationValues;
}

void MExcelIODoc::WriteQuotationValues(const MExcelTagAddressList& values, const MFileName& quotationFile)
{
    // The caller may pass the very list EvaluateQuotationValues returned, which is this member;
    // then there is nothing to copy.
    if (&values != &m_quotationValues)
        m_quotationValues = values;
    if (!Start())
        return;
    if (!OpenDocument(GetWorkbookPath(quotationFile).GET(), false, false))
        Throw();
    const bool written = Guarded([&] {
        for (auto it = m_quotationValues.Begin(); it != m_quotationValues.End(); ++it) {
            COleDispatchDriver sheet(IODocSheet(m_workbook, it->GetSheet()));
            IDispatch* range = nullptr;
            sheet.InvokeHelper(excelid::kRange, DISPATCH_PROPERTYGET, VT_DISPATCH, &range,
                               reinterpret_cast<const BYTE*>(VTS_BSTR VTS_VARIANT), it->GetAddress().c_str(), Missing());
            if (!range)
                AfxThrowOleException(E_POINTER);
            COleDispatchDriver cell(range);
            // Every value is sent as a string, whatever the tag stands for.
            cell.SetProperty(excelid::kRangeValue, VT_BSTR, it->GetValue().c_str());
        }
        // Saved under its existing path before the window is shown, so the user first sees the
        // stored state.
        m_workbook.InvokeHelper(excelid::kWorkbookSave, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
        m_application.SetProperty(excelid::kAppVisible, VT_BOOL, TRUE);
    });
    if (!written) {
        // A partly written workbook is closed rather than left open for the user.
        Finish(true);
        Throw();
    }
    Finish(false);
}

// Reads one cell without touching the binding lists. An empty result can mean that Excel is
// missing, since an empty cell reads as "<Empty>".
std::wstring MExcelIODoc::ReadCellText(const MFileName& quotationFile, const std::wstring& address, int32_t sheet)
{
    if (!Start())
        return {};
    if (!OpenDocument(GetWorkbookPath(quotationFile).GET(), true, false))
        Throw();
    std::wstring text;
    const bool read = Guarded([&] {
        VARIANT value = IODocCellValue(m_workbook, sheet, address);
        text = VariantToDisplayText(value);
        VariantClear(&value);
    });
    Finish(true);
    if (!read)
        Throw();
    return text;
}

} // namespace reports
