/*
 * Imports a list of files one after another, optionally repairs their parts, writes them out and
 * gathers what the report shows. Execute gives each file its own scene, picks a reader, collects
 * the parts, runs the fix hook and calls either ExportAsStl or SaveAsProject. Those two record
 * their paths in m_outputFiles and their failures in m_outcome, so the list is cleared before each
 * file's output and FileLog reads it right after. A file that yields no parts or cannot be written
 * is recorded and the run goes on, while an abort request ends it early.
 */
#include "exchange/batch/BatchRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/import/IgesVdaConversion.h"
#include "document/parts/PartContainer.h"
#include "document/parts/StlFileToPart.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"

namespace fs = std::filesystem;

namespace BatchImport {

namespace {

constexpr const wchar_t* kChapter = L"Dialog_Settings/Batch_Import";

std::wstring Text(unsigned id, const wchar_t* fallback)
{
    return TextOr(id, fallback);
}

std::wstring OnOff(bool on)
{
    return on ? Text(37535, L"on") : Text(37536, L"off");
}

bool Exists(const std::wstring& path)
{
    std::error_code error;
    // The error_code overload reports a failed query instead of throwing, and such a path counts
    // as not existing.
    return fs::exists(fs::path(path), error);
}

// Reads the file as one part, rescaled when its coordinates leave the fixed-point range and
// rescaling is on. Null with the refusal in the record otherwise.
std::unique_ptr<CorvanCore::Part> ImportStl(const std::wstring& path, const RunSettings& settings,
                                            FileMessage& record, bool& oversized)
{
    StlImportFile request{path};
    double extent = 0.0, edge = 0.0;
    try {
        const std::array<double, 6> box = ReadStlBounds(request);
        // The largest absolute coordinate decides whether the part fits the range. The longest box
        // edge, which does not depend on the part's position, decides about the unit conversion.
        for (double value : box)
            extent = std::max(extent, std::fabs(value));
        for (int axis = 0; axis < 3; ++axis)
            edge = std::max(edge, box[2 * axis + 1] - box[2 * axis]);
    } catch (...) {
        // Returns with oversized unset, so Execute reports the file as one without parts and not
        // as too large.
        return nullptr;
    }
    const wchar_t* suffix = nullptr;
    if (extent > kLargestCoordinate) {
        if (!settings.autoRescale) {
            oversized = true;
            return nullptr;
        }
        // Powers of ten are tried until the extent fits: at 50 times the limit, 0.1 still leaves 5
        // times and 0.01 leaves half, so 0.01 is used. A part scaled here is not considered for
        // the unit conversion below.
        double scale = 0.1;
        while (extent * scale > kLargestCoordinate)
            scale /= 10.0;
        request.scaleFactor = scale;
        record.message = Text(40164, L"The part was too large and has been rescaled.");
    } else if (edge > 0.0) {
        // The bounds are internal units; the thresholds speak of the document's unit.
        const double perMillimetre = double(MUnit::_Round(StdBase::MInternalUnits::Get()));
        // The edge is above zero here, so a mesh reduced to a single point is not mistaken for a
        // very small inch part.
        const double millimetres = edge / perMillimetre;
        if (settings.inchDocument) {
            // This threshold is in inches: with a limit of 40, an edge of 1270 mm is 50 inches and
            // gets converted, while one of 1000 mm, about 39.4 inches, stays.
            if (settings.mmToInch && millimetres / 25.4 > settings.mmToInchAbove) {
                request.scaleFactor = 1.0 / 25.4;
                suffix = L" inchtomm";
                record.message = Text(40165, L"The part was converted from millimetres to inches.");
            }
        } else if (settings.inchToMm && millimetres < settings.inchToMmBelow) {
            // With a limit of 10, an edge of 2 mm is taken as 2 inches and becomes 50.8 mm.
            request.scaleFactor = 25.4;
            suffix = L" mmtoinch";
            record.message = Text(40166, L"The part was converted from inches to millimetres.");
        }
    }
    // The mesh is loaded only now because the scale factor has to be in the request first. The
    // unique_ptr takes ownership, and a null result passes on to the caller.
    std::unique_ptr<CorvanCore::Part> part(LoadStlFile(request));
    if (part && suffix)
        part->SetName(part->GetName() + suffix);
    return part;
}

// The repair through the application's fix utilities: automatic fixing on a copy of the
// current profile (the user's profile stays as it is), else a default profile with the
// manual choices.
void FixWithUtilities(const std::vector<CorvanCore::Part*>& parts, const RunSettings& settings)
{
    DocumentHooks::IFixUtilities& utilities = DocumentHooks::GetFixUtilities();
    MStlBaseOperatorFixerProfile profile;
    if (settings.automatic) {
        if (const MStlBaseOperatorFixerProfile* current = utilities.GetCurrentFixProfile())
            profile = *current;
        // Only these four steps are forced on; sharp triangles and noise shells keep what the
        // copied profile says, or the default profile when there is no current one.
        profile.automatic.normals = profile.automatic.stitch = profile.automatic.holes = true;
        profile.automatic.unify = true;
    } else {
        profile.automatic.normals = settings.normals;
        profile.automatic.stitch = settings.stitch;
        profile.automatic.holes = settings.fillHoles;
        profile.automatic.unify = settings.unify;
        profile.automatic.sharpTriangles = settings.filterSharp;
        profile.automatic.removeNoiseShellsBeforeHoles = settings.removeNoise;
        profile.automatic.removeNoiseShellsAfterFilter = settings.removeNoise;
        profile.holes.holesType = settings.freeform ? 2 : 0;
    }
    utilities.FixParts(profile, parts, 0);
}

bool WriteStl(const std::wstring& path, CorvanCore::Part& part)
{
    MStlBase* mesh = part.GetStl();
    // A part without a mesh counts as a failed write, and no file is opened for it.
    if (!mesh)
        return false;
    MFile file(0x40000);
    if (!file.OPEN_WRITE(MFileName(path.c_str())))
        return false;
    const bool written = mesh->WriteBinaryStl(file, false);
    file.CLOSE();
    // The result is read after CLOSE, so that an error met while closing also counts as a failed
    // write.
    return written && file.GET_RESULT() == 0;
}

} // namespace

// An empty string resource counts as missing. Several callers use the result as a format, so a
// resource text must take the same arguments in the same order as its fallback.
std::wstring TextOr(unsigned id, const wchar_t* fallback)
{
    CString text;
    if (text.LoadString(id) && !text.IsEmpty())
        return static_cast<const wchar_t*>(text);
    return fallback;
}

std::wstring LowerCase(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

std::wstring UpperCase(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towupper(c)); });
    return text;
}

// Each read passes the struct's own initial value as its third argument, so the defaults live in
// RunSettings and are not repeated here. The document's unit comes from the user unit instead and
// is fixed at the time of this call.
RunSettings RunSettings::FromPreferences()
{
    using CorvanCore::GetPreference;
    RunSettings s;
    s.savePartAsStl = GetPreference<int32_t>(kChapter, L"save_part_as_stl", s.savePartAsStl);
    s.separateFolder = GetPreference<bool>(kChapter, L"m_create_separate_folder", s.separateFolder);
    s.saveLogFiles = GetPreference<bool>(kChapter, L"save_log_files", s.saveLogFiles);
    s.existingFilesBehaviour = GetPreference<int32_t>(kChapter, L"existing_files_behavior", s.existingFilesBehaviour);
    s.automatic = GetPreference<bool>(kChapter, L"automatic", s.automatic);
    s.normals = GetPreference<bool>(kChapter, L"NormalenFixen", s.normals);
    s.stitch = GetPreference<bool>(kChapter, L"Stitch", s.stitch);
    s.fillHoles = GetPreference<bool>(kChapter, L"FillHoles", s.fillHoles);
    s.freeform = GetPreference<bool>(kChapter, L"freeform", s.freeform);
    s.grid = GetPreference<float>(kChapter, L"grid_global", s.grid);
    s.unify = GetPreference<bool>(kChapter, L"bUnify", s.unify);
    s.filterSharp = GetPreference<bool>(kChapter, L"bFilterSharp", s.filterSharp);
    s.removeNoise = GetPreference<bool>(kChapter, L"bRemoveNoise", s.removeNoise);
    s.autoRescale = GetPreference<bool>(kChapter, L"auto_rescale_on_oversized_parts", s.autoRescale);
    s.inchToMm = GetPreference<bool>(kChapter, L"inch_to_mm", s.inchToMm);
    s.inchToMmBelow = GetPreference<float>(kChapter, L"condition_inch_to_mm", float(s.inchToMmBelow));
    s.mmToInch = GetPreference<bool>(kChapter, L"mm_to_inch", s.mmToInch);
    s.mmToInchAbove = GetPreference<float>(kChapter, L"condition_mm_to_inch", float(s.mmToInchAbove));
    s.inchDocument = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    return s;
}

// The counter is kept under the original title: three files named "part" give "part", "part_2" and
// "part_3". Execute names the separate folder and the project file after the result.
std::wstring MakeUniqueTitle(std::map<std::wstring, int32_t>& used, const std::wstring& title)
{
    std::wstring result = title;
    auto found = used.find(title);
    if (found != used.end())
        result = title + L"_" + std::to_wstring(++found->second);
    used.emplace(result, 1);
    return result;
}

// Behaviour 0 returns the path unchanged even if the file exists; 1 looks for a free name; any
// other value returns empty, as does running out of numbers. Callers must take an empty path as a
// refusal to write.
std::wstring ApplyExistingFilePolicy(const std::wstring& path, int32_t behaviour)
{
    if (behaviour == 0)
        return path;
    if (behaviour != 1)
        return std::wstring();
    if (!Exists(path))
        return path;
    const fs::path p(path);
    const std::wstring stem = p.stem().wstring(), extension = p.extension().wstring();
    for (int counter = 1; counter < 1000000; ++counter) {
        // The padding is a minimum width: an existing box.stl leads to box001.stl, then
        // box002.stl, and the thousandth try is box1000.stl.
        const std::wstring number = hvn::win::FormatW(L"%03d", counter);
        const std::wstring candidate = (p.parent_path() / (stem + number + extension)).wstring();
        if (!Exists(candidate))
            return candidate;
    }
    return std::wstring();
}

void ReplaceInvalidPathCharacters(std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    // Only the part after the last separator is changed, so folder names stay as they are:
    // "out/a?b" becomes "out/a_b".
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    for (size_t i = start; i < path.size(); ++i)
        if (std::wstring(L"\"*/<>?|").find(path[i]) != std::wstring::npos)
            path[i] = L'_';
}

std::wstring LogDateText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, hence the additions. Day and month are not
    // padded.
    return hvn::win::FormatW(L"%d/%d/%d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                             local.tm_hour, local.tm_min, local.tm_sec);
}

std::wstring FixingOptionsText(const RunSettings& s)
{
    std::wostringstream out;
    out << L"\r\n" << Text(37524, L"Fixing options") << L"\r\n";
    out << Text(37525, L"Automatic fixing: ") << OnOff(s.automatic) << L"\r\n";
    // The manual choices have no effect under automatic fixing, so they are listed only without
    // it.
    if (!s.automatic) {
        out << Text(37526, L"Fix normals: ") << OnOff(s.normals) << L"\r\n";
        out << Text(37527, L"Stitch: ") << OnOff(s.stitch) << L"\r\n";
        out << Text(37528, L"Fill holes: ") << OnOff(s.fillHoles) << L"\r\n";
        out << Text(37529, L"Free-form hole filling: ") << OnOff(s.freeform) << L"\r\n";
        if (s.freeform)
            out << Text(37530, L"Grid size: ") << s.grid << L"\r\n";
        out << Text(37531, L"Unify: ") << OnOff(s.unify) << L"\r\n";
        out << Text(37532, L"Sharp triangles: ") << OnOff(s.filterSharp) << L"\r\n";
        out << Text(38610, L"Noise shells: ") << OnOff(s.removeNoise) << L"\r\n";
    }
    return out.str();
}

std::wstring ReportSummary(const RunOutcome& o)
{
    const std::wstring format =
        o.allSucceeded ? Text(37500, L"Batch import finished: %d parts imported in %d:%02d:%02d.")
                       : Text(37501, L"Batch import finished with errors: %d parts imported in %d:%02d:%02d.");
    const auto ms = o.elapsedMs;
    // 3725000 ms gives 1, 2 and 5, shown by the fallback text as 1:02:05. The hours are not
    // reduced, so a run longer than a day keeps counting up.
    std::wstring summary = hvn::win::FormatW(format.c_str(), int(o.importedCount), int(ms / 3600000),
                                             int(ms / 60000 % 60), int(ms / 1000 % 60));
    if (o.cancelled)
        summary += L"\r\n" + Text(37499, L"The batch import was aborted.") + L"\r\n";
    return summary;
}

std::wstring ReportDetails(const RunOutcome& o)
{
    std::wstring details;
    // Failures come before the logs, and a section without content drops its heading too, so an
    // outcome with neither gives an empty text.
    if (!o.failures.empty()) {
        details = Text(37497, L"Files that failed:") + L"\r\n\r\n";
        for (const FileMessage& failure : o.failures)
            details += failure.file + L"\r\n" + failure.message + L"\r\n\r\n";
        details += L"\r\n";
    }
    if (!o.logText.empty())
        details += Text(37498, L"Logs:") + L"\r\n\r\n" + o.logText;
    return details;
}

// The repair hook starts as the application's fix utilities. aborted, progress and convert are
// tested before each use below, so they may stay unset.
Run::Run(RunSettings settings, std::wstring outputFolder)
    : fix(FixWithUtilities), m_settings(settings), m_outputFolder(std::move(outputFolder))
{
}

std::wstring Run::OutputFolder(const std::wstring& title, const std::wstring& source, bool chain) const
{
    fs::path folder = m_outputFolder.empty() ? fs::path(source).parent_path() : fs::path(m_outputFolder);
    if (m_settings.separateFolder)
        folder /= title;
    std::error_code error;
    // With chain, missing parent folders are created too; without it, only the last level. The
    // error is not examined here: a folder that could not be made shows up when the file inside it
    // cannot be written, and one that already exists is no error.
    if (chain)
        fs::create_directories(folder, error);
    else
        fs::create_directory(folder, error);
    return folder.wstring();
}

bool Run::ExportAsStl(const std::wstring& source, const std::wstring& title,
                      const std::vector<CorvanCore::Part*>& parts, bool& cancelled)
{
    bool attempted = false, allWritten = true;
    const size_t n = parts.size();
    for (size_t k = 0; k < n; ++k) {
        // Asked between parts, so an abort does not interrupt a file that is being written.
        if (aborted && aborted()) {
            cancelled = true;
            break;
        }
        if (progress)
            progress((100.0 * double(k) + 1.0) / double(n),
                     hvn::win::FormatW(Text(37538, L"Writing part %d of %d").c_str(), int(k), int(n)));
        const std::wstring folder = OutputFolder(title, source, true);
        std::wstring name = parts[k]->GetName().substr(0, 256);
        // Separators and colons must go before the name is joined to the folder: "a/b" would point
        // into a subfolder, and a rooted name would replace the folder altogether. The other
        // characters are handled after joining, so "a/b*c" ends as "a b_c".
        for (wchar_t& c : name)
            if (std::wstring(L"/:<>\\|").find(c) != std::wstring::npos)
                c = L' ';
        std::wstring path = (fs::path(folder) / name).wstring();
        ReplaceInvalidPathCharacters(path);
        // The extension is appended to the text and not set through a path, so a dot in the part's
        // name survives: "v1.2" becomes "v1.2.stl".
        path = ApplyExistingFilePolicy(path + L".stl", m_settings.existingFilesBehaviour);
        attempted = true;
        if (path.empty() || !WriteStl(path, *parts[k])) {
            allWritten = false;
            m_outcome.failures.push_back({source, Text(37510, L"The file could not be written.")});
        }
        // Recorded after a failure as well, so that the log has an entry for the part. The path
        // can be empty here.
        m_outputFiles.push_back(path);
    }
    // An abort before the first part returns false; a later one returns whether the parts tried so
    // far were written. The abort itself is reported through cancelled.
    return attempted && allWritten;
}

// All parts of the source go into one file named after its title. An empty path from the
// existing-file policy is reported like a failed write.
bool Run::SaveAsProject(const std::wstring& source, const std::wstring& title,
                        const std::vector<CorvanCore::Part*>& parts)
{
    const std::wstring folder = OutputFolder(title, source, false);
    const std::wstring path =
        ApplyExistingFilePolicy((fs::path(folder) / (title + L".corvan")).wstring(), m_settings.existingFilesBehaviour);
    const bool written = !path.empty() && WritePartListProjectFile(parts, path);
    if (!written)
        m_outcome.failures.push_back({source, Text(37510, L"The file could not be written.")});
    m_outputFiles.push_back(path);
    return written;
}

// Both flags speak of the whole source file: when one of several parts cannot be written, the
// entries of all its outputs say failed. Without outputs the text is empty.
std::wstring Run::FileLog(const FileMessage& record, bool failed, bool fixed) const
{
    std::wstring text;
    for (const std::wstring& output : m_outputFiles) {
        text += Text(37503, L"Source file: ") + record.file + L"\r\n";
        text += Text(37504, L"Output file: ") + output + L"\r\n";
        if (!record.message.empty())
            text += record.message + L"\r\n";
        text += Text(37505, L"Date: ") + LogDateText() + L"\r\n";
        text += L"\r\n" + Text(37508, L"Status: ") + (failed ? Text(37506, L"failed") : Text(37507, L"succeeded")) +
                L"\r\n";
        if (fixed)
            text += FixingOptionsText(m_settings);
        // The log lies beside its output and takes over the stem: with the fallback text, box.stl
        // gets box_log.log. An empty path offers no folder or name for a log, so it is passed
        // over.
        if (m_settings.saveLogFiles && !output.empty()) {
            const fs::path out(output);
            const std::wstring title = hvn::win::FormatW(Text(37502, L"%s_log").c_str(), out.stem().wstring().c_str());
            // Binary mode because the text already carries "\r\n", which text mode on Windows
            // would turn into "\r\r\n". A log that cannot be opened is skipped and does not fail
            // the run.
            std::ofstream log(out.parent_path() / (title + L".log"), std::ios::binary | std::ios::trunc);
            const std::string bytes = hvn::win::WideToAnsi(text);
            if (log)
                log.write(bytes.data(), std::streamsize(bytes.size()));
        }
    }
    return text;
}

std::vector<std::unique_ptr<CorvanCore::Part>> PartsOfConvertedFile(const std::wstring& resultPath,
                                                                    const std::wstring& title)
{
    std::vector<std::unique_ptr<CorvanCore::Part>> parts;
    HvnSaxProjectReader reader;
    // An unreadable result gives an empty list, which Execute then reports as a failed file.
    if (!reader.Read(resultPath.c_str()))
        return parts;
    auto* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    for (const MRegisteredID<MStlBase>& id : reader.GetMeshes()) {
        auto* entry = registry->FindEntry(id.value);
        MStlBase* mesh = entry ? entry->object : nullptr;
        // An id without a registered mesh is skipped, so there can be fewer parts than ids in the
        // file.
        if (!mesh)
            continue;
        auto part = std::make_unique<CorvanCore::Part>(mesh);
        part->SetTransformation(reader.GetMeshTransform(id));
        const std::wstring name = mesh->GetName() ? mesh->GetName() : L"";
        // Meshes without a name take the source file's title, so several parts can share it.
        part->SetName(name.empty() ? title : name);
        parts.push_back(std::move(part));
    }
    return parts;
}

RunOutcome Run::Execute(const std::vector<SourceFile>& files)
{
    // Starts from a fresh outcome, so a second call does not carry over failures, counts or logs.
    m_outcome = RunOutcome();
    const auto start = std::chrono::steady_clock::now();
    std::map<std::wstring, int32_t> usedTitles;
    for (size_t i = 0; i < files.size(); ++i) {
        const SourceFile& source = files[i];
        const fs::path sourcePath(source.path);
        const std::wstring title = MakeUniqueTitle(usedTitles, sourcePath.stem().wstring());
        if (aborted && aborted()) {
            // The files not yet reached are left out of the outcome; they are not listed as
            // failures.
            m_outcome.cancelled = true;
            break;
        }
        if (progress)
            progress(double(i) * 100.0 / double(files.size()),
                     hvn::win::FormatW(Text(37537, L"File %d of %d").c_str(), int(i + 1), int(files.size())) + L" (" +
                         source.path + L")");
        FileMessage record{source.path, {}};
        // The file's parts stand in a scene of their own, apart from the application's: a
        // part file holds only parts that stand in a data set, as the program's own do.
        CorvanCore::Database scene;
        // Holds the parts of the readers that return them; the container and project readers are
        // given the scene to fill directly. Declared after scene, it is destroyed before it.
        std::vector<std::unique_ptr<CorvanCore::Part>> owned;
        bool oversized = false;
        std::wstring readError;
        // Lowered once so that ".STL" and ".stl" take the same branch. The first matching branch
        // wins, and a type that none of them takes leaves no parts and is reported as failed
        // below.
        const std::wstring extension = LowerCase(sourcePath.extension().wstring());
        if (extension == L".stl") {
            if (auto part = ImportStl(source.path, m_settings, record, oversized))
                owned.push_back(std::move(part));
        } else if (extension == L".cvx" || extension == L".ndo") {
            // Unattended: no question, no message, every mesh of the file. The ".ndo" form is
            // the program's own container under its built-in password, not a CAD file.
            const CString password = extension == L".ndo" ? GetNdoContainerPassword() : CString(source.password.c_str());
            LoadPartContainer(&scene, password, nullptr, MFileName(source.path.c_str()), 0, true, false, true, false);
        } else if (extension == LowerCase(GetProjectExtension()) || IsPartFile(source.path)) {
            // A refusal of the reader is the file's line in the report: no box stops the run.
            CorvanReadContext context(&scene);
            CorvanSAXProjectFile project;
            // The reader's reason goes into readError, which becomes the failure message if no
            // part results.
            Load(context, project, source.path, &readError);
        } else if (IsBuiltInCadRoute(source.path)) {
            // The STL file the program's own converter writes beside the file stays there.
            std::wstring stl;
            if (ConvertIgesOrVda(source.path, stl))
                if (auto part = ImportStl(stl, m_settings, record, oversized))
                    owned.push_back(std::move(part));
        } else if (convert) {
            if (const std::wstring result = convert(source.path); !result.empty()) {
                // The parts are built before the converter's result is deleted. A failed deletion
                // is ignored because the import no longer needs that file.
                owned = PartsOfConvertedFile(result, title);
                std::error_code ignored;
                fs::remove(fs::path(result), ignored);
            }
        }
        // Must come before the test for no parts: ImportStl returned null in this case too, and
        // the file would be listed without its reason.
        if (oversized) {
            // Refused, not failed to read: listed with its reason, and the run counts it failed.
            m_outcome.allSucceeded = false;
            m_outcome.failures.push_back({source.path, Text(40163, L"The part is too large and was not rescaled.")});
            continue;
        }
        // release hands each part over to the scene, so that the query below finds the parts of
        // all readers in one place. The scene lives for this iteration only, and the raw pointers
        // in parts must not outlive it.
        for (auto& part : owned)
            scene.MoveItemToDataSet(scene.GetMainDataSet(), part.release(), false);
        std::vector<CorvanCore::Part*> parts;
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(scene.GetMainDataSet()))
            parts.push_back(part);
        if (parts.empty()) {
            m_outcome.allSucceeded = false;
            m_outcome.failures.push_back({source.path, readError});
            continue;
        }
        // Counted before anything is written, so a part whose output fails is still included in
        // the number of imported parts.
        m_outcome.importedCount += int32_t(parts.size());
        m_outputFiles.clear();
        // Repair needs both the file's own flag and a hook, and it changes the parts before they
        // are written.
        if (source.fix && fix)
            fix(parts, m_settings);
        bool cancelled = false;
        const bool ok = m_settings.savePartAsStl != 0 ? ExportAsStl(source.path, title, parts, cancelled)
                                                      : SaveAsProject(source.path, title, parts);
        m_outcome.allSucceeded = m_outcome.allSucceeded && ok;
        // Each log tells how its own file went.
        m_outcome.logText += L"\r\n" + FileLog(record, !ok, source.fix);
        // Checked after the log text is added, so parts written before the abort are still logged.
        if (cancelled) {
            m_outcome.cancelled = true;
            break;
        }
    }
    // steady_clock does not follow changes of the system time, so setting the clock during a run
    // cannot distort the duration.
    m_outcome.elapsedMs = uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    return m_outcome;
}

} // namespace BatchImport
