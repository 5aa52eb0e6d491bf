/*
 * Reads a zip package into memory as a map from part name to raw bytes, edits its content-type and
 * relationship parts, and writes the package back as a whole. A part becomes an XmlNode tree only
 * when ParseXml is asked for it: expat callbacks fill a PackageXmlBuilder, and WriteXml turns a
 * tree back into bytes. Each metadata edit is a full round trip (parse the part, change the tree,
 * SetPart), so no parsed copy is kept that could drift from the bytes. Nothing edited here reaches
 * the disk before Write. Zip, XML and file failures are reported as PackageError.
 */
#include "reports/engine/office/package/OoxmlPackage.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/win/CodePage.h"
#include "xmlpersist/zip/MZipArchive.h"

namespace reports::office {

namespace {

// Writing a tree and collecting its text recurse once per level, so this limit bounds the stack
// that a parsed part can use. The root counts as level one: level 512 is accepted, level 513
// refused.
constexpr int kPackageMaxDepth = 512;
constexpr const char* kPackageContentTypes = "[Content_Types].xml";

std::wstring PackageWide(const std::string& utf8)
{
    return hvn::win::Utf8ToWide(utf8);
}

// State shared by the expat callbacks during one ParseXml call. It borrows the parser, which
// ParseXml owns.
struct PackageXmlBuilder {
    XML_Parser parser = nullptr;
    // The chain of elements not yet closed, root first. The pointers go into `children` vectors,
    // which is sound because a parent gains a new child only after its previous child element was
    // closed and popped; a reallocation therefore moves no element that is still on this chain.
    std::vector<XmlNode*> open;
    XmlNode root;
    bool haveRoot = false;
    std::string refused;

    // Keeps the first reason, since expat may still make a few callbacks after it is told to stop.
    // XML_FALSE makes the stop final, so XML_Parse returns an error and ParseXml reports the
    // reason kept here.
    void Fail(const char* why)
    {
        if (refused.empty())
            refused = why;
        XML_StopParser(parser, XML_FALSE);
    }
    void Add(XmlNode node)
    {
        if (!open.empty())
            open.back()->children.push_back(std::move(node));
        // Markup outside the root element (comments, processing instructions) is dropped.
    }
};

void XMLCALL PackageXmlStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* b = static_cast<PackageXmlBuilder*>(data);
    if (int(b->open.size()) >= kPackageMaxDepth)
        return b->Fail("elements nested too deeply");
    XmlNode node = XmlNode::Element(name);
    // expat passes names and values alternately in one array that ends with a null name.
    for (const XML_Char** a = attributes; a && a[0]; a += 2)
        node.attributes.emplace_back(a[0], a[1]);
    if (b->open.empty()) {
        if (b->haveRoot)
            return b->Fail("more than one root element");
        b->root = std::move(node);
        b->haveRoot = true;
        b->open.push_back(&b->root);
        return;
    }
    XmlNode& parent = *b->open.back();
    parent.children.push_back(std::move(node));
    // The pointer is taken after the push_back, because growing the vector may move its elements.
    b->open.push_back(&parent.children.back());
}

void XMLCALL PackageXmlEnd(void* data, const XML_Char*)
{
    auto* b = static_cast<PackageXmlBuilder*>(data);
    // The chain can be shorter than the markup suggests once Fail has stopped the parser, as a
    // refused element was never pushed; hence the test before popping.
    if (!b->open.empty())
        b->open.pop_back();
}

// expat may deliver one run of text in several calls, for instance around line breaks and
// character references. Joining the pieces keeps the run one Text node. A CDATA section also
// arrives here and is later written as ordinary escaped text.
void XMLCALL PackageXmlText(void* data, const XML_Char* text, int length)
{
    auto* b = static_cast<PackageXmlBuilder*>(data);
    if (b->open.empty())
        return;
    std::vector<XmlNode>& children = b->open.back()->children;
    if (!children.empty() && children.back().kind == XmlNode::Kind::Text)
        children.back().text.append(text, size_t(length));
    else
        children.push_back(XmlNode::TextNode(std::string(text, size_t(length))));
}

// A comment becomes a Raw node holding its full markup, so it is written back unchanged. It also
// splits the text around it: "a", a comment and "b" give three nodes, while InnerText still reads
// "ab".
void XMLCALL PackageXmlComment(void* data, const XML_Char* text)
{
    auto* b = static_cast<PackageXmlBuilder*>(data);
    XmlNode raw;
    raw.kind = XmlNode::Kind::Raw;
    raw.text = std::string("<!--") + text + "-->";
    b->Add(std::move(raw));
}

void XMLCALL PackageXmlInstruction(void* data, const XML_Char* target, const XML_Char* content)
{
    auto* b = static_cast<PackageXmlBuilder*>(data);
    XmlNode raw;
    raw.kind = XmlNode::Kind::Raw;
    raw.text = std::string("<?") + target + (content && *content ? " " : "") + (content ? content : "") + "?>";
    b->Add(std::move(raw));
}

// Without a document type a part can declare no entities of its own, so only the predefined ones
// and character references are expanded and text cannot multiply while it is parsed.
void XMLCALL PackageXmlDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<PackageXmlBuilder*>(data)->Fail("document type declarations are not allowed in a package part");
}

void XMLCALL PackageXmlEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                              const XML_Char*, const XML_Char*, const XML_Char*)
{
    static_cast<PackageXmlBuilder*>(data)->Fail("entity declarations are not allowed in a package part");
}

// Appends the node's markup to `out`. Text and attribute values are escaped here, so the tree must
// hold them unescaped; Raw nodes go out as they are and must already be complete markup.
void PackageWriteNode(const XmlNode& node, std::string& out)
{
    switch (node.kind) {
    case XmlNode::Kind::Text:
        out += EscapeXml(node.text, false);
        return;
    case XmlNode::Kind::Raw:
        out += node.text;
        return;
    case XmlNode::Kind::Element:
        break;
    }
    out += '<';
    out += node.name;
    for (const auto& [key, value] : node.attributes) {
        out += ' ';
        out += key;
        out += "=\"";
        out += EscapeXml(value, true);
        out += '"';
    }
    // An element read as a start tag directly followed by its end tag has no children either, so
    // it comes back in this short form.
    if (node.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const XmlNode& child : node.children)
        PackageWriteNode(child, out);
    out += "</";
    out += node.name;
    out += '>';
}

// Gathers Text nodes at any depth in document order; Raw nodes add nothing, so comments and
// processing instructions stay out of the result.
void PackageCollectText(const XmlNode& node, std::string& out)
{
    if (node.kind == XmlNode::Kind::Text)
        out += node.text;
    for (const XmlNode& child : node.children)
        PackageCollectText(child, out);
}

// The folder keeps its trailing slash so that a name can be appended directly: "xl/workbook.xml"
// gives "xl/", and a part at the top level gives "".
std::string PackageFolderOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

} // namespace

// The message is held twice: as UTF-8 for what(), and in its wide form as given.
PackageError::PackageError(const std::wstring& message)
    : std::runtime_error(hvn::win::WideToUtf8(message)), m_message(message)
{
}

const std::string* XmlNode::Attribute(const std::string& key) const
{
    for (const auto& a : attributes)
        if (a.first == key)
            return &a.second;
    return nullptr;
}

// An existing attribute keeps its position, and a new one goes last, so a rewritten element
// differs only in what was changed.
void XmlNode::SetAttribute(const std::string& key, const std::string& value)
{
    for (auto& a : attributes)
        if (a.first == key) {
            a.second = value;
            return;
        }
    attributes.emplace_back(key, value);
}

void XmlNode::RemoveAttribute(const std::string& key)
{
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (it->first == key) {
            attributes.erase(it);
            return;
        }
}

// Looks at direct children only and returns the first match. Names are compared as written, prefix
// included, because the parser does not resolve namespaces. The pointer goes into `children`, so
// adding or removing siblings can invalidate it.
XmlNode* XmlNode::Child(const std::string& element)
{
    for (XmlNode& c : children)
        if (c.kind == Kind::Element && c.name == element)
            return &c;
    return nullptr;
}

// The cast only lets both overloads share one search, which does not modify the node.
const XmlNode* XmlNode::Child(const std::string& element) const
{
    return const_cast<XmlNode*>(this)->Child(element);
}

std::string XmlNode::InnerText() const
{
    std::string out;
    PackageCollectText(*this, out);
    return out;
}

XmlNode XmlNode::Element(std::string elementName)
{
    XmlNode n;
    n.kind = Kind::Element;
    n.name = std::move(elementName);
    return n;
}

XmlNode XmlNode::TextNode(std::string content)
{
    XmlNode n;
    n.kind = Kind::Text;
    n.text = std::move(content);
    return n;
}

std::string EscapeXml(const std::string& text, bool attribute)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\t':
        case '\n':
        case '\r':
            // A parser turns a literal tab or line break in an attribute value into a space.
            // Written as a character reference, such as "&#10;" for a line feed, it survives being
            // read again.
            if (attribute) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "&#%d;", int(c));
                out += buffer;
            } else {
                out += c;
            }
            break;
        default:
            // Control characters XML 1.0 cannot hold are left out.
            if (static_cast<unsigned char>(c) >= 0x20)
                out += c;
        }
    }
    return out;
}

XmlNode ParseXml(const std::string& bytes, const std::string& partName)
{
    PackageXmlBuilder b;
    // The encoding given here takes precedence over the one in the part's XML declaration. As the
    // parser is not namespace-aware, prefixed names and xmlns attributes reach the tree as
    // written. The unique_ptr frees the parser on the throwing paths too.
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser)
        throw PackageError(L"Out of memory reading the part " + PackageWide(partName) + L".");
    b.parser = parser.get();
    XML_SetUserData(b.parser, &b);
    XML_SetElementHandler(b.parser, PackageXmlStart, PackageXmlEnd);
    XML_SetCharacterDataHandler(b.parser, PackageXmlText);
    XML_SetCommentHandler(b.parser, PackageXmlComment);
    XML_SetProcessingInstructionHandler(b.parser, PackageXmlInstruction);
    XML_SetStartDoctypeDeclHandler(b.parser, PackageXmlDoctype);
    XML_SetEntityDeclHandler(b.parser, PackageXmlEntity);
    // XML_Parse takes the length as an int, so a larger part has to be refused before the cast
    // below.
    if (bytes.size() > size_t(INT32_MAX))
        throw PackageError(L"The part " + PackageWide(partName) + L" is too large.");
    const XML_Status status = XML_Parse(b.parser, bytes.data(), int(bytes.size()), XML_TRUE);
    // Tested before the status, because a stop through Fail also makes XML_Parse return an error,
    // whose own text would only say that parsing was aborted.
    if (!b.refused.empty())
        throw PackageError(L"The part " + PackageWide(partName) + L" is refused: " + PackageWide(b.refused) + L".");
    if (status != XML_STATUS_OK || !b.haveRoot) {
        const std::string why = status != XML_STATUS_OK ? XML_ErrorString(XML_GetErrorCode(b.parser)) : "no root element";
        throw PackageError(L"The part " + PackageWide(partName) + L" is not well-formed XML (line " +
                           std::to_wstring(XML_GetCurrentLineNumber(b.parser)) + L": " + PackageWide(why) + L").");
    }
    // The root is a member of a local, not a local itself, so without std::move it would be copied
    // with its whole tree.
    return std::move(b.root);
}

// expat does not hand the XML declaration to the instruction handler, so the tree never holds one
// and it is written anew here.
std::string WriteXml(const XmlNode& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    PackageWriteNode(root, out);
    return out;
}

std::wstring FileSystemPath(const std::wstring& path)
{
    std::wstring out = path;
    for (wchar_t& c : out)
        if (c == L'\\')
            c = L'/';
    return out;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part name stands for the package
// itself and gives "_rels/.rels".
std::string RelationshipPartOf(const std::string& part)
{
    const std::string folder = PackageFolderOf(part);
    return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

// Turns a relationship target into a part name as the package's map uses it, without a leading
// slash. From "xl/worksheets/sheet1.xml", the target "../drawings/drawing1.xml" gives
// "xl/drawings/drawing1.xml"; "/xl/styles.xml" starts at the package root and gives
// "xl/styles.xml".
std::string ResolvePartName(const std::string& sourcePart, const std::string& target)
{
    std::string path = (!target.empty() && target[0] == '/') ? target.substr(1) : PackageFolderOf(sourcePart) + target;
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t slash = path.find('/', at);
        const std::string piece = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (piece == "..") {
            // A ".." above the package root is ignored, so the result cannot lead out of the
            // package.
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

OoxmlPackage OoxmlPackage::Read(const std::wstring& given)
{
    const std::wstring path = FileSystemPath(given);
    {
        std::ifstream in(std::filesystem::path(hvn::win::WideToUtf8(path)), std::ios::binary);
        if (!in)
            throw PackageError(L"The file " + path + L" cannot be opened.");
        unsigned char head[4] = {};
        in.read(reinterpret_cast<char*>(head), 4);
        // The signature of the older binary format is checked first, because such a file would
        // otherwise be reported merely as not being a zip archive. A file under four bytes skips
        // the test and is left to the zip check.
        if (in.gcount() == 4 && head[0] == 0xD0 && head[1] == 0xCF && head[2] == 0x11 && head[3] == 0xE0)
            throw PackageError(L"The file " + path +
                               L" is a legacy binary Office file; only Office Open XML files can be read.");
    }
    MZipArchive zip;
    if (!zip.OpenArchiveRead(path))
        throw PackageError(L"The file " + path + L" is no Office Open XML package (not a zip archive).");
    OoxmlPackage package;
    try {
        const MZipArchive::MDirectory directory = zip.GetDirectory();
        if (directory.size() > kMaxParts)
            throw PackageError(L"The package " + path + L" holds too many parts.");
        uint64_t total = 0;
        std::vector<unsigned char> buffer(1 << 16);
        for (const MZipArchive::MZipFileInfo& entry : directory) {
            if (!entry.name.empty() && entry.name.back() == '/')
                continue; // a folder entry
            if (!MZipArchive::IsSafeEntryPath(PackageWide(entry.name)) || entry.name.find('\\') != std::string::npos)
                throw PackageError(L"The package " + path + L" names a part outside itself: " + PackageWide(entry.name));
            // The map holds one entry per name, so emplace would silently keep the first of two
            // parts with the same name.
            if (package.m_parts.count(entry.name))
                throw PackageError(L"The package " + path + L" holds the part " + PackageWide(entry.name) + L" twice.");
            MZipFile file = zip.FileOpenRead(entry.name);
            if (!file.handle)
                throw PackageError(L"The part " + PackageWide(entry.name) + L" of " + path + L" cannot be read.");
            std::string bytes;
            for (;;) {
                const int got = zip.FileExtractBuffer(file, buffer.data(), unsigned(buffer.size()));
                if (got <= 0)
                    break;
                bytes.append(reinterpret_cast<const char*>(buffer.data()), size_t(got));
                total += uint64_t(got);
                // The limits count bytes actually inflated, not sizes declared in the archive, and
                // are checked after each block of 64 KB, so reading stops at most one block beyond
                // them.
                if (bytes.size() > kMaxPartBytes || total > kMaxTotalBytes) {
                    zip.FileCloseRead(file);
                    throw PackageError(L"The package " + path + L" inflates beyond the size a document may have.");
                }
            }
            zip.FileCloseRead(file);
            package.m_parts.emplace(entry.name, std::move(bytes));
        }
    } catch (const MZipArchiveError::MGeneric& e) {
        throw PackageError(L"The package " + path + L" is damaged (" + e.message + L": " + e.name + L").");
    }
    if (!package.Has(kPackageContentTypes))
        throw PackageError(L"The package " + path + L" has no [Content_Types].xml part.");
    // The tree is discarded; parsing it here makes a malformed content-type part fail on opening
    // instead of at the first edit.
    ParseXml(package.Part(kPackageContentTypes), kPackageContentTypes);
    return package;
}

void OoxmlPackage::Write(const std::wstring& given) const
{
    const std::wstring path = FileSystemPath(given);
    const std::filesystem::path target(hvn::win::WideToUtf8(path));
    // The package is written beside its target, "report.xlsx" as "report.xlsx.part", and renamed
    // only when complete. A failure before the rename leaves an existing target as it was.
    std::filesystem::path temporary = target;
    temporary += ".part";
    bool ok = false;
    {
        MZipArchive zip;
        if (zip.OpenArchiveWrite(hvn::win::Utf8ToWide(temporary.string()))) {
            ok = true;
            try {
                auto add = [&](const std::string& name, const std::string& bytes) {
                    MZipFile file = zip.FileOpenWrite(name, 6);
                    if (!file.handle)
                        return false;
                    if (!bytes.empty())
                        zip.FileWriteBuffer(file, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            unsigned(bytes.size()));
                    return zip.FileCloseWrite(file);
                };
                // The content types go first in the archive; the loop below skips them so that
                // they are not written twice.
                if (Has(kPackageContentTypes))
                    ok = add(kPackageContentTypes, Part(kPackageContentTypes));
                for (const auto& [name, bytes] : m_parts)
                    if (ok && name != kPackageContentTypes)
                        ok = add(name, bytes);
            } catch (const MZipArchiveError::MGeneric&) {
                ok = false;
            }
            // CloseArchive stands on the left so that it runs even when a part has failed. The
            // archive has to be closed, and `zip` gone, before the file is renamed or removed.
            ok = zip.CloseArchive() && ok;
        }
    }
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temporary, target, ec);
    if (!ok || ec) {
        std::filesystem::remove(temporary, ec);
        throw PackageError(L"The file " + path + L" cannot be written.");
    }
}

// Throws for a missing part, so callers for which a part is optional ask Has first. The reference
// points into the package's own map.
const std::string& OoxmlPackage::Part(const std::string& name) const
{
    const auto it = m_parts.find(name);
    if (it == m_parts.end())
        throw PackageError(L"The package has no part " + PackageWide(name) + L".");
    return it->second;
}

// An Override for the exact part name wins over a Default for its extension, which is matched
// without regard to case: "xl/media/image1.PNG" finds the default for "png". The result is empty
// when neither applies, and also when the matching entry has no ContentType.
std::string OoxmlPackage::ContentType(const std::string& name) const
{
    const XmlNode types = ParseXml(Part(kPackageContentTypes), kPackageContentTypes);
    const std::string partName = "/" + name;
    for (const XmlNode& c : types.children)
        if (c.kind == XmlNode::Kind::Element && c.name == "Override") {
            const std::string* p = c.Attribute("PartName");
            if (p && *p == partName) {
                const std::string* t = c.Attribute("ContentType");
                return t ? *t : std::string();
            }
        }
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (const XmlNode& c : types.children)
        if (c.kind == XmlNode::Kind::Element && c.name == "Default") {
            const std::string* e = c.Attribute("Extension");
            if (e && e->size() == extension.size() &&
                std::equal(e->begin(), e->end(), extension.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                })) {
                const std::string* t = c.Attribute("ContentType");
                return t ? *t : std::string();
            }
        }
    return {};
}

void OoxmlPackage::SetContentTypeOverride(const std::string& name, const std::string& type)
{
    XmlNode types = ParseXml(Part(kPackageContentTypes), kPackageContentTypes);
    const std::string partName = "/" + name;
    for (XmlNode& c : types.children)
        if (c.kind == XmlNode::Kind::Element && c.name == "Override" && c.Attribute("PartName") &&
            *c.Attribute("PartName") == partName) {
            c.SetAttribute("ContentType", type);
            SetPart(kPackageContentTypes, WriteXml(types));
            return;
        }
    // Appending at the end keeps the new override behind the defaults.
    XmlNode o = XmlNode::Element("Override");
    o.attributes = {{"PartName", partName}, {"ContentType", type}};
    types.children.push_back(std::move(o));
    SetPart(kPackageContentTypes, WriteXml(types));
}

// Afterwards the part falls back to the default of its extension, if there is one. The part's
// bytes are not touched.
void OoxmlPackage::RemoveContentTypeOverride(const std::string& name)
{
    XmlNode types = ParseXml(Part(kPackageContentTypes), kPackageContentTypes);
    const std::string partName = "/" + name;
    std::vector<XmlNode> kept;
    for (XmlNode& c : types.children)
        if (!(c.kind == XmlNode::Kind::Element && c.name == "Override" && c.Attribute("PartName") &&
              *c.Attribute("PartName") == partName))
            kept.push_back(std::move(c));
    types.children = std::move(kept);
    SetPart(kPackageContentTypes, WriteXml(types));
}

// Maps relationship ids to resolved part names; a source without a relationship part gives an
// empty map. Entries without an Id or Target are skipped, and of two with the same Id the later
// one counts.
std::map<std::string, std::string> OoxmlPackage::Relationships(const std::string& sourcePart) const
{
    std::map<std::string, std::string> out;
    const std::string relsName = RelationshipPartOf(sourcePart);
    if (!Has(relsName))
        return out;
    const XmlNode rels = ParseXml(Part(relsName), relsName);
    for (const XmlNode& c : rels.children)
        if (c.kind == XmlNode::Kind::Element && c.name == "Relationship") {
            const std::string* id = c.Attribute("Id");
            const std::string* target = c.Attribute("Target");
            const std::string* mode = c.Attribute("TargetMode");
            // An external target is an address outside the package. Resolving it as a part name
            // would garble it, for instance by collapsing its double slash.
            if (id && target && !(mode && *mode == "External"))
                out[*id] = ResolvePartName(sourcePart, *target);
        }
    return out;
}

// `target` is a full part name as Relationships returns it, not the text in the file. Both sides
// are compared after resolving, so from "xl/workbook.xml" the targets "styles.xml" and
// "/xl/styles.xml" both match "xl/styles.xml". Every matching entry goes, whatever its type; the
// target part itself stays.
void OoxmlPackage::RemoveRelationshipsTo(const std::string& sourcePart, const std::string& target)
{
    const std::string relsName = RelationshipPartOf(sourcePart);
    if (!Has(relsName))
        return;
    XmlNode rels = ParseXml(Part(relsName), relsName);
    std::vector<XmlNode> kept;
    for (XmlNode& c : rels.children) {
        const std::string* t = c.kind == XmlNode::Kind::Element ? c.Attribute("Target") : nullptr;
        const std::string* mode = c.kind == XmlNode::Kind::Element ? c.Attribute("TargetMode") : nullptr;
        if (t && !(mode && *mode == "External") && ResolvePartName(sourcePart, *t) == target)
            continue;
        kept.push_back(std::move(c));
    }
    rels.children = std::move(kept);
    SetPart(relsName, WriteXml(rels));
}

// Unlike SetContentTypeOverride, this leaves an existing entry for the extension alone even if its
// type differs, since other parts may depend on it.
void OoxmlPackage::SetContentTypeDefault(const std::string& extension, const std::string& type)
{
    XmlNode types = ParseXml(Part(kPackageContentTypes), kPackageContentTypes);
    auto lower = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return t;
    };
    for (const XmlNode& c : types.children)
        if (c.kind == XmlNode::Kind::Element && c.name == "Default" && c.Attribute("Extension") &&
            lower(*c.Attribute("Extension")) == lower(extension))
            return;
    XmlNode d = XmlNode::Element("Default");
    d.attributes = {{"Extension", extension}, {"ContentType", type}};
    // Defaults come before overrides in the schema's order.
    size_t at = 0;
    while (at < types.children.size() &&
           !(types.children[at].kind == XmlNode::Kind::Element && types.children[at].name == "Override"))
        ++at;
    types.children.insert(types.children.begin() + std::ptrdiff_t(at), std::move(d));
    SetPart(kPackageContentTypes, WriteXml(types));
}

// Returns the new id, by which the source part's markup can refer to the target. `target` is
// stored as given, so it must be relative to the source part's folder or start with "/". The
// relationship part is created when missing.
std::string OoxmlPackage::AddRelationship(const std::string& sourcePart, const std::string& type,
                                          const std::string& target)
{
    const std::string relsName = RelationshipPartOf(sourcePart);
    XmlNode rels = Has(relsName) ? ParseXml(Part(relsName), relsName) : XmlNode::Element("Relationships");
    if (!rels.Attribute("xmlns"))
        rels.SetAttribute("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships");
    std::string id;
    // Counting starts just past the number of children, which is usually free, and goes on while
    // the id is taken: with "rId1" and "rId3" present, "rId3" is tried first and "rId4" is used.
    for (size_t n = rels.children.size() + 1;; ++n) {
        id = "rId" + std::to_string(n);
        bool taken = false;
        for (const XmlNode& c : rels.children)
            taken = taken || (c.kind == XmlNode::Kind::Element && c.Attribute("Id") && *c.Attribute("Id") == id);
        if (!taken)
            break;
    }
    XmlNode r = XmlNode::Element("Relationship");
    r.attributes = {{"Id", id}, {"Type", type}, {"Target", target}};
    rels.children.push_back(std::move(r));
    SetPart(relsName, WriteXml(rels));
    return id;
}

} // namespace reports::office
