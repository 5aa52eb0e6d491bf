/*
 * Carries binary values inside an XML document as Base64 text, staging them in files of a
 * temporary directory. For writing, Open comes first; GetBlob then hands out a blob backed by a
 * staging file, the caller fills its stream, and WriteValue encodes that file into the document
 * and destroys the blob. For reading, Parse feeds the document to the parser in chunks; the
 * callbacks decode Base64 elements into one reused staging file and pass other content to the base
 * class, and ReadValue opens the decoded file.
 */
#include "xmlpersist/xml/SAXXMLImp.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/SAXError.h"

namespace HvnSAX {

namespace {
// The reader tests for this name with narrow literals in _OnStartElement and _OnEndElement, so a
// change here has to be made there as well, or written blobs are no longer recognised.
const wchar_t kBase64Tag[] = L"HvnBase64Data";
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, including '=' and line breaks; _DecodeBase64 handles
// '=' before it calls this and skips the rest.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

// ---------------------------------------------------------------- blobs

MXMLBlobWrite::MXMLBlobWrite(const std::wstring& folder, const std::string& name, const std::wstring& stagingName)
    : m_folder(folder), m_name(name), m_stagingPath(folder + stagingName), m_size(-1)
{
    // If the file cannot be created, m_stream stays null and m_size stays -1, so GetStream returns
    // null and GetSize returns -1.
    FILE* f = std::fopen(hvn::win::ToFsPath(m_stagingPath).c_str(), "wb");
    if (f)
        m_stream = std::make_unique<MFileStreamBinaryOut>(f);
}

MXMLBlobWrite::~MXMLBlobWrite()
{
    // Worked out before the reset: for a blob that was never finished m_size is still -1, and only
    // the stream shows that there is a file to remove.
    const bool created = m_stream != nullptr || m_size >= 0;
    m_stream.reset();
    if (created && std::remove(hvn::win::ToFsPath(m_stagingPath).c_str()) != 0 && errno != ENOENT) {
        std::cerr << "MXMLBlobWrite::_RemoveFile - " << m_name << ": " << std::strerror(errno) << '\n';
    }
}

bool MXMLBlobWrite::Finish()
{
    // A second call changes nothing, as the stream is gone after the first. The length is kept in
    // m_size because GetSize can no longer ask the stream.
    if (m_stream) {
        m_stream->Close();
        m_size = m_stream->GetFinalLength();
        m_stream.reset();
    }
    return true;
}

MSAXStreamBinaryOut* MXMLBlobWrite::GetStream()
{
    return m_stream.get();
}

int MXMLBlobWrite::GetOffset()
{
    return GetSize();
}

int MXMLBlobWrite::GetSize()
{
    const int64_t size = m_stream ? m_stream->GetPosition() : m_size;
    // Sizes beyond the int range are reported as 2147483647 instead of wrapping to a negative
    // number.
    return size > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(size);
}

MXMLBlobRead::MXMLBlobRead(const std::wstring& path) : m_stream(path) {}
MXMLBlobRead::~MXMLBlobRead() = default;

// ---------------------------------------------------------------- writer

MSAXWriterXMLImp::MSAXWriterXMLImp(EXMLEncoding encoding) : m_encoding(encoding), m_stagingSerial(0) {}

MSAXWriterXMLImp::~MSAXWriterXMLImp()
{
    // The result is lost here; a caller that must know whether the document was completed calls
    // Close itself.
    Close();
}

bool MSAXWriterXMLImp::Open(const wchar_t* path)
{
    Close();
    m_staging = std::make_unique<TempSAXDirectory>();
    if (!m_staging->IsValid())
        return false;
    m_writer = std::make_unique<MXMLWriter>(m_encoding);
    return m_writer->Open(path);
}

// Pointers from GetBlob that were not passed to WriteValue dangle after this. The blobs go before
// m_staging because their destructors remove files from its directory. With nothing open the
// result is true.
bool MSAXWriterXMLImp::Close()
{
    for (auto& [name, blob] : m_openBlobs) {
        (void)name;
        delete blob; // never written: its data is dropped with its staging file
    }
    m_openBlobs.clear();
    bool ok = true;
    if (m_writer) {
        ok = m_writer->Close();
        m_writer.reset();
    }
    m_staging.reset();
    return ok;
}






// A name that is still open returns the same blob. Once WriteValue has taken the blob the name is
// free again, and the next call gets a new blob with a new staging number.
ISAXBlobWrite* MSAXWriterXMLImp::GetBlob(const std::string& name)
{
    if (!m_staging || !m_staging->IsValid())
        return nullptr;
    auto it = m_openBlobs.find(name);
    if (it != m_openBlobs.end())
        return it->second;
    // The name never reaches the file system: staging files carry numbers of our own.
    auto* blob = new MXMLBlobWrite(m_staging->GetDirectory(), name, L"stage_" + std::to_wstring(m_stagingSerial++));
    m_openBlobs[name] = blob;
    return blob;
}

ISAXBlobWrite* MSAXWriterXMLImp::GetBlob()
{
    // The count is only a first guess, since written blobs leave the map. With blob_0.bin written
    // and blob_1.bin still open, the count is 1, blob_1.bin is taken, and the result is
    // blob_2.bin.
    size_t number = m_openBlobs.size();
    std::string name;
    do {
        name = "blob_" + std::to_string(number++) + ".bin";
    } while (m_openBlobs.count(name));
    return GetBlob(name);
}

bool MSAXWriterXMLImp::_WriteBase64(const std::wstring& stagingPath)
{
    FILE* f = std::fopen(hvn::win::ToFsPath(stagingPath).c_str(), "rb");
    if (!f)
        return false;
    // The size is a multiple of 3, so a full read of 12288 bytes becomes 16384 characters with no
    // remainder. Padding may appear only at the very end of the data, which is why other sizes
    // would depend on the carry below.
    unsigned char in[4096 * 3];
    std::wstring out;
    out.reserve(sizeof in / 3 * 4 + 4);
    size_t carry = 0;
    bool ok = true;
    for (;;) {
        const size_t wanted = sizeof in - carry;
        const size_t got = std::fread(in + carry, 1, wanted, f);
        const size_t have = carry + got;
        // A file whose length is an exact multiple of the buffer takes one more pass that reads 0
        // bytes and writes nothing.
        const bool end = got < wanted;
        const size_t whole = end ? have : have - have % 3;
        out.clear();
        size_t i = 0;
        for (; i + 3 <= whole; i += 3) {
            const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
            out.push_back(kAlphabet[v >> 18]);
            out.push_back(kAlphabet[(v >> 12) & 63]);
            out.push_back(kAlphabet[(v >> 6) & 63]);
            out.push_back(kAlphabet[v & 63]);
        }
        // One byte left gives two characters and two pads: 'M' (77) splits into 19 and 16, written
        // as "TQ==". Two bytes left give three characters and one pad.
        if (end && whole - i == 1) {
            const uint32_t v = uint32_t(in[i]) << 16;
            out.push_back(kAlphabet[v >> 18]);
            out.push_back(kAlphabet[(v >> 12) & 63]);
            out.append(L"==");
            i += 1;
        } else if (end && whole - i == 2) {
            const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
            out.push_back(kAlphabet[v >> 18]);
            out.push_back(kAlphabet[(v >> 12) & 63]);
            out.push_back(kAlphabet[(v >> 6) & 63]);
            out.push_back(L'=');
            i += 2;
        }
        if (!out.empty())
            ok = m_writer->WriteCharacterData(out.data(), out.size()) && ok;
        if (end)
            break;
        carry = have - whole;
        std::memmove(in, in + whole, carry);
    }
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok;
}

// The caller's pointer is null afterwards in every case. On success the blob is destroyed. The
// lookup compares the pointer as well as the name, because another writer may have an open blob of
// the same name.
bool MSAXWriterXMLImp::WriteValue(const wchar_t* tag, ISAXBlobWrite*& blob)
{
    auto* own = dynamic_cast<MXMLBlobWrite*>(blob);
    auto it = own ? m_openBlobs.find(own->GetName()) : m_openBlobs.end();
    if (!own || it == m_openBlobs.end() || it->second != own || !m_writer) {
        if (!own)
            delete blob; // another container's kind; a blob of another writer stays with it
        blob = nullptr;
        return false;
    }
    // Taken out of the map before it is deleted below, or Close would delete it a second time.
    m_openBlobs.erase(it);
    // Closes the stream so that the whole content is in the staging file before _WriteBase64 opens
    // it by path.
    own->Finish();
    m_writer->WriteStartTag(tag);
    m_writer->WriteStartTag(kBase64Tag);
    m_writer->WriteCharacterData(L"", 0);
    const bool ok = _WriteBase64(own->GetStagingPath());
    m_writer->WriteEndTag(kBase64Tag);
    m_writer->WriteEndTag(tag);
    delete own;
    blob = nullptr;
    return ok;
}

// ---------------------------------------------------------------- reader

MSAXReaderXMLImp::MSAXReaderXMLImp(MSAXReader* reader, ReaderReferenceTable* references)
    : MSAXReaderImpBase(reader, references),
      m_blobFile(nullptr),
      m_blobDepth(0),
      m_blobReady(false),
      m_padded(false),
      m_quad{0, 0, 0, 0},
      m_quadCount(0)
{
    m_idleLevel = 1;
    m_skipDepth = 1;
}

MSAXReaderXMLImp::~MSAXReaderXMLImp()
{
    _CloseBlobFile();
    m_blobReader.reset();
}

void MSAXReaderXMLImp::_CloseBlobFile()
{
    if (m_blobFile) {
        if (!m_decoded.empty())
            std::fwrite(m_decoded.data(), 1, m_decoded.size(), m_blobFile);
        m_decoded.clear();
        std::fclose(m_blobFile);
        m_blobFile = nullptr;
    }
}

void MSAXReaderXMLImp::Parse(const wchar_t* path, ISAXPersist* root)
{
    _StartParse(root);
    // Released before the staging directory is replaced, since it reads a file in the old one. A
    // blob pointer from an earlier ReadValue is invalid from here on.
    m_blobReader.reset();
    m_staging = std::make_unique<TempSAXDirectory>();
    m_blobDepth = 0;
    m_blobReady = false;
    _Close();
    const std::wstring widePath = path ? path : L"";
    m_file = hvn::win::OpenRegularFile(hvn::win::ToFsPath(widePath));
    if (!m_file)
        throw MSAXError::MFileOpenRead(widePath);
    try {
        _CreateParser();
        char buffer[4096];
        size_t got;
        do {
            got = std::fread(buffer, 1, sizeof buffer, m_file);
            if (got < sizeof buffer && std::ferror(m_file))
                throw MSAXError::MFileOpenRead(widePath);
            // A short read marks the final chunk. A file of 8192 bytes is read as 4096, 4096 and
            // 0, and the empty third chunk tells the parser that the document is complete.
            _ParseChunk(buffer, static_cast<int>(got), got < sizeof buffer);
        } while (got == sizeof buffer);
    } catch (MSAXError::MStopParsing&) {
        // A requested stop still resolves the references collected so far before it is passed on;
        // any other exception leaves them unresolved.
        _CloseBlobFile();
        _Close();
        _ResolveReferences();
        throw;
    } catch (...) {
        _CloseBlobFile();
        _Close();
        throw;
    }
    _CloseBlobFile();
    _Close();
    _ResolveReferences();
}

void MSAXReaderXMLImp::_OnStartElement(const char* name, const char** attributes)
{
    if (std::strcmp(name, "HvnBase64Data") == 0) {
        // Counts nested elements of this name, so that only the outermost one starts a file here
        // and only its end tag finishes it.
        if (m_blobDepth++ > 0)
            return;
        _CloseBlobFile();
        // Blobs share the file read_blob, which is about to be overwritten, so a pointer from
        // ReadValue lasts only until the next blob starts.
        m_blobReader.reset();
        m_padded = false;
        m_quadCount = 0;
        m_blobReady = false;
        if (m_staging && m_staging->IsValid())
            m_blobFile = std::fopen(hvn::win::ToFsPath(m_staging->GetDirectory() + L"read_blob").c_str(), "wb");
        return;
    }
    if (m_blobDepth > 0)
        return; // nothing but text belongs inside blob data
    m_blobReady = false;
    MSAXReaderImpBase::_OnStartElement(name, attributes);
}

void MSAXReaderXMLImp::_OnEndElement(const char* name)
{
    if (m_blobDepth > 0) {
        if (std::strcmp(name, "HvnBase64Data") == 0 && --m_blobDepth == 0) {
            m_blobReady = m_blobFile != nullptr;
            _CloseBlobFile();
        }
        return;
    }
    MSAXReaderImpBase::_OnEndElement(name);
    // Cleared after the base call, so whatever that call runs can still fetch the blob just read;
    // cleared earlier, ReadValue would return false there.
    m_blobReady = false;
}

void MSAXReaderXMLImp::_OnCharacterData(const char* text, int length)
{
    if (m_blobDepth > 0)
        _DecodeBase64(text, length);
    else
        MSAXReaderImpBase::_OnCharacterData(text, length);
}

// The parser may split text anywhere, so a partial group of four waits in m_quad and m_quadCount
// for the next call. The first '=' ends the data, and later text in the element is ignored.
void MSAXReaderXMLImp::_DecodeBase64(const char* text, int length)
{
    if (m_padded)
        return;
    for (int i = 0; i < length && !m_padded; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '=') {
            if (m_quadCount == 2) {
                // Two characters hold one byte: for "TQ==" the values 19 and 16 give 76 | 1 = 77,
                // which is 'M'.
                m_decoded.push_back(static_cast<char>((m_quad[0] << 2) | (m_quad[1] >> 4)));
            } else if (m_quadCount == 3) {
                m_decoded.push_back(static_cast<char>((m_quad[0] << 2) | (m_quad[1] >> 4)));
                m_decoded.push_back(static_cast<char>(((m_quad[1] & 15) << 4) | (m_quad[2] >> 2)));
            }
            m_padded = true;
            m_quadCount = 0;
            break;
        }
        const int v = Base64Value(c);
        if (v < 0)
            continue;
        m_quad[m_quadCount++] = static_cast<unsigned char>(v);
        if (m_quadCount == 4) {
            m_decoded.push_back(static_cast<char>((m_quad[0] << 2) | (m_quad[1] >> 4)));
            m_decoded.push_back(static_cast<char>(((m_quad[1] & 15) << 4) | (m_quad[2] >> 2)));
            m_decoded.push_back(static_cast<char>(((m_quad[2] & 3) << 6) | m_quad[3]));
            m_quadCount = 0;
        }
    }
    // Keeps memory bounded for large blobs; what remains below this size is written by
    // _CloseBlobFile.
    if (m_decoded.size() >= 65536) {
        if (m_blobFile)
            std::fwrite(m_decoded.data(), 1, m_decoded.size(), m_blobFile);
        m_decoded.clear();
    }
}

// Each call replaces the previous reader, which starts the blob afresh and invalidates the earlier
// pointer. The reader object keeps ownership, so the caller must not delete the blob.
bool MSAXReaderXMLImp::ReadValue(ISAXBlobRead*& blob)
{
    m_blobReader.reset();
    if (!m_blobReady || !m_staging || !m_staging->IsValid()) {
        blob = nullptr;
        return false;
    }
    m_blobReader = std::make_unique<MXMLBlobRead>(m_staging->GetDirectory() + L"read_blob");
    blob = m_blobReader.get();
    return true;
}

// This and the two functions after it return constants and can be called at any time, even before
// Parse.
ESAXEncryptionLevel MSAXReaderXMLImp::GetFileInfoEncryption()
{
    return SAX_ENCRYPTION_NONE;
}

bool MSAXReaderXMLImp::GetFileInfoEncryption(std::wstring& name)
{
    name = L"No Encryption";
    return true;
}

std::wstring MSAXReaderXMLImp::GetArchiveFileName()
{
    return std::wstring();
}

} // namespace HvnSAX
