/*
 * Writes and reads a project container: a zip archive holding the XML document, an encryption
 * descriptor and the blob entries. While writing, blobs go to the archive through one shared
 * buffer and the XML goes to a staged file, where references of the form "offset size name" point
 * at the blobs. Close enciphers the staged XML and adds it as the last entry. Reading runs the
 * other way: Parse picks the decryptor and feeds deciphered pieces to the parser, and ReadValue,
 * which works while that parse runs, opens the blob a reference names.
 */
#include "xmlpersist/zip/SAXZipImp.h"

#include <cstdio>
#include <cwctype>
#include <cstdint>
#include <string>

#include "platform/win/files/Paths.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXUtilities.h"

namespace HvnSAX {

namespace {
// Folds ASCII letters only, so "header.xml" and "Header.XML" both become "HEADER.XML"; bytes of
// other letters stay as they are.
std::string Fold(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// A reference separates its fields by blanks, so a name with a blank in it would be cut short by
// ReadWordToken. The limit of 259 matches the one in ReadValue, though here it counts bytes and
// there wide characters.
bool IsUsableEntryName(const std::string& name)
{
    if (name.empty() || name.size() > 259)
        return false;
    for (unsigned char c : name)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

void RemoveFile(const std::wstring& path)
{
    std::remove(hvn::win::ToFsPath(path).c_str());
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// A blank-led decimal int with an optional sign, as a stream reads it; false when there
// is none or it does not fit.
bool ReadIntToken(const std::wstring& text, size_t& at, int& value)
{
    // On success `at` is left just behind the last digit, so that the next token is read from
    // there.
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
        negative = text[at++] == L'-';
    const size_t first = at;
    int64_t v = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        v = v * 10 + (text[at] - L'0');
        // One more than INT32_MAX has to pass here, because the sign is applied later:
        // "-2147483648" is accepted, while "2147483648" is turned down by the range check below.
        // Leaving early also keeps a long run of digits from overflowing the 64-bit sum.
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (at == first)
        return false;
    v = negative ? -v : v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    value = static_cast<int>(v);
    return true;
}

// The next blank-delimited word; false when there is none.
bool ReadWordToken(const std::wstring& text, size_t& at, std::wstring& word)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    const size_t first = at;
    while (at < text.size() && !IsBlank(text[at]))
        ++at;
    word.assign(text, first, at - first);
    return at > first;
}
} // namespace

// ------------------------------------------------------------------------ writer

MSAXWriterImp::MSAXWriterImp(bool zipSignatureFlag, ESAXEncryptionLevel encryption, ESAXCompressionLevel compression,
                             EXMLEncoding encoding)
    : m_archive(zipSignatureFlag),
      m_staging(std::make_unique<TempSAXDirectory>()),
      m_compression(compression),
      m_encryption(encryption),
      m_encoding(encoding),
      m_open(false)
{
}

// Goes from user to used: the blobs were built on m_buffer, m_buffer on m_archive, and m_writer
// has its file in the staging directory. Close is not called from here, so a writer destroyed
// without it adds no header entry.
MSAXWriterImp::~MSAXWriterImp()
{
    for (MSAXBlobWrite* blob : m_blobs)
        delete blob;
    m_blobs.clear();
    m_buffer.reset();
    m_writer.reset();
    m_archive.CloseArchive();
    m_staging.reset();
}

bool MSAXWriterImp::Open(const wchar_t* path)
{
    if (!path || !m_staging->IsValid())
        return false;
    if (!m_archive.OpenArchiveWrite(path, false))
        return false;
    m_fileName = path;
    m_writer = std::make_unique<MXMLWriter>(m_encoding);
    if (!m_writer->Open((m_staging->GetDirectory() + L"header.xml").c_str())) {
        m_writer.reset();
        m_archive.CloseArchive();
        return false;
    }
    m_usedNames.clear();
    // Reserves the header's name for GetBlob. It also makes the set's size 1, from which GetBlob()
    // takes its first number.
    m_usedNames.insert(Fold("header.xml"));
    m_currentEntry.clear();
    m_open = true;
    return true;
}






void MSAXWriterImp::_FinishOpenBlobs()
{
    // A blob still being written ends where the next one starts.
    for (MSAXBlobWrite* blob : m_blobs)
        if (!blob->IsFinished())
            blob->Finish();
}

// The entry being written can take further blobs, one after another, and its name must then match
// exactly. A different name closes that entry for good: its folded name stays in m_usedNames, so
// asking for it later gives null. The name checks come before anything is finished, so a refused
// name leaves the current entry and its open blob as they were.
ISAXBlobWrite* MSAXWriterImp::GetBlob(const std::string& name)
{
    if (m_open && m_buffer && name == m_currentEntry) {
        // Another blob of the entry being written (its name was checked when it began).
        _FinishOpenBlobs();
        m_buffer->Initialise();
        auto* blob = new MSAXBlobWrite(m_buffer.get(), this);
        m_blobs.insert(blob);
        return blob;
    }
    if (!m_open || !IsUsableEntryName(name))
        return nullptr;
    const std::string folded = Fold(name);
    if (folded == Fold("blob_0000"))
        return nullptr;
    if (m_usedNames.count(folded))
        return nullptr;
    _FinishOpenBlobs();
    if (m_buffer) {
        // Moved out first, so that m_buffer is already empty if Close fails and throws; a later
        // call cannot then append to the failed entry.
        std::unique_ptr<MSAXBlobFileInfo> old = std::move(m_buffer);
        if (!old->Close())
            throw MZipArchiveError::MInflate(EntryNameToWide(old->GetFileName()));
    }
    m_buffer = std::make_unique<MSAXBlobFileInfo>(&m_archive, name, m_compression);
    m_buffer->Initialise();
    m_currentEntry = name;
    m_usedNames.insert(folded);
    auto* blob = new MSAXBlobWrite(m_buffer.get(), this);
    m_blobs.insert(blob);
    return blob;
}

ISAXBlobWrite* MSAXWriterImp::GetBlob()
{
    if (!m_open)
        return nullptr;
    // Starts from the count of names in use: "blob_0001" right after Open, or "blob_0002" when one
    // named entry exists. Names already taken are stepped over.
    size_t number = m_usedNames.size();
    std::string name;
    do {
        char digits[32];
        std::snprintf(digits, sizeof digits, "blob_%04zu", number++);
        name = digits;
    } while (m_usedNames.count(Fold(name)) || name == "blob_0000");
    return GetBlob(name);
}

// Consumes the blob: on success it is deleted and the caller's pointer set to null. A blob of 1500
// bytes at the start of its entry is written as "0 1500 blob_0001", which ReadValue takes apart
// again.
bool MSAXWriterImp::WriteValue(const wchar_t* tag, ISAXBlobWrite*& blob)
{
    auto* own = dynamic_cast<MSAXBlobWrite*>(blob);
    if (!own || own->GetOwner() != this || !m_blobs.count(own)) {
        if (!own)
            delete blob; // another container's kind; a blob of another writer stays with it
        blob = nullptr;
        return false;
    }
    // Has to come before GetSize, since the blob may still be open and its extent is settled by
    // finishing it.
    own->Finish();
    // Blobs of one entry tend to follow each other, so the converted name is kept until another
    // entry's turns up.
    if (own->GetName() != m_wideEntry.first)
        m_wideEntry = {own->GetName(), EntryNameToWide(own->GetName())};
    std::wstring text;
    AppendDecimal(text, own->GetOffset());
    text += L' ';
    AppendDecimal(text, own->GetSize());
    text += L' ';
    text += m_wideEntry.second;
    WriteStartTag(tag);
    WriteCharacterData(text, true);
    WriteEndTag(tag);
    m_blobs.erase(own);
    delete own;
    blob = nullptr;
    return true;
}

bool MSAXWriterImp::HasKeptEntry(const std::string& name, const MZipEntryCache::Key& key)
{
    if (!m_open || !IsUsableEntryName(name) || m_usedNames.count(Fold(name)) || Fold(name) == Fold("blob_0000"))
        return false;
    return m_archive.HasKeptEntry(name, static_cast<int>(m_compression), key);
}

// Puts an entry from the cache into the archive in place of writing its blobs anew. The entry
// being written is closed first and cannot be continued, even when the cache then fails to
// deliver. In that case the new name stays free, and GetBlob can still write it.
bool MSAXWriterImp::TakeKeptEntry(const std::string& name, const MZipEntryCache::Key& key)
{
    if (!HasKeptEntry(name, key))
        return false;
    _FinishOpenBlobs();
    if (m_buffer) {
        std::unique_ptr<MSAXBlobFileInfo> old = std::move(m_buffer);
        m_currentEntry.clear();
        if (!old->Close())
            throw MZipArchiveError::MInflate(EntryNameToWide(old->GetFileName()));
    }
    if (!m_archive.AddKeptEntry(name, static_cast<int>(m_compression), key))
        return false;
    m_usedNames.insert(Fold(name));
    return true;
}

// Must be called before GetBlob begins the entry; from then on the name is in use and the answer
// is false.
bool MSAXWriterImp::KeyNextEntry(const std::string& name, const MZipEntryCache::Key& key)
{
    // An entry begun already may hold another writer's blobs after this one's.
    if (!m_open || m_usedNames.count(Fold(name)))
        return false;
    m_archive.KeyNextEntry(name, key);
    return true;
}

// Writes the same text as WriteValue but needs no blob object, which suits entries taken by
// TakeKeptEntry. The name must already be in use; offset and size are written as given, so they
// have to be right for that entry's data.
bool MSAXWriterImp::WriteEntryReference(const wchar_t* tag, const std::string& name, int64_t offset, int64_t size)
{
    if (!m_open || !m_usedNames.count(Fold(name)))
        return false;
    if (name != m_wideEntry.first)
        m_wideEntry = {name, EntryNameToWide(name)};
    std::wstring text;
    AppendDecimal(text, offset);
    text += L' ';
    AppendDecimal(text, size);
    text += L' ';
    text += m_wideEntry.second;
    WriteStartTag(tag);
    WriteCharacterData(text, true);
    WriteEndTag(tag);
    return true;
}

// Enciphers the file in place. The cipher works on 32-bit blocks without chaining, so the piece
// size here need not equal the 4096 that Parse deciphers at a time: both are multiples of 4 and
// cut between blocks.
bool MSAXWriterImp::_EncipherHeader(ISAXEncryptor& encryptor, const std::wstring& path)
{
    FILE* f = std::fopen(hvn::win::ToFsPath(path).c_str(), "r+b");
    if (!f)
        return false;
    unsigned char piece[1024];
    bool ok = true;
    off_t position = 0;
    for (;;) {
        const size_t got = std::fread(piece, 1, sizeof piece, f);
        if (got == 0) {
            ok = !std::ferror(f);
            break;
        }
        encryptor.EncryptBuffer(piece, static_cast<int>(got));
        // Goes back over the piece just read: the first is read from 0 to 1023 and written again
        // from 0.
        if (fseeko(f, position, SEEK_SET) != 0 || std::fwrite(piece, 1, got, f) != got) {
            ok = false;
            break;
        }
        position += static_cast<off_t>(got);
        // The position is already right after the write, but C demands a seek between writing and
        // reading on a stream open for both.
        if (fseeko(f, position, SEEK_SET) != 0) {
            ok = false;
            break;
        }
        if (got < sizeof piece)
            break;
    }
    // fclose stands first so that the file is closed after a failure too, and its own result
    // counts because buffered data may be written only now.
    return std::fclose(f) == 0 && ok;
}

// The staged file is removed on success and on failure alike. A failure also closes the archive,
// so nothing can be added after the exception.
void MSAXWriterImp::_AddStaged(const std::wstring& stagedPath, const wchar_t* entryName)
{
    if (!m_archive.AddFile(stagedPath, entryName, static_cast<int>(m_compression))) {
        m_archive.CloseArchive();
        RemoveFile(stagedPath);
        throw MSAXError::MInflate(m_fileName, stagedPath);
    }
    RemoveFile(stagedPath);
}

// Blobs, then descriptor, then header is the order of the entries. Since "header.xml" comes last,
// a container abandoned at an earlier step has none, and Parse rejects it with
// MNotAHvnProjectFile.
bool MSAXWriterImp::Close()
{
    if (!m_open)
        return false;
    // Cleared before any step that can fail, so a second Close returns false instead of starting
    // over.
    m_open = false;
    for (MSAXBlobWrite* blob : m_blobs)
        delete blob; // never written: no element refers to them
    m_blobs.clear();
    bool ok = true;
    if (m_buffer) {
        std::unique_ptr<MSAXBlobFileInfo> buffer = std::move(m_buffer);
        try {
            ok = buffer->Close();
        } catch (const MZipArchiveError::MGeneric&) {
            ok = false;
        }
    }
    if (m_writer) {
        // The writer's Close is called first in the expression, so it runs even when the buffer
        // failed. The staged file has to be complete before it is enciphered and added.
        ok = m_writer->Close() && ok;
        m_writer.reset();
    }
    const std::wstring header = m_staging->GetDirectory() + L"header.xml";
    const std::wstring descriptor = m_staging->GetDirectory() + L"blob_0000";
    std::unique_ptr<ISAXEncryptor> encryptor(CreateSAXEncryptor(m_encryption));
    if (!encryptor || !ok) {
        // The container cannot be finished: no header, so no reader takes it for a project.
        m_archive.CloseArchive();
        RemoveFile(header);
        return false;
    }
    // Without encryption the staged header is final as it is: no pass over it.
    if (encryptor->GetLevel() != SAX_ENCRYPTION_NONE && !_EncipherHeader(*encryptor, header)) {
        m_archive.CloseArchive();
        RemoveFile(header);
        throw MSAXError::MEncryptOpen(L"header.xml");
    }
    if (!encryptor->WriteDescriptor(descriptor.c_str())) {
        m_archive.CloseArchive();
        RemoveFile(header);
        throw MSAXError::MInflate(m_fileName, descriptor);
    }
    try {
        _AddStaged(descriptor, L"blob_0000");
    } catch (...) {
        // _AddStaged cleans up just the file it was given, so the staged header is removed here.
        RemoveFile(header);
        throw;
    }
    _AddStaged(header, L"header.xml");
    return m_archive.CloseArchive();
}

// ------------------------------------------------------------------------ reader

MSAXReaderImp::MSAXReaderImp(MSAXReader* reader, ReaderReferenceTable* references)
    : MSAXReaderImpBase(reader, references), m_level(static_cast<ESAXEncryptionLevel>(-1))
{
    m_idleLevel = 1;
    m_skipDepth = 1;
}

MSAXReaderImp::~MSAXReaderImp()
{
    m_blobReader.reset();
    m_source.reset();
}

// Opens the file separately for the descriptor and for the header; ReadValue opens it once more
// for blobs, because the header entry is still being read when the parser's callbacks ask for
// them. The blob source lives as long as the parse, so blob readers handed out must not be used
// afterwards. m_level is kept and can be asked for later.
void MSAXReaderImp::Parse(const wchar_t* path, ISAXPersist* root)
{
    const std::wstring widePath = path ? path : L"";
    m_blobReader.reset();
    m_source = std::make_unique<BlobSource>();
    m_source->path = widePath;
    MZipArchive headerArchive;
    if (!headerArchive.OpenArchiveRead(widePath)) {
        m_source.reset();
        throw MSAXError::MFileOpenRead(widePath);
    }
    MZipArchive descriptorArchive;
    MZipFile header;
    auto cleanUp = [&]() {
        m_decryptor.reset();
        if (header.handle)
            headerArchive.FileCloseRead(header);
        _Close();
        m_blobReader.reset();
        m_source.reset();
        descriptorArchive.CloseArchive();
        headerArchive.CloseArchive();
    };
    try {
        if (!descriptorArchive.OpenArchiveRead(widePath))
            throw MSAXError::MFileOpenRead(widePath);
        m_decryptor.reset(CreateSAXDecryptorFromContainer(descriptorArchive));
        m_level = m_decryptor->GetLevel();
        MZipArchive::MZipFileInfo info;
        // Asked before opening the entry, so that a zip file of another kind gets its own error.
        if (!headerArchive.GetFileInfo(std::string("header.xml"), info))
            throw MSAXError::MNotAHvnProjectFile();
        header = headerArchive.FileOpenRead("header.xml");
        _CreateParser();
        _StartParse(root);
        unsigned char piece[4096];
        int got;
        do {
            got = 0;
            // An extract call may return less than asked. The piece is filled up regardless, since
            // a short one would shift the cipher's block borders and be taken for the end. A
            // header of 5000 bytes gives pieces of 4096 and 904, the second final; one of 8192
            // gives two full pieces and an empty final one.
            while (got < static_cast<int>(sizeof piece)) {
                const int n = headerArchive.FileExtractBuffer(header, piece + got,
                                                              static_cast<unsigned int>(sizeof piece - got));
                if (n <= 0)
                    break;
                got += n;
            }
            m_decryptor->DecryptBuffer(piece, got);
            _ParseChunk(reinterpret_cast<const char*>(piece), got, got < static_cast<int>(sizeof piece));
        } while (got == static_cast<int>(sizeof piece));
    } catch (const MZipArchiveError::MDeflate& failure) {
        cleanUp();
        throw MSAXError::MDeflate(failure.message);
    } catch (MSAXError::MStopParsing&) {
        cleanUp();
        // A parse stopped on purpose still resolves the references gathered so far before the
        // exception goes on; the other failures skip this.
        _ResolveReferences();
        throw;
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    // Runs after the clean-up, when m_source is gone: ReadValue for a blob would return false by
    // now.
    _ResolveReferences();
}

// The reader stays owned by this object: the caller must not delete it, and it lasts until the
// next blob is read, the next end tag or the end of the parse.
bool MSAXReaderImp::ReadValue(ISAXBlobRead*& blob)
{
    const std::wstring& text = m_value;
    if (text.empty())
        return false;
    // "offset size name", read by hand: a string stream per blob costs more than the blob.
    size_t at = 0;
    int offset = 0, size = 0;
    thread_local std::wstring name; // storage kept: one reference per blob
    name.clear();
    const bool read = ReadIntToken(text, at, offset) && ReadIntToken(text, at, size) && ReadWordToken(text, at, name);
    if (!read || name.empty() || name.size() > 259 || offset < 0 || size < 0 || !m_source) {
        blob = nullptr;
        return false;
    }
    // Blobs of one entry follow each other: its name is converted once.
    if (name != m_entryName.first)
        m_entryName = {name, EntryNameFromWide(name)};
    const std::string& entry = m_entryName.second;
    // Opened at the first blob, so a document without blob references never pays for it.
    if (!m_source->archive) {
        auto archive = std::make_unique<MZipArchive>();
        if (!archive->OpenArchiveRead(m_source->path))
            throw MSAXError::MFileOpenRead(m_source->path);
        m_source->archive = std::move(archive);
    }
    // The previous reader points into the buffer, which may be replaced just below.
    m_blobReader.reset();
    // Successive blobs of one entry share the buffer, and Initialise moves it to the new offset
    // and size.
    if (!m_source->buffer || m_source->buffer->GetFileName() != entry) {
        m_source->buffer.reset();
        m_source->buffer = std::make_unique<MSAXBlobFileInfo>(m_source->archive.get(), entry);
    }
    if (!m_source->buffer->Initialise(offset, size)) {
        blob = nullptr;
        return false;
    }
    m_blobReader = std::make_unique<MSAXBlobRead>(m_source->buffer.get());
    blob = m_blobReader.get();
    return true;
}

// A blob is readable up to the end tag of its element. The buffer outlives the tag unless it has
// reached the end of its entry; ReadValue then makes a new one when needed.
void MSAXReaderImp::_HandleEndTag(const std::wstring& tag)
{
    if (m_source && m_source->buffer && m_source->buffer->IsEndOfFile())
        m_source->buffer.reset();
    m_blobReader.reset();
    MSAXReaderImpBase::_HandleEndTag(tag);
}

// Holds -1 until a parse has read a descriptor.
ESAXEncryptionLevel MSAXReaderImp::GetFileInfoEncryption()
{
    return m_level;
}

bool MSAXReaderImp::GetFileInfoEncryption(std::wstring& name)
{
    return GetSAXEncryptionLevelName(m_level, name);
}

// Empty outside a parse, because the path is dropped along with the blob source.
std::wstring MSAXReaderImp::GetArchiveFileName()
{
    return m_source ? m_source->path : std::wstring();
}

} // namespace HvnSAX
