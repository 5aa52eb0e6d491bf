#pragma once
// A document of the Word stand-in over its Office Open XML package. Its text lies in stories
// as Word keeps them: the body, the text box of each anchored shape, and the header and
// footer parts the sections use. Positions count UTF-16 units as Word counts them, each
// paragraph ending in a paragraph mark ("\r"), and a tab, a break, a special hyphen or an
// inline picture one character each ("\t", "\v", "\f", "\x0e", "\x1e", "\x1f", "\x01"). Text
// put over a span keeps the formatting of the span's first run; everything else in the
// package stays as written.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reports/engine/office/package/OoxmlPackage.h"

namespace reports::office {

// Content copied from a story: whole paragraphs and tables in order; the last paragraph is
// open (it goes without its mark) when the copy ended inside it.
struct WordClip {
    std::vector<XmlNode> blocks;
    bool lastOpen = false;
    bool rows = false; // the blocks are rows of a table, pasted between rows of a table
    // The pictures the blocks embed, by the relationship id the blocks use: a paste into
    // another document (or part) brings them along instead of leaving the ids dangling.
    struct Media {
        std::string name; // the media part's file name
        std::string contentType;
        std::string bytes;
    };
    std::map<std::string, Media> media;
};

// The rows of a table and the cells of each, with their spans in the story.
struct WordTableLayout {
    struct Cell {
        int32_t start = 0, end = 0;
        double width = 0; // points; 0 when the table gives none
        double margins = 10.8; // left and right padding together, points
    };
    struct Row {
        int32_t start = 0, end = 0;
        double height = 9999999; // points; Word's "undefined" when the row names none
        std::vector<Cell> cells;
    };
    int32_t start = 0, end = 0;
    std::vector<Row> rows;
};

// One story over a container element of a part (the body, a header, a text box's content).
class WordStory {
public:
    WordStory(XmlNode* partRoot, std::vector<size_t> container);
    // Reads the container's text again, after the part's markup changed shape.
    void Reindex(XmlNode* partRoot, std::vector<size_t> container);

    int32_t Length() const { return int32_t(m_before.size() + m_after.size()); }
    std::u16string TextBetween(int32_t start, int32_t end) const;
    std::u16string Text() const { return TextBetween(0, Length()); }
    // Replaces the span [start, end) by the text; the span is clamped to the story and must
    // not hold a paragraph mark (PackageError).
    void ReplaceText(int32_t start, int32_t end, const std::u16string& text);
    // The first match of the pattern at or after `from` ending at or before `limit`: literal
    // characters, "?" one character, "*" the shortest run; a match never crosses a paragraph
    // mark. False when there is none.
    bool Find(const std::u16string& pattern, int32_t from, int32_t limit, int32_t& start, int32_t& end) const;
    // The spans of the story's outermost tables that the span meets (for a collapsed span:
    // that hold its place), in order.
    std::vector<std::pair<int32_t, int32_t>> TablesMeeting(int32_t start, int32_t end) const;
    // The anchored shapes placed in the span (its ends included), by their order in the story.
    std::vector<size_t> AnchorsWithin(int32_t start, int32_t end) const;
    size_t AnchorCount() const { return m_anchorAt.size(); }
    // Where the k-th anchored shape of the story stands; -1 when there is none.
    int32_t AnchorPosition(size_t anchor) const;
    // The places of the inline pictures in the span (for a collapsed span: at its place).
    std::vector<int32_t> InlinesWithin(int32_t start, int32_t end) const;
    // Makes the inline picture at the place an anchored shape in the line; returns the new
    // anchor's path from the part's root. The caller reindexes the part.
    std::vector<size_t> ConvertInline(int32_t position);
    // Takes the drawing of the anchor at the path (from the part's root) out of its run. The
    // caller reindexes the part.
    void RemoveDrawingOf(const std::vector<size_t>& anchorPath);
    // The outermost table whose span holds the position (its end included); false when none.
    bool TableAt(int32_t position, WordTableLayout& layout) const;
    // Puts a run before the text at the position: into the run there (split in two when the
    // position falls inside it), or at the end of the paragraph when the position is its mark;
    // with `takeFormatting` a run without properties takes those of the run (or mark) there.
    // The part's markup changes shape; the caller reindexes the part's stories.
    void InsertRun(int32_t position, XmlNode run, bool takeFormatting = false);
    // Whether text put at the position (a collapsed span) has a text run to go into.
    bool HasTextRunAt(int32_t position) const;
    // The span's content; its ends lie in paragraphs or at the edges of whole tables, or both
    // between rows of one table, which copies those rows (PackageError otherwise).
    WordClip Copy(int32_t start, int32_t end) const;
    // Removes the span; the paragraph it ends in keeps its mark and takes the text before it.
    void Delete(int32_t start, int32_t end);
    // Puts the clip's content in at the position, as Word pastes (rows go in between the rows
    // of the table there): the first paragraph continues
    // the one there, an open last one runs on into the text after the position. The end of the
    // story is taken as the place before its last paragraph mark, as Word has it.
    void Paste(int32_t position, const WordClip& clip);
    // Ends the paragraph at the position with a new mark; the text after it goes on in a new
    // paragraph formatted like the old one.
    void InsertParagraphMark(int32_t position);
    // Delete, Paste and InsertParagraphMark change the shape of the part's markup: the
    // document's wrappers below reindex the part's stories after them.
    // Text was written or a run put into the story.
    bool Changed() const { return m_changed; }
    const std::vector<size_t>& Container() const { return m_container; }

    // The children one structural edit replaced: below the element at `parent` (a path from
    // the container), from `first` on, `removed` children were there before and `added` are
    // there now. Unknown for edits that reshape markup elsewhere.
    struct Edit {
        std::vector<size_t> parent;
        size_t first = 0, removed = 0, added = 0;
        bool known = false;
    };
    // The last structural edit, forgotten by the call.
    Edit TakeEdit() { return std::exchange(m_edit, Edit{}); }
    // Reads only the children the edit replaced and moves the index after them, as Index
    // would leave it; the edit holds no anchored shape, before or after, and the first
    // `anchorsBefore` anchors of the story stand before it. False when the edit is of a kind
    // this cannot follow (the caller indexes the whole part then).
    bool Respan(const Edit& edit, size_t anchorsBefore);
    // The container's path moved: the index at `depth` changed by `delta`.
    void ShiftContainer(size_t depth, std::ptrdiff_t delta) { m_container.at(depth) += size_t(delta); }

private:
    struct Segment {
        std::vector<size_t> path; // child indices from the container to the w:t (or the w:p of a mark)
        int32_t start = 0;
        int32_t length = 0;
        bool mark = false; // a paragraph mark
        bool unit = false; // markup counted as one character (a tab, a break, an inline picture)
    };
    // A child of the container that holds text, and the span of its text (marks included).
    struct Block {
        size_t child = 0;
        int32_t start = 0, end = 0;
        size_t firstSegment = 0, endSegment = 0; // its segments, [first, end)
    };
    struct Place {
        size_t block = 0; // the blocks' count: the end of the story
        int32_t offset = 0;
    };
    std::vector<Block> Blocks() const;
    // The block the segment lies in, found without walking the story.
    Block BlockOf(size_t segment) const;
    // As Locate over Blocks() gives it, without walking the story: the block that holds the
    // position (`end` when the position is past the last block) and the offset in it.
    struct Around {
        bool end = false;
        Block block;
        int32_t offset = 0;
    };
    Around LocateAround(int32_t position) const;
    // The first segment whose path from the container is not before (parent..., child).
    size_t FirstSegmentFrom(const std::vector<size_t>& parent, size_t child) const;
    // What a walk over markup gives the index, for a whole story or a few of its children.
    struct Pieces {
        int32_t base = 0; // the story position the pieces' text starts at
        size_t segmentBase = 0; // the index their first segment gets
        std::vector<Segment> segments;
        std::vector<std::pair<size_t, size_t>> tables;
        std::vector<size_t> anchorAt;
        std::vector<std::pair<size_t, std::vector<size_t>>> inlines;
        std::u16string text;
    };
    // Walks the children [from, to) of the node at `path` (from the container), `tableDepth`
    // tables deep.
    void Walk(XmlNode& node, size_t from, size_t to, std::vector<size_t>& path, int tableDepth, Pieces& out);
    bool PasteRowsAtTable(int32_t position, const WordClip& clip);
    // The layout of the table at the block.
    WordTableLayout Layout(const std::vector<Block>& blocks, size_t block) const;
    // For a span inside one table that does not take it whole: true with its rows, which
    // it must cover exactly (PackageError otherwise); false when the span is no such span.
    bool RowSpan(const std::vector<Block>& blocks, int32_t start, int32_t end, size_t& table, size_t& firstRow,
                 size_t& endRow) const;
    Place Locate(const std::vector<Block>& blocks, int32_t position) const;
    // Where content goes in at the position: the end of the story is the place before its
    // last mark.
    Place InsertionPlace(const std::vector<Block>& blocks, int32_t position) const;
    void PasteRows(int32_t position, const WordClip& clip);
    void Index();
    XmlNode& NodeAt(const std::vector<size_t>& path);
    const XmlNode& NodeAt(const std::vector<size_t>& path) const { return const_cast<WordStory*>(this)->NodeAt(path); }
    char16_t At(int32_t position) const
    {
        return size_t(position) < m_before.size() ? m_before[size_t(position)]
                                                  : m_after[m_after.size() - 1 - (size_t(position) - m_before.size())];
    }
    // Moves the gap of the text to the position (cheap for fills that run forward).
    void MoveGap(int32_t position);
    int32_t SegmentStart(size_t index) const
    {
        return m_segments[index].start + (index >= m_shiftFrom ? m_shift : 0);
    }
    // Makes the stored starts of segments [m_shiftFrom, upTo) exact.
    void SettleShift(size_t upTo);
    // The first segment that ends at or after the position.
    size_t FirstSegmentReaching(int32_t position) const;

    XmlNode* m_root = nullptr;
    std::vector<size_t> m_container;
    std::vector<Segment> m_segments;
    // Each outermost table as its first and last segment, so its span follows the edits.
    std::vector<std::pair<size_t, size_t>> m_tables;
    // Each anchored shape of the story as the segment it stands before.
    std::vector<size_t> m_anchorAt;
    // Each inline picture: the segment it stands before and its path from the container.
    std::vector<std::pair<size_t, std::vector<size_t>>> m_inlines;
    // Segments from m_shiftFrom on are m_shift units further on than their stored start.
    size_t m_shiftFrom = 0;
    int32_t m_shift = 0;
    // The text as a gap buffer: m_before, then m_after read backwards.
    std::u16string m_before;
    std::u16string m_after;
    bool m_changed = false;
    Edit m_edit;
};

// An anchored (floating) shape of a part: its name, size and text box.
struct WordShape {
    std::string part;
    size_t ordinal = 0; // among the part's anchored shapes, in document order
    size_t story = SIZE_MAX; // its text box's story; SIZE_MAX without one
};

class WordDocument {
public:
    static constexpr size_t kBody = 0;
    static constexpr size_t kNoStory = SIZE_MAX;

    // A new document from a template (.dotx or a document); it has no file name yet.
    static std::unique_ptr<WordDocument> FromTemplate(const std::wstring& path);
    static std::unique_ptr<WordDocument> Open(const std::wstring& path, bool readOnly);
    static std::unique_ptr<WordDocument> Blank();

    WordStory& Story(size_t story) { return *m_stories.at(story); }
    const WordStory& Story(size_t story) const { return *m_stories.at(story); }

    // The body's text (UTF-16 units): its length, a span of it, and all of it (a copy).
    int32_t StoryLength() const { return Story(kBody).Length(); }
    std::u16string StoryText(int32_t start, int32_t end) const { return Story(kBody).TextBetween(start, end); }
    std::u16string StoryText() const { return Story(kBody).Text(); }
    void ReplaceText(int32_t start, int32_t end, const std::u16string& text)
    {
        Story(kBody).ReplaceText(start, end, text);
    }
    bool Find(const std::u16string& pattern, int32_t from, int32_t limit, int32_t& start, int32_t& end) const
    {
        return Story(kBody).Find(pattern, from, limit, start, end);
    }

    // Puts text over the span of a story, as ReplaceText does; text put at a place without a
    // text run (an empty paragraph) goes in as a run of its own, the part reindexed.
    void WriteText(size_t story, int32_t start, int32_t end, const std::u16string& text);

    // The inline picture at the place of a part's own story made an anchored shape.
    WordShape ConvertInlineToShape(size_t story, int32_t position);
    // Deletes an anchored shape of the part's own story; returns where it stood there.
    int32_t DeleteShape(const WordShape& shape);

    // Structural edits of a story, its part's stories reindexed after them.
    void DeleteSpan(size_t story, int32_t start, int32_t end);
    void PasteClip(size_t story, int32_t position, const WordClip& clip);
    // The story's span with the pictures it embeds.
    WordClip CopySpan(size_t story, int32_t start, int32_t end) const;
    void InsertParagraphMark(size_t story, int32_t position);

    // The anchored shapes of the main part or of a header or footer part, in document order.
    std::vector<WordShape> Shapes(const std::string& part) const;
    // The anchored shapes placed in a span of a story (of the body, a header or a footer).
    std::vector<WordShape> ShapesWithin(size_t story, int32_t start, int32_t end) const;
    const std::string& MainPart() const { return m_main; }
    std::string ShapeName(const WordShape& shape) const;
    void SetShapeName(const WordShape& shape, const std::string& name);
    // The shape's alternative text (its description).
    std::string ShapeDescription(const WordShape& shape) const;
    void SetShapeDescription(const WordShape& shape, const std::string& text);
    // The shape's width and height in points.
    std::pair<double, double> ShapeSize(const WordShape& shape) const;
    // The text box's insets (left, top, right, bottom) in points.
    std::vector<double> ShapeMargins(const WordShape& shape) const;

    // The kinds of a section's headers and footers, as Word numbers them from 1.
    enum HeaderFooterKind : size_t { kPrimary = 0, kFirstPage = 1, kEvenPages = 2, kHeaderFooterKinds = 3 };
    // Sections in order, each with the part of its header and footer of each kind (inherited
    // from the section before when it names none; empty when no section before names one).
    size_t SectionCount() const { return m_sections.size(); }
    // The story of the section's header or footer of the kind; kNoStory when there is none.
    size_t HeaderFooterStory(size_t section, bool footer, size_t kind = kPrimary) const;
    const std::string& HeaderFooterPart(size_t section, bool footer, size_t kind = kPrimary) const;
    // The first section's page in points: top, bottom, left and right margins, page width
    // and height (Word's letter page with inch margins for what the document leaves out).
    std::vector<double> PageSetup() const;
    // The part's own story (the body of the main part, a header's or footer's text).
    size_t PartStory(const std::string& part) const { return m_parts.at(part).stories.front(); }
    // The part a story lies in.
    const std::string& StoryPart(size_t story) const { return m_storyPart.at(story); }

    // Embeds a JPEG picture as an inline picture before the text at the position of the
    // story, sized from its pixels and density (96 dpi when it names none). PackageError for
    // a file that cannot be read or is no JPEG. Returns its width and height in points.
    std::pair<double, double> AddPicture(size_t story, int32_t position, const std::wstring& file);

    // Fills the anchored shape with a JPEG picture in place of its fill (PackageError for a
    // shape without an outline, or a file as for AddPicture); returns the picture's size.
    std::pair<double, double> FillShapeWithPicture(const WordShape& shape, const std::wstring& file);

    // Formats 12 and 16 (and none) write a document; PackageError for the others.
    void SaveAs(const std::wstring& path, int32_t format);
    const std::wstring& Path() const { return m_path; }

private:
    struct PartState {
        XmlNode root;
        std::vector<size_t> stories; // the part's own story (the body, a header) first
        std::vector<std::vector<size_t>> anchors; // paths to the anchored shapes
        std::vector<size_t> shapeStory; // each anchored shape's text box story, or kNoStory
    };
    struct Picture {
        std::string bytes;
        int64_t cx = 0, cy = 0; // EMU
        std::string target; // relative to the part it is embedded for
        std::string part; // the media part
    };
    static Picture ReadPicture(const std::wstring& file);
    // Adds the picture as a media part beside the part, related to it; returns the id.
    std::string EmbedPicture(const std::string& part, Picture& picture);
    void ForgetPicture(const std::string& part, const Picture& picture);
    struct Section {
        std::string header[kHeaderFooterKinds];
        std::string footer[kHeaderFooterKinds];
        std::vector<double> page; // as PageSetup gives it
    };
    void Load();
    // Finds the part's containers (its own story and each anchored shape's text box) and
    // makes or refreshes their stories.
    void IndexPart(const std::string& part);
    void LoadHeaderFooter(const std::string& part);
    // After a structural edit of the story: follows the edit in the index when it can, else
    // indexes the story's part again.
    void Reindexed(size_t story);
    const XmlNode* ShapeNode(const WordShape& shape) const;
    // An attribute of the shape's drawing properties (wp:docPr), or null.
    const std::string* ShapeProperty(const WordShape& shape, const char* key) const;
    void SetShapeProperty(const WordShape& shape, const char* key, const std::string& value);
    XmlNode* ShapeNode(const WordShape& shape)
    {
        return const_cast<XmlNode*>(static_cast<const WordDocument*>(this)->ShapeNode(shape));
    }

    OoxmlPackage m_package;
    std::string m_main;
    std::vector<size_t> m_bodyPath;
    std::map<std::string, PartState> m_parts;
    std::vector<std::unique_ptr<WordStory>> m_stories;
    std::vector<std::string> m_storyPart;
    std::vector<Section> m_sections;
    uint32_t m_nextDrawingId = 1;
    std::wstring m_path;
    bool m_readOnly = false;
};

} // namespace reports::office
