/*
 * Edits a Word document held as XML trees through flat text positions, so callers work with
 * offsets instead of markup. Load parses the main part, its sections and their headers and
 * footers, and IndexPart gives the body, each header or footer and each text box a WordStory. A
 * story walks its markup into ordered segments, each a path of child indexes with a start and a
 * length, beside the UTF-16 text itself. Edits change the tree first, after which the index has to
 * be brought into line: ReplaceText does so itself, recorded edits go through Reindexed and
 * Respan, and the others read the part again with IndexPart. Paths and positions taken before a
 * structural edit are stale after it. SaveAs writes the trees back into a copy of the package.
 */
#include "reports/engine/office/word/WordDocument.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win/CodePage.h"

namespace reports::office {

namespace {

// Blank declares its main part with this type, and SaveAs puts it over whatever type the opened
// package gave that part, so a template is saved as an ordinary document.
constexpr const char* kWordDocumentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// Names are compared without their prefix because each file binds prefixes as it likes: "w:p" and
// "p" both give "p". Text and raw nodes have an empty name, which gives an empty result and
// matches no element.
std::string WordLocal(const std::string& name)
{
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool WordEndsWith(const std::string& s, const char* tail)
{
    // The size is tested first because s.size() - n would wrap around for a string shorter than
    // the tail.
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Finds the main part through the package's root relationships rather than by a fixed path, since
// the part may have another name than word/document.xml. Matching the end of the type covers both
// the transitional and the strict namespace, which differ only before it. The first match wins.
std::string WordMainPart(const OoxmlPackage& package)
{
    if (!package.Has("_rels/.rels"))
        throw PackageError(L"The package has no relationships; it is no document.");
    const XmlNode rels = ParseXml(package.Part("_rels/.rels"), "_rels/.rels");
    for (const XmlNode& c : rels.children) {
        if (c.kind != XmlNode::Kind::Element || WordLocal(c.name) != "Relationship")
            continue;
        // A relationship lacking either attribute is passed over, so the search goes on to the
        // next one.
        const std::string *type = c.Attribute("Type"), *target = c.Attribute("Target");
        if (type && target && WordEndsWith(*type, "/officeDocument"))
            return ResolvePartName("", *target);
    }
    throw PackageError(L"The package names no main part; it is no document.");
}

} // namespace

// Reads and loads the package but leaves m_path and m_readOnly as a new document has them, which
// is the whole difference from Open. If reading or loading throws, the half-built document is
// freed with its pointer.
std::unique_ptr<WordDocument> WordDocument::FromTemplate(const std::wstring& path)
{
    auto doc = std::make_unique<WordDocument>();
    doc->m_package = OoxmlPackage::Read(path);
    doc->Load();
    return doc;
}

std::unique_ptr<WordDocument> WordDocument::Open(const std::wstring& path, bool readOnly)
{
    std::unique_ptr<WordDocument> doc = FromTemplate(path);
    doc->m_path = path;
    doc->m_readOnly = readOnly;
    return doc;
}

// Builds the smallest package that the ordinary Load accepts, so a blank document takes the same
// way as an opened one. Having no section properties, it gets Load's default page.
std::unique_ptr<WordDocument> WordDocument::Blank()
{
    auto doc = std::make_unique<WordDocument>();
    OoxmlPackage& p = doc->m_package;
    p.SetPart("[Content_Types].xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" ContentType=\"" +
                  std::string(kWordDocumentType) + "\"/></Types>");
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"word/document.xml\"/></Relationships>");
    // The one empty paragraph gives the body a text of a single paragraph mark. InsertRun needs
    // such a mark to find a place for the first text or picture.
    p.SetPart("word/document.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
              "<w:body><w:p/></w:body></w:document>");
    doc->Load();
    return doc;
}

namespace {

// An attribute by its local name, whatever prefix the package gives it.
const std::string* WordAttribute(const XmlNode& node, const char* local)
{
    // The first attribute in written order wins when two prefixes share the same local name.
    for (const auto& [key, value] : node.attributes)
        if (WordLocal(key) == local)
            return &value;
    return nullptr;
}

int64_t WordNumber(const std::string* text, int64_t fallback)
{
    // The whole text has to be a number: "240" gives 240, while "12pt", "1.5", an empty string and
    // a missing attribute give the fallback. A value too large for 64 bits is held at the limit by
    // strtoll.
    if (!text || text->empty())
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    return end && *end == '\0' ? int64_t(value) : fallback;
}

// The first element of the local name below the node, in document order, not looking into a
// compatibility fallback (it repeats what its choice holds, for older readers).
bool WordFindBelow(const XmlNode& node, const char* local, std::vector<size_t>& path)
{
    // The path is a trail of child indexes from the node. On success it leads to the element
    // found; on failure it is as long as on entry, so the caller may go on using it.
    for (size_t i = 0; i < node.children.size(); ++i) {
        const XmlNode& c = node.children[i];
        if (c.kind != XmlNode::Kind::Element)
            continue;
        const std::string name = WordLocal(c.name);
        if (name == "Fallback")
            continue;
        // The step is pushed before the descent and popped only when that branch fails, which
        // leaves exactly the steps to the hit.
        path.push_back(i);
        if (name == local || WordFindBelow(c, local, path))
            return true;
        path.pop_back();
    }
    return false;
}

// The anchored shapes below the node: each w:drawing's wp:anchor, in document order.
void WordCollectAnchors(const XmlNode& node, std::vector<size_t>& path, std::vector<std::vector<size_t>>& anchors)
{
    const bool drawing = WordLocal(node.name) == "drawing";
    for (size_t i = 0; i < node.children.size(); ++i) {
        const XmlNode& c = node.children[i];
        if (c.kind != XmlNode::Kind::Element || WordLocal(c.name) == "Fallback")
            continue;
        path.push_back(i);
        // An anchor is recorded and not entered, so a shape inside another shape's text box gets
        // no entry of its own. Other elements are searched down to any depth.
        if (drawing && WordLocal(c.name) == "anchor")
            anchors.push_back(path);
        else
            WordCollectAnchors(c, path, anchors);
        path.pop_back();
    }
}

// The anchored shapes of one element itself (a w:drawing, or a compatibility block around one).
void WordCollectAnchorsOf(const XmlNode& element, std::vector<std::vector<size_t>>& anchors)
{
    // WordCollectAnchors is meant to start above a drawing; for a drawing itself only its direct
    // anchors count, and an inline picture's content is not entered. The paths start at the
    // element, and Walk uses no more than their number.
    std::vector<size_t> path;
    if (WordLocal(element.name) == "drawing") {
        for (size_t i = 0; i < element.children.size(); ++i)
            if (element.children[i].kind == XmlNode::Kind::Element && WordLocal(element.children[i].name) == "anchor")
                anchors.push_back({i});
        return;
    }
    WordCollectAnchors(element, path, anchors);
}

// Gives the highest drawing id in the tree so that AddPicture can take a higher one. Unlike the
// anchor search it enters fallbacks too, as the ids there are also taken. A missing, negative or
// unreadable id counts as 0, and a huge one is held at the 32-bit limit.
uint32_t WordMaxDrawingId(const XmlNode& node)
{
    uint32_t most = 0;
    if (node.kind == XmlNode::Kind::Element && WordLocal(node.name) == "docPr")
        most = uint32_t(std::max<int64_t>(0, std::min<int64_t>(WordNumber(WordAttribute(node, "id"), 0), UINT32_MAX)));
    for (const XmlNode& c : node.children)
        most = std::max(most, WordMaxDrawingId(c));
    return most;
}

// Markup that holds no text of the story: drawings (their text boxes are stories of their own),
// deleted text, and properties.
bool WordOutsideStory(const std::string& local)
{
    // Properties have to stay out for more than tidiness: a paragraph's pPr can define tab stops
    // with w:tab elements, which would otherwise count as tab characters. A drawing with an inline
    // picture is one unit of the text, so callers ask WordUnitOf before they ask here.
    return local == "drawing" || local == "pict" || local == "txbxContent" || local == "AlternateContent" ||
           local == "del" || local == "sectPr" || local == "pPr" || local == "rPr";
}

// Properties of an element (pPr, rPr, tcPr...), which both halves of a split keep.
bool WordIsProperties(const std::string& local)
{
    // The length test leaves out a bare "Pr"; "tcPr" and "rPr" match. So does "sectPr", which
    // WordSplitInline excludes by name.
    return local.size() > 2 && local.compare(local.size() - 2, 2, "Pr") == 0;
}

// Positions count UTF-16 units, so a character outside the basic plane takes two of them.
std::u16string WordTextOf(const XmlNode& t)
{
    return hvn::win::WideToUtf16(hvn::win::Utf8ToWide(t.InnerText()));
}

void WordSetText(XmlNode& t, const std::u16string& value)
{
    t.children.assign(1, XmlNode::TextNode(hvn::win::WideToUtf8(hvn::win::Utf16ToWide(value))));
    // Without this attribute Word drops blanks at the ends of the text, and a split such as "one "
    // and "two" would lose its space.
    t.SetAttribute("xml:space", "preserve");
}

// The character Word counts for markup that stands for one unit of the text: a tab, a line,
// page or column break, a special hyphen, an inline picture; 0 for other markup.
char16_t WordUnitOf(const XmlNode& node)
{
    // Callers use the result as a yes or no as well, which works because 0 stands for no unit at
    // all.
    if (node.kind != XmlNode::Kind::Element)
        return 0;
    const std::string local = WordLocal(node.name);
    if (local == "tab" || local == "ptab")
        return u'\t';
    // A break without a type, or with a type other than page or column, counts as a line break.
    if (local == "br") {
        const std::string* type = WordAttribute(node, "type");
        return type && *type == "page" ? u'\f' : type && *type == "column" ? u'\x0e' : u'\v';
    }
    if (local == "cr")
        return u'\v';
    if (local == "noBreakHyphen")
        return u'\x1e';
    if (local == "softHyphen")
        return u'\x1f';
    // Only a drawing with an inline picture stands in the text. One with nothing but an anchor
    // falls through to 0, and its shape is tracked by anchor instead.
    if (local == "drawing")
        for (const XmlNode& c : node.children)
            if (c.kind == XmlNode::Kind::Element && WordLocal(c.name) == "inline")
                return u'\x01';
    return 0;
}

// The story units of inline markup (its w:t text and the one-unit markup), paragraph marks
// not counted.
int32_t WordInlineLength(const XmlNode& node)
{
    if (node.kind != XmlNode::Kind::Element)
        return 0;
    // This test comes before WordOutsideStory because a drawing answers to both, and an inline
    // picture has to count 1. The count must agree with what Walk adds to the text, or the offsets
    // passed to WordSplitInline would cut at the wrong place.
    if (WordUnitOf(node) != 0)
        return 1;
    const std::string local = WordLocal(node.name);
    if (local == "t")
        return int32_t(WordTextOf(node).size());
    if (WordOutsideStory(local))
        return 0;
    int32_t n = 0;
    for (const XmlNode& c : node.children)
        n += WordInlineLength(c);
    return n;
}

// Splits inline markup at an offset of its text into the part before and the part after;
// both keep the element's name, attributes and properties, markup without text goes with the
// side it lies on (at the offset itself: after).
void WordSplitInline(const XmlNode& node, int32_t offset, XmlNode& head, XmlNode& tail)
{
    // The outputs must be other objects than the node: it is copied into head and the children are
    // cleared there, which would empty the source as well.
    head = node;
    head.children.clear();
    tail = head;
    int32_t consumed = 0;
    for (const XmlNode& c : node.children) {
        const std::string local = c.kind == XmlNode::Kind::Element ? WordLocal(c.name) : std::string();
        // Properties are copied to both sides and add nothing to the consumed length, so each half
        // keeps its formatting.
        if (c.kind == XmlNode::Kind::Element && WordIsProperties(local) && local != "sectPr") {
            head.children.push_back(c);
            tail.children.push_back(c);
            continue;
        }
        // Each child is placed by comparing its own span with the offset. With the texts "Hel" and
        // "lo" and offset 4, the first ends at 3 and goes to the head; the second covers 3 to 5
        // and is cut into "l" and "o".
        const int32_t length = WordInlineLength(c);
        if (length == 0) {
            (consumed < offset ? head : tail).children.push_back(c);
        } else if (consumed + length <= offset) {
            head.children.push_back(c);
        } else if (consumed >= offset) {
            tail.children.push_back(c);
        } else if (local == "t") {
            // Both halves start as copies of the text element, so they keep its attributes, and
            // WordSetText gives each its share of the characters.
            const std::u16string text = WordTextOf(c);
            XmlNode before = c, after = c;
            WordSetText(before, text.substr(0, size_t(offset - consumed)));
            WordSetText(after, text.substr(size_t(offset - consumed)));
            head.children.push_back(std::move(before));
            tail.children.push_back(std::move(after));
        } else {
            // A container such as a run or a hyperlink is split by the same rules, with the offset
            // counted from its own start. One-unit markup does not get here: with a length of 1 it
            // either ends by the offset or starts at or after it.
            XmlNode before, after;
            WordSplitInline(c, offset - consumed, before, after);
            head.children.push_back(std::move(before));
            tail.children.push_back(std::move(after));
        }
        consumed += length;
    }
}

// A paragraph's content after its properties, moved onto the end of another paragraph.
void WordAppendInlines(XmlNode& into, XmlNode&& from)
{
    // The source's pPr stays behind, since the receiving paragraph has its own and the schema
    // allows one. The other children are moved out, so the source is spent afterwards.
    for (XmlNode& c : from.children)
        if (!(c.kind == XmlNode::Kind::Element && WordLocal(c.name) == "pPr"))
            into.children.push_back(std::move(c));
}

// The paragraph with the properties (the mark's formatting) of another.
void WordTakeProperties(XmlNode& paragraph, const XmlNode& from)
{
    // The properties are collected first because the schema wants pPr ahead of the content. The
    // paragraph's own pPr is dropped even when the other paragraph has none, which then leaves it
    // unformatted.
    std::vector<XmlNode> kept;
    for (const XmlNode& c : from.children)
        if (c.kind == XmlNode::Kind::Element && WordLocal(c.name) == "pPr")
            kept.push_back(c);
    for (XmlNode& c : paragraph.children)
        if (!(c.kind == XmlNode::Kind::Element && WordLocal(c.name) == "pPr"))
            kept.push_back(std::move(c));
    paragraph.children = std::move(kept);
}

bool WordIsParagraph(const XmlNode& node)
{
    return node.kind == XmlNode::Kind::Element && WordLocal(node.name) == "p";
}

// The prefix of an element name with its colon ("w:" of "w:body"; empty without one).
std::string WordPrefix(const std::string& name)
{
    const size_t colon = name.find(':');
    return colon == std::string::npos ? std::string() : name.substr(0, colon + 1);
}

// An empty paragraph in the prefix the container's own name uses.
XmlNode WordNewParagraph(const XmlNode& container)
{
    // The container's prefix is sure to be bound where the paragraph goes, which a fixed "w:"
    // would not be in a part that binds another one.
    return XmlNode::Element(WordPrefix(container.name) + "p");
}

// An empty paragraph with the properties of the one given.
XmlNode WordEmptyLike(const XmlNode& paragraph)
{
    XmlNode empty = paragraph;
    empty.children.clear();
    for (const XmlNode& c : paragraph.children)
        if (c.kind == XmlNode::Kind::Element && WordLocal(c.name) == "pPr")
            empty.children.push_back(c);
    return empty;
}

// Looks at direct children only. The pointer leads into the node's children and is no longer good
// once that vector grows, shrinks or is moved.
const XmlNode* WordChild(const XmlNode& node, const char* local)
{
    for (const XmlNode& c : node.children)
        if (c.kind == XmlNode::Kind::Element && WordLocal(c.name) == local)
            return &c;
    return nullptr;
}

// The left and right padding of cell margins (twips) together, in points; the fallback for
// sides the margins leave out.
double WordSideMargins(const XmlNode& margins, double fallback)
{
    double total = 0;
    int sides = 0;
    for (const char* side : {"left", "right", "start", "end"})
        if (const XmlNode* m = WordChild(margins, side)) {
            total += double(WordNumber(WordAttribute(*m, "w"), 0)) / 20.0;
            ++sides;
        }
    // With one side named, half of the fallback stands in for the other: a left margin of 200
    // twips with a fallback of 10.8 points gives 10 + 5.4 = 15.4 points.
    return sides == 0 ? fallback : sides == 1 ? total + fallback / 2 : total;
}

// A JPEG's pixel size and density (dots per inch; 0 when it names none).
struct WordJpegInfo {
    uint32_t width = 0, height = 0;
    double dpiX = 0, dpiY = 0;
};

// Steps from marker to marker up to the first frame header, which holds the pixel size, and picks
// up the density from a JFIF block on the way. No image data is decoded. It returns false for
// bytes that are no JPEG, for a segment running past the end, and when no frame header comes
// before the scan.
bool WordReadJpeg(const std::string& bytes, WordJpegInfo& info)
{
    // The cast through uint8_t matters where char is signed: 0xFF would otherwise widen to
    // 0xFFFFFFFF and match no marker.
    const auto byte = [&](size_t at) { return uint32_t(uint8_t(bytes[at])); };
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    size_t at = 2;
    // Four bytes have to be left, two for the marker and two for the length that is read below.
    while (at + 4 <= bytes.size()) {
        if (byte(at) != 0xFF)
            return false;
        const uint32_t marker = byte(at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone without a length field. Reading one for them would take the
        // next marker's bytes as a length and lose the way.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, or the scan before any frame header
            return false;
        // The length counts its own two bytes but not the marker's, so the next marker lies at + 2
        // + length. A value under 2 cannot be right, and the test against the size keeps the reads
        // below within the bytes.
        const size_t length = (byte(at + 2) << 8) | byte(at + 3);
        if (length < 2 || at + 2 + length > bytes.size())
            return false;
        const size_t body = at + 4;
        // A length of 16 reaches past body + 11, the last density byte read here. The compared
        // string is built with an explicit length because it holds a zero byte.
        if (marker == 0xE0 && length >= 16 && bytes.compare(body, 5, std::string("JFIF\0", 5)) == 0) {
            const uint32_t units = byte(body + 7);
            const double x = double((byte(body + 8) << 8) | byte(body + 9));
            const double y = double((byte(body + 10) << 8) | byte(body + 11));
            // Unit 1 is dots per inch and 2 is dots per centimetre, so 118 dots per centimetre
            // become 299.72 dots per inch. Any other unit, such as 0 for a mere aspect ratio,
            // leaves the density at 0.
            if (units == 1 || units == 2) {
                const double scale = units == 1 ? 1.0 : 2.54;
                info.dpiX = x * scale;
                info.dpiY = y * scale;
            }
        }
        // The frame headers lie between 0xC0 and 0xCF, but three codes in that range are something
        // else: the Huffman tables, a reserved code and the arithmetic coding conditions.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Seven bytes cover the length, the sample precision and the height and width read
            // below. The height comes before the width, and a size of zero makes the whole read
            // fail.
            if (length < 7)
                return false;
            info.height = (byte(body + 1) << 8) | byte(body + 2);
            info.width = (byte(body + 3) << 8) | byte(body + 4);
            return info.width > 0 && info.height > 0;
        }
        at += 2 + length;
    }
    return false;
}

} // namespace

// ---- stories -----------------------------------------------------------------------------

WordStory::WordStory(XmlNode* partRoot, std::vector<size_t> container)
{
    Reindex(partRoot, std::move(container));
}

// Points the story at a tree and a container within it and reads everything again. The story does
// not own the tree. A null root detaches it: its text is empty and NodeAt throws, while the story
// object and its number stay in use.
void WordStory::Reindex(XmlNode* partRoot, std::vector<size_t> container)
{
    m_root = partRoot;
    m_container = std::move(container);
    Index();
}

// Follows the container's path and then the given one, so an empty path names the container
// itself. The reference holds only until a children vector on the way is changed.
XmlNode& WordStory::NodeAt(const std::vector<size_t>& path)
{
    if (!m_root)
        throw PackageError(L"The text box is no longer in the document.");
    // A path kept from before the document changed may lead past the nodes there are now.
    XmlNode* node = m_root;
    // The two lists are walked as one path, with the same bounds test on each step.
    for (const std::vector<size_t>* steps : {static_cast<const std::vector<size_t>*>(&m_container), &path})
        for (size_t i : *steps) {
            if (i >= node->children.size())
                throw PackageError(L"The place in the text is no longer in the document.");
            node = &node->children[i];
        }
    return *node;
}

// Reads the children from "from" up to "to" into segments, text, tables, anchors and inline
// pictures. Positions and segment numbers start at the bases in out: Index leaves them as they are
// for the whole story, and Respan sets them to the place of an edit, so both get entries that fit
// the index directly. The path has to lead to the node on entry and is back to that on return.
void WordStory::Walk(XmlNode& node, size_t from, size_t to, std::vector<size_t>& path, int tableDepth, Pieces& out)
{
    // Drawings (their text boxes are stories of their own) and deleted text are not part of
    // the story.
    const auto here = [&out] { return out.base + int32_t(out.text.size()); };
    const auto next = [&out] { return out.segmentBase + out.segments.size(); };
    for (size_t i = from; i < to; ++i) {
        XmlNode& c = node.children[i];
        if (c.kind != XmlNode::Kind::Element)
            continue;
        const std::string local = WordLocal(c.name);
        // Asked before WordOutsideStory, as a drawing with an inline picture would otherwise be
        // skipped along with the anchored ones.
        if (const char16_t unit = WordUnitOf(c)) {
            path.push_back(i);
            if (local == "drawing")
                for (size_t k = 0; k < c.children.size(); ++k)
                    if (c.children[k].kind == XmlNode::Kind::Element && WordLocal(c.children[k].name) == "inline") {
                        // The path kept is that of the inline element and not of its drawing,
                        // because ConvertInline replaces just that element. It is tied to the
                        // number of the segment pushed right after it.
                        std::vector<size_t> at = path;
                        at.push_back(k);
                        out.inlines.push_back({next(), std::move(at)});
                        break;
                    }
            out.segments.push_back({path, here(), 1, false, true});
            out.text += unit;
            path.pop_back();
            continue;
        }
        if (WordOutsideStory(local)) {
            // Anchored shapes have their place before the text that follows them.
            if (local == "drawing" || local == "AlternateContent") {
                std::vector<std::vector<size_t>> anchors;
                WordCollectAnchorsOf(c, anchors);
                // A shape takes up no text. Each anchor only notes the number of the next segment,
                // whose start is the shape's position.
                out.anchorAt.insert(out.anchorAt.end(), anchors.size(), next());
            }
            continue;
        }
        path.push_back(i);
        if (local == "t") {
            // A text element gets a segment even when it is empty, which lets ReplaceText write
            // into it later.
            const std::u16string text = hvn::win::WideToUtf16(hvn::win::Utf8ToWide(c.InnerText()));
            out.segments.push_back({path, here(), int32_t(text.size()), false});
            out.text += text;
        } else {
            const bool table = local == "tbl";
            const size_t first = next();
            Walk(c, 0, c.children.size(), path, tableDepth + (table ? 1 : 0), out);
            // Only outermost tables are listed, with their first and last segment, both inclusive.
            // A nested table belongs to the cell around it, and a table without any segment has no
            // span to give.
            if (table && tableDepth == 0 && next() > first)
                out.tables.emplace_back(first, next() - 1);
            if (local == "p") {
                // The mark follows the paragraph's content and carries the path of the paragraph
                // itself. A paragraph with one text "Hi" at position 0 gives a text segment from 0
                // with length 2, a mark at 2 with length 1, and the text "Hi\r".
                out.segments.push_back({path, here(), 1, true});
                out.text += u'\r';
            }
        }
        path.pop_back();
    }
}

// Reads the whole story again. Pending shifts and a recorded edit are dropped first, since they
// describe the former segments. A detached story ends up with no segments and no text.
void WordStory::Index()
{
    m_shiftFrom = 0;
    m_shift = 0;
    m_after.clear();
    m_edit = Edit{};
    Pieces pieces;
    if (m_root) {
        std::vector<size_t> path;
        XmlNode& container = NodeAt({});
        Walk(container, 0, container.children.size(), path, 0, pieces);
    }
    m_segments = std::move(pieces.segments);
    m_tables = std::move(pieces.tables);
    m_anchorAt = std::move(pieces.anchorAt);
    m_inlines = std::move(pieces.inlines);
    // The whole text lies before the gap, with m_after empty; MoveGap moves it when an edit needs
    // it elsewhere.
    m_before = std::move(pieces.text);
}

// Binary search for the first segment at or behind a child of the parent. For parent {4} and child
// 2, paths such as {3, 0} and {4, 1, 0} lie before; {4, 2, 0} and {5} do not. The parent has to be
// the container or one of its tables: a paragraph's mark carries the paragraph's own path, which
// would break the rising order among that paragraph's children.
size_t WordStory::FirstSegmentFrom(const std::vector<size_t>& parent, size_t child) const
{
    // Segments lie in document order, so their paths rise.
    const auto before = [&](const Segment& seg) {
        const size_t depth = parent.size();
        for (size_t k = 0; k < depth; ++k) {
            if (k >= seg.path.size() || seg.path[k] != parent[k])
                return k >= seg.path.size() || seg.path[k] < parent[k];
        }
        return seg.path.size() <= depth || seg.path[depth] < child;
    };
    return size_t(std::partition_point(m_segments.begin(), m_segments.end(), before) - m_segments.begin());
}

// Brings the index into line with a recorded edit by reading only the added children and moving
// the entries behind them. The tree is already changed at this point while the index still
// describes the former one. anchorsBefore is the number of shapes ahead of the edit. On false the
// index is not usable for the new tree, and Reindexed then reads the part again.
bool WordStory::Respan(const Edit& edit, size_t anchorsBefore)
{
    if (!edit.known || !m_root || anchorsBefore > m_anchorAt.size())
        return false;
    const size_t depth = edit.parent.size();
    // Edits follow a paragraph or table of the story, or the rows of one of its tables.
    if (depth > 1)
        return false;
    int tableDepth = 0;
    if (depth == 1) {
        if (edit.parent[0] >= NodeAt({}).children.size() || WordLocal(NodeAt(edit.parent).name) != "tbl")
            return false;
        tableDepth = 1;
    }
    XmlNode& parent = NodeAt(edit.parent);
    if (edit.first + edit.added > parent.children.size())
        return false;
    // The starts are read and changed directly below, so a pending shift has to be worked into
    // them first.
    SettleShift(m_segments.size());
    // The table whose rows the edit replaced: its span is read again below.
    size_t edited = m_tables.size();
    // For an edit of rows, finds the table that holds them by the container child its segments
    // begin with.
    if (depth == 1) {
        const size_t at = size_t(std::partition_point(m_tables.begin(), m_tables.end(),
                                                      [&](const auto& table) {
                                                          return m_segments[table.second].path.front() < edit.parent[0];
                                                      }) -
                                 m_tables.begin());
        if (at < m_tables.size() && m_segments[m_tables[at].first].path.front() == edit.parent[0])
            edited = at;
    }
    // The stored paths are still those from before the edit, so this range covers exactly the
    // segments of the replaced children. For a pure insertion lo equals hi.
    const size_t lo = FirstSegmentFrom(edit.parent, edit.first);
    const size_t hi = FirstSegmentFrom(edit.parent, edit.first + edit.removed);
    const int32_t textStart = lo < m_segments.size() ? m_segments[lo].start : Length();
    const int32_t textEnd = hi < m_segments.size() ? m_segments[hi].start : Length();

    // With these bases the new pieces come out numbered and placed as they will stand after the
    // splice.
    Pieces pieces;
    pieces.base = textStart;
    pieces.segmentBase = lo;
    std::vector<size_t> path = edit.parent;
    Walk(parent, edit.first, edit.first + edit.added, path, tableDepth, pieces);
    // Pasted shapes may bring text boxes that need stories of their own, which only IndexPart can
    // create. This is decided before the segments and the text are spliced.
    if (!pieces.anchorAt.empty())
        return false;

    // Three measures of the edit. Inserting one row with 4 segments and 10 characters gives a
    // segment delta of 4, a child delta of 1 and a text delta of 10.
    const std::ptrdiff_t segmentDelta = std::ptrdiff_t(pieces.segments.size()) - std::ptrdiff_t(hi - lo);
    const std::ptrdiff_t childDelta = std::ptrdiff_t(edit.added) - std::ptrdiff_t(edit.removed);
    const int32_t textDelta = int32_t(pieces.text.size()) - (textEnd - textStart);
    // Only paths that run through the edited parent change, and only in the step below it. A
    // negative delta works too: unsigned arithmetic wraps, so adding size_t(-1) takes one away.
    const auto shiftPath = [&](std::vector<size_t>& p) {
        if (p.size() > depth && std::equal(edit.parent.begin(), edit.parent.end(), p.begin()))
            p[depth] += size_t(childDelta);
    };
    const auto shiftSegment = [&](size_t& segment) { segment = size_t(std::ptrdiff_t(segment) + segmentDelta); };

    // With the gap at the end of the replaced text, cutting m_before back to the start removes
    // that text, and the new one is appended in its place.
    MoveGap(textEnd);
    m_before.resize(size_t(textStart));
    m_before += pieces.text;

    const size_t added = pieces.segments.size();
    m_segments.erase(m_segments.begin() + std::ptrdiff_t(lo), m_segments.begin() + std::ptrdiff_t(hi));
    m_segments.insert(m_segments.begin() + std::ptrdiff_t(lo), std::make_move_iterator(pieces.segments.begin()),
                      std::make_move_iterator(pieces.segments.end()));
    // The segments behind the edit keep their content and take only the new start and path.
    for (size_t k = lo + added; k < m_segments.size(); ++k) {
        m_segments[k].start += textDelta;
        shiftPath(m_segments[k].path);
    }

    // The list is put together in document order, as the binary searches over it need: tables
    // before the edit, the edited one, the new ones, then those behind. A table within the
    // replaced range meets neither condition and drops out.
    std::vector<std::pair<size_t, size_t>> tables;
    tables.reserve(m_tables.size() + pieces.tables.size());
    for (size_t t = 0; t < m_tables.size(); ++t)
        if (t != edited && m_tables[t].second < lo)
            tables.push_back(m_tables[t]);
    if (depth == 1) {
        // The edited table's span is read again from its segments.
        const size_t first = FirstSegmentFrom({}, edit.parent[0]);
        const size_t end = FirstSegmentFrom({}, edit.parent[0] + 1);
        if (end > first)
            tables.emplace_back(first, end - 1);
    }
    tables.insert(tables.end(), pieces.tables.begin(), pieces.tables.end());
    for (size_t t = 0; t < m_tables.size(); ++t)
        if (auto table = m_tables[t]; t != edited && table.first >= hi) {
            shiftSegment(table.first);
            shiftSegment(table.second);
            tables.push_back(table);
        }
    m_tables = std::move(tables);

    // Anchors before the edit keep their segment numbers; those from anchorsBefore on follow the
    // segments they point to.
    for (size_t k = anchorsBefore; k < m_anchorAt.size(); ++k)
        shiftSegment(m_anchorAt[k]);

    std::vector<std::pair<size_t, std::vector<size_t>>> inlines;
    inlines.reserve(m_inlines.size() + pieces.inlines.size());
    size_t k = 0;
    for (; k < m_inlines.size() && m_inlines[k].first < lo; ++k)
        inlines.push_back(std::move(m_inlines[k]));
    for (auto& inlineAt : pieces.inlines)
        inlines.push_back(std::move(inlineAt));
    // Pictures between lo and hi went with the replaced markup and are left out.
    for (; k < m_inlines.size(); ++k)
        if (m_inlines[k].first >= hi) {
            shiftSegment(m_inlines[k].first);
            shiftPath(m_inlines[k].second);
            inlines.push_back(std::move(m_inlines[k]));
        }
    m_inlines = std::move(inlines);
    // All starts are exact again, so no segment is left waiting for a shift.
    m_shiftFrom = m_segments.size();
    return true;
}

// Gives the positions of inline pictures in the span, its end not included. An empty span finds a
// picture that starts right at it: for one at 7, both 7 to 7 and 7 to 8 find it, and 6 to 7 does
// not.
std::vector<int32_t> WordStory::InlinesWithin(int32_t start, int32_t end) const
{
    std::vector<int32_t> out;
    for (const auto& [segment, path] : m_inlines) {
        const int32_t at = segment < m_segments.size() ? SegmentStart(segment) : Length();
        if (start <= at && (at < end || (start == end && at == end)))
            out.push_back(at);
    }
    return out;
}

// Gives the start of the segment after the shape, the story's length when none follows, and -1 for
// a number no shape has.
int32_t WordStory::AnchorPosition(size_t anchor) const
{
    if (anchor >= m_anchorAt.size())
        return -1;
    return m_anchorAt[anchor] < m_segments.size() ? SegmentStart(m_anchorAt[anchor]) : Length();
}

// Turns the inline picture at the position into an anchored one within the same drawing. The index
// is left behind, so the caller has to run IndexPart. The path returned starts at the part's root,
// as the anchor paths there do, which lets ConvertInlineToShape find the new shape by comparing
// them.
std::vector<size_t> WordStory::ConvertInline(int32_t position)
{
    for (const auto& [segment, path] : m_inlines) {
        const int32_t at = segment < m_segments.size() ? SegmentStart(segment) : Length();
        if (at != position)
            continue;
        XmlNode& inlineNode = NodeAt(path);
        // An anchor in the line at the picture's place, without wrapping: the drawing's extent,
        // properties and graphic stay as they were.
        const std::string prefix = WordPrefix(inlineNode.name);
        XmlNode anchor = XmlNode::Element(prefix + "anchor");
        anchor.attributes = {{"distT", "0"},        {"distB", "0"},          {"distL", "0"},     {"distR", "0"},
                             {"simplePos", "0"},    {"relativeHeight", "1"}, {"behindDoc", "0"}, {"locked", "0"},
                             {"layoutInCell", "1"}, {"allowOverlap", "1"}};
        // The four distances are set to 0 above, and taking the inline's values along would write
        // the same attribute twice, which is not well-formed.
        for (const auto& [key, value] : inlineNode.attributes)
            if (WordLocal(key) != "distT" && WordLocal(key) != "distB" && WordLocal(key) != "distL" &&
                WordLocal(key) != "distR")
                anchor.attributes.emplace_back(key, value);
        // The schema orders an anchor's children, so simplePos and the two positions are written
        // before the extent that comes over from the inline element.
        XmlNode simple = XmlNode::Element(prefix + "simplePos");
        simple.attributes = {{"x", "0"}, {"y", "0"}};
        anchor.children.push_back(std::move(simple));
        for (const char* axis : {"positionH", "positionV"}) {
            XmlNode position = XmlNode::Element(prefix + axis);
            // An offset of 0 from the character and from the line puts the shape where the picture
            // stood.
            position.attributes = {{"relativeFrom", std::string(axis) == "positionH" ? "character" : "line"}};
            XmlNode offset = XmlNode::Element(prefix + "posOffset");
            offset.children.push_back(XmlNode::TextNode("0"));
            position.children.push_back(std::move(offset));
            anchor.children.push_back(std::move(position));
        }
        bool wrapped = false;
        for (XmlNode& c : inlineNode.children) {
            const std::string local = c.kind == XmlNode::Kind::Element ? WordLocal(c.name) : std::string();
            // The wrapping element belongs between the extents and docPr, so it goes in ahead of
            // the first child that has to follow it.
            if (!wrapped && (local == "docPr" || local == "cNvGraphicFramePr" || local == "graphic")) {
                anchor.children.push_back(XmlNode::Element(prefix + "wrapNone"));
                wrapped = true;
            }
            anchor.children.push_back(std::move(c));
        }
        inlineNode = std::move(anchor);
        m_changed = true;
        std::vector<size_t> full = m_container;
        full.insert(full.end(), path.begin(), path.end());
        return full;
    }
    throw PackageError(L"There is no inline picture at that place.");
}

// Takes the whole run child that leads to the anchor, so a compatibility block goes with its
// fallback and no stale copy stays behind. The path starts at the part's root and not at the
// container. The run remains even if nothing else is in it, and the caller has to index the part
// again.
void WordStory::RemoveDrawingOf(const std::vector<size_t>& anchorPath)
{
    // The anchor's drawing (or the compatibility block around it) goes from its run.
    XmlNode* node = m_root;
    XmlNode* run = nullptr;
    size_t index = 0;
    for (size_t k = 0; k < anchorPath.size(); ++k) {
        // The outermost run on the way is the one in the story's text; a run further in would
        // belong to the shape's own content.
        if (node && WordLocal(node->name) == "r" && !run) {
            run = node;
            index = anchorPath[k];
        }
        if (anchorPath[k] >= node->children.size())
            throw PackageError(L"The shape is no longer in the document.");
        node = &node->children[anchorPath[k]];
    }
    if (!run)
        throw PackageError(L"The shape stands in no run of the text.");
    run->children.erase(run->children.begin() + std::ptrdiff_t(index));
    m_changed = true;
}

// Both ends count here, unlike in InlinesWithin, so a shape standing right at the end of the span
// is included. The numbers returned are places in m_anchorAt.
std::vector<size_t> WordStory::AnchorsWithin(int32_t start, int32_t end) const
{
    std::vector<size_t> out;
    for (size_t k = 0; k < m_anchorAt.size(); ++k) {
        const int32_t at = m_anchorAt[k] < m_segments.size() ? SegmentStart(m_anchorAt[k]) : Length();
        if (start <= at && at <= end)
            out.push_back(k);
    }
    return out;
}

std::vector<std::pair<int32_t, int32_t>> WordStory::TablesMeeting(int32_t start, int32_t end) const
{
    const auto spanOf = [this](size_t table) {
        const auto& [first, last] = m_tables[table];
        return std::make_pair(SegmentStart(first), SegmentStart(last) + m_segments[last].length);
    };
    // Tables lie in order without overlapping: skip those ending before the span.
    size_t lo = 0, hi = m_tables.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        // A table that ends where the span starts does not meet it. With tables at 5 to 12 and 12
        // to 20, the empty span at 12 gives only the second.
        if (spanOf(mid).second <= start)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::vector<std::pair<int32_t, int32_t>> out;
    for (size_t t = lo; t < m_tables.size(); ++t) {
        const auto [ts, te] = spanOf(t);
        // An empty span still takes a table that starts exactly there; other spans stop at a table
        // that starts at their end.
        if (start == end ? ts > start : ts >= end)
            break;
        out.emplace_back(ts, te);
    }
    return out;
}

// Binary search for the first segment whose end is at or after the position. One that ends just
// there is included, so with "Hi" at 0 to 2 and its mark at 2, position 2 gives the text and not
// the mark. Callers wanting a segment that ends strictly later pass position + 1.
size_t WordStory::FirstSegmentReaching(int32_t position) const
{
    size_t lo = 0, hi = m_segments.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (SegmentStart(mid) + m_segments[mid].length < position)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Puts a run into the paragraph at the position, splitting the run there if need be. At a border
// between two runs the earlier one is split at its end, so formatting is taken from the left.
// Segments and text are not updated: the caller has to run IndexPart.
void WordStory::InsertRun(int32_t position, XmlNode run, bool takeFormatting)
{
    position = std::max(0, std::min(position, Length()));
    // The run's own formatting goes before the copied one, and rPr is inserted first because the
    // schema wants it ahead of the content.
    const auto formatFrom = [&](const XmlNode* properties) {
        if (takeFormatting && properties && !WordChild(run, "rPr"))
            run.children.insert(run.children.begin(), *properties);
    };
    for (size_t k = FirstSegmentReaching(position); k < m_segments.size(); ++k) {
        const Segment& seg = m_segments[k];
        const int32_t ss = SegmentStart(k);
        if (ss > position)
            break;
        // A mark that merely ends at the position closes the paragraph before it, so the search
        // goes on. Only a mark starting there is taken, when no text or unit beside the place took
        // the run first.
        if (seg.mark) {
            if (ss != position)
                continue;
            XmlNode& paragraph = NodeAt(seg.path);
            // The mark's formatting is copied into the run before the push, which may move the
            // paragraph's children and leave this pointer dangling.
            const XmlNode* pPr = WordChild(paragraph, "pPr");
            formatFrom(pPr ? WordChild(*pPr, "rPr") : nullptr);
            paragraph.children.push_back(std::move(run));
            m_changed = true;
            return;
        }
        if (position > ss + seg.length || seg.path.size() < 2)
            continue;
        // The run the text or unit lies in is split at the place: what lies before stays, the
        // new run follows, then the rest in a copy of the run.
        std::vector<size_t> runPath(seg.path.begin(), seg.path.end() - 1);
        const size_t runIndex = runPath.back();
        runPath.pop_back();
        XmlNode& parent = NodeAt(runPath);
        const XmlNode& old = parent.children[runIndex];
        // The split offset counts from the run's start, so the units ahead of the segment within
        // the run are taken off. For a run with a tab at 10 and "abc" from 11, position 13 gives a
        // start of 10 and an offset of 3: the tab and "ab" stay in front, "c" goes behind.
        int32_t runStart = ss;
        for (size_t i = 0; i < seg.path.back(); ++i)
            runStart -= WordInlineLength(old.children[i]);
        XmlNode head, tail;
        WordSplitInline(old, position - runStart, head, tail);
        formatFrom(WordChild(old, "rPr"));
        // A split at the edge of a run leaves a half with nothing but properties; such a half is
        // not written back.
        const auto holdsContent = [](const XmlNode& r) {
            return std::any_of(r.children.begin(), r.children.end(), [](const XmlNode& c) {
                return !(c.kind == XmlNode::Kind::Element && WordIsProperties(WordLocal(c.name)));
            });
        };
        std::vector<XmlNode> out;
        if (holdsContent(head))
            out.push_back(std::move(head));
        out.push_back(std::move(run));
        if (holdsContent(tail))
            out.push_back(std::move(tail));
        parent.children.erase(parent.children.begin() + std::ptrdiff_t(runIndex));
        parent.children.insert(parent.children.begin() + std::ptrdiff_t(runIndex), std::make_move_iterator(out.begin()),
                               std::make_move_iterator(out.end()));
        m_changed = true;
        return;
    }
    throw PackageError(L"There is no paragraph at the place to put the text or picture.");
}

// Tells whether a text element touches the position, both of its ends included and empty ones too.
// That is the condition under which ReplaceText can insert, so WriteText asks here before choosing
// its way.
bool WordStory::HasTextRunAt(int32_t position) const
{
    for (size_t k = FirstSegmentReaching(position); k < m_segments.size(); ++k) {
        const int32_t ss = SegmentStart(k);
        if (ss > position)
            break;
        if (!m_segments[k].mark && !m_segments[k].unit && position <= ss + m_segments[k].length)
            return true;
    }
    return false;
}

// ---- structural edits: copy, delete and paste over paragraphs and whole tables ----------------

std::vector<WordStory::Block> WordStory::Blocks() const
{
    // One block stands for one child of the container that holds text, a paragraph or a table as a
    // rule. Children without segments, such as the body's sectPr, get none, so a block's number
    // can differ from its child index.
    std::vector<Block> blocks;
    for (size_t k = 0; k < m_segments.size(); ++k) {
        const Segment& seg = m_segments[k];
        const int32_t ss = SegmentStart(k);
        if (blocks.empty() || blocks.back().child != seg.path.front())
            blocks.push_back({seg.path.front(), ss, ss, k, k});
        blocks.back().end = ss + seg.length;
        blocks.back().endSegment = k + 1;
    }
    return blocks;
}

// Turns a position into a block and an offset within it. A border belongs to the block behind it:
// with blocks 0 to 6 and 6 to 10, position 6 is the second one at offset 0. From the end of the
// text on, the result is the number of blocks with offset 0. An offset other than 0 is possible
// only in a paragraph.
WordStory::Place WordStory::Locate(const std::vector<Block>& blocks, int32_t position) const
{
    size_t lo = 0, hi = blocks.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (blocks[mid].end <= position)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == blocks.size())
        return {lo, 0};
    const Place place{lo, std::max(0, position - blocks[lo].start)};
    if (place.offset > 0 && !WordIsParagraph(NodeAt({blocks[lo].child})))
        throw PackageError(L"The span starts or ends inside a table; only whole tables can be copied or moved.");
    return place;
}

// Gives the same entry Blocks would hold for the segment's child, found by two binary searches
// instead of a pass over the story.
WordStory::Block WordStory::BlockOf(size_t segment) const
{
    const size_t child = m_segments[segment].path.front();
    const size_t first = FirstSegmentFrom({}, child), end = FirstSegmentFrom({}, child + 1);
    return {child, SegmentStart(first), SegmentStart(end - 1) + m_segments[end - 1].length, first, end};
}

WordStory::Around WordStory::LocateAround(int32_t position) const
{
    // The first block ending after the position holds the first segment ending after it.
    Around around;
    // Searching one further on skips the segment that ends exactly at the position, which gives a
    // border to the block behind it just as Locate does.
    const size_t k = FirstSegmentReaching(position + 1);
    if (k == m_segments.size()) {
        around.end = true;
        return around;
    }
    around.block = BlockOf(k);
    around.offset = std::max(0, position - around.block.start);
    if (around.offset > 0 && !WordIsParagraph(NodeAt({around.block.child})))
        throw PackageError(L"The span starts or ends inside a table; only whole tables can be copied or moved.");
    return around;
}

// Copies markup in one of two forms: whole rows when the span lies within a table, otherwise
// blocks with the outer paragraphs cut to the span. lastOpen tells Paste that the last paragraph
// came without its mark. The relationships of pictures are left to CopySpan.
WordClip WordStory::Copy(int32_t start, int32_t end) const
{
    start = std::max(0, std::min(start, Length()));
    end = std::max(start, std::min(end, Length()));
    const std::vector<Block> blocks = Blocks();
    WordClip clip;
    if (start == end)
        return clip;
    size_t table = 0, firstRow = 0, endRow = 0;
    if (RowSpan(blocks, start, end, table, firstRow, endRow)) {
        const XmlNode& t = NodeAt({blocks[table].child});
        size_t row = 0;
        // The counter moves on for row elements only, and the second comparison sees it already
        // raised. With firstRow 1 and endRow 3, the rows 1 and 2 are taken and row 3 fails as 4 <=
        // 3.
        for (const XmlNode& c : t.children)
            if (c.kind == XmlNode::Kind::Element && WordLocal(c.name) == "tr" && row++ >= firstRow && row <= endRow)
                clip.blocks.push_back(c);
        clip.rows = true;
        return clip;
    }
    const Place from = Locate(blocks, start), to = Locate(blocks, end);
    auto node = [&](size_t block) -> const XmlNode& { return NodeAt({blocks[block].child}); };
    XmlNode head, tail;
    if (from.block == to.block) {
        // The end is cut off first so that from.offset still counts from the paragraph's start in
        // the second split. The parts outside the span are thrown away.
        WordSplitInline(node(from.block), to.offset, head, tail);
        XmlNode middle;
        WordSplitInline(head, from.offset, tail, middle);
        clip.blocks.push_back(std::move(middle));
        clip.lastOpen = true;
        return clip;
    }
    // The rest of the first paragraph keeps its properties and counts as closed, since its mark
    // lies within the span.
    if (from.offset > 0) {
        WordSplitInline(node(from.block), from.offset, head, tail);
        clip.blocks.push_back(std::move(tail));
    } else {
        clip.blocks.push_back(node(from.block));
    }
    for (size_t b = from.block + 1; b < to.block; ++b)
        clip.blocks.push_back(node(b));
    // With an offset of 0 the span ended right behind the previous block's mark. Nothing of this
    // block is taken then, and the clip stays closed.
    if (to.block < blocks.size() && to.offset > 0) {
        WordSplitInline(node(to.block), to.offset, head, tail);
        clip.blocks.push_back(std::move(head));
        clip.lastOpen = true;
    }
    return clip;
}

void WordStory::Delete(int32_t start, int32_t end)
{
    // No edit is recorded for a deletion, so Reindexed reads the whole part again afterwards.
    m_edit = Edit{};
    start = std::max(0, std::min(start, Length()));
    end = std::max(start, std::min(end, Length()));
    if (start == end)
        return;
    const std::vector<Block> blocks = Blocks();
    const Place from = Locate(blocks, start), to = Locate(blocks, end);
    XmlNode& container = NodeAt({});
    auto node = [&](size_t block) -> XmlNode& { return container.children[blocks[block].child]; };
    XmlNode head, tail, rest;
    if (from.block == to.block) {
        XmlNode gone;
        // Within one paragraph it is cut into head, removed part and tail, the second offset
        // counting from the first cut. The head already has the properties, and WordAppendInlines
        // leaves out the tail's copy of them.
        WordSplitInline(node(from.block), from.offset, head, rest);
        WordSplitInline(rest, to.offset - from.offset, gone, tail);
        WordAppendInlines(head, std::move(tail));
        node(from.block) = std::move(head);
        m_changed = true;
        return;
    }
    // The paragraph the span ends in keeps its mark; the one it starts in gives its text before
    // the span to it. Without such a paragraph (the span ends before a table or at the end),
    // text before the span keeps its own paragraph.
    size_t firstGone = from.block, lastGone = to.block; // blocks [firstGone, lastGone) go
    if (to.block < blocks.size() && WordIsParagraph(node(to.block))) {
        WordSplitInline(node(to.block), to.offset, rest, tail);
        if (from.offset > 0) {
            WordSplitInline(node(from.block), from.offset, head, rest);
            // The surviving mark is that of the last paragraph, so its properties win. Deleting 1
            // to 4 in "ab\rcd\r" leaves "ad\r", formatted like the second paragraph.
            WordTakeProperties(head, tail);
            WordAppendInlines(head, std::move(tail));
            node(to.block) = std::move(head);
        } else {
            node(to.block) = std::move(tail);
        }
    } else if (from.offset > 0) {
        WordSplitInline(node(from.block), from.offset, head, rest);
        node(from.block) = std::move(head);
        firstGone = from.block + 1;
    }
    if (firstGone < lastGone) {
        const size_t first = blocks[firstGone].child;
        // Erases from the first block's child through the last one's, so markup without text
        // between them, such as bookmarks, goes too.
        container.children.erase(container.children.begin() + std::ptrdiff_t(first),
                                 container.children.begin() + std::ptrdiff_t(blocks[lastGone - 1].child) + 1);
        // A story keeps at least one paragraph.
        if (firstGone == 0 && lastGone == blocks.size()) {
            container.children.insert(container.children.begin() + std::ptrdiff_t(first), WordNewParagraph(container));
        }
    }
    m_changed = true;
}

// Derives a table's rows and cells, with positions and measures in points, from the segments
// inside it. A row or cell without a segment therefore does not appear. Widths come from the cell
// first and from the grid otherwise.
WordTableLayout WordStory::Layout(const std::vector<Block>& blocks, size_t block) const
{
    WordTableLayout layout;
    layout.start = blocks[block].start;
    layout.end = blocks[block].end;
    const XmlNode& table = NodeAt({blocks[block].child});
    // Column widths of the grid, for cells that name none; the table's default padding.
    std::vector<double> grid;
    // Left and right padding together, thus 5.4 points a side, until the table or a cell names its
    // own.
    double margins = 10.8;
    for (const XmlNode& c : table.children) {
        const std::string local = c.kind == XmlNode::Kind::Element ? WordLocal(c.name) : std::string();
        if (local == "tblGrid")
            for (const XmlNode& g : c.children)
                if (g.kind == XmlNode::Kind::Element && WordLocal(g.name) == "gridCol")
                    grid.push_back(double(WordNumber(WordAttribute(g, "w"), 0)) / 20.0);
        if (local == "tblPr")
            if (const XmlNode* mar = WordChild(c, "tblCellMar"))
                margins = WordSideMargins(*mar, margins);
    }
    std::map<size_t, size_t> rowOf, cellOf; // child index -> row, (row child << 32 | cell child) -> cell
    for (size_t k = blocks[block].firstSegment; k < blocks[block].endSegment; ++k) {
        const Segment& seg = m_segments[k];
        if (seg.path.size() < 3)
            continue;
        // Within a table a path runs container child, row, cell and on. Text of a nested table
        // shares these first steps and so counts towards the outer cell. Rows or cells wrapped in
        // other markup are passed over.
        const XmlNode& tr = table.children[seg.path[1]];
        if (WordLocal(tr.name) != "tr" || WordLocal(tr.children[seg.path[2]].name) != "tc")
            continue;
        const int32_t ss = SegmentStart(k), se = ss + seg.length;
        auto row = rowOf.find(seg.path[1]);
        if (row == rowOf.end()) {
            row = rowOf.emplace(seg.path[1], layout.rows.size()).first;
            WordTableLayout::Row r;
            r.start = ss;
            if (const XmlNode* trPr = WordChild(tr, "trPr"))
                if (const XmlNode* height = WordChild(*trPr, "trHeight"))
                    r.height = double(WordNumber(WordAttribute(*height, "val"), 0)) / 20.0;
            layout.rows.push_back(r);
        }
        WordTableLayout::Row& r = layout.rows[row->second];
        // Segments come in order, so the end grows with each one and finally lies behind the row's
        // last paragraph mark.
        r.end = se;
        // The cell's child index alone would not do, since it repeats from row to row.
        const size_t key = (seg.path[1] << 32) | seg.path[2];
        auto cell = cellOf.find(key);
        if (cell == cellOf.end()) {
            cell = cellOf.emplace(key, r.cells.size()).first;
            WordTableLayout::Cell c;
            c.start = ss;
            c.margins = margins;
            // The nth cell found takes the nth grid column for a start. A tcW in twips replaces it
            // below: 2400 gives 120 points. Percentage and automatic widths leave the grid's
            // value.
            if (r.cells.size() < grid.size())
                c.width = grid[r.cells.size()];
            const XmlNode& tc = tr.children[seg.path[2]];
            if (const XmlNode* tcPr = WordChild(tc, "tcPr")) {
                const XmlNode* w = WordChild(*tcPr, "tcW");
                const std::string* type = w ? WordAttribute(*w, "type") : nullptr;
                if (w && (!type || *type == "dxa"))
                    c.width = double(WordNumber(WordAttribute(*w, "w"), 0)) / 20.0;
                if (const XmlNode* mar = WordChild(*tcPr, "tcMar"))
                    c.margins = WordSideMargins(*mar, c.margins);
            }
            r.cells.push_back(c);
        }
        r.cells[cell->second].end = se;
    }
    return layout;
}

// Finds the outermost table at the position and describes it. The position right behind a table
// still counts as in it, unless another table starts there.
bool WordStory::TableAt(int32_t position, WordTableLayout& layout) const
{
    // The outermost tables lie in order: the first one not ending before the position.
    const auto blockOf = [this](size_t table) {
        const auto& [first, last] = m_tables[table];
        return Block{m_segments[first].path.front(), SegmentStart(first), SegmentStart(last) + m_segments[last].length,
                     first, last + 1};
    };
    size_t lo = 0, hi = m_tables.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (blockOf(mid).end < position)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Where one table ends and the next begins at once, the position is the next one's start.
    if (lo + 1 < m_tables.size() && blockOf(lo).end == position && blockOf(lo + 1).start == position)
        ++lo;
    if (lo == m_tables.size() || blockOf(lo).start > position)
        return false;
    layout = Layout({blockOf(lo)}, 0);
    return true;
}

// Looks for a table that holds the span without being covered by it exactly. A whole table gives
// false, as Copy then takes it as a block, and so does a span that no single table holds. The
// table is given as a number into blocks, the rows as a range without its end.
bool WordStory::RowSpan(const std::vector<Block>& blocks, int32_t start, int32_t end, size_t& table, size_t& firstRow,
                        size_t& endRow) const
{
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (WordIsParagraph(NodeAt({blocks[b].child})) || start < blocks[b].start || end > blocks[b].end ||
            (start == blocks[b].start && end == blocks[b].end))
            continue;
        const WordTableLayout layout = Layout(blocks, b);
        firstRow = endRow = layout.rows.size();
        for (size_t r = 0; r < layout.rows.size(); ++r) {
            if (layout.rows[r].start == start)
                firstRow = r;
            if (layout.rows[r].end == end)
                endRow = r + 1;
        }
        if (firstRow >= endRow || endRow > layout.rows.size())
            throw PackageError(L"The span lies inside a table without taking whole rows of it.");
        table = b;
        return true;
    }
    return false;
}

// The quick way for reports that add row after row: it finds the table by binary search and does
// not list the blocks. False means the place was not settled here and nothing was changed;
// PasteRows then looks through all the blocks.
bool WordStory::PasteRowsAtTable(int32_t position, const WordClip& clip)
{
    // The first outermost table not ending before the position, when it is a child of the
    // container and the position is where one of its rows starts or where it ends.
    const size_t t = size_t(std::partition_point(m_tables.begin(), m_tables.end(),
                                                 [&](const auto& table) {
                                                     return SegmentStart(table.second) + m_segments[table.second].length <
                                                            position;
                                                 }) -
                            m_tables.begin());
    if (t == m_tables.size() || SegmentStart(m_tables[t].first) > position)
        return false;
    const auto [first, last] = m_tables[t];
    const size_t child = m_segments[first].path.front();
    if (m_segments[last].path.front() != child || WordLocal(NodeAt({child}).name) != "tbl")
        return false;
    XmlNode& table = NodeAt({child});
    size_t where = table.children.size();
    // Where this table ends and another begins, the search above has stopped at this one, so the
    // rows join its end.
    if (SegmentStart(last) + m_segments[last].length == position) {
        // After the last row.
        for (size_t i = table.children.size(); i-- > 0;)
            if (table.children[i].kind == XmlNode::Kind::Element && WordLocal(table.children[i].name) == "tr") {
                where = i + 1;
                break;
            }
    } else {
        bool found = false;
        for (size_t k = FirstSegmentReaching(position); k <= last && SegmentStart(k) <= position && !found; ++k) {
            const Segment& seg = m_segments[k];
            // The place counts only if the segment is the first of its row, which shows in the
            // previous segment having another row index. Several segments can start at the same
            // position when one of them is an empty text, hence the loop.
            if (SegmentStart(k) != position || seg.path.size() < 3 || (k > first && m_segments[k - 1].path[1] == seg.path[1]))
                continue;
            const XmlNode& tr = table.children[seg.path[1]];
            if (WordLocal(tr.name) != "tr" || WordLocal(tr.children[seg.path[2]].name) != "tc")
                return false;
            where = seg.path[1];
            found = true;
        }
        if (!found)
            return false;
    }
    table.children.insert(table.children.begin() + std::ptrdiff_t(where), clip.blocks.begin(), clip.blocks.end());
    // Recorded as an edit below the table: at child "where", none removed, one added for each
    // pasted row. Respan reads only these rows.
    m_edit = {{child}, where, 0, clip.blocks.size(), true};
    m_changed = true;
    return true;
}

void WordStory::PasteRows(int32_t position, const WordClip& clip)
{
    if (PasteRowsAtTable(position, clip))
        return;
    const std::vector<Block> blocks = Blocks();
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (WordIsParagraph(NodeAt({blocks[b].child})) || position < blocks[b].start || position > blocks[b].end)
            continue;
        const WordTableLayout layout = Layout(blocks, b);
        // The row the rows go in front of; the rows' count: after the last one.
        size_t before = layout.rows.size();
        // The loop stops at the first row that starts at the position. If none does, "before"
        // stays at the number of rows, which means behind the last one.
        for (size_t r = 0; r < layout.rows.size() && before == layout.rows.size(); ++r)
            if (layout.rows[r].start == position)
                before = r;
        // Neither a row's start nor the table's end: the loop is left, and the error below is
        // thrown.
        if (before == layout.rows.size() && position != blocks[b].end)
            break;
        XmlNode& table = NodeAt({blocks[b].child});
        size_t where = table.children.size(), row = 0;
        // Counts row elements only, as the table's properties and grid are children too and have
        // to stay in front.
        for (size_t i = 0; i < table.children.size(); ++i)
            if (table.children[i].kind == XmlNode::Kind::Element && WordLocal(table.children[i].name) == "tr") {
                if (row == before) {
                    where = i;
                    break;
                }
                ++row;
                where = i + 1;
            }
        table.children.insert(table.children.begin() + std::ptrdiff_t(where), clip.blocks.begin(), clip.blocks.end());
        m_edit = {{blocks[b].child}, where, 0, clip.blocks.size(), true};
        m_changed = true;
        return;
    }
    throw PackageError(L"Rows of a table can be pasted only between the rows of a table.");
}

WordStory::Place WordStory::InsertionPlace(const std::vector<Block>& blocks, int32_t position) const
{
    position = std::max(0, std::min(position, Length()));
    // The end of the text lies behind the last mark and belongs to no block. One step back lands
    // on that mark, so the insertion goes into the last paragraph.
    if (position == Length() && position > 0)
        --position;
    return Locate(blocks, position);
}

// Rows go between rows, a table meeting a table joins it, and the rest is woven into the paragraph
// at the place or put in front of a table. The markup is changed and the edit recorded, but the
// segments are still the former ones until Reindexed has run.
void WordStory::Paste(int32_t position, const WordClip& clip)
{
    // An edit left from before would send Respan to the wrong children.
    m_edit = Edit{};
    if (clip.blocks.empty())
        return;
    if (clip.rows) {
        PasteRows(position, clip);
        return;
    }
    // A whole table pasted where a table ends joins it, as Word joins two tables that meet: a
    // report repeating every row of a table keeps one table.
    if (clip.blocks.size() == 1 && WordLocal(clip.blocks[0].name) == "tbl" && position > 0) {
        // The search includes a segment ending at the position, so it finds the table that ends
        // there rather than the block behind it.
        const size_t k = FirstSegmentReaching(position);
        if (k < m_segments.size()) {
            const Block block = BlockOf(k);
            const XmlNode& node = NodeAt({block.child});
            if (block.end == position && node.kind == XmlNode::Kind::Element && WordLocal(node.name) == "tbl") {
                // Only the rows are taken over. The pasted table's properties and grid are
                // dropped, as the receiving table has its own.
                WordClip rows;
                rows.rows = true;
                for (const XmlNode& child : clip.blocks[0].children)
                    if (child.kind == XmlNode::Kind::Element && WordLocal(child.name) == "tr")
                        rows.blocks.push_back(child);
                PasteRows(position, rows);
                return;
            }
        }
    }
    // Clamps the position and steps back from the very end onto the last mark, so that pasting at
    // the end still finds a block.
    const Around at = LocateAround(std::max(0, std::min(position, Length())) == Length() && Length() > 0
                                       ? Length() - 1
                                       : std::max(0, std::min(position, Length())));
    XmlNode& container = NodeAt({});
    std::vector<XmlNode> out;
    size_t replaced = 0; // container children the result takes the place of
    size_t where = container.children.size();
    if (!at.end && WordIsParagraph(container.children[at.block.child])) {
        const XmlNode& paragraph = container.children[at.block.child];
        XmlNode current, tail;
        WordSplitInline(paragraph, at.offset, current, tail);
        // Tells whether "current" holds anything that needs a paragraph of its own once a table
        // follows. At offset 0 it does not, so no empty paragraph is written before the table.
        bool holdsText = at.offset > 0;
        for (size_t i = 0; i < clip.blocks.size(); ++i) {
            const XmlNode& block = clip.blocks[i];
            const bool open = clip.lastOpen && i + 1 == clip.blocks.size();
            if (WordIsParagraph(block)) {
                XmlNode copy = block;
                // Pasted text continues the paragraph being built. Pasting "X\r" and an open "Y"
                // at 1 into "ab\r" first gives "aX", closed by the pasted mark; "Y" then stays
                // open and takes up the rest, "b". The result is "aX\rYb\r".
                WordAppendInlines(current, std::move(copy));
                holdsText = true;
                if (open)
                    continue;
                // A pasted paragraph mark brings its formatting.
                WordTakeProperties(current, block);
            } else if (holdsText) {
                // A table cannot continue a paragraph: the text before it keeps a paragraph.
                out.push_back(std::move(current));
                current = WordEmptyLike(paragraph);
                holdsText = false;
            }
            if (!WordIsParagraph(block)) {
                out.push_back(block);
                continue;
            }
            out.push_back(std::move(current));
            // The next piece starts with the target paragraph's own properties, so the text behind
            // the place keeps its formatting.
            current = WordEmptyLike(paragraph);
            holdsText = false;
        }
        // The text behind the place always comes last, under the original paragraph's mark.
        WordAppendInlines(current, std::move(tail));
        out.push_back(std::move(current));
        where = at.block.child;
        replaced = 1;
    } else {
        // Before a table or at the story's end: the clip's blocks go in whole, an open last
        // paragraph with a mark of its own.
        out = clip.blocks;
        // Without a block at the place, the content goes behind the last child that holds text and
        // not at the container's end, because the body's own sectPr has to stay last.
        if (!at.end)
            where = at.block.child;
        else if (!m_segments.empty())
            where = m_segments.back().path.front() + 1;
    }
    container.children.erase(container.children.begin() + std::ptrdiff_t(where),
                             container.children.begin() + std::ptrdiff_t(where + replaced));
    // The parent is empty, which means the container itself. In the example above one child is
    // replaced by two.
    m_edit = {{}, where, replaced, out.size(), true};
    container.children.insert(container.children.begin() + std::ptrdiff_t(where), std::make_move_iterator(out.begin()),
                              std::make_move_iterator(out.end()));
    m_changed = true;
}

// Splits the paragraph at the position, both halves keeping its properties. At offset 0 this gives
// an empty paragraph in front. Before a table, or in a story without blocks, a plain empty
// paragraph is inserted; inside a table, behind its start, LocateAround throws.
void WordStory::InsertParagraphMark(int32_t position)
{
    position = std::max(0, std::min(position, Length()));
    const Around at = LocateAround(position == Length() && position > 0 ? position - 1 : position);
    XmlNode& container = NodeAt({});
    size_t where = at.end ? container.children.size() : at.block.child;
    if (!at.end && WordIsParagraph(container.children[where])) {
        XmlNode head, tail;
        WordSplitInline(container.children[where], at.offset, head, tail);
        // The second half takes the paragraph's place and the first is inserted ahead of it, which
        // the edit records as one child replaced by two.
        container.children[where] = std::move(tail);
        container.children.insert(container.children.begin() + std::ptrdiff_t(where), std::move(head));
        m_edit = {{}, where, 1, 2, true};
    } else {
        container.children.insert(container.children.begin() + std::ptrdiff_t(where), WordNewParagraph(container));
        m_edit = {{}, where, 0, 1, true};
    }
    m_changed = true;
}

// ---- the document ------------------------------------------------------------------------

void WordDocument::Load()
{
    // The order matters from here on: the main part is parsed and indexed before the sections are
    // read, and the headers and footers follow once the sections name them.
    m_main = WordMainPart(m_package);
    PartState& main = m_parts[m_main];
    main.root = ParseXml(m_package.Part(m_main), m_main);
    for (size_t i = 0; i < main.root.children.size(); ++i)
        if (main.root.children[i].kind == XmlNode::Kind::Element && WordLocal(main.root.children[i].name) == "body")
            m_bodyPath = {i};
    if (m_bodyPath.empty())
        throw PackageError(L"The document has no body.");
    // As the first part indexed, the main part makes the body story number 0.
    IndexPart(m_main);

    // Sections end at a paragraph's section properties and at the body's own.
    const std::map<std::string, std::string> targets = m_package.Relationships(m_main);
    Section previous;
    auto addSection = [&](const XmlNode& properties) {
        // Starting from the previous section carries over the headers and footers this one does
        // not name, as Word does. The page is not inherited: it starts at one-inch margins on 8.5
        // by 11 inches, in the order top, bottom, left, right, width, height.
        Section section = previous;
        section.page = {72, 72, 72, 72, 612, 792};
        for (const XmlNode& c : properties.children) {
            const std::string local = c.kind == XmlNode::Kind::Element ? WordLocal(c.name) : std::string();
            // Twips: twenty to a point.
            auto twips = [&c](const char* key, double& points) {
                // The present value is the fallback, turned back into twips for the call: 1440
                // gives 72 points, and a missing attribute leaves the default.
                points = double(WordNumber(WordAttribute(c, key), int64_t(points * 20))) / 20.0;
            };
            if (local == "pgMar") {
                twips("top", section.page[0]);
                twips("bottom", section.page[1]);
                twips("left", section.page[2]);
                twips("right", section.page[3]);
            } else if (local == "pgSz") {
                twips("w", section.page[4]);
                twips("h", section.page[5]);
            }
            if (local != "headerReference" && local != "footerReference")
                continue;
            const std::string* type = WordAttribute(c, "type");
            const std::string* id = WordAttribute(c, "id");
            // An unknown type is mapped to the number of kinds, one past the last valid index, and
            // skipped just below.
            const size_t kind = !type || *type == "default" ? kPrimary
                                : *type == "first"          ? kFirstPage
                                : *type == "even"           ? kEvenPages
                                                            : kHeaderFooterKinds;
            if (kind == kHeaderFooterKinds || !id)
                continue;
            // A reference to a missing relationship or part is passed over, so the section keeps
            // what it inherited.
            const auto target = targets.find(*id);
            if (target == targets.end() || !m_package.Has(target->second))
                continue;
            (local == "headerReference" ? section.header : section.footer)[kind] = target->second;
        }
        m_sections.push_back(section);
        previous = section;
    };
    const XmlNode& body = main.root.children[m_bodyPath[0]];
    // Only the body's direct children are looked at. The body's own sectPr comes last among them
    // and so closes the last section.
    for (const XmlNode& c : body.children) {
        if (c.kind != XmlNode::Kind::Element)
            continue;
        const std::string local = WordLocal(c.name);
        const XmlNode* properties = nullptr;
        if (local == "sectPr")
            properties = &c;
        else if (local == "p")
            for (const XmlNode& pc : c.children)
                if (pc.kind == XmlNode::Kind::Element && WordLocal(pc.name) == "pPr")
                    for (const XmlNode& ppc : pc.children)
                        if (ppc.kind == XmlNode::Kind::Element && WordLocal(ppc.name) == "sectPr")
                            properties = &ppc;
        if (properties)
            addSection(*properties);
    }
    // PageSetup reads the first section without asking, so there has to be at least one.
    if (m_sections.empty()) {
        m_sections.emplace_back();
        m_sections.back().page = {72, 72, 72, 72, 612, 792};
    }
    for (const Section& s : m_sections)
        for (size_t kind = 0; kind < kHeaderFooterKinds; ++kind) {
            LoadHeaderFooter(s.header[kind]);
            LoadHeaderFooter(s.footer[kind]);
        }
}

// Sections often share a part, by naming it twice or by inheriting it. It is parsed once; parsing
// it again would replace a tree that stories already point into.
void WordDocument::LoadHeaderFooter(const std::string& part)
{
    if (part.empty() || m_parts.count(part))
        return;
    PartState& state = m_parts[part];
    state.root = ParseXml(m_package.Part(part), part);
    IndexPart(part);
}

// Reads a part's shapes and stories again from its tree, after loading and after edits that cannot
// be followed more cheaply. Container 0 is the part's own story, the body or the root of a header
// or footer, and one more follows for each shape with a text box, in document order.
void WordDocument::IndexPart(const std::string& part)
{
    PartState& state = m_parts.at(part);
    std::vector<std::vector<size_t>> containers;
    containers.push_back(part == m_main ? m_bodyPath : std::vector<size_t>{});
    std::vector<size_t> path;
    std::vector<std::vector<size_t>> anchors;
    WordCollectAnchors(state.root, path, anchors);
    state.shapeStory.assign(anchors.size(), kNoStory);
    std::vector<size_t> boxOfShape(anchors.size(), kNoStory);
    for (size_t i = 0; i < anchors.size(); ++i) {
        const XmlNode* anchor = &state.root;
        for (size_t k : anchors[i])
            anchor = &anchor->children[k];
        std::vector<size_t> box;
        // The search passes over fallbacks, so it is the text box of the compatibility choice that
        // gets the story.
        if (WordFindBelow(*anchor, "txbxContent", box)) {
            std::vector<size_t> full = anchors[i];
            full.insert(full.end(), box.begin(), box.end());
            boxOfShape[i] = containers.size();
            containers.push_back(std::move(full));
        }
    }
    state.anchors = std::move(anchors);
    for (size_t i = 0; i < containers.size(); ++i) {
        // Story slots are reused in order, container i taking slot i, so the numbers callers hold
        // keep naming a story. A number stands for a place in this order and not for one
        // particular text box.
        if (i < state.stories.size()) {
            m_stories[state.stories[i]]->Reindex(&state.root, containers[i]);
        } else {
            state.stories.push_back(m_stories.size());
            m_stories.push_back(std::make_unique<WordStory>(&state.root, containers[i]));
            m_storyPart.push_back(part);
        }
    }
    // Text boxes an edit took out leave their stories empty and detached.
    for (size_t i = containers.size(); i < state.stories.size(); ++i)
        m_stories[state.stories[i]]->Reindex(nullptr, {});
    // Done last because the slots for new text boxes exist only now. boxOfShape counts containers
    // of this part, while shapeStory holds numbers valid in the whole document.
    for (size_t i = 0; i < boxOfShape.size(); ++i)
        if (boxOfShape[i] != kNoStory)
            state.shapeStory[i] = state.stories[boxOfShape[i]];
}

// Writes through ReplaceText where there is text to write into, which keeps the index exact
// without reading the part again. The other way adds markup and therefore ends with IndexPart.
void WordDocument::WriteText(size_t story, int32_t start, int32_t end, const std::u16string& text)
{
    WordStory& s = Story(story);
    if (start != end || s.HasTextRunAt(start) || text.empty()) {
        s.ReplaceText(start, end, text);
        return;
    }
    // No text to write into there (an empty paragraph, or only a tab or a picture beside the
    // place): the text goes in as a run of its own, formatted like the one there.
    const std::string w = WordPrefix(m_parts.at(StoryPart(story)).root.name);
    XmlNode run = XmlNode::Element(w + "r");
    XmlNode t = XmlNode::Element(w + "t");
    WordSetText(t, text);
    run.children.push_back(std::move(t));
    s.InsertRun(start, std::move(run), true);
    IndexPart(StoryPart(story));
}

// The conversion changes the tree alone. Once the part is read again, the new shape's number is
// found by comparing anchor paths.
WordShape WordDocument::ConvertInlineToShape(size_t story, int32_t position)
{
    const std::vector<size_t> path = Story(story).ConvertInline(position);
    const std::string& part = StoryPart(story);
    IndexPart(part);
    const PartState& state = m_parts.at(part);
    for (size_t k = 0; k < state.anchors.size(); ++k)
        if (state.anchors[k] == path)
            return {part, k, state.shapeStory[k]};
    throw PackageError(L"The picture could not be made a shape.");
}

// Removes the shape and returns the position it stood at, or 0 when that cannot be told.
int32_t WordDocument::DeleteShape(const WordShape& shape)
{
    const PartState& state = m_parts.at(shape.part);
    if (shape.ordinal >= state.anchors.size() || state.stories.empty())
        throw PackageError(L"The shape is no longer in the document.");
    WordStory& story = Story(state.stories.front());
    // Has to be asked before the removal. The story's anchors and the part's match by number only
    // while their counts are equal.
    const int32_t at = story.AnchorCount() == state.anchors.size() ? story.AnchorPosition(shape.ordinal) : -1;
    story.RemoveDrawingOf(state.anchors[shape.ordinal]);
    IndexPart(shape.part);
    return std::max(0, at);
}

void WordDocument::Reindexed(size_t story)
{
    const std::string& part = StoryPart(story);
    PartState& state = m_parts.at(part);
    WordStory& edited = Story(story);
    const WordStory::Edit edit = edited.TakeEdit();
    // Reports repeat blocks and rows thousands of times: reading the whole part again after
    // each would make them quadratic. Only edits of a part's own story whose replaced markup
    // holds no shape are followed; shapes bring text boxes and their stories along.
    if (!edit.known || state.stories.empty() || state.stories.front() != story ||
        edited.AnchorCount() != state.anchors.size()) {
        IndexPart(part);
        return;
    }
    // Anchor paths start at the part's root while the edit's parent counts from the story's
    // container, so the two are joined before comparing.
    std::vector<size_t> parent = edited.Container();
    parent.insert(parent.end(), edit.parent.begin(), edit.parent.end());
    const size_t depth = parent.size();
    // Anchors lie in document order: those before the edit come first.
    size_t before = 0;
    std::vector<size_t> after; // anchors in the edited element after the replaced children
    for (size_t i = 0; i < state.anchors.size(); ++i) {
        const std::vector<size_t>& a = state.anchors[i];
        // Such a path is too short to have a step at the edited level, which the comparisons below
        // read.
        if (a.size() <= depth) {
            IndexPart(part);
            return;
        }
        // An anchor in another branch lies before or behind the edit by the first step that
        // differs. Its path does not run through the edited element and stays as it is.
        const auto mismatch = std::mismatch(parent.begin(), parent.end(), a.begin());
        if (mismatch.first != parent.end()) {
            if (*mismatch.second < *mismatch.first)
                ++before;
            continue;
        }
        if (a[depth] < edit.first) {
            ++before;
        } else if (a[depth] < edit.first + edit.removed) {
            // A shape among the replaced children goes with its story, which only a full reading
            // sorts out.
            IndexPart(part);
            return;
        } else {
            after.push_back(i);
        }
    }
    if (!edited.Respan(edit, before)) {
        IndexPart(part);
        return;
    }
    const std::ptrdiff_t delta = std::ptrdiff_t(edit.added) - std::ptrdiff_t(edit.removed);
    for (size_t i : after) {
        state.anchors[i][depth] += size_t(delta);
        // A text box's segments count from its container, so moving that container's path is
        // enough and its text need not be read again.
        if (state.shapeStory[i] != kNoStory)
            Story(state.shapeStory[i]).ShiftContainer(depth, delta);
    }
}

// Delete records no edit, so this always ends in a full reading of the part.
void WordDocument::DeleteSpan(size_t story, int32_t start, int32_t end)
{
    Story(story).Delete(start, end);
    Reindexed(story);
}

namespace {

// Compared with its prefix as written. AddPicture and FillShapeWithPicture write the attribute
// under this very name, so their pictures are found by it.
constexpr const char* kPictureEmbed = "r:embed";

// Visits the whole subtree, fallbacks included. The function gets the value itself and not a copy,
// which lets PasteClip rewrite the ids in place.
template <class F>
void ForEachEmbed(XmlNode& node, F f)
{
    for (auto& [key, value] : node.attributes)
        if (key == kPictureEmbed)
            f(value);
    for (XmlNode& child : node.children)
        ForEachEmbed(child, f);
}

} // namespace

// A picture's relationship id means something only in the part it came from, so the clip takes
// each picture's bytes, type and file name along under that id. Each id is taken once, and one
// without a part behind it is left out.
WordClip WordDocument::CopySpan(size_t story, int32_t start, int32_t end) const
{
    WordClip clip = Story(story).Copy(start, end);
    const std::map<std::string, std::string> targets = m_package.Relationships(StoryPart(story));
    for (XmlNode& block : clip.blocks)
        ForEachEmbed(block, [&](const std::string& id) {
            const auto target = targets.find(id);
            if (target == targets.end() || !m_package.Has(target->second) || clip.media.count(id))
                return;
            const size_t slash = target->second.rfind('/');
            clip.media[id] = {slash == std::string::npos ? target->second : target->second.substr(slash + 1),
                              m_package.ContentType(target->second), m_package.Part(target->second)};
        });
    return clip;
}

// Relates the clip's pictures to the receiving part before pasting, since the pasted markup must
// name ids that are valid there.
void WordDocument::PasteClip(size_t story, int32_t position, const WordClip& clip)
{
    const std::string& part = StoryPart(story);
    if (clip.media.empty()) {
        Story(story).Paste(position, clip);
        Reindexed(story);
        return;
    }
    // A picture this part already relates under the same id with the same bytes is kept;
    // any other is embedded beside the part under a fresh id.
    const std::map<std::string, std::string> targets = m_package.Relationships(part);
    const size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    std::map<std::string, std::string> ids;
    for (const auto& [id, media] : clip.media) {
        const auto same = targets.find(id);
        if (same != targets.end() && m_package.Has(same->second) && m_package.Part(same->second) == media.bytes) {
            ids[id] = id;
            continue;
        }
        const size_t dot = media.name.rfind('.');
        const std::string extension = dot == std::string::npos ? std::string() : media.name.substr(dot);
        std::string target;
        // Takes the first free number beside the part: with image1 and image2 of this extension
        // present, the new one is image3.
        for (size_t n = 1;; ++n) {
            target = "media/image" + std::to_string(n) + extension;
            if (!m_package.Has(folder + target))
                break;
        }
        m_package.SetPart(folder + target, media.bytes);
        if (!media.contentType.empty() && !extension.empty())
            m_package.SetContentTypeDefault(extension.substr(1), media.contentType);
        ids[id] = m_package.AddRelationship(
            part, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", target);
    }
    WordClip remapped = clip;
    // Works on a copy, so the clip can be pasted again elsewhere. Each id is looked up once in the
    // finished map: with rId4 going to rId9 and rId9 to rId12, replacing one pair after the other
    // would turn rId4 into rId12.
    for (XmlNode& block : remapped.blocks)
        ForEachEmbed(block, [&](std::string& id) {
            const auto found = ids.find(id);
            if (found != ids.end())
                id = found->second;
        });
    Story(story).Paste(position, remapped);
    Reindexed(story);
}

void WordDocument::InsertParagraphMark(size_t story, int32_t position)
{
    Story(story).InsertParagraphMark(position);
    Reindexed(story);
}

std::vector<WordShape> WordDocument::ShapesWithin(size_t story, int32_t start, int32_t end) const
{
    std::vector<WordShape> out;
    const std::string& part = StoryPart(story);
    const PartState& state = m_parts.at(part);
    // Only a part's own story holds its shapes' anchors; text boxes hold none of them.
    if (state.stories.empty() || state.stories.front() != story)
        return out;
    // Shapes in markup the story leaves out (deleted text) would put the two counts out of step.
    if (Story(story).AnchorCount() != state.anchors.size())
        return out;
    for (size_t k : Story(story).AnchorsWithin(start, end))
        if (k < state.anchors.size())
            out.push_back({part, k, state.shapeStory[k]});
    return out;
}

std::vector<WordShape> WordDocument::Shapes(const std::string& part) const
{
    std::vector<WordShape> out;
    const auto found = m_parts.find(part);
    if (found == m_parts.end())
        return out;
    for (size_t i = 0; i < found->second.anchors.size(); ++i)
        out.push_back({part, i, found->second.shapeStory[i]});
    return out;
}

// A shape is named by its part and its number among the part's anchors. The number is out of date
// once shapes before it come or go. Null is returned for an unknown part or a number past the last
// shape.
const XmlNode* WordDocument::ShapeNode(const WordShape& shape) const
{
    const auto found = m_parts.find(shape.part);
    if (found == m_parts.end() || shape.ordinal >= found->second.anchors.size())
        return nullptr;
    const XmlNode* node = &found->second.root;
    for (size_t k : found->second.anchors[shape.ordinal])
        node = &node->children[k];
    return node;
}

// Looks in the first docPr below the anchor, where a shape's name and description are kept. Null
// means that the shape, that element or the attribute is missing, and the readers below turn it
// into an empty string.
const std::string* WordDocument::ShapeProperty(const WordShape& shape, const char* key) const
{
    const XmlNode* anchor = ShapeNode(shape);
    std::vector<size_t> path;
    if (!anchor || !WordFindBelow(*anchor, "docPr", path))
        return nullptr;
    const XmlNode* node = anchor;
    for (size_t k : path)
        node = &node->children[k];
    return WordAttribute(*node, key);
}

// Where reading gives null, writing throws, so that a value is not lost silently. An attribute
// changes no path or position, and no indexing is needed.
void WordDocument::SetShapeProperty(const WordShape& shape, const char* key, const std::string& value)
{
    XmlNode* anchor = ShapeNode(shape);
    std::vector<size_t> path;
    if (!anchor || !WordFindBelow(*anchor, "docPr", path))
        throw PackageError(L"The shape has no properties to hold a name or a description.");
    XmlNode* node = anchor;
    for (size_t k : path)
        node = &node->children[k];
    node->SetAttribute(key, value);
}

std::string WordDocument::ShapeName(const WordShape& shape) const
{
    const std::string* name = ShapeProperty(shape, "name");
    return name ? *name : std::string();
}

void WordDocument::SetShapeName(const WordShape& shape, const std::string& name)
{
    SetShapeProperty(shape, "name", name);
}

std::string WordDocument::ShapeDescription(const WordShape& shape) const
{
    const std::string* text = ShapeProperty(shape, "descr");
    return text ? *text : std::string();
}

void WordDocument::SetShapeDescription(const WordShape& shape, const std::string& text)
{
    SetShapeProperty(shape, "descr", text);
}

// The extent is in EMU, 12700 to a point, so 1270000 gives 100 points. A missing shape or extent
// gives zero for both.
std::pair<double, double> WordDocument::ShapeSize(const WordShape& shape) const
{
    const XmlNode* anchor = ShapeNode(shape);
    const XmlNode* extent = nullptr;
    if (anchor)
        for (const XmlNode& c : anchor->children)
            if (c.kind == XmlNode::Kind::Element && WordLocal(c.name) == "extent")
                extent = &c;
    if (!extent)
        return {0.0, 0.0};
    return {double(WordNumber(WordAttribute(*extent, "cx"), 0)) / 12700.0,
            double(WordNumber(WordAttribute(*extent, "cy"), 0)) / 12700.0};
}

std::vector<double> WordDocument::ShapeMargins(const WordShape& shape) const
{
    // Word's insets when the text box names none: 0.1 inch left and right, 0.05 inch above and below.
    std::vector<double> emu{91440, 45720, 91440, 45720};
    const XmlNode* anchor = ShapeNode(shape);
    std::vector<size_t> path;
    if (anchor && WordFindBelow(*anchor, "bodyPr", path)) {
        const XmlNode* node = anchor;
        for (size_t k : path)
            node = &node->children[k];
        const char* keys[] = {"lIns", "tIns", "rIns", "bIns"};
        // The order is left, top, right, bottom. Each inset left out keeps its default, so a text
        // box naming only lIns still gets 3.6, 7.2 and 3.6 points for the rest.
        for (size_t i = 0; i < 4; ++i)
            emu[i] = double(WordNumber(WordAttribute(*node, keys[i]), int64_t(emu[i])));
    }
    for (double& v : emu)
        v /= 12700.0;
    return emu;
}

// Describes the first section only, in points and in the order Load fills: top, bottom, left,
// right, width, height. Load sees to it that there is one.
std::vector<double> WordDocument::PageSetup() const
{
    return m_sections.front().page;
}

// The front story is the part's own and its text boxes follow, so this gives the header's or
// footer's running text, or kNoStory when the section has none.
size_t WordDocument::HeaderFooterStory(size_t section, bool footer, size_t kind) const
{
    const std::string& part = HeaderFooterPart(section, footer, kind);
    if (part.empty())
        return kNoStory;
    return m_parts.at(part).stories.front();
}

// A section number out of range throws std::out_of_range from at(), not a PackageError; a wrong
// kind is reported as a PackageError.
const std::string& WordDocument::HeaderFooterPart(size_t section, bool footer, size_t kind) const
{
    const Section& s = m_sections.at(section);
    if (kind >= kHeaderFooterKinds)
        throw PackageError(L"There is no such kind of header or footer.");
    return footer ? s.footer[kind] : s.header[kind];
}

// Reads the file whole and works out the size it is to have on the page. Nothing in the document
// is touched, so a missing or unfit file leaves it as it was.
WordDocument::Picture WordDocument::ReadPicture(const std::wstring& file)
{
    std::ifstream in(std::filesystem::path(hvn::win::WideToUtf8(FileSystemPath(file))), std::ios::binary);
    if (!in)
        throw PackageError(L"The picture file " + file + L" cannot be read.");
    Picture picture;
    picture.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        throw PackageError(L"The picture file " + file + L" cannot be read.");
    WordJpegInfo info;
    if (!WordReadJpeg(picture.bytes, info))
        throw PackageError(L"The picture file " + file + L" is no JPEG picture.");
    // Without a density 96 dots per inch are assumed. There are 914400 EMU to an inch: 1200 pixels
    // at 300 dots per inch are 4 inches, thus 3657600 EMU or 288 points.
    const double dpiX = info.dpiX > 0 ? info.dpiX : 96.0, dpiY = info.dpiY > 0 ? info.dpiY : 96.0;
    picture.cx = std::llround(double(info.width) * 914400.0 / dpiX);
    picture.cy = std::llround(double(info.height) * 914400.0 / dpiY);
    return picture;
}

// Stores the bytes under the first free name beside the part and returns the new relationship's
// id. For word/document.xml the target becomes "media/image1.jpeg", relative as the relationship
// needs it, and the part "word/media/image1.jpeg", as the package names it.
std::string WordDocument::EmbedPicture(const std::string& part, Picture& picture)
{
    const size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    for (size_t n = 1;; ++n) {
        picture.target = "media/image" + std::to_string(n) + ".jpeg";
        if (!m_package.Has(folder + picture.target))
            break;
    }
    picture.part = folder + picture.target;
    m_package.SetPart(picture.part, picture.bytes);
    m_package.SetContentTypeDefault("jpeg", "image/jpeg");
    return m_package.AddRelationship(part, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                                     picture.target);
}

// Takes back the part and the relationship that EmbedPicture added. The default type for the jpeg
// extension stays.
void WordDocument::ForgetPicture(const std::string& part, const Picture& picture)
{
    m_package.RemoveRelationshipsTo(part, picture.part);
    m_package.RemovePart(picture.part);
}

// Embeds the picture first, because the run's markup has to name the relationship id, then inserts
// the run and reads the part again. Returns the width and height in points.
std::pair<double, double> WordDocument::AddPicture(size_t story, int32_t position, const std::wstring& file)
{
    Picture picture = ReadPicture(file);
    const int64_t cx = picture.cx, cy = picture.cy;
    const std::string& part = StoryPart(story);
    // Looks through all loaded parts, so the new id differs from those in headers and footers too.
    // The counter is kept in the document and does not fall when a drawing is removed.
    for (const auto& [name, state] : m_parts)
        m_nextDrawingId = std::max(m_nextDrawingId, WordMaxDrawingId(state.root) + 1);
    const uint32_t drawingId = m_nextDrawingId++;
    const std::string id = EmbedPicture(part, picture);
    const std::string& target = picture.target;
    // The run uses the prefix the part gives WordprocessingML; the drawing's own namespaces are
    // declared where they are used, so the part's root stays as written.
    const std::string& rootName = m_parts.at(part).root.name;
    const std::string w = WordPrefix(rootName);
    const std::string size = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
    XmlNode run = ParseXml(
        "<" + w + "r><" + w +
            "drawing>"
            "<wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
            "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " +
            size +
            "/>"
            "<wp:docPr id=\"" +
            std::to_string(drawingId) + "\" name=\"Picture " + std::to_string(drawingId) +
            "\"/>"
            "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
            "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"" +
            EscapeXml(target.substr(6), true) +
            "\"/><pic:cNvPicPr/></pic:nvPicPr>"
            "<pic:blipFill><a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "r:embed=\"" +
            id +
            "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
            "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " +
            size +
            "/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
            "</wp:inline></" +
            w + "drawing></" + w + "r>",
        part);
    // If there is no place for the run, the picture just embedded is removed again, so that the
    // package does not keep a part nothing refers to.
    try {
        Story(story).InsertRun(position, std::move(run));
    } catch (const PackageError&) {
        ForgetPicture(part, picture);
        throw;
    }
    IndexPart(part);
    return {double(cx) / 12700.0, double(cy) / 12700.0};
}

// Replaces the fill in the shape's spPr and leaves its size alone. The result is the picture's own
// size in points, not the shape's. File and shape are both checked before anything is embedded.
std::pair<double, double> WordDocument::FillShapeWithPicture(const WordShape& shape, const std::wstring& file)
{
    Picture picture = ReadPicture(file);
    XmlNode* anchor = ShapeNode(shape);
    std::vector<size_t> path;
    if (!anchor || !WordFindBelow(*anchor, "spPr", path))
        throw PackageError(L"The shape has no outline to fill with a picture.");
    const std::string id = EmbedPicture(shape.part, picture);
    XmlNode* properties = anchor;
    for (size_t k : path)
        properties = &properties->children[k];
    // The picture takes the place of the shape's fill, after its geometry as the schema orders it.
    std::vector<XmlNode> kept;
    size_t at = 0;
    for (XmlNode& c : properties->children) {
        const std::string local = c.kind == XmlNode::Kind::Element ? WordLocal(c.name) : std::string();
        if (local == "noFill" || local == "solidFill" || local == "gradFill" || local == "blipFill" ||
            local == "pattFill" || local == "grpFill")
            continue;
        kept.push_back(std::move(c));
        // Remembers the place behind the last geometry element kept. From xfrm, prstGeom,
        // solidFill and ln the fill is dropped, and the picture goes in at 2, between prstGeom and
        // ln; without any geometry it goes first.
        if (local == "xfrm" || local == "custGeom" || local == "prstGeom")
            at = kept.size();
    }
    kept.insert(kept.begin() + std::ptrdiff_t(at),
                ParseXml("<a:blipFill xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                         "<a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                         "r:embed=\"" +
                             id + "\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>",
                         shape.part));
    properties->children = std::move(kept);
    return {double(picture.cx) / 12700.0, double(picture.cy) / 12700.0};
}

// Out-of-range ends are clamped and not refused, and an end before the start gives an empty
// string.
std::u16string WordStory::TextBetween(int32_t start, int32_t end) const
{
    start = std::max(0, std::min(start, Length()));
    end = std::max(start, std::min(end, Length()));
    std::u16string out;
    out.reserve(size_t(end - start));
    for (int32_t i = start; i < end; ++i)
        out += At(i);
    return out;
}

// The text is kept in two parts around a gap, the second one reversed: "abcd" with the gap at 1 is
// "a" and "dcb". Moving the gap then only takes from one end and adds to the other, and edits
// close to each other cost little. It stops at the end of the text if the position lies beyond.
void WordStory::MoveGap(int32_t position)
{
    while (int32_t(m_before.size()) < position && !m_after.empty()) {
        m_before += m_after.back();
        m_after.pop_back();
    }
    while (int32_t(m_before.size()) > position) {
        m_after += m_before.back();
        m_before.pop_back();
    }
}

// After a text edit the segments from m_shiftFrom on really start at start + m_shift. This works
// the shift into those below upTo, so a write near the last one does not touch the whole list.
void WordStory::SettleShift(size_t upTo)
{
    upTo = std::min(upTo, m_segments.size());
    // Without a pending shift the stored starts are all exact, and the border may simply move on.
    if (m_shift == 0 || upTo <= m_shiftFrom) {
        if (m_shift == 0)
            m_shiftFrom = std::max(m_shiftFrom, upTo);
        return;
    }
    for (size_t i = m_shiftFrom; i < upTo; ++i)
        m_segments[i].start += m_shift;
    m_shiftFrom = upTo;
    // With no segment left waiting, the shift has done its work; kept, it would be added to a
    // later one.
    if (m_shiftFrom >= m_segments.size())
        m_shift = 0;
}

// Puts text over a span that may cross several runs: the first segment touched takes all the new
// text and its formatting, and the others lose what the span covers. With runs "Hello " and
// "World", replacing 4 to 8 by "X" gives "HellX" and "rld". The index is kept up to date here, so
// no reading of the part is needed.
void WordStory::ReplaceText(int32_t start, int32_t end, const std::u16string& text)
{
    const int32_t size = Length();
    start = std::max(0, std::min(start, size));
    end = std::max(start, std::min(end, size));
    // Checked before anything is written, so a refused call leaves the markup unchanged.
    for (int32_t i = start; i < end; ++i)
        if (At(i) == u'\r')
            throw PackageError(L"Text can only be put over a span within one paragraph.");
    const int32_t added = int32_t(text.size());
    const int32_t delta = added - (end - start);
    // An insertion touches a segment at either edge, while a replacement needs a real overlap;
    // otherwise it would also rewrite neighbours that only border on the span.
    auto touches = [&](int32_t ss, int32_t se) {
        return start == end ? (ss <= start && start <= se) : (ss < end && se > start);
    };
    const size_t lo = FirstSegmentReaching(start);
    size_t first = m_segments.size(), last = 0;
    for (size_t k = lo; k < m_segments.size(); ++k) {
        const int32_t ss = SegmentStart(k);
        if (ss > end || (ss == end && start != end))
            break;
        Segment& seg = m_segments[k];
        // An insertion goes into the text beside a one-unit mark-up, never in place of it.
        if (seg.mark || !touches(ss, ss + seg.length) || (seg.unit && start == end))
            continue;
        XmlNode& t = NodeAt(seg.path);
        std::u16string old;
        if (seg.unit) {
            // Written over, the tab, break or picture becomes an empty text in its place, so the
            // paths of the markup after it stay as they are.
            t = XmlNode::Element(WordPrefix(t.name) + "t");
            // The unit counts one position, so one placeholder character lets the cut below treat
            // it like text. Being covered by the span, it is cut out entirely.
            old.assign(1, u' ');
            seg.unit = false;
            // The picture's markup is gone, so its entry would lead ConvertInline to a path that
            // no longer exists.
            m_inlines.erase(std::remove_if(m_inlines.begin(), m_inlines.end(),
                                           [k](const auto& inlineAt) { return inlineAt.first == k; }),
                            m_inlines.end());
        } else {
            old = hvn::win::WideToUtf16(hvn::win::Utf8ToWide(t.InnerText()));
        }
        // The span's part within this segment, counted from the segment's start. In the example
        // above it is 4 to 6 in the first run and 0 to 2 in the second.
        const size_t from = size_t(std::max(start, ss) - ss);
        const size_t to = size_t(std::min(end, ss + seg.length) - ss);
        std::u16string next = old.substr(0, from);
        if (first == m_segments.size()) {
            next += text;
            first = k;
        }
        next += old.substr(to);
        t.children.assign(1, XmlNode::TextNode(hvn::win::WideToUtf8(hvn::win::Utf16ToWide(next))));
        t.SetAttribute("xml:space", "preserve");
        last = k;
        // An insertion goes into one segment only. Between two runs that is the earlier one, since
        // both touch the place.
        if (start == end)
            break;
    }
    // Reached only when no segment took the text, so the markup is still as it was.
    if (first == m_segments.size())
        throw PackageError(L"There is no text run at the place to write into.");
    // Exact starts up to the last segment written; it and those before it change here, the
    // ones after it move by the change in length, lazily.
    if (last + 1 < m_shiftFrom && m_shift != 0)
        SettleShift(m_segments.size());
    else
        SettleShift(last + 1);
    for (size_t k = first; k <= last; ++k) {
        Segment& seg = m_segments[k];
        const int32_t ss = seg.start, se = ss + seg.length;
        if (!seg.mark && touches(ss, se)) {
            // Takes off the overlap with the span, and the first segment gains the new text. In
            // the example the lengths go from 6 to 6 - 2 + 1 = 5 and from 5 to 3.
            seg.length -= std::max(0, std::min(end, se) - std::max(start, ss));
            if (k == first)
                seg.length += added;
        }
        if (k != first) {
            // A segment starting within the span now begins right behind the new text: in the
            // example the second run moves from 6 to 4 + 1 = 5.
            if (ss >= end)
                seg.start = ss + delta;
            else if (ss > start)
                seg.start = start + added;
        }
    }
    m_changed = true;
    // With the gap behind the span, cutting m_before to the start drops the old text, and the new
    // text takes its place without moving what follows.
    MoveGap(end);
    m_before.resize(size_t(start));
    m_before += text;
    m_shiftFrom = last + 1;
    m_shift += delta;
}

// Finds the first match at or after "from" that ends by "limit". "?" stands for one character and
// "*" for any number, as few as will do: "a*c" in "abcbc" gives 0 to 3. No match crosses a
// paragraph mark. When nothing is found, start and end keep their values.
bool WordStory::Find(const std::u16string& pattern, int32_t from, int32_t limit, int32_t& start, int32_t& end) const
{
    const int32_t size = Length();
    limit = std::min(limit, size);
    // Lazy matching from one start; returns the end or -1.
    struct Matcher {
        const WordStory& doc;
        const std::u16string& pattern;
        int32_t limit;
        int32_t Match(size_t p, int32_t t) const
        {
            while (p < pattern.size()) {
                const char16_t pc = pattern[p];
                if (pc == u'*') {
                    // The rest of the pattern is tried at each place in turn, the nearest first,
                    // which makes the star take as little as possible. The mark itself is tried as
                    // an end but not stepped over.
                    for (int32_t k = t; k <= limit; ++k) {
                        const int32_t e = Match(p + 1, k);
                        if (e >= 0)
                            return e;
                        if (k < limit && doc.At(k) == u'\r')
                            break;
                    }
                    return -1;
                }
                if (t >= limit || doc.At(t) == u'\r' || (pc != u'?' && pc != doc.At(t)))
                    return -1;
                ++p;
                ++t;
            }
            return t;
        }
    } matcher{*this, pattern, limit};
    for (int32_t s = std::max(0, from); s < limit; ++s) {
        // A literal first character is compared directly, which spares calling the matcher at most
        // places.
        if (!pattern.empty() && pattern[0] != u'*' && pattern[0] != u'?' && At(s) != pattern[0])
            continue;
        const int32_t e = matcher.Match(0, s);
        // Empty matches do not count. A lone "*" matches nothing at its shortest, so it is not
        // found, and neither is an empty pattern.
        if (e > s) {
            start = s;
            end = e;
            return true;
        }
    }
    return false;
}

void WordDocument::SaveAs(const std::wstring& path, int32_t format)
{
    if (path.empty())
        throw PackageError(L"The document cannot be saved without a file name.");
    if (format != 12 && format != 16)
        throw PackageError(L"The file format " + std::to_wstring(format) + L" is not one the document can be saved in.");
    // All changes for saving are made to a copy of the package, so the open document keeps its
    // parts and can be edited and saved again.
    OoxmlPackage out = m_package;
    out.SetContentTypeOverride(m_main, kWordDocumentType);
    // The names are collected first, since removing a part while going through the map would
    // invalidate the iterator in use. With each part go its type override and the main part's
    // relationships to it, which would otherwise name something that is not there.
    std::vector<std::string> dropped;
    for (const auto& [name, bytes] : out.Parts())
        if (WordEndsWith(name, "vbaProject.bin") || WordEndsWith(name, "vbaData.xml") ||
            WordEndsWith(name, "vbaProject.bin.rels"))
            dropped.push_back(name);
    for (const std::string& name : dropped) {
        out.RemovePart(name);
        out.RemoveContentTypeOverride(name);
        out.RemoveRelationshipsTo(m_main, name);
    }
    for (const auto& [name, state] : m_parts) {
        // A text box written in a compatibility choice makes its fallback copy stale: the
        // fallback goes (it is optional) rather than show the old text to older readers.
        std::vector<const std::vector<size_t>*> stale;
        // Starts at 1 because entry 0 is the part's own story and not a text box. Text boxes that
        // were not written keep their fallback.
        for (size_t i = 1; i < state.stories.size(); ++i)
            if (m_stories[state.stories[i]]->Changed())
                stale.push_back(&m_stories[state.stories[i]]->Container());
        if (stale.empty()) {
            out.SetPart(name, WriteXml(state.root));
            continue;
        }
        // The fallback is taken out of a copy, so the tree the stories point into stays as it was
        // indexed.
        XmlNode root = state.root;
        for (const std::vector<size_t>* container : stale) {
            XmlNode* node = &root;
            XmlNode* alternate = nullptr;
            // Keeps the innermost compatibility block on the way to the text box. A text box
            // outside such a block has no second copy, and nothing is removed for it.
            for (size_t k : *container) {
                node = &node->children[k];
                if (WordLocal(node->name) == "AlternateContent")
                    alternate = node;
            }
            if (alternate)
                alternate->children.erase(std::remove_if(alternate->children.begin(), alternate->children.end(),
                                                         [](const XmlNode& c) {
                                                             return c.kind == XmlNode::Kind::Element &&
                                                                    WordLocal(c.name) == "Fallback";
                                                         }),
                                          alternate->children.end());
        }
        out.SetPart(name, WriteXml(root));
    }
    out.Write(path);
    // Set only once the package has been written: if writing throws, the document keeps its former
    // path and read-only state.
    m_path = path;
    m_readOnly = false;
}

} // namespace reports::office
