/*
 * Takes a project preview through its whole life: a two-colour bitmap is saved as a JPEG, embedded
 * in a project file through MSAXWriter, read back by a window or directly by MSAXReader, and
 * checked pixel by pixel. PreviewTest supplies the folder, the picture and the project writer; the
 * tests vary what follows the preview, which file the window gets or which bytes the JPEG holds.
 * The stored JPEG has red and blue exchanged, and the preview's own read puts them back. TMP
 * points at the same folder, so files left behind by a read can be found there.
 */
#include "model/exchange/MSAXPreview.h"
#include <dirent.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include "model/exchange/CWndSAXPreview.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"

namespace {

// Red dominates one half and blue the other, so both an upside-down picture and a red-blue
// exchange change the pixels tested.
const COLORREF kTop = RGB(220, 30, 40);
const COLORREF kBottom = RGB(20, 40, 230);

// Each test gets its own folder, which holds the saved picture, the project files and, through
// TMP, temporary files.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_dir = m_temp.Path();
        // Must come after m_dir is set, as TMP takes its value from it.
        m_tmp = std::make_unique<testsupport::ScopedEnvironment>("TMP", m_dir);
    }
    void TearDown() override { m_tmp.reset(); }

    std::wstring WDir() const { return hvn::win::Utf8ToWide(m_dir); }
    std::wstring WPath(const char* name) const { return hvn::win::Utf8ToWide(m_dir + "/" + name); }

    // Matches on the prefix only, so the picture that MakePreview saves as preview_128x128 would
    // be listed too while it exists.
    std::vector<std::string> PreviewFiles() const
    {
        std::vector<std::string> out;
        DIR* d = ::opendir(m_dir.c_str());
        while (dirent* e = d ? ::readdir(d) : nullptr)
            if (std::strncmp(e->d_name, "preview_", 8) == 0)
                out.push_back(e->d_name);
        if (d)
            ::closedir(d);
        return out;
    }

    // A 128 x 128 picture: upper half kTop, lower half kBottom, saved as a preview.
    void MakePreview(MSAXPreview& p)
    {
        // The source must be a 128-pixel bitmap selected into the context; a memory context starts
        // with a 1 x 1 one, which SaveImage refuses.
        HDC dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr); // a fresh memory context's compatible bitmap is monochrome
        HBITMAP bm = CreateCompatibleBitmap(screen, 128, 128);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bm);
        HBRUSH top = CreateSolidBrush(kTop), bottom = CreateSolidBrush(kBottom);
        // GDI rectangles exclude their bottom edge, so row 63 is the last of kTop and row 64 the
        // first of kBottom.
        RECT upper{0, 0, 128, 64}, lower{0, 64, 128, 128};
        FillRect(dc, &upper, top);
        FillRect(dc, &lower, bottom);
        p.SetName(L"preview_128x128");
        ASSERT_TRUE(p.SaveImage(WDir(), dc));
        // A bitmap cannot be deleted while it is selected into a context, hence the old one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteObject(top);
        DeleteObject(bottom);
        DeleteDC(dc);
    }

    // A project file: "ProjectInfo" with the preview, then what `tail` writes.
    void WriteProject(const std::wstring& path, const std::function<void(MSAXWriter&)>& tail)
    {
        // The picture file belonging to p has to be gone once this function returns: callers later
        // expect PreviewFiles() to be empty.
        MSAXPreview p;
        MakePreview(p);
        MSAXWriter w;
        ASSERT_TRUE(w.Open(path.c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
        w.WriteStartTag(L"ProjectInfo");
        w.WriteStartTag(L"Previews");
        ASSERT_TRUE(p.Write(w));
        w.WriteEndTag(L"Previews");
        // ProjectInfo is still open here, so every tail has to close it, either last or before it
        // starts a sibling element.
        tail(w);
        ASSERT_TRUE(w.Close());
    }

    testsupport::TempFolder m_temp{"corvan-preview-"};
    std::string m_dir;
    std::unique_ptr<testsupport::ScopedEnvironment> m_tmp;
};

// JPEG is lossy, so each channel may differ by up to 6; kTop with red and blue exchanged is off by
// 180 and fails.
bool Near(COLORREF a, COLORREF b)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 6 && std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 6 &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 6;
}

// Reads what the window has painted by selecting its client surface into a temporary context, so
// call UpdateWindow first. The surface is deselected again before the context is deleted.
COLORREF SurfacePixel(HWND hwnd, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, hvn::win::GetClientSurface(hwnd));
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST_F(PreviewTest, SavedPictureIsBaselineRgbWithUnitQuantisationAndBgrComponents)
{
    MSAXPreview p;
    MakePreview(p);
    EXPECT_EQ(p.GetImagePath(), WDir() + L"\\preview_128x128");
    // GetImagePath returns a Windows path with a backslash; fopen and ifstream need the converted
    // form.
    const std::string fs = hvn::win::ToFsPath(std::wstring_view(p.GetImagePath()));

    FILE* f = std::fopen(fs.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
    EXPECT_EQ(cinfo.image_width, 128u);
    EXPECT_EQ(cinfo.num_components, 3);
    // Tables 0 and 1 are checked in full; a step of 1 everywhere means that quantisation only
    // rounds the coefficients.
    for (int t = 0; t < 2; ++t) {
        ASSERT_NE(cinfo.quant_tbl_ptrs[t], nullptr);
        for (int i = 0; i < DCTSIZE2; ++i)
            ASSERT_EQ(cinfo.quant_tbl_ptrs[t]->quantval[i], 1) << t << " " << i;
    }
    // jpeg_stdio_src does not take over the file, so it is closed separately, after the
    // decompressor is done with it.
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);

    // An ordinary decoder sees red and blue exchanged, upright.
    std::ifstream in(fs, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration; {} becomes the
    // end-of-stream iterator.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    hvn::gdiplus::DecodedImage img;
    ASSERT_TRUE(hvn::gdiplus::DecodeJpeg(bytes.data(), bytes.size(), img));
    // Row 10, column 10, in the upper half. Red sits in bits 16 to 23, so kTop (220, 30, 40) has
    // to come out as (40, 30, 220).
    const uint32_t top = img.pixels[10 * 128 + 10];
    EXPECT_TRUE(Near(RGB(top >> 16 & 0xFF, top >> 8 & 0xFF, top & 0xFF), RGB(40, 30, 220)));
}

TEST_F(PreviewTest, WindowShowsSavedProjectUprightInTrueColoursInCentredSquare)
{
    const std::wstring path = WPath("p.corvan");
    WriteProject(path, [](MSAXWriter& w) {
        w.WriteStartTag(L"PreviewInfo");
        MSaxPreviewInfoListEntry e(L"File", L"p.corvan");
        MSAXPreviewInfoList list;
        list.SetName(L"Parts");
        MSaxPreviewInfoListEntry part(L"Name", L"Bracket");
        // The null entries here and in the list below are skipped, so one entry and one list are
        // expected after reading.
        list.SetEntries({&part, nullptr});
        MSAXPreviewInfo info({&e}, {&list, nullptr});
        EXPECT_TRUE(info.Write(w));
        w.WriteEndTag(L"PreviewInfo");
        w.WriteEndTag(L"ProjectInfo");
    });
    CWndSAXPreview wnd;
    ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD, RECT{0, 0, 200, 128}, nullptr, 1));
    wnd.m_enabled = true;
    wnd.SetFile(path);
    wnd.UpdateWindow();
    // The file has been read by the time painting is done, so the root is examined only after
    // UpdateWindow.
    ASSERT_TRUE(wnd.IsLoaded());
    ASSERT_NE(wnd.GetRoot()->GetPreview(), nullptr);
    EXPECT_NE(wnd.GetRoot()->GetPreview()->GetPixels(), nullptr);

    // The square is 128 wide and starts at (200 - 128) / 2 = 36. Its outline therefore lies at x =
    // 36 and x = 36 + 127 = 163, and x = 100 falls well inside the picture.
    EXPECT_TRUE(Near(SurfacePixel(wnd.m_hWnd, 100, 10), kTop));
    EXPECT_TRUE(Near(SurfacePixel(wnd.m_hWnd, 100, 118), kBottom));
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 36, 60), RGB(0, 0, 0)) << "outline";
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 163, 60), RGB(0, 0, 0));

    MSAXPreviewInfo* info = wnd.GetRoot()->GetPreviewInfo();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->GetFiles().size(), 1u);
    EXPECT_EQ(info->GetFiles()[0]->GetValue(), L"p.corvan");
    ASSERT_EQ(info->GetLists().size(), 1u);
    EXPECT_EQ(info->GetLists()[0]->GetName(), L"Parts");
    ASSERT_EQ(info->GetLists()[0]->GetEntries().size(), 1u);
    EXPECT_EQ(info->GetLists()[0]->GetEntries()[0]->GetValue(), L"Bracket");

    // The same file again is not read again; the picture read stays in memory, nothing of
    // the project lands on disk.
    MSAXPreviewProjectFile* root = wnd.GetRoot();
    wnd.SetFile(path);
    wnd.Invalidate();
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.GetRoot(), root);
    EXPECT_TRUE(PreviewFiles().empty());
    EXPECT_TRUE(root->HasPreviewImage());
    EXPECT_TRUE(root->HasPreviewInfo());
    // An empty path drops the picture: the pixel that was kTop turns into the button face colour.
    wnd.SetFile(L"");
    wnd.UpdateWindow();
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 100, 10), GetSysColor(COLOR_BTNFACE));
    wnd.DestroyWindow();
}

TEST_F(PreviewTest, EmptyWindowFillsA128SquareAtX36)
{
    // Neither m_enabled nor a file is set, so only the frame and its background are painted.
    CWndSAXPreview wnd;
    ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD, RECT{0, 0, 200, 128}, nullptr, 1));
    const RECT sq = CWndSAXPreview::PreviewSquare(RECT{0, 0, 200, 128});
    EXPECT_EQ(sq.left, 36);
    EXPECT_EQ(sq.right - sq.left, 128);
    EXPECT_EQ(sq.top, 0);
    wnd.UpdateWindow();
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 35, 60), RGB(0, 0, 0)) << "outside: untouched surface";
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 36, 60), RGB(0, 0, 0)) << "outline";
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 37, 60), GetSysColor(COLOR_BTNFACE));
    // 162 is the last column inside the outline; 164 is the first one past the square, which ends
    // at 36 + 128.
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 162, 60), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 164, 60), RGB(0, 0, 0));
}

// Where the preview-only read ends decides whether the picture is decoded.
TEST_F(PreviewTest, ParseStopsAfterPreviewInfoOrCorvanOrAtTransforms)
{
    // `tail` decides which element follows the previews, and `picture` whether the parse has
    // decoded the image by the time it ends. In the "end" case no PreviewInfo, Corvan or
    // Transforms element occurs, so the preview object exists but has no pixels.
    struct Case {
        const char* name;
        std::function<void(MSAXWriter&)> tail;
        bool picture;
    };
    const Case cases[] = {
        {"info", [](MSAXWriter& w) {
             w.WriteStartTag(L"PreviewInfo");
             MSAXPreviewInfo().Write(w);
             w.WriteEndTag(L"PreviewInfo");
             w.WriteEndTag(L"ProjectInfo");
         }, true},
        {"corvan", [](MSAXWriter& w) {
             w.WriteStartTag(L"Corvan");
             w.WriteValue(L"Version", std::wstring(L"10"));
             w.WriteEndTag(L"Corvan");
             w.WriteEndTag(L"ProjectInfo");
         }, true},
        {"transforms", [](MSAXWriter& w) {
             w.WriteEndTag(L"ProjectInfo");
             w.WriteStartTag(L"Transforms");
             w.WriteValue(L"Count", std::wstring(L"0"));
             w.WriteEndTag(L"Transforms");
         }, true},
        {"end", [](MSAXWriter& w) { w.WriteEndTag(L"ProjectInfo"); }, false},
    };
    for (const Case& c : cases) {
        const std::wstring path = WPath(c.name);
        WriteProject(path, c.tail);
        CWndSAXPreview wnd;
        // A 128 x 128 client area is filled by the square, so (64, 10) lies in the upper half of
        // the picture.
        ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD, RECT{0, 0, 128, 128}, nullptr, 1));
        wnd.m_enabled = true;
        wnd.SetFile(path);
        wnd.UpdateWindow();
        EXPECT_TRUE(wnd.IsLoaded()) << c.name;
        const MSAXPreview* p = wnd.GetRoot()->GetPreview();
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->GetPixels() != nullptr, c.picture) << c.name;
        // Background colour and picture exclude each other, so the equality has to be the opposite
        // of c.picture.
        EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 64, 10) == GetSysColor(COLOR_BTNFACE), !c.picture) << c.name;
    }
    EXPECT_TRUE(PreviewFiles().empty()) << "nothing of a read lands on disk";
}

TEST_F(PreviewTest, MissingOrForeignFileShowsNothingAndIsNotReadAgain)
{
    CWndSAXPreview wnd;
    ASSERT_TRUE(wnd.Create(nullptr, L"", WS_CHILD, RECT{0, 0, 64, 64}, nullptr, 1));
    wnd.m_enabled = true;
    wnd.SetFile(WPath("missing.corvan"));
    wnd.UpdateWindow();
    // A failed read still counts as loaded, which keeps later paints from trying the file again.
    // The root exists even then; only its preview is null.
    EXPECT_TRUE(wnd.IsLoaded());
    EXPECT_EQ(wnd.GetRoot()->GetPreview(), nullptr);
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the window reads it. "PK" is how a zip file begins, so a check of those two bytes alone
    // would accept it.
    std::ofstream(m_dir + "/junk.corvan") << "PK not really a zip";
    wnd.SetFile(WPath("junk.corvan"));
    wnd.UpdateWindow();
    EXPECT_TRUE(wnd.IsLoaded());
    EXPECT_EQ(SurfacePixel(wnd.m_hWnd, 32, 32), GetSysColor(COLOR_BTNFACE));
}

// A one-component JPEG of the given size.
std::vector<uint8_t> GreyJpeg(int w, int h)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // With a null buffer and size 0, jpeg_mem_dest allocates the memory itself, and the caller has
    // to release it with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 1;
    // Has to be set before jpeg_set_defaults, which derives the JPEG colour space, and so the
    // single component, from it.
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(w), 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, r, 1);
    }
    // Only after this call do buffer and size describe the complete stream, so the copy into `out`
    // follows it.
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return out;
}

TEST_F(PreviewTest, DamagedTruncatedOrOneComponentJpegIsRefused)
{
    MSAXPreview p;
    MakePreview(p);
    const std::string fs = hvn::win::ToFsPath(std::wstring_view(p.GetImagePath()));
    std::ifstream in(fs, std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // The good file is loaded first, so the null checks in the loop prove that a failed load also
    // drops the earlier bitmap.
    ASSERT_TRUE(p.LoadImage());
    EXPECT_EQ(p.GetBitmapInfo().bmiHeader.biWidth, 128);
    EXPECT_EQ(p.GetBitmapInfo().bmiHeader.biBitCount, 32);

    // libjpeg by itself only warns about many kinds of damaged or missing entropy data and fills
    // in the rest; refusing such files takes a stricter check than waiting for a fatal error.
    std::vector<uint8_t> corrupt = good;
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i)
        corrupt[i] = 0xFF; // markers in the entropy-coded data
    std::vector<uint8_t> header = good;
    header[20] ^= 0x5A;
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
        {"corrupt", corrupt},
        {"one component", GreyJpeg(16, 16)},
        {"not a jpeg", std::vector<uint8_t>(300, 0x42)},
        {"empty", {}},
    };
    for (const auto& [name, bytes] : cases) {
        // Overwrites the file p points to; the temporary stream has flushed and closed before
        // LoadImage opens it.
        std::ofstream(fs, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    std::streamsize(bytes.size()));
        EXPECT_FALSE(p.LoadImage()) << name;
        EXPECT_EQ(p.GetBitmap(), nullptr) << name;
        EXPECT_EQ(p.GetPixels(), nullptr) << name;
    }
    ::unlink(fs.c_str());
    EXPECT_FALSE(p.LoadImage()) << "no file";
}

TEST_F(PreviewTest, PreviewInfoCopiesSkipNullSources)
{
    MSaxPreviewInfoListEntry a(L"A", L"1"), b(L"B", L"2");
    MSAXPreviewInfo info({&a, nullptr, &b}, {});
    // Null sources leave no gap: b moves up to index 1 and the order is kept.
    ASSERT_EQ(info.GetFiles().size(), 2u);
    EXPECT_NE(info.GetFiles()[0], &a) << "deep copies";
    EXPECT_EQ(info.GetFiles()[1]->GetName(), L"B");

    MSAXWriter w;
    ASSERT_TRUE(w.Open(WPath("i.corvan").c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
    EXPECT_TRUE(info.Write(w));
    ASSERT_TRUE(w.Close());
}

TEST_F(PreviewTest, WriteWithoutPictureFileFails)
{
    MSAXPreview p;
    p.SetName(L"preview_128x128");
    MSAXWriter w;
    ASSERT_TRUE(w.Open(WPath("n.corvan").c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
    // A name alone is not enough: there is neither a saved file nor a picture from a read to
    // write. The writer stays usable and still closes properly.
    EXPECT_FALSE(p.Write(w));
    ASSERT_TRUE(w.Close());
    HDC dc = CreateCompatibleDC(nullptr); // only the 1 x 1 default bitmap: no 128-pixel lines
    EXPECT_FALSE(p.SaveImage(WDir(), dc));
    DeleteDC(dc);
}

// Reading keeps the picture in memory: what is read is written back unchanged, and a
// picture with more pixels than the decoder may take leaves no image.
TEST_F(PreviewTest, ReadPictureIsKeptInMemoryWrittenBackAndBoundedInPixels)
{
    const std::wstring path = WPath("m.corvan");
    WriteProject(path, [](MSAXWriter& w) { w.WriteEndTag(L"ProjectInfo"); });
    struct Limit {
        uint64_t pixels;
        bool image;
    };
    // The picture has 128 x 128 = 16384 pixels, so a limit of 16383 is just too small. 0 selects a
    // limit that lets it through, not a limit of no pixels.
    for (const Limit limit : {Limit{0, true}, Limit{128 * 128 - 1, false}}) {
        hvn::gdiplus::SetMaxImagePixels(limit.pixels);
        MSAXPreviewProjectFile root;
        MSAXReader reader;
        try {
            // MStopParsing is how a preview-only read ends early, not a failure; other exceptions
            // still fail the test.
            reader.Parse(path.c_str(), &root);
        } catch (const MSAXError::MStopParsing&) {
        }
        // Nothing after ProjectInfo triggers the decoding in this file, so it has to be requested.
        root.DecodePreviewImage();
        // The limit outlives the decode call, so it is reset before the first ASSERT that could
        // leave the test.
        hvn::gdiplus::SetMaxImagePixels(0);
        ASSERT_NE(root.GetPreview(), nullptr);
        EXPECT_EQ(root.HasPreviewImage(), limit.image) << limit.pixels;
        EXPECT_FALSE(root.HasPreviewInfo());
        EXPECT_TRUE(root.GetPreview()->GetImagePath().empty()) << "no file of the read";
        if (!limit.image)
            continue;

        // Drawn unscaled and centred into a larger rectangle, the picture keeps its size.
        HDC screen = GetDC(nullptr);
        HBITMAP bm = CreateCompatibleBitmap(screen, 200, 200);
        ReleaseDC(nullptr, screen);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        RECT all{0, 0, 200, 200};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Centred in 200, the picture covers 36 to 163 in both directions. Row 37 is its second
        // row and row 162 its last but one, while columns 35 and 164 must stay white.
        EXPECT_EQ(root.GetPreview()->Draw(dc, all, true), 128);
        EXPECT_EQ(GetPixel(dc, 35, 100), RGB(255, 255, 255));
        EXPECT_TRUE(Near(GetPixel(dc, 36, 37), kTop));
        EXPECT_TRUE(Near(GetPixel(dc, 163, 162), kBottom));
        EXPECT_EQ(GetPixel(dc, 164, 100), RGB(255, 255, 255));
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);

        MSAXWriter w;
        ASSERT_TRUE(w.Open(WPath("again.corvan").c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
        w.WriteStartTag(L"ProjectInfo");
        w.WriteStartTag(L"Previews");
        // There is no image path after a read, so the bytes written here have to come from memory.
        EXPECT_TRUE(root.GetPreview()->Write(w));
        w.WriteEndTag(L"Previews");
        w.WriteEndTag(L"ProjectInfo");
        ASSERT_TRUE(w.Close());
    }
    MSAXPreviewProjectFile again;
    MSAXReader reader;
    try {
        reader.Parse(WPath("again.corvan").c_str(), &again);
    } catch (const MSAXError::MStopParsing&) {
    }
    // The rewritten project also ends at ProjectInfo and needs the explicit decode as well.
    again.DecodePreviewImage();
    EXPECT_TRUE(again.HasPreviewImage());
    EXPECT_EQ(again.GetPreview()->GetBitmapInfo().bmiHeader.biWidth, 128);
}

} // namespace
