/*
 * Links the export to its machines through the preferences, the machine's share and an external
 * communicator program. That program is started with a file path in the transfer folder; its
 * result is read from there and the file is removed. FindMatchingMachines picks the machines whose
 * size fits the platform, and ReloadForMachine then loads the job template and the resin types for
 * the selected one. The functions share the folders held by Places and, per thread, the cancel
 * check that CommunicatorWaitScope installs.
 */
#include "machines/buildprep/connector/TalbrookCommunicator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <log4cxx/logger.h>
#include <memory>

#include "common/MInternalUnits.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/connector/TalbrookDocuments.h"
#include "machines/buildprep/connector/TalbrookParameters.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/Process.h"
#include "ui/preferences/chapters/TalbrookChapter.h"

namespace Talbrook {

namespace {

const wchar_t kMarker[] = L"%machinesharename%";

// An empty folder stays empty; a separator added to it would turn "not found" into the root
// folder.
std::wstring Folder(const std::string& fsFolder)
{
    std::wstring f = hvn::win::Utf8ToWide(fsFolder);
    if (!f.empty() && f.back() != L'/' && f.back() != L'\\')
        f += L'/';
    return f;
}

ConnectorPlaces DefaultPlaces()
{
    ConnectorPlaces p;
    p.communicator = Folder(hvn::win::ProgramFolder()) + L"PennoxCommunicator.exe";
    const std::string common = hvn::win::SpecialFolderPath(CSIDL_COMMON_APPDATA);
    if (!common.empty())
        p.localFolder = hvn::win::JoinPath(Folder(common), L"Harrowgrove/Corvan/ProcessPlugin2/");
    p.transferFolder = PrivateTemporaryFolder();
    return p;
}

std::string Fs(const std::wstring& path) { return hvn::win::ToFsPath(path); }

// Overwrites the target. An empty source is reported as a failure, because inserting no characters
// sets the stream's fail bit.
bool CopyBytes(const std::wstring& from, const std::wstring& to)
{
    std::ifstream in(Fs(from), std::ios::binary);
    if (!in)
        return false;
    std::ofstream out(Fs(to), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << in.rdbuf();
    return bool(out);
}

log4cxx::LoggerPtr Log() { return log4cxx::Logger::getLogger("Log"); }

// Folders the communicator and the share use; the local one is made on first use.
std::wstring SettingsFolder() { return Places().localFolder + L"Settings\\"; }

} // namespace

// Worked out on the first call and returned by reference, so a change made through it holds for
// all later calls.
ConnectorPlaces& Places()
{
    static ConnectorPlaces places = DefaultPlaces();
    return places;
}

// "host" becomes "\\host\", while a path with a drive letter or leading backslashes gets only the
// trailing separator. An empty id stays empty, which callers take as no share.
std::wstring NormaliseShare(const std::wstring& networkId)
{
    std::wstring share = networkId;
    if (share.empty())
        return share;
    if (share.compare(0, 2, L"\\\\") != 0 && share.find(L':') == std::wstring::npos)
        share = L"\\\\" + share;
    return WithTrailingSeparator(share);
}

bool PathExists(const std::wstring& path)
{
    struct stat st {};
    return !path.empty() && ::stat(Fs(path).c_str(), &st) == 0;
}

bool ShareReachable(const std::wstring& share)
{
    if (PathExists(share))
        return true;
    // A bare host ("\\host\") is no folder of its own; it is there when a share of it is.
    if (share.size() < 3 || share.compare(0, 2, L"\\\\") != 0)
        return false;
    const std::wstring host = share.substr(2, share.find_first_of(L"\\/", 2) - 2);
    // Accepts only two backslashes, the host and one separator: "\\host\" has 4 + 3 = 7 characters
    // and passes, "\\host\jobs\" has 12 and does not.
    if (host.empty() || share.size() != host.size() + 3)
        return false;
    const std::string name = hvn::win::WideToUtf8(host);
    // Host names are compared without regard to case, and a known root counts only if its folder
    // exists.
    for (const hvn::win::ShareRoot& root : hvn::win::KnownShareRoots())
        if (root.host.size() == name.size() &&
            std::equal(name.begin(), name.end(), root.host.begin(),
                       [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); }) &&
            PathExists(hvn::win::Utf8ToWide(root.folder)))
            return true;
    return false;
}

namespace {
// One per thread, so a check applies only to runs on the thread that installed it.
thread_local std::function<bool()> t_waitCancelled;
}

// Scopes nest: the check in force is kept here and put back by the destructor, so they must end in
// reverse order.
CommunicatorWaitScope::CommunicatorWaitScope(std::function<bool()> cancelled) : m_outer(std::move(t_waitCancelled))
{
    t_waitCancelled = std::move(cancelled);
}

CommunicatorWaitScope::~CommunicatorWaitScope() { t_waitCancelled = std::move(m_outer); }

// Blocks until the program ends or is cancelled, and only exit code 0 counts as success. A check
// passed in takes precedence over the scope's.
bool RunCommunicator(const std::vector<std::wstring>& arguments, const std::function<bool()>& given)
{
    const std::function<bool()>& cancelled = given ? given : t_waitCancelled;
    // A scope that is already cancelled starts no further program.
    if (cancelled && cancelled())
        return false;
    std::vector<std::wstring> argv{Places().communicator};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::shared_ptr<hvn::win::IProcess> process;
    if (!hvn::win::StartProgram(Places().communicator, argv, std::wstring(), &process, 0) || !process)
        return false;
    DWORD code = 1;
    while (!process->Ended(code)) {
        if (cancelled && cancelled()) {
            process->Terminate(1);
            // Gives the ended process a moment to go before the caller removes the transfer file.
            process->Wait(1000);
            return false;
        }
        process->Wait(100);
    }
    return code == 0;
}

bool SubstituteShare(const std::wstring& templatePath, const std::wstring& targetPath, const std::wstring& share)
{
    std::ifstream in(Fs(templatePath), std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Marker and share are converted to ANSI because the template is searched as raw bytes.
    const std::string marker = hvn::win::WideToAnsi(kMarker);
    const std::string replacement = hvn::win::WideToAnsi(share);
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    // The search goes on behind each hit in the source text, so an inserted share is not searched
    // again. In "a%machinesharename%b" the hit is at 1 and the next search starts at 1 + 18 = 19,
    // leaving "b" for the last append.
    for (size_t hit; (hit = text.find(marker, at)) != std::string::npos; at = hit + marker.size())
        out.append(text, at, hit - at).append(replacement);
    out.append(text, at, std::string::npos);
    std::ofstream target(Fs(targetPath), std::ios::binary | std::ios::trunc);
    if (!target)
        return false;
    target.write(out.data(), std::streamsize(out.size()));
    return bool(target);
}

bool GetMachineDefaults(TalbrookParameters& set)
{
    if (Places().transferFolder.empty())
        return false;
    const std::wstring file = Places().transferFolder + L"PennoxDefaults.xml";
    const bool ran = RunCommunicator({L"/get_defaults", file});
    // A file left by an earlier run is read and removed, but only a successful run counts.
    TalbrookXMLDefaultParameters defaults;
    const bool loaded = defaults.Load(file);
    // Removed even when loading failed, so that the next run does not meet this file.
    std::remove(Fs(file).c_str());
    if (!ran || !loaded)
        return false;
    set.ApplyMachineDefaults(defaults);
    return true;
}

// Brings the local resin list up to date from the machine if its share answers, then fills the set
// from that local file. `reachable` tells about the share only, and the return value about the
// file.
bool RefreshResinTypes(TalbrookParameters& set, bool* reachable)
{
    // For a job that goes to disk only, the first matching machine is asked.
    const std::wstring machineName =
        set.destinationMachine && !set.selectedMachine.empty() ? set.selectedMachine : set.chosenMachine;
    std::wstring share;
    if (CPreferencesRPTalbrook* chapter = TalbrookChapter())
        if (CPreferencesRPTalbrook::Machine* m = chapter->FindMachine(machineName))
            share = NormaliseShare(m->networkId->GetValue());
    const bool canReach = ShareReachable(share);
    if (reachable)
        *reachable = canReach;
    // The local copy is what gets loaded in the end, so the last list fetched still serves while
    // the share is away.
    const std::wstring local = Places().localFolder + L"resin_types.xml";
    if (canReach && !Places().transferFolder.empty()) {
        // The settings file is written anew with the current share before each run.
        SubstituteShare(SettingsFolder() + L"DefaultParametersTmpl.xml", SettingsFolder() + L"DefaultParameters.xml",
                        share);
        const std::wstring transfer = Places().transferFolder + L"resin_types.xml";
        if (RunCommunicator({L"/load_resin_types", std::wstring(), transfer}))
            CopyBytes(transfer, local);
        std::remove(Fs(transfer).c_str());
    }
    TalbrookXMLResinTypes resins;
    // On failure the set keeps the resin types it had.
    if (!resins.Load(local))
        return false;
    set.resinTypes.clear();
    for (size_t i = 0; i < resins.resinTypes->Size(); ++i) {
        const TalbrookXMLResinType& r = resins.resinTypes->At(i);
        set.resinTypes.push_back({r.name->GetValue(), r.layerOvercureMin->GetValue(), r.layerOvercureMax->GetValue(),
                                  r.recoaterSpeedMin->GetValue(), r.recoaterSpeedMax->GetValue()});
    }
    // A selection missing from the new list falls back to its first entry, or to none if the list
    // is empty.
    if (!set.FindResinType(set.selectedResinType))
        set.selectedResinType = set.resinTypes.empty() ? std::wstring() : set.resinTypes.front().name;
    return true;
}

// Empty when the job does not go to the machine, the machine or its network id is unknown, or the
// folder is absent.
std::wstring MachineProfilesFolder(const TalbrookParameters& set)
{
    if (!set.destinationMachine)
        return std::wstring();
    CPreferencesRPTalbrook* chapter = TalbrookChapter();
    CPreferencesRPTalbrook::Machine* m = chapter ? chapter->FindMachine(set.selectedMachine) : nullptr;
    if (!m || m->networkId->GetValue().empty())
        return std::wstring();
    const std::wstring folder =
        WithTrailingSeparator(NormaliseShare(m->networkId->GetValue()) + m->folderProfiles->GetValue());
    return hvn::win::IsFolder(folder) ? folder : std::wstring();
}

bool LoadDefaults(TalbrookParameters& set, MSAXMachine& machine)
{
    std::wstring path;
    // The machine's own template wins; the local one is used when that is absent or the job goes
    // to disk only.
    if (set.destinationMachine) {
        const std::wstring profiles = MachineProfilesFolder(set);
        if (!profiles.empty() && PathExists(profiles + L"MachineDefaults.pmt"))
            path = profiles + L"MachineDefaults.pmt";
    }
    if (path.empty() && PathExists(Places().localFolder + L"Defaults.pmt"))
        path = Places().localFolder + L"Defaults.pmt";
    if (path.empty())
        return false;
    LOG4CXX_TRACE(Log(), L"Load defaults: " + path);
    TalbrookXMLParameters job;
    if (!job.Load(path))
        return false;
    set.ApplyJobTemplate(job, machine);
    RefreshResinTypes(set);
    return true;
}

// The refresh is repeated here because LoadDefaults returns before its own when it finds no
// template, and does not report whether the share was reached.
bool ReloadForMachine(MSAXMachine& machine, TalbrookParameters& set)
{
    LoadDefaults(set, machine);
    bool reachable = false;
    RefreshResinTypes(set, &reachable);
    return reachable;
}

// Returns false only for a round platform, and then leaves selectedMachine as it was. Finding no
// machine still returns true, with an empty list.
bool FindMatchingMachines(TalbrookParameters& set, const MSAXMachine& machine, bool showErrors,
                          const std::function<void()>& noMatch)
{
    set.matchingMachines.clear();
    set.chosenMachine.clear();
    const MSAXMachinePlatform& platform = machine.GetPlatform();
    if (platform.shape == MSAXMachinePlatform::Circle)
        return false;
    // Brings the envelope from internal units to the unit of the sizes in the preferences.
    const double scale = StdBase::MInternalUnits::Get();
    const double dx = platform.envelope.Dx / scale, dy = platform.envelope.Dy / scale, dz = platform.envelope.Dz / scale;
    if (CPreferencesRPTalbrook* chapter = TalbrookChapter())
        for (CPreferenceItem* item : chapter->machines->GetItems()) {
            const auto* m = static_cast<const CPreferencesRPTalbrook::Machine*>(item);
            // The three deviations are added up: 0.003 on each axis gives 0.009 and matches, 0.004
            // on each gives 0.012 and does not.
            const double off = std::fabs(m->sizeX->GetValue() - dx) + std::fabs(m->sizeY->GetValue() - dy) +
                               std::fabs(m->sizeZ->GetValue() - dz);
            if (off < 0.01)
                set.matchingMachines.push_back(m->name->GetValue());
        }
    // The callback may run this function again on the same set, so the list is read afresh after
    // it.
    if (set.matchingMachines.empty() && showErrors && noMatch)
        noMatch();
    if (!set.matchingMachines.empty())
        set.chosenMachine = set.matchingMachines.front();
    // A selection that is still listed is kept. Otherwise the first match takes its place, or an
    // empty name when there is none.
    bool listed = false;
    for (const std::wstring& name : set.matchingMachines)
        listed |= !set.selectedMachine.empty() && name == set.selectedMachine;
    if (!listed)
        set.selectedMachine = set.chosenMachine;
    return true;
}

} // namespace Talbrook
