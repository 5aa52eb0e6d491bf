// System files: Windows INI text through the profile calls. Numbers are written "%f" in
// the C locale whatever the user's locale (a comma would break every other reader), names
// are kept as UTF-8 bytes read as ANSI text, as 8-bit profile calls would store them.
#include <charconv>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Profile.h"

namespace Corvan {

namespace {

// General holds the two version numbers; the active index, the record count and all record keys go
// to UCS.
constexpr const wchar_t* kUcsFileGeneral = L"General";
constexpr const wchar_t* kUcsFileSection = L"UCS";

// A value as the profile call gives it: at most 512 characters; empty reads as absent.
std::optional<std::wstring> UcsFileRead(const std::wstring& file, const wchar_t* section, const std::wstring& key)
{
    wchar_t buffer[513] = {};
    const DWORD n = GetPrivateProfileStringW(section, key.c_str(), L"", buffer, 513, file.c_str());
    // A key with an empty value and a missing key both give a length of 0, so callers cannot tell
    // them apart.
    if (n == 0)
        return std::nullopt;
    return std::wstring(buffer, n);
}

bool UcsFileWrite(const std::wstring& file, const wchar_t* section, const std::wstring& key, const std::wstring& value)
{
    return WritePrivateProfileStringW(section, key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

std::wstring UcsFileKey(int index, const wchar_t* what)
{
    // Index 3 with "Name" gives "UCS_3_Name". Matrix keys get row and column digits appended, as
    // in "UCS_3_Transform_01" for row 0, column 1.
    return L"UCS_" + std::to_wstring(index) + L"_" + what;
}

// "%f" of the single-precision value, in the C locale.
std::wstring UcsFileNumber(double value)
{
    char text[64];
    // Going through float limits the precision: 16777217 is written as "16777216.000000". The
    // longest finite float takes 47 characters here (sign, 39 digits, point, 6 decimals), so the
    // buffer suffices and the error code is not looked at.
    const auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(static_cast<float>(value)),
                                      std::chars_format::fixed, 6);
    return std::wstring(text, result.ptr);
}

// A decimal or floating value; what does not parse reads as 0.
template <typename T> T UcsFileParse(const std::wstring& value)
{
    std::string narrow;
    for (wchar_t c : value)
        narrow += c < 128 ? static_cast<char>(c) : '?';
    const char* first = narrow.c_str();
    const char* last = first + narrow.size();
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    while (first < last && (*first == ' ' || *first == '\t'))
        ++first;
    if (first < last && *first == '+')
        ++first;
    T out{};
    // Parsing stops at the first character that does not fit, so "12abc" gives 12. A value out of
    // range for T is an error too: "70000" read as uint16_t gives 0.
    if (std::from_chars(first, last, out).ec != std::errc())
        return T{};
    return out;
}

// One record as read, before any system exists. The frame is set only when all 21 numbers are
// present (nine per matrix and three for the translation), and the part is still just a name,
// because resolving it needs the data set.
struct UcsFileRecord {
    std::wstring name;
    bool world = false;
    bool visible = false;
    std::optional<MMTransformMatrix> frame;
    std::wstring partName;
};

// Writes key by key and stops at the first failure; keys written before that stay in the file.
bool UcsFileWriteRecord(const std::wstring& file, int k, const CoordinateSystem& system, bool world)
{
    // Reading undoes these two steps in reverse order. With code page 1252, "é" is the UTF-8 bytes
    // C3 A9 and stands in the file as "Ã©"; both directions need the same ANSI code page.
    const std::wstring name = hvn::win::AnsiToWide(hvn::win::WideToUtf8(system.name));
    if (!UcsFileWrite(file, kUcsFileSection, UcsFileKey(k, L"Name"), name) ||
        !UcsFileWrite(file, kUcsFileSection, UcsFileKey(k, L"Type"), world ? L"World" : L"User") ||
        !UcsFileWrite(file, kUcsFileSection, UcsFileKey(k, L"visible"), system.visible ? L"Yes" : L"No"))
        return false;
    const MMTransformMatrix& frame = system.frame;
    // The matrices are 4 by 4 in row order, so Transform_12 is element 1 * 4 + 2 = 6. Only the 3
    // by 3 part is written here; the translation sits in elements 3, 7 and 11 and follows below
    // from the forward matrix alone.
    for (const auto& [what, values] : {std::pair{L"Transform_", frame.matrix}, std::pair{L"Inverse_", frame.inverse}})
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (!UcsFileWrite(file, kUcsFileSection,
                                  UcsFileKey(k, what) + std::to_wstring(row) + std::to_wstring(column),
                                  UcsFileNumber(values[row * 4 + column])))
                    return false;
    for (int i = 0; i < 3; ++i)
        if (!UcsFileWrite(file, kUcsFileSection, UcsFileKey(k, L"Translate_") + std::to_wstring(i),
                          UcsFileNumber(frame.matrix[i * 4 + 3])))
            return false;
    return true;
}

UcsFileRecord UcsFileReadRecord(const std::wstring& file, int k)
{
    UcsFileRecord record;
    if (auto name = UcsFileRead(file, kUcsFileSection, UcsFileKey(k, L"Name")))
        record.name = hvn::win::Utf8ToWide(hvn::win::WideToAnsi(*name));
    // An absent value never equals a string, so a missing Type means a user system and a missing
    // visible means hidden. The match is exact: "yes" does not count as "Yes".
    record.world = UcsFileRead(file, kUcsFileSection, UcsFileKey(k, L"Type")) == std::wstring(L"World");
    record.visible = UcsFileRead(file, kUcsFileSection, UcsFileKey(k, L"visible")) == std::wstring(L"Yes");
    double rotation[9] = {};
    double translation[3] = {};
    bool complete = true;
    for (const wchar_t* what : {L"Transform_", L"Inverse_"})
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                const auto value = UcsFileRead(file, kUcsFileSection,
                                               UcsFileKey(k, what) + std::to_wstring(row) + std::to_wstring(column));
                complete = complete && value.has_value();
                // The inverse is only checked for presence: it is recomputed from the axes.
                if (value && what[0] == L'T')
                    rotation[row * 3 + column] = UcsFileParse<double>(*value);
            }
    for (int i = 0; i < 3; ++i) {
        const auto value = UcsFileRead(file, kUcsFileSection, UcsFileKey(k, L"Translate_") + std::to_wstring(i));
        complete = complete && value.has_value();
        if (value)
            translation[i] = UcsFileParse<double>(*value);
    }
    // One missing number drops the whole frame, so a half-read matrix is never used. A number that
    // is present but does not parse counts as 0.
    if (complete) {
        const double m[16] = {rotation[0], rotation[1], rotation[2], translation[0],
                              rotation[3], rotation[4], rotation[5], translation[1],
                              rotation[6], rotation[7], rotation[8], translation[2],
                              0,           0,           0,           1};
        record.frame.emplace();
        record.frame->SetMatrix(m);
    }
    // Taken as stored, without the UTF-8 step used for the system's name, because the savers write
    // the part's name unconverted.
    if (auto part = UcsFileRead(file, kUcsFileSection, UcsFileKey(k, L"StlName")))
        record.partName = *part;
    return record;
}

// The keys of a section, to bound a record count a damaged file may overstate.
size_t UcsFileKeyCount(const std::wstring& file, const wchar_t* section)
{
    for (DWORD size = 4096;; size *= 4) {
        // With a null key the call returns all key names, each ended by a null character: keys A
        // and Bc give 5 characters and 2 nulls, hence 2 keys. A list that does not fit is cut and
        // reported as size - 2, so a smaller result means it is complete; otherwise the buffer
        // grows fourfold. The size limit ends the loop in any case, with whatever was read last.
        std::vector<wchar_t> buffer(size);
        const DWORD n = GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), size, file.c_str());
        if (n + 2 < size || size > (1u << 26)) {
            size_t keys = 0;
            for (DWORD i = 0; i < n; ++i)
                keys += buffer[i] == L'\0';
            return keys;
        }
    }
}

struct UcsFileHeader {
    uint16_t versionMajor = 0;
    uint16_t versionMinor = 0;
    int number = 0;
};

// The versions and the record count; null when one is missing or the count is impossible.
std::optional<UcsFileHeader> UcsFileReadHeader(const std::wstring& file)
{
    const auto major = UcsFileRead(file, kUcsFileGeneral, L"VersionMajor");
    const auto minor = UcsFileRead(file, kUcsFileGeneral, L"VersionMinor");
    const auto number = UcsFileRead(file, kUcsFileSection, L"Number");
    if (!major || !minor || !number)
        return std::nullopt;
    UcsFileHeader header;
    header.versionMajor = UcsFileParse<uint16_t>(*major);
    header.versionMinor = UcsFileParse<uint16_t>(*minor);
    header.number = UcsFileParse<int>(*number);
    // Each record written here has at least 24 keys, so a genuine count stays well below the
    // number of keys. A count of 1000 in a section of 50 keys is refused before any record is
    // read. A count of 0 is valid and gives an empty list.
    if (header.number < 0 || static_cast<size_t>(header.number) > UcsFileKeyCount(file, kUcsFileSection))
        return std::nullopt;
    return header;
}

std::vector<UcsFileRecord> UcsFileReadRecords(const std::wstring& file, int number)
{
    std::vector<UcsFileRecord> records;
    // Records are numbered from 0 without gaps, as both savers write them. An index with no keys
    // still yields a record, with an empty name and no frame.
    for (int k = 0; k < number; ++k)
        records.push_back(UcsFileReadRecord(file, k));
    return records;
}

// A rewrite starts from empty sections: keys of a longer former list would otherwise
// survive, and a stale part name would attach a free system on the next load.
bool UcsFileStart(const std::wstring& file, uint16_t major, uint16_t minor)
{
    // A null key name removes the whole section. These two results are ignored; the version writes
    // that follow decide the return value.
    WritePrivateProfileStringW(kUcsFileGeneral, nullptr, nullptr, file.c_str());
    WritePrivateProfileStringW(kUcsFileSection, nullptr, nullptr, file.c_str());
    return UcsFileWrite(file, kUcsFileGeneral, L"VersionMajor", std::to_wstring(major)) &&
           UcsFileWrite(file, kUcsFileGeneral, L"VersionMinor", std::to_wstring(minor));
}

// Returns a new object that the caller must place in a data set. Without a complete frame the
// system keeps the one it was constructed with. The attachment is left to the caller, since the
// two loaders choose the part differently.
CoordinateSystem* UcsFileMakeSystem(const UcsFileRecord& record)
{
    auto* system = new CoordinateSystem;
    system->name = record.name;
    system->visible = record.visible;
    if (record.frame)
        system->frame = *record.frame;
    return system;
}

} // namespace

bool CoordinateSystemManager::SaveSystemList(const std::wstring& fileName) const
{
    const std::vector<CoordinateSystem*> systems = GetSystems();
    // Record 0 is the world system, so user system i is record i + 1. The index stays 0 when the
    // active system is not among the user systems.
    int activeIndex = 0;
    for (size_t i = 0; i < systems.size(); ++i)
        if (systems[i] == m_active)
            activeIndex = static_cast<int>(i) + 1;
    if (!UcsFileStart(fileName, versionMajor, versionMinor) ||
        !UcsFileWrite(fileName, kUcsFileSection, L"ActiveIndex", std::to_wstring(activeIndex)) ||
        !UcsFileWrite(fileName, kUcsFileSection, L"Number", std::to_wstring(systems.size() + 1)) ||
        !UcsFileWriteRecord(fileName, 0, m_world, true))
        return false;
    for (size_t i = 0; i < systems.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        if (!UcsFileWriteRecord(fileName, k, *systems[i], false))
            return false;
        // The key is left out for a free system, and its absence is what keeps the system free on
        // loading.
        if (systems[i]->attachedPart &&
            !UcsFileWrite(fileName, kUcsFileSection, UcsFileKey(k, L"StlName"), systems[i]->attachedPart->GetName()))
            return false;
    }
    return true;
}

bool CoordinateSystemManager::LoadSystemList(const std::wstring& fileName)
{
    CorvanCore::DataSet* main = m_database ? m_database->GetMainDataSet() : nullptr;
    const std::optional<UcsFileHeader> header = UcsFileReadHeader(fileName);
    const auto activeText = UcsFileRead(fileName, kUcsFileSection, L"ActiveIndex");
    // Everything is checked and read before RemoveUserSystems, so a refused file leaves the
    // present systems and versions untouched.
    if (!main || !header || !activeText)
        return false;
    const int activeIndex = UcsFileParse<int>(*activeText);
    const std::vector<UcsFileRecord> records = UcsFileReadRecords(fileName, header->number);

    RemoveUserSystems();
    versionMajor = header->versionMajor;
    versionMinor = header->versionMinor;
    for (size_t k = 0; k < records.size(); ++k) {
        const UcsFileRecord& record = records[k];
        // The world system takes only its visibility from the file; the name and frame in the
        // record are ignored.
        if (record.world) {
            m_world.visible = record.visible;
            continue;
        }
        CoordinateSystem* system = UcsFileMakeSystem(record);
        // A name shorter than two characters is not looked up, and the system stays free.
        if (record.partName.size() >= 2)
            system->attachedPart = CorvanCore::FindPartByName(main, record.partName);
        // k counts the world record too, which matches the numbering of ActiveIndex. Index 0
        // normally names the world record, which has already been skipped, so this loop then
        // leaves m_active alone.
        if (static_cast<int>(k) == activeIndex)
            m_active = system;
        m_database->MoveItemToDataSet(main, system, true);
    }
    return true;
}

bool CoordinateSystemManager::SavePartSystems(const std::wstring& fileName, const CorvanCore::Part* part) const
{
    if (!part || !UcsFileStart(fileName, versionMajor, versionMinor))
        return false;
    int k = 0;
    for (CoordinateSystem* system : GetSystems()) {
        // Only matching systems advance k, so the records stay gapless from 0, with no world
        // record among them.
        if (system->attachedPart != part)
            continue;
        if (!UcsFileWriteRecord(fileName, k, *system, false) ||
            !UcsFileWrite(fileName, kUcsFileSection, UcsFileKey(k, L"StlName"), part->GetName()))
            return false;
        ++k;
    }
    // The count is known only after the loop and so comes last. A file broken off earlier has no
    // Number and is refused by UcsFileReadHeader. ActiveIndex is not written, so LoadSystemList
    // refuses a part file.
    return UcsFileWrite(fileName, kUcsFileSection, L"Number", std::to_wstring(k));
}

bool CoordinateSystemManager::LoadPartSystems(const std::wstring& fileName, const CorvanCore::Part* part)
{
    CorvanCore::DataSet* main = m_database ? m_database->GetMainDataSet() : nullptr;
    const std::optional<UcsFileHeader> header = UcsFileReadHeader(fileName);
    if (!main || !part || !header)
        return false;
    // Adds to the systems already there instead of replacing them, and leaves the versions and the
    // active system alone. Each one is attached to the given part whatever part name its record
    // holds, so the file still works after the part is renamed.
    for (const UcsFileRecord& record : UcsFileReadRecords(fileName, header->number)) {
        if (record.world)
            continue;
        CoordinateSystem* system = UcsFileMakeSystem(record);
        system->attachedPart = part;
        m_database->MoveItemToDataSet(main, system, true);
    }
    return true;
}

std::wstring CoordinateSystemPartFile(const std::wstring& meshPath)
{
    const size_t folder = meshPath.find_last_of(L"/\\");
    const size_t dot = meshPath.rfind(L'.');
    // A dot counts only after the last separator: "parts/gear.stl" gives "parts/gear.ucs", while
    // "v1.2/gear" has its dot in the folder name and gives "v1.2/gear.ucs", not "v1.ucs".
    const bool hasExtension = dot != std::wstring::npos && (folder == std::wstring::npos || dot > folder);
    return (hasExtension ? meshPath.substr(0, dot) : meshPath) + L".ucs";
}

bool SaveSystemsBesideMesh(CorvanCore::Database* database, const CorvanCore::Part* part, const std::wstring& meshPath)
{
    // Having nothing to save is a success and writes no file. The count is tested first, so a
    // database without coordinate systems never reaches GetOrCreate.
    if (!database || !part || Corvan::CountCoordinateSystems(database->GetMainDataSet()) == 0)
        return true;
    CoordinateSystemManager* manager = CoordinateSystemManager::GetOrCreate(database);
    if (!manager || !manager->FindAttachedSystem(part))
        return true;
    return manager->SavePartSystems(CoordinateSystemPartFile(meshPath), part);
}

bool LoadSystemsBesideMesh(CorvanCore::Database* database, const CorvanCore::Part* part, const std::wstring& meshPath)
{
    const std::wstring file = CoordinateSystemPartFile(meshPath);
    std::error_code error;
    // A mesh without a system file is the normal case and returns true. The overload with an error
    // code does not throw: a path that cannot be queried reads as no file. Once the file exists, a
    // missing manager or a refused file returns false.
    if (!database || !part || !std::filesystem::is_regular_file(hvn::win::ToFsPath(file), error))
        return true;
    CoordinateSystemManager* manager = CoordinateSystemManager::GetOrCreate(database);
    return manager && manager->LoadPartSystems(file, part);
}

} // namespace Corvan
