#pragma once
// AMF, the additive manufacturing file format: every "object" is a unique part with one
// mesh, every "constellation" a platform whose instances place objects. Plain XML or a zip
// archive holding the one XML file; lengths in one of five units.
#include <cstdint>
#include <string>

namespace HvnAM {
class Database;
}

namespace ASTM {

enum class Units : int32_t { Micrometer = 0, Millimeter = 1, Meter = 2, Inch = 3, Foot = 4 };

// The unit's text in the file; any other code gives "Millimeter".
const wchar_t* UnitText(Units units);
// The exact text (letter case counts) of one of the five units; millimetre otherwise.
Units UnitFromText(const std::wstring& text);
// Millimetres in one file unit.
double UnitFactor(Units units);

struct FileVersion {
    int32_t major = 1;
    int32_t minor = 0;
};

class FileReader {
public:
    // Unique parts and platforms go to the database, also those read before a failure.
    // False for a file that cannot be read or is damaged, and for an archive that does not
    // hold exactly one entry (the database is then left as it was).
    bool Read(const std::wstring& path);

    HvnAM::Database* database = nullptr;
    FileVersion version;
    // Why the last read failed.
    std::wstring error;
    // The largest entry inflated from an archive.
    uint64_t maxEntryBytes = uint64_t(16) << 30;
};

class FileWriter {
public:
    // Every unique part of the database as an object (numbered from 0), then every platform
    // as a constellation (numbered on). With `compress`, a zip archive at the path holding
    // the XML under the path's file name; the file at the path is only replaced once
    // everything was written. False when anything could not be written.
    bool Write(const std::wstring& path);

    const HvnAM::Database* database = nullptr;
    bool compress = false;
    Units units = Units::Millimeter;
    FileVersion version;
    std::wstring metadata = L"Harrowgrove Kernel Libraries";
};

} // namespace ASTM
