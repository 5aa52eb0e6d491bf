// Print jobs on printer contexts, the user's configured printers and the output of printed
// pages: PDF and PostScript through cairo, PNG pictures, or the CUPS "lp" command.
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unistd.h>
#include <utility>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"
#include "platform/win/gdi/GdiState.h"
#include "platform/win/gdi/Printing.h"
#include "platform/win/system/Process.h"

using namespace hvn::win::gdi;

namespace {

// Guards the sink alone. It is not recursive, so a sink must not be called while it is held.
std::mutex g_sinkLock;
// The next job number, read and raised under the GDI lock in StartDocW. It starts at 1, since a
// job number must be positive to mean success.
int g_nextJob = 1;

// Built on first use. Callers hold g_sinkLock for as long as they use the reference.
hvn::win::PageSink& Sink()
{
    static hvn::win::PageSink sink;
    return sink;
}

// The carriage return is in the set because std::getline leaves it at the end of lines from files
// with Windows line ends.
std::wstring Trimmed(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t\r");
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t\r") - first + 1);
}

// Accepts only a whole decimal number from 1 to 100000. "600" gives 600, while "600dpi", "0", "-5"
// and an empty text give the fallback; an overflowing number is clamped by wcstol to a value above
// the limit and falls back too.
int Number(const std::wstring& text, int fallback)
{
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end || value <= 0 || value > 100000)
        return fallback;
    return int(value);
}

// A printer without a usable output writes nothing and is not offered.
bool Usable(const hvn::win::ConfiguredPrinter& printer)
{
    const bool kind = printer.outputKind == L"pdf" || printer.outputKind == L"ps" || printer.outputKind == L"png" ||
                      printer.outputKind == L"lp";
    return !printer.name.empty() && kind && !printer.target.empty() && printer.width > 0 && printer.height > 0;
}

// Closes one section of the printer file. Defaults are filled in here and not while reading,
// because the dpi line may come after the size lines.
void Finish(std::vector<hvn::win::ConfiguredPrinter>& printers, hvn::win::ConfiguredPrinter& current, bool open)
{
    if (!open)
        return;
    // A missing size becomes A4, 210 by 297 mm: at 300 dpi that is 2480 by 3508 pixels.
    if (current.width <= 0)
        current.width = int(std::lround(210.0 / 25.4 * current.dpi));
    if (current.height <= 0)
        current.height = int(std::lround(297.0 / 25.4 * current.dpi));
    if (Usable(current))
        printers.push_back(current);
}

// cairo's output callback. A short write, such as on a full disk, becomes an error status on the
// document surface, where WriteDocument picks it up.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
    return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                 : CAIRO_STATUS_WRITE_ERROR;
}

// Copies a page into a cairo image that the caller must destroy. On failure the surface returned
// is in an error state, so callers check its status before drawing it. The page's 0x00RRGGBB
// pixels already have the RGB24 layout.
cairo_surface_t* PageImage(const hvn::win::PrintedPage& page)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
        return image;
    // cairo wants a flush before its pixels are touched directly and mark_dirty afterwards. Rows
    // are copied one by one because the stride may be wider than the page.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < page.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        std::copy_n(page.pixels.data() + size_t(y) * size_t(page.width), size_t(page.width), row);
    }
    cairo_surface_mark_dirty(image);
    return image;
}

// The pages into an open PDF or PostScript file, each at its paper size in points.
bool WriteDocument(const std::vector<hvn::win::PrintedPage>& pages, bool postScript, FILE* file)
{
    // There are 72 points to the inch, so 2480 pixels at 300 dpi become 595.2 points. A dpi of
    // zero or less counts as 72, one point per pixel.
    const auto points = [](int pixels, int dpi) { return double(pixels) * 72.0 / double(dpi > 0 ? dpi : 72); };
    // Needs at least one page; WritePrintedPages turns an empty list away before it gets here.
    const double w = points(pages[0].width, pages[0].dpi), h = points(pages[0].height, pages[0].dpi);
    cairo_surface_t* document = postScript ? cairo_ps_surface_create_for_stream(WriteToFile, file, w, h)
                                           : cairo_pdf_surface_create_for_stream(WriteToFile, file, w, h);
    bool ok = cairo_surface_status(document) == CAIRO_STATUS_SUCCESS;
    for (const hvn::win::PrintedPage& page : pages) {
        if (!ok)
            break;
        // Pages may differ in size. cairo takes a new size only before anything is drawn on the
        // page, so it is set ahead of the context.
        const double pw = points(page.width, page.dpi), ph = points(page.height, page.dpi);
        if (postScript)
            cairo_ps_surface_set_size(document, pw, ph);
        else
            cairo_pdf_surface_set_size(document, pw, ph);
        cairo_t* cr = cairo_create(document);
        cairo_surface_t* image = PageImage(page);
        ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
        if (ok) {
            // The image is drawn one unit per pixel, so the scale shrinks it from pixels to the
            // page's size in points.
            cairo_scale(cr, pw / page.width, ph / page.height);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_paint(cr);
            cairo_show_page(cr);
            ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        }
        cairo_surface_destroy(image);
        cairo_destroy(cr);
    }
    // Finishing writes the rest of the document through WriteToFile, so it must happen while the
    // file is open, and the status is read again afterwards to catch errors from those last
    // writes.
    cairo_surface_finish(document);
    ok = ok && cairo_surface_status(document) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(document);
    return ok;
}

// Writes beside the target and renames at the end, so a failed job leaves an existing file at the
// path as it was.
bool WriteDocumentFile(const std::vector<hvn::win::PrintedPage>& pages, bool postScript, const std::string& path)
{
    const std::string temporary = path + ".writing";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = WriteDocument(pages, postScript, file);
    // The close comes first in the condition so that it runs even after a failure. Its result
    // counts because buffered data may only reach the disk here.
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

// Numbers the files from page-1.png. It stops at the first failure and leaves the pictures already
// written in the folder.
bool WritePictures(const std::vector<hvn::win::PrintedPage>& pages, const std::string& folder)
{
    if (!hvn::win::MakeFolders(folder))
        return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        cairo_surface_t* image = PageImage(pages[i]);
        const std::string name = folder + "/page-" + std::to_string(i + 1) + ".png";
        const bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
                        cairo_surface_write_to_png(image, name.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(image);
        if (!ok)
            return false;
    }
    return true;
}

// A private temporary PDF handed to "lp -d queue -t title"; lp copies it into the spool
// before it ends, so the file goes afterwards.
bool SendToQueue(const std::vector<hvn::win::PrintedPage>& pages, const std::wstring& queue)
{
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/corvan-print-XXXXXX";
    // mkstemp creates the file, open to this user only, and replaces the X characters in name,
    // which holds the real path from here on.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    FILE* file = ::fdopen(fd, "wb");
    // When fdopen fails the descriptor still belongs to this function; once it succeeds, fclose
    // closes both.
    if (!file) {
        ::close(fd);
        std::remove(name.c_str());
        return false;
    }
    bool ok = WriteDocument(pages, false, file);
    ok = std::fclose(file) == 0 && ok;
    if (ok) {
        std::shared_ptr<hvn::win::IProcess> process;
        const std::wstring title = pages[0].document.empty() ? std::wstring(L"Corvan") : pages[0].document;
        // The "--" ends the options, so the path after it is taken as a file name.
        ok = hvn::win::StartProgram(L"lp", {L"lp", L"-d", queue, L"-t", title, L"--", hvn::win::Utf8ToWide(name)},
                                    L"", &process, 0);
        DWORD code = 1;
        // True only when lp was started, the wait succeeded and the exit code is 0. The code
        // starts at 1 so that an unset value can't pass for success.
        ok = ok && process && process->Wait(120000) && process->Ended(code) && code == 0;
    }
    std::remove(name.c_str());
    return ok;
}

// Null for a context of another kind. The entry points call it with the GDI lock held and keep the
// lock while they use the pointer.
Context* Printer(HDC dc)
{
    Context* c = ToContext(dc);
    return c && c->kind == DcKind::Printer ? c : nullptr;
}

void ClearPage(Raster& page)
{
    if (page.bpp == 32) {
        // White with the alpha byte clear, as Put leaves a pixel; a row at a time.
        for (int y = 0; y < page.height; ++y) {
            uint8_t* row = page.Row(y);
            for (int x = 0; x < page.width; ++x, row += 4)
                row[0] = row[1] = row[2] = 0xFF, row[3] = 0;
        }
        return;
    }
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            page.Put(x, y, RGB(255, 255, 255));
}

} // namespace

extern "C" {

// Opens a job on a printer context, which holds one at a time: a second call before EndDoc or
// AbortDoc fails. The strings are copied, so the caller may free the record afterwards.
int StartDocW(HDC dc, const DOCINFOW* info)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = Printer(dc);
    if (!c || c->printJob) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    c->printJob = std::make_unique<PrintJobState>();
    if (info && info->lpszDocName)
        c->printJob->document = info->lpszDocName;
    if (info && info->lpszOutput)
        c->printJob->output = info->lpszOutput;
    return g_nextJob++;
}

int StartPage(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = Printer(dc);
    if (!c || !c->printJob || c->printJob->inPage)
        return SP_ERROR;
    c->printJob->inPage = true;
    // All pages of a job are drawn on the context's one raster, so it is wiped here, or the
    // previous page would show through.
    ClearPage(*c->raster);
    return 1;
}

// Copies the raster into the job as a page of 0x00RRGGBB pixels, whatever its depth. Nothing is
// written out yet; the pages gather in memory until EndDoc.
int EndPage(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = Printer(dc);
    if (!c || !c->printJob || !c->printJob->inPage)
        return SP_ERROR;
    Raster& raster = *c->raster;
    // The hook, when set, has to run before the pixels are read below.
    if (raster.flushPending)
        raster.flushPending();
    hvn::win::PrintedPage page;
    page.device = c->printerDevice;
    page.document = c->printJob->document;
    page.width = raster.width;
    page.height = raster.height;
    page.dpi = c->printerDpi;
    page.pixels.resize(size_t(raster.width) * size_t(raster.height));
    for (int y = 0; y < raster.height; ++y) {
        uint32_t* out = page.pixels.data() + size_t(y) * size_t(raster.width);
        if (raster.bpp == 32) {
            // Blue, green, red and alpha bytes.
            const uint8_t* p = raster.Row(y);
            // Bytes 0, 0, 255 are pure red and give 0x00FF0000. The alpha byte is dropped.
            for (int x = 0; x < raster.width; ++x, p += 4)
                out[x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            continue;
        }
        for (int x = 0; x < raster.width; ++x) {
            const COLORREF colour = raster.Get(x, y);
            // A COLORREF keeps red in its lowest byte, so red and blue change places: RGB(255, 0,
            // 0) is 0x000000FF and becomes 0x00FF0000.
            out[x] = uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
        }
    }
    c->printJob->pages.push_back(std::move(page));
    c->printJob->inPage = false;
    return 1;
}

// Takes the job off the context and delivers its pages: first to the sink, then to the output
// named in StartDocW or, without one, to the configured printer of that name.
int EndDoc(HDC dc)
{
    std::unique_ptr<PrintJobState> job;
    std::wstring device;
    {
        std::lock_guard<std::recursive_mutex> guard(G().lock);
        Context* c = Printer(dc);
        if (!c || !c->printJob)
            return SP_ERROR;
        // Moved out under the lock so that the slow part, writing files or waiting for lp, runs
        // without blocking other GDI calls. The context can take a new job from here on.
        job = std::move(c->printJob);
        device = c->printerDevice;
    }
    // An open page ends with the document, as a driver would print it.
    if (job->inPage)
        return SP_ERROR;
    hvn::win::PageSink sink;
    {
        std::lock_guard<std::mutex> guard(g_sinkLock);
        // The sink is copied and called after the lock is released, so it may itself call
        // SetPageSink without a deadlock. A sink replaced meanwhile can still receive this job's
        // pages.
        sink = Sink();
    }
    if (sink)
        for (const hvn::win::PrintedPage& page : job->pages)
            sink(page);
    // A document without pages counts as printed, and no file is made.
    if (job->pages.empty())
        return 1;
    if (!job->output.empty()) {
        const std::wstring& out = job->output;
        // The ending picks the format: "out.ps" and "out.PS" give PostScript, anything else PDF.
        const bool ps = out.size() >= 3 && (out.compare(out.size() - 3, 3, L".ps") == 0 ||
                                            out.compare(out.size() - 3, 3, L".PS") == 0);
        return hvn::win::WritePrintedPages(job->pages, ps ? L"ps" : L"pdf", out) ? 1 : SP_ERROR;
    }
    // Reads the printer file afresh, so its state at this moment decides where the pages go, not
    // that at StartDocW.
    for (const hvn::win::ConfiguredPrinter& printer : hvn::win::ConfiguredPrinters())
        if (printer.name == device)
            return hvn::win::WritePrintedPages(job->pages, printer.outputKind, printer.target) ? 1 : SP_ERROR;
    // A printer installed for testing has no output beside the sink.
    return 1;
}

// Drops the job with its finished pages and any open one; neither the sink nor an output sees
// them.
int AbortDoc(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = Printer(dc);
    if (!c || !c->printJob)
        return SP_ERROR;
    c->printJob.reset();
    return 1;
}

} // extern "C"

namespace hvn::win {

// Reads the file anew on each call: a [name] line opens a printer and key=value lines fill it in.
// Keys are matched exactly, unknown ones are skipped, and a missing file gives an empty list.
std::vector<ConfiguredPrinter> ConfiguredPrinters()
{
    std::vector<ConfiguredPrinter> printers;
    std::ifstream file(UserConfigFolder() + "/printers.ini");
    if (!file)
        return printers;
    ConfiguredPrinter current;
    bool open = false;
    std::string raw;
    while (std::getline(file, raw)) {
        const std::wstring line = Trimmed(Utf8ToWide(raw));
        if (line.empty() || line[0] == L'#' || line[0] == L';')
            continue;
        if (line.front() == L'[' && line.back() == L']') {
            // A new header completes the section before it. The last section has no header after
            // it and is completed after the loop.
            Finish(printers, current, open);
            current = ConfiguredPrinter{};
            current.name = Trimmed(line.substr(1, line.size() - 2));
            open = true;
            continue;
        }
        const size_t equals = line.find(L'=');
        // Settings ahead of the first header belong to no printer and are skipped.
        if (!open || equals == std::wstring::npos)
            continue;
        // Splits at the first equals sign, so a value may contain more of them.
        const std::wstring key = Trimmed(line.substr(0, equals)), value = Trimmed(line.substr(equals + 1));
        if (key == L"dpi")
            current.dpi = Number(value, 300);
        else if (key == L"width")
            current.width = Number(value, 0);
        else if (key == L"height")
            current.height = Number(value, 0);
        else if (key == L"colour")
            current.colour = value != L"0";
        else if (key == L"default")
            current.isDefault = value == L"1";
        else if (key == L"output") {
            // The first blank parts kind from target, so the target may hold blanks itself: "pdf
            // /tmp/my page.pdf" gives "pdf" and "/tmp/my page.pdf". Without a blank the target
            // stays empty and Usable rejects the printer.
            const size_t blank = value.find(L' ');
            current.outputKind = value.substr(0, blank);
            current.target = blank == std::wstring::npos ? std::wstring() : Trimmed(value.substr(blank + 1));
        }
    }
    Finish(printers, current, open);
    return printers;
}

std::vector<std::wstring> PrinterNames()
{
    std::vector<std::wstring> names;
    for (const ConfiguredPrinter& printer : ConfiguredPrinters())
        names.push_back(printer.name);
    // Test printers follow the configured ones, and a name already listed is not repeated.
    for (const std::wstring& name : detail::InstalledTestPrinters())
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

// Takes the first printer marked as default, else the first configured, else the first test
// printer; empty when there is none.
std::wstring DefaultPrinterName()
{
    const std::vector<ConfiguredPrinter> configured = ConfiguredPrinters();
    for (const ConfiguredPrinter& printer : configured)
        if (printer.isDefault)
            return printer.name;
    if (!configured.empty())
        return configured.front().name;
    const std::vector<std::wstring> installed = detail::InstalledTestPrinters();
    return installed.empty() ? std::wstring() : installed.front();
}

// Answers the sink that was set before, so a caller can put it back later.
PageSink SetPageSink(PageSink sink)
{
    std::lock_guard<std::mutex> guard(g_sinkLock);
    return std::exchange(Sink(), std::move(sink));
}

// The target is a file path for pdf and ps, a folder for png and a queue name for lp. An unknown
// kind fails.
bool WritePrintedPages(const std::vector<PrintedPage>& pages, const std::wstring& kind, const std::wstring& target)
{
    if (pages.empty() || target.empty())
        return false;
    // PageImage copies width times height pixels without looking at the vector's size, so a page
    // whose count doesn't match would be read past its end. One such page refuses the whole job
    // before anything is written.
    for (const PrintedPage& page : pages)
        if (page.width <= 0 || page.height <= 0 || page.pixels.size() != size_t(page.width) * size_t(page.height))
            return false;
    if (kind == L"pdf" || kind == L"ps")
        return WriteDocumentFile(pages, kind == L"ps", ToFsPath(std::wstring_view(target)));
    if (kind == L"png")
        return WritePictures(pages, ToFsPath(std::wstring_view(target)));
    if (kind == L"lp")
        return SendToQueue(pages, target);
    return false;
}

} // namespace hvn::win
