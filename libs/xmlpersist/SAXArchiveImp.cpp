/*
 * Writes and reads a project file as a 64-bit archive with one entry for the XML document,
 * header.xml, and one for each named blob. Blobs stream straight into the archive, so the document
 * grows in a staging file meanwhile and Close adds it as the last entry. The XML points to a blob
 * by start, size and entry name, written by WriteValue and taken apart by ReadValue. The writer
 * has one current blob at a time; asking for another name ends it. Parse opens the archive twice,
 * so that blobs can be read while the document is still being parsed.
 */
#include "xmlpersist/archive/SAXArchiveImp.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "platform/win/files/Paths.h"
#include "xmlpersist/MStreamText.h"
#include "xmlpersist/xml/MXMLWriter.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXUtilities.h"

namespace HvnSax64Bit {

namespace {
// Serves both as the limit for gathered blob bytes and as the piece size for copying the document.
constexpr size_t kGatherSize = 64 * 1024;
constexpr int32_t kBlockLength = 1024;
constexpr size_t kDocumentChunk = 4096;
} // namespace

#ifndef HVN_SAX_PROGRAM_BUILD

// ------------------------------------------------------------- MSaxStreamBinaryOut

MSaxStreamBinaryOut::MSaxStreamBinaryOut(IOutputStream& out) : m_out(&out), m_position(0)
{
    m_pending.reserve(kGatherSize);
}

MSaxStreamBinaryOut::~MSaxStreamBinaryOut() = default;

// Gathers small writes. With 60000 bytes waiting, 10000 more would pass 65536, so the old ones go
// out and the new ones start a fresh batch. A write of 65536 or more goes out directly, after the
// flush that keeps the order. The position counts waiting bytes too.
int MSaxStreamBinaryOut::WriteBuffer(const char* data, int length)
{
    if (length < 1 || !m_out)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const size_t n = static_cast<size_t>(length);
    if (m_pending.size() + n > kGatherSize) {
        Flush();
        if (n >= kGatherSize) {
            m_out->Write(ConstByteBuffer(bytes, n));
            m_position += n;
            return length;
        }
    }
    m_pending.insert(m_pending.end(), bytes, bytes + n);
    m_position += n;
    return length;
}

void MSaxStreamBinaryOut::Flush()
{
    if (m_out && !m_pending.empty()) {
        m_out->Write(ConstByteBuffer(m_pending));
        m_pending.clear();
    }
}

// Waiting bytes must reach the entry before the link is cut. Later writes return 0 and leave the
// position alone.
void MSaxStreamBinaryOut::Detach()
{
    Flush();
    m_out = nullptr;
}

// ----------------------------------------------------------------------- WriteBlob

WriteBlob::WriteBlob(MSAXWriterImp* owner, const std::string& name, IOutputStream& out)
    : m_owner(owner), m_name(name), m_stream(out), m_start(0)
{
}

WriteBlob::~WriteBlob()
{
    // Whoever deletes a blob, its writer must not keep it.
    if (m_owner && m_owner->m_current == this)
        m_owner->m_current = nullptr;
}

// Nothing to do here: the entry ends when the writer moves to another one or closes.
bool WriteBlob::Finish()
{
    return true;
}

MSAXStreamBinaryOut* WriteBlob::GetStream()
{
    return &m_stream;
}

const std::string& WriteBlob::GetName()
{
    return m_name;
}

// The int holds just the low 32 bits; WriteValue takes the full 64-bit numbers for the file.
int WriteBlob::GetOffset()
{
    return static_cast<int>(static_cast<uint32_t>(m_start));
}

int WriteBlob::GetSize()
{
    // Counts from the start set by the last GetBlob call, so it is the size of the current value
    // and not of the whole entry.
    return static_cast<int>(static_cast<uint32_t>(m_stream.CurrentPosition() - m_start));
}

// ------------------------------------------------------------------- MSAXWriterImp

MSAXWriterImp::MSAXWriterImp(ESAXEncryptionLevel encryption, ESAXCompressionLevel compression, EXMLEncoding encoding)
    : m_compressionLevel(compression),
      m_encryptionLevel(encryption),
      m_encoding(encoding),
      m_current(nullptr),
      m_blobCounter(0)
{
}

// Completes an archive the caller left open. The release afterwards also deletes the blob that
// Close keeps alive.
MSAXWriterImp::~MSAXWriterImp()
{
    try {
        Close();
    } catch (...) {
        // Close() reports; a destructor cannot.
    }
    _Release();
}

void MSAXWriterImp::_Release()
{
    if (m_current) {
        WriteBlob* blob = m_current;
        m_current = nullptr;
        // Cuts the link first, so the blob's destructor does not reach back into the writer.
        blob->m_owner = nullptr;
        delete blob;
    }
    m_writer.reset();
    m_archive.reset(); // before the sink and the filters it writes through
    m_file.reset();
    m_repository.reset();
    m_compression.reset();
    m_encryption.reset();
    // Goes last, since the document writer and the encryption filter were both given places in
    // this directory.
    m_staging.reset();
    m_stagingFile.clear();
    m_usedNames.clear();
}

bool MSAXWriterImp::Open(const wchar_t* path)
{
    if (!path || m_archive)
        return false;
    // Tries out the encryption level before any file is created, so an unavailable one does not
    // touch the target path.
    std::unique_ptr<ISAXEncryptor> probe(CreateSAXEncryptor(m_encryptionLevel));
    if (!probe)
        return false;
    probe.reset();
    try {
        m_staging = std::make_unique<HvnSAX::TempSAXDirectory>();
        if (!m_staging->IsValid()) {
            _Release();
            return false;
        }
        m_stagingFile = m_staging->GetDirectory() + L"header.xml";
        m_writer = std::make_unique<MXMLWriter>(m_encoding);
        m_writer->Open(m_stagingFile.c_str());
        m_repository = std::make_unique<FilterRepository>();
        m_compression = std::make_unique<GZipEncodingFilter>(m_compressionLevel);
        m_encryption = std::make_unique<SaxEncryptionFilter>(m_encryptionLevel, kBlockLength, m_staging->GetDirectory());
        m_file = std::make_unique<CrcOutputStream<OutputFileStream>>(path);
        // Built last because it is handed references to the four objects above, which must outlive
        // it.
        m_archive = std::make_unique<ArchiveWriter>(*m_file, *m_compression, *m_encryption, *m_repository);
    } catch (...) {
        // Drops whatever was built so far; a remaining m_archive would make the next Open return
        // false.
        _Release();
        throw;
    }
    m_blobCounter = 0;
    // Reserves the document's entry name, so a blob asking for it gets null.
    m_usedNames = {"header.xml"};
    return true;
}






ISAXBlobWrite* MSAXWriterImp::GetBlob()
{
    if (!m_archive)
        return nullptr;
    // Names given by the caller are skipped: two entries of one name could not both be read.
    std::string name;
    // The first free number is taken: if the caller already used "blob_0000", this gives
    // "blob_0001". The width is a minimum, so number 10000 simply gets five digits.
    do {
        char text[32];
        std::snprintf(text, sizeof text, "blob_%04u", m_blobCounter++);
        name = text;
    } while (m_usedNames.count(name));
    return GetBlob(name);
}

ISAXBlobWrite* MSAXWriterImp::GetBlob(const std::string& name)
{
    if (!m_archive)
        return nullptr;
    // The same name again means another value in the same entry. After 100 bytes the new start is
    // 100, and the caller gets the same object back.
    if (m_current && m_current->m_name == name) {
        m_current->m_start = m_current->m_stream.CurrentPosition();
        return m_current;
    }
    // An entry already left cannot be continued, and a second entry of its name could
    // never be read.
    if (m_usedNames.count(name))
        return nullptr;
    // Must come before the next entry is added, because the bytes still waiting belong to the old
    // one.
    if (m_current)
        m_current->m_stream.Detach();
    IOutputStream& out = m_archive->AddNextBlob(HvnSAX::EntryNameToWide(name));
    m_usedNames.insert(name);
    WriteBlob* previous = m_current;
    m_current = new WriteBlob(this, name, out);
    // Pointers to the earlier blob and its stream become invalid here, so callers must write its
    // reference before asking for the next name.
    if (previous) {
        previous->m_owner = nullptr;
        delete previous;
    }
    return m_current;
}

bool MSAXWriterImp::WriteValue(const wchar_t* tag, ISAXBlobWrite*& blob)
{
    auto* own = dynamic_cast<WriteBlob*>(blob);
    if (!own || own != m_current) {
        // Every writer keeps and deletes the blobs it made, so a blob of another writer,
        // of whatever kind, is left to it.
        blob = nullptr;
        return false;
    }
    // The size is taken at this moment, so the blob's bytes have to be written before this call. A
    // value of 1500 bytes behind 100 others in blob_0001 is stored as "100  1500  blob_0001".
    const uint64_t start = own->m_start;
    const uint64_t size = own->m_stream.CurrentPosition() - start;
    MStreamTextOut text;
    text << start << L' ' << L' ' << size << L' ' << L' ' << HvnSAX::EntryNameToWide(own->m_name);
    WriteStartTag(tag);
    WriteCharacterData(text.str(), true);
    WriteEndTag(tag);
    return true;
}

// Needs the document writer closed first, or the end of the text could still sit in its buffer.
void MSAXWriterImp::_CopyHeader()
{
    IOutputStream& entry = m_archive->AddNextBlob(L"header.xml");
    FILE* f = std::fopen(hvn::win::ToFsPath(m_stagingFile).c_str(), "rb");
    if (!f)
        throw ArchiveReadError();
    std::vector<unsigned char> chunk(kGatherSize);
    for (;;) {
        const size_t got = std::fread(chunk.data(), 1, chunk.size(), f);
        if (got > 0) {
            try {
                entry.Write(ConstByteBuffer(chunk.data(), got));
            } catch (...) {
                std::fclose(f);
                throw;
            }
        }
        // A short read is either the end or an error, and only ferror tells them apart. A file of
        // exactly 65536 bytes takes a second round that reads nothing.
        if (got < chunk.size()) {
            const bool failed = std::ferror(f) != 0;
            std::fclose(f);
            if (failed)
                throw ArchiveReadError();
            return;
        }
    }
}

// The order matters: flush the last blob, finish the staging file, copy it in as an entry, then
// close the archive and the file below it. A failed close of the staging file makes the result
// false but the archive is still completed. Without an open archive it returns false.
bool MSAXWriterImp::Close()
{
    if (!m_archive)
        return false;
    bool ok = true;
    try {
        if (m_current)
            m_current->m_stream.Detach();
        if (m_writer) {
            ok = m_writer->Close();
            m_writer.reset();
        }
        _CopyHeader();
        m_archive->Close();
        m_file->Close();
    } catch (...) {
        _Release();
        m_blobCounter = 0;
        throw;
    }
    // The current blob object stays valid (detached) until the writer goes.
    WriteBlob* keep = m_current;
    // Hidden from _Release, which would delete it; put back afterwards so the destructor can.
    m_current = nullptr;
    _Release();
    m_current = keep;
    m_blobCounter = 0;
    return ok;
}

#endif // HVN_SAX_PROGRAM_BUILD

// -------------------------------------------------------------- MSaxStreamBinaryIn

MSaxStreamBinaryIn::MSaxStreamBinaryIn(IInputStream& in) : m_in(in), m_size(0), m_count(0) {}

MSaxStreamBinaryIn::~MSaxStreamBinaryIn() = default;

// Keeps asking because one Read may deliver less than wanted. A result below length therefore
// means the entry has ended.
int MSaxStreamBinaryIn::ReadBuffer(void* data, int length)
{
    if (length <= 0)
        return 0;
    auto* bytes = static_cast<unsigned char*>(data);
    uint32_t got = 0;
    const uint32_t wanted = static_cast<uint32_t>(length);
    while (got < wanted) {
        const uint32_t n = m_in.Read(ByteBuffer(bytes + got, wanted - got));
        if (n == 0)
            break;
        got += n;
    }
    m_count += got;
    return static_cast<int>(got);
}

// Sizes beyond the int range are reported as INT_MAX instead of wrapping round.
int MSaxStreamBinaryIn::GetSize()
{
    return m_size > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(m_size);
}

// Low byte first on every machine: 01 02 00 00 gives 513. An end within the four bytes throws,
// unlike in ReadBuffer.
uint32_t MSaxStreamBinaryIn::_ReadWord()
{
    unsigned char b[4];
    uint32_t got = 0;
    while (got < 4) {
        const uint32_t n = m_in.Read(ByteBuffer(b + got, 4 - got));
        if (n == 0)
            throw ArchiveReadError();
        got += n;
    }
    m_count += 4;
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

ReadBlob::ReadBlob(IInputStream& in) : m_stream(in) {}
ReadBlob::~ReadBlob() = default;

MSAXStreamBinaryIn* ReadBlob::GetStream()
{
    return &m_stream;
}

// ------------------------------------------------------------------- MSaxReaderImp

MSaxReaderImp::MSaxReaderImp(MSAXReader* reader, HvnSAX::ReaderReferenceTable* references)
    : MSAXReaderImpBase(reader, references)
{
    // The outermost element is never skipped.
    m_idleLevel = 1;
    m_skipDepth = 1;
}

MSaxReaderImp::~MSaxReaderImp()
{
    _ReleaseBlobSource();
}

// The blob reads through the archive and the archive through the file, so they go in that order.
void MSaxReaderImp::_ReleaseBlobSource()
{
    m_currentBlob.reset();
    m_currentBlobName.clear();
    m_blobArchive.reset();
    m_blobFile.reset();
}

void MSaxReaderImp::Parse(const wchar_t* path, ISAXPersist* root)
{
    m_path = path ? path : L"";
    CrcInputStream<InputFileStream> documentFile(m_path, true);
    ArchiveReader document(documentFile, m_repository);

    _ReleaseBlobSource();
    // A member, unlike the document's reader, so it outlives this call and stays until the next
    // Parse or the destructor.
    m_blobFile = std::make_unique<CrcInputStream<InputFileStream>>(m_path, false);
    m_blobArchive = std::make_unique<ArchiveReader>(*m_blobFile, m_repository);

    IInputStream& stream = document.GetBlob(L"header.xml");
    std::vector<char> buffer(kDocumentChunk);
    try {
        _CreateParser();
        _StartParse(root);
        for (;;) {
            const uint32_t got =
                stream.Read(ByteBuffer(reinterpret_cast<unsigned char*>(buffer.data()), buffer.size()));
            // A piece below 4096 bytes is the last. If the document ends exactly on that limit,
            // one more round passes an empty last piece to the parser.
            const bool last = got < buffer.size();
            _ParseChunk(buffer.data(), static_cast<int>(got), last);
            if (last)
                break;
        }
        // A piece that stopped yielding before its end: the archive changed under us.
        if (!stream.IsAtEnd())
            throw ArchiveReadError();
    } catch (MSAXError::MStopParsing&) {
        // A deliberate stop still resolves the references among the objects read so far before it
        // is passed on; with other exceptions they stay unresolved.
        _Close();
        _ResolveReferences();
        throw;
    } catch (...) {
        _Close();
        throw;
    }
    _Close();
    _ResolveReferences();
}

bool MSaxReaderImp::ReadValue(ISAXBlobRead*& blob)
{
    const std::wstring& text = m_value;
    // An empty element leaves the caller's pointer untouched, while the failures below set it to
    // null.
    if (text.empty())
        return false;
    std::wistringstream in(text);
    uint64_t offset = 0, size = 0;
    std::wstring name;
    in >> offset >> size >> name;
    if (name.empty() || !m_blobArchive) {
        blob = nullptr;
        return false;
    }
    // The same entry name keeps the open stream, which goes on where the previous value stopped.
    // The offset is not used to move it, so values sharing an entry are read in the order they
    // were written.
    if (!m_currentBlob || name != m_currentBlobName) {
        m_currentBlob.reset();
        m_currentBlobName.clear();
        try {
            IInputStream& stream = m_blobArchive->GetBlob(name);
            m_currentBlob = std::make_unique<ReadBlob>(stream);
            m_currentBlobName = name;
        } catch (const ArchiveError&) {
            // An entry that cannot be opened costs just this value; parsing can go on.
            blob = nullptr;
            return false;
        }
    }
    // Set for each value, since several of them with different sizes can share one stream.
    m_currentBlob->Stream().SetSize(size);
    blob = m_currentBlob.get();
    return true;
}

ESAXEncryptionLevel MSaxReaderImp::GetFileInfoEncryption()
{
    // This archive form gives no such information, so callers must be ready for the exception,
    // here and in the overload below.
    throw std::runtime_error("not supported");
}

bool MSaxReaderImp::GetFileInfoEncryption(std::wstring&)
{
    throw std::runtime_error("not supported");
}

std::wstring MSaxReaderImp::GetArchiveFileName()
{
    return m_path;
}

} // namespace HvnSax64Bit
