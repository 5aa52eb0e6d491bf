#pragma once
// The root of every file the program writes through the persistence library (projects,
// part files, part-list files, platform files): the compatibility information, the project
// information with the preview and the file type, and the database. Saves go through a file
// beside the target that replaces it only when complete; loads report progress, check the
// file's version and apply the fix-ups older versions need.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/files/Paths.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/Types.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXCompatibility.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXPersist.h"

class CorvanWriteContext;
class MSAXWriter;

namespace CorvanCore {
class Database;
class DataSet;
class IDataItem;
class ISAXReadContext;
class Part;
class ISAXWriteContext;
class ViewPoint;
} // namespace CorvanCore
namespace MachineLayer {
class IMachine;
}

// The product version of the program file, fixed when the program is built.
struct ProductVersion {
    uint16_t major;
    uint16_t minor;
    uint16_t fixed;
    uint16_t build;
};
inline constexpr ProductVersion kProductVersion{16, 1, 0, 0};

// What the product definition tells about the running program; the shell fills it at start.
struct ProgramIdentity {
    std::wstring product = L"Corvan";
    int32_t externalVersion[3] = {kProductVersion.major, kProductVersion.minor, kProductVersion.fixed};
    int32_t internalVersion[4] = {kProductVersion.major, kProductVersion.minor, kProductVersion.fixed,
                                  kProductVersion.build};
    std::wstring language = L"English";
};
ProgramIdentity& GetProgramIdentity();
// This program as the compatibility records of project files name it.
MSAXProductInfo GetProgramProductInfo();
MSAXApplicationInfo GetProgramApplicationInfo();
// An application record of those versions (not a debug build).
MSAXApplicationInfo MakeApplicationInfo(const std::wstring& product, const int32_t (&external)[3],
                                        const int32_t (&internal)[4], const std::wstring& language);

// What later subsystems add to project files; empty slots do nothing.
struct ProjectFileSlots {
    // Draws the items into the preview's device context, seen from the view point. Without
    // it the preview shows the background only.
    std::function<void(HDC, const std::vector<CorvanCore::IDataItem*>&, const CorvanCore::ViewPoint&)> previewRenderer;
    // The view background of the preferences.
    std::function<COLORREF()> previewBackground;
    // The build-time plateau record of the items, inside "SelfLearningInfo".
    std::function<bool(MSAXWriter&, const std::vector<CorvanCore::IDataItem*>&)> selfLearningWriter;
    // The machine settings that older files keep in another block.
    std::function<void(MachineLayer::IMachine*)> machineFixUp;
    // Removes three-point angle measurements that do not reference three features.
    std::function<void(CorvanCore::Database*)> angleMeasurementFixUp;
};
ProjectFileSlots& GetProjectFileSlots();

// The file versions that get the fix-ups when loaded.
bool NeedsMachineFixUp(const MSAXProductInfo& writtenBy);
bool NeedsAngleMeasurementFixUp(const MSAXProductInfo& writtenBy);

// The persistence library's reader that moves the innermost progress on with each block
// read, back by 100 every hundredth block, so that the bar cycles while the load runs.
class MSAXReaderForProgress : public MSAXReader {
public:
    void OnBlockParsed() override;

private:
    uint32_t m_calls = 0;
};

class CorvanSAXProjectFile : public ISAXPersist {
public:
    // Builds the program's compatibility record and registers the program's module item
    // handler with the model (once per process).
    CorvanSAXProjectFile();
    ~CorvanSAXProjectFile() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    void InitAfterLoading() override;
    ISAXReference* GetReference() override { return this; }

    // The children of the project element; false after closing what it opened.
    bool WriteProject(MSAXWriter& writer, CorvanCore::ISAXWriteContext& context);

    const MSAXCompatibilityInfo& GetProgramCompatibility() const { return m_program; }
    const MSAXCompatibilityInfo& GetFileCompatibility() const { return m_file; }
    CorvanCore::ISAXReadContext* GetReadContext() const { return m_readContext; }
    void SetReadContext(CorvanCore::ISAXReadContext* context) { m_readContext = context; }
    // The type the file read names in its project information; empty for plain files.
    const std::wstring& GetFileType() const { return m_fileType; }

private:
    bool WritePreview(MSAXWriter& writer, const std::vector<CorvanCore::IDataItem*>& items);

    MSAXCompatibilityInfo m_program;
    MSAXCompatibilityInfo m_file;
    std::wstring m_fileType;
    CorvanCore::ISAXReadContext* m_readContext = nullptr;
};

// The file type written for a write context: "ProjectFile", "PartFile", "PartListFile" or
// "PlatformFile".
std::wstring GetProjectFileType(CorvanCore::ISAXWriteContext& context);

bool Save(CorvanCore::ISAXWriteContext& context, CorvanSAXProjectFile& file, const std::wstring& path);
// On failure the database holds nothing of what the load added, and the reader's refusal is
// shown in a message box; given `error`, it goes there instead, for runs that show none.
bool Load(CorvanCore::ISAXReadContext& context, CorvanSAXProjectFile& file, const std::wstring& path);
bool Load(CorvanCore::ISAXReadContext& context, CorvanSAXProjectFile& file, const std::wstring& path,
          std::wstring* error);
// What the user is told of a file the persistence library refused: its message, and for
// text that is no XML the file and where it stops being XML.
std::wstring DescribeReadError(const MSAXError::MGeneric& error, const std::wstring& path);
std::wstring DescribeReadError(const MSAXError::MParse& error, const std::wstring& path);
// With the contexts' defaults over the application's database.
bool SaveProjectFile(CorvanSAXProjectFile& file, const std::wstring& path);
bool LoadProjectFile(const std::wstring& path, CorvanSAXProjectFile& file);
// The parts as a part-list file, where they stand in their data set.
bool WritePartListProjectFile(const std::vector<CorvanCore::Part*>& parts, const std::wstring& path);
