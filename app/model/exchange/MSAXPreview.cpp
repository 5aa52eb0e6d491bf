/*
 * Keeps a project's preview picture as JPEG, either as bytes read from the project or as a file
 * written here, and converts it to and from bitmaps and XML. Reading a project fills the byte
 * buffer tag by tag, LoadImage decodes it into the DIB section that Draw uses, and SaveImage goes
 * the other way, from a device context to a file that Write later copies into a blob. Bytes in
 * memory take precedence over the file. The information lists own their items through raw pointers
 * and copy them deeply. The project handler at the end joins both parts and throws to end the
 * parse early.
 */
#include "model/exchange/MSAXPreview.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/gdiplus/JpegErrorManager.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// Unit of the blob and file copies; the loops that read take a chunk shorter than this as the last
// one.
constexpr int kChunk = 1024;

// ITU-T T.81 Annex K.1 example tables, natural order.
const unsigned int kLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  //
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,  //
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,  //
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const unsigned int kChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

std::string FsPath(const std::wstring& path)
{
    return hvn::win::ToFsPath(std::wstring_view(path));
}

// Replaces an earlier file of ours; refuses links.
FILE* CreateForWriting(const std::wstring& path)
{
    // The mode 0600 applies only when the file is created; O_NOFOLLOW makes the open fail when the
    // last path component is a symbolic link.
    const int fd = ::open(FsPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor and fclose closes both; on failure the descriptor
    // is still ours to close.
    FILE* f = ::fdopen(fd, "wb");
    if (!f)
        ::close(fd);
    return f;
}

// The steps between setjmp and the end of libjpeg's work own nothing with a destructor.
struct EncodeJob {
    FILE* file;
    HDC dc;
    HBITMAP bitmap;
    BITMAPINFO* info;
    uint8_t* row;
    int32_t width, height;
};

// Runs the whole compression inside one jump region. The caller installs the error manager
// beforehand and destroys `cinfo` afterwards, whatever the result, so no exit here has to release
// anything.
bool Encode(jpeg_compress_struct& cinfo, hvn::gdiplus::JpegErrorManager& err, const EncodeJob& job)
{
    // An error raised inside libjpeg lands here a second time with a nonzero value. The jump
    // target is valid only while this function is active, which is why each function that calls
    // libjpeg for its main work sets its own.
    if (setjmp(err.jump))
        return false;
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, job.file);
    cinfo.image_width = JDIMENSION(job.width);
    cinfo.image_height = JDIMENSION(job.height);
    cinfo.input_components = 3;
    // Must be set before jpeg_set_defaults, which derives the file's colour space and component
    // settings from it.
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Scale 0: every step clamps to 1.
    jpeg_add_quant_table(&cinfo, 0, kLuminance, 0, TRUE);
    // With scale 0 an entry of 99 becomes (99 * 0 + 50) / 100 = 0 and is raised to 1, the finest
    // quantization. Both tables have to follow jpeg_set_defaults, which installs tables of its
    // own.
    jpeg_add_quant_table(&cinfo, 1, kChrominance, 0, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int32_t r = 0; r < job.height; ++r) {
        // Scan lines of a bottom-up request count from the bottom: r from the top.
        if (GetDIBits(job.dc, job.bitmap, UINT(job.height - 1 - r), 1, job.row, job.info, DIB_RGB_COLORS) != 1)
            return false;
        // libjpeg reads 3 * width bytes from the row; the padding GetDIBits may add behind them is
        // ignored.
        JSAMPROW rows[1] = {job.row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Needs all the announced lines: libjpeg raises an error, and so jumps, when fewer were
    // written.
    jpeg_finish_compress(&cinfo);
    return true;
}

// State shared by the two decoding passes. `data` has to stay alive through both, since libjpeg
// reads from it directly; `pixels` and `line` are filled in between them.
struct DecodeJob {
    const uint8_t* data;
    size_t size;
    void* pixels; // the DIB's memory, set once the size is known
    uint8_t* line;
};

// Two passes so that the line buffer is allocated outside the jump region: the first reads
// the header and creates the DIB, the second decodes.
bool DecodeHeader(jpeg_decompress_struct& cinfo, hvn::gdiplus::JpegErrorManager& err, DecodeJob& job)
{
    if (setjmp(err.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, job.data, static_cast<unsigned long>(job.size));
    // TRUE makes a stream that holds only tables an error instead of a result of its own.
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    // Pictures we write have three components; anything else has no place in the copy.
    if (cinfo.num_components != 3 || cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > 0x7FFFFFFF || cinfo.image_height > 0x7FFFFFFF ||
        uint64_t(cinfo.image_width) * cinfo.image_height > hvn::gdiplus::MaxImagePixels())
        return false;
    jpeg_start_decompress(&cinfo);
    // DecodeLines reads three bytes per pixel, and the DIB is sized from the output dimensions, so
    // both are confirmed here before anything is allocated from them.
    return cinfo.output_components == 3 && cinfo.output_width == cinfo.image_width &&
           cinfo.output_height == cinfo.image_height;
}

bool DecodeLines(jpeg_decompress_struct& cinfo, hvn::gdiplus::JpegErrorManager& err, DecodeJob& job)
{
    // Set again because the jump target of DecodeHeader ended when that function returned.
    if (setjmp(err.jump))
        return false;
    const uint32_t width = cinfo.output_width;
    // Rows of 32-bit pixels need no padding, so one pointer can run through the whole section
    // without a stride.
    auto* out = static_cast<uint8_t*>(job.pixels);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {job.line};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            return false;
        for (uint32_t x = 0; x < width; ++x) {
            // The bytes keep their order, because the file's "RGB" already holds blue, green, red
            // as a DIB expects; the fourth byte is unused in a BI_RGB bitmap.
            out[0] = job.line[3 * x];
            out[1] = job.line[3 * x + 1];
            out[2] = job.line[3 * x + 2];
            out[3] = 0;
            out += 4;
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// The whole file, when it is a regular file of at most `limit` bytes.
bool ReadWholeFile(const std::wstring& path, int64_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    const int fd = ::open(FsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st{};
    // The checks use the open descriptor rather than the path, so they concern the very file that
    // is read below.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit;
    if (ok) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (ok && done < out.size()) {
            // A read may deliver less than asked, hence the loop. End of file or an error before
            // the size seen by fstat fails the whole read; bytes appended after that moment are
            // not read.
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            ok = n > 0;
            done += ok ? size_t(n) : 0;
        }
    }
    ::close(fd);
    // A partial read is not handed out. An empty regular file, however, succeeds with an empty
    // buffer, which LoadImage checks for itself.
    if (!ok)
        out.clear();
    return ok;
}

} // namespace

MSAXPreview::MSAXPreview() = default;

MSAXPreview::~MSAXPreview()
{
    // The file written by SaveImage lives only as long as this object, so a Write that depends on
    // it has to come first.
    RemoveImageFile();
    FreeBitmap();
}

void MSAXPreview::FreeBitmap()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
    // Both are reset together: the pixel memory belongs to the DIB section and is gone once the
    // bitmap is deleted, and HasImage and Draw go by the pointer.
    m_bitmap = nullptr;
    m_pixels = nullptr;
}

void MSAXPreview::RemoveImageFile()
{
    if (!m_imagePath.empty())
        ::unlink(FsPath(m_imagePath).c_str());
    // Cleared even if the unlink failed, so the same path is not tried again.
    m_imagePath.clear();
}

bool MSAXPreview::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Preview") {
        // Forgets the format of an earlier preview, so that an "Image" is accepted only after an
        // "ImageFormat" of its own.
        m_imageFormat.clear();
        return true;
    }
    if (tag == L"Dimension")
        return true;
    if (tag == L"Width" || tag == L"Height") {
        SaxReadValue(reader, tag == L"Width" ? m_width : m_height);
        return true;
    }
    if (tag == L"ImageFormat") {
        reader.ReadValue(m_imageFormat);
        // The text is kept even when it is not "jpeg"; the test for "Image" below then turns the
        // picture down.
        return m_imageFormat == L"jpeg";
    }
    if (tag != L"Image" || m_imageFormat != L"jpeg")
        return false;

    // The new picture replaces both earlier sources, the file and the bytes. A bitmap already
    // decoded stays until the next LoadImage.
    RemoveImageFile();
    m_imageData.clear();
    // The name the picture is written back under.
    if (m_name.empty())
        m_name = L"preview_image";
    ISAXBlobRead* blob = nullptr;
    MSAXStreamBinaryIn* in = reader.ReadValue(blob) && blob ? blob->GetStream() : nullptr;
    if (!in)
        return false;
    char chunk[kChunk];
    for (;;) {
        const int n = in->ReadBuffer(chunk, kChunk);
        if (n <= 0)
            break;
        // Tested before the insert, so the buffer does not grow past the limit. Too large a
        // picture is dropped entirely and its memory given back, since a cut JPEG would be of no
        // use.
        if (int64_t(m_imageData.size()) + n > MAX_IMAGE_BYTES) {
            m_imageData.clear();
            m_imageData.shrink_to_fit();
            return false;
        }
        m_imageData.insert(m_imageData.end(), chunk, chunk + n);
        // A short chunk ends the data. When the length is an exact multiple of 1024, the next read
        // returns nothing and ends the loop above instead.
        if (n < kChunk)
            break;
    }
    return true;
}

// Takes the picture from memory if there is one, otherwise from the file of SaveImage. False means
// that no picture was written, though the "Preview" element is still closed properly.
bool MSAXPreview::Write(MSAXWriter& writer) const
{
    writer.WriteStartTag(L"Preview");
    writer.WriteStartTag(L"Dimension");
    SaxWriteValue(writer, L"Width", m_width);
    SaxWriteValue(writer, L"Height", m_height);
    writer.WriteEndTag(L"Dimension");
    // Has to precede "Image", because HandleTag accepts a picture only once it knows the format.
    writer.WriteValue(L"ImageFormat", std::wstring(L"jpeg"));
    ISAXBlobWrite* blob = writer.GetBlob(hvn::win::WideToAnsi(m_name));
    if (blob && !m_imageData.empty()) {
        // 2500 bytes, for example, go out as 1024, 1024 and 452.
        for (size_t at = 0; at < m_imageData.size(); at += kChunk)
            blob->GetStream()->WriteBuffer(reinterpret_cast<const char*>(m_imageData.data() + at),
                                           int(std::min<size_t>(kChunk, m_imageData.size() - at)));
        writer.WriteValue(L"Image", blob);
        writer.WriteEndTag(L"Preview");
        return true;
    }
    FILE* file = m_imagePath.empty() ? nullptr : std::fopen(FsPath(m_imagePath).c_str(), "rbe");
    if (!file || !blob) {
        if (file)
            std::fclose(file);
        // An unwritten blob stays with the writer, which drops it at close.
        writer.WriteEndTag(L"Preview");
        return false;
    }
    char chunk[kChunk];
    for (;;) {
        const size_t n = std::fread(chunk, 1, kChunk, file);
        // For a file whose length is a multiple of 1024 the last read gives 0 bytes, and nothing
        // is written for it.
        if (n > 0)
            blob->GetStream()->WriteBuffer(chunk, int(n));
        if (n < size_t(kChunk))
            break;
    }
    std::fclose(file);
    writer.WriteValue(L"Image", blob);
    writer.WriteEndTag(L"Preview");
    return true;
}

bool MSAXPreview::SaveImage(const std::wstring& folder, HDC dc)
{
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    // The signs are tested first because a negative size converted to uint64_t would become huge;
    // the 64-bit product then cannot overflow.
    if (!bitmap || m_width <= 0 || m_height <= 0 ||
        uint64_t(m_width) * uint64_t(m_height) > hvn::gdiplus::MaxImagePixels())
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    // From here on the earlier picture is gone, even if saving fails. Clearing the bytes matters
    // as well: Write and LoadImage prefer them and would otherwise go on using the old picture.
    RemoveImageFile();
    m_imageData.clear();
    const std::wstring path = folder + L"\\" + m_name;
    FILE* file = CreateForWriting(path);
    if (!file)
        return false;
    // Recorded before encoding, so that a file left incomplete by a later failure is still removed
    // by RemoveImageFile.
    m_imagePath = path;
    // Without a buffer this copies no pixels; it finds out whether the bitmap can be queried
    // before the encoder starts.
    if (!GetDIBits(dc, bitmap, 0, UINT(m_height), nullptr, &info, DIB_RGB_COLORS)) {
        std::fclose(file);
        return false;
    }
    // A 24-bit scan line is padded to a multiple of 4 bytes, and this is always enough: a width of
    // 3 needs 9 bytes, padded to 12, and gets 16.
    std::vector<uint8_t> row(size_t(m_width) * 4 + 4, 0);
    // Zeroed so that jpeg_destroy_compress can be called even if creation failed. The error
    // manager goes in before Encode because jpeg_create_compress can already report errors.
    jpeg_compress_struct cinfo{};
    hvn::gdiplus::JpegErrorManager err{};
    err.Install(cinfo);
    const bool ok = Encode(cinfo, err, EncodeJob{file, dc, bitmap, &info, row.data(), m_width, m_height});
    jpeg_destroy_compress(&cinfo);
    // Buffered data may reach the disk only at the close, so a failing fclose means a failed save.
    const bool closed = std::fclose(file) == 0;
    return ok && closed;
}

bool MSAXPreview::LoadImage()
{
    // Done first, so a failed load leaves no picture rather than the previous one.
    FreeBitmap();
    std::vector<uint8_t> saved;
    if (m_imageData.empty() && (m_imagePath.empty() || !ReadWholeFile(m_imagePath, MAX_IMAGE_BYTES, saved)))
        return false;
    // A reference, so the bytes of a read picture are not copied; `saved` holds data only when the
    // file was used.
    const std::vector<uint8_t>& bytes = m_imageData.empty() ? saved : m_imageData;
    if (bytes.empty())
        return false;
    jpeg_decompress_struct cinfo{};
    hvn::gdiplus::JpegErrorManager err{};
    err.Install(cinfo);
    DecodeJob job{bytes.data(), bytes.size(), nullptr, nullptr};
    bool ok = DecodeHeader(cinfo, err, job);
    // Owned here, outside the functions that set jump targets, so a jump out of libjpeg cannot
    // skip its destructor.
    std::vector<uint8_t> line;
    if (ok) {
        std::memset(&m_bitmapInfo, 0, sizeof m_bitmapInfo);
        BITMAPINFOHEADER& h = m_bitmapInfo.bmiHeader;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = LONG(cinfo.output_width);
        // A positive height makes the section bottom-up, although the decoder stores the top line
        // first; Draw makes up for this by mirroring.
        h.biHeight = LONG(cinfo.output_height);
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        HDC screen = GetDC(nullptr);
        m_bitmap = CreateDIBSection(screen, &m_bitmapInfo, DIB_RGB_COLORS, &m_pixels, nullptr, 0);
        ReleaseDC(nullptr, screen);
        ok = m_bitmap != nullptr && m_pixels != nullptr;
    }
    if (ok) {
        // One decoded line, 3 bytes per pixel: 384 for a width of 128.
        line.assign(size_t(cinfo.output_components) * cinfo.output_width, 0);
        job.line = line.data();
        job.pixels = m_pixels;
        ok = DecodeLines(cinfo, err, job);
    }
    jpeg_destroy_decompress(&cinfo);
    // Also drops a section that was only partly filled, so HasImage is true only for a completely
    // decoded picture.
    if (!ok)
        FreeBitmap();
    return ok;
}

int MSAXPreview::Draw(HDC dc, const RECT& rect, bool crop) const
{
    if (!m_pixels)
        return 0;
    const BITMAPINFOHEADER& h = m_bitmapInfo.bmiHeader;
    // The rows are decoded top first into a bottom-up section: drawn mirrored, they stand.
    if (!crop)
        return StretchDIBits(dc, rect.left, rect.bottom, rect.right - rect.left, -(rect.bottom - rect.top), 0, 0,
                             h.biWidth, h.biHeight, m_pixels, &m_bitmapInfo, DIB_RGB_COLORS, SRCCOPY);
    // Summed in 64 bits so that large coordinates do not overflow. For a rect from 0 to 200 and a
    // picture 128 wide, left is (200 - 128) / 2 = 36; a picture larger than the rect starts before
    // it and sticks out on both sides.
    const int left = int((int64_t(rect.left) + rect.right - h.biWidth) / 2);
    const int top = int((int64_t(rect.top) + rect.bottom - h.biHeight) / 2);
    // Starts at the lower edge with a negative height, which mirrors the rows: with top 36 and
    // height 128, drawing runs from 164 upwards.
    return StretchDIBits(dc, left, top + h.biHeight, h.biWidth, -h.biHeight, 0, 0, h.biWidth, h.biHeight, m_pixels,
                         &m_bitmapInfo, DIB_RGB_COLORS, SRCCOPY);
}

// ---------------------------------------------------------------------------------------
// Preview information

namespace {

// Start tag, text, end tag; all three done, their answers combined.
bool WriteText(MSAXWriter& writer, const wchar_t* tag, const std::wstring& text)
{
    bool ok = writer.WriteStartTag(tag);
    // The call stands before `&& ok`, so it is made even after a failure and the end tag still
    // follows.
    ok = writer.WriteValue(text) && ok;
    ok = writer.WriteEndTag(tag) && ok;
    return ok;
}

template <class T>
bool WriteEach(MSAXWriter& writer, const wchar_t* outer, const wchar_t* inner, const std::vector<T*>& items)
{
    writer.WriteStartTag(outer);
    for (T* item : items) {
        // A null item or one that fails to write ends the list with false, after closing the open
        // tags; the items before it have already been written.
        if (!item) {
            writer.WriteEndTag(outer);
            return false;
        }
        writer.WriteStartTag(inner);
        const bool ok = item->Write(writer);
        writer.WriteEndTag(inner);
        if (!ok) {
            writer.WriteEndTag(outer);
            return false;
        }
    }
    writer.WriteEndTag(outer);
    return true;
}

// The handler of the element being read: a new item, owned by the list.
template <class T>
bool PushNew(std::vector<T*>& items, MSAXReader& reader)
{
    // The list owns the item while the reader keeps using it as a handler, so the list must not be
    // cleared while that element is being read.
    auto* item = new T;
    items.push_back(item);
    reader.PushTagHandler(item);
    return true;
}

template <class T>
void DeleteAll(std::vector<T*>& items)
{
    for (T* item : items)
        delete item;
    // Without this the list would keep pointers to deleted items, and a second clearing would
    // delete them again.
    items.clear();
}

std::vector<MSaxPreviewInfoListEntry*> CopyEntries(const std::vector<MSaxPreviewInfoListEntry*>& entries)
{
    std::vector<MSaxPreviewInfoListEntry*> out;
    // Null entries are skipped, so the result may be shorter than the source. The caller owns the
    // copies.
    for (const MSaxPreviewInfoListEntry* e : entries)
        if (e)
            out.push_back(new MSaxPreviewInfoListEntry(e->GetName(), e->GetValue()));
    return out;
}

} // namespace

void MSaxPreviewInfoListEntry::Clear()
{
    m_name.clear();
    m_value.clear();
}

bool MSaxPreviewInfoListEntry::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Name")
        reader.ReadValue(m_name);
    else if (tag == L"Value")
        reader.ReadValue(m_value);
    // Tags other than these two are accepted too, but their content is not stored.
    return true;
}

bool MSaxPreviewInfoListEntry::Write(MSAXWriter& writer) const
{
    if (!WriteText(writer, L"Name", m_name))
        return false;
    return WriteText(writer, L"Value", m_value);
}

MSAXPreviewInfoList::~MSAXPreviewInfoList()
{
    m_name.clear();
    ClearEntries();
}

void MSAXPreviewInfoList::Clear()
{
    m_name.clear();
    ClearEntries();
}

void MSAXPreviewInfoList::ClearEntries()
{
    DeleteAll(m_entries);
}

void MSAXPreviewInfoList::SetEntries(const std::vector<MSaxPreviewInfoListEntry*>& entries)
{
    // Copied before the old entries are deleted, because the argument may hold this list's own
    // pointers, as GetEntries returns them.
    std::vector<MSaxPreviewInfoListEntry*> copy = CopyEntries(entries);
    ClearEntries();
    m_entries = std::move(copy);
}

bool MSAXPreviewInfoList::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"List" || tag == L"Entries")
        return true;
    // The parent test ties the name to the list itself; a "Name" under another parent is turned
    // down here.
    if (tag == L"Name" && reader.GetParentTag(1) == L"List") {
        reader.ReadValue(m_name);
        return true;
    }
    if (tag == L"Entry" && reader.GetParentTag(1) == L"Entries")
        return PushNew(m_entries, reader);
    return false;
}

bool MSAXPreviewInfoList::Write(MSAXWriter& writer) const
{
    if (!WriteText(writer, L"Name", m_name))
        return false;
    return WriteEntries(writer);
}

bool MSAXPreviewInfoList::WriteEntries(MSAXWriter& writer) const
{
    // An empty list still produces the "Entries" element, with nothing in it.
    return WriteEach(writer, L"Entries", L"Entry", m_entries);
}

MSAXPreviewInfo::MSAXPreviewInfo(const std::vector<MSaxPreviewInfoListEntry*>& files,
                                 const std::vector<MSAXPreviewInfoList*>& lists)
{
    SetFiles(files);
    SetLists(lists);
}

MSAXPreviewInfo::~MSAXPreviewInfo()
{
    Clear();
}

void MSAXPreviewInfo::Clear()
{
    ClearFiles();
    ClearLists();
}

void MSAXPreviewInfo::ClearFiles()
{
    DeleteAll(m_files);
}

void MSAXPreviewInfo::ClearLists()
{
    DeleteAll(m_lists);
}

void MSAXPreviewInfo::SetFiles(const std::vector<MSaxPreviewInfoListEntry*>& files)
{
    std::vector<MSaxPreviewInfoListEntry*> copy = CopyEntries(files);
    ClearFiles();
    m_files = std::move(copy);
}

void MSAXPreviewInfo::SetLists(const std::vector<MSAXPreviewInfoList*>& lists)
{
    // Built completely before ClearLists runs, since the sources may be the lists this object
    // owns, as returned by GetLists.
    std::vector<MSAXPreviewInfoList*> copy;
    for (const MSAXPreviewInfoList* source : lists) {
        if (!source)
            continue;
        auto* list = new MSAXPreviewInfoList;
        list->SetName(source->GetName());
        // Copies the entries as well, so the new list shares nothing with its source.
        list->SetEntries(source->GetEntries());
        copy.push_back(list);
    }
    ClearLists();
    m_lists = std::move(copy);
}

bool MSAXPreviewInfo::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"File" || tag == L"Lists")
        return true;
    // Files and lists are told apart by their parent: an "Entry" counts only under "File" and a
    // "List" only under "Lists".
    if (tag == L"Entry" && reader.GetParentTag(1) == L"File")
        return PushNew(m_files, reader);
    if (tag == L"List" && reader.GetParentTag(1) == L"Lists")
        return PushNew(m_lists, reader);
    return false;
}

bool MSAXPreviewInfo::Write(MSAXWriter& writer) const
{
    // If the files fail, the lists are not written at all.
    return WriteFiles(writer) && WriteLists(writer);
}

bool MSAXPreviewInfo::WriteFiles(MSAXWriter& writer) const
{
    return WriteEach(writer, L"File", L"Entry", m_files);
}

bool MSAXPreviewInfo::WriteLists(MSAXWriter& writer) const
{
    return WriteEach(writer, L"Lists", L"List", m_lists);
}

// ---------------------------------------------------------------------------------------
// Preview-only reading

MSAXPreviewProjectFile::~MSAXPreviewProjectFile()
{
    delete m_preview;
    delete m_info;
}

bool MSAXPreviewProjectFile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"ProjectInfo" || tag == L"Previews")
        return true;
    if (tag == L"Preview") {
        // A repeated element replaces the earlier one, so the last preview read counts. The object
        // stays owned here while the reader uses it as a handler.
        delete m_preview;
        m_preview = new MSAXPreview;
        reader.PushTagHandler(m_preview);
        return true;
    }
    if (tag == L"PreviewInfo") {
        delete m_info;
        m_info = new MSAXPreviewInfo;
        reader.PushTagHandler(m_info);
        return true;
    }
    // Ends the read for a project that reaches this element without a "PreviewInfo" before it.
    if (tag == L"Transforms")
        throw MSAXError::MStopParsing();
    return false;
}

void MSAXPreviewProjectFile::HandleEndTag(const std::wstring& tag)
{
    // Once "PreviewInfo" closes, the parse stops, so a "Preview" placed after it would not be
    // read.
    if (tag == L"PreviewInfo" || tag == L"Corvan")
        throw MSAXError::MStopParsing();
}

void MSAXPreviewProjectFile::InitAfterLoading()
{
    DecodePreviewImage();
}

void MSAXPreviewProjectFile::DecodePreviewImage()
{
    // The result is not passed on; callers learn from HasPreviewImage whether a picture is there.
    if (m_preview)
        m_preview->LoadImage();
}

bool MSAXPreviewProjectFile::Write(MSAXWriter&) const
{
    // This handler only reads; nothing is written and the answer is always false.
    return false;
}
