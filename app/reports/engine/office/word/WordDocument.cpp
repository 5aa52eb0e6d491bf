#include "reports/engine/office/word/WordDocument.h"

#include <algorithm>
#include <cstring>

#include "platform/win/CodePage.h"

namespace reports::office {

namespace {

constexpr const char* kWordDocumentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

std::string WordLocal(const std::string& name)
{
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool WordEndsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string WordMainPart(const OoxmlPackage& package)
{
    if (!package.Has("_rels/.rels"))
        throw PackageError(L"The package has no relationships; it is no document.");
    const XmlNode rels = ParseXml(package.Part("_rels/.rels"), "_rels/.rels");
    for (const XmlNode& c : rels.children) {
        if (c.kind != XmlNode::Kind::Element || WordLocal(c.name) != "Relationship")
            continue;
        const std::string *type = c.Attribute("Type"), *target = c.Attribute("Target");
        if (type && target && WordEndsWith(*type, "/officeDocument"))
            return ResolvePartName("", *target);
    }
    throw PackageError(L"The package names no main part; it is no document.");
}

} // namespace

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
    p.SetPart("word/document.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
              "<w:body><w:p/></w:body></w:document>");
    doc->Load();
    return doc;
}

void WordDocument::Load()
{
    m_main = WordMainPart(m_package);
    m_root = ParseXml(m_package.Part(m_main), m_main);
    for (size_t i = 0; i < m_root.children.size(); ++i)
        if (m_root.children[i].kind == XmlNode::Kind::Element && WordLocal(m_root.children[i].name) == "body")
            m_bodyPath = {i};
    if (m_bodyPath.empty())
        throw PackageError(L"The document has no body.");
    Index();
}

XmlNode& WordDocument::NodeAt(const std::vector<size_t>& path)
{
    XmlNode* node = &m_root;
    for (size_t i : path)
        node = &node->children[i];
    return *node;
}

void WordDocument::Index()
{
    m_segments.clear();
    m_shiftFrom = 0;
    m_shift = 0;
    m_before.clear();
    m_after.clear();
    std::vector<size_t> path = m_bodyPath;
    // Text boxes, drawings and deleted text are not part of the body's story.
    struct Walker {
        WordDocument& doc;
        std::vector<size_t>& path;
        void Walk(XmlNode& node)
        {
            for (size_t i = 0; i < node.children.size(); ++i) {
                XmlNode& c = node.children[i];
                if (c.kind != XmlNode::Kind::Element)
                    continue;
                const std::string local = WordLocal(c.name);
                if (local == "drawing" || local == "pict" || local == "txbxContent" || local == "AlternateContent" ||
                    local == "del" || local == "sectPr" || local == "pPr" || local == "rPr")
                    continue;
                path.push_back(i);
                if (local == "t") {
                    const std::u16string text = hvn::win::WideToUtf16(hvn::win::Utf8ToWide(c.InnerText()));
                    doc.m_segments.push_back({path, int32_t(doc.m_before.size()), int32_t(text.size())});
                    doc.m_before += text;
                } else {
                    Walk(c);
                    if (local == "p") {
                        doc.m_segments.push_back({{}, int32_t(doc.m_before.size()), 1});
                        doc.m_before += u'\r';
                    }
                }
                path.pop_back();
            }
        }
    } walker{*this, path};
    walker.Walk(NodeAt(m_bodyPath));
}

std::u16string WordDocument::StoryText(int32_t start, int32_t end) const
{
    start = std::max(0, std::min(start, StoryLength()));
    end = std::max(start, std::min(end, StoryLength()));
    std::u16string out;
    out.reserve(size_t(end - start));
    for (int32_t i = start; i < end; ++i)
        out += At(i);
    return out;
}

void WordDocument::MoveGap(int32_t position)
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

void WordDocument::SettleShift(size_t upTo)
{
    upTo = std::min(upTo, m_segments.size());
    if (m_shift == 0 || upTo <= m_shiftFrom) {
        if (m_shift == 0)
            m_shiftFrom = std::max(m_shiftFrom, upTo);
        return;
    }
    for (size_t i = m_shiftFrom; i < upTo; ++i)
        m_segments[i].start += m_shift;
    m_shiftFrom = upTo;
    if (m_shiftFrom >= m_segments.size())
        m_shift = 0;
}

void WordDocument::ReplaceText(int32_t start, int32_t end, const std::u16string& text)
{
    const int32_t size = StoryLength();
    start = std::max(0, std::min(start, size));
    end = std::max(start, std::min(end, size));
    for (int32_t i = start; i < end; ++i)
        if (At(i) == u'\r')
            throw PackageError(L"Text can only be put over a span within one paragraph.");
    const int32_t added = int32_t(text.size());
    const int32_t delta = added - (end - start);
    auto touches = [&](int32_t ss, int32_t se) {
        return start == end ? (ss <= start && start <= se) : (ss < end && se > start);
    };
    // The first segment that ends at or after the start.
    size_t lo = 0, hi = m_segments.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (SegmentStart(mid) + m_segments[mid].length < start)
            lo = mid + 1;
        else
            hi = mid;
    }
    size_t first = m_segments.size(), last = 0;
    for (size_t k = lo; k < m_segments.size(); ++k) {
        const int32_t ss = SegmentStart(k);
        if (ss > end || (ss == end && start != end))
            break;
        const Segment& seg = m_segments[k];
        if (seg.path.empty() || !touches(ss, ss + seg.length))
            continue;
        XmlNode& t = NodeAt(seg.path);
        const std::u16string old = hvn::win::WideToUtf16(hvn::win::Utf8ToWide(t.InnerText()));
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
        if (start == end)
            break;
    }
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
        if (!seg.path.empty() && touches(ss, se)) {
            seg.length -= std::max(0, std::min(end, se) - std::max(start, ss));
            if (k == first)
                seg.length += added;
        }
        if (k != first) {
            if (ss >= end)
                seg.start = ss + delta;
            else if (ss > start)
                seg.start = start + added;
        }
    }
    MoveGap(end);
    m_before.resize(size_t(start));
    m_before += text;
    m_shiftFrom = last + 1;
    m_shift += delta;
}

bool WordDocument::Find(const std::u16string& pattern, int32_t from, int32_t limit, int32_t& start, int32_t& end) const
{
    const int32_t size = StoryLength();
    limit = std::min(limit, size);
    // Lazy matching from one start; returns the end or -1.
    struct Matcher {
        const WordDocument& doc;
        const std::u16string& pattern;
        int32_t limit;
        int32_t Match(size_t p, int32_t t) const
        {
            while (p < pattern.size()) {
                const char16_t pc = pattern[p];
                if (pc == u'*') {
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
        if (!pattern.empty() && pattern[0] != u'*' && pattern[0] != u'?' && At(s) != pattern[0])
            continue;
        const int32_t e = matcher.Match(0, s);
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
    OoxmlPackage out = m_package;
    out.SetContentTypeOverride(m_main, kWordDocumentType);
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
    out.SetPart(m_main, WriteXml(m_root));
    out.Write(path);
    m_path = path;
    m_readOnly = false;
}

} // namespace reports::office
