#pragma once
// The persistence library's failures: plain value types thrown by value, each with an
// English message for logs and the id of the resource string that tells the user.
#include <cstdint>
#include <string>

#include "xmlpersist/FileIOExport.h"

namespace MSAXError {

struct HVN_FILEIO_API MGeneric {
    MGeneric() : message(L"SAX error"), code(0) {}
    MGeneric(const std::wstring& msg, uint32_t c) : message(msg), code(c) {}
    std::wstring message;
    uint32_t code;
};

struct HVN_FILEIO_API MGenericRead : MGeneric {
    MGenericRead(const std::wstring& msg, uint32_t c) : MGeneric(msg, c) {}
};

struct HVN_FILEIO_API MGenericWrite : MGeneric {
    MGenericWrite(const std::wstring& msg, uint32_t c) : MGeneric(msg, c) {}
};

struct HVN_FILEIO_API MFileOpenRead : MGenericRead {
    explicit MFileOpenRead(const std::wstring& path)
        : MGenericRead(L"Failed to open file for reading " + path, 525) {}
};

struct HVN_FILEIO_API MFileOpenWrite : MGenericWrite {
    explicit MFileOpenWrite(const std::wstring& path)
        : MGenericWrite(L"Failed to open file for writing " + path, 526) {}
};

struct HVN_FILEIO_API MNotAHvnProjectFile : MGenericRead {
    MNotAHvnProjectFile() : MGenericRead(L"Not a valid project file", 527) {}
};

struct HVN_FILEIO_API MParse : MGenericRead {
    MParse() : MGenericRead(L"Internal Parsing Error", 528) {}
    // Where the text stops being well-formed XML (line and column from 1) and the parser's
    // word for why.
    MParse(uint64_t atLine, uint64_t atColumn, const std::wstring& why) : MParse()
    {
        line = atLine;
        column = atColumn;
        detail = why;
    }
    uint64_t line = 0;
    uint64_t column = 0;
    std::wstring detail;
};

struct HVN_FILEIO_API MDeflate : MGenericRead {
    explicit MDeflate(const std::wstring& d) : MGenericRead(L"Deflating Error", 529), detail(d) {}
    std::wstring detail;
};

struct HVN_FILEIO_API MDecrypt : MGenericRead {
    MDecrypt() : MGenericRead(L"Decryption Error", 530) {}
};

struct HVN_FILEIO_API MDecryptUnknownLevel : MGenericRead {
    MDecryptUnknownLevel() : MGenericRead(L"Unknown Encryption level", 531) {}
};

struct HVN_FILEIO_API MContentMismatch : MGenericRead {
    MContentMismatch() : MGenericRead(L"The context of the file mismatch", 697) {}
};

struct HVN_FILEIO_API MSAXIncompatibleVersion : MGenericRead {
    MSAXIncompatibleVersion(const std::wstring& msg, uint32_t c) : MGenericRead(msg, c) {}
    std::wstring detail;
};

struct HVN_FILEIO_API MStopParsing : MGenericRead {
    MStopParsing() : MGenericRead(std::wstring(), 524) {}
    MStopParsing(const std::wstring& msg, uint32_t c) : MGenericRead(msg, c) {}
    std::wstring tag;
};

struct HVN_FILEIO_API MEncryptOpen : MGenericWrite {
    explicit MEncryptOpen(const std::wstring& file)
        : MGenericWrite(L"Couldn't open file for encrypting", 532), fileName(file) {}
    std::wstring fileName;
};

struct HVN_FILEIO_API MInflate : MGenericWrite {
    MInflate(const std::wstring& archive, const std::wstring& file)
        : MGenericWrite(L"Inflating Error", 567), archivePath(archive), filePath(file) {}
    std::wstring archivePath;
    std::wstring filePath;
};

struct HVN_FILEIO_API MMissingReference : MGenericWrite {
    explicit MMissingReference(const void* obj)
        : MGenericWrite(L"An object referenced in the file hasn't been resolved. The resulting file is invalid.", 536),
          object(obj) {}
    const void* object;
};

} // namespace MSAXError
