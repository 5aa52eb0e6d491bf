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
    m_text.clear();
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
                    doc.m_segments.push_back({path, int32_t(doc.m_text.size()), int32_t(text.size())});
                    doc.m_text += text;
                } else {
                    Walk(c);
                    if (local == "p") {
                        doc.m_segments.push_back({{}, int32_t(doc.m_text.size()), 1});
                        doc.m_text += u'\r';
                    }
                }
                path.pop_back();
            }
        }
    } walker{*this, path};
    walker.Walk(NodeAt(m_bodyPath));
}

void WordDocument::ReplaceText(int32_t start, int32_t end, const std::u16string& text)
{
    const int32_t size = int32_t(m_text.size());
    start = std::max(0, std::min(start, size));
    end = std::max(start, std::min(end, size));
    if (m_text.find(u'\r', size_t(start)) < size_t(end))
        throw PackageError(L"Text can only be put over a span within one paragraph.");
    bool first = true;
    for (const Segment& s : m_segments) {
        if (s.path.empty())
            continue;
        const int32_t segEnd = s.start + s.length;
        const bool touches = start == end ? (s.start <= start && start <= segEnd) : (s.start < end && segEnd > start);
        if (!touches)
            continue;
        XmlNode& t = NodeAt(s.path);
        const std::u16string old = hvn::win::WideToUtf16(hvn::win::Utf8ToWide(t.InnerText()));
        const size_t from = size_t(std::max(start, s.start) - s.start);
        const size_t to = size_t(std::min(end, segEnd) - s.start);
        std::u16string next = old.substr(0, from);
        if (first)
            next += text;
        next += old.substr(to);
        t.children.assign(1, XmlNode::TextNode(hvn::win::WideToUtf8(hvn::win::Utf16ToWide(next))));
        t.SetAttribute("xml:space", "preserve");
        first = false;
        if (start == end)
            break;
    }
    if (first)
        throw PackageError(L"There is no text run at the place to write into.");
    Index();
}

bool WordDocument::Find(const std::u16string& pattern, int32_t from, int32_t limit, int32_t& start, int32_t& end) const
{
    const int32_t size = int32_t(m_text.size());
    limit = std::min(limit, size);
    // Lazy matching from one start; returns the end or -1.
    struct Matcher {
        const std::u16string& text;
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
                        if (k < limit && text[size_t(k)] == u'\r')
                            break;
                    }
                    return -1;
                }
                if (t >= limit || text[size_t(t)] == u'\r' || (pc != u'?' && pc != text[size_t(t)]))
                    return -1;
                ++p;
                ++t;
            }
            return t;
        }
    } matcher{m_text, pattern, limit};
    for (int32_t s = std::max(0, from); s < limit; ++s) {
        if (!pattern.empty() && pattern[0] != u'*' && pattern[0] != u'?' && m_text[size_t(s)] != pattern[0])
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
