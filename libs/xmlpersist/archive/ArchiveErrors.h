#pragma once
// Failures of the 64-bit archive: all but FilterSerializationError are persistence errors
// with the message "SAX error" and code 0, told apart by type alone.
#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/SAXError.h"

namespace HvnSax64Bit {

struct HVN_FILEIO_API StreamError : MSAXError::MGeneric {};
struct HVN_FILEIO_API OpenReadError : StreamError {};
struct HVN_FILEIO_API OpenWriteError : StreamError {};
struct HVN_FILEIO_API ReadError : StreamError {};
struct HVN_FILEIO_API WriteError : StreamError {};
struct HVN_FILEIO_API NavigationError : StreamError {};
struct HVN_FILEIO_API StreamClosedError : StreamError {};

struct HVN_FILEIO_API ArchiveError : MSAXError::MGeneric {};
struct HVN_FILEIO_API CheckSumError : ArchiveError {};
struct HVN_FILEIO_API UnknownFormatError : ArchiveError {};
struct HVN_FILEIO_API ArchiveReadError : ArchiveError {};
struct HVN_FILEIO_API UnknownArchiveCompressionMethod : ArchiveError {};
struct HVN_FILEIO_API UnknownArchiveEncryptionMethod : ArchiveError {};
struct HVN_FILEIO_API ArchiveClosedError : ArchiveError {};

// A malformed filter descriptor, or filter parameters that cannot be saved.
struct HVN_FILEIO_API FilterSerializationError {};

} // namespace HvnSax64Bit
