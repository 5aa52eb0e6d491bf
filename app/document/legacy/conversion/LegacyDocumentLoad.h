#pragma once
// The document's reader of older project files: the load of the legacy model with the
// document's part selection, its dialog, its undo history and its naming.
#include "document/CorvanDoc.h"

namespace Old {

// False when the user cancels the part selection and when the file cannot be read (the
// user has been told why).
bool ReadLegacyProjectIntoDocument(CCorvanDoc& document, const CString& path, int meshStorageChoice,
                                   CCorvanDoc::LoadOptions options, bool selectionDialogFlag, bool addToPlatform,
                                   bool databaseFlag);

} // namespace Old
