#include "document/project/RecoveryCopy.h"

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
    CorvanSAXProjectFile file;
    return Save(context, file, path);
}
