/*
 * Keeps the settings of one export and fills them from the preferences, the machine's defaults or
 * a job template, copying values so that the documents can be dropped. Slice ranges and part map
 * entries refer to profiles by raw pointer, either to a default profile inside this object or to a
 * record owned by sliceProfiles or partProfiles. Those lists may therefore be cleared only after
 * the references to them are gone or redirected. BuildPartMap has to run before ApplyJobTemplate,
 * which assigns profiles only to parts already in the map. The last part works out the output
 * folder and removes temporary export folders at the end of the run.
 */
#include "machines/buildprep/connector/TalbrookParameters.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "common/MUserUnit.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/connector/TalbrookDocuments.h"
#include "model/operations/DisplayNames.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Environment.h"
#include "ui/preferences/chapters/TalbrookChapter.h"

namespace Talbrook {

namespace fs = std::filesystem;

// Orders by display name first, so walking the map visits parts alphabetically by code unit. The
// pointer decides only between equal names, which lets two parts both called "Bracket" have an
// entry each.
bool TalbrookParameters::PartKey::operator<(const PartKey& o) const
{
    const int c = displayName.compare(o.displayName);
    if (c != 0)
        return c < 0;
    // std::less gives a total order even for pointers to unrelated objects, which the built-in <
    // does not promise; the map needs one.
    return std::less<const CorvanCore::Part*>()(part, o.part);
}

TalbrookParameters::TalbrookParameters()
{
    defaultSliceProfile.name = L"Default";
    defaultPartProfile.name = L"Default";
}

// Takes the file name without folder and last extension: "C:\jobs\gear.v2.prj" gives "gear.v2".
// The folder is cut first, so a dot in it does no harm: "C:\v1.2\gear" gives "gear". Where nothing
// is left, as for an empty path, a trailing separator or ".prj", the name is "Untitled".
void TalbrookParameters::SetJobName(const std::wstring& projectPath)
{
    std::wstring name = projectPath;
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    jobName = name.empty() ? L"Untitled" : name;
}

// Starts afresh, so earlier profile assignments are lost and each part begins with the default
// profile. The key keeps the display name, while the entry gets the name made unique among those
// handled so far; the order of namedParts thus decides which duplicate is changed.
void TalbrookParameters::BuildPartMap(const std::vector<std::pair<const CorvanCore::Part*, std::wstring>>& namedParts)
{
    partMap.clear();
    CorvanCore::UniquePartNames names;
    names.InitUniquePartNamesFromSet({}, 0, false, 1);
    for (const auto& [part, displayName] : namedParts) {
        std::wstring unique = displayName;
        names.MakeUniquePartName(unique);
        partMap[PartKey{displayName, part}] = PartEntry{&defaultPartProfile, unique};
    }
}

void TalbrookParameters::BuildPartMap(const std::vector<const CorvanCore::Part*>& parts)
{
    std::vector<std::pair<const CorvanCore::Part*, std::wstring>> named;
    named.reserve(parts.size());
    for (const CorvanCore::Part* part : parts)
        named.emplace_back(part, CorvanCore::GetPartInstanceName(part, false));
    BuildPartMap(named);
}

// A null profile means the default one. The pointer is stored and the record is not copied, so the
// profile must live as long as the entry uses it.
void TalbrookParameters::AssignPartProfile(const CorvanCore::Part* part, const PartProfileRecord* profile)
{
    const PartProfileRecord* use = profile ? profile : &defaultPartProfile;
    for (auto& [key, entry] : partMap) {
        if (key.part == part) {
            entry.profile = use;
            return;
        }
    }
    // A part the map did not have yet: named by its display name.
    const std::wstring name = CorvanCore::GetPartInstanceName(part, false);
    partMap[PartKey{name, part}] = PartEntry{use, name};
}

// Searches the unique names, and a linear walk is needed because the map is keyed by display name.
// Comparison is exact, including case.
const CorvanCore::Part* TalbrookParameters::FindPartByEntryName(const std::wstring& name) const
{
    for (const auto& [key, entry] : partMap)
        if (entry.name == name)
            return key.part;
    return nullptr;
}

const PartEntry* TalbrookParameters::FindEntry(const CorvanCore::Part* part) const
{
    for (const auto& [key, entry] : partMap)
        if (key.part == part)
            return &entry;
    return nullptr;
}

const ResinRecord* TalbrookParameters::FindResinType(const std::wstring& name) const
{
    for (const ResinRecord& r : resinTypes)
        if (r.name == name)
            return &r;
    return nullptr;
}

// Either kind of slash counts as a separator: "D:\jobs" becomes "D:\jobs\", while "D:/jobs/" is
// left alone. An empty path stays empty, since a lone backslash would name the root instead of no
// folder.
std::wstring WithTrailingSeparator(std::wstring path)
{
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    return path;
}

// Without a preferences chapter the members keep the values they have.
void TalbrookParameters::LoadFromPreferences()
{
    CPreferencesRPTalbrook* chapter = TalbrookChapter();
    if (!chapter)
        return;
    destinationDisk = chapter->isDestinationDisk->GetValue();
    destinationMachine = chapter->isDestinationMachine->GetValue();
    selectedMachine = chapter->machine->GetValue();
    // An unset folder becomes the current working directory, and this is written back to the
    // chapter, so later loads see that folder even if the working directory changes. If the
    // directory cannot be determined, the setting and the member stay empty.
    if (chapter->destinationFolder->GetValue().empty()) {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        if (!ec)
            chapter->destinationFolder->SetValue(hvn::win::Utf8ToWide(here.lexically_normal().string()));
    }
    destinationFolder = WithTrailingSeparator(chapter->destinationFolder->GetValue());
}

void TalbrookParameters::StoreToPreferences() const
{
    CPreferencesRPTalbrook* chapter = TalbrookChapter();
    if (!chapter)
        return;
    chapter->destinationFolder->SetValue(destinationFolder);
    chapter->isDestinationDisk->SetValue(destinationDisk);
    chapter->isDestinationMachine->SetValue(destinationMachine);
    chapter->machine->SetValue(selectedMachine);
}

// Overwrites the default profiles in place, so ranges and parts that point at them see the new
// values at once. The named profiles are not touched.
void TalbrookParameters::ApplyMachineDefaults(const TalbrookXMLDefaultParameters& d)
{
    autoDrain = d.autoDrainDefault->GetValue();
    initialExposures = d.initialExposuresDefault->GetValue();
    initialExposuresRange = {d.initialExposuresMin->GetValue(), d.initialExposuresMax->GetValue()};
    selectedResinType = d.resinTypeDefault->GetValue();
    SliceProfileRecord& s = defaultSliceProfile;
    s.name = L"Default";
    s.recoaterSweeps = d.recoaterSweepsDefault->GetValue();
    s.deepDip = d.deepDipDefault->GetValue();
    s.deepDipDepth = d.deepDipDepthDefault->GetValue();
    s.deepDipWaitTime = d.deepDipWaitTimeDefault->GetValue();
    s.resinSettleTime = d.resinSettleTimeDefault->GetValue();
    s.layerOverCure = d.layerOverCureDefault->GetValue();
    s.recoaterSpeed = d.recoaterSpeedDefault->GetValue();
    deepDipDepthRange = {d.deepDipDepthMin->GetValue(), d.deepDipDepthMax->GetValue()};
    deepDipWaitTimeRange = {d.deepDipWaitTimeMin->GetValue(), d.deepDipWaitTimeMax->GetValue()};
    resinSettleTimeRange = {d.resinSettleTimeMin->GetValue(), d.resinSettleTimeMax->GetValue()};
    supportThicknessRange = {d.supportThicknessMin->GetValue(), d.supportThicknessMax->GetValue()};
    defaultPartProfile.supportThickness = d.supportThicknessDefault->GetValue();
    buildMaskDefault = d.buildMaskDefault->GetValue();
    buildMaskValues = ValuesOf(*d.buildMaskValues);
    recoaterSweepsValues = ValuesOf(*d.recoaterSweepsValues);
}

namespace {

SliceProfileRecord SliceProfileOf(const TalbrookXMLParameters::SliceProfile& p)
{
    SliceProfileRecord r;
    r.name = p.name->GetValue();
    r.recoaterSweeps = p.recoaterSweeps->GetValue();
    r.recoaterSpeed = p.recoaterSpeed->GetValue();
    r.deepDip = p.deepDip->GetValue();
    r.deepDipDepth = p.deepDipDepth->GetValue();
    r.deepDipWaitTime = p.deepDipWaitTime->GetValue();
    r.resinSettleTime = p.resinSettleTime->GetValue();
    r.layerOverCure = p.layerOverCure->GetValue();
    r.layerThickness = p.layerThickness->GetValue();
    return r;
}

// The file name as the template gives it, unless it could reach another folder: the
// support program's files are looked up by plain name in its working folder.
std::wstring PlainFileName(const std::wstring& name)
{
    // "std.par" passes, "..\std.par" gives an empty name. The colon is refused as well, because
    // "C:std.par" names a file on a drive without containing any slash.
    if (name.find_first_of(L"\\/:") != std::wstring::npos || name == L"." || name == L"..")
        return std::wstring();
    return name;
}

void FillPartProfile(PartProfileRecord& r, const TalbrookXMLParameters::PartProfile& p)
{
    r.name = p.name->GetValue();
    r.supportThickness = p.supportThickness->GetValue();
    r.supportParameterFile = PlainFileName(p.pylonixPar->GetValue());
    // The record may be the long-lived default profile, which is refilled for every template;
    // without the clear its ranges would pile up.
    r.sliceRanges.clear();
    for (size_t i = 0; i < p.sliceRanges->Size(); ++i) {
        const auto& range = p.sliceRanges->At(i);
        r.sliceRanges.push_back({range.singleLayer->GetValue(), range.startHeight->GetValue(),
                                 range.endHeight->GetValue(), range.buildMask->GetValue()});
    }
}

} // namespace

// Replaces profiles, ranges and assignments by those of the template, in an order that leaves no
// pointer to a destroyed record, and sets the machine's slice thickness as well.
void TalbrookParameters::ApplyJobTemplate(const TalbrookXMLParameters& job, MSAXMachine& machine)
{
    autoDrain = job.buildParameters->autoDrain->GetValue();
    initialExposures = job.buildParameters->initialExposures->GetValue();
    selectedResinType = job.resinType->GetValue();

    // Ranges point at the profiles, so the ranges go before the profiles they refer to.
    sliceRanges.clear();
    sliceProfiles.clear();
    defaultSliceProfile = SliceProfileOf(*job.sliceProfiles->profileDefault);
    // Each record is allocated separately, so its address stays the same when the vector grows,
    // and the ranges below can point at it.
    for (size_t i = 0; i < job.sliceProfiles->profiles->Size(); ++i)
        sliceProfiles.push_back(std::make_unique<SliceProfileRecord>(SliceProfileOf(job.sliceProfiles->profiles->At(i))));
    for (size_t i = 0; i < job.sliceRanges->Size(); ++i) {
        const auto& item = job.sliceRanges->At(i);
        SliceRangeRecord r{item.singleLayer->GetValue(), item.startHeight->GetValue(), item.endHeight->GetValue(),
                           &defaultSliceProfile};
        // The first profile with the name wins if several share it. A range whose name matches
        // none keeps the default profile set above.
        for (const auto& p : sliceProfiles)
            if (p->name == item.profile->GetValue()) {
                r.profile = p.get();
                break;
            }
        sliceRanges.push_back(r);
    }

    // Entries may still point at records of the previous template, so they are redirected before
    // partProfiles.clear() destroys those records.
    for (auto& [key, entry] : partMap)
        entry.profile = &defaultPartProfile;
    partProfiles.clear();
    FillPartProfile(defaultPartProfile, *job.partProfiles->profileDefault);
    for (size_t i = 0; i < job.partProfiles->profiles->Size(); ++i) {
        auto r = std::make_unique<PartProfileRecord>();
        FillPartProfile(*r, job.partProfiles->profiles->At(i));
        partProfiles.push_back(std::move(r));
    }
    for (size_t i = 0; i < job.parts->Size(); ++i) {
        const auto& item = job.parts->At(i);
        const PartProfileRecord* profile = &defaultPartProfile;
        for (const auto& p : partProfiles)
            if (p->name == item.partProfile->GetValue()) {
                profile = p.get();
                break;
            }
        // Parts of the template that are not in the map are passed over. If a part is listed
        // twice, the later line overrides the earlier one.
        if (const CorvanCore::Part* part = FindPartByEntryName(item.name->GetValue()))
            AssignPartProfile(part, profile);
    }

    // The thickness is a floating-point number in the template and a fixed-point one in the
    // slicer. Only the default profile counts here, not the named ones.
    machine.GetSlicer().slice.Thickness = UnitValueToFixed(MUserUnit::GetInstance(), defaultSliceProfile.layerThickness);
}

namespace {
constexpr wchar_t kExportFolder[] = L"Pennox_Temp\\";

// The folders handed out in this run, and the end of the run that removes them: the export
// folder is made empty by every export anyway, and the folder itself goes when no other
// running program keeps a file in it.
std::vector<std::string>& FoldersHandedOut()
{
    // The vector is never deleted, so it is still there for RemoveFoldersAtEnd whatever order the
    // destructors run in at exit.
    static auto* folders = new std::vector<std::string>;
    return *folders;
}

void RemoveFoldersAtEnd()
{
    for (const std::string& folder : FoldersHandedOut()) {
        // With an error code remove_all reports a file system failure instead of throwing it; an
        // exception leaving an atexit handler would end in std::terminate.
        std::error_code ignored;
        std::filesystem::remove_all(hvn::win::ToFsPath(hvn::win::Utf8ToWide(folder) + L"/" + kExportFolder), ignored);
        ::rmdir(folder.c_str());
    }
}

void RememberFolder(const std::string& folder)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string>& folders = FoldersHandedOut();
    // OutputFolder asks for the folder anew on each call, so the same path comes here repeatedly
    // and is kept once. As the list never shrinks, it is empty only the first time, and the exit
    // handler is registered once.
    if (std::find(folders.begin(), folders.end(), folder) != folders.end())
        return;
    if (folders.empty())
        std::atexit(RemoveFoldersAtEnd);
    folders.push_back(folder);
}
} // namespace

std::wstring PrivateTemporaryFolder()
{
    wchar_t buffer[1024] = {};
    const DWORD n = GetTempPathW(1024, buffer);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small. Both
    // cases give an empty base, and then no folder.
    std::wstring base(buffer, n < 1024 ? n : 0);
    if (base.empty())
        return std::wstring();
    if (base.back() != L'\\' && base.back() != L'/')
        base += L'/';
    // The user id keeps users of one temporary folder apart: user 1000 gets
    // "corvan-talbrook-1000".
    const std::wstring folder = base + L"corvan-talbrook-" + std::to_wstring(::getuid());
    const std::string narrow = hvn::win::WideToUtf8(folder);
    // A folder someone else made in a shared temporary folder is not used: its files could be
    // swapped under the export.
    ::mkdir(narrow.c_str(), 0700);
    // The result of mkdir is not looked at, because it also fails when the folder exists from an
    // earlier run; the checks here decide for new and old folders alike. lstat describes a
    // symbolic link itself rather than its target, so a link is refused as not being a directory.
    struct stat st {};
    if (::lstat(narrow.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return std::wstring();
    // Reached only when the checks have passed, so a folder that was refused is never removed at
    // exit.
    RememberFolder(narrow);
    return folder + L'/';
}

// Disk output has priority and gives the chosen folder as it is, even if empty. Otherwise the
// result is a subfolder of the private folder, named but not created here; an empty result means
// there is no usable place.
std::wstring TalbrookParameters::OutputFolder() const
{
    if (destinationDisk)
        return destinationFolder;
    const std::wstring temp = PrivateTemporaryFolder();
    return temp.empty() ? std::wstring() : temp + kExportFolder;
}

} // namespace Talbrook
