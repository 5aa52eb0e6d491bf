/*
 * Collects the meshes of the selected parts in the active data set and writes them one after
 * another through a single binary STL writer. The file name is a language text, and the path comes
 * back only if every write and the closing of the file went well. With no database or no selected
 * mesh it returns before a file is opened.
 */
#include "document/parts/SelectedPartsExport.h"

#include <vector>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"

std::wstring ExportSelectedParts(const std::wstring& folder)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return {};
    std::vector<MStlBase*> meshes;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
        if (part->IsSelected() && part->GetStl())
            meshes.push_back(part->GetStl());
    if (meshes.empty())
        return {};
    CString name;
    name.LoadString(36349);
    // Nothing is put between the two, so the folder must bring its trailing separator: "/tmp/" and
    // "a.stl" give "/tmp/a.stl".
    const std::wstring path = folder + std::wstring(name.GetString()).substr(0, 256);

    MFile file(262144);
    if (!file.OPEN_WRITE(MFileName(path.c_str())))
        return {};
    // The first mesh's write puts its colour and material into the header; the others
    // follow it.
    MStlBinaryWriter writer(&file, true);
    bool ok = true;
    // After a failed write, ok short-circuits the remaining meshes and the facet count.
    for (MStlBase* mesh : meshes)
        ok = ok && writer.WriteMesh(mesh, 1.0);
    ok = ok && writer.WriteFacetCount();
    // The writer holds a pointer to the file, so it is closed first.
    writer.Close();
    file.CLOSE();
    // A file left half written is no export.
    return ok && file.GET_RESULT() == 0 ? path : std::wstring();
}
