/*
 * Stores one mesh, or a group in its place, inside a stream that another format has open: a text
 * header, then a body encoded as the low byte of the mode says. Read and Write check the public
 * fields, which the caller sets first, handle the header, and pass on to ReadBody or WriteBody.
 * With the compressed bit set, ReadCompressed and WriteCompressed run those same body functions on
 * a memory file. Read overwrites the mode and envelope version with what it finds, so a later
 * Write on the same object repeats them.
 */
#include "kernel/formats/MStlGlobalFileIO.h"
#include <algorithm>
#include <cwctype>
#include <memory>
#include <new>
#include <vector>
#include "common/files/MFileMemory.h"
#include "common/strings/MString.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlCompressor.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/formats/MStlQuantized.h"
#include "platform/win/Format.h"
#include "xmlpersist/zip/SAXCompression.h"

namespace {

// Write spells this text out again in its format string, so the two must change together or Read
// rejects what Write produced.
constexpr wchar_t HEADER_PREFIX[] = L"HarrowgroveGlobalStlFormat_Version_";
constexpr int32_t MEMORY_FILE_START = 0x10000;

// One unsigned conversion of the header format, as the C library's scanning reads it:
// blanks, an optional sign, at most `width` digits (0: any number), out-of-range values
// clamped to 32 bits.
bool ScanUnsigned(const wchar_t*& at, int width, uint32_t& value)
{
    while (std::iswspace(wint_t(*at)))
        ++at;
    bool negative = false;
    // A sign uses up width too: with width 2, "+12" yields 1 and leaves "2" unread.
    int used = 0;
    if (*at == L'+' || *at == L'-') {
        negative = *at == L'-';
        ++at;
        ++used;
    }
    uint64_t v = 0;
    int digits = 0;
    while (*at >= L'0' && *at <= L'9' && (width == 0 || used < width)) {
        // Saturating at 2^32 on every step keeps the product far below the 64-bit limit however
        // many digits follow, and still shows that the value was too large.
        v = std::min<uint64_t>(v * 10 + uint64_t(*at - L'0'), uint64_t(UINT32_MAX) + 1);
        ++at;
        ++used;
        ++digits;
    }
    if (digits == 0)
        return false;
    if (v > UINT32_MAX)
        v = UINT32_MAX;
    // A minus sign wraps modulo 2^32, so "-1" becomes 4294967295.
    value = negative ? uint32_t(0) - uint32_t(v) : uint32_t(v);
    return true;
}

bool Literal(const wchar_t*& at, const wchar_t* text)
{
    // If the input ends early, its terminator differs from the next literal character, so the loop
    // stops before reading past the end.
    for (; *text; ++text, ++at)
        if (*at != *text)
            return false;
    return true;
}

// The header format's three values; false unless all three are read.
bool ParseHeader(const wchar_t* text, uint32_t values[3])
{
    const wchar_t* at = text;
    // "01_00_Mode257_" after the prefix gives 1, 0 and 257. Whatever follows the mode's digits,
    // the closing underscore included, is not checked.
    return Literal(at, HEADER_PREFIX) && ScanUnsigned(at, 2, values[0]) && Literal(at, L"_") &&
           ScanUnsigned(at, 2, values[1]) && Literal(at, L"_Mode") && ScanUnsigned(at, 0, values[2]);
}

uint64_t BytesLeft(MFile& stream)
{
    const int64_t size = stream.SIZE();
    const int64_t at = stream.TELL();
    return size > at && at >= 0 ? uint64_t(size - at) : 0;
}

// Frees the raw arrays handed back by Decompress and Compress, on early returns and exceptions as
// well.
struct ArrayDeleter {
    void operator()(unsigned char* p) const { delete[] p; }
};
using Buffer = std::unique_ptr<unsigned char, ArrayDeleter>;

} // namespace

int32_t MStlGlobalFileIO::Native(MFile& on, bool reading)
{
    MStlFileIO io;
    io.SetStream(&on);
    if (mesh)
        io.BindMesh(mesh);
    else
        io.SetGroup(group);
    for (MStlFileIOPlugin* plugin : plugins)
        io.AddPlugin(plugin);
    // Versions 5.0 and 4.7 are passed on, while 5.1 and 6.0 are not; the test is the same for
    // reading and writing.
    if (nativeMajor < 5 || (nativeMajor == 5 && nativeMinor == 0))
        io.SetVersion(nativeMajor, nativeMinor);
    const int32_t code = reading ? io.Read() : io.Write();
    // The plug-ins outlive this transfer; they keep no link to it.
    for (MStlFileIOPlugin* plugin : plugins)
        if (plugin) {
            plugin->Owner = nullptr;
            plugin->Stream = nullptr;
        }
    switch (code) {
    case NATIVE_OK:
        return RESULT_OK;
    case NATIVE_COLOR_COUNT:
    case NATIVE_MARKS_COUNT:
    case NATIVE_SUBCONTOUR:
    case NATIVE_MASK:
        // The four section codes are told apart only when reading; a write reports them as a plain
        // failure.
        return reading ? RESULT_NATIVE_SECTION : RESULT_FAILED;
    default:
        return RESULT_FAILED;
    }
}

int32_t MStlGlobalFileIO::ReadBody(MFile& from, uint32_t encoding)
{
    if (encoding == ENCODING_NATIVE)
        return Native(from, true);
    if (!mesh)
        return RESULT_NO_MESH; // only the native file carries a group
    bool ok = false;
    switch (encoding) {
    case ENCODING_BINARY_STL:
        ok = mesh->ReadStl(from, 0, 0) != 0;
        break;
    case ENCODING_QUANTIZED:
        ok = ReadStlQuantized(mesh, &from);
        // Runs whether or not the block was read successfully, as in the grow-border case below.
        mesh->Update(0xFFFF);
        break;
    case ENCODING_GROW_BORDER: {
        MStlCompressor compressor;
        compressor.SetMesh(mesh);
        compressor.AttachStreamForReading(&from);
        ok = compressor.IsReadMode() && compressor.Run();
        // The compressor is detached before it is destroyed, because the stream belongs to the
        // caller.
        compressor.AttachStream(nullptr);
        mesh->Update(0xFFFF);
        break;
    }
    default:
        return RESULT_FAILED;
    }
    return ok ? RESULT_OK : RESULT_FAILED;
}

int32_t MStlGlobalFileIO::WriteBody(MFile& to, uint32_t encoding)
{
    if (encoding == ENCODING_NATIVE)
        return Native(to, false);
    if (!mesh)
        return RESULT_NO_MESH;
    bool ok = false;
    switch (encoding) {
    case ENCODING_BINARY_STL:
        ok = mesh->WriteBinaryStl(to, true);
        break;
    case ENCODING_QUANTIZED:
        ok = WriteStlQuantized(mesh, &to);
        break;
    case ENCODING_GROW_BORDER: {
        MStlCompressor compressor;
        compressor.SetMesh(mesh);
        compressor.AttachStream(&to);
        ok = compressor.IsWriteMode() && compressor.Run();
        compressor.AttachStream(nullptr);
        break;
    }
    default:
        return RESULT_FAILED;
    }
    return ok ? RESULT_OK : RESULT_FAILED;
}

int32_t MStlGlobalFileIO::ReadCompressed(uint32_t encoding)
{
    uint32_t n = 0;
    // The block is a 32-bit byte count followed by that many packed bytes. Checking the count
    // against the bytes left comes before the allocation, so a damaged count cannot ask for up to
    // 4 GiB.
    if (stream->READ(&n, 1) != 1 || n == 0 || n > BytesLeft(*stream))
        return RESULT_FAILED;
    std::vector<unsigned char> block(n);
    if (stream->READ(block.data(), n) != n)
        return RESULT_FAILED;
    unsigned char* plain = nullptr;
    unsigned long length = 0;
    const bool ok = Decompress(plain, length, block.data(), n);
    // Takes ownership before the outcome is tested, so that output from a failed call is freed
    // too.
    Buffer owned(plain);
    block = {};
    if (!ok || length > static_cast<unsigned long>(INT32_MAX))
        return RESULT_FAILED;
    MFileMemory memory;
    unsigned char empty = 0;
    // The memory file takes a signed 32-bit length, hence the limit above. When plain is null, a
    // local byte supplies a valid address.
    if (!memory.OPEN_READ(int32_t(length), plain ? plain : &empty))
        return RESULT_FAILED;
    // The caller's stream already stands behind the packed block, however much of the plain data
    // the body reader uses.
    const int32_t r = ReadBody(memory, encoding);
    memory.CLOSE();
    return r;
}

int32_t MStlGlobalFileIO::WriteCompressed(uint32_t encoding)
{
    MFileMemory memory;
    if (!memory.OPEN_WRITE(MEMORY_FILE_START, nullptr))
        return RESULT_FAILED;
    // Encoding into memory first means that a failing body adds nothing to the caller's stream
    // after the header.
    int32_t r = WriteBody(memory, encoding);
    memory.FLUSH();
    const int64_t size = memory.SIZE();
    // The memory file stops growing just below 4 GiB: a body that reached its end is cut.
    if (r == RESULT_OK && (memory.GET_RESULT() != 0 || size < 0 || uint64_t(size) >= UINT32_MAX))
        r = RESULT_FAILED;
    if (r != RESULT_OK)
        return r;
    unsigned char* packed = nullptr;
    unsigned long length = 0;
    // The memory file stays open until packing is done, since the input is its own buffer.
    Compress(packed, length, memory.GET_BUFFER(), static_cast<unsigned long>(size), 0);
    Buffer owned(packed);
    memory.CLOSE();
    if (length > UINT32_MAX)
        return RESULT_FAILED;
    const uint32_t n = uint32_t(length);
    if (stream->WRITE(&n, 1) != 1 || stream->WRITE(packed, n) != n)
        return RESULT_FAILED;
    return RESULT_OK;
}

int32_t MStlGlobalFileIO::Read()
{
    if (!mesh && !group)
        return result = RESULT_NO_MESH;
    if (!stream)
        return result = RESULT_NO_STREAM;
    if (!stream->IS_OPEN_READ())
        return result = RESULT_NOT_READABLE;
    const int64_t start = stream->TELL();
    MString header;
    uint32_t values[3];
    // A bad header returns before mode and version are touched, and without seeking back.
    if (!header.READ(*stream) || !ParseHeader(header.C_STR(), values))
        return result = RESULT_BAD_HEADER;
    envelopeMajor = uint8_t(values[0]);
    envelopeMinor = uint8_t(values[1]);
    mode = values[2];
    // Mode 257 is 0x101: encoding 1, quantized, in the compressed envelope. Bits other than the
    // low byte and 0x100 are ignored.
    const uint32_t encoding = mode & 0xFFu;
    int32_t r = RESULT_FAILED;
    try {
        if (encoding <= ENCODING_NATIVE)
            r = (mode & MODE_COMPRESSED) ? ReadCompressed(encoding) : ReadBody(*stream, encoding);
    } catch (const std::bad_alloc&) {
        r = RESULT_FAILED;
    }
    // Only the stream position is restored; changes already made to the mesh or group remain.
    if (r != RESULT_OK)
        stream->SEEK(start, 0);
    return result = r;
}

int32_t MStlGlobalFileIO::Write()
{
    if (!mesh && !group)
        return result = RESULT_NO_MESH;
    if (!stream)
        return result = RESULT_NO_STREAM;
    if (!stream->IS_OPEN_WRITE())
        return result = RESULT_NOT_WRITABLE;
    // Version 1.0 with mode 257 ends in "01_00_Mode257_". Version numbers must stay below 100,
    // because ParseHeader reads at most two digits.
    const std::wstring text = hvn::win::FormatW(L"HarrowgroveGlobalStlFormat_Version_%02u_%02u_Mode%lu_",
                                                unsigned(envelopeMajor), unsigned(envelopeMinor), uint32_t(mode));
    // The header goes out before the encoding is checked, and Write does not seek back, so after a
    // failure the stream may end in a header without a complete body.
    if (!MString(text.c_str()).WRITE(*stream))
        return result = RESULT_FAILED;
    const uint32_t encoding = mode & 0xFFu;
    int32_t r = RESULT_FAILED;
    try {
        if (encoding <= ENCODING_NATIVE)
            r = (mode & MODE_COMPRESSED) ? WriteCompressed(encoding) : WriteBody(*stream, encoding);
    } catch (const std::bad_alloc&) {
        r = RESULT_FAILED;
    }
    return result = r;
}
