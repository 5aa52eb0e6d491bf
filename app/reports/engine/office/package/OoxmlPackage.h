#pragma once
// Office Open XML packages as the Office stand-ins read and write them: a zip archive of
// parts, each part's XML held as a small tree that keeps every element, attribute and prefix
// it does not know verbatim. Packages come from outside, so reading is guarded: entry names
// must stay inside the package, sizes are capped while inflating (whatever the archive
// claims), document type declarations (and with them entity expansion) are refused, and a
// legacy binary Office file is named as such.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace reports::office {

// A package that cannot be read or written; the message says why, in words for the user.
class PackageError : public std::runtime_error {
public:
    explicit PackageError(const std::wstring& message);
    const std::wstring& Message() const { return m_message; }

private:
    std::wstring m_message;
};

// One XML node: an element (name with its prefix, attributes in order, children), a run of
// text, or markup kept as written (comments, processing instructions).
struct XmlNode {
    enum class Kind : uint8_t { Element, Text, Raw };
    Kind kind = Kind::Element;
    std::string name; // element name as written ("w:t"); empty for text and raw nodes
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlNode> children;
    std::string text; // text (unescaped) or raw markup (as written)

    const std::string* Attribute(const std::string& key) const;
    void SetAttribute(const std::string& key, const std::string& value);
    void RemoveAttribute(const std::string& key);
    // The first child element of the name, or null.
    XmlNode* Child(const std::string& element);
    const XmlNode* Child(const std::string& element) const;
    // The text of every text node below, in order.
    std::string InnerText() const;
    static XmlNode Element(std::string elementName);
    static XmlNode TextNode(std::string content);
};

// Parses one part; PackageError names the part and the line for XML that is not well-formed.
XmlNode ParseXml(const std::string& bytes, const std::string& partName);
// The part with a standalone UTF-8 declaration.
std::string WriteXml(const XmlNode& root);
// Text escaped for element content or an attribute value.
std::string EscapeXml(const std::string& text, bool attribute);

class OoxmlPackage {
public:
    // Caps on what one package may hold once inflated.
    static constexpr size_t kMaxParts = 4096;
    static constexpr uint64_t kMaxPartBytes = 64ull << 20;
    static constexpr uint64_t kMaxTotalBytes = 256ull << 20;

    static OoxmlPackage Read(const std::wstring& path);
    // Writes [Content_Types].xml first, then the other parts in name order.
    void Write(const std::wstring& path) const;

    bool Has(const std::string& name) const { return m_parts.count(name) != 0; }
    // PackageError when the part is missing.
    const std::string& Part(const std::string& name) const;
    void SetPart(const std::string& name, std::string bytes) { m_parts[name] = std::move(bytes); }
    void RemovePart(const std::string& name) { m_parts.erase(name); }
    const std::map<std::string, std::string>& Parts() const { return m_parts; }

    // The content type the package's [Content_Types].xml gives a part ("" when none).
    std::string ContentType(const std::string& name) const;
    void SetContentTypeOverride(const std::string& name, const std::string& type);
    void RemoveContentTypeOverride(const std::string& name);
    // Gives parts with the extension (no dot, any case) the type unless a default names it.
    void SetContentTypeDefault(const std::string& extension, const std::string& type);

    // The targets of a relationship part, by id, resolved against the source part's folder.
    std::map<std::string, std::string> Relationships(const std::string& sourcePart) const;
    // Removes the relationships of the source whose target resolves to the part.
    void RemoveRelationshipsTo(const std::string& sourcePart, const std::string& target);
    // Adds a relationship of the source to the target (relative to the source's folder) and
    // returns its new id.
    std::string AddRelationship(const std::string& sourcePart, const std::string& type, const std::string& target);

private:
    std::map<std::string, std::string> m_parts;
};

// A file name as the program hands it over (either separator) for the file system.
std::wstring FileSystemPath(const std::wstring& path);

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string RelationshipPartOf(const std::string& part);
// Resolves a relationship target against the folder of the source part ("/" at the start: from
// the package root); ".." parts step up, never above the root.
std::string ResolvePartName(const std::string& sourcePart, const std::string& target);

} // namespace reports::office
