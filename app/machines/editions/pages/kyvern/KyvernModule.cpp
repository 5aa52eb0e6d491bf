/*
 * Runs the Kyvern tray container from opening to closing, prepares the active parts for it and
 * undoes that preparation afterwards. Open checks the machine and the job manager, copies the
 * machine's defaults into the preferences and lets ShowPage create the container, and the listener
 * starts only after that. RefreshPlatform colours parts by surface quality and remembers their
 * earlier colours in m_savedColours, which Close needs intact until RestorePartColours has run.
 * While the module is open, document and database notifications lead back into RefreshPlatform, or
 * into Close when the newly active data set has no Kyvern machine. The free functions at the top
 * do the work on colours, tray height and machine defaults without using the module's state.
 */
#include "machines/editions/pages/kyvern/KyvernModule.h"

#include <cmath>
#include <cwctype>
#include <memory>

#include "common/MColor.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "machines/MSAXMachine.h"
#include "machines/editions/jobmanager/KyvernManager.h"
#include "machines/editions/pages/subpages/ContainerDialogs.h"
#include "machines/editions/tray/KyvernMachineCorrector.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "machines/editions/states/GuiStateMachine.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/KyvernProperties.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/machines/MachineCatalogue.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "model/scene/core/Notifications.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Corvan::Editions {

namespace {

constexpr int32_t kPartsMoved = 9, kTrayMoveKind = 40;
constexpr const wchar_t* kPackingChapter = L"Nesting/Packing";
constexpr const wchar_t* kPackingDistance = L"distance_between_parts";
// Indexes into the colours array of the Kyvern preference chapter.
constexpr int kGlossyColour = 2, kMatteColour = 3, kFixedColour = 5;

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// The definition belongs to the active machine, so the pointer is borrowed. It is null without a
// database or an active machine.
MSAXMachine* ActiveDefinition()
{
    CorvanCore::Database* database = TheDatabase();
    MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr;
    return machine ? &machine->GetMachineDefinition() : nullptr;
}

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Database* database = TheDatabase())
        CorvanCore::CollectPartsOfDataSet(parts, database->GetActiveDataSet());
    return parts;
}

// The fallback is used when the chapter or this one colour element is missing. The index is not
// checked against the array, so pass only the constants above.
MColor PreferenceColour(int index, const MColor& fallback)
{
    CPreferencesRPKyvern* kyvern = KyvernPreferenceChapter();
    return kyvern && kyvern->colours[index] ? kyvern->colours[index]->GetValue() : fallback;
}

// Turns a colour channel into a byte, clamping to 0..1 first and then cutting off the fraction
// instead of rounding: 0.726 gives 185 (from 185.13) and 0.5 gives 127. A NaN fails both
// comparisons and becomes 0.
std::uint32_t Truncated(float c)
{
    const float kept = c > 1.0f ? 1.0f : c > 0.0f ? c : 0.0f;
    return std::uint32_t(kept * 255.0f) & 0xFFu;
}

} // namespace

// Compares character by character with towlower, so the result follows the C locale, and strings
// of different length are never equal.
bool SameNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

bool IsKyvernMachine(const MSAXMachine* definition)
{
    return definition && SameNoCase(definition->GetMachineClass(), L"Kyvern");
}

std::wstring KyvernMachineName()
{
    const MSAXMachine* definition = ActiveDefinition();
    return definition ? definition->GetName() : std::wstring();
}

// Returns 0 when the container may open, else the text to show. The order matters: the connection
// is tried last, so a missing or foreign machine is refused without contacting the job manager. A
// null job manager is accepted and simply skips the connection.
unsigned KyvernOpenRefusal(const MSAXMachine* activeMachine, machines_ui::IKyvernManager* jobManager)
{
    if (!activeMachine)
        return kNoMachineText;
    if (!IsKyvernMachine(activeMachine))
        return kNotKyvernMachineText;
    // Connect runs only when there is no connection yet, so a live one is reused.
    if (jobManager && !jobManager->IsConnected() && !jobManager->Connect(*activeMachine))
        return kJobManagerUnreachableText;
    return 0;
}

// Colours the part by its surface quality and returns the colour it had before, packed with red in
// the lowest byte, then green, blue and alpha. SetPackedPartColour takes the same layout back. A
// part whose quality is -1 (not set) is left alone and gives 0.
std::uint32_t ApplySurfaceQualityColour(CorvanCore::PropertyCollection& part, const MColor& glossy, const MColor& matte)
{
    const int32_t quality = CorvanCore::GetSurfaceQuality(part);
    if (quality == -1)
        return 0;
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part);
    if (!material)
        return 0;
    // Read before the material is changed below, because this is the value the caller keeps for
    // restoring.
    const MColor before = material->GetColor();
    const std::uint32_t packed = Truncated(before.alpha) << 24 | Truncated(before.blue) << 16
        | Truncated(before.green) << 8 | Truncated(before.red);
    // Through the colour word, as every other coloured part is: whole steps of 1/255.
    const std::uint32_t word = ColorToColorref(quality != 0 ? glossy : matte);
    material->SetColorRgb(float(word & 0xFF) / 255.0f, float((word >> 8) & 0xFF) / 255.0f,
        float((word >> 16) & 0xFF) / 255.0f);
    return packed;
}

// Sets red, green and blue from the packed value; the alpha in the top byte is not applied. A
// channel that was cut to a byte on packing comes back as a whole step of 1/255, so 0.5 returns as
// 127/255, about 0.498.
void SetPackedPartColour(CorvanCore::PropertyCollection& part, std::uint32_t packed)
{
    if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part))
        material->SetColorRgb(float(packed & 0xFF) / 255.0f, float((packed >> 8) & 0xFF) / 255.0f,
            float((packed >> 16) & 0xFF) / 255.0f);
}

// Overwrites the user's nesting and build preferences with the values of the machine definition.
// Open calls it only when the module is not open yet, so switching pages keeps what the user has
// chosen since.
void CopyKyvernMachineDefaults(const MSAXMachine& definition)
{
    const MSAXMachineKyvernParameters& kyvern = definition.GetPlatform().kyvern;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        // The definition holds the distance in internal units: dividing gives millimetres, and the
        // next line converts those to the user's unit. With 1000 internal units to the millimetre,
        // 2500 would become 2.5 mm and then the equivalent in the user's unit.
        const double mm = double(kyvern.nesting.DistanceBetweenParts) / StdBase::MInternalUnits::Get();
        preferences->SetValue(kPackingChapter, kPackingDistance, float(MUserUnit::GetInstance().ConvertFromMmToUI(mm)));
    }
    CPreferencesRPKyvern* chapter = KyvernPreferenceChapter();
    if (!chapter)
        return;
    // Skips a preference element that is missing, so an incomplete chapter still takes the others.
    const auto store = [](auto* element, auto value) {
        if (element)
            element->SetValue(value);
    };
    store(chapter->allowFlipping, kyvern.nesting.IsFlippingAllowed);
    store(chapter->allowRotation, kyvern.nesting.IsRotationAllowed);
    store(chapter->modelMaterial, kyvern.buildParams.CurrentMaterial);
    store(chapter->surfaceQuality, kyvern.buildParams.SurfaceQuality);
    store(chapter->supportStyle, kyvern.buildParams.SupportStyle);
    store(chapter->buildStyle, kyvern.buildParams.BuildStyle);
}

// Rounds the machine's Z origin to a whole unit, halves away from zero: 2.5 gives 3 and -2.5 gives
// -3.
int32_t KyvernTrayLevel(const MSAXMachine& definition)
{
    return int32_t(std::lround(definition.GetOriginZ()));
}

// Moves each part in Z until its box[4] equals the level, and returns how many were moved. Parts
// with an empty box or already at the level are skipped, so a second call with the same level
// finds nothing left to do for the parts it moved.
int PlacePartsOnTray(const std::vector<CorvanCore::Part*>& parts, int32_t level)
{
    int moved = 0;
    for (CorvanCore::Part* part : parts) {
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, false, MMTransformMatrix());
        if (!box.IsNonEmpty() || box[4] == level)
            continue;
        // With level 100 and box[4] at -250 the offset is 350. The subtraction is done in 64 bits
        // so that the difference itself cannot overflow before it is narrowed.
        const int32_t offset[3] = {0, 0, int32_t(int64_t(level) - box[4])};
        // One operation per part, since each part needs its own offset.
        std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<CorvanCore::OperationTranslateParts>(
            std::vector<CorvanCore::Part*>{part}, offset, std::vector<CorvanCore::IDataItem*>{}, kTrayMoveKind);
        if (ExecuteOperation(operation))
            ++moved;
    }
    // One notification for the whole batch, and none when nothing moved.
    if (moved)
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            PostDocumentNotification(kPartsMoved, document, nullptr);
    return moved;
}

// Registers with the current document and the database's notification proxy, and turns their
// notifications into refreshes of the module. The pointers it keeps are borrowed and double as the
// record of what it registered with.
class KyvernModule::Listener final : public MListener {
public:
    explicit Listener(KyvernModule& module) : m_module(module) {}
    ~Listener() override { Stop(); }

    // Can be called again: a source that is already held is not registered twice, and one that was
    // missing earlier is picked up now.
    void Start()
    {
        if (!m_document && (m_document = CCorvanDoc::GetCurrent()))
            m_document->AddListener(this);
        CorvanCore::Database* database = TheDatabase();
        if (!m_proxy && (m_proxy = database ? database->GetNotificationProxy() : nullptr))
            m_proxy->AddListener(this);
        SetEnabled(true);
    }
    // Also from inside a delivery: the object stays, only the registrations go.
    void Stop()
    {
        // Disabled before the registrations are removed. Each source is asked through
        // IsListeningTo first, so only a registration that still exists is taken back.
        SetEnabled(false);
        if (m_document && IsListeningTo(m_document))
            m_document->RemoveListener(this);
        if (m_proxy && IsListeningTo(m_proxy))
            m_proxy->RemoveListener(this);
        m_document = nullptr;
        m_proxy = nullptr;
    }

    void OnNotify(INotification* notification) override
    {
        // The tools dialog works on the parts itself; its pages show them as they are.
        if (!m_module.IsOpen() || m_module.FrontEndInTools())
            return;
        // Coded notifications are handled completely here, whether or not the code is one of
        // interest; only other kinds reach the test for an activated data set.
        if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification)) {
            const int32_t code = coded->GetCode();
            if (code == kPartsAdded || code == kPartsLoaded || code == kDataSetChanged)
                m_module.RefreshPlatform();
            return;
        }
        // This may close the module, and with it stop this listener, while the delivery is still
        // running.
        if (dynamic_cast<CorvanCore::Notifications::DataSetActivated*>(notification))
            m_module.RefreshForActiveDataSet();
    }

private:
    static constexpr int32_t kPartsAdded = 1, kPartsLoaded = 8, kDataSetChanged = 33;
    KyvernModule& m_module;
    MNotifier* m_document = nullptr;
    MNotifier* m_proxy = nullptr;
};

KyvernModule::KyvernModule() : m_listener(std::make_unique<Listener>(*this)) {}

// Defined here because the unique_ptr needs the complete Listener type to delete it.
KyvernModule::~KyvernModule() = default;

KyvernModule& KyvernModule::Instance()
{
    static KyvernModule module;
    return module;
}

// A null machine detaches the module. m_machine is cleared before Close so that BackToMain returns
// at once, while m_facts keeps its old value until Close has finished, because UpdateStatusText
// still reads it.
void KyvernModule::Attach(GuiStateMachine* machine, const EditionFacts* facts)
{
    if (!machine) {
        // The front end is going: no main window to bring back.
        m_machine = nullptr;
        Close();
    }
    m_machine = machine;
    m_facts = facts;
}

// Returns true when the container is open afterwards. If it is open already, only the page
// changes: the machine is not checked again and the defaults are not copied again.
bool KyvernModule::Open(int pageKind)
{
    if (!m_facts)
        return false;
    if (m_open) {
        ShowPage(pageKind);
        return true;
    }
    if (const unsigned refusal = KyvernOpenRefusal(ActiveDefinition(), machines_ui::KyvernManagerSlot())) {
        AfxMessageBox(UINT(refusal), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    CorvanCore::Database* database = TheDatabase();
    if (MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr) {
        // The tray the parts are prepared on is shown, and the view takes it in with them.
        if (!machine->IsVisible()) {
            machine->SetVisible(true);
            if (!ActiveParts().empty())
                ViewFit::ZoomActiveViewToFit();
        }
        CopyKyvernMachineDefaults(machine->GetMachineDefinition());
    }
    CorrectMachine();
    CorrectMachine();
    // Set before ShowPage, which does nothing while the module is not open.
    m_open = true;
    ShowPage(pageKind);
    // Also reached when the page kind has no index in this edition, since ShowPage then returns
    // before it makes a container. With a hosting page no container is expected, so its absence is
    // not a failure.
    if (!m_container && !m_hostingPage) {
        // The container could not be made: nothing is open.
        m_open = false;
        RestorePartColours();
        m_savedColours.clear();
        m_pageKind = -1;
        return false;
    }
    // Started only after the first page is up, so nothing delivered during opening leads back into
    // the module.
    m_listener->Start();
    UpdateStatusText();
    return true;
}

// Writes the job manager's text into pane 1, which is why the bar needs at least two panes. When
// the module is closed and the edition is not Kyvern, the text stays empty and clears the pane.
void KyvernModule::UpdateStatusText()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    MStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
    if (!bar || !bar->m_hWnd || bar->GetCount() < 2)
        return;
    std::wstring text;
    if (m_open || (m_facts && m_facts->edition == Edition::Kyvern)) {
        std::wstring reported;
        if (machines_ui::KyvernManagerSlot())
            Kyvern::CKyvernManager::GetInstance().GetServerText(reported);
        text = L"     " + LoadResourceText(kJobManagerStatusText) + L": " + reported;
    }
    bar->SetPaneTextNow(1, text.c_str());
}

// Each data set can have another active machine. If the new one is a Kyvern, showing the same page
// again also colours the parts of the new data set; otherwise the module closes.
void KyvernModule::RefreshForActiveDataSet()
{
    if (IsKyvernMachine(ActiveDefinition()))
        ShowPage(m_pageKind);
    else
        Close();
}

// Makes the container on first use and reuses it afterwards. With a hosting page only the page
// kind is recorded, and no container is made and no part is coloured from here.
void KyvernModule::ShowPage(int pageKind)
{
    const int index = m_facts ? KyvernPageIndex(pageKind, *m_facts) : -1;
    if (!m_open || index < 0)
        return;
    DocumentHooks::GetApplicationHost().PopAllMouseModes();
    if (m_hostingPage) {
        m_pageKind = pageKind;
        return;
    }
    if (!m_container) {
        m_container = new ContainerStateDialog(ContainerKind::Kyvern, *m_facts, AfxGetMainWnd(),
            [this](ContainerStateDialog* dialog) { ContainerClosed(dialog); });
        m_container->CreateWindowModeless();
        // Without a window nothing would ever close the container, so it is deleted here and
        // m_container goes back to null, which Open takes as failure.
        if (!m_container->HasWindow()) {
            delete m_container;
            m_container = nullptr;
            return;
        }
    }
    // Runs before the page is shown, so the page already finds the parts with a surface quality
    // and their colours.
    RefreshPlatform();
    m_pageKind = pageKind;
    m_container->Window()->ShowPageAt(std::size_t(index));
    m_container->ShowWindow();
}

// Can be called from the container's own closing, from a notification or from Attach. m_closing
// stops a nested call that one of the steps below may cause. The listener stops first, so the
// restored colours are not answered with a new RefreshPlatform.
void KyvernModule::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_listener->Stop();
    if (m_open) {
        // Must come before m_savedColours is cleared below, as that map is the only record of the
        // earlier colours.
        RestorePartColours();
        m_open = false;
        m_pageKind = -1;
        UpdateStatusText();
    }
    m_savedColours.clear();
    // The tray files of the exports go with the client.
    Kyvern::CKyvernManager::DestroyInstance();
    if (m_container) {
        ContainerStateDialog* container = m_container;
        // Cleared before the window is destroyed: if the destruction reports back through
        // ContainerClosed, the dialog no longer matches and the call ends there.
        m_container = nullptr;
        // The state side goes with its window.
        container->DestroyWindow();
    }
    m_closing = false;
    // The page that drives the module lives in the front end's dialog, which stays.
    if (!m_hostingPage)
        BackToMain();
}

bool KyvernModule::FrontEndInTools() const
{
    const GuiState* current = m_machine ? m_machine->Current() : nullptr;
    return current && current->GetId() == StateId::Tools;
}

bool KyvernModule::InKyvernTools() const
{
    return m_facts && m_facts->edition == Edition::Kyvern && FrontEndInTools();
}

// Called by the container when its window closes. A dialog other than the current one is ignored,
// which covers the one Close is destroying itself.
void KyvernModule::ContainerClosed(ContainerStateDialog* dialog)
{
    if (dialog != m_container)
        return;
    // Closed from its own Close button: the window is already going.
    m_container = nullptr;
    Close();
}

// Brings back the main state. When the state machine is in another state or in none, it is
// switched; when it is in the main state already, setting it again is not needed and only its
// window is shown.
void KyvernModule::BackToMain()
{
    if (!m_machine)
        return;
    GuiState* current = m_machine->Current();
    if (!current || current->GetId() != StateId::Main) {
        m_machine->SetState(StateId::Main);
        return;
    }
    // The main window made way for the container without a change of state.
    if (IStateDialog* dialog = current->Dialog(); dialog && dialog->HasWindow())
        dialog->ShowWindow();
}

// Gives each active part without a surface quality the preferred one, or 0 without a preference,
// then colours it. The quality has to be set first, because a part at -1 would not be coloured.
void KyvernModule::RefreshPlatform()
{
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    const int32_t quality = preferences && preferences->surfaceQuality ? preferences->surfaceQuality->GetValue() : 0;
    const MColor glossy = PreferenceColour(kGlossyColour, MColor(0.0f, 1.0f, 0.0f, 1.0f));
    const MColor matte = PreferenceColour(kMatteColour, MColor(0.726f, 1.0f, 0.726f, 1.0f));
    for (CorvanCore::Part* part : ActiveParts()) {
        if (CorvanCore::GetSurfaceQuality(*part) == -1)
            CorvanCore::SetSurfaceQuality(*part, quality);
        const std::uint32_t before = ApplySurfaceQualityColour(*part, glossy, matte);
        // emplace leaves an existing entry alone, so the first colour seen is kept. On a second
        // refresh the part already has its quality colour, and storing that would lose the colour
        // to restore.
        m_savedColours.emplace(part, before);
    }
    AnnounceColoursChanged();
}

void KyvernModule::RestorePartColours()
{
    // Every data set's parts: the module may close because another data set became active,
    // and the parts it coloured are still those of the one it left.
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Database* database = TheDatabase()) {
        CorvanCore::CollectPartsOfDataSet(parts, database->GetMainDataSet());
        // The main data set was collected just before, so it is skipped here to keep its parts
        // from being listed twice.
        for (CorvanCore::DataSet* set : database->GetDataSets())
            if (set != database->GetMainDataSet())
                CorvanCore::CollectPartsOfDataSet(parts, set);
    }
    bool changed = false;
    for (CorvanCore::Part* part : parts) {
        // The search starts from the parts that exist now and uses the saved pointers only as
        // keys, so an entry for a part that has since been deleted is never dereferenced.
        auto saved = m_savedColours.find(part);
        if (saved == m_savedColours.end())
            continue;
        SetPackedPartColour(*part, saved->second);
        changed = true;
    }
    if (changed)
        AnnounceColoursChanged();
}

// Sets the machine and the preferences to the material the job manager reports. Open runs it after
// CopyKyvernMachineDefaults, so the reported material wins over the one in the definition. It
// applies only in the Kyvern edition with a job manager and an active Kyvern machine.
void KyvernModule::CorrectMachine()
{
    if (m_busy || !m_facts || m_facts->edition != Edition::Kyvern || !machines_ui::KyvernManagerSlot())
        return;
    CorvanCore::Database* database = TheDatabase();
    MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr;
    if (!machine || !IsKyvernMachine(&machine->GetMachineDefinition()))
        return;
    std::wstring material;
    if (!Kyvern::CKyvernManager::GetInstance().GetServerText(material) || material.empty())
        return;
    auto& params = machine->GetMachineDefinition().GetPlatform().kyvern.buildParams;
    for (std::size_t i = 0; i < params.materials.size(); ++i) {
        const auto& offered = params.materials[i];
        // The names must match exactly, including case, and the first match ends the search. The
        // index is what gets stored, so a match on the third material stores 2. Without a match,
        // machine and preferences stay as they are.
        if (offered.Resin != material)
            continue;
        params.CurrentMaterial = int32_t(i);
        if (CPreferencesRPKyvern* preferences = KyvernPreferenceChapter()) {
            if (preferences->modelMaterial)
                preferences->modelMaterial->SetValue(int32_t(i));
            // Build style and surface quality take the defaults of the material found, replacing
            // the values copied from the machine.
            if (preferences->buildStyle)
                preferences->buildStyle->SetValue(offered.DefaultBuildStyle);
            if (preferences->surfaceQuality)
                preferences->surfaceQuality->SetValue(offered.DefaultSurfaceQuality);
        }
        Kyvern::CKyvernMachineCorrector(machine).ApplyMaterial(int32_t(i));
        return;
    }
}

// A connected client decides the level; otherwise it is the machine's rounded Z origin. Exists is
// asked before GetInstance, so a client is consulted only if there already is one.
int32_t KyvernModule::TrayLevel(const MSAXMachine& definition) const
{
    if (machines_ui::KyvernManagerSlot() && Kyvern::CKyvernManager::Exists()) {
        Kyvern::CKyvernManager& client = Kyvern::CKyvernManager::GetInstance();
        if (client.IsConnected())
            return client.GetLength();
    }
    return KyvernTrayLevel(definition);
}

// Gives the parts one packed colour, red in the lowest byte. The colours saved by RefreshPlatform
// are not touched, so closing the module puts those back over the colour set here.
void KyvernModule::ColourParts(const std::vector<CorvanCore::Part*>& parts, bool withCopies, bool select,
    std::uint32_t packed)
{
    if (parts.empty())
        return;
    std::vector<CorvanCore::Part*> coloured;
    // The parts are first resolved to those whose meshes they share, then the virtual copies of
    // each in the active data set are gathered, so the colour reaches more parts than were passed
    // in.
    if (withCopies) {
        std::vector<CorvanCore::Part*> resolved;
        CorvanCore::ResolveSharedMeshes(resolved, parts);
        CorvanCore::DataSet* set = TheDatabase() ? TheDatabase()->GetActiveDataSet() : nullptr;
        for (CorvanCore::Part* part : resolved)
            CorvanCore::Part::GetVirtualCopiesInDataSet(coloured, part, set);
    } else {
        coloured = parts;
    }
    for (CorvanCore::Part* part : coloured)
        SetPackedPartColour(*part, packed);
    if (!coloured.empty())
        AnnounceColoursChanged();
    // Only the parts passed in end up selected, not the copies coloured with them. The whole
    // active data set is deselected first, so no earlier selection remains.
    if (select) {
        for (CorvanCore::Part* part : ActiveParts())
            part->SetSelected(false);
        for (CorvanCore::Part* part : parts)
            part->SetSelected(true);
    }
}

void KyvernModule::ColourPartsFixed(const std::vector<CorvanCore::Part*>& parts, bool withCopies)
{
    const MColor colour = PreferenceColour(kFixedColour, MColor(0.5f, 0.0f, 0.5f, 1.0f));
    // The fallback colour gives 127 for red and blue, 0 for green and 255 for alpha, packed as
    // 0xFF7F007F.
    const std::uint32_t packed = Truncated(colour.red) | Truncated(colour.green) << 8 | Truncated(colour.blue) << 16 |
                                 Truncated(colour.alpha) << 24;
    ColourParts(parts, withCopies, true, packed);
}

// Parts are unloaded only after the project was saved. Without a document, or when saving does not
// succeed, it returns false and every part stays loaded.
bool KyvernModule::SaveAndUnload()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document || !document->SaveProject())
        return false;
    return UnloadEveryActivePart();
}

} // namespace Corvan::Editions
