/*
 * Converts IGES and VDA files to STL with the built-in surface converter and offers their file
 * filters. Both the route and the filter entries depend on the "converter" preference of the
 * format's import chapter. ConvertIgesOrVda does not ask that preference itself, so callers check
 * IsBuiltInCadRoute first.
 */
#include "document/import/IgesVdaConversion.h"

#include <sys/stat.h>

#include "document/FileNameParts.h"
#include "document/parts/SurfaceConverter.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"

namespace {

bool IsVda(const std::wstring& path)
{
    return filenameparts::EqualsNoCase(filenameparts::ExtensionOf(path), L".vda");
}

bool IsIges(const std::wstring& path)
{
    const std::wstring extension = filenameparts::ExtensionOf(path);
    return filenameparts::EqualsNoCase(extension, L".igs") || filenameparts::EqualsNoCase(extension, L".iges");
}

bool Chosen(const wchar_t* chapter)
{
    // A missing preference reads as 0, so the built-in route has to be chosen expressly.
    return CorvanCore::GetPreference<int32_t>(chapter, L"converter", 0) == 1;
}

bool Exists(const std::wstring& path)
{
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return ::lstat(hvn::win::ToFsPath(std::wstring_view(path)).c_str(), &st) == 0;
}

constexpr size_t kLongestPath = 260;

} // namespace

bool IsBuiltInCadRoute(const std::wstring& path)
{
    return (IsVda(path) && Chosen(L"Import/Import_VDA")) || (IsIges(path) && Chosen(L"Import/Import_IGES"));
}

bool ConvertIgesOrVda(const std::wstring& path, std::wstring& resultPath)
{
    // Whatever is not VDA is treated as IGES; the extension is not checked further.
    const int32_t kind = IsVda(path) ? SurfaceFileVda : SurfaceFileIges;
    // Refuses network paths such as \\server\part.igs and paths over 260 characters; exactly 260
    // still passes.
    if (path.empty() || path.size() > kLongestPath || path.compare(0, 2, L"\\\\") == 0)
        return false;
    ConverterSettings settings;
    settings.tolerance1 = settings.tolerance2 = settings.tolerance3 = 0.01f;
    settings.tolerance4 = 0.005f;
    settings.switch1 = settings.switch2 = settings.switch3 = true;
    settings.switch4 = true;
    settings.switch5 = false;
    settings.mode = settings.choice1 = settings.choice2 = 0;
    const std::wstring stl = ConverterStlPath(path);
    // Keeps an existing file from being overwritten, and lets the check after the run prove that
    // the converter wrote the file.
    if (Exists(stl))
        return false;
    // A converter that started but wrote nothing has not converted the file.
    if (!RunSurfaceConverter(stl, settings, path, kind) || !Exists(stl))
        return false;
    // Set on success alone; after a failure the caller's text is unchanged.
    resultPath = stl;
    return true;
}

std::wstring BuiltInCadFilterEntries(const std::wstring& filter)
{
    std::wstring entries;
    const struct {
        const wchar_t* chapter;
        const wchar_t* pattern;
        unsigned text;
    } kinds[] = {{L"Import/Import_IGES", L"*.igs", 35710}, {L"Import/Import_VDA", L"*.vda", 35670}};
    for (const auto& kind : kinds) {
        // Also skips a pattern that an earlier kind's text has brought in, so none is listed
        // twice.
        if (!Chosen(kind.chapter) || filter.find(kind.pattern) != std::wstring::npos ||
            entries.find(kind.pattern) != std::wstring::npos)
            continue;
        CString loaded;
        loaded.LoadString(kind.text);
        // For example "VDA|*.vda||" is added as "VDA|*.vda|".
        std::wstring text = static_cast<LPCWSTR>(loaded);
        // The text closes a filter of its own; the one it joins closes later.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"||") == 0)
            text.pop_back();
        entries += text;
    }
    return entries;
}
