#pragma once
// Checks an XML file against an XML Schema for one target namespace and writes a
// readable account of the outcome, one line at a time.
#include <cstdint>
#include <ostream>
#include <string>

#include "xmlpersist/FileIOExport.h"

class HVN_FILEIO_API MXMLValidate {
public:
    MXMLValidate(const std::wstring& documentPath, const std::wstring& schemaPath, const std::wstring& nameSpace);
    virtual ~MXMLValidate();
    MXMLValidate(const MXMLValidate&) = delete;
    MXMLValidate& operator=(const MXMLValidate&) = delete;

    // True only when the document and the schema load and the document is valid.
    bool Validate(std::wostream& out);

    // The system's text for a failure code, or the "IDispatch error #" / "Unknown error
    // 0x" forms when it has none.
    static std::wstring CodeMeaning(int32_t code);
    // The "Error" block of a failing platform call.
    static void WriteFailure(std::wostream& out, int32_t code, const std::wstring& source,
                             const std::wstring& description);

private:
    std::wstring m_document;
    std::wstring m_schema;
    std::wstring m_namespace;
};
