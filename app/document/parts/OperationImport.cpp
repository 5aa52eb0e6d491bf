#include "document/parts/OperationImport.h"

#include <log4cxx/level.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "common/MInternalUnits.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/StatusMessages.h"
#include "document/FileNameParts.h"
#include "document/dialogs/FileDialogs.h"
#include "document/import/ConverterHolder.h"
#include "document/import/ImportFileFilter.h"
#include "document/parts/Confirmers.h"
#include "document/parts/Nesting.h"
#include "document/parts/PartContainer.h"
#include "document/project/ImportHistory.h"
#include "document/project/ProjectInformation.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "machines/MSAXMachine.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/operations/commands/ProjectModelBridge.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartMaterialColours.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CString.h"
#include "platform/win/files/Paths.h"

using namespace CorvanCore;

namespace {

// A text of the language library; empty when it has none.
std::wstring ResourceText(unsigned id)
{
    CString text;
    text.LoadString(id);
    return static_cast<LPCWSTR>(text);
}

using filenameparts::EqualsNoCase;
using filenameparts::ExtensionOf;

constexpr UINT kTitle = 37051;
constexpr UINT kHistoryWarning = 40622;
constexpr UINT kPlacingParts = 34897;
constexpr UINT kCadFailed = 34998;
constexpr UINT kConverterSilent = 49400, kConversionCancelled = 49402;
constexpr UINT kNoConverterText = 41447;
constexpr UINT kUnreadable = 34826;
constexpr UINT kNoExchangeFile = 37872;
// Every file type the import reads.
constexpr uint32_t kAllImportTypes = 0x3FFF;
constexpr DWORD kDialogFlags = 0x800006 | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;

std::wstring Trimmed(std::wstring name)
{
    auto trim = [&name](const wchar_t* set) {
        const size_t first = name.find_first_not_of(set);
        if (first == std::wstring::npos) {
            name.clear();
            return;
        }
        name = name.substr(first, name.find_last_not_of(set) - first + 1);
    };
    trim(L" \t\r\n");
    trim(L"\"");
    return name;
}

std::vector<Part*> PartsOf(const DataSet* set) { return ItemsOf<Part>(set); }

// The machine definition the placement works with when the data set has no machine.
const MSAXMachine& DefaultMachineDefinition()
{
    static const MSAXMachine definition;
    return definition;
}

void SelectNewItems(DataSet* set, const std::unordered_set<IDataItem*>& before)
{
    if (!set)
        return;
    for (IDataItem* item : set->GetItems()) {
        if (!item || before.count(item))
            continue;
        if (auto* selectable = dynamic_cast<ISelectable*>(item))
            selectable->SetSelected(true);
    }
}

// The colour the converter gave the body: the diffuse colour of the mesh's material. A mesh
// whose material is still a new mesh's was given none, and a white one (every colour bit
// set) is the converter's word for none.
std::optional<uint32_t> BodyColour(const MStlBase& mesh)
{
    const MStlDisplayAttributes& read = mesh.GetDisplayAttributes();
    const MStlDisplayAttributes fresh;
    if (read.material0 == fresh.material0 && read.colour == fresh.colour && read.material2 == fresh.material2 &&
        read.material3 == fresh.material3 && read.materialValue == fresh.materialValue)
        return std::nullopt;
    if ((read.colour & 0xFFFFFFu) == 0xFFFFFFu)
        return std::nullopt;
    return read.colour;
}

// A coloured body shows its colour on the converter's usual grey lighting; one without a
// colour takes the next part material of the preferences, as every other new part does.
void GiveBodyMaterial(Part* part, const std::optional<uint32_t>& colour)
{
    if (!colour) {
        GiveNextPartColour(part);
        return;
    }
    PartMaterial* material = GetOrCreatePartMaterial(*part);
    if (!material)
        return;
    MMaterial colours;
    colours.SetAmbient(0.5f, 0.5f, 0.5f, 1.0f);
    colours.SetDiffuse(0.75f, 0.75f, 0.75f, 1.0f);
    colours.SetSpecular(0.5f, 0.5f, 0.5f, 1.0f, 20.0f);
    colours.SetEmissive(0.0f, 0.0f, 0.0f, 1.0f);
    colours.SetColorRGBA(*colour);
    material->SetColors(colours);
    ApplyPartMaterialToMesh(part);
}

// The meshes of the converter's result become selected parts of the data set, each named
// uniquely and remembering its source file in its history. The number of parts made.
size_t PartsFromConverterResult(const std::wstring& resultPath, const std::wstring& source, Database* db,
                                DataSet* target, const std::wstring& parameterValues)
{
    HvnSaxProjectReader reader;
    if (!target || !reader.Read(resultPath.c_str()))
        return 0;
    UniquePartNames names;
    names.InitUniquePartNames(db, 1, true, 1);
    auto* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    size_t made = 0;
    for (const MRegisteredID<MStlBase>& id : reader.GetMeshes()) {
        auto* entry = registry->FindEntry(id.value);
        MStlBase* mesh = entry ? entry->object : nullptr;
        if (!mesh)
            continue;
        const MMTransformMatrix transform = reader.GetMeshTransform(id);
        mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
        const std::optional<uint32_t> colour = BodyColour(*mesh);
        auto* part = new Part(mesh);
        part->SetTransformation(transform);
        std::wstring name = mesh->GetName();
        if (name.empty())
            name = filenameparts::TitleOf(source);
        names.MakeUniquePartName(name);
        part->SetName(name);
        // The converter's file gave the mesh the identity of whatever it wrote; the part is
        // a new one.
        if (MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(mesh)) {
            const MStlRevisionSystem::MIDCard cleared(true);
            card->CopyFrom(cleared);
        }
        GiveBodyMaterial(part, colour);
        // Saving the part offers the CAD file's folder, as an STL file of the part's name.
        if (OriginalFileInfo* record = part->GetOriginalFileInfo()) {
            const MFileName file(source.c_str());
            record->folder = std::wstring(file.GET_DRIVE_PART()) + file.GET_DIR_PART();
            record->extension = L".stl";
        }
        part->SetSelected(true);
        {
            HistoryUtilities::ScopedOperationEvent event =
                HistoryUtilities::ScopedOperationEvent::ScopedOperationEventForPart(part, 2);
            event.SetDescription(L"[Filename] = " + filenameparts::NameOf(source) +
                                 (parameterValues.empty() ? L"" : L"\n" + parameterValues));
            event.Close();
        }
        db->MoveItemToDataSet(target, part, true);
        ++made;
    }
    return made;
}

// The CAD route: the outside converter turns the file into a result the parts are read from.
bool ImportCad(const std::wstring& file, bool intoActive, bool cancelled)
{
    ConverterHolder* holder = ConverterHolder::Get();
    if (!holder) {
        ConverterHolder::WarnNoConverter(file);
        return false;
    }
    const int code = holder->RunConversion(file);
    const ImportExport::Callback& done = holder->LastConversion();
    if (code == MHvnConvertInterface3::eNoConverter && !holder->GetConverter())
        return false; // the user has been told
    done.ReplayMessages();
    if (!done.parseReport.empty())
        LogUtilities::LogMultilineMessage(done.parseReport, log4cxx::Level::INFO_INT);
    if (!done.triangulationReport.empty())
        LogUtilities::LogMultilineMessage(done.triangulationReport, log4cxx::Level::INFO_INT);
    size_t made = 0;
    if (code == MHvnConvertInterface3::eSuccess) {
        Application* app = Application::Instance();
        Database* db = app ? app->GetDatabase() : nullptr;
        DataSet* target = db ? (intoActive ? db->GetActiveDataSet() : db->GetMainDataSet()) : nullptr;
        made = PartsFromConverterResult(done.resultPath, file, db, target, done.parameterValues);
        // Only the result file itself goes; its folder is the converter client's.
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(done.resultPath), ignored);
    }
    if (code == MHvnConvertInterface3::eTimedOut) {
        MHvnConvertInterface3* client = holder->GetConverter();
        const unsigned seconds = client ? (client->ReplyLimit() + 999) / 1000 : 0;
        CString text;
        text.Format(ResourceText(kConverterSilent).c_str(), seconds);
        LogUtilities::LogMultilineMessage(std::wstring(text.GetString()) + L" " + file, log4cxx::Level::ERROR_INT);
        AfxMessageBox((std::wstring(text.GetString()) + L"\n\n" + file).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (code == MHvnConvertInterface3::eCancelled) {
        const std::wstring text = ResourceText(kConversionCancelled);
        LogUtilities::LogMultilineMessage(text + L" " + file, log4cxx::Level::WARN_INT);
        PostStandingStatusNote(text);
        return false;
    }
    // An unreadable or empty result is a failure the user hears of too.
    if (made == 0 && !cancelled) {
        std::wstring text = ResourceText(kCadFailed);
        if (text.empty())
            text = L"The CAD file could not be converted.";
        AfxMessageBox((text + L"\n\n" + file).c_str(), MB_OK | MB_ICONERROR);
    }
    return made > 0;
}

} // namespace

size_t ImportCadSynchronously(const std::wstring& file, Database& db)
{
    ConverterHolder* holder = ConverterHolder::Get();
    MHvnConvertInterface3* client = holder ? holder->GetConverter() : nullptr;
    if (!client) {
        // The caller is another program: a message box would wait for a person.
        std::wstring text = ResourceText(kNoConverterText);
        LogUtilities::LogMultilineMessage((text.empty() ? std::wstring(L"No CAD converter is installed.") : text) +
                                              L" " + file,
                                          log4cxx::Level::WARN_INT);
        return 0;
    }
    MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
    const std::wstring format = client->GetFileFormatName(file, &result);
    if (result != MHvnConvertInterface3::eSuccess || format.empty())
        return 0;
    std::wstring resultPath;
    MHvnConvertInterface3::MSynchronousConversionReporter reporter(resultPath, &result);
    const MHvnConvertInterface3::MParameters fresh;
    try {
        client->Convert(L"qvkn", client->WorkFolder() + L"/result.qvkn", file, reporter, false, &fresh);
    } catch (const std::exception&) {
        // A converter that broke the protocol, or a parameters file that could not be written.
        return 0;
    }
    if (resultPath.empty())
        return 0;
    DataSet* target = db.GetActiveDataSet() ? db.GetActiveDataSet() : db.GetMainDataSet();
    const size_t made = target ? PartsFromConverterResult(resultPath, file, &db, target, std::wstring()) : 0;
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(resultPath), ignored);
    return made;
}

namespace {

// An additive-manufacturing project: its unique parts and loose meshes come in as parts of the
// data set, its slice sets as imported slice sets there.
bool ImportAmProject(const std::wstring& file, bool intoActive)
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (!db)
        return false;
    HvnAM::Database project;
    std::wstring error;
    if (!HvnAM::ReadProjectFile(file, project, error)) {
        std::wstring text = ResourceText(kUnreadable);
        if (text.empty())
            text = L"The file cannot be read.";
        AfxMessageBox((text + L"\n\n" + file + (error.empty() ? L"" : L"\n" + error)).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    ProjectModelBridge(project, *db).Import(file, intoActive, true, false);
    return true;
}

Confirmers::OversizedPartState LoadOversizedState()
{
    Confirmers::OversizedPartState state;
    state.scale = GetPreference<double>(L"Import/STL", L"rescale_factor_for_oversized_part", 1.0);
    state.appendScaleToName = GetPreference<bool>(L"Import/STL", L"add_rescale_to_name_for_oversized_part", true);
    return state;
}

} // namespace

bool IsModuleFile(const std::wstring& path, int32_t applicationMode)
{
    const std::wstring extension = ExtensionOf(path);
    if (applicationMode == 0 && (EqualsNoCase(extension, L".mtl") || EqualsNoCase(extension, L".ruv")))
        return true;
    return (applicationMode == 0 || applicationMode == 6) &&
           (EqualsNoCase(extension, L".mte") || EqualsNoCase(extension, L".mts"));
}

bool IsProjectFileName(const std::wstring& path)
{
    // Part files are projects of one part.
    return EqualsNoCase(ExtensionOf(path), GetProjectExtension()) || IsPartFile(path);
}

std::function<bool(const std::wstring&)>& Import::ContainsHistorySlot()
{
    static std::function<bool(const std::wstring&)> slot;
    return slot;
}

bool Import::ContainsHistory(const std::wstring& path)
{
    const auto& slot = ContainsHistorySlot();
    return slot ? slot(path) : FileContainsHistory(path);
}

uint32_t& RememberedImportFilterIndex()
{
    static uint32_t index = 1;
    return index;
}

OperationImport::OperationImport(CCorvanDoc& document, int32_t kind)
    : OperationUndoFileToAddParts<ParametersImport>(kind), m_document(document)
{
}

OperationImport::OperationImport(CCorvanDoc& document, std::vector<std::wstring> files)
    : OperationImport(document, kKind)
{
    m_parameters.files = std::move(files);
    m_parameters.filesGiven = true;
}

OperationImport::~OperationImport() = default;

bool OperationImport::ChooseFiles()
{
    std::wstring filter = BuildImportFilter(kAllImportTypes);
    // The converter's formats go in before the filter's closing bar.
    if (ConverterHolder* holder = ConverterHolder::Get())
        filter.insert(filter.size() - 1, holder->FilterEntries(filter));
    m_filter = AddAllFilesEntry(filter);
    std::unique_ptr<CFileDialogPreviewBase> dialog(CreatePreviewDialog(TRUE, kDialogFlags));
    dialog->Settings().layoutVariant = 2;
    // The CAD surface formats convert with the import options: offered beside the files.
    dialog->Settings().showOptionsButton = true;
    dialog->SetFilter(m_filter);
    const std::wstring title = ResourceText(kTitle);
    if (!title.empty())
        dialog->SetTitle(title);
    dialog->m_ofn.nFilterIndex = RememberedImportFilterIndex();
    if (dialog->DoModal() != IDOK) {
        m_cancelled = true;
        return false;
    }
    if (dialog->m_ofn.nFilterIndex)
        RememberedImportFilterIndex() = dialog->m_ofn.nFilterIndex;
    for (const std::wstring& path : dialog->GetChosenPaths())
        m_parameters.files.push_back(path);
    m_parameters.placementMode = dialog->Settings().radioChoice;
    // The meshes take the storage the user's preferences choose.
    m_parameters.readerOption = -1;
    m_parameters.projectFlag = false;
    m_parameters.intoActiveDataSet = true;
    return true;
}

void Import::FilterFilesWithHistory(std::vector<std::wstring>& files)
{
    // History that is recorded anyway needs no warning. One question for all: OK keeps every
    // file with history, Cancel drops every one.
    if (HistoryManager::Instance().IsRecordingEnabled())
        return;
    int answer = 0;
    std::vector<std::wstring> kept;
    for (const std::wstring& file : files) {
        if (!Import::ContainsHistory(file)) {
            kept.push_back(file);
            continue;
        }
        if (answer == 0)
            answer = AfxMessageBox(kHistoryWarning, MB_OKCANCEL | MB_ICONWARNING);
        if (answer == IDOK)
            kept.push_back(file);
    }
    files = std::move(kept);
}

bool Import::ConfirmFileForImport(const std::wstring& path)
{
    std::vector<std::wstring> files{path};
    FilterFilesWithHistory(files);
    return !files.empty();
}

void OperationImport::FilterHistoryFiles()
{
    if (!m_parameters.historyFiltered)
        Import::FilterFilesWithHistory(m_parameters.files);
}

bool OperationImport::_PreOperation()
{
    if (!m_parameters.filesGiven && !ChooseFiles())
        return false;
    std::vector<std::wstring> names;
    for (const std::wstring& file : m_parameters.files)
        if (std::wstring name = Trimmed(file); !name.empty())
            names.push_back(std::move(name));
    m_parameters.files = std::move(names);
    if (m_parameters.designLink)
        for (const std::wstring& file : m_parameters.files) {
            std::error_code error;
            if (!std::filesystem::is_regular_file(hvn::win::ToFsPath(file), error)) {
                AfxMessageBox((ResourceText(kNoExchangeFile) + L"\n" + file).c_str(), MB_OK | MB_ICONWARNING);
                return false;
            }
        }
    FilterHistoryFiles();
    // Nothing left to read: no undo entry for an import that cannot change anything.
    return !m_parameters.files.empty();
}

bool OperationImport::ReadFile(const std::wstring& file, StlUnitsSizeChecker* units,
                               Confirmers::OversizedPartState& oversized)
{
    const ParametersImport& p = m_parameters;
    const std::wstring extension = ExtensionOf(file);
    if (EqualsNoCase(extension, L".stl")) {
        Part* part = nullptr;
        return m_document.IMPORT_STL_EX(file, p.meshReaderFlag, true, part, p.readerOption, false, p.intoActiveDataSet,
                                        units, p.placementMode, &oversized);
    }
    if (EqualsNoCase(extension, L".cvx"))
        return LoadPartContainer(nullptr, CString(), &m_document, MFileName(file.c_str()), p.readerOption, false,
                                 p.intoActiveDataSet, false, false);
    if (IsProjectFileName(file))
        return m_document.LoadProject(CString(file.c_str()), p.readerOption, CCorvanDoc::ImportSelectedParts, true,
                                      !p.intoActiveDataSet, p.projectFlag);
    if (EqualsNoCase(extension, L".HvnAMX"))
        return ImportAmProject(file, p.intoActiveDataSet);
    return ImportCad(file, p.intoActiveDataSet, m_cancelled);
}

bool OperationImport::_DoOperation()
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (!db)
        return false;
    DataSet* active = db->GetActiveDataSet();
    DataSet* main = db->GetMainDataSet();
    const MachineLayer::IMachine* machine = MachineLayer::GetMachine(active);
    const MSAXMachine& definition = machine ? machine->GetMachineDefinition() : DefaultMachineDefinition();
    const bool activeWasEmpty = PartsOf(active).empty();
    const bool mainWasEmpty = PartsOf(main).empty();
    const std::vector<Part*> partsBefore = PartsOf(active);
    const std::vector<IDataItem*> itemsBefore = active->GetItems();
    IntegerBox before;
    for (Part* part : partsBefore)
        before.Unite(GetExactPartBox(part));
    const int64_t rowStart = before.IsNonEmpty() ? before[1] : 0;

    Database::NotificationProxy* proxy = db->GetNotificationProxy();
    const bool proxyWasOn = proxy && proxy->IsEnabled();
    if (proxyWasOn)
        proxy->SetEnabled(false);

    if (m_parameters.deselectExisting)
        for (IDataItem* item : itemsBefore)
            if (auto* selectable = dynamic_cast<ISelectable*>(item))
                selectable->SetSelected(false);

    const size_t itemCount = itemsBefore.size();
    const size_t partCount = partsBefore.size();
    std::unique_ptr<StlUnitsSizeChecker> units = DocumentHooks::GetApplicationHost().CreateUnitsChecker();
    Confirmers::OversizedPartState oversized = LoadOversizedState();

    m_readCount = 0;
    std::wstring notes;
    m_document.TakeImportNote(); // none from an earlier read
    for (const std::wstring& file : m_parameters.files) {
        const bool read = ReadFile(file, units.get(), oversized);
        const std::wstring note = m_document.TakeImportNote();
        if (!note.empty())
            notes += (notes.empty() ? L"" : L" ") + note;
        m_readCount += read ? 1 : 0;
        if (m_parameters.partsLoadedCallback)
            m_parameters.partsLoadedCallback->OnPartsLoaded(file, read);
        if (oversized.result == Confirmers::OversizedPartState::Cancel && EqualsNoCase(ExtensionOf(file), L".stl"))
            break;
    }

    active = db->GetActiveDataSet();
    const std::unordered_set<IDataItem*> oldItems(itemsBefore.begin(), itemsBefore.end());
    const bool itemsAdded = active && active->GetItems().size() > itemCount;
    m_itemsAdded = itemsAdded;
    if (itemsAdded) {
        const std::vector<Part*> partsNow = PartsOf(active);
        const bool partsAdded = partsNow.size() > partCount;
        if (partsAdded) {
            if (activeWasEmpty)
                CentreSectionsOnParts(*active);
            if (main != active && mainWasEmpty && main)
                CentreSectionsOnParts(*main);
            SelectNewItems(active, oldItems);
            m_document.SetModifiedAndRefresh();
            DocumentHooks::ScopedStatusMessage status(ResourceText(kPlacingParts));
            int32_t reference[3];
            definition.GetOriginPoint(reference);
            const int64_t gap = 10 * int64_t(StdBase::MInternalUnits::Get());
            const int64_t platformMaxX = int64_t(reference[0]) + definition.GetPlatform().envelope.Dx;
            switch (m_parameters.placementMode) {
            case 1:
                for (Part* part : PartsOf(active)) {
                    if (!part->IsSelected())
                        continue;
                    const IntegerBox box = GetExactPartBox(part);
                    if (box.IsNonEmpty())
                        part->Translate(reference[0] - box[0], reference[1] - box[2], reference[2] - box[4]);
                }
                break;
            case 2: {
                // One nesting of every new part inside this step, so that one undo takes the
                // import and its placement back; the rows take the parts it cannot place.
                std::vector<Part*> placed;
                for (Part* part : PartsOf(active))
                    if (part->IsSelected())
                        placed.push_back(part);
                const NestingRun run{DefaultNestingGaps(), false};
                if (NestParts(placed, active, run) != NestingOutcome::Placed)
                    ArrangeSelectedPartsInRows(*active, rowStart, reference, platformMaxX, gap);
                break;
            }
            case 3:
                ArrangeSelectedPartsInRows(*active, rowStart, reference, platformMaxX, gap);
                break;
            default:
                break;
            }
        }
        SelectNewItems(active, oldItems);
        // A single part is the one to work on, whatever the reader left selected.
        if (const std::vector<Part*> parts = PartsOf(active); parts.size() == 1)
            parts.front()->SetSelected(true);
    }

    if (proxyWasOn)
        proxy->SetEnabled(true);
    if (itemsAdded) {
        PostDocumentNotification(DocCodeNewProject, &m_document, nullptr);
        PostDocumentNotification(DocCodePartsLoaded, &m_document, nullptr);
        // The views' initial update, as after opening a file: a single part is fitted into
        // the view, the pages read the scene again.
        for (POSITION at = m_document.GetFirstViewPosition(); at;)
            if (CView* view = m_document.GetNextView(at); view && view->GetSafeHwnd())
                ::SendMessageW(view->GetSafeHwnd(), WM_INITIALUPDATE, 0, 0);
    }
    Confirmers::StoreOversizedAnswer(oversized);
    // Kept for the end of the whole step (see RunImport).
    m_document.SetImportNote(notes);
    // Not one file became a part: the import failed, as each file's reason says.
    return m_readCount > 0 || itemsAdded;
}

void ArrangeSelectedPartsInRows(DataSet& set, int64_t rowStart, const int32_t reference[3], int64_t platformMaxX,
                                int64_t gap)
{
    auto clamp32 = [](int64_t value) { return int32_t(std::clamp<int64_t>(value, -INT32_MAX, INT32_MAX)); };
    const auto& services = GetPartOperationServices();
    int64_t runningX = rowStart;
    int64_t rowOffset = 0;
    int64_t rowDepth = 0;
    bool first = true;
    for (Part* part : PartsOf(&set)) {
        if (!part->IsSelected())
            continue;
        const IntegerBox box = GetExactPartBox(part);
        if (!box.IsNonEmpty())
            continue;
        int64_t dx = runningX + gap - box[0];
        const int64_t depth = int64_t(box[3]) - box[2];
        if (!first && int64_t(box[1]) + dx > platformMaxX) {
            // A new row behind the deepest part of this one; the part keeps its x.
            rowOffset += rowDepth + gap;
            dx = 0;
            rowDepth = 0;
        }
        rowDepth = std::max(rowDepth, depth);
        const int64_t dy = int64_t(reference[1]) - box[2] + rowOffset;
        const int64_t dz = int64_t(reference[2]) - box[4];
        part->Translate(clamp32(dx), clamp32(dy), clamp32(dz));
        if (services.translateAttachedSystems) {
            const double vector[3] = {double(clamp32(dx)), double(clamp32(dy)), double(clamp32(dz))};
            services.translateAttachedSystems(part, vector);
        }
        runningX = int64_t(box[1]) + dx;
        first = false;
    }
}

bool RunImport(std::unique_ptr<OperationImport> operation)
{
    CCorvanDoc& document = operation->GetDocument();
    std::unique_ptr<IOperation> owned = std::move(operation);
    const bool ok = ExecuteOperation(owned);
    // Posted once the step and its status texts are over, so that their idle text does not
    // replace what the files' reads had to tell.
    if (const std::wstring note = document.TakeImportNote(); !note.empty())
        PostStandingStatusNote(note);
    return ok;
}

void CCorvanDoc::RunImportOperation()
{
    RunImport(std::make_unique<OperationImport>(*this));
}
