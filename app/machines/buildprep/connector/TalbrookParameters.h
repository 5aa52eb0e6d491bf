#pragma once
// The parameter set of one platform export to a Pennox machine: the machine and destinations
// chosen, what the machine's communicator sent (defaults, resin types), the job template's
// slice and part profiles, and the part profile of each part on the platform. One set lives
// from the export dialog's preparation to the end of the export.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MSAXMachine;
namespace CorvanCore {
class IOperation;
class Part;
}

namespace Talbrook {

class TalbrookXMLDefaultParameters;
class TalbrookXMLParameters;

struct ResinRecord {
    std::wstring name;
    double overCureMin = 0, overCureMax = 0, recoaterSpeedMin = 0, recoaterSpeedMax = 0;
};

struct SliceProfileRecord {
    std::wstring name;
    int32_t recoaterSweeps = 0;
    double recoaterSpeed = 0;
    bool deepDip = false;
    double deepDipDepth = 0, deepDipWaitTime = 0, resinSettleTime = 0, layerOverCure = 0;
    double layerThickness = 0.125; // millimetres
};

struct SliceRangeRecord {
    bool singleLayer = false;
    double startHeight = 0, endHeight = 0;
    const SliceProfileRecord* profile = nullptr; // of this set
};

struct PartSliceRangeRecord {
    bool singleLayer = false;
    double startHeight = 0, endHeight = 0;
    std::wstring buildMask;
};

struct PartProfileRecord {
    std::wstring name;
    double supportThickness = 0;
    std::vector<PartSliceRangeRecord> sliceRanges;
    // A parameter file of the support-generation program: a plain name, no folder or extension.
    std::wstring supportParameterFile;
};

struct PartEntry {
    const PartProfileRecord* profile = nullptr; // of this set
    std::wstring name;                          // the display name, unique in the map
};

template <class T>
struct Range {
    T min{}, max{};
};

class TalbrookParameters {
public:
    // The map's order: display name (UTF-16 code units), then the part's identity.
    struct PartKey {
        std::wstring displayName;
        const CorvanCore::Part* part = nullptr;
        bool operator<(const PartKey& o) const;
    };
    using PartMap = std::map<PartKey, PartEntry>;

    TalbrookParameters();
    TalbrookParameters(const TalbrookParameters&) = delete;
    TalbrookParameters& operator=(const TalbrookParameters&) = delete;

    // The project file's name without folder and extension; "Untitled" when there is none.
    void SetJobName(const std::wstring& projectPath);
    // One entry per part, named by its display name made unique, with the default profile.
    void BuildPartMap(const std::vector<std::pair<const CorvanCore::Part*, std::wstring>>& namedParts);
    // As above, with the parts' display names as the part list shows them.
    void BuildPartMap(const std::vector<const CorvanCore::Part*>& parts);
    // Null: the default part profile.
    void AssignPartProfile(const CorvanCore::Part* part, const PartProfileRecord* profile);
    const CorvanCore::Part* FindPartByEntryName(const std::wstring& name) const;
    const PartEntry* FindEntry(const CorvanCore::Part* part) const;
    const ResinRecord* FindResinType(const std::wstring& name) const;

    // The connector chapter's destinations and machine; an empty folder becomes the working
    // folder. Both end with a separator.
    void LoadFromPreferences();
    void StoreToPreferences() const;
    void ApplyMachineDefaults(const TalbrookXMLDefaultParameters& defaults);
    // Profiles, ranges and part assignments of the template; the machine's slice thickness
    // from the default slice profile.
    void ApplyJobTemplate(const TalbrookXMLParameters& job, MSAXMachine& machine);
    // The disk folder, or the private temporary export folder when the job goes to the
    // machine only.
    std::wstring OutputFolder() const;

    // Machine selection.
    std::vector<std::wstring> matchingMachines;
    std::wstring chosenMachine;
    std::wstring selectedMachine;
    bool destinationDisk = true;
    bool destinationMachine = true;
    std::wstring destinationFolder;
    // Worked out when the export is confirmed.
    std::wstring jobFolder, machineJobsFolder, machineProfilesFolder;

    std::vector<ResinRecord> resinTypes;
    std::wstring selectedResinType;

    bool autoDrain = false;
    int32_t initialExposures = 0;
    Range<int32_t> initialExposuresRange;
    std::vector<int32_t> recoaterSweepsValues;
    Range<double> deepDipDepthRange, deepDipWaitTimeRange, resinSettleTimeRange, supportThicknessRange;
    std::wstring buildMaskDefault;
    std::vector<std::wstring> buildMaskValues;

    std::wstring jobName;

    SliceProfileRecord defaultSliceProfile;
    // Owned one by one so that ranges may point at them while the lists grow.
    std::vector<std::unique_ptr<SliceProfileRecord>> sliceProfiles;
    std::vector<SliceRangeRecord> sliceRanges;
    PartProfileRecord defaultPartProfile;
    std::vector<std::unique_ptr<PartProfileRecord>> partProfiles;
    PartMap partMap;
    // The undo step in which the preparation took earlier support-program results off the
    // platform; null when it took none.
    CorvanCore::IOperation* removedResults = nullptr;
};

// A folder of this user's own below the temporary folder, made with owner-only access, with
// a trailing separator; empty when it cannot be made or is not this user's own.
std::wstring PrivateTemporaryFolder();

// Adds a backslash unless the path is empty or ends with "\" or "/".
std::wstring WithTrailingSeparator(std::wstring path);

} // namespace Talbrook
