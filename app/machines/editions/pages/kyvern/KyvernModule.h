#pragma once
// The Kyvern module: prepares a tray of the active data set's Kyvern machine in the tray
// container, one page per task. Opening checks the machine (and the job manager when the
// program has a client for it), colours the parts by their surface quality and shows the
// container on the chosen page; closing gives the parts their colours back, destroys the
// container and brings the main window back. One object for the whole program.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machines/editions/EditionFacts.h"
#include "model/scene/core/Notifications.h"

class MSAXMachine;
struct MColor;

namespace CorvanCore {
class Part;
class PropertyCollection;
} // namespace CorvanCore

namespace machines_ui {
class IKyvernManager;
}

namespace Corvan::Editions {

class ContainerStateDialog;
class GuiStateMachine;
class ISubPagePreparePlatform;

inline constexpr int kKyvernAddPartPage = 0, kKyvernBottomPlanePage = 4, kKyvernNestingPage = 7;
inline constexpr unsigned kNoMachineText = 37413, kNotKyvernMachineText = 37375, kJobManagerUnreachableText = 37366,
                          kJobManagerStatusText = 37402;

// Whether the two texts are the same but for the case of their letters.
bool SameNoCase(const std::wstring& a, const std::wstring& b);

// Whether the definition is a Kyvern printer's (its class, in any case).
bool IsKyvernMachine(const MSAXMachine* definition);

// The name of the active data set's machine; empty without one.
std::wstring KyvernMachineName();

// Why the module cannot open on the machine: 0 when it can, else the message. No machine and
// a machine of another maker are told apart, and only a Kyvern machine is worth connecting the
// job manager for. A job-manager client that cannot connect refuses; without a client the
// tray pages that need none work.
unsigned KyvernOpenRefusal(const MSAXMachine* activeMachine, machines_ui::IKyvernManager* jobManager);

// Shows the part's quality in its colour (glossy for any quality but 0, matte for 0) and
// returns the colour it had, packed as red in the low byte up to alpha in the high one, each
// channel truncated; a part without quality keeps its colour and gives 0.
std::uint32_t ApplySurfaceQualityColour(CorvanCore::PropertyCollection& part, const MColor& glossy, const MColor& matte);
// Sets a packed colour back; the part's transparency stays.
void SetPackedPartColour(CorvanCore::PropertyCollection& part, std::uint32_t packed);

// The machine's own defaults become the Kyvern preferences: the distance between parts
// (kept by the machine in internal units, by the packing preference in the user's unit),
// flipping, rotation, the model material, surface quality, support style and build style.
void CopyKyvernMachineDefaults(const MSAXMachine& definition);

// The height parts rest at on the machine's tray: the top of its plate (internal units).
int32_t KyvernTrayLevel(const MSAXMachine& definition);

// Moves each part up or down so that its lowest point lies at the level, one translation
// step for each part that moves; the number of steps, which an undo of as many takes back.
int PlacePartsOnTray(const std::vector<CorvanCore::Part*>& parts, int32_t level);

class KyvernModule {
public:
    static KyvernModule& Instance();
    KyvernModule();
    ~KyvernModule();

    // The running front end; null when it stops.
    void Attach(GuiStateMachine* machine, const EditionFacts* facts);

    // Opens the module on a page kind (0 to 9), or only shows that page when it is open;
    // true when the module is open afterwards.
    bool Open(int pageKind);
    void ShowPage(int pageKind);
    void Close();

    bool IsOpen() const { return m_open; }
    int PageKind() const { return m_pageKind; }
    // The container's list chose a page.
    void NotePageKind(int pageKind) { m_pageKind = pageKind; }

    // A page outside the tray container that drives the module while it is shown (the tools
    // dialog's bottom-plane page). While one is set, showing a page only notes its kind (no
    // tray container is made) and closing leaves the front end's state as it is: the page's
    // own dialog stays.
    void SetHostingPage(const ISubPagePreparePlatform* page) { m_hostingPage = page; }
    const ISubPagePreparePlatform* HostingPage() const { return m_hostingPage; }
    // Whether the Kyvern front end shows its tools dialog.
    bool InKyvernTools() const;
    // Whether the running front end (any edition's) is in its tools state.
    bool FrontEndInTools() const;
    // Whether the module runs its bottom-plane command: open on that page kind.
    bool RunsBottomPlane() const { return m_open && m_pageKind == kKyvernBottomPlanePage; }

    // The main window's status bar (its second pane) names what the job manager reports
    // while the module is open, and always in the Kyvern edition; empty otherwise.
    void UpdateStatusText();

    // Follows a change of the active data set: the page shown again when its machine is a
    // Kyvern one, else the module closes.
    void RefreshForActiveDataSet();

    // Every part of the active data set gets a quality (the preference's when it has none)
    // and its colour; the first colour each part had is kept for the close.
    void RefreshPlatform();
    void RestorePartColours();

    // Takes the material the job manager names for the active Kyvern machine: the
    // definition, the Kyvern preferences and the tray follow it. Nothing when it names none
    // the machine offers, or while a page applies a material itself.
    void CorrectMachine();
    void SetBusy(bool busy) { m_busy = busy; }
    // The height parts rest at: the job manager's when it is connected, else the tray's top.
    int32_t TrayLevel(const MSAXMachine& definition) const;

    // Gives the parts (with copies: every part of the active data set sharing a mesh with
    // one) the packed colour; with select, the listed parts end up the only ones selected.
    void ColourParts(const std::vector<CorvanCore::Part*>& parts, bool withCopies, bool select, std::uint32_t packed);
    // In the colour of parts the job manager could not take.
    void ColourPartsFixed(const std::vector<CorvanCore::Part*>& parts, bool withCopies);

    // Saves the project, then every part of the active data set leaves as one unload step;
    // nothing is unloaded when the project was not saved (the person cancelled, or the
    // writing failed and said so). True when the parts went.
    bool SaveAndUnload();

private:
    // While open, parts the document brings and the data set activated are followed.
    class Listener;
    void ContainerClosed(ContainerStateDialog* dialog);
    void BackToMain();

    std::unique_ptr<Listener> m_listener;

    GuiStateMachine* m_machine = nullptr;
    const EditionFacts* m_facts = nullptr;
    ContainerStateDialog* m_container = nullptr;
    const ISubPagePreparePlatform* m_hostingPage = nullptr;
    std::map<CorvanCore::Part*, std::uint32_t> m_savedColours;
    bool m_open = false;
    bool m_closing = false;
    bool m_busy = false;
    int m_pageKind = -1;
};

} // namespace Corvan::Editions
