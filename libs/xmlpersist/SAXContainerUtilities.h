#pragma once
// Services around the containers: the header document of a zip project taken out or put
// in without rewriting its objects, tag-name checks and copies between files and blob
// streams. (The temporary folder is in SAXUtilities.h.)
#include <string>

#include "xmlpersist/FileIOExport.h"

class MFileName;
class MSAXStreamBinaryIn;
class MSAXStreamBinaryOut;

namespace HvnSAXUtilities {

// Puts the document at newHeaderPath into the zip project in place of its header and
// keeps every other entry and the encryption level. The new container is built beside
// the original and renamed over it, so a failure leaves the original as it was.
HVN_FILEIO_API bool ReplaceHeaderFile(const wchar_t* containerPath, const wchar_t* newHeaderPath);

// Writes the zip project's plain header document to outputPath. MSAXError::MFileOpenRead
// for a container that cannot be opened, MNotAHvnProjectFile when it has no header
// (before the output exists), MFileOpenWrite when the output cannot be created; a
// partial output is removed.
HVN_FILEIO_API bool ExtractXMLHeader(const wchar_t* containerPath, const wchar_t* outputPath);

// Not empty, starting with an ASCII letter, "_" or ":", and holding no "<", ">" or blank.
HVN_FILEIO_API bool IsValidTag(const std::wstring& tag);

// The copies never follow a symbolic link in the file's place (an archive's entry names
// may lead into folders other people write to); counts past an int's range saturate.
// The bytes the stream took, -1 when the file cannot be opened, or -2 when the stream
// does not take all it is given (the copy stops there).
HVN_FILEIO_API int CopyFileToStream(const std::wstring& path, MSAXStreamBinaryOut& stream);
HVN_FILEIO_API int CopyFileToStream(const MFileName& path, MSAXStreamBinaryOut& stream);
// The bytes written, or -1 when the file cannot be created or the disk does not take them
// all (the partial file is removed then).
HVN_FILEIO_API int CopyStreamToFile(MSAXStreamBinaryIn& stream, const std::wstring& path);
HVN_FILEIO_API int CopyStreamToFile(MSAXStreamBinaryIn& stream, const MFileName& path);

} // namespace HvnSAXUtilities
