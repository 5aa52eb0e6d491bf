#include "machines/buildprep/preparation/DivazozOdireSets.h"

#include <charconv>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <locale>
#include <sstream>

#include "common/files/MFileName.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/FindFiles.h"
#include "platform/win/files/Profile.h"
#include "platform/win/shell/ShellFolders.h"

namespace {

constexpr const wchar_t* kFileType = L"DivazozOdirePredefinedParameters";
constexpr const wchar_t* kExtension = L".clp";
constexpr int32_t kUnlimitedSkin = INT32_MAX;
constexpr size_t kMaxPath = 260;
// A value longer than this is cut.
constexpr DWORD kValueBuffer = 513;

// The C library's _wtol: leading blanks, an optional sign, decimal digits; 0 without any.
int32_t ParseLong(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (value <= int64_t(INT32_MAX) + 1)
            value = value * 10 + (text[i] - L'0');
    value = negative ? -value : value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// _wtof in the C locale whatever the user's: leading blanks, then as much of a number as
// there is; 0 without one.
float ParseFloat(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow.push_back(c < 128 ? char(c) : '?');
    std::istringstream in(narrow);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    return in.fail() ? 0.0f : float(value);
}

// "%f" in the C locale: six decimals and a point.
std::wstring FixedSix(double value)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return error == std::errc() ? std::wstring(text, end) : L"0.000000";
}

class Writer {
public:
    explicit Writer(const std::wstring& path) : m_path(path) {}
    void Text(const wchar_t* section, const wchar_t* key, const std::wstring& value)
    {
        m_ok = ::WritePrivateProfileStringW(section, key, value.c_str(), m_path.c_str()) && m_ok;
    }
    void Number(const wchar_t* section, const wchar_t* key, int32_t value) { Text(section, key, std::to_wstring(value)); }
    bool Ok() const { return m_ok; }

private:
    std::wstring m_path;
    bool m_ok = true;
};

class Reader {
public:
    explicit Reader(const std::wstring& path) : m_path(path) {}
    // Empty when the key is absent (an empty value counts as absent).
    std::wstring Text(const wchar_t* section, const wchar_t* key)
    {
        wchar_t buffer[kValueBuffer] = {};
        ::GetPrivateProfileStringW(section, key, L"", buffer, kValueBuffer, m_path.c_str());
        return buffer;
    }
    // Stores a present key; a missing one makes the read fail.
    void Number(const wchar_t* section, const wchar_t* key, int32_t& field)
    {
        const std::wstring text = Text(section, key);
        if (text.empty())
            ok = false;
        else
            field = ParseLong(text);
    }
    bool ok = true;

private:
    std::wstring m_path;
};

} // namespace

void ResetCLPredefinedParameters(MCLPredefinedParameters& p)
{
    p = MCLPredefinedParameters{1,      0,      1250,   1250,   10000, 1250000, 50000, 1250000, 50000, 250000,
                                25000,  250000, 25000,  0.0f,   1000,  true,    true,  0,       2,     0,
                                0,      1000,   1000,   50000,  5,     10000,   0,     0};
}

std::wstring GetDivazozOdireParameterFolder()
{
    return hvn::win::JoinPath(hvn::win::Utf8ToWide(hvn::win::SpecialFolderPath(CSIDL_COMMON_APPDATA)), L"Harrowgrove/Corvan/DivazozOdire/");
}

MFileName DivazozOdireSetFile(const std::wstring& folder, const std::wstring& name)
{
    MFileName file;
    file.SET_FILE_PART(name.c_str(), 256);
    std::wstring path = folder + file.GET_FILE_PART() + kExtension;
    if (path.size() > kMaxPath - 1)
        path.resize(kMaxPath - 1);
    return MFileName(path.c_str());
}

std::vector<std::wstring> ListDivazozOdireSets(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE search = ::FindFirstFileW((folder + L"*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    const size_t extensionLength = std::wcslen(kExtension);
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::wstring name = entry.cFileName;
        const size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos && name.size() - dot == extensionLength && name.compare(dot, std::wstring::npos, kExtension) == 0)
            names.push_back(name.substr(0, dot));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

bool WriteCLPredefinedParameters(MCLPredefinedParameters& p, const MFileName& file)
{
    Writer w(file.GET());
    w.Text(L"General", L"FileType", kFileType);
    w.Number(L"Version", L"Major", p.majorVersion);
    w.Number(L"Version", L"Minor", p.minorVersion);
    w.Text(L"Platform", L"Size", p.platformSize == 1 ? L"400_400" : L"250_250");
    w.Number(L"SliceParameters", L"SliceThickness", p.sliceThickness);
    w.Number(L"SliceParameters", L"SupportSliceThickness", p.supportSliceThickness);
    w.Number(L"SliceParameters", L"BeamCompensation", p.beamCompensation);
    if (p.skinMode == 0)
        p.skinThickness = kUnlimitedSkin;
    w.Number(L"SliceParameters", L"SkinThickness", p.skinMode == 1 ? 0 : p.skinThickness);
    w.Number(L"FixParameters", L"GapFillMax", p.gapFillMaximum);
    w.Number(L"FixParameters", L"GapFillIterations", p.gapFillIterations);
    w.Number(L"FixParameters", L"ContourFilterOpen", p.contourFilterOpen);
    w.Number(L"FixParameters", L"ContourFilterClosed", p.contourFilterClosed);
    w.Text(L"FixParameters", L"Smoothing", p.smoothing == 1 ? L"Normal" : p.smoothing == 2 ? L"Heavy" : L"Off");
    w.Text(L"QuadrantParameters", L"Enabled", p.quadrantsEnabled ? L"true" : L"false");
    w.Number(L"QuadrantParameters", L"SizeX", p.quadrantSizeX);
    w.Number(L"QuadrantParameters", L"SizeY", p.quadrantSizeY);
    w.Number(L"QuadrantParameters", L"OverlapX", p.quadrantOverlapX);
    w.Number(L"QuadrantParameters", L"OverlapY", p.quadrantOverlapY);
    w.Text(L"IslandParameters", L"Enabled", p.islandsEnabled ? L"true" : L"false");
    w.Number(L"IslandParameters", L"SizeX", p.islandSizeX);
    w.Number(L"IslandParameters", L"SizeY", p.islandSizeY);
    w.Number(L"IslandParameters", L"ShiftX", p.islandShiftX);
    w.Number(L"IslandParameters", L"ShiftY", p.islandShiftY);
    w.Text(L"IslandParameters", L"Angle", FixedSix(double(p.islandAngle)));
    w.Number(L"Additional Contours", L"Inside Number", p.insideContourCount);
    w.Number(L"Additional Contours", L"Outside Number", p.outsideContourCount);
    w.Number(L"Additional Contours", L"Inside Distance", p.insideContourDistance);
    w.Number(L"Additional Contours", L"Outside Distance", p.outsideContourDistance);
    return w.Ok();
}

bool ReadCLPredefinedParameters(MCLPredefinedParameters& p, const MFileName& file)
{
    Reader r(file.GET());
    if (r.Text(L"General", L"FileType") != kFileType)
        r.ok = false;
    r.Number(L"Version", L"Major", p.majorVersion);
    if (p.majorVersion != 1)
        r.ok = false;
    r.Number(L"Version", L"Minor", p.minorVersion);
    if (p.minorVersion != 0)
        r.ok = false;
    const std::wstring size = r.Text(L"Platform", L"Size");
    if (size == L"250_250")
        p.platformSize = 0;
    else if (size == L"400_400" || size == L"600_400")
        p.platformSize = 1;
    else
        r.ok = false;
    r.Number(L"SliceParameters", L"SliceThickness", p.sliceThickness);
    r.Number(L"SliceParameters", L"SupportSliceThickness", p.supportSliceThickness);
    r.Number(L"SliceParameters", L"BeamCompensation", p.beamCompensation);
    const std::wstring skin = r.Text(L"SliceParameters", L"SkinThickness");
    if (skin.empty()) {
        r.ok = false;
    } else {
        p.skinThickness = ParseLong(skin);
        if (p.skinThickness == 0) {
            p.skinMode = 1;
        } else if (p.skinThickness == kUnlimitedSkin) {
            p.skinMode = 0;
            p.skinThickness = 0;
        } else {
            p.skinMode = 2;
        }
    }
    r.Number(L"FixParameters", L"GapFillMax", p.gapFillMaximum);
    r.Number(L"FixParameters", L"GapFillIterations", p.gapFillIterations);
    r.Number(L"FixParameters", L"ContourFilterOpen", p.contourFilterOpen);
    r.Number(L"FixParameters", L"ContourFilterClosed", p.contourFilterClosed);
    const std::wstring smoothing = r.Text(L"FixParameters", L"Smoothing");
    if (smoothing.empty())
        r.ok = false;
    else if (smoothing == L"Off")
        p.smoothing = 0;
    else if (smoothing == L"Normal")
        p.smoothing = 1;
    else if (smoothing == L"Heavy")
        p.smoothing = 2;
    // Scanning stays on unless the key says otherwise in so many words.
    const std::wstring quadrants = r.Text(L"QuadrantParameters", L"Enabled");
    p.quadrantsEnabled = quadrants.empty() || quadrants == L"true";
    r.Number(L"QuadrantParameters", L"SizeX", p.quadrantSizeX);
    r.Number(L"QuadrantParameters", L"SizeY", p.quadrantSizeY);
    r.Number(L"QuadrantParameters", L"OverlapX", p.quadrantOverlapX);
    r.Number(L"QuadrantParameters", L"OverlapY", p.quadrantOverlapY);
    const std::wstring islands = r.Text(L"IslandParameters", L"Enabled");
    p.islandsEnabled = islands.empty() || islands == L"true";
    r.Number(L"IslandParameters", L"SizeX", p.islandSizeX);
    r.Number(L"IslandParameters", L"SizeY", p.islandSizeY);
    r.Number(L"IslandParameters", L"ShiftX", p.islandShiftX);
    r.Number(L"IslandParameters", L"ShiftY", p.islandShiftY);
    const std::wstring angle = r.Text(L"IslandParameters", L"Angle");
    if (angle.empty())
        r.ok = false;
    else
        p.islandAngle = ParseFloat(angle);
    r.Number(L"Additional Contours", L"Inside Number", p.insideContourCount);
    r.Number(L"Additional Contours", L"Outside Number", p.outsideContourCount);
    r.Number(L"Additional Contours", L"Inside Distance", p.insideContourDistance);
    r.Number(L"Additional Contours", L"Outside Distance", p.outsideContourDistance);
    return r.ok;
}
