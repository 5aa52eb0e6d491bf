#include "document/project/RecoveryCopy.h"

#include <memory>

#include "xmlpersist/zip/MZipArchive.h"

#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"

bool SaveRecoveryCopy(CorvanCore::Database* database, const std::wstring& path)
{
    if (!database)
        return false;
    ProjectFileWriteContext context(database);
    context.plainFile = true;
    context.updateIdentityCards = false;
    context.historyRecording = true;
    // Parts an operation left alone give the same blob bytes as at the previous point: their
    // deflated entries are taken again, so a point costs what changed, not the whole scene.
    static const auto cache = std::make_shared<MZipEntryCache>();
    context.entryCache = cache;
    CorvanSAXProjectFile file;
    return Save(context, file, path);
}
