#pragma once
// Older project files written as text for the reader tests, read through the legacy root
// with the English texts and the legacy preferences, the legacy model emptied around each.
#include <fstream>
#include <string>

#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/readers/LegacyProjectFile.h"
#include "document/legacy/model/LegacyScenes.h"
#include "document/legacy/tests/LegacyTestSupport.h"
#include "document/tests/DocumentTestSupport.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"

namespace legacyread {

struct LegacyFiles {
    doctest_support::EnglishResources english;
    legacytest::Preferences preferences;
    testsupport::TempFolder folder;
    int serial = 0;

    LegacyFiles()
    {
        Old::ResetLegacyModel();
        Old::InitLegacySceneManager();
        Old::GetLegacySceneManager().SetCurrentScene(1);
        hvn::win::Prompter::ClearLog();
    }
    // The scene manager goes too: while one is current, every scene property written
    // anywhere in the program refers to its scenes.
    ~LegacyFiles()
    {
        Old::ResetLegacyModel();
        Old::DeleteLegacySceneManager();
    }

    // A file whose root holds `body`.
    std::wstring File(const std::string& body)
    {
        const std::string path = folder.File("old" + std::to_string(serial++) + ".corvan");
        std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProjectFile>" << body
                                              << "</ProjectFile>";
        return hvn::win::Utf8ToWide(path);
    }
    // A file whose "Database" holds `database`.
    std::wstring Database(const std::string& database) { return File("<Database>" + database + "</Database>"); }
};

// "Stl" in an "Object" with an id and a label.
inline std::string Stl(int id, const std::string& label, const std::string& more = std::string())
{
    return "<Object><Stl><id>" + std::to_string(id) + "</id><Label>" + label + "</Label>" + more + "</Stl></Object>";
}

// In the header's order, which is the reverse of the file's.
inline std::vector<Old::STL_DATA*> PartsInHeader()
{
    std::vector<Old::STL_DATA*> parts;
    for (Old::STL_DATA* p = Old::GetPartDataHeader().GetFirst(); p; p = p->next)
        parts.push_back(p);
    return parts;
}

inline Old::STL_DATA* PartNamed(const std::wstring& name)
{
    for (Old::STL_DATA* p = Old::GetPartDataHeader().GetFirst(); p; p = p->next)
        if (p->GetName() == name)
            return p;
    return nullptr;
}

} // namespace legacyread
