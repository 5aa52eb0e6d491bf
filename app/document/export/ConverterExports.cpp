/*
 * Offers the outside converter's formats in save dialogs and exports through it. An export first
 * writes a temporary project file, then has the converter turn that file into the user's file and
 * waits for the result. The two export functions differ just in the callback that fills the
 * temporary file; the shared helper owns that file and judges the outcome. The converter is
 * reached through the ConverterHolder, which may be absent or hold no client, so both are tested
 * before use.
 */
#include "document/export/ConverterExports.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>

#include "document/FileNameParts.h"
#include "document/export/SceneExports.h"
#include "document/import/ConverterHolder.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Environment.h"

#include <log4cxx/level.h>

namespace {

// An input file of our own in the temporary folder, made exclusively (nobody can have
// prepared it) and removed when the export ends, however it ends.
class TemporaryInput {
public:
    // Leaves the path empty when no file could be made; Made() and the destructor both go by that,
    // so callers must ask Made() before using Path().
    TemporaryInput()
    {
        wchar_t folder[1024] = {};
        const DWORD length = GetTempPathW(1024, folder);
        // GetTempPathW answers 0 on failure and the needed length when the buffer is too small, so
        // a length outside 1 to 1023 falls back to /tmp/.
        std::string pattern = hvn::win::ToFsPath(std::wstring_view(length > 0 && length < 1024 ? folder : L"/tmp/"));
        if (!pattern.empty() && pattern.back() != '/')
            pattern += '/';
        pattern += "corvan-export-XXXXXX.qvkn";
        // mkstemps replaces the six X characters in place, which is why the pattern is a writable
        // string. The 5 is the length of the ending ".qvkn", which must stay as it is.
        const int fd = ::mkstemps(pattern.data(), 5);
        if (fd < 0)
            return;
        ::close(fd);
        m_fsPath = pattern;
    }
    ~TemporaryInput()
    {
        if (!m_fsPath.empty())
            ::unlink(m_fsPath.c_str());
    }
    // A copy would hold the same path, and the first of the two to end would remove the file under
    // the other.
    TemporaryInput(const TemporaryInput&) = delete;
    TemporaryInput& operator=(const TemporaryInput&) = delete;
    bool Made() const { return !m_fsPath.empty(); }
    std::wstring Path() const { return hvn::win::Utf8ToWide(m_fsPath); }

private:
    std::string m_fsPath;
};

std::wstring FilesWord()
{
    CString text;
    if (!text.LoadString(41382) || text.IsEmpty())
        return L"files";
    return text.GetString();
}

} // namespace

// Builds one entry per format from the patterns not yet offered. With "*.stl" in the filter
// already, a format with "*.stl", "*.stp" and "*.step" gives "*.stp;*.step" as its patterns and
// adds ".stp" to the extensions. A format with nothing new gets no entry and no extension, which
// keeps the two lists in step.
std::wstring ConverterFilterEntries(const std::vector<MHvnConvertInterface3::MFormatInfo>& formats,
                                    const std::wstring& filter, std::vector<std::wstring>* extensions)
{
    const std::wstring words = FilesWord();
    std::wstring entries;
    // Grows with each accepted pattern, so that a later format, or a repeat within the same one,
    // does not offer it again.
    std::wstring known = filter;
    for (const MHvnConvertInterface3::MFormatInfo& format : formats) {
        std::wstring patterns;
        for (const std::wstring& pattern : format.filters) {
            // A pattern holding the filter's own separator would break its fields.
            if (pattern.size() < 2 || pattern.find(L'|') != std::wstring::npos ||
                known.find(pattern) != std::wstring::npos)
                continue;
            if (patterns.empty() && extensions)
                extensions->push_back(pattern.substr(1));
            patterns += (patterns.empty() ? L"" : L";") + pattern;
            known += L";" + pattern;
        }
        if (!patterns.empty())
            entries += format.title + L" " + words + L" (" + patterns + L")|" + patterns + L"|";
    }
    return entries;
}

void AddConverterExportFilters(std::wstring& filter, MHvnConvertInterface3* client, std::vector<std::wstring>& extensions)
{
    if (!client)
        return;
    MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
    const std::vector<MHvnConvertInterface3::MFormatInfo> formats = client->GetExportedFormats(&result);
    // The entries are built completely from the filter as it was before they are appended to it.
    if (result == MHvnConvertInterface3::eSuccess)
        filter += ConverterFilterEntries(formats, filter, &extensions);
}

// The first match wins, in the order the converter lists its formats. Dropping the star turns
// "*.stp" into ".stp", which also matches ".STP". `format` is left untouched when the answer is
// false.
bool FindConverterExportFormat(MHvnConvertInterface3::MFormatInfo& format, const std::wstring& extension)
{
    ConverterHolder* holder = ConverterHolder::Get();
    MHvnConvertInterface3* client = holder ? holder->GetConverter() : nullptr;
    if (!client || extension.empty())
        return false;
    MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
    const std::vector<MHvnConvertInterface3::MFormatInfo> formats = client->GetExportedFormats(&result);
    for (const MHvnConvertInterface3::MFormatInfo& candidate : formats)
        for (const std::wstring& pattern : candidate.filters)
            if (!pattern.empty() && filenameparts::EqualsNoCase(pattern.substr(1), extension)) {
                format = candidate;
                return true;
            }
    return false;
}

namespace {

// The converter turns the project file that `writeInput` makes into the user's file.
bool ConvertProjectFile(const std::wstring& outputPath, const std::wstring& formatName,
                        const std::function<bool(const std::wstring&)>& writeInput)
{
    // Declared first and so destroyed last: the file is still there while the conversion runs, and
    // each return below removes it.
    const TemporaryInput input;
    if (!input.Made() || !writeInput(input.Path()))
        return false;
    ConverterHolder* holder = ConverterHolder::Get();
    MHvnConvertInterface3* client = holder ? holder->GetConverter() : nullptr;
    if (!client)
        return false;
    CWinApp* app = AfxGetApp();
    std::unique_ptr<CWaitCursorScope> wait = app ? std::make_unique<CWaitCursorScope>(*app) : nullptr;
    if (!client->HasConverter() || client->IsBusy())
        return false;
    std::wstring written;
    // Starts as a failure, so that a conversion that ends without reporting a result does not
    // count as a success.
    MHvnConvertInterface3::EResultCode code = MHvnConvertInterface3::eCommunicationFailure;
    MHvnConvertInterface3::MSynchronousConversionReporter reporter(written, &code);
    try {
        client->Convert(formatName, outputPath, input.Path(), reporter, false);
    } catch (const MHvnConvertInterface3::MException&) {
        // A converter that stops answering fails this export, not the command around it.
        CorvanCore::LogUtilities::LogMultilineMessage(L"The converter could not be reached for " + outputPath,
                                                      log4cxx::Level::ERROR_INT);
        return false;
    }
    return code == MHvnConvertInterface3::eSuccess;
}

} // namespace

bool ExportThroughConverter(const std::wstring& outputPath, MStlBase* mesh, const std::wstring& formatName)
{
    // The callback runs before ConvertProjectFile returns, so the mesh has to stay alive just for
    // the length of this call.
    return ConvertProjectFile(outputPath, formatName,
                              [mesh](const std::wstring& input) { return ExportMeshAsProjectXml(input, mesh); });
}

bool ExportDataSetThroughConverter(CorvanCore::DataSet* set, const std::wstring& outputPath,
                                   const std::wstring& formatName)
{
    if (!set)
        return false;
    return ConvertProjectFile(outputPath, formatName, [set](const std::wstring& input) {
        HvnSaxProjectWriter writer;
        // Parts that share a mesh each place it with their own transform.
        for (CorvanCore::Part* part : CorvanCore::ItemsOf<CorvanCore::Part>(set))
            if (MStlBase* mesh = part->GetStl()) {
                const MMTransformMatrix placement = part->GetTransformation();
                writer.ExchangeObjectList.emplace_back(new MSaxProjectObjectStl(&placement, mesh, false), true);
            }
        return writer.Write(input.c_str(), false);
    });
}
