#pragma once
// The exchange with a Pennox machine: the vendor's communicator program (defaults and resin
// types, as documents it writes), the job template on the machine's share or in the local
// folder, and the site's connector machines matched against the export's machine.
#include <functional>
#include <string>
#include <vector>

class MSAXMachine;

namespace Talbrook {

class TalbrookParameters;

// "\\" put in front of a bare host name (no leading "\\", no ":"), then a trailing backslash;
// empty stays empty.
std::wstring NormaliseShare(const std::wstring& networkId);

// Where the connector looks for its program and files; tests point them elsewhere.
struct ConnectorPlaces {
    std::wstring communicator;  // the communicator program
    std::wstring localFolder;   // with a trailing separator
    std::wstring transferFolder; // this user's private temporary folder, with a separator
};
ConnectorPlaces& Places();

// Starts the communicator with the arguments (an argument vector, never a command line) and
// waits for it; true only when it ended with exit code 0. The wait ends early, false, when
// `cancelled` says so (asked every tenth of a second).
// Without `cancelled` the question of the innermost CommunicatorWaitScope of this thread is
// asked, if any; a run whose question already says so is not started.
bool RunCommunicator(const std::vector<std::wstring>& arguments, const std::function<bool()>& cancelled = {});

// While it lives, communicator runs of this thread given no question of their own ask this
// one whether the user gave up waiting.
class CommunicatorWaitScope {
public:
    explicit CommunicatorWaitScope(std::function<bool()> cancelled);
    ~CommunicatorWaitScope();
    CommunicatorWaitScope(const CommunicatorWaitScope&) = delete;
    CommunicatorWaitScope& operator=(const CommunicatorWaitScope&) = delete;

private:
    std::function<bool()> m_outer;
};

// Copies the template to the target with every "%machinesharename%" replaced by the share in
// the ANSI code page; bytes and line ends are kept. False when either file cannot be opened.
bool SubstituteShare(const std::wstring& templatePath, const std::wstring& targetPath, const std::wstring& share);

bool GetMachineDefaults(TalbrookParameters& set);
bool RefreshResinTypes(TalbrookParameters& set, bool* reachable = nullptr);
// The job template: the machine's share when the job goes to it and the share has one, else
// the local one.
bool LoadDefaults(TalbrookParameters& set, MSAXMachine& machine);
// LoadDefaults and the resin types; false when the machine's share could not be reached.
bool ReloadForMachine(MSAXMachine& machine, TalbrookParameters& set);
// The connector machines whose envelope is the machine's (sum of differences below 0.01 mm).
// False for a round platform. `noMatch` runs when nothing matched and errors are to be shown.
bool FindMatchingMachines(TalbrookParameters& set, const MSAXMachine& machine, bool showErrors,
                          const std::function<void()>& noMatch = {});
// The selected machine's profiles folder on its share when it exists, else empty.
std::wstring MachineProfilesFolder(const TalbrookParameters& set);

// Whether something exists at the (Windows-style) path.
bool PathExists(const std::wstring& path);
// Whether a normalised share can be reached: it exists, or it names a bare host ("\\host\")
// one of whose shares is mapped or mounted here.
bool ShareReachable(const std::wstring& share);

} // namespace Talbrook
