/*
 * Looks at the first bytes of a project file, picks the implementation for a 64-bit archive, a zip
 * container or plain XML, and lets it parse the file into the root handler. Most other methods
 * forward to the current implementation, and the ReadValue overloads for numbers and flags convert
 * its character data. The reference table belongs to the reader and is handed to each
 * implementation, so it outlives a change of implementation.
 */
#include "xmlpersist/MSAXReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/win/files/Paths.h"
#include "xmlpersist/MStreamText.h"
#include "xmlpersist/archive/SAXArchiveImp.h"
#include "xmlpersist/SAXContainerUtilities.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/xml/SAXXMLImp.h"
#include "xmlpersist/zip/SAXZipImp.h"

void HvnSAX::ReaderReferenceTable::Reset()
{
    objects.clear();
    resolvers.clear();
    // Id 0 stands for the null reference, matching the writer's table.
    objects[0] = nullptr;
}

MSAXReader::MSAXReader() : m_references(std::make_unique<HvnSAX::ReaderReferenceTable>()), m_zipIsOwnDefault(true)
{
    m_references->Reset();
    // Gives the forwarding methods a target before Parse has seen a file.
    m_implementation = std::make_unique<HvnSAX::MSAXReaderImp>(this, m_references.get());
}

MSAXReader::~MSAXReader() = default;

void MSAXReader::OnBlockParsed() {}

void MSAXReader::Parse(const wchar_t* path, ISAXPersist* root)
{
    if (!path)
        throw MSAXError::MFileOpenRead(std::wstring());
    FILE* f = hvn::win::OpenRegularFile(hvn::win::ToFsPath(std::wstring_view(path)));
    if (!f)
        throw MSAXError::MFileOpenRead(path);
    // A file of fewer than two bytes leaves got below 2 and is handled as XML.
    unsigned char magic[2] = {0, 0};
    const size_t got = std::fread(magic, 1, 2, f);
    std::fclose(f);
    if (HvnSax64Bit::IsArchiveFile(path)) {
        m_implementation = std::make_unique<HvnSax64Bit::MSaxReaderImp>(this, m_references.get());
        m_zipIsOwnDefault = false;
        m_implementation->Parse(path, root);
        return;
    }
    const bool zip = got == 2 && ((magic[0] == 'P' && magic[1] == 'K') || (magic[0] == 'K' && magic[1] == 'X'));
    if (zip) {
        // A zip implementation already in place is kept, together with whatever was pushed to it
        // before Parse. It is made anew only after an archive or XML file took its place.
        if (!m_zipIsOwnDefault || !m_implementation) {
            m_implementation = std::make_unique<HvnSAX::MSAXReaderImp>(this, m_references.get());
            m_zipIsOwnDefault = true;
        }
    } else {
        m_implementation = std::make_unique<HvnSAX::MSAXReaderXMLImp>(this, m_references.get());
        m_zipIsOwnDefault = false;
    }
    m_implementation->Parse(path, root);
}

void MSAXReader::PushTagHandler(ISAXPersist* handler)
{
    m_implementation->PushTagHandler(handler);
}

void MSAXReader::PushTagHandlerHelper(ISAXPersistHelper* helper)
{
    m_implementation->PushTagHandlerHelper(helper);
}

void MSAXReader::InitHelpersAfterLoading()
{
    m_implementation->InitHelpersAfterLoading();
}

bool MSAXReader::GetFileInfoEncryption(std::wstring& name)
{
    return m_implementation->GetFileInfoEncryption(name);
}

ESAXEncryptionLevel MSAXReader::GetFileInfoEncryption()
{
    return m_implementation->GetFileInfoEncryption();
}

bool MSAXReader::ReadValue(std::wstring& text)
{
    // Empty text is a valid string, so this returns true where the numeric overloads return false.
    text = m_implementation->GetCharacterData();
    return true;
}

bool MSAXReader::ReadValue(ISAXBlobRead*& blob)
{
    return m_implementation->ReadValue(blob);
}

bool MSAXReader::ReadValue(unsigned int& value)
{
    const std::wstring& text = m_implementation->GetCharacterData();
    if (text.empty())
        return false;
    MStreamTextIn in(text);
    in >> value;
    return true;
}

bool MSAXReader::ReadValue(bool& value)
{
    const std::wstring& text = m_implementation->GetCharacterData();
    if (text.empty())
        return false;
    MStreamTextIn in(text);
    in >> value;
    return true;
}

namespace {

// Reads `N` finite numbers separated by blanks into `values`: all of them, or none (false)
// when the text is empty or any is missing or not finite.
template <typename T, size_t N>
bool ReadNumbers(const std::wstring& text, T* values)
{
    if (text.empty())
        return false;
    MStreamTextIn in(text);
    // Numbers are gathered here first, so a failure halfway leaves the caller's values alone: with
    // N = 3, the text "1.5 2" fails at the third number and nothing is copied.
    T read[N] = {};
    for (T& v : read) {
        in >> v;
        // The cast to double lets the same check serve int, which is always finite.
        if (in.fail() || !std::isfinite(double(v)))
            return false;
    }
    std::copy(read, read + N, values);
    return true;
}

} // namespace

bool MSAXReader::ReadValue(int& value)
{
    return ReadNumbers<int, 1>(m_implementation->GetCharacterData(), &value);
}

bool MSAXReader::ReadValue(float& value)
{
    return ReadNumbers<float, 1>(m_implementation->GetCharacterData(), &value);
}

bool MSAXReader::ReadValue(double& value)
{
    return ReadNumbers<double, 1>(m_implementation->GetCharacterData(), &value);
}

bool MSAXReader::ReadValue(double (&values)[3])
{
    return ReadNumbers<double, 3>(m_implementation->GetCharacterData(), values);
}

std::wstring MSAXReader::ReadAttribute(const std::wstring& name)
{
    return m_implementation->ReadAttribute(name);
}

std::wstring MSAXReader::GetParentTag(int level)
{
    return m_implementation->GetParentTag(level);
}

unsigned int MSAXReader::GetNumParentTags() const
{
    return m_implementation->GetNumParentTags();
}

std::wstring MSAXReader::GetArchiveFileName() const
{
    return m_implementation->GetArchiveFileName();
}

void MSAXReader::AddToReferenceResolver(ISAXPersist* object)
{
    // Null is ignored, and the set keeps an object added twice only once.
    if (object)
        m_references->resolvers.insert(object);
}

void MSAXReader::SetReferenceForIndex(unsigned int id, ISAXReference* object)
{
    // A later object with the same id replaces the earlier one.
    m_references->objects[id] = object;
}

ISAXReference* MSAXReader::GetReferenceForIndex(unsigned int id)
{
    // Uses find, since operator[] would add an entry for an unknown id. The caller gets null both
    // for an unknown id and for id 0.
    auto it = m_references->objects.find(id);
    return it == m_references->objects.end() ? nullptr : it->second;
}

bool MSAXReader::ExtractXMLHeader(const wchar_t* containerPath, const wchar_t* outputPath)
{
    return HvnSAXUtilities::ExtractXMLHeader(containerPath, outputPath);
}

void ParseFileIntoHandler(const wchar_t* path, ISAXPersist* root)
{
    // The reader and its reference table last only for this call, so nothing can be looked up by
    // id after it returns.
    MSAXReader reader;
    reader.Parse(path, root);
}
