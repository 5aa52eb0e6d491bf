#pragma once
// The unattended batch run: each source file is read into parts of its own (nothing reaches
// the application's database), optionally repaired, written out as a project or as STL files
// into the chosen folder, and logged; the outcome carries what the report shows.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CorvanCore {
class Part;
}

namespace BatchImport {

struct FileMessage {
    std::wstring file;
    std::wstring message;
};

// The settings of the "Batch_Import" preference chapter the run reads.
struct RunSettings {
    int32_t savePartAsStl = 0;
    bool separateFolder = false;
    bool saveLogFiles = true;
    int32_t existingFilesBehaviour = 1;
    bool automatic = true;
    bool normals = true;
    bool stitch = true;
    bool fillHoles = false;
    bool freeform = false;
    float grid = 0.0f;
    bool unify = false;
    bool filterSharp = false;
    bool removeNoise = false;
    bool autoRescale = true;
    // The automatic length-unit check of a part that was not rescaled: in a millimetre
    // document a part smaller than inchToMmBelow millimetres is taken as drawn in inches,
    // in an inch document one larger than mmToInchAbove inches as drawn in millimetres.
    bool inchToMm = true;
    double inchToMmBelow = 10.0;
    bool mmToInch = true;
    double mmToInchAbove = 40.0;
    bool inchDocument = false;

    static RunSettings FromPreferences();
};

struct SourceFile {
    std::wstring path;
    bool fix = false;
    // A protected compressed mesh's password; never written or logged.
    std::wstring password{};
};

struct RunOutcome {
    bool allSucceeded = true;
    bool cancelled = false;
    int32_t importedCount = 0;
    uint64_t elapsedMs = 0;
    std::wstring logText;
    std::vector<FileMessage> failures;
};

// The part count above which an STL file's coordinates no longer fit the fixed-point range.
constexpr double kLargestCoordinate = 2147483647.0 / 5.0;

class Run {
public:
    // An empty output folder writes next to each source file.
    Run(RunSettings settings, std::wstring outputFolder);

    // Looked at before each file and before each part of an STL export.
    std::function<bool()> aborted;
    // Position 0 to 100 and the text of the step.
    std::function<void(double, const std::wstring&)> progress;
    // STL files, compressed meshes (".cvx", ".ndo"), projects and part files are read by
    // the program itself.
    // Any other file goes through the CAD converter: the converter's result file,
    // empty when it could not be converted. Without it such files fail.
    std::function<std::wstring(const std::wstring&)> convert;
    // The repair of a ticked file's parts; the shell's fix utilities by default.
    std::function<void(const std::vector<CorvanCore::Part*>&, const RunSettings&)> fix;

    RunOutcome Execute(const std::vector<SourceFile>& files);

private:
    std::wstring OutputFolder(const std::wstring& title, const std::wstring& source, bool chain) const;
    bool ExportAsStl(const std::wstring& source, const std::wstring& title, const std::vector<CorvanCore::Part*>& parts,
                     bool& cancelled);
    bool SaveAsProject(const std::wstring& source, const std::wstring& title,
                       const std::vector<CorvanCore::Part*>& parts);
    std::wstring FileLog(const FileMessage& record, bool failed, bool fixed) const;

    RunSettings m_settings;
    std::wstring m_outputFolder;
    RunOutcome m_outcome;
    std::vector<std::wstring> m_outputFiles;
};

// The meshes of a converter's result file (a project exchange file) as parts, each with its
// placement, named by its mesh or else by the title.
std::vector<std::unique_ptr<CorvanCore::Part>> PartsOfConvertedFile(const std::wstring& resultPath,
                                                                    const std::wstring& title);

// A text of the language library; the fallback when the library has none.
std::wstring TextOr(unsigned id, const wchar_t* fallback);
std::wstring LowerCase(std::wstring text);
std::wstring UpperCase(std::wstring text);

// The title as used once in the run: a second "part" becomes "part_2", a third "part_3".
std::wstring MakeUniqueTitle(std::map<std::wstring, int32_t>& used, const std::wstring& title);
// 0 keeps the path; 1 the first free "<title>NNN<ext>" from 001 when the path exists; any
// other behaviour the empty path.
std::wstring ApplyExistingFilePolicy(const std::wstring& path, int32_t behaviour);
// Replaces the characters a file name may not hold in the name only; the folder stays.
void ReplaceInvalidPathCharacters(std::wstring& path);
// "<day>/<month>/<year> hh:mm:ss" of the local time now.
std::wstring LogDateText();
std::wstring FixingOptionsText(const RunSettings& settings);
// The report's two texts.
std::wstring ReportSummary(const RunOutcome& outcome);
std::wstring ReportDetails(const RunOutcome& outcome);

} // namespace BatchImport
