/*
 * Answers Word's automation calls (application, documents, ranges, tables, shapes, headers,
 * selection) with IDispatch objects backed by WordDocument. CreateWordApplication gives the root;
 * Documents.Add and Open wrap a WordDocument in a shared WordDoc, and the objects reached from it
 * hold that WordDoc or a WordSpan, a place in one of its stories. A text edit first changes the
 * WordDocument and then calls WordDoc::Moved, so the other spans of the story keep pointing at the
 * same content; the editing span sets its own ends afterwards. The copy buffer and the selection
 * are shared by the whole process, whichever application object is asked.
 */
#include "reports/engine/office/word/WordStandIn.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/win/CodePage.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/office/automation/StandInSupport.h"
#include "reports/engine/office/word/WordDocument.h"

namespace reports::office {

namespace {

using hvn::com::DispatchObject;
using hvn::com::DispatchTable;
using hvn::com::MemberKind;

// The code WordFail reports when the caller names none. The literal has its top bit set, so it
// needs the cast to fit the signed HRESULT; it comes out negative, which FAILED() takes as an
// error.
constexpr HRESULT kWordStandInFailure = static_cast<HRESULT>(0x800A1066u);

// Callers return the result directly. They pass a standard code such as DISP_E_BADINDEX or
// E_NOTIMPL where one fits, and leave the default for failures of the document itself.
HRESULT WordFail(const std::wstring& description, HRESULT code = kWordStandInFailure)
{
    return StandInFail(L"Microsoft Word", description, code);
}

// The copy buffer the ranges' Copy, Cut and Paste go through: the stand-in's own, never the
// desktop clipboard.
WordClip& WordCopyBuffer()
{
    // Built on first use and kept until the process ends. One buffer serves all documents, so
    // Paste hands on the last clip taken, whichever document it came from.
    static WordClip buffer;
    return buffer;
}

// The selection and WordDoc both refer to WordSpan before it is defined, and WordSpan refers back
// to WordDoc. Smart pointers to types that are only declared are enough for that.
struct WordSpan;
struct WordDoc;

// What the user would have selected: a shape the reports selected, or a place in a story.
struct WordSelectionState {
    // A strong reference: the document stays in memory while it is selected, even after clients
    // have released it, until another shape is selected or ForgetWordSelection is called.
    std::shared_ptr<WordDoc> doc;
    // Tells which of the two members below counts. Select sets it and empties the span; Delete
    // clears it and puts the place where the shape stood into the span.
    bool hasShape = false;
    WordShape shape;
    std::shared_ptr<WordSpan> span;
};

WordSelectionState& WordSelected()
{
    // There is one selection for the process, not one per document or application object. It
    // starts with no shape and no span, so InlineShapes fails and Delete answers 0 until something
    // is selected.
    static WordSelectionState selection;
    return selection;
}

// The state shared by the objects of one document. Spans own the WordDoc, and the WordDoc sees its
// spans weakly; strong pointers both ways would form a cycle that is never freed.
struct WordDoc {
    std::unique_ptr<WordDocument> doc;
    // Close clears this flag and nothing else. The WordDocument itself lives on while objects hold
    // it, so a range kept after Close still has a story to read, and the ranges' edits test the
    // flag before they start.
    bool open = true;
    // Holds what the client last put into the Saved property, true at first. It does not follow
    // the edits made here.
    bool saved = true;
    // The ranges clients hold: like Word's, they follow the edits of their story.
    std::vector<std::weak_ptr<WordSpan>> spans;
    // The span [start, end) of the story became `inserted` units long; ranges other than the
    // editing one move with it.
    void Moved(size_t story, int32_t start, int32_t end, int32_t inserted, const WordSpan* editing);
};

// A span of a story; Find redefines it to what it found.
struct WordSpan {
    // Keeps the document alive as long as any range, table or cell made from this span is held.
    std::shared_ptr<WordDoc> doc;
    // The story's number in the document. Positions mean something only together with it, which is
    // why Moved skips spans of other stories.
    size_t story = WordDocument::kBody;
    // Offsets in UTF-16 units from the start of the story, with end just past the last unit. Code
    // that changes them keeps 0 <= start <= end; equal values mean a collapsed range, an insertion
    // point.
    int32_t start = 0, end = 0;
    // The story is looked up by number at each call, so a span keeps no reference into the
    // document across edits.
    WordStory& Story() const { return doc->doc->Story(story); }
};

// Call it after the document has changed but with the old start and end. If [10, 14) became 6
// units long, a position at 20 goes to 22 and one at 10 stays. From inside, say 12, a range's
// start falls back to 10 while its end goes to 16, so the range covers the new text.
void WordDoc::Moved(size_t story, int32_t start, int32_t end, int32_t inserted, const WordSpan* editing)
{
    // Negative when the story shrank: deleting [10, 14) gives 0 - 4 = -4, and a position at 20
    // goes to 16.
    const int32_t delta = inserted - (end - start);
    auto move = [&](int32_t& position, bool isEnd) {
        // The second half of the test matters only for a pure insertion, where start equals end.
        // With 3 units inserted at 10, a position at 10 stays and one at 11 goes to 14. A range
        // that ends at the insertion point therefore does not grow, while one that starts there
        // takes in the new text.
        if (position >= end && (position > start || end > start))
            position += delta;
        else if (position > start)
            position = isEnd ? start + inserted : start;
    };
    // Spans whose clients are gone are dropped during the same walk. The write index never runs
    // ahead of the read index, so no entry is overwritten before it has been looked at.
    size_t kept = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const std::shared_ptr<WordSpan> span = spans[i].lock();
        if (!span)
            continue;
        // The entry is kept before the tests below, since the editing span and spans of other
        // stories stay registered even though this edit does not move them.
        spans[kept++] = spans[i];
        // The editing span is left alone because its caller works out the new ends itself, often
        // differently: after a text is written the range covers it, after a cut it is collapsed. A
        // null editing span means that no span is left out.
        if (span.get() == editing || span->story != story)
            continue;
        move(span->start, false);
        move(span->end, true);
        // Both ends follow the same rule and so keep their order; this holds the invariant start
        // <= end in any case.
        span->end = std::max(span->end, span->start);
    }
    // Dead entries leave the list only here. WordNewSpan just appends, so between edits the list
    // grows with each range handed out.
    spans.resize(kept);
}

// A new range of the document, registered so that it follows the edits.
std::shared_ptr<WordSpan> WordNewSpan(const std::shared_ptr<WordDoc>& doc, size_t story, int32_t start, int32_t end)
{
    // Takes the positions as given, so callers pass them in order and within the story.
    auto span = std::make_shared<WordSpan>();
    span->doc = doc;
    span->story = story;
    span->start = start;
    span->end = end;
    // The list takes a weak reference: the span lives as long as the caller's pointer and the
    // objects it is given to, and Moved later drops the entry.
    doc->spans.push_back(span);
    return span;
}

// Declared ahead because tables, cells and ranges hand out objects whose classes are complete only
// further down.
HRESULT WordReturnRange(VARIANT* out, const std::shared_ptr<WordDoc>& doc, size_t story, int32_t start, int32_t end);
IDispatch* WordShapeRangeOf(const WordSpan& span);
IDispatch* WordNewShapeObject(const std::shared_ptr<WordDoc>& doc, const WordShape& shape);

// Word's measures are Single values, so lengths computed as double are narrowed here, at the last
// step before the client.
HRESULT WordReturnFloat(VARIANT* out, double value)
{
    out->vt = VT_R4;
    out->fltVal = float(value);
    return S_OK;
}

// A property that answers a new object made from the one asked.
template <class T>
hvn::com::DispatchMember<T> WordObjectMember(const wchar_t* name, DISPID id, IDispatch* (*make)(const T&))
{
    // The last field is the put handler; null makes the property read-only. As make is a plain
    // function pointer, a lambda given for it can capture nothing and must take all it needs from
    // the object asked.
    return {name,
            id,
            MemberKind::Property,
            {VT_DISPATCH},
            [make](T& t, VARIANT*, VARIANT* out) {
                StandInReturn(out, make(t));
                return S_OK;
            },
            nullptr};
}

// A property read as a number of points.
template <class T, class F>
hvn::com::DispatchMember<T> WordFloatProperty(const wchar_t* name, DISPID id, F value)
{
    // The callable is copied into the member, because the table outlives the call that builds it.
    // It is run on each read, so whether a value is current or fixed depends on what the callable
    // looks at.
    return {name,
            id,
            MemberKind::Property,
            {VT_R4},
            [value](T& t, VARIANT*, VARIANT* out) { return WordReturnFloat(out, value(t)); },
            nullptr};
}

// A collection as Word serves them: its Count, and Item by an index from 1, over items made
// when asked for.
class WordCollection final : public DispatchObject<WordCollection> {
public:
    // The number of items is fixed here, so Count and the valid indexes do not follow later edits.
    // An item is built anew at each call of Item; two calls with the same index give two objects
    // over the same place.
    explicit WordCollection(std::vector<std::function<IDispatch*()>> items) : m_items(std::move(items)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordCollection>& Table()
    {
        using C = WordCollection;
        static const DispatchTable<C> table({
            {L"Count",
             wordid::kCollectionCount,
             MemberKind::Property,
             {VT_I4},
             [](C& c, VARIANT*, VARIANT* out) { return StandInReturnLong(out, LONG(c.m_items.size())); },
             nullptr},
            {L"Item",
             wordid::kCollectionItem,
             MemberKind::Method,
             {VT_VARIANT},
             [](C& c, VARIANT* a, VARIANT* out) {
                 LONG index = 0;
                 // Zero has to be refused before the subtraction below, where it would wrap to a
                 // huge unsigned index. With 3 items, 1 to 3 are accepted, while 0, 4 and values
                 // that are not numbers answer DISP_E_BADINDEX.
                 if (!StandInLong(a[0], index) || index < 1 || size_t(index) > c.m_items.size())
                     return WordFail(L"The requested member of the collection does not exist.", DISP_E_BADINDEX);
                 StandInReturn(out, c.m_items[size_t(index - 1)]());
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    // The functions capture shared pointers, so a collection that is still held keeps its document
    // alive even if no item was ever taken.
    std::vector<std::function<IDispatch*()>> m_items;
};

// The outermost tables a span of a story meets.
std::shared_ptr<WordSpan> WordNewSpan(const std::shared_ptr<WordDoc>& doc, size_t story, int32_t start, int32_t end);

// The layout of the table a span (following the edits) starts in, as it is when asked.
WordTableLayout WordLayoutAt(const WordSpan& span)
{
    // Nothing is cached: each question about a table reads its layout again, so the answer fits
    // the story after any edits.
    WordTableLayout layout;
    // Only the start of the span is used to find the table. If no table is there any more, the
    // exception carries the message up to WordWithLayout, which turns it into a failed call.
    if (!span.Story().TableAt(span.start, layout))
        throw PackageError(L"The table is no longer there.");
    return layout;
}

// Answers from the layout of the table a span starts in; failures in words.
template <class F>
HRESULT WordWithLayout(const WordSpan& table, F&& use)
{
    try {
        // The callback runs inside the try block, so a PackageError it throws also becomes a
        // failed HRESULT instead of leaving the COM call. The layout is a temporary that ends with
        // this statement; callbacks must copy what they need and keep no reference to it.
        return use(WordLayoutAt(table));
    } catch (const PackageError& e) {
        return WordFail(e.Message());
    }
}

// An object answering one number (a cell's padding, read as property 6 by the reports).
class WordNumberObject final : public DispatchObject<WordNumberObject> {
public:
    // The number is taken over when the object is made; a later change of the cell does not reach
    // an object already handed out.
    explicit WordNumberObject(double value) : m_value(value) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordNumberObject>& Table()
    {
        using N = WordNumberObject;
        static const DispatchTable<N> table({
            WordFloatProperty<N>(L"Value", wordid::kCellWidth, [](const N& n) { return n.m_value; }),
        });
        return table;
    }

private:
    double m_value;
};

// What an object about one row of a table holds: the table's span (following the edits) and
// the row's number from 0 in the table's layout.
template <class T>
class WordOnRow : public DispatchObject<T> {
public:
    // The table's span moves with edits, but the row number does not. If an edit takes out row 0,
    // an object made for row 1 then answers for the row that was number 2.
    WordOnRow(std::shared_ptr<WordSpan> table, size_t row) : m_table(std::move(table)), m_row(row) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }

protected:
    // Answers from the table's layout as it is now and the row in it.
    template <class F>
    HRESULT WithRow(F&& use) const
    {
        // The row number is checked at each use, since rows may have gone since the object was
        // made. The layout and row passed on are valid only during the callback.
        return WordWithLayout(*m_table, [&](const WordTableLayout& layout) {
            if (m_row >= layout.rows.size())
                return WordFail(L"The row is no longer there.");
            return use(layout, layout.rows[m_row]);
        });
    }

    // Shared by the table, its rows and its cells, so they all follow an edit through one
    // registered span.
    std::shared_ptr<WordSpan> m_table;
    size_t m_row;
};

// A cell of a table: its number from 0 in its row.
class WordCell final : public WordOnRow<WordCell> {
public:
    // Building a cell checks nothing; whether the row and the cell exist is tested when a property
    // needs the layout.
    WordCell(std::shared_ptr<WordSpan> table, size_t row, size_t cell) : WordOnRow(std::move(table), row), m_cell(cell)
    {
    }
    static const DispatchTable<WordCell>& Table()
    {
        using C = WordCell;
        using Row = WordTableLayout::Row;
        using Cell = WordTableLayout::Cell;
        static const DispatchTable<C> table({
            {L"Range",
             wordid::kItemRange,
             MemberKind::Property,
             {VT_DISPATCH},
             [](C& c, VARIANT*, VARIANT* out) {
                 // The positions come from the fresh layout. The range returned gets a span of its
                 // own, so changing its Start or End does not disturb the cell.
                 return c.With([&](const Row&, const Cell& cell) {
                     return WordReturnRange(out, c.m_table->doc, c.m_table->story, cell.start, cell.end);
                 });
             },
             nullptr},
            {L"Width",
             wordid::kCellWidth,
             MemberKind::Property,
             {VT_R4},
             [](C& c, VARIANT*, VARIANT* out) {
                 return c.With([&](const Row&, const Cell& cell) { return WordReturnFloat(out, cell.width); });
             },
             nullptr},
            {L"Height",
             wordid::kCellHeight,
             MemberKind::Property,
             {VT_R4},
             [](C& c, VARIANT*, VARIANT* out) {
                 // The layout keeps the height with the row, so all cells of a row answer the same
                 // value.
                 return c.With([&](const Row& row, const Cell&) { return WordReturnFloat(out, row.height); });
             },
             nullptr},
            // The cell's left and right padding together, which a picture in it leaves free.
            {L"Padding",
             wordid::kCellRowObject,
             MemberKind::Property,
             {VT_DISPATCH},
             [](C& c, VARIANT*, VARIANT* out) {
                 // The layout gives both paddings as one sum. It is wrapped in an object because
                 // the reports expect one here and then read the number from it.
                 return c.With([&](const Row&, const Cell& cell) {
                     StandInReturn(out, new WordNumberObject(cell.margins));
                     return S_OK;
                 });
             },
             nullptr},
            {L"RowIndex",
             wordid::kCellRowIndex,
             MemberKind::Property,
             {VT_I4},
             [](C& c, VARIANT*, VARIANT* out) { return StandInReturnLong(out, LONG(c.m_row + 1)); },
             nullptr},
        });
        return table;
    }

private:
    template <class F>
    HRESULT With(F&& use) const
    {
        // WithRow has already checked the row, so only the cell number is left to test. A row that
        // has lost cells gives a failed call rather than a read past the end.
        return WithRow([&](const WordTableLayout&, const WordTableLayout::Row& row) {
            if (m_cell >= row.cells.size())
                return WordFail(L"The cell is no longer there.");
            return use(row, row.cells[m_cell]);
        });
    }

    // Counted within the row, from 0. Like the row number it is not adjusted by edits.
    size_t m_cell;
};

// The row must exist in the layout; there is no test here, because WordRow calls this from inside
// WithRow, which has made it.
IDispatch* WordCellsOf(const std::shared_ptr<WordSpan>& table, size_t row, const WordTableLayout& layout)
{
    std::vector<std::function<IDispatch*()>> items;
    // Only the number of cells is taken from the layout. The functions capture the row and cell
    // numbers, and each WordCell reads the layout again when asked.
    for (size_t c = 0; c < layout.rows[row].cells.size(); ++c)
        items.push_back([table, row, c] { return new WordCell(table, row, c); });
    return new WordCollection(std::move(items));
}

// A row adds no state to WordOnRow: it picks its part out of the table's current layout.
class WordRow final : public WordOnRow<WordRow> {
public:
    using WordOnRow::WordOnRow;
    static const DispatchTable<WordRow>& Table()
    {
        using R = WordRow;
        static const DispatchTable<R> table({
            {L"Range",
             wordid::kItemRange,
             MemberKind::Property,
             {VT_DISPATCH},
             [](R& r, VARIANT*, VARIANT* out) {
                 return r.With([&](const WordTableLayout& layout) {
                     // Indexing with the row number needs no further test here, since With calls
                     // back only after WithRow has found the row.
                     return WordReturnRange(out, r.m_table->doc, r.m_table->story, layout.rows[r.m_row].start,
                                            layout.rows[r.m_row].end);
                 });
             },
             nullptr},
            {L"Cells",
             wordid::kRowCells,
             MemberKind::Property,
             {VT_DISPATCH},
             [](R& r, VARIANT*, VARIANT* out) {
                 return r.With([&](const WordTableLayout& layout) {
                     StandInReturn(out, WordCellsOf(r.m_table, r.m_row, layout));
                     return S_OK;
                 });
             },
             nullptr},
        });
        return table;
    }

private:
    template <class F>
    HRESULT With(F&& use) const
    {
        // Leaves out the row reference, because WordCellsOf needs the whole layout and the row's
        // number. The bounds check in WithRow still comes first.
        return WithRow([&](const WordTableLayout& layout, const WordTableLayout::Row&) { return use(layout); });
    }
};

// A table of a story: its span follows the edits, its rows and cells are read when asked.
class WordTable final : public DispatchObject<WordTable> {
public:
    // The span has to start inside the table, as the layout is looked up from its start;
    // WordTablesOf passes the table's own bounds.
    explicit WordTable(std::shared_ptr<WordSpan> span) : m_span(std::move(span)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordTable>& Table()
    {
        using T = WordTable;
        static const DispatchTable<T> table({
            {L"Range",
             wordid::kItemRange,
             MemberKind::Property,
             {VT_DISPATCH},
             [](T& t, VARIANT*, VARIANT* out) {
                 // The bounds are taken from the layout, not from the span, so the range covers
                 // the table as it stands even if the two have drifted apart.
                 return WordWithLayout(*t.m_span, [&](const WordTableLayout& layout) {
                     return WordReturnRange(out, t.m_span->doc, t.m_span->story, layout.start, layout.end);
                 });
             },
             nullptr},
            {L"Rows",
             wordid::kTableRows,
             MemberKind::Property,
             {VT_DISPATCH},
             [](T& t, VARIANT*, VARIANT* out) {
                 return WordWithLayout(*t.m_span, [&](const WordTableLayout& layout) {
                     std::vector<std::function<IDispatch*()>> items;
                     // The row count is that of the moment Rows is asked. Rows added later need a
                     // new collection, while a row that has gone is noticed by WordRow itself.
                     for (size_t r = 0; r < layout.rows.size(); ++r)
                         items.push_back([span = t.m_span, r] { return new WordRow(span, r); });
                     StandInReturn(out, new WordCollection(std::move(items)));
                     return S_OK;
                 });
             },
             nullptr},
            WordObjectMember<T>(L"Application", wordid::kRangeApplication,
                                [](const T&) -> IDispatch* { return CreateWordApplication(); }),
        });
        return table;
    }

private:
    std::shared_ptr<WordSpan> m_span;
};

// The outermost tables a span meets.
IDispatch* WordTablesOf(const WordSpan& span)
{
    // The positions are those found now. A table starts to follow edits once Item has made its
    // span, so the clients' usual order is to take the item first and edit afterwards.
    std::vector<std::function<IDispatch*()>> items;
    // The init captures below copy the two bounds under their own names, because before C++20 a
    // lambda cannot capture structured bindings directly.
    for (const auto& [ts, te] : span.Story().TablesMeeting(span.start, span.end))
        items.push_back([doc = span.doc, story = span.story, ts = ts, te = te] {
            return new WordTable(WordNewSpan(doc, story, ts, te));
        });
    return new WordCollection(std::move(items));
}

// The cells a span starts in (none outside a table).
IDispatch* WordRangeCellsOf(const WordSpan& span)
{
    std::vector<std::function<IDispatch*()>> items;
    WordTableLayout layout;
    // Outside a table TableAt answers false, and the collection stays empty with a Count of 0,
    // which is no error.
    if (span.Story().TableAt(span.start, layout)) {
        // Made at once and shared by the cells found, so the table is already followed between
        // taking the collection and taking an item.
        const std::shared_ptr<WordSpan> table = WordNewSpan(span.doc, span.story, layout.start, layout.end);
        for (size_t r = 0; r < layout.rows.size(); ++r)
            for (size_t c = 0; c < layout.rows[r].cells.size(); ++c) {
                const WordTableLayout::Cell& cell = layout.rows[r].cells[c];
                // The bounds are half open: for a cell at [5, 9) a span starting at 5 or 8 is in
                // it, while one starting at 9 belongs to what comes next. The end of the span
                // plays no part.
                if (cell.start <= span.start && span.start < cell.end)
                    items.push_back([table, r, c] { return new WordCell(table, r, c); });
            }
    }
    return new WordCollection(std::move(items));
}

// A picture put into the text; its size in points.
class WordInlineShape final : public DispatchObject<WordInlineShape> {
public:
    // Holds the size that AddPicture reported, with no tie to the document, so the values stay the
    // same whatever happens to the picture later.
    WordInlineShape(double width, double height) : m_width(width), m_height(height) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordInlineShape>& Table()
    {
        using S = WordInlineShape;
        static const DispatchTable<S> table({
            WordFloatProperty<S>(L"Width", wordid::kShapeWidth, [](const S& s) { return s.m_width; }),
            WordFloatProperty<S>(L"Height", wordid::kShapeHeight, [](const S& s) { return s.m_height; }),
        });
        return table;
    }

private:
    double m_width, m_height;
};

// An inline picture found in a range, by its place; ConvertToShape makes it a floating shape.
class WordInlinePicture final : public DispatchObject<WordInlinePicture> {
public:
    // The span is collapsed at the picture's character. Being registered, it still finds the
    // picture after text before it has changed.
    WordInlinePicture(std::shared_ptr<WordSpan> place) : m_place(std::move(place)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordInlinePicture>& Table()
    {
        using P = WordInlinePicture;
        static const DispatchTable<P> table({
            {L"ConvertToShape",
             wordid::kInlineConvertToShape,
             MemberKind::Method,
             {},
             [](P& p, VARIANT*, VARIANT* out) {
                 WordSpan& place = *p.m_place;
                 if (!place.doc->open)
                     return WordFail(L"The document is closed.");
                 try {
                     // The conversion comes first, so if it throws, no span has been moved. The
                     // Moved call that follows takes one unit out at the picture's place and names
                     // no editing span, so the ranges of the story, this place among them, are all
                     // adjusted.
                     const WordShape shape = place.doc->doc->ConvertInlineToShape(place.story, place.start);
                     // Floating, the picture is no character of the text any more.
                     place.doc->Moved(place.story, place.start, place.start + 1, 0, nullptr);
                     StandInReturn(out, WordNewShapeObject(place.doc, shape));
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<WordSpan> m_place;
};

class WordInlineShapes final : public DispatchObject<WordInlineShapes> {
public:
    // The span is shared with the range or the selection that made this object, not copied, so the
    // pictures counted are those in the range as it stands at each call.
    explicit WordInlineShapes(std::shared_ptr<WordSpan> span) : m_span(std::move(span)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordInlineShapes>& Table()
    {
        using S = WordInlineShapes;
        static const DispatchTable<S> table({
            {L"Count",
             wordid::kInlineShapesCount,
             MemberKind::Property,
             {VT_I4},
             [](S& s, VARIANT*, VARIANT* out) {
                 return StandInReturnLong(out,
                                          LONG(s.m_span->Story().InlinesWithin(s.m_span->start, s.m_span->end).size()));
             },
             nullptr},
            {L"Item",
             wordid::kCollectionItem,
             MemberKind::Method,
             {VT_VARIANT},
             [](S& s, VARIANT* a, VARIANT* out) {
                 // Looked up again at each call instead of kept. After a picture was converted to
                 // a shape the remaining ones close up, so a client converting them all can keep
                 // taking Item(1).
                 const std::vector<int32_t> places = s.m_span->Story().InlinesWithin(s.m_span->start, s.m_span->end);
                 LONG index = 0;
                 if (!StandInLong(a[0], index) || index < 1 || size_t(index) > places.size())
                     return WordFail(L"The requested member of the collection does not exist.", DISP_E_BADINDEX);
                 const int32_t at = places[size_t(index - 1)];
                 // A fresh collapsed span at the picture's character: moving the range this
                 // collection came from does not move it.
                 StandInReturn(out, new WordInlinePicture(WordNewSpan(s.m_span->doc, s.m_span->story, at, at)));
                 return S_OK;
             },
             nullptr},
            {L"AddPicture",
             wordid::kInlineShapesAddPicture,
             MemberKind::Method,
             {VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
             [](S& s, VARIANT* a, VARIANT* out) {
                 std::wstring file;
                 if (!StandInText(a[0], file) || file.empty())
                     return WordFail(L"AddPicture needs the picture's file name.", DISP_E_TYPEMISMATCH);
                 // The link argument must be false and the save argument true, which are also the
                 // fallbacks. Anything else is refused rather than ignored, so a client never
                 // believes it has a linked picture.
                 if (StandInBool(a[1], false) || !StandInBool(a[2], true))
                     return WordFail(L"Pictures are saved in the document; links to files are not supported.",
                                     E_NOTIMPL);
                 // The fourth argument would name another range to put the picture in; the place
                 // is the span this object was made from.
                 if (!StandInMissing(a[3]))
                     return WordFail(L"The picture goes at the range's place; another place is not supported.",
                                     E_NOTIMPL);
                 WordSpan& span = *s.m_span;
                 if (!span.doc->open)
                     return WordFail(L"The document is closed.");
                 std::pair<double, double> size;
                 try {
                     // A span that is not collapsed is replaced by the picture.
                     if (span.end > span.start) {
                         // Moved needs the old end to know how much text has gone, so the span is
                         // collapsed only after it. The picture then goes in at the start.
                         span.Story().ReplaceText(span.start, span.end, u"");
                         span.doc->Moved(span.story, span.start, span.end, 0, &span);
                         span.end = span.start;
                     }
                     // Returns the width and height in points for the object handed back. The
                     // editing span is not moved, so it stays collapsed in front of the picture: a
                     // second AddPicture through the same range puts its picture before the first.
                     size = span.doc->doc->AddPicture(span.story, span.start, file);
                     // The picture is a character of the story: what follows moves on by one.
                     span.doc->Moved(span.story, span.start, span.start, 1, &span);
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 StandInReturn(out, new WordInlineShape(size.first, size.second));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<WordSpan> m_span;
};

class WordFind final : public DispatchObject<WordFind> {
public:
    // Works on the very span of the range, so a hit changes that range's Start, End and Text for
    // the client.
    explicit WordFind(std::shared_ptr<WordSpan> span) : m_span(std::move(span)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordFind>& Table()
    {
        using F = WordFind;
        static const DispatchTable<F> table({
            {L"Execute", wordid::kFindExecute, MemberKind::Method, std::vector<VARTYPE>(11, VT_VARIANT),
             [](F& f, VARIANT* a, VARIANT* out) {
                 // Only the text, the wildcard flag, the direction, wrapping and replacing are
                 // looked at. Settings that would change the result in a way not supported end in
                 // a failure, not in a quiet plain search.
                 std::wstring what;
                 if (!StandInText(a[0], what) || what.empty())
                     return WordFail(L"Find needs a text to look for.", DISP_E_TYPEMISMATCH);
                 // The fallback is false, so a client has to ask for wildcards explicitly; leaving
                 // the argument out fails too.
                 if (!StandInBool(a[3], false))
                     return WordFail(L"Only wildcard searches are supported.", E_NOTIMPL);
                 if (!StandInBool(a[6], true))
                     return WordFail(L"Only forward searches are supported.", E_NOTIMPL);
                 LONG wrap = 0, replace = 0;
                 // Left out or zero, both settings pass. A nonzero number in either one asks for
                 // wrapping or replacing and is refused.
                 if ((!StandInMissing(a[7]) && StandInLong(a[7], wrap) && wrap != 0) ||
                     (!StandInMissing(a[10]) && StandInLong(a[10], replace) && replace != 0))
                     return WordFail(L"Wrapping searches and replacements are not supported.", E_NOTIMPL);
                 WordSpan& s = *f.m_span;
                 if (!s.doc->open)
                     return WordFail(L"The document is closed.");
                 // In a story of 100 units a range collapsed at 20 searches from 20 to 100, and
                 // the range [20, 50) only up to 50. After a hit at [30, 35) the next call would
                 // search just those 5 units, so a client looking for further hits first collapses
                 // the range to its end.
                 const int32_t size = s.Story().Length();
                 // A collapsed range searches to the end of the story, a span within itself.
                 const int32_t limit = s.start == s.end ? size : s.end;
                 int32_t start = 0, end = 0;
                 // The result goes into local variables first, so a search without a hit leaves
                 // the range as it was.
                 const bool found = s.Story().Find(hvn::win::WideToUtf16(what), s.start, limit, start, end);
                 if (found) {
                     s.start = start;
                     s.end = end;
                 }
                 // Finding nothing is a normal answer, not an error: the call succeeds and returns
                 // VARIANT_FALSE. VARIANT_TRUE is -1, so a C++ bool could not be stored here as it
                 // is.
                 out->vt = VT_BOOL;
                 out->boolVal = found ? VARIANT_TRUE : VARIANT_FALSE;
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<WordSpan> m_span;
};

class WordRange final : public DispatchObject<WordRange> {
public:
    // Find and InlineShapes share this span and so act on the range itself. Duplicate, Tables and
    // Cells work with new spans and leave the range where it is.
    explicit WordRange(std::shared_ptr<WordSpan> span) : m_span(std::move(span)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordRange>& Table()
    {
        using R = WordRange;
        static const DispatchTable<R> table({
            {L"Text",
             wordid::kRangeText,
             MemberKind::Property,
             {VT_BSTR},
             [](R& r, VARIANT*, VARIANT* out) {
                 const WordSpan& s = *r.m_span;
                 out->vt = VT_BSTR;
                 // The client gets the string and has to free it, as usual for a BSTR result. A
                 // null pointer here can only mean that memory ran out, hence the check below.
                 out->bstrVal = hvn::com::AllocBstr(hvn::win::Utf16ToWide(s.Story().TextBetween(s.start, s.end)));
                 return out->bstrVal ? S_OK : E_OUTOFMEMORY;
             },
             [](R& r, const VARIANT& v) {
                 WordSpan& s = *r.m_span;
                 // A closed document refuses the text before anything is converted or written.
                 if (!s.doc->open)
                     return WordFail(L"The document is closed.");
                 const std::u16string text = hvn::win::WideToUtf16(hvn::com::BstrToWide(v.bstrVal));
                 try {
                     // The three steps depend on their order: write the text, tell the other spans
                     // using the old end, then set the own end. Writing 6 units over [10, 14)
                     // makes this range [10, 16), and another range starting at 14 now starts at
                     // 16. If the write throws, no span has changed.
                     s.doc->doc->WriteText(s.story, s.start, s.end, text);
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 s.doc->Moved(s.story, s.start, s.end, int32_t(text.size()), &s);
                 s.end = s.start + int32_t(text.size());
                 return S_OK;
             }},
            {L"Start",
             wordid::kRangeStart,
             MemberKind::Property,
             {VT_I4},
             [](R& r, VARIANT*, VARIANT* out) { return StandInReturnLong(out, r.m_span->start); },
             [](R& r, const VARIANT& v) {
                 // A negative start becomes 0, and a start past the end takes the end along:
                 // setting 12 on [5, 10) gives [12, 12).
                 r.m_span->start = std::max<LONG>(0, v.lVal);
                 r.m_span->end = std::max(r.m_span->end, r.m_span->start);
                 return S_OK;
             }},
            {L"End",
             wordid::kRangeEnd,
             MemberKind::Property,
             {VT_I4},
             [](R& r, VARIANT*, VARIANT* out) { return StandInReturnLong(out, r.m_span->end); },
             [](R& r, const VARIANT& v) {
                 // The mirror case of Start: setting 3 on [5, 10) pulls the start back and gives
                 // [3, 3), so the ends never cross.
                 r.m_span->end = std::max<LONG>(0, v.lVal);
                 r.m_span->start = std::min(r.m_span->start, r.m_span->end);
                 return S_OK;
             }},
            WordObjectMember<R>(L"Duplicate", wordid::kRangeDuplicate,
                                [](const R& r) -> IDispatch* {
                                    // The copy has its own registered span. Both follow edits, but
                                    // collapsing or moving one does not touch the other.
                                    return new WordRange(
                                        WordNewSpan(r.m_span->doc, r.m_span->story, r.m_span->start, r.m_span->end));
                                }),
            {L"Collapse",
             wordid::kRangeCollapse,
             MemberKind::Method,
             {VT_VARIANT},
             [](R& r, VARIANT* a, VARIANT*) {
                 // The value 1, also used when the argument is left out, keeps the start; any
                 // other number keeps the end. [5, 10) becomes [5, 5) or [10, 10).
                 LONG direction = 1;
                 if (!StandInMissing(a[0]))
                     StandInLong(a[0], direction);
                 if (direction == 1)
                     r.m_span->end = r.m_span->start;
                 else
                     r.m_span->start = r.m_span->end;
                 return S_OK;
             },
             nullptr},
            {L"Copy",
             wordid::kRangeCopy,
             MemberKind::Method,
             {},
             [](R& r, VARIANT*, VARIANT*) {
                 // Copying changes no text but still goes through Edit for the test of an open
                 // document and the catching of errors. If CopySpan throws, the buffer keeps its
                 // former clip.
                 return r.Edit([](WordSpan& s) { WordCopyBuffer() = s.doc->doc->CopySpan(s.story, s.start, s.end); });
             },
             nullptr},
            {L"Cut",
             wordid::kRangeCut,
             MemberKind::Method,
             {},
             [](R& r, VARIANT*, VARIANT*) {
                 return r.Edit([](WordSpan& s) {
                     // Copied before the deletion, as afterwards there would be nothing left to
                     // copy. If DeleteSpan then throws, the text stays in the story and the buffer
                     // already holds the new clip.
                     WordCopyBuffer() = s.doc->doc->CopySpan(s.story, s.start, s.end);
                     s.doc->doc->DeleteSpan(s.story, s.start, s.end);
                     // Told with the old end, then collapsed: cutting [10, 14) leaves this range
                     // at [10, 10) and moves a position at 14 to 10.
                     s.doc->Moved(s.story, s.start, s.end, 0, &s);
                     s.end = s.start;
                 });
             },
             nullptr},
            {L"Paste",
             wordid::kRangePaste,
             MemberKind::Method,
             {},
             [](R& r, VARIANT*, VARIANT*) {
                 return r.Edit([](WordSpan& s) {
                     // Content the range covers is replaced, so it goes first. The end is not
                     // corrected here because it is set anew once the clip is in.
                     if (s.end > s.start) {
                         s.doc->doc->DeleteSpan(s.story, s.start, s.end);
                         s.doc->Moved(s.story, s.start, s.end, 0, &s);
                     }
                     // Measured after the deletion, so that the later difference in length is
                     // exactly what the clip added.
                     const int32_t before = s.Story().Length();
                     // At the very end the content goes in before the story's last mark.
                     const int32_t at = s.start == before && before > 0 ? before - 1 : s.start;
                     s.doc->doc->PasteClip(s.story, at, WordCopyBuffer());
                     s.start = at;
                     // The clip's length is worked out from the story's growth. If the story went
                     // from 50 to 62 units with the clip put in at 49, the range becomes [49, 61)
                     // and covers just the pasted content.
                     s.end = at + (s.Story().Length() - before);
                     // Reported as an insertion of that length at one point, since the replaced
                     // content was already reported above. Reporting it twice would shift the
                     // other spans too far.
                     s.doc->Moved(s.story, at, at, s.end - at, &s);
                 });
             },
             nullptr},
            {L"InsertParagraphAfter",
             wordid::kRangeInsertParagraphAfter,
             MemberKind::Method,
             {},
             [](R& r, VARIANT*, VARIANT*) {
                 return r.Edit([](WordSpan& s) {
                     // Taken before the mark goes in; the comparisons below ask whether the range
                     // ended at the old end of the story.
                     const int32_t length = s.Story().Length();
                     s.doc->doc->InsertParagraphMark(s.story, s.end);
                     // At the very end the insertion is reported one unit earlier, before the
                     // story's last mark. With 50 units and a range ending at 50, the others are
                     // told of position 49 and this range then ends at 51; a range ending at 20
                     // reports 20 and ends at 21.
                     const int32_t at = s.end == length && length > 0 ? length - 1 : s.end;
                     s.doc->Moved(s.story, at, at, 1, &s);
                     // The range grows by the new mark.
                     s.end = s.end == length && length > 0 ? length + 1 : s.end + 1;
                 });
             },
             nullptr},
            WordObjectMember<R>(L"Application", wordid::kRangeApplication,
                                [](const R&) -> IDispatch* { return CreateWordApplication(); }),
            WordObjectMember<R>(L"ShapeRange", wordid::kRangeShapeRange,
                                [](const R& r) -> IDispatch* { return WordShapeRangeOf(*r.m_span); }),
            {L"InRange",
             wordid::kRangeInRange,
             MemberKind::Method,
             {VT_DISPATCH},
             [](R& r, VARIANT* a, VARIANT* out) {
                 // The cast gives null for an object of another class, so a foreign object or a
                 // missing one ends in a type mismatch and its memory is never read as a
                 // WordRange.
                 const WordRange* other = a[0].pdispVal ? dynamic_cast<const WordRange*>(a[0].pdispVal) : nullptr;
                 if (!other)
                     return WordFail(L"InRange needs a range of this Word.", DISP_E_TYPEMISMATCH);
                 const WordSpan &s = *r.m_span, &o = *other->m_span;
                 // Documents are compared by identity, not by path. Equal ranges are inside each
                 // other, and a range collapsed at the other's end still counts as inside: [9, 9)
                 // lies in [5, 9).
                 const bool inside = s.doc == o.doc && s.story == o.story && o.start <= s.start && s.end <= o.end;
                 out->vt = VT_BOOL;
                 out->boolVal = inside ? VARIANT_TRUE : VARIANT_FALSE;
                 return S_OK;
             },
             nullptr},
            WordObjectMember<R>(L"Cells", wordid::kRangeCells,
                                [](const R& r) -> IDispatch* { return WordRangeCellsOf(*r.m_span); }),
            WordObjectMember<R>(L"Find", wordid::kRangeFind,
                                [](const R& r) -> IDispatch* { return new WordFind(r.m_span); }),
            WordObjectMember<R>(L"Tables", wordid::kRangeTables,
                                [](const R& r) -> IDispatch* { return WordTablesOf(*r.m_span); }),
            WordObjectMember<R>(L"InlineShapes", wordid::kRangeInlineShapes,
                                [](const R& r) -> IDispatch* { return new WordInlineShapes(r.m_span); }),
        });
        return table;
    }

private:
    // Runs an edit of the span's story; a closed document or a span the edit cannot take
    // fails with words.
    template <class F>
    HRESULT Edit(F&& edit)
    {
        // Tested before the callback runs, so neither the story nor the copy buffer changes for a
        // closed document.
        if (!m_span->doc->open)
            return WordFail(L"The document is closed.");
        try {
            edit(*m_span);
        } catch (const PackageError& e) {
            return WordFail(e.Message());
        }
        return S_OK;
    }

    // Also held by the Find and InlineShapes objects made from this range, which may outlive it.
    std::shared_ptr<WordSpan> m_span;
};

HRESULT WordReturnRange(VARIANT* out, const std::shared_ptr<WordDoc>& doc, size_t story, int32_t start, int32_t end)
{
    // Each call makes a new range with a new registered span, so clients can change the result
    // without affecting the object they got it from.
    StandInReturn(out, new WordRange(WordNewSpan(doc, story, start, end)));
    return S_OK;
}

// What an object about one shape of a document holds.
template <class T>
class WordOnShape : public DispatchObject<T> {
public:
    // The shape is kept as the value by which WordDocument is asked about it; properties are read
    // from the document at each call and not stored here.
    WordOnShape(std::shared_ptr<WordDoc> doc, WordShape shape) : m_doc(std::move(doc)), m_shape(std::move(shape)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }

protected:
    std::shared_ptr<WordDoc> m_doc;
    WordShape m_shape;
};

class WordTextFrame final : public WordOnShape<WordTextFrame> {
public:
    using WordOnShape::WordOnShape;
    static const DispatchTable<WordTextFrame>& Table()
    {
        using F = WordTextFrame;
        // The number picks one of four margins, in the order left, top, right, bottom. They are
        // asked for again at each read, so a list of fewer than four values would be read past its
        // end.
        auto margin = [](const wchar_t* name, DISPID id, size_t which) {
            return WordFloatProperty<F>(name, id,
                                        [which](const F& f) { return f.m_doc->doc->ShapeMargins(f.m_shape)[which]; });
        };
        static const DispatchTable<F> table({
            {L"HasText",
             wordid::kTextFrameHasText,
             MemberKind::Property,
             {VT_I4},
             [](F& f, VARIANT*, VARIANT* out) {
                 // Paragraph marks alone do not count as text: a story of just "\r" answers 0, and
                 // "A\r" answers -1, the value Office uses for true. A shape without a story is
                 // sorted out first, since there is no story to look up.
                 bool text = false;
                 if (f.m_shape.story != WordDocument::kNoStory)
                     for (char16_t c : f.m_doc->doc->Story(f.m_shape.story).Text())
                         text = text || c != u'\r';
                 return StandInReturnLong(out, text ? -1 : 0);
             },
             nullptr},
            {L"TextRange",
             wordid::kTextFrameTextRange,
             MemberKind::Property,
             {VT_DISPATCH},
             [](F& f, VARIANT*, VARIANT* out) {
                 if (f.m_shape.story == WordDocument::kNoStory)
                     return WordFail(L"This shape has no text box.", E_FAIL);
                 // Covers the whole story, its last paragraph mark included, so writing the
                 // range's Text replaces everything in the box.
                 return WordReturnRange(out, f.m_doc, f.m_shape.story, 0,
                                        f.m_doc->doc->Story(f.m_shape.story).Length());
             },
             nullptr},
            margin(L"MarginLeft", wordid::kTextFrameMarginLeft, 0),
            margin(L"MarginTop", wordid::kTextFrameMarginTop, 1),
            margin(L"MarginRight", wordid::kTextFrameMarginRight, 2),
            margin(L"MarginBottom", wordid::kTextFrameMarginBottom, 3),
        });
        return table;
    }
};

// A shape's fill: UserPicture puts a picture in it.
class WordShapeFill final : public WordOnShape<WordShapeFill> {
public:
    using WordOnShape::WordOnShape;
    // The fill offers this one method and no properties, so a client can put a picture in but
    // cannot ask what fills the shape.
    static const DispatchTable<WordShapeFill>& Table()
    {
        using F = WordShapeFill;
        static const DispatchTable<F> table({
            {L"UserPicture",
             wordid::kFillUserPicture,
             MemberKind::Method,
             {VT_VARIANT},
             [](F& f, VARIANT* a, VARIANT*) {
                 std::wstring file;
                 if (!StandInText(a[0], file) || file.empty())
                     return WordFail(L"UserPicture needs the picture's file name.", DISP_E_TYPEMISMATCH);
                 // Checked before the file is touched; an unreadable picture or a shape that
                 // cannot take it comes back as a PackageError and becomes the call's failure.
                 if (!f.m_doc->open)
                     return WordFail(L"The document is closed.");
                 try {
                     f.m_doc->doc->FillShapeWithPicture(f.m_shape, file);
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }
};

class WordShapeObject final : public WordOnShape<WordShapeObject> {
public:
    using WordOnShape::WordOnShape;
    static const DispatchTable<WordShapeObject>& Table()
    {
        using S = WordShapeObject;
        static const DispatchTable<S> table({
            {L"Name",
             wordid::kShapeName,
             MemberKind::Property,
             {VT_BSTR},
             [](S& s, VARIANT*, VARIANT* out) {
                 // Names are UTF-8 in the document and wide in a BSTR, so they are converted on
                 // the way out and back again when set.
                 return StandInReturnText(out, hvn::win::Utf8ToWide(s.m_doc->doc->ShapeName(s.m_shape)));
             },
             [](S& s, const VARIANT& v) {
                 try {
                     s.m_doc->doc->SetShapeName(s.m_shape, hvn::win::WideToUtf8(hvn::com::BstrToWide(v.bstrVal)));
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 return S_OK;
             }},
            // A long value goes into the shape's alternative text (its name stays short).
            {L"AlternativeText",
             wordid::kShapeLongText,
             MemberKind::Property,
             {VT_BSTR},
             [](S& s, VARIANT*, VARIANT* out) {
                 return StandInReturnText(out, hvn::win::Utf8ToWide(s.m_doc->doc->ShapeDescription(s.m_shape)));
             },
             [](S& s, const VARIANT& v) {
                 // The caught error becomes a failed call with its message, so a client sees why
                 // the text was not taken.
                 try {
                     s.m_doc->doc->SetShapeDescription(s.m_shape,
                                                       hvn::win::WideToUtf8(hvn::com::BstrToWide(v.bstrVal)));
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 return S_OK;
             }},
            {L"Select",
             wordid::kShapeSelect,
             MemberKind::Method,
             {VT_VARIANT},
             [](S& s, VARIANT*, VARIANT*) {
                 // Replaces whatever was selected before, in whichever document. The span is
                 // emptied because a shape is not yet a place in the text; the selection's
                 // InlineShapes therefore fails until Delete has removed the shape.
                 WordSelectionState& selection = WordSelected();
                 selection.doc = s.m_doc;
                 selection.hasShape = true;
                 selection.shape = s.m_shape;
                 selection.span.reset();
                 return S_OK;
             },
             nullptr},
            WordObjectMember<S>(L"Fill", wordid::kShapeFill,
                                [](const S& s) -> IDispatch* { return new WordShapeFill(s.m_doc, s.m_shape); }),
            WordObjectMember<S>(L"TextFrame", wordid::kShapeTextFrame,
                                [](const S& s) -> IDispatch* { return new WordTextFrame(s.m_doc, s.m_shape); }),
            WordFloatProperty<S>(L"Width", wordid::kShapeWidth,
                                 [](const S& s) { return s.m_doc->doc->ShapeSize(s.m_shape).first; }),
            WordFloatProperty<S>(L"Height", wordid::kShapeHeight,
                                 [](const S& s) { return s.m_doc->doc->ShapeSize(s.m_shape).second; }),
        });
        return table;
    }
};

IDispatch* WordNewShapeObject(const std::shared_ptr<WordDoc>& doc, const WordShape& shape)
{
    // Defined after WordShapeObject so that WordInlinePicture, which comes earlier, can return a
    // shape without knowing its class.
    return new WordShapeObject(doc, shape);
}

IDispatch* WordShapeRangeOf(const WordSpan& span)
{
    std::vector<std::function<IDispatch*()>> items;
    // The shapes are looked up once, now. Each function keeps a copy of the shape, since the
    // loop's reference is gone by the time Item is called.
    for (const WordShape& shape : span.doc->doc->ShapesWithin(span.story, span.start, span.end))
        items.push_back([doc = span.doc, shape] { return new WordShapeObject(doc, shape); });
    return new WordCollection(std::move(items));
}

// The anchored shapes of a part, as they are when the collection is taken.
IDispatch* WordShapesOf(const std::shared_ptr<WordDoc>& doc, const std::string& part)
{
    std::vector<std::function<IDispatch*()>> items;
    // The part decides whose shapes are listed: the main part for the document, or the part of one
    // header or footer.
    for (const WordShape& shape : doc->doc->Shapes(part))
        items.push_back([doc, shape] { return new WordShapeObject(doc, shape); });
    return new WordCollection(std::move(items));
}

// A section's header or footer of one kind (primary, first page, even pages); a section
// without one (and none before it) has an empty one that holds no tags.
class WordHeaderFooter final : public DispatchObject<WordHeaderFooter> {
public:
    // Keeps numbers, not a story, so the header or footer is looked up at each use. The kind
    // counts from 0 here and from 1 for clients.
    WordHeaderFooter(std::shared_ptr<WordDoc> doc, size_t section, bool footer, size_t kind)
        : m_doc(std::move(doc)), m_section(section), m_footer(footer), m_kind(kind)
    {
    }
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordHeaderFooter>& Table()
    {
        using H = WordHeaderFooter;
        static const DispatchTable<H> table({
            {L"Range",
             wordid::kItemRange,
             MemberKind::Property,
             {VT_DISPATCH},
             [](H& h, VARIANT*, VARIANT* out) {
                 // Having no story means there is nowhere to write, so Range fails. The test must
                 // come before the lookup below, which needs a real story number.
                 const size_t story = h.m_doc->doc->HeaderFooterStory(h.m_section, h.m_footer, h.m_kind);
                 if (story == WordDocument::kNoStory)
                     return WordFail(L"This section has no header or footer of that kind to write into.", E_FAIL);
                 return WordReturnRange(out, h.m_doc, story, 0, h.m_doc->doc->Story(story).Length());
             },
             nullptr},
            WordObjectMember<H>(L"Shapes", wordid::kHeaderShapes,
                                [](const H& h) -> IDispatch* {
                                    // Goes by the part's name where Range goes by the story, so
                                    // the absence of a story does not by itself make Shapes fail.
                                    return WordShapesOf(h.m_doc, h.m_doc->doc->HeaderFooterPart(
                                                                     h.m_section, h.m_footer, h.m_kind));
                                }),
        });
        return table;
    }

private:
    std::shared_ptr<WordDoc> m_doc;
    size_t m_section;
    bool m_footer;
    size_t m_kind;
};

// A section's headers or footers, by Word's numbers: 1 the primary one, 2 the first page's,
// 3 the even pages'.
IDispatch* WordHeadersFootersOf(const std::shared_ptr<WordDoc>& doc, size_t section, bool footer)
{
    std::vector<std::function<IDispatch*()>> items;
    // There is an item for each kind whether or not the section has it, so Count stays the same
    // and a missing kind shows only when its Range is asked for. Kind 0 becomes item 1.
    for (size_t kind = 0; kind < WordDocument::kHeaderFooterKinds; ++kind)
        items.push_back([doc, section, footer, kind] { return new WordHeaderFooter(doc, section, footer, kind); });
    return new WordCollection(std::move(items));
}

class WordSection final : public DispatchObject<WordSection> {
public:
    // The section's number counts from 0, while clients reach the first section as item 1.
    WordSection(std::shared_ptr<WordDoc> doc, size_t section) : m_doc(std::move(doc)), m_section(section) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordSection>& Table()
    {
        using S = WordSection;
        static const DispatchTable<S> table({
            WordObjectMember<S>(
                L"Headers", wordid::kSectionHeaders,
                [](const S& s) -> IDispatch* { return WordHeadersFootersOf(s.m_doc, s.m_section, false); }),
            WordObjectMember<S>(
                L"Footers", wordid::kSectionFooters,
                [](const S& s) -> IDispatch* { return WordHeadersFootersOf(s.m_doc, s.m_section, true); }),
        });
        return table;
    }

private:
    std::shared_ptr<WordDoc> m_doc;
    size_t m_section;
};

IDispatch* WordSectionsOf(const std::shared_ptr<WordDoc>& doc)
{
    std::vector<std::function<IDispatch*()>> items;
    // The number of sections is taken once, when the collection is made; its items keep the
    // document alive.
    for (size_t i = 0; i < doc->doc->SectionCount(); ++i)
        items.push_back([doc, i] { return new WordSection(doc, i); });
    return new WordCollection(std::move(items));
}

class WordPageSetup final : public DispatchObject<WordPageSetup> {
public:
    // The values are read once, when PageSetup is asked, and do not follow the document. The list
    // must hold at least six, since the reads below do not check its length.
    explicit WordPageSetup(std::vector<double> page) : m_page(std::move(page)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordPageSetup>& Table()
    {
        using P = WordPageSetup;
        // The positions must match the order in which WordDocument fills the list: top, bottom,
        // left and right margin, then page width and height.
        auto value = [](const wchar_t* name, DISPID id, size_t which) {
            return WordFloatProperty<P>(name, id, [which](const P& p) { return p.m_page[which]; });
        };
        static const DispatchTable<P> table({
            value(L"TopMargin", wordid::kPageTopMargin, 0),
            value(L"BottomMargin", wordid::kPageBottomMargin, 1),
            value(L"LeftMargin", wordid::kPageLeftMargin, 2),
            value(L"RightMargin", wordid::kPageRightMargin, 3),
            value(L"PageWidth", wordid::kPageWidth, 4),
            value(L"PageHeight", wordid::kPageHeight, 5),
        });
        return table;
    }

private:
    std::vector<double> m_page;
};

class WordDocumentObject final : public DispatchObject<WordDocumentObject> {
public:
    // Several of these may share one WordDoc; closing through one closes the document for all of
    // them.
    explicit WordDocumentObject(std::shared_ptr<WordDoc> doc) : m_doc(std::move(doc)) {}
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordDocumentObject>& Table()
    {
        using D = WordDocumentObject;
        static const DispatchTable<D> table({
            {L"Activate",
             wordid::kDocActivate,
             MemberKind::Method,
             {},
             [](D&, VARIANT*, VARIANT*) { return S_OK; },
             nullptr},
            // Whether the document counts as saved; the reports clear it for a document they show.
            {L"Saved",
             wordid::kDocProperty40,
             MemberKind::Property,
             {VT_BOOL},
             [](D& d, VARIANT*, VARIANT* out) {
                 out->vt = VT_BOOL;
                 out->boolVal = d.m_doc->saved ? VARIANT_TRUE : VARIANT_FALSE;
                 return S_OK;
             },
             [](D& d, const VARIANT& v) {
                 // Any nonzero value counts as true, so both VARIANT_TRUE, which is -1, and a
                 // plain 1 are accepted.
                 d.m_doc->saved = v.boolVal != 0;
                 return S_OK;
             }},
            {L"SaveAs", wordid::kDocSaveAs, MemberKind::Method, std::vector<VARTYPE>(11, VT_VARIANT),
             [](D& d, VARIANT* a, VARIANT*) {
                 if (!d.m_doc->open)
                     return WordFail(L"The document is closed.");
                 // Without a file name the document is saved where it came from. A name that is
                 // given but is no text fails, instead of falling back and overwriting that file.
                 std::wstring path = d.m_doc->doc->Path();
                 if (!StandInMissing(a[0]) && !StandInText(a[0], path))
                     return WordFail(L"SaveAs needs a file name.", DISP_E_TYPEMISMATCH);
                 // Used when the caller gives no format, and the same number Close passes, so both
                 // save alike by default.
                 LONG format = 16;
                 if (!StandInMissing(a[1]) && !StandInLong(a[1], format))
                     return WordFail(L"The file format is a number.", DISP_E_TYPEMISMATCH);
                 try {
                     d.m_doc->doc->SaveAs(path, format);
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 return S_OK;
             },
             nullptr},
            {L"Close",
             wordid::kDocClose,
             MemberKind::Method,
             {VT_VARIANT, VT_VARIANT, VT_VARIANT},
             [](D& d, VARIANT* a, VARIANT*) {
                 // Saves only when asked to and only while open, so a second Close does nothing
                 // more. If saving fails, the call returns before the flag is cleared, and the
                 // client can try again.
                 if (StandInBool(a[0], false) && d.m_doc->open) {
                     try {
                         d.m_doc->doc->SaveAs(d.m_doc->doc->Path(), 16);
                     } catch (const PackageError& e) {
                         return WordFail(e.Message());
                     }
                 }
                 // Only marks the document closed. The memory goes when the last object, and the
                 // selection if it points here, lets go of it.
                 d.m_doc->open = false;
                 return S_OK;
             },
             nullptr},
            WordObjectMember<D>(
                L"Shapes", wordid::kDocShapes,
                [](const D& d) -> IDispatch* { return WordShapesOf(d.m_doc, d.m_doc->doc->MainPart()); }),
            WordObjectMember<D>(L"PageSetup", wordid::kDocPageSetup,
                                [](const D& d) -> IDispatch* { return new WordPageSetup(d.m_doc->doc->PageSetup()); }),
            WordObjectMember<D>(L"Sections", wordid::kDocSections,
                                [](const D& d) -> IDispatch* { return WordSectionsOf(d.m_doc); }),
            {L"Range",
             wordid::kDocRange,
             MemberKind::Method,
             {VT_VARIANT, VT_VARIANT},
             [](D& d, VARIANT* a, VARIANT* out) {
                 // Starts as the whole body, so an argument left out keeps its side: Range(5) runs
                 // from 5 to the end of the body.
                 std::shared_ptr<WordSpan> span =
                     WordNewSpan(d.m_doc, WordDocument::kBody, 0, d.m_doc->doc->StoryLength());
                 LONG value = 0;
                 // The start is settled first because the end is then held against it: Range(8, 3)
                 // gives [8, 8), and a negative start becomes 0.
                 if (!StandInMissing(a[0]) && StandInLong(a[0], value))
                     span->start = std::max<LONG>(0, value);
                 if (!StandInMissing(a[1]) && StandInLong(a[1], value))
                     span->end = std::max<LONG>(span->start, value);
                 StandInReturn(out, new WordRange(std::move(span)));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

private:
    std::shared_ptr<WordDoc> m_doc;
};

class WordDocuments final : public DispatchObject<WordDocuments> {
public:
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordDocuments>& Table()
    {
        using K = WordDocuments;
        static const DispatchTable<K> table({
            {L"Add", wordid::kDocumentsAdd, MemberKind::Method, {VT_VARIANT, VT_VARIANT},
             [](K&, VARIANT* a, VARIANT* out) {
                 // A missing name and an empty one both lead to a blank document, while a name
                 // that is given but is no text is refused.
                 std::wstring path;
                 if (!StandInMissing(a[0]) && !StandInText(a[0], path))
                     return WordFail(L"Add takes the template's file name.", DISP_E_TYPEMISMATCH);
                 return Made(out, [&] { return path.empty() ? WordDocument::Blank() : WordDocument::FromTemplate(path); });
             },
             nullptr},
            {L"Open", wordid::kDocumentsOpen, MemberKind::Method, std::vector<VARTYPE>(10, VT_VARIANT),
             [](K&, VARIANT* a, VARIANT* out) {
                 std::wstring path;
                 if (!StandInText(a[0], path) || path.empty())
                     return WordFail(L"Open needs a file name.", DISP_E_TYPEMISMATCH);
                 // Besides the file name, the third argument is the only one that has an effect;
                 // the others are accepted and ignored.
                 const bool readOnly = StandInBool(a[2], false);
                 return Made(out, [&] { return WordDocument::Open(path, readOnly); });
             },
             nullptr},
        });
        return table;
    }

private:
    template <class F>
    static HRESULT Made(VARIANT* out, F&& make)
    {
        // Add and Open differ only in the callable they pass. The member pointer tells the helper
        // where in the new WordDoc the finished WordDocument belongs.
        return StandInMakeDocument<WordDocumentObject>(out, L"Microsoft Word", &WordDoc::doc, std::forward<F>(make));
    }
};

// The selection: Delete takes a selected shape (or text) out and leaves the place where it
// stood; InlineShapes puts pictures there.
class WordSelection final : public DispatchObject<WordSelection> {
public:
    // Has no state of its own: every selection object reads and changes the one WordSelected
    // holds, so it shows a shape selected before or after it was made.
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordSelection>& Table()
    {
        using L = WordSelection;
        static const DispatchTable<L> table({
            {L"Delete",
             wordid::kSelectionDelete,
             MemberKind::Method,
             {VT_VARIANT, VT_VARIANT},
             [](L&, VARIANT*, VARIANT* out) {
                 WordSelectionState& selection = WordSelected();
                 LONG deleted = 0;
                 try {
                     // With the shape's document closed this branch is passed over, and since
                     // Select emptied the span, the next one is too: the call succeeds and answers
                     // 0.
                     if (selection.hasShape && selection.doc && selection.doc->open) {
                         // The position the shape was anchored at is all that remains of it, so it
                         // is turned into a collapsed span at once. That is where the selection's
                         // InlineShapes puts a picture, which lets the reports swap a placeholder
                         // shape for an image.
                         const int32_t at = selection.doc->doc->DeleteShape(selection.shape);
                         const size_t story = selection.doc->doc->PartStory(selection.shape.part);
                         selection.span = WordNewSpan(selection.doc, story, at, at);
                         // Cleared so that a second Delete does not try to remove the same shape
                         // again; it finds a collapsed span and answers 0.
                         selection.hasShape = false;
                         deleted = 1;
                     } else if (selection.span && selection.span->end > selection.span->start) {
                         WordSpan& s = *selection.span;
                         s.Story().ReplaceText(s.start, s.end, u"");
                         // As in the ranges' edits, the other spans are told before this one is
                         // collapsed, because the old end is needed.
                         s.doc->Moved(s.story, s.start, s.end, 0, &s);
                         s.end = s.start;
                         deleted = 1;
                     }
                 } catch (const PackageError& e) {
                     return WordFail(e.Message());
                 }
                 return StandInReturnLong(out, deleted);
             },
             nullptr},
            {L"InlineShapes",
             wordid::kSelectionInlineShapes,
             MemberKind::Property,
             {VT_DISPATCH},
             [](L&, VARIANT*, VARIANT* out) {
                 const WordSelectionState& selection = WordSelected();
                 // There is no place before a shape was selected and deleted, so asking for
                 // pictures fails instead of putting them somewhere by chance.
                 if (!selection.span)
                     return WordFail(L"Nothing is selected to put pictures at.", E_FAIL);
                 // The span is shared with the selection, so the place stays right for later calls
                 // as the text changes.
                 StandInReturn(out, new WordInlineShapes(selection.span));
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }
};

// Holds no documents: a second application object works with the same selection and copy buffer,
// which is why the Application properties can simply return a new one.
class WordApplication final : public DispatchObject<WordApplication> {
public:
    const GUID& DispatchInterfaceId() const { return IID_IDispatch; }
    static const DispatchTable<WordApplication>& Table()
    {
        using A = WordApplication;
        static const DispatchTable<A> table({
            StandInFlagMember<A>(L"Visible", wordid::kAppVisible, &A::m_visible),
            WordObjectMember<A>(L"Selection", wordid::kAppSelection,
                                [](const A&) -> IDispatch* { return new WordSelection; }),
            {L"Activate",
             wordid::kAppActivate,
             MemberKind::Method,
             {},
             [](A&, VARIANT*, VARIANT*) { return S_OK; },
             nullptr},
            {L"Documents",
             wordid::kAppDocuments,
             MemberKind::Property,
             {VT_DISPATCH},
             [](A&, VARIANT*, VARIANT* out) {
                 StandInReturn(out, new WordDocuments);
                 return S_OK;
             },
             nullptr},
        });
        return table;
    }

public:
    // Belongs to the one object: an application object taken from a range starts with false again,
    // whatever was set on another.
    bool m_visible = false;
};

} // namespace

// Makes a new object at each call and never looks for an existing one.
IDispatch* CreateWordApplication()
{
    return new WordApplication;
}

void ClearWordCopyBuffer()
{
    // Assigning an empty clip releases what was copied. A Paste after this still runs, but with a
    // clip that has no blocks.
    WordCopyBuffer() = WordClip();
}

void ForgetWordSelection()
{
    // Also lets go of the document and span the selection kept alive, so a closed document can be
    // freed once clients have released their own objects.
    WordSelected() = WordSelectionState();
}

bool WordCopyBufferHolds()
{
    // False at the start and after ClearWordCopyBuffer. It tells whether the clip has any blocks,
    // not which document they came from.
    return !WordCopyBuffer().blocks.empty();
}

} // namespace reports::office
