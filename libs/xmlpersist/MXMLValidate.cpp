/*
 * Checks an XML document against an XSD schema with libxml2 and writes the outcome as text lines
 * to the caller's stream. Validate parses the document, parses and compiles the schema, compares
 * its target namespace with the expected one and only then validates; the first step that fails
 * writes its account and ends the run with false. A build without HVN_HAVE_LIBXML2 has a Validate
 * that just reports an unregistered class, through the same WriteFailure and CodeMeaning.
 */
#include "xmlpersist/xml/MXMLValidate.h"

#include <cwchar>

#include "platform/win/CodePage.h"
#include "platform/win/MessageText.h"
#include "platform/win/files/Paths.h"

#ifdef HVN_HAVE_LIBXML2
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlschemastypes.h>
#endif

namespace {
// Failure codes of the platform calls (HRESULT values).
constexpr int32_t kClassNotRegistered = static_cast<int32_t>(0x80040154u);
// Used only in the libxml2 build, so the other build would warn about it without the attribute.
[[maybe_unused]] constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
[[maybe_unused]] constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);

void Line(std::wostream& out, const std::wstring& text)
{
    out << text << std::endl;
}

// libxml2 ends its messages with a line feed, which would leave an empty line in the report. A
// null message gives an empty text.
[[maybe_unused]] std::wstring Trimmed(const char* message)
{
    std::wstring text = message ? hvn::win::Utf8ToWide(message) : std::wstring();
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}
} // namespace

MXMLValidate::MXMLValidate(const std::wstring& documentPath, const std::wstring& schemaPath,
                           const std::wstring& nameSpace)
    : m_document(documentPath), m_schema(schemaPath), m_namespace(nameSpace)
{
    // The component set-up of the platform needs nothing here.
}

MXMLValidate::~MXMLValidate() = default;

// Asks the system for the text first and falls back to fixed wordings only when it has none, so
// the result is not empty even for an unknown code.
std::wstring MXMLValidate::CodeMeaning(int32_t code)
{
    const uint32_t u = static_cast<uint32_t>(code);
    wchar_t buffer[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, u,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 512, nullptr);
    // For example 0x80070005 is looked up again as plain error 5, its low 16 bits.
    if (n == 0 && (u & 0xFFFF0000u) == 0x80070000u) // a system error number wrapped as a failure code
        n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, u & 0xFFFFu,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 512, nullptr);
    if (n > 0) {
        std::wstring text(buffer, n);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
            text.pop_back();
        return text;
    }
    if (u == 0x80040154u)
        return L"Class not registered";
    // The numbering starts behind the first 512 codes of this range: 0x80040201 has the low word
    // 513 and is shown as error #1.
    if (u >= 0x80040201u && u <= 0x8004FFFFu)
        return L"IDispatch error #" + std::to_wstring((u & 0xFFFFu) - 512u);
    wchar_t hex[16];
    std::swprintf(hex, 16, L"%08X", u);
    return std::wstring(L"Unknown error 0x") + hex;
}

// Source and description may be empty and then appear as [Unknown]. The code is printed as a
// signed decimal number, so failure codes come out negative.
void MXMLValidate::WriteFailure(std::wostream& out, int32_t code, const std::wstring& source,
                                const std::wstring& description)
{
    Line(out, L"Error");
    Line(out, L"\u0007\tCode = " + std::to_wstring(code));
    Line(out, L"\u0007\tCode meaning = " + CodeMeaning(code));
    Line(out, L"\u0007\tSource = " + (source.empty() ? std::wstring(L"[Unknown]") : source));
    Line(out, L"\u0007\tDescription = " + (description.empty() ? std::wstring(L"[Unknown]") : description));
}

#ifndef HVN_HAVE_LIBXML2

// Built without the XML schema component: the platform has no validator to offer.
bool MXMLValidate::Validate(std::wostream& out)
{
    WriteFailure(out, kClassNotRegistered, std::wstring(), std::wstring());
    return false;
}

#else

namespace {

// Swallows the generic messages of libxml2 while Validate runs.
void Silent(void*, const char*, ...) {}

struct FirstError {
    int code = 0;
    int line = 0;
    std::wstring message;
    bool set = false;
};

// Error callback for both compiling and validating. Later errors are mostly consequences of the
// first, so only that one is kept; warnings are passed over. The text is copied because the error
// record belongs to libxml2.
void KeepFirst(void* user, xmlErrorPtr error)
{
    auto* first = static_cast<FirstError*>(user);
    if (!first->set && error && error->level >= XML_ERR_ERROR) {
        first->set = true;
        first->code = error->code;
        first->line = error->line;
        first->message = Trimmed(error->message);
    }
}

// Reads one XML file without network access and without printing anything.
xmlDocPtr Load(const std::wstring& path, int& line, std::wstring& reason, bool& outOfMemory)
{
    outOfMemory = false;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        outOfMemory = true;
        return nullptr;
    }
    const std::string fsPath = hvn::win::ToFsPath(path);
    // The two quiet flags stop the printing only; the last error is still recorded in the context
    // and is fetched from there below.
    xmlDocPtr doc = xmlCtxtReadFile(ctxt, fsPath.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Gives back either a well-formed document, which the caller must free, or null with line and
    // reason filled in. A tree that exists but is not well-formed is freed here.
    if (!doc || !ctxt->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(ctxt);
        line = error ? error->line : 0;
        // Must be read before the context is freed, since the error lives inside it. With no
        // recorded message the file is taken as not found.
        reason = error && error->message ? Trimmed(error->message) : L"The system cannot locate the object specified.";
        if (doc) {
            xmlFreeDoc(doc);
            doc = nullptr;
        }
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

// Owns everything Validate creates and the library settings it replaces, so each early return
// frees and restores the same way. Members still null are skipped.
struct Cleanup {
    xmlDocPtr document = nullptr;
    xmlDocPtr schemaDocument = nullptr;
    xmlSchemaParserCtxtPtr parser = nullptr;
    xmlSchemaPtr schema = nullptr;
    xmlSchemaValidCtxtPtr valid = nullptr;
    xmlExternalEntityLoader previousLoader = nullptr;
    xmlGenericErrorFunc previousError = nullptr;
    void* previousErrorContext = nullptr;
    bool errorsRedirected = false;
    // Frees in reverse order of creation: the validation context uses the schema, and the schema
    // was built from its document. The document trees need their own calls because libxml2 leaves
    // a tree handed to the schema parser with the caller.
    ~Cleanup()
    {
        if (errorsRedirected)
            xmlSetGenericErrorFunc(previousErrorContext, previousError);
        if (valid)
            xmlSchemaFreeValidCtxt(valid);
        if (schema)
            xmlSchemaFree(schema);
        if (parser)
            xmlSchemaFreeParserCtxt(parser);
        if (schemaDocument)
            xmlFreeDoc(schemaDocument);
        if (document)
            xmlFreeDoc(document);
        if (previousLoader)
            xmlSetExternalEntityLoader(previousLoader);
    }
};

} // namespace

bool MXMLValidate::Validate(std::wostream& out)
{
    xmlInitParser();
    Cleanup c;
    // Schemas may include others: from local files only.
    c.previousLoader = xmlGetExternalEntityLoader();
    // This setting belongs to the library as a whole and not to one parser, hence the saved loader
    // that Cleanup puts back.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    // Reasons go into the account, not to the console.
    c.previousError = xmlGenericError;
    c.previousErrorContext = xmlGenericErrorContext;
    // A flag of its own, because the saved context is normally null and says nothing about whether
    // the handler was replaced.
    c.errorsRedirected = true;
    xmlSetGenericErrorFunc(nullptr, Silent);

    int line = 0;
    std::wstring reason;
    bool outOfMemory = false;
    c.document = Load(m_document, line, reason, outOfMemory);
    if (outOfMemory) {
        WriteFailure(out, kOutOfMemory, L"libxml2", L"The XML parser could not be created.");
        return false;
    }
    // No memory for a parser was dealt with above, so a null document here means a file that is
    // absent or not well-formed.
    if (!c.document) {
        Line(out, L"Error while parsing XML file");
        Line(out, L"Parse Error reading file: " + m_document + L" !");
        Line(out, L"Parse Error!");
        Line(out, L"Line: " + std::to_wstring(line));
        Line(out, L"Reason: " + reason);
        return false;
    }

    c.schemaDocument = Load(m_schema, line, reason, outOfMemory);
    if (outOfMemory) {
        WriteFailure(out, kOutOfMemory, L"libxml2", L"The XML parser could not be created.");
        return false;
    }
    if (!c.schemaDocument) {
        Line(out, L"Error while parsing XSD file");
        Line(out, L"Parse Error in file: " + m_schema + L" !");
        Line(out, L"Line: " + std::to_wstring(line));
        Line(out, L"Reason: " + reason);
        return false;
    }

    // Adding the schema to the cache under the namespace.
    c.parser = xmlSchemaNewDocParserCtxt(c.schemaDocument);
    if (!c.parser) {
        WriteFailure(out, kOutOfMemory, L"libxml2", L"The schema parser could not be created.");
        return false;
    }
    FirstError schemaError;
    // Has to be set before xmlSchemaParse, which reports its errors while it runs.
    xmlSchemaSetParserStructuredErrors(c.parser, KeepFirst, &schemaError);
    c.schema = xmlSchemaParse(c.parser);
    if (!c.schema) {
        WriteFailure(out, kFail, L"libxml2",
                     schemaError.set ? schemaError.message : std::wstring(L"The schema could not be compiled."));
        return false;
    }
    // A schema without a target namespace counts as the empty name, so it passes only if the
    // caller expects an empty one too.
    const std::wstring target =
        c.schema->targetNamespace ? hvn::win::Utf8ToWide(reinterpret_cast<const char*>(c.schema->targetNamespace))
                                  : std::wstring();
    // The comparison is exact, with no folding of case or trailing slashes. It stops a run against
    // a schema meant for another vocabulary.
    if (target != m_namespace) {
        WriteFailure(out, kFail, L"libxml2",
                     L"The namespace '" + m_namespace + L"' does not match the schema's target namespace '" + target +
                         L"'.");
        return false;
    }

    c.valid = xmlSchemaNewValidCtxt(c.schema);
    if (!c.valid) {
        WriteFailure(out, kOutOfMemory, L"libxml2", L"The validator could not be created.");
        return false;
    }
    FirstError validationError;
    xmlSchemaSetValidStructuredErrors(c.valid, KeepFirst, &validationError);
    // Zero means valid, a positive number is an error code, and a negative one means the validator
    // itself broke down, which says nothing about the document.
    const int rc = xmlSchemaValidateDoc(c.valid, c.document);
    if (rc < 0) {
        WriteFailure(out, kFail, L"libxml2", L"The validator failed.");
        return false;
    }
    if (rc > 0) {
        Line(out, L"Error while validating!");
        // The first kept error names the cause; the return value stands in when no error with a
        // code was kept.
        Line(out, L"Code: " + std::to_wstring(validationError.set && validationError.code ? validationError.code : rc));
        Line(out, L"Reason: " + validationError.message);
        return false;
    }
    Line(out, L"Validation Succeeded");
    return true;
}

#endif
