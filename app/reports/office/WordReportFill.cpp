/*
 * Fills the %%...%% tags of a Word document by driving Word through automation calls. A walk uses
 * one range and its find object as a cursor: each search moves the range onto a tag, and the
 * parser gets an element built over the walker to decide what takes the tag's place. Repeated
 * blocks and table rows are multiplied in scratch documents by two helper walkers and travel
 * through the clipboard, so the order of copying, pasting and clearing matters. A parser must be
 * set before a walk starts. A whole report runs from starting Word and creating the document
 * through body, headers and footers to saving and releasing.
 */
#include "reports/office/WordReportFill.h"

#include <cmath>
#include <exception>
#include <vector>

#include "platform/win/files/Paths.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "reports/chain/LoopParserFactory.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/office/ReportOutput.h"

#include <unistd.h>

namespace reports {

namespace {

// Not owned here. While it is null, For Each blocks and table rows are not repeated.
IDocGenLoopParserFactory* g_wordLoopFactory = nullptr;

const BYTE* WdParams(const char* types)
{
    return reinterpret_cast<const BYTE*>(types);
}

// A member object; null when the server has none.
IDispatch* WdGetOptional(COleDispatchDriver& d, DISPID id)
{
    IDispatch* out = nullptr;
    d.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &out, nullptr);
    return out;
}

// For members the walk cannot do without: a missing one throws, so callers can chain calls without
// checks. The caller owns the returned reference and usually hands it to a driver that releases
// it.
IDispatch* WdGet(COleDispatchDriver& d, DISPID id)
{
    IDispatch* out = WdGetOptional(d, id);
    if (!out)
        AfxThrowOleException(E_POINTER);
    return out;
}

// Word counts its collections from 1, so the first item is index 1.
IDispatch* WdItem(COleDispatchDriver& collection, LONG index)
{
    IDispatch* out = nullptr;
    collection.InvokeHelper(wordid::kCollectionItem, DISPATCH_METHOD, VT_DISPATCH, &out, WdParams(VTS_I4), index);
    if (!out)
        AfxThrowOleException(E_POINTER);
    return out;
}

void WdCall(COleDispatchDriver& d, DISPID id)
{
    d.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, WdParams(VTS_NONE));
}

// Direction 1 shrinks the range to its start, 0 to its end. The tag searches and the pasting of
// further copies depend on this.
void WdCollapse(COleDispatchDriver& range, LONG direction)
{
    range.InvokeHelper(wordid::kRangeCollapse, DISPATCH_METHOD, VT_EMPTY, nullptr, WdParams(VTS_I4), direction);
}

LONG WdLong(COleDispatchDriver& d, DISPID id)
{
    LONG value = 0;
    d.GetProperty(id, VT_I4, &value);
    return value;
}

float WdFloat(COleDispatchDriver& d, DISPID id)
{
    float value = 0;
    d.GetProperty(id, VT_R4, &value);
    return value;
}

std::wstring WdText(COleDispatchDriver& d, DISPID id)
{
    CString text;
    d.GetProperty(id, VT_BSTR, &text);
    return text.GetString();
}

int32_t WdRound(double value)
{
    return static_cast<int32_t>(std::lround(value));
}

// With both bounds left out, Word returns a range over the whole main text.
IDispatch* WdWholeRange(COleDispatchDriver& document)
{
    IDispatch* range = nullptr;
    document.InvokeHelper(wordid::kDocRange, DISPATCH_METHOD, VT_DISPATCH, &range, WdParams(VTS_PVARIANT VTS_PVARIANT),
                          CMSOfficeDocModel::Missing(), CMSOfficeDocModel::Missing());
    if (!range)
        AfxThrowOleException(E_POINTER);
    return range;
}

// Word takes the two bounds as optional variants by reference, so the numbers are wrapped. Plain
// integers hold no memory, so the variants need no clearing.
IDispatch* WdRangeOf(COleDispatchDriver& document, LONG start, LONG end)
{
    VARIANT s, e;
    VariantInit(&s);
    VariantInit(&e);
    s.vt = e.vt = VT_I4;
    s.lVal = start;
    e.lVal = end;
    IDispatch* range = nullptr;
    document.InvokeHelper(wordid::kDocRange, DISPATCH_METHOD, VT_DISPATCH, &range, WdParams(VTS_PVARIANT VTS_PVARIANT),
                          &s, &e);
    if (!range)
        AfxThrowOleException(E_POINTER);
    return range;
}

// A blank document in the Word of a range or table.
IDispatch* WdAddScratchDocument(COleDispatchDriver& rangeOrTable)
{
    COleDispatchDriver application(WdGet(rangeOrTable, wordid::kRangeApplication));
    COleDispatchDriver documents(WdGet(application, wordid::kAppDocuments));
    IDispatch* scratch = nullptr;
    documents.InvokeHelper(wordid::kDocumentsAdd, DISPATCH_METHOD, VT_DISPATCH, &scratch,
                           WdParams(VTS_PVARIANT VTS_PVARIANT), CMSOfficeDocModel::Missing(),
                           CMSOfficeDocModel::Missing());
    if (!scratch)
        AfxThrowOleException(E_POINTER);
    return scratch;
}

// A driver releases what it holds. A pointer that is only borrowed therefore needs a reference of
// its own before it is attached, or it would be released twice.
IDispatch* WdAddRef(IDispatch* d)
{
    if (d)
        d->AddRef();
    return d;
}

void WdDeleteFileOf(const std::wstring& path)
{
    if (!path.empty())
        ::unlink(hvn::win::ToFsPath(path).c_str());
}

// The page's writing area in points; 100 by 100 without a page setup.
void WdWritingArea(COleDispatchDriver& document, int32_t& width, int32_t& height)
{
    width = height = 100;
    if (!document.m_lpDispatch)
        return;
    COleDispatchDriver page(WdGetOptional(document, wordid::kDocPageSetup));
    if (!page.m_lpDispatch)
        return;
    // Subtracts first and rounds once: a page 612 points wide with margins of 72 on both sides
    // gives 468.
    width = WdRound(double(WdFloat(page, wordid::kPageWidth)) - WdFloat(page, wordid::kPageLeftMargin) -
                  WdFloat(page, wordid::kPageRightMargin));
    height = WdRound(double(WdFloat(page, wordid::kPageHeight)) - WdFloat(page, wordid::kPageTopMargin) -
                   WdFloat(page, wordid::kPageBottomMargin));
}

// Accepts a driver without an object, so the result of an optional lookup can be passed in
// directly.
bool WdHasText(COleDispatchDriver& frame)
{
    return frame.m_lpDispatch && WdLong(frame, wordid::kTextFrameHasText) != 0;
}

// One For Each block repeated in a scratch document, once per item of its loop parser.
class CMSWordLoopIO : public MWordDocReportBase {
public:
    void CopyToScratch(COleDispatchDriver& block)
    {
        // This driver gives up its reference on return; AttachDocument has taken one of its own
        // for m_document.
        COleDispatchDriver scratch(WdAddScratchDocument(block));
        if (!AttachDocument(scratch.m_lpDispatch))
            AfxThrowOleException(E_FAIL);
        // Pasting replaces the scratch document's whole range with the block. The clipboard keeps
        // the unfilled block afterwards, and ProcessBody pastes the copies for the later items
        // from it.
        WdCall(block, wordid::kRangeCopy);
        WdCall(m_range, wordid::kRangePaste);
    }
    // Fills the copy for the current item, advances, and adds a fresh copy only if another item
    // follows, so no unfilled block is left at the end. Three items mean one paste in
    // CopyToScratch and two here. With a parser that is no loop parser nothing happens.
    void ProcessBody() override
    {
        auto* loop = dynamic_cast<IDocGenLoopParser*>(m_parser);
        while (loop && !loop->AtEnd()) {
            // Taken before the shapes are walked, because a shape with text moves m_range into its
            // own text frame. The duplicate still marks the block for the text walk.
            IDispatch* kept = WdGet(m_range, wordid::kRangeDuplicate);
            try {
                COleDispatchDriver shapes(WdGet(m_range, wordid::kRangeShapeRange));
                // Two drivers end up holding this collection, the local one and the one in
                // ProcessShapes, so it needs a second reference. An error among the shapes is
                // dropped here and the block's text is still filled.
                ProcessShapes(WdAddRef(shapes.m_lpDispatch));
            } catch (...) {
            }
            ProcessRange(kept);
            loop->Advance();
            if (loop->AtEnd())
                break;
            // The new paragraph separates the copies. Collapsing to the end keeps the paste from
            // overwriting the filled ones, and the range then grows over the pasted block and
            // becomes the next m_range.
            COleDispatchDriver whole(WdWholeRange(m_document));
            WdCall(whole, wordid::kRangeInsertParagraphAfter);
            WdCollapse(whole, 0);
            WdCall(whole, wordid::kRangePaste);
            m_range.AttachDispatch(whole.DetachDispatch());
        }
    }
    // Pasting over the block replaces it with the filled copies. The clipboard may be cleared only
    // after that paste, and the caller closes the scratch document after this returns.
    void CopyBack(COleDispatchDriver& block)
    {
        COleDispatchDriver whole(WdWholeRange(m_document));
        WdCall(whole, wordid::kRangeCopy);
        WdCall(block, wordid::kRangePaste);
        ReleaseWalk();
        ClearClipboard();
        ReleaseApplication();
    }
};

// A table whose rows hold loop tags: the rows from the first to the last such tag repeat
// once per item in a scratch copy, which then takes the table's place.
class CMSWordTableIO : public MWordDocReportBase {
public:
    // CopyBack normally deletes the loop parser and sets the pointer to null; this covers an
    // exception on the way there.
    ~CMSWordTableIO() override { delete m_loop; }
    // Copies the whole table, not just the loop rows, so that row numbers found in the scratch
    // copy fit m_table.
    void CopyToScratch(COleDispatchDriver& table)
    {
        COleDispatchDriver scratch(WdAddScratchDocument(table));
        if (!AttachDocument(scratch.m_lpDispatch))
            AfxThrowOleException(E_FAIL);
        COleDispatchDriver tableRange(WdGet(table, wordid::kItemRange));
        WdCall(tableRange, wordid::kRangeCopy);
        COleDispatchDriver pasted(WdWholeRange(m_document));
        WdCall(pasted, wordid::kRangePaste);
        COleDispatchDriver tables(WdGet(pasted, wordid::kRangeTables));
        m_table.AttachDispatch(WdItem(tables, 1));
    }
    // Works in two passes. The first reads the tags to find the loop kind and its first and last
    // row; the second fills those rows once per item. With loop tags in rows 2 and 3 of a table
    // and four items, rows 2 and 3 become eight rows, and the rows above and below stay.
    void ProcessBody() override
    {
        m_range.AttachDispatch(WdWholeRange(m_document));
        m_find.AttachDispatch(WdGet(m_range, wordid::kRangeFind));
        for (bool found = FindFirstTag(); found; found = FindNextTag()) {
            const int32_t kind = m_parser->GetLoopKind(GetTagText());
            // The first loop tag fixes the kind for the table. Plain tags and tags of another kind
            // do not widen the row span.
            if (kind == 0 || (m_kind != 0 && kind != m_kind))
                continue;
            m_kind = kind;
            COleDispatchDriver cells(WdGet(m_range, wordid::kRangeCells));
            COleDispatchDriver cell(WdItem(cells, 1));
            m_last = WdLong(cell, wordid::kCellRowIndex);
            if (m_first < 0)
                m_first = m_last;
        }
        // Without a loop kind or a factory the scratch table stays as it was pasted, and CopyBack
        // puts it back in that state.
        if (m_kind == 0 || m_first < 0 || !GetWordLoopParserFactory())
            return;
        COleDispatchDriver rows(WdGet(m_table, wordid::kTableRows));
        COleDispatchDriver firstRow(WdItem(rows, m_first));
        COleDispatchDriver lastRow(WdItem(rows, m_last));
        COleDispatchDriver firstRange(WdGet(firstRow, wordid::kItemRange));
        COleDispatchDriver lastRange(WdGet(lastRow, wordid::kItemRange));
        // One range from the start of the first row to the end of the last, so that complete rows
        // are copied, including rows between them that hold no loop tag.
        m_range.AttachDispatch(
            WdRangeOf(m_document, WdLong(firstRange, wordid::kRangeStart), WdLong(lastRange, wordid::kRangeEnd)));
        WdCall(m_range, wordid::kRangeCopy);
        m_loop = GetWordLoopParserFactory()->CreateLoopParser(m_kind, m_parser);
        if (!m_loop)
            return;
        IDocGenPlainParser* documentParser = m_parser;
        // The loop parser answers while the rows are filled. The document parser is put back
        // afterwards, because CopyBack deletes the loop parser and m_parser must not be left
        // pointing at it.
        m_parser = m_loop;
        MTagElementIO element(*this);
        while (!m_loop->AtEnd()) {
            // Each search moves m_range onto a tag, so a duplicate remembers the rows. Its end is
            // where the next item's rows go.
            COleDispatchDriver kept(WdGet(m_range, wordid::kRangeDuplicate));
            // The find object belongs to the range it came from, and m_range has just been
            // replaced by the newly pasted rows.
            m_find.AttachDispatch(WdGet(m_range, wordid::kRangeFind));
            for (bool found = FindFirstTag(); found; found = FindNextTag())
                m_loop->ProcessElement(element);
            m_loop->Advance();
            if (m_loop->AtEnd())
                break;
            // The clipboard still holds the rows as copied before any filling, so the next item
            // starts again from the raw tags.
            WdCollapse(kept, 0);
            WdCall(kept, wordid::kRangePaste);
            m_range.AttachDispatch(kept.DetachDispatch());
        }
        m_parser = documentParser;
    }
    void CopyBack(COleDispatchDriver& reportTable, COleDispatchDriver& walkerRange)
    {
        COleDispatchDriver tableRange(WdGet(reportTable, wordid::kItemRange));
        // Cutting fills the clipboard too, so the scratch copy has to be copied after this step.
        // The emptied range keeps the table's place for the paste.
        WdCall(tableRange, wordid::kRangeCut);
        COleDispatchDriver whole(WdWholeRange(m_document));
        // Leaves out the final paragraph mark that every Word document ends with; otherwise it
        // would come along behind the table. A scratch text that ends at 240 is copied from 0 to
        // 239.
        COleDispatchDriver copy(WdRangeOf(m_document, 0, WdLong(whole, wordid::kRangeEnd) - 1));
        WdCall(copy, wordid::kRangeCopy);
        WdCall(tableRange, wordid::kRangePaste);
        // Moves the report's walk behind the pasted table, so that it does not search the filled
        // rows again.
        walkerRange.SetProperty(wordid::kRangeStart, VT_I4, WdLong(tableRange, wordid::kRangeEnd));
        // References into the scratch document are dropped around its closing, and the clipboard
        // is cleared only now that the paste is done.
        m_table.ReleaseDispatch();
        m_last = -1;
        delete m_loop;
        m_loop = nullptr;
        CloseDocument(false);
        ReleaseWalk();
        ClearClipboard();
        ReleaseApplication();
    }
    // A picture in a table is sized by a cell. The rows are searched in order for the first cell
    // that starts at or after the tag, which is the tag's own cell when the tag opens it. If none
    // is found, the page's writing area counts.
    void GetPictureSize(int32_t& width, int32_t& height) override
    {
        const LONG tagStart = WdLong(m_range, wordid::kRangeStart);
        COleDispatchDriver rows(WdGet(m_table, wordid::kTableRows));
        const LONG rowCount = WdLong(rows, wordid::kCollectionCount);
        for (LONG r = 1; r <= rowCount; ++r) {
            COleDispatchDriver row(WdItem(rows, r));
            COleDispatchDriver cells(WdGet(row, wordid::kRowCells));
            const LONG cellCount = WdLong(cells, wordid::kCollectionCount);
            for (LONG c = 1; c <= cellCount; ++c) {
                COleDispatchDriver cell(WdItem(cells, c));
                COleDispatchDriver range(WdGet(cell, wordid::kItemRange));
                if (WdLong(range, wordid::kRangeStart) < tagStart)
                    continue;
                COleDispatchDriver padding(WdGet(cell, wordid::kCellRowObject));
                width = static_cast<int32_t>(WdFloat(cell, wordid::kCellWidth) - WdFloat(padding, wordid::kCellWidth));
                height = static_cast<int32_t>(WdFloat(cell, wordid::kCellHeight));
                int32_t pageWidth = 0, pageHeight = 0;
                WdWritingArea(m_document, pageWidth, pageHeight);
                // A height beyond the page's writing area is not used as a limit; the width takes
                // its place. A cell 200 wide and 900 high on an area 700 high gives 200 by 200.
                if (height > pageHeight)
                    height = width;
                return;
            }
        }
        WdWritingArea(m_document, width, height);
    }

private:
    IDocGenLoopParser* m_loop = nullptr;
    COleDispatchDriver m_table;
    // Row numbers count from 1, so -1 means that no loop tag has been found yet; m_first is set
    // once and m_last moves on with each further tag.
    int32_t m_first = -1;
    int32_t m_last = -1;
    int32_t m_kind = 0;
};

} // namespace

// Only the pointer is kept, so the factory must outlive the reports that use it. Null switches the
// repeating off.
void SetWordLoopParserFactory(IDocGenLoopParserFactory* factory)
{
    g_wordLoopFactory = factory;
}

IDocGenLoopParserFactory* GetWordLoopParserFactory()
{
    return g_wordLoopFactory;
}

// ---- the walk ------------------------------------------------------------------------------

MWordDocReportBase::~MWordDocReportBase()
{
    ReleaseWalk();
    m_shape.ReleaseDispatch();
}

// Drops the cursor but keeps document, shape and application. The search methods fetch a new find
// object when it is missing, yet they need a range to be attached again.
void MWordDocReportBase::ReleaseWalk()
{
    m_find.ReleaseDispatch();
    m_range.ReleaseDispatch();
}

void MWordDocReportBase::ReleaseApplication()
{
    ReleaseWalk();
    ClearClipboard();
    CMSWordDocModel::ReleaseApplication();
}

// Searches forward with wildcards, so the star matches whatever stands between two pairs of
// percent signs. The search does not wrap around to the start, which is what lets the tag loops
// end. On a hit Word moves the range that owns the find object onto the match, and callers read
// the tag from there.
static bool WdExecuteTagSearch(COleDispatchDriver& find)
{
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = hvn::com::AllocBstr(L"%%*%%");
    VARIANT* f = CMSOfficeDocModel::False();
    VARIANT* t = CMSOfficeDocModel::True();
    BOOL found = FALSE;
    try {
        find.InvokeHelper(wordid::kFindExecute, DISPATCH_METHOD, VT_BOOL, &found,
                          WdParams(VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
                                     VTS_PVARIANT VTS_I4 VTS_PVARIANT VTS_PVARIANT VTS_I4),
                          &text, f, t, t, f, f, t, 0, f, CMSOfficeDocModel::Missing(), 0);
    } catch (...) {
        // The search text is an allocated string and must be freed on the failure path too, before
        // the error goes on.
        VariantClear(&text);
        throw;
    }
    VariantClear(&text);
    return found != FALSE;
}

// Collapsing to the start makes the search begin there, so a tag at the very beginning of the
// range is found.
bool MWordDocReportBase::FindFirstTag()
{
    WdCollapse(m_range, 1);
    if (!m_find.m_lpDispatch)
        m_find.AttachDispatch(WdGet(m_range, wordid::kRangeFind));
    return WdExecuteTagSearch(m_find);
}

// Goes on behind the current range. After a replacement that range spans the new text, so inserted
// values are not searched for tags.
bool MWordDocReportBase::FindNextTag()
{
    WdCollapse(m_range, 0);
    if (!m_find.m_lpDispatch)
        m_find.AttachDispatch(WdGet(m_range, wordid::kRangeFind));
    return WdExecuteTagSearch(m_find);
}

// Takes the two percent signs off each side and trims the rest: "%% Name %%" has 10 characters,
// the middle 6 are " Name ", and the result is "Name". Text under 4 characters cannot hold both
// pairs and gives an empty tag.
std::wstring MWordDocReportBase::GetTagText()
{
    const std::wstring text = WdText(m_range, wordid::kRangeText);
    if (text.size() < 4)
        return {};
    return tags::Trim(std::wstring_view(text).substr(2, text.size() - 4));
}

void MWordDocReportBase::ReplaceWithText(const std::wstring& text)
{
    m_range.SetProperty(wordid::kRangeText, VT_BSTR, text.c_str());
}

// Inside a shape the picture gets the shape's size, less the inner margins when its frame holds
// text; each pair of margins is added before rounding. A shape 200 wide with margins of 7.2 left
// and right gives 200 - 14 = 186. Without a shape the page's writing area is the limit.
void MWordDocReportBase::GetPictureSize(int32_t& width, int32_t& height)
{
    if (m_shape.m_lpDispatch) {
        width = WdRound(WdFloat(m_shape, wordid::kShapeWidth));
        height = WdRound(WdFloat(m_shape, wordid::kShapeHeight));
        COleDispatchDriver frame(WdGetOptional(m_shape, wordid::kShapeTextFrame));
        if (WdHasText(frame)) {
            width -= WdRound(double(WdFloat(frame, wordid::kTextFrameMarginLeft)) +
                           WdFloat(frame, wordid::kTextFrameMarginRight));
            height -= WdRound(double(WdFloat(frame, wordid::kTextFrameMarginBottom)) +
                            WdFloat(frame, wordid::kTextFrameMarginTop));
        }
        return;
    }
    WdWritingArea(m_document, width, height);
}

// Places the picture in one of three ways: in place of the tag when the tag stands in plain text
// or in the current shape's own text, in place of an inline shape, or as the fill of any other
// shape. The picture file is used up by the call.
void MWordDocReportBase::ReplaceWithPicture(const std::wstring& path)
{
    // Deletes the file on each way out, exceptions included, so callers must pass a file that is
    // not needed afterwards.
    struct DeleteAfter {
        const std::wstring& path;
        ~DeleteAfter() { WdDeleteFileOf(path); }
    } deleteAfter{path};
    auto addInline = [&](COleDispatchDriver& at) {
        // Range and selection reach their inline shapes under different member ids, so the object
        // passed in decides which one is used.
        COleDispatchDriver shapes(WdGet(at, at.m_lpDispatch == m_range.m_lpDispatch ? wordid::kRangeInlineShapes
                                                                                   : wordid::kSelectionInlineShapes));
        IDispatch* picture = nullptr;
        // Not linked to the file but saved with the document, so the picture survives the deletion
        // of its file.
        shapes.InvokeHelper(wordid::kInlineShapesAddPicture, DISPATCH_METHOD, VT_DISPATCH, &picture,
                            WdParams(VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT), path.c_str(),
                            CMSOfficeDocModel::False(), CMSOfficeDocModel::True(), CMSOfficeDocModel::Missing());
        COleDispatchDriver(picture).ReleaseDispatch();
    };
    bool intoText = false;
    if (m_shape.m_lpDispatch) {
        COleDispatchDriver frame(WdGetOptional(m_shape, wordid::kShapeTextFrame));
        if (WdHasText(frame) && m_range.m_lpDispatch) {
            COleDispatchDriver frameText(WdGet(frame, wordid::kTextFrameTextRange));
            BOOL inside = FALSE;
            // A shape being current does not prove that the tag lies in it; Word is asked whether
            // the walk's range is within the frame's text.
            m_range.InvokeHelper(wordid::kRangeInRange, DISPATCH_METHOD, VT_BOOL, &inside, WdParams(VTS_DISPATCH),
                                 frameText.m_lpDispatch);
            intoText = inside != FALSE;
        }
        // An error from the linked object is dropped, and the picture is placed all the same.
        try {
            COleDispatchDriver linked(WdGetOptional(m_shape, wordid::kShapeLinkedObject));
            if (linked.m_lpDispatch)
                WdCall(linked, 103);
        } catch (...) {
        }
        if (!intoText) {
            // An inline shape is selected and deleted, and the picture goes in at the selection
            // left behind. Any other shape stays and takes the picture as its fill. ProcessShapes
            // clears m_inline, so the shapes it walks take the second way.
            if (m_inline) {
                m_shape.InvokeHelper(wordid::kShapeSelect, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                     WdParams(VTS_PVARIANT), CMSOfficeDocModel::True());
                COleDispatchDriver selection(WdGet(m_application, wordid::kAppSelection));
                VARIANT unit, count;
                VariantInit(&unit);
                VariantInit(&count);
                unit.vt = count.vt = VT_I4;
                unit.lVal = count.lVal = 1;
                selection.InvokeHelper(wordid::kSelectionDelete, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                       WdParams(VTS_PVARIANT VTS_PVARIANT), &unit, &count);
                addInline(selection);
            } else {
                COleDispatchDriver fill(WdGet(m_shape, wordid::kShapeFill));
                fill.InvokeHelper(wordid::kFillUserPicture, DISPATCH_METHOD, VT_EMPTY, nullptr, WdParams(VTS_BSTR),
                                  path.c_str());
            }
            return;
        }
    } else if (!m_range.m_lpDispatch) {
        // With neither shape nor range there is no place for the picture; its file is still
        // deleted.
        return;
    }
    // Empties the tag first, so that the picture stands in its place and not beside it.
    m_range.SetProperty(wordid::kRangeText, VT_BSTR, L"");
    addInline(m_range);
}

void MWordDocReportBase::SetShapeName(const std::wstring& text)
{
    // The shape's name and long text need a current shape, which ProcessShapes provides; without
    // one these methods throw, while GetShapeText returns an empty text.
    if (!m_shape.m_lpDispatch)
        AfxThrowOleException(E_POINTER);
    m_shape.SetProperty(wordid::kShapeName, VT_BSTR, text.c_str());
}

std::wstring MWordDocReportBase::GetShapeName()
{
    if (!m_shape.m_lpDispatch)
        AfxThrowOleException(E_POINTER);
    return WdText(m_shape, wordid::kShapeName);
}

void MWordDocReportBase::SetShapeLongText(const std::wstring& text)
{
    if (!m_shape.m_lpDispatch)
        AfxThrowOleException(E_POINTER);
    m_shape.SetProperty(wordid::kShapeLongText, VT_BSTR, text.c_str());
}

// No shape, no linked object and an error while reading it all give an empty text.
std::wstring MWordDocReportBase::GetShapeText()
{
    if (!m_shape.m_lpDispatch)
        return {};
    try {
        COleDispatchDriver linked(WdGetOptional(m_shape, wordid::kShapeLinkedObject));
        if (linked.m_lpDispatch)
            return WdText(linked, 1008);
    } catch (...) {
    }
    return {};
}

// The caller keeps its own reference to the document. On success m_range spans the whole text,
// which CopyToScratch needs for its paste; a false result is turned into an exception there.
bool MWordDocReportBase::AttachDocument(IDispatch* document)
{
    ReleaseWalk();
    return Guarded([&] {
        m_document.AttachDispatch(WdAddRef(document));
        m_range.AttachDispatch(WdWholeRange(m_document));
        // The document's Word, reached through its range as the stand-in serves it.
        m_application.AttachDispatch(WdGet(m_range, wordid::kRangeApplication));
    });
}

// Takes over the reference to the range. Returns what the parser said about the last tag it was
// given, and false when there was no tag; ProcessShapes uses this to decide whether the shape
// itself still has to be offered.
bool MWordDocReportBase::ProcessRange(IDispatch* range)
{
    m_range.AttachDispatch(range);
    m_find.AttachDispatch(WdGet(m_range, wordid::kRangeFind));
    if (!FindFirstTag())
        return false;
    MTagElementIO element(*this);
    bool result = false;
    // Inside a repeated block the parser is a loop parser, and tables are then filled tag by tag.
    // Handing such a table to ProcessTable would overwrite the clipboard, which still holds the
    // block for the next item.
    const bool atDocumentLevel = dynamic_cast<IDocGenLoopParser*>(m_parser) == nullptr;
    do {
        COleDispatchDriver tables(WdGet(m_range, wordid::kRangeTables));
        if (WdLong(tables, wordid::kCollectionCount) < 1) {
            result = m_parser->ProcessElement(element);
            continue;
        }
        // The first loop tag met in a table hands over the whole table. Other tags, in a table or
        // not, go straight to the parser.
        if (atDocumentLevel && m_parser->GetLoopKind(GetTagText()) != 0) {
            ProcessTable(WdItem(tables, 1));
            // In this kind of loop, continue still runs the search in the condition, so the walk
            // moves on behind the table.
            continue;
        }
        result = m_parser->ProcessElement(element);
    } while (FindNextTag());
    return result;
}

void MWordDocReportBase::ProcessShapes(IDispatch* collection)
{
    COleDispatchDriver shapes(collection);
    m_inline = false;
    // The shapes are collected before the first one is filled, because filling can add or remove
    // shapes and so shift the numbers of the rest.
    std::vector<IDispatch*> listed;
    struct Release {
        std::vector<IDispatch*>& list;
        ~Release()
        {
            for (IDispatch* d : list)
                d->Release();
        }
    } release{listed};
    for (LONG i = 1; i <= WdLong(shapes, wordid::kCollectionCount); ++i)
        listed.push_back(WdItem(shapes, i));
    MShapeTagElementIO element(*this);
    for (IDispatch* shape : listed) {
        // The list and m_shape each release the shape, so m_shape needs a reference of its own.
        m_shape.AttachDispatch(WdAddRef(shape));
        bool done = false;
        COleDispatchDriver frame(WdGetOptional(m_shape, wordid::kShapeTextFrame));
        // The shape's text comes first. Only when its walk returns false is the shape itself given
        // to the parser.
        if (WdHasText(frame))
            done = ProcessRange(WdGet(frame, wordid::kTextFrameTextRange));
        if (!done)
            m_parser->ProcessElement(element);
        // With no current shape, later tags in plain text are sized by the page and replaced in
        // the text.
        m_shape.ReleaseDispatch();
    }
}

// The text walk attaches a new range over the whole document, so it does not matter where the
// shapes left the cursor.
void MWordDocReportBase::ProcessBody()
{
    ProcessShapes(WdGet(m_document, wordid::kDocShapes));
    ProcessRange(WdWholeRange(m_document));
}

// Takes over the reference to the table. The helper shares this walk's parser, and its CopyBack
// also closes the scratch document and sets m_range behind the new table.
void MWordDocReportBase::ProcessTable(IDispatch* tableDispatch)
{
    COleDispatchDriver table(tableDispatch);
    CMSWordTableIO io;
    io.SetParser(m_parser);
    io.CopyToScratch(table);
    io.ProcessBody();
    io.CopyBack(table, m_range);
    // CopyBack has moved m_range, so the next search is made to fetch a new find object.
    m_find.ReleaseDispatch();
}

// Expects m_range on the tag that opens the block and looks ahead for the matching end tag. True
// means that the block was replaced and m_range spans the result. Without an end tag m_range
// returns to the opening tag; without a loop parser or items it stays on the end tag and the block
// is left unchanged.
bool MWordDocReportBase::ProcessLoop(const std::wstring& section)
{
    COleDispatchDriver forEach(WdGet(m_range, wordid::kRangeDuplicate));
    bool closed = false;
    while (FindNextTag())
        if (m_parser->IsLoopEnd(section, GetTagText())) {
            closed = true;
            break;
        }
    auto backToForEach = [&] {
        m_range.AttachDispatch(WdGet(forEach, wordid::kRangeDuplicate));
        m_find.AttachDispatch(WdGet(m_range, wordid::kRangeFind));
    };
    if (!closed) {
        backToForEach();
        return false;
    }
    IDocGenLoopParserFactory* factory = GetWordLoopParserFactory();
    IDocGenLoopParser* loop = factory ? factory->CreateLoopParserByName(section, m_parser) : nullptr;
    if (!loop)
        return false;
    // Declared before the helper walker, so the loop parser is deleted after the walker that
    // points at it.
    struct Owned {
        IDocGenLoopParser* loop;
        ~Owned() { delete loop; }
    } owned{loop};
    if (loop->AtEnd())
        return false;
    // Erases both tags and stretches the range back over what lay between. With the opening tag at
    // 10 to 22 and the end tag at 80 to 92, the first erasure shifts the end tag to 68, and the
    // block is then 10 to 68.
    forEach.SetProperty(wordid::kRangeText, VT_BSTR, L"");
    m_range.SetProperty(wordid::kRangeText, VT_BSTR, L"");
    m_range.SetProperty(wordid::kRangeStart, VT_I4, WdLong(forEach, wordid::kRangeStart));
    CMSWordLoopIO io;
    io.SetParser(loop);
    io.CopyToScratch(m_range);
    io.ProcessBody();
    io.CopyBack(m_range);
    // Must follow CopyBack, which still reads from the scratch document; nothing in it is saved.
    io.CloseDocument(false);
    m_find.AttachDispatch(WdGet(m_range, wordid::kRangeFind));
    return true;
}

// ---- the report ----------------------------------------------------------------------------

void MWordDocReport::Generate()
{
    // The body walk covers only the main text. Headers and footers are texts of their own in Word
    // and are visited per section below.
    ProcessBody();
    COleDispatchDriver sections(WdGet(m_document, wordid::kDocSections));
    for (LONG s = 1; s <= WdLong(sections, wordid::kCollectionCount); ++s) {
        COleDispatchDriver section(WdItem(sections, s));
        for (DISPID which : {wordid::kSectionHeaders, wordid::kSectionFooters}) {
            COleDispatchDriver collection(WdGet(section, which));
            // The primary one, then the first page's and the even pages' (a template that
            // gives its first page a header of its own has its tags there too).
            for (LONG kind = 1; kind <= 3; ++kind) {
                COleDispatchDriver headerFooter(WdItem(collection, kind));
                COleDispatchDriver story;
                try {
                    story.AttachDispatch(WdGet(headerFooter, wordid::kItemRange));
                } catch (const COleDispatchException&) {
                    continue; // a section without this header or footer has nothing to fill
                }
                ProcessShapes(WdGet(headerFooter, wordid::kHeaderShapes));
                // ProcessRange takes over the reference, so the local driver has to let go of it
                // first.
                ProcessRange(story.DetachDispatch());
            }
        }
    }
}

static void WdShowReportError(const std::wstring& text)
{
    if (!text.empty())
        MessageBoxW(nullptr, text.c_str(), L"Word", MB_OK | MB_ICONEXCLAMATION);
}

// Refuses to start when an earlier error is still recorded. The parser is borrowed for the length
// of the call, and an error is shown to the user before false is returned.
bool MWordDocReport::GenerateFromTemplate(IDocGenPlainParser* parser, const std::wstring& templatePath)
{
    if (m_errorCode < 0)
        return false;
    m_output.clear();
    if (IsApplicationStarted() || StartApplication()) {
        if (CreateFromTemplate(templatePath)) {
            SetParser(parser);
            Guarded([&] {
                m_range.AttachDispatch(WdWholeRange(m_document));
                Generate();
                // The cursor is given up before the document is saved and released.
                ReleaseWalk();
                m_application.SetProperty(wordid::kAppVisible, VT_BOOL, TRUE);
                WdCall(m_application, wordid::kAppActivate);
                WdCall(m_document, wordid::kDocActivate);
            });
            // Saving can fail without an error code, for instance when no free name is found. A
            // general error is then recorded so that the call does not end as a success; an error
            // set by the save itself is kept.
            if (m_errorCode >= 0 && !LeaveReportForUser(*this, templatePath, L".docx", 16, m_output) &&
                m_errorCode >= 0)
                SetError(COleException(E_FAIL));
            // Document and Word are let go here only after a successful save.
            if (m_errorCode >= 0) {
                m_document.ReleaseDispatch();
                CMSWordDocModel::ReleaseApplication();
            }
        }
    }
    SetParser(nullptr);
    if (m_errorCode >= 0)
        return true;
    WdShowReportError(GetErrorText());
    return false;
}

// Keeps the same error rule as GenerateFromTemplate but fills nothing. The file reaches the user
// through the desktop only if Word could open it first.
bool MWordDocReport::ShowDocument(const std::wstring& path)
{
    if (m_errorCode < 0)
        return false;
    if ((IsApplicationStarted() || StartApplication()) && OpenDocument(path, true, true)) {
        Guarded([&] {
            m_application.SetProperty(wordid::kAppVisible, VT_BOOL, TRUE);
            WdCall(m_application, wordid::kAppActivate);
            WdCall(m_document, wordid::kDocActivate);
            m_document.SetProperty(wordid::kDocProperty40, VT_BOOL, FALSE);
        });
        if (m_errorCode >= 0) {
            // The template itself is what the user edits; the desktop opens it.
            ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            m_document.ReleaseDispatch();
            CMSWordDocModel::ReleaseApplication();
        }
    }
    if (m_errorCode >= 0)
        return true;
    WdShowReportError(GetErrorText());
    return false;
}

// Differs from the base walk in that tables get no treatment of their own: each tag goes straight
// to the parser, loop tags in table rows included. The result is again the answer for the last
// tag.
bool MWordDocPEReport::ProcessRange(IDispatch* range)
{
    m_range.AttachDispatch(range);
    m_find.AttachDispatch(WdGet(m_range, wordid::kRangeFind));
    if (!FindFirstTag())
        return false;
    MTagElementIO element(*this);
    bool result = false;
    do
        result = m_parser->ProcessElement(element);
    while (FindNextTag());
    return result;
}

} // namespace reports
