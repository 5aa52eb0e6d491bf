/*
 * Owns the printer context and the two global blocks that describe the printer, and answers
 * questions about the device from them. Replacing a handle releases the former one, and copying
 * duplicates the blocks first and then opens a second context from the duplicates. Device figures
 * pass through Caps, which gives 0 without a context, while the DICOM kind takes its colours and
 * conversions from its own members. Save and Load exchange part of the settings with the registry
 * as text; Load checks margins against the page size, so that should be set beforehand.
 */
#include "guicontrols/printing/MPrintInfo.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <locale>
#include <sstream>

#include "base/settings/MRegKey.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/SystemFacts.h"

namespace {

constexpr wchar_t kKey[] = L"SOFTWARE\\Harrowgrove\\Printing";

MRegKey SettingsKey()
{
    return MRegKey(kKey, MRegKey(HKEY_CURRENT_USER, 0));
}

// A copy of a global block of its own; null for none.
HGLOBAL Duplicate(HGLOBAL block)
{
    if (!block)
        return nullptr;
    // The size of the allocation, which can exceed what was asked for; driver data behind the
    // public structure is copied along with it.
    const SIZE_T size = GlobalSize(block);
    const void* from = GlobalLock(block);
    HGLOBAL copy = from ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    void* to = copy ? GlobalLock(copy) : nullptr;
    // If allocating or locking fails, the result is null and nothing leaks; the source is unlocked
    // either way.
    if (to) {
        std::memcpy(to, from, size);
        GlobalUnlock(copy);
    } else if (copy) {
        GlobalFree(copy);
        copy = nullptr;
    }
    if (from)
        GlobalUnlock(block);
    return copy;
}

// Rounded to the nearest whole number, halves away from zero.
long Round(float value)
{
    // The cast cuts towards zero, so the half must carry the value's sign: 2.5 gives 3 and -2.5
    // gives -3.
    return value >= 0.0f ? long(value + 0.5f) : long(value - 0.5f);
}

// The names of a locked DEVNAMES block.
struct Names {
    std::wstring driver, device;
};

// The names are held as strings of their own, so they stay usable after the block is unlocked or
// freed. A null block, or one too small for its header, gives empty names.
Names ReadNames(HGLOBAL block)
{
    Names names;
    const auto* head = block ? static_cast<const DEVNAMES*>(GlobalLock(block)) : nullptr;
    if (!head)
        return names;
    const size_t size = GlobalSize(block);
    if (size >= sizeof(DEVNAMES)) {
        names.driver = hvn::win::DevNamesString(head, size, head->wDriverOffset);
        names.device = hvn::win::DevNamesString(head, size, head->wDeviceOffset);
    }
    GlobalUnlock(block);
    return names;
}

} // namespace

MPrintInfo::MPrintInfo() = default;

MPrintInfo::MPrintInfo(const MPrintInfo& other)
{
    // The member initialisers have already set the handles to null, so the freeing steps in
    // CopySettings find nothing to release.
    CopySettings(other);
}

MPrintInfo& MPrintInfo::operator=(const MPrintInfo& other)
{
    // Copying onto itself would free the blocks before they are duplicated.
    if (this != &other)
        CopySettings(other);
    return *this;
}

void MPrintInfo::CopySettings(const MPrintInfo& other)
{
    m_pageSize = other.m_pageSize;
    m_margins = other.m_margins;
    m_resolution = other.m_resolution;
    m_logicalUnits = other.m_logicalUnits;
    m_halftoning = other.m_halftoning;
    m_whiteBackground = other.m_whiteBackground;
    m_kind = other.m_kind;
    m_dicomFrameSize = other.m_dicomFrameSize;
    m_dicomFrameResolution = other.m_dicomFrameResolution;
    m_dicomColor = other.m_dicomColor;
    // Taken over as it is for now. If it is the other object's printer context, the last step
    // below puts this object's own context in its place; any other target is shared.
    m_targetDC = other.m_targetDC;
    m_info = other.m_info;
    m_singlePageJobs = other.m_singlePageJobs;
    FreeDevNames();
    FreeDevMode();
    m_devNames = Duplicate(other.m_devNames);
    m_devMode = Duplicate(other.m_devMode);
    // A context of its own for the same printer: each object deletes the one it holds.
    DeletePrinterDC();
    // Made only if the other object has a context and the names could be duplicated. Without a
    // device mode, the null passed on makes the driver use its defaults.
    if (other.m_printerDC && m_devNames) {
        const Names names = ReadNames(m_devNames);
        const auto* mode = m_devMode ? static_cast<const DEVMODEW*>(GlobalLock(m_devMode)) : nullptr;
        m_printerDC = CreateDCW(names.driver.c_str(), names.device.c_str(), nullptr, mode);
        if (mode)
            GlobalUnlock(m_devMode);
    }
    // The page size stays the one copied, whatever context could be made.
    if (m_targetDC == other.m_printerDC)
        m_targetDC = m_printerDC;
}

MPrintInfo::~MPrintInfo()
{
    DeletePrinterDC();
    FreeDevNames();
    FreeDevMode();
}

void MPrintInfo::SetPrinterDC(HDC dc)
{
    // Setting the handle already held must not delete it.
    if (m_printerDC && m_printerDC != dc)
        DeleteDC(m_printerDC);
    m_printerDC = dc;
    // A null context leaves the last page size standing, and a DICOM page keeps the size its frame
    // resolution gave it.
    if (m_kind == ePrinterKindWindows && dc)
        m_pageSize = CSize(GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT));
}

void MPrintInfo::DeletePrinterDC()
{
    if (m_printerDC)
        DeleteDC(m_printerDC);
    m_printerDC = nullptr;
}

void MPrintInfo::SetDevNames(void* block)
{
    // Passing the same handle again, as after a print dialog that kept its block, must not free
    // it.
    if (m_devNames && m_devNames != block)
        GlobalFree(m_devNames);
    m_devNames = static_cast<HGLOBAL>(block);
}

void MPrintInfo::FreeDevNames()
{
    if (m_devNames)
        GlobalFree(m_devNames);
    m_devNames = nullptr;
}

void MPrintInfo::SetDevMode(void* block)
{
    if (m_devMode && m_devMode != block)
        GlobalFree(m_devMode);
    m_devMode = static_cast<HGLOBAL>(block);
}

void MPrintInfo::FreeDevMode()
{
    if (m_devMode)
        GlobalFree(m_devMode);
    m_devMode = nullptr;
}

int MPrintInfo::Caps(int index) const
{
    // Without a context the callers see 0: no unprintable margins, not monochrome, and no length
    // in a Windows conversion.
    return m_printerDC ? GetDeviceCaps(m_printerDC, index) : 0;
}

void MPrintInfo::GetMinMargins(CRect& margins) const
{
    margins.left = Caps(PHYSICALOFFSETX);
    margins.top = Caps(PHYSICALOFFSETY);
    // What the printable width and the left offset leave over: a sheet 5000 wide with 4800
    // printable and an offset of 120 has 80 at the right.
    margins.right = Caps(PHYSICALWIDTH) - Caps(HORZRES) - Caps(PHYSICALOFFSETX);
    margins.bottom = Caps(PHYSICALHEIGHT) - Caps(VERTRES) - Caps(PHYSICALOFFSETY);
}

short MPrintInfo::GetPageOrientation() const
{
    const auto* mode = m_devMode ? static_cast<const DEVMODEW*>(GlobalLock(m_devMode)) : nullptr;
    if (!mode)
        return -1;
    // Read out before unlocking, since the pointer is not to be used afterwards.
    const short orientation = mode->dmOrientation;
    GlobalUnlock(m_devMode);
    return orientation;
}

void MPrintInfo::SetPageOrientation(short orientation)
{
    if (!m_devNames || !m_devMode)
        return;
    const Names names = ReadNames(m_devNames);
    auto* mode = static_cast<DEVMODEW*>(GlobalLock(m_devMode));
    if (!mode)
        return;
    if (mode->dmOrientation != orientation) {
        mode->dmOrientation = orientation;
        // Swaps left with top and right with bottom: 10, 20, 30, 40 becomes 20, 10, 40, 30. Done
        // only on a real change, as a second swap would bring the old margins back.
        m_margins = CRect(m_margins.top, m_margins.left, m_margins.bottom, m_margins.right);
    }
    // The mode stays locked until the context is made from it. For a Windows printer SetPrinterDC
    // also reads the new physical page, so the page size turns too; if no context can be made, the
    // old size remains.
    SetPrinterDC(CreateDCW(names.driver.c_str(), names.device.c_str(), nullptr, mode));
    GlobalUnlock(m_devMode);
}

bool MPrintInfo::GetIsMonochromeDevice() const
{
    return Caps(NUMCOLORS) == 2;
}

bool MPrintInfo::IsHalftoningAvailable() const
{
    return hvn::win::GetSystemFacts().majorVersion > 3 && Caps(NUMCOLORS) == 2;
}

int MPrintInfo::GetNumColors() const
{
    // For a Windows printer deeper than 8 bits per pixel, GetDeviceCaps reports -1 here, not a
    // count.
    return m_kind == ePrinterKindDicom ? 256 : Caps(NUMCOLORS);
}

int MPrintInfo::GetBitsPixel() const
{
    return m_kind == ePrinterKindDicom ? 8 : Caps(BITSPIXEL);
}

bool MPrintInfo::_ForceColor() const
{
    // Read once and kept until Reset, so that repeated colour tests don't go back to the profile.
    // Only the value 1 forces colour; a missing entry or application object counts as no.
    if (!m_forceColorRead) {
        CWinApp* app = AfxGetApp();
        m_forceColor = app && app->GetProfileInt(L"Printing", L"Force color", 0) == 1;
        m_forceColorRead = true;
    }
    return m_forceColor;
}

bool MPrintInfo::IsPrinterColored() const
{
    // The forced colour outranks the device mode but not a DICOM printer's own setting.
    if (m_kind != ePrinterKindDicom && _ForceColor())
        return true;
    if (m_kind == ePrinterKindDicom)
        return m_dicomColor;
    if (m_kind != ePrinterKindWindows)
        return false;
    const auto* mode = m_devMode ? static_cast<const DEVMODEW*>(GlobalLock(m_devMode)) : nullptr;
    if (!mode)
        return false;
    const bool colour = mode->dmColor == DMCOLOR_COLOR;
    GlobalUnlock(m_devMode);
    return colour;
}

void MPrintInfo::SetDicomFrameResolution(int n)
{
    m_dicomFrameResolution = n;
    m_pageSize = CSize(n, n);
}

void MPrintInfo::SelectAllPages()
{
    // Pages count from 0: three pages select 0, 1 and 2. Pages selected earlier stay selected,
    // even beyond the count.
    for (uint32_t page = 0; page < m_pages; ++page)
        m_selected.insert(page);
}

unsigned long MPrintInfo::MmToPoints(float mm, int perInch) const
{
    // At 300 points per inch, 10 mm is 118.11 and becomes 118.
    if (m_kind == ePrinterKindWindows)
        return (unsigned long)Round(float(perInch) * (mm / 25.4f));
    if (m_dicomFrameSize == 0.0f || m_dicomFrameResolution == 0)
        return 0;
    // Millimetres per frame pixel, the same in both directions: 200 mm over 1000 pixels is 0.2, so
    // 10 mm becomes 50 pixels. The test above keeps both divisions away from zero.
    const float pitch = m_dicomFrameSize / float(m_dicomFrameResolution);
    return (unsigned long)Round(mm / pitch);
}

float MPrintInfo::PointsToMm(unsigned long points, int perInch) const
{
    if (m_kind == ePrinterKindWindows)
        return perInch ? float(points) / float(perInch) * 25.4f : 0.0f;
    if (m_dicomFrameResolution == 0)
        return 0.0f;
    return m_dicomFrameSize / float(m_dicomFrameResolution) * float(points);
}

unsigned long MPrintInfo::ConvertMmToPointsInX(float mm) const
{
    // X and Y ask for their own density, as a printer's may differ; a DICOM printer ignores it.
    return MmToPoints(mm, Caps(LOGPIXELSX));
}

unsigned long MPrintInfo::ConvertMmToPointsInY(float mm) const
{
    return MmToPoints(mm, Caps(LOGPIXELSY));
}

float MPrintInfo::ConvertPointsToMmInX(unsigned long points) const
{
    return PointsToMm(points, Caps(LOGPIXELSX));
}

float MPrintInfo::ConvertPointsToMmInY(unsigned long points) const
{
    return PointsToMm(points, Caps(LOGPIXELSY));
}

bool MPrintInfo::Save()
{
    MRegKey key = SettingsKey();
    // Left, top, right, bottom, parted by spaces; Load reads them in this order.
    const std::wstring margins = std::to_wstring(m_margins.left) + L" " + std::to_wstring(m_margins.top) + L" " +
                                 std::to_wstring(m_margins.right) + L" " + std::to_wstring(m_margins.bottom);
    key.SetRegStr(L"Margins", margins.c_str());
    key.SetRegStr(L"Halftoning", m_halftoning ? L"1" : L"0");
    // Always the C locale's point, six decimals.
    std::wostringstream resolution;
    resolution.imbue(std::locale::classic());
    resolution.setf(std::ios::fixed);
    resolution.precision(6);
    resolution << m_resolution;
    key.SetRegStr(L"Resolution", resolution.str().c_str());
    key.SetRegStr(L"White Background", m_whiteBackground ? L"1" : L"0");
    // Without a device mode the paper size stored earlier is left in place, and likewise the
    // device name without a names block.
    if (const auto* mode = m_devMode ? static_cast<const DEVMODEW*>(GlobalLock(m_devMode)) : nullptr) {
        key.SetRegStr(L"Page Size", std::to_wstring(mode->dmPaperSize).c_str());
        GlobalUnlock(m_devMode);
    }
    if (m_devNames) {
        m_deviceName = ReadNames(m_devNames).device;
        key.SetRegStr(L"Device Name", m_deviceName.c_str());
    }
    return true;
}

// A setting that cannot be read keeps its present value, and the result is true even then.
bool MPrintInfo::Load()
{
    MRegKey key = SettingsKey();
    std::wstring text;
    if (key.GetRegStr(L"Margins", text)) {
        // Four whole numbers or none: a partial text, a negative margin or margins that
        // leave the known page no printable area would print nothing or off the paper.
        std::wistringstream in(text);
        in.imbue(std::locale::classic());
        int32_t edges[4] = {0, 0, 0, 0};
        bool sound = true;
        // The first bad number ends the reading: "10 20 x 5" stops at the third, and all four
        // margins become 0.
        for (int32_t& edge : edges)
            sound = sound && (in >> edge) && edge >= 0;
        // Added in 64 bits, since two large stored values could overflow 32.
        const int64_t across = int64_t(edges[0]) + edges[2], down = int64_t(edges[1]) + edges[3];
        // The sums must stay below the page size: on a page 5000 wide, 2500 and 2500 are refused.
        // With no page size known, only the signs are checked.
        if (sound && m_pageSize.cx > 0 && m_pageSize.cy > 0)
            sound = across < m_pageSize.cx && down < m_pageSize.cy;
        m_margins = sound ? CRect(edges[0], edges[1], edges[2], edges[3]) : CRect(0, 0, 0, 0);
    }
    if (key.GetRegStr(L"Halftoning", text))
        m_halftoning = std::wcstol(text.c_str(), nullptr, 10) != 0;
    if (key.GetRegStr(L"Resolution", text)) {
        std::wistringstream in(text);
        in.imbue(std::locale::classic());
        float value = 0;
        // A quality that is no number or not above 0 would size no picture at all.
        m_resolution = (in >> value) && std::isfinite(value) && value > 0 ? value : 0.25f;
    }
    if (key.GetRegStr(L"Page Size", text))
        if (auto* mode = m_devMode ? static_cast<DEVMODEW*>(GlobalLock(m_devMode)) : nullptr) {
            // Changes the block in place, for contexts made from it later; the present context and
            // the page size stay as they are.
            mode->dmPaperSize = short(std::wcstol(text.c_str(), nullptr, 10));
            GlobalUnlock(m_devMode);
        }
    if (key.GetRegStr(L"White Background", text))
        m_whiteBackground = std::wcstol(text.c_str(), nullptr, 10) != 0;
    if (key.GetRegStr(L"Device Name", text))
        m_deviceName = text;
    return true;
}
