/*
 * Makes device contexts from device names and packs printer settings into global-memory blocks.
 * CreateDCW looks a name up among the configured printers first, then in a process-wide map that
 * the test functions fill, list and clear under g_lock, and passes size, resolution and traits on
 * to CreatePrinterDC. The two builders hand back unlocked movable blocks whose text is UTF-16, and
 * DevNamesString reads one name back out of such a block within a byte limit.
 */
#include "platform/win/gdi/Printing.h"

#include "platform/win/gdi/GdiState.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/system/GlobalMemory.h"

namespace {

struct TestPrinter {
    int width = 0;
    int height = 0;
    int dpi = 0;
    hvn::win::PrinterTraits traits;
};

std::mutex g_lock;

// Built on first use. The reference is unprotected, so callers hold g_lock for as long as they use
// it.
std::map<std::wstring, TestPrinter>& Printers()
{
    static std::map<std::wstring, TestPrinter> printers;
    return printers;
}

} // namespace

extern "C" HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* mode)
{
    // The usual way to ask for the screen: "DISPLAY" as the driver, no device.
    if (!device && driver && std::wstring(driver) == L"DISPLAY")
        return CreateCompatibleDC(nullptr);
    if (!device) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (std::wstring(device) == L"DISPLAY")
        return CreateCompatibleDC(nullptr);
    TestPrinter printer;
    bool found = false;
    // A configured printer wins over a test printer of the same name, and the test map is then not
    // consulted.
    for (const hvn::win::ConfiguredPrinter& configured : hvn::win::ConfiguredPrinters())
        if (configured.name == device) {
            printer = TestPrinter{configured.width, configured.height, configured.dpi, {!configured.colour, true}};
            found = true;
            break;
        }
    if (!found) {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = Printers().find(device);
        if (it == Printers().end()) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return nullptr;
        }
        // Copied while the lock is held, so a RemovePrintersForTesting that follows cannot pull
        // the entry away.
        printer = it->second;
    }
    // Turns the local copy only: a 2480 x 3508 page becomes 3508 x 2480, while the stored printer
    // stays portrait.
    if (mode && mode->dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(printer.width, printer.height);
    HDC dc = hvn::win::CreatePrinterDC(printer.width, printer.height, printer.dpi, printer.traits);
    if (dc) {
        std::lock_guard<std::recursive_mutex> guard(hvn::win::gdi::G().lock);
        hvn::win::gdi::ToContext(dc)->printerDevice = device;
    }
    return dc;
}

namespace hvn::win {

void InstallPrinterForTesting(const std::wstring& device, int width, int height, int dpi, PrinterTraits traits)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Installing a name again replaces the former entry.
    Printers()[device] = TestPrinter{width, height, dpi, traits};
}

namespace detail {
std::vector<std::wstring> InstalledTestPrinters()
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::wstring> names;
    for (const auto& [name, printer] : Printers())
        names.push_back(name);
    return names;
}
} // namespace detail

void RemovePrintersForTesting()
{
    std::lock_guard<std::mutex> guard(g_lock);
    Printers().clear();
}

// Lays the names out one after another behind the 8-byte header, which is 4 units. With driver
// "winspool" and device "PDF" the offsets are 4, 4 + 8 + 1 = 13 and 13 + 3 + 1 = 17.
HGLOBAL CreateDevNames(const std::wstring& driver, const std::wstring& device, const std::wstring& output)
{
    const std::u16string names[3] = {WideToUtf16(driver), WideToUtf16(device), WideToUtf16(output)};
    const size_t header = sizeof(DEVNAMES) / sizeof(char16_t);
    size_t units = header;
    WORD offsets[3];
    for (int i = 0; i < 3; ++i) {
        // Only the start of a name has to fit a WORD; the last name may run past that limit.
        if (units > 0xFFFF)
            return nullptr;
        offsets[i] = WORD(units);
        units += names[i].size() + 1;
    }
    // The zeroed block supplies the terminators, since the copies below write only the characters.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, units * sizeof(char16_t));
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    const DEVNAMES head{offsets[0], offsets[1], offsets[2], 0};
    std::memcpy(bytes, &head, sizeof head);
    for (int i = 0; i < 3; ++i)
        std::memcpy(bytes + size_t(offsets[i]) * sizeof(char16_t), names[i].data(), names[i].size() * sizeof(char16_t));
    GlobalUnlock(block);
    return block;
}

std::wstring DevNamesString(const DEVNAMES* names, size_t blockBytes, WORD offset)
{
    if (!names)
        return {};
    const auto* units = reinterpret_cast<const uint8_t*>(names);
    std::u16string text;
    // A whole unit must fit: in a 36-byte block offset 17 reads bytes 34 and 35 and then stops. An
    // offset beyond the block gives an empty string.
    for (size_t at = size_t(offset) * sizeof(char16_t); at + sizeof(char16_t) <= blockBytes; at += sizeof(char16_t)) {
        char16_t unit;
        std::memcpy(&unit, units + at, sizeof unit);
        if (!unit)
            break;
        text += unit;
    }
    return Utf16ToWide(text);
}

HGLOBAL CreateDevMode(const std::wstring& device, short orientation, short paperSize, short colour)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEW));
    auto* mode = static_cast<DEVMODEW*>(GlobalLock(block));
    if (!mode) {
        GlobalFree(block);
        return nullptr;
    }
    const std::u16string name = WideToUtf16(device);
    // At most 31 units are copied, so the zeroed 32nd stays as the terminator.
    std::copy_n(name.data(), std::min<size_t>(name.size(), 31), mode->dmDeviceName);
    mode->dmSpecVersion = 0x0401;
    mode->dmSize = WORD(sizeof(DEVMODEW));
    mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COLOR;
    mode->dmOrientation = orientation;
    mode->dmPaperSize = paperSize;
    mode->dmColor = colour;
    mode->dmCopies = 1;
    GlobalUnlock(block);
    return block;
}

} // namespace hvn::win
