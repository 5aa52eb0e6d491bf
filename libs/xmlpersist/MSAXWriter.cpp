/*
 * Writes a project document through a back end chosen by the open method called: zip container,
 * 64-bit archive or plain XML. Opening clears the references, installs the back end and writes the
 * project's start tag; Close ends that tag, closes the back end and then checks that the objects
 * referred to were also registered. In between, values are turned into text and handed to the back
 * end. Tag, namespace and encoding can be changed only while no back end exists.
 */
#include "xmlpersist/MSAXWriter.h"

#include "xmlpersist/MStreamText.h"
#include "xmlpersist/archive/SAXArchiveImp.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/xml/SAXXMLImp.h"
#include "xmlpersist/zip/SAXZipImp.h"

void HvnSAX::WriterReferenceTable::Reset()
{
    ids.clear();
    registered.clear();
    // Null has id 0 and counts as registered, so a null reference is written as 0 and passes the
    // check in Close.
    ids[nullptr] = 0;
    registered.insert(nullptr);
}

MSAXWriter::MSAXWriter()
    : m_references(std::make_unique<HvnSAX::WriterReferenceTable>()),
      m_projectTag(L"ProjectFile"),
      m_namespaceName(L"hvn"),
      m_namespaceValue(L"urn:harrowgrove"),
      m_encoding(XML_ENCODING_UTF16)
{
    m_references->Reset();
}

#ifndef HVN_SAX_PROGRAM_BUILD
// Installs a back end at once and leaves project tag and namespace empty, so the setters have no
// effect and no project tag is written or ended.
MSAXWriter::MSAXWriter(bool zipSignatureFlag)
    : m_references(std::make_unique<HvnSAX::WriterReferenceTable>()), m_encoding(XML_ENCODING_UTF16)
{
    m_references->Reset();
    m_implementation = std::make_unique<HvnSAX::MSAXWriterImp>(zipSignatureFlag, SAX_ENCRYPTION_HVN32,
                                                               SAX_COMPRESSION_DEFAULT, m_encoding);
}
#endif

MSAXWriter::~MSAXWriter() = default;

void MSAXWriter::SetXMLEncoding(EXMLEncoding encoding)
{
    if (!m_implementation)
        m_encoding = encoding;
}

void MSAXWriter::SetProjectTag(const std::wstring& tag)
{
    // Close builds the end tag from these settings again, so they must not change once the start
    // tag has been written.
    if (!m_implementation)
        m_projectTag = tag;
}

void MSAXWriter::SetProjectNamespaceName(const std::wstring& name)
{
    if (!m_implementation)
        m_namespaceName = name;
}

void MSAXWriter::SetProjectNamespaceValue(const std::wstring& value)
{
    if (!m_implementation)
        m_namespaceValue = value;
}

// Takes ownership of the raw pointer, also when its Open fails; in that case no project tag is
// written. Ids start afresh with each document.
bool MSAXWriter::_Begin(HvnSAX::ISAXWriter* implementation, const wchar_t* path)
{
    m_references->Reset();
    m_implementation.reset(implementation);
    if (!m_implementation->Open(path))
        return false;
    _WriteProjectOpenTag();
    return true;
}

bool MSAXWriter::Open(const wchar_t* path, ESAXEncryptionLevel encryption, ESAXCompressionLevel compression,
                      bool zipSignatureFlag)
{
    // Destroys the earlier back end before the new one is made, so the two never exist together.
    m_implementation.reset();
    auto* zip = new HvnSAX::MSAXWriterImp(zipSignatureFlag, encryption, compression, m_encoding);
    // Handed over before _Begin opens the file.
    zip->SetEntryCache(m_entryCache);
    return _Begin(zip, path);
}

#ifndef HVN_SAX_PROGRAM_BUILD
bool MSAXWriter::Open64Bit(const wchar_t* path, ESAXEncryptionLevel encryption, ESAXCompressionLevel compression)
{
    m_implementation.reset();
    return _Begin(new HvnSax64Bit::MSAXWriterImp(encryption, compression, m_encoding), path);
}
#endif

bool MSAXWriter::OpenXMLBase64(const wchar_t* path)
{
    m_implementation.reset();
    return _Begin(new HvnSAX::MSAXWriterXMLImp(m_encoding), path);
}

bool MSAXWriter::_HasNamespace() const
{
    // Both parts are needed: a prefix without a declared value would be unbound, and a value
    // without a prefix has no name to declare.
    return !m_namespaceName.empty() && !m_namespaceValue.empty();
}

std::wstring MSAXWriter::_QualifiedTag() const
{
    // The default settings give "hvn:ProjectFile"; without a namespace it is just "ProjectFile".
    return _HasNamespace() ? m_namespaceName + L":" + m_projectTag : m_projectTag;
}

void MSAXWriter::_WriteProjectOpenTag()
{
    if (m_projectTag.empty())
        return;
    const std::wstring tag = _QualifiedTag();
    WriteStartTag(tag.c_str());
    // Must directly follow the start tag, as attributes belong inside it. The defaults give
    // xmlns:hvn with the value urn:harrowgrove.
    if (_HasNamespace())
        WriteAttribute((L"xmlns:" + m_namespaceName).c_str(), m_namespaceValue);
}

bool MSAXWriter::_WriteProjectCloseTag()
{
    if (m_projectTag.empty())
        return true;
    return WriteEndTag(_QualifiedTag().c_str());
}

bool MSAXWriter::Close()
{
    if (!m_implementation)
        return false;
    bool ok = true;
    if (!m_projectTag.empty())
        ok = WriteEndTag(_QualifiedTag().c_str());
    // The call stands left of && so that the back end is closed even when the end tag failed.
    ok = m_implementation->Close() && ok;
    // ids holds the objects that were given a number, registered those whose own id element was
    // written. An object only in the first would leave an id in the document that a reader cannot
    // resolve. The check comes last because references may be written before the object they point
    // to.
    for (const auto& [object, id] : m_references->ids) {
        (void)id;
        if (!m_references->registered.count(object))
            throw MSAXError::MMissingReference(object);
    }
    return ok;
}

bool MSAXWriter::WriteStartTag(const wchar_t* tag)
{
    return m_implementation && m_implementation->WriteStartTag(tag);
}

bool MSAXWriter::WriteEndTag(const wchar_t* tag)
{
    return m_implementation && m_implementation->WriteEndTag(tag);
}

bool MSAXWriter::WriteAttribute(const wchar_t* name, const std::wstring& value)
{
    return m_implementation && m_implementation->WriteAttribute(name, value.c_str());
}

bool MSAXWriter::WriteValue(const std::wstring& value)
{
    return m_implementation && m_implementation->WriteValue(value);
}

bool MSAXWriter::WriteValue(const wchar_t* tag, const std::wstring& value)
{
    bool ok = WriteStartTag(tag);
    // Each call stands left of && so that the end tag is still attempted after a failed value.
    ok = WriteValue(value) && ok;
    ok = WriteEndTag(tag) && ok;
    return ok;
}

void MSAXWriter::_WriteTrimmedCharData(const std::wstring& text)
{
    if (m_implementation)
        m_implementation->WriteCharacterData(text, true);
}

bool MSAXWriter::WriteValue(const float& value, int precision, bool fixedNotation)
{
    _WriteTrimmedCharData(HvnSAX::FormatReal(static_cast<double>(value), precision, fixedNotation));
    return true;
}

bool MSAXWriter::WriteValue(const double& value, int precision, bool fixedNotation)
{
    _WriteTrimmedCharData(HvnSAX::FormatReal(value, precision, fixedNotation));
    return true;
}

bool MSAXWriter::WriteValue(const wchar_t* tag, const float& value, int precision, bool fixedNotation)
{
    WriteStartTag(tag);
    WriteValue(value, precision, fixedNotation);
    WriteEndTag(tag);
    return true;
}

bool MSAXWriter::WriteValue(const wchar_t* tag, const double& value, int precision, bool fixedNotation)
{
    WriteStartTag(tag);
    WriteValue(value, precision, fixedNotation);
    WriteEndTag(tag);
    return true;
}

bool MSAXWriter::WriteValue(const unsigned int& value)
{
    MStreamTextOut out;
    // The blank ends the number, so 42 is handed on as "42 ".
    out << value << L' ';
    _WriteTrimmedCharData(out.str());
    return true;
}

bool MSAXWriter::WriteValue(const bool& value)
{
    _WriteTrimmedCharData(value ? L"true " : L"false ");
    return true;
}

bool MSAXWriter::WriteValue(const wchar_t* tag, const unsigned int& value)
{
    WriteStartTag(tag);
    WriteValue(value);
    WriteEndTag(tag);
    return true;
}

bool MSAXWriter::WriteValue(const wchar_t* tag, const bool& value)
{
    WriteStartTag(tag);
    WriteValue(value);
    WriteEndTag(tag);
    return true;
}

ISAXBlobWrite* MSAXWriter::GetBlob()
{
    return m_implementation ? m_implementation->GetBlob() : nullptr;
}

ISAXBlobWrite* MSAXWriter::GetBlob(const std::string& name)
{
    return m_implementation ? m_implementation->GetBlob(name) : nullptr;
}

bool MSAXWriter::WriteValue(const wchar_t* tag, ISAXBlobWrite*& blob)
{
    if (!m_implementation) {
        // The blob is taken over even when nothing can be written: it is deleted and the caller's
        // pointer cleared, so it cannot be used or deleted again.
        delete blob;
        blob = nullptr;
        return false;
    }
    return m_implementation->WriteValue(tag, blob);
}

// Has no effect; the precision of a real is an argument of each WriteValue call.
void MSAXWriter::SetPrecision(int64_t) {}

int64_t MSAXWriter::GetPrecision() const
{
    return 6;
}

void MSAXWriter::GetReferenceID(const ISAXReference* object, unsigned int& id)
{
    auto it = m_references->ids.find(object);
    if (it != m_references->ids.end()) {
        id = it->second;
        return;
    }
    // The size is taken before the insertion, and null already holds 0, so new objects get 1, 2, 3
    // and so on. Entries are not removed within a document, so no number is given twice.
    id = static_cast<unsigned int>(m_references->ids.size());
    m_references->ids.emplace(object, id);
}

bool MSAXWriter::WriteReference(const wchar_t* tag, const ISAXReference* object)
{
    unsigned int id = 0;
    // Assigns an id if the object has none yet, so a reference may come before its object:
    // RegisterReference later finds the same number.
    GetReferenceID(object, id);
    WriteStartTag(tag);
    WriteValue(id);
    WriteEndTag(tag);
    return true;
}

bool MSAXWriter::RegisterReference(const ISAXReference* object)
{
    // Marks the object as present, which is what Close looks for; the id element then carries the
    // number that references use.
    m_references->registered.insert(object);
    unsigned int id = 0;
    GetReferenceID(object, id);
    WriteStartTag(L"id");
    WriteValue(id);
    WriteEndTag(L"id");
    return true;
}

// Ties an element to a C++ scope: the start tag is written here and the end tag by the destructor,
// so nested objects close in the reverse order XML needs.
MSAXTagWriter::MSAXTagWriter(MSAXWriter& writer, const wchar_t* tag) : m_writer(writer), m_tag(tag)
{
    m_writer.WriteStartTag(m_tag);
}

MSAXTagWriter::~MSAXTagWriter()
{
    // The destructor may run while another exception unwinds the stack, and a second one leaving
    // it would end the process.
    try {
        m_writer.WriteEndTag(m_tag);
    } catch (...) {
        // A tag that cannot be encoded was already refused at its start tag.
    }
}

bool MSAXTagWriter::WriteValue(const std::wstring& value)
{
    // Takes the character data path that numbers use, not MSAXWriter::WriteValue, which calls the
    // back end's own WriteValue.
    m_writer._WriteTrimmedCharData(value);
    return true;
}

bool MSAXTagWriter::WriteValue(const float& value, int precision, bool fixedNotation)
{
    return m_writer.WriteValue(value, precision, fixedNotation);
}

bool MSAXTagWriter::WriteValue(const double& value, int precision, bool fixedNotation)
{
    return m_writer.WriteValue(value, precision, fixedNotation);
}
