#include "document/project/ImportHistory.h"

#include "document/CorvanDoc.h"
#include "document/FileNameParts.h"
#include "document/project/ProjectInformation.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXCompatibility.h"
#include "xmlpersist/SAXError.h"
#include "xmlpersist/SAXPersist.h"

namespace {

// Follows only the path to the milestones of the parts' histories and skips everything
// else with its content (meshes are not decoded); stops descending once one is found.
class HistoryHandler : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (found)
            return false;
        if (reader.GetNumParentTags() == 0)
            return true; // the document element
        if (tag == L"Milestone") {
            found = true;
            return false;
        }
        static const wchar_t* const kPath[] = {L"Database", L"Objects", L"Object",  L"Stl",
                                               L"Mesh",     L"IDCard",  L"History", L"Milestones"};
        for (const wchar_t* name : kPath)
            if (tag == name)
                return true;
        return false;
    }
    bool Write(MSAXWriter&) const override { return true; }

    bool found = false;
};

} // namespace

bool Import::FileContainsHistory(const std::wstring& path)
{
    bool candidate = IsPartFile(path);
    if (!candidate && filenameparts::EqualsNoCase(filenameparts::ExtensionOf(path), GetProjectExtension())) {
        // Only the current project format keeps history where the search looks for it.
        MSAXFileVersionInfo version;
        candidate = ReadProjectFileVersionQuietly(version, path) && version.IsInitialised() &&
                    version.GetVersionMajor() == 1 && version.GetVersionMinor() == 1;
    }
    if (!candidate)
        return false;
    HistoryHandler handler;
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), &handler);
    } catch (const MSAXError::MGeneric&) {
        return false;
    }
    return handler.found;
}
