/*
 * Puts the outcome of an STL import into words and delivers them to the session log and to message
 * boxes. The Describe functions build phrases from the read's counters and the language library's
 * texts without showing anything. ReportStlImport comes last and takes one of three ways: a
 * failure is shown and logged, a declined import is just logged, and a finished one logs its
 * numbers and then, independently of each other, the facets left out and the damage.
 */
#include "document/parts/StlImportReport.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "common/MInternalUnits.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/files/Paths.h"

namespace {

// Ids of texts in the language library. Those passed to FormatDocumentText are printf-style
// formats, so the number, order and types of the arguments at each call must fit the text's
// placeholders.
constexpr UINT kCannotRead = 34826;
constexpr UINT kMissing = 45100;
constexpr UINT kNoPlainFile = 45101;
constexpr UINT kUnreadable = 45102;
constexpr UINT kFacetsRead = 45110;
constexpr UINT kDegenerate = 45111;
constexpr UINT kUnusable = 45112;
constexpr UINT kUnparsed = 45113;
constexpr UINT kDoubles = 45114;
constexpr UINT kLeftOutDegenerate = 45116;
constexpr UINT kLeftOutUnusable = 45117;
constexpr UINT kLeftOutUnparsed = 45118;
constexpr UINT kFileSays = 45119;
constexpr UINT kShorterThanCount = 45120;
constexpr UINT kEndsInsideFacet = 45121;
constexpr UINT kNotANumber = 45122;
constexpr UINT kWhatWasRead = 45123;


void Log(int level, const std::wstring& text)
{
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    // Levels are 1 for errors, 2 for warnings and 4 for information. Another value, or a level the
    // logger does not take at the moment, writes nothing.
    if (level == 1 && logger.CanError())
        logger.Error(text.c_str());
    else if (level == 2 && logger.CanWarning())
        logger.Warning(text.c_str());
    else if (level == 4 && logger.CanInfo())
        logger.Info(text.c_str());
}

} // namespace

UnopenableFile ClassifyUnopenableFile(const std::wstring& path)
{
    struct stat st {};
    const std::string fsPath = hvn::win::ToFsPath(std::wstring_view(path));
    // ENOTDIR means that a piece in the middle of the path is no folder, as in "/a/b.txt/c.stl",
    // so the file is missing too. stat follows links: a dangling link is missing, and a link to a
    // folder is no plain file.
    if (::stat(fsPath.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? UnopenableFile::Missing : UnopenableFile::Unreadable;
    // Meant for a path whose opening has already failed: a regular file is called unreadable
    // without trying it.
    return S_ISREG(st.st_mode) ? UnopenableFile::Unreadable : UnopenableFile::NotPlain;
}

std::wstring DescribeUnopenableFile(const std::wstring& path)
{
    // Indexed by the enum's value, so the order must stay that of UnopenableFile: Missing,
    // NotPlain, Unreadable.
    static constexpr UINT texts[] = {kMissing, kNoPlainFile, kUnreadable};
    return FormatDocumentText(texts[int(ClassifyUnopenableFile(path))], path.c_str());
}

std::wstring DescribeStlRead(const StlReadReport& read)
{
    std::wstring text = FormatDocumentText(kFacetsRead, read.facets);
    // The phrase is already formatted when it arrives; a count of 0 merely drops it. With 2
    // degenerate, 0 unusable and 1 double, two phrases follow the facet count.
    const auto add = [&text](int64_t count, const std::wstring& phrase) {
        if (count > 0)
            text += L", " + phrase;
    };
    // The mesh's resolution: one internal unit, in millimetres.
    const double resolution = 1.0 / StdBase::MInternalUnits::Get();
    add(read.degenerate, FormatDocumentText(kDegenerate, read.degenerate, resolution));
    add(read.unusable, FormatDocumentText(kUnusable, read.unusable));
    add(read.unreadable, FormatDocumentText(kUnparsed, read.unreadable));
    add(read.doubles, FormatDocumentText(kDoubles, read.doubles));
    return text;
}

std::wstring DescribeLeftOutFacets(const StlReadReport& read)
{
    std::wstring text;
    // The separator goes in front of every phrase but the first, so a single reason stands without
    // one. Doubles are not listed here, though DescribeStlRead counts them.
    const auto add = [&text](int64_t count, UINT id) {
        if (count > 0)
            text += (text.empty() ? L"" : L"; ") + FormatDocumentText(id, count);
    };
    add(read.degenerate, kLeftOutDegenerate);
    add(read.unusable, kLeftOutUnusable);
    add(read.unreadable, kLeftOutUnparsed);
    return text;
}

std::wstring DescribeStlDamage(const std::wstring& path, const StlReadReport& read)
{
    switch (read.damage) {
    case StlReadReport::Damage::None:
        return std::wstring();
    case StlReadReport::Damage::ShorterThanCount:
        return FormatDocumentText(kShorterThanCount, path.c_str(), read.facets, read.announced);
    case StlReadReport::Damage::EndsInsideFacet:
        return FormatDocumentText(kEndsInsideFacet, path.c_str(), read.line);
    case StlReadReport::Damage::UnreadableNumber:
        return FormatDocumentText(kNotANumber, path.c_str(), read.token.c_str(), read.line);
    }
    // Reached just for a value outside the enum; without a default, a compiler can warn about a
    // new damage kind that has no case.
    return std::wstring();
}

void ReportUnreadableFile(const std::wstring& reason)
{
    CString cannotRead;
    cannotRead.LoadString(kCannotRead);
    // Logged before the message box, which waits for the user.
    Log(1, L"Cannot read: " + reason);
    AfxMessageBox((std::wstring(cannotRead.GetString()) + L"\n" + reason).c_str(), MB_OK | MB_ICONERROR);
}

std::wstring ReportStlImport(const std::wstring& path, bool loaded, const CorvanCore::Part* part,
                             const StlImportReport& report)
{
    if (!loaded) {
        // Without a recorded reason the path stands in, so the message is never without a subject.
        ReportUnreadableFile(report.failure.empty() ? path : report.failure);
        return std::wstring();
    }
    // Must come before the summary, which reads the part's name.
    if (!part) {
        Log(4, L"Not imported: " + path);
        return std::wstring();
    }
    Log(4, DescribeStlRead(report.read) + L": part '" + part->GetName() + L"', triangles " +
               std::to_wstring(report.triangles) + L", points " + std::to_wstring(report.points));
    // A part with fewer triangles than its file has facets is worth a word of its own.
    std::wstring leftOut = DescribeLeftOutFacets(report.read);
    if (!leftOut.empty()) {
        // The file name is what follows the last slash. For a path without one, npos + 1 wraps to
        // 0 and the whole string is kept.
        leftOut = FormatDocumentText(kFileSays, path.substr(path.find_last_of(L'/') + 1).c_str(), leftOut.c_str());
        Log(2, leftOut);
    }
    if (!report.warning.empty()) {
        const std::wstring text = report.warning + L" " + FormatDocumentText(kWhatWasRead, DescribeStlRead(report.read).c_str());
        Log(2, text);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
    }
    return leftOut;
}
