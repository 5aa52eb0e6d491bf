#pragma once
// A Word report: a new document made from a template whose %%tags%% are replaced by texts and
// pictures of the report engine. The walk covers the floating shapes, the body and every
// section's primary, first-page and even-page headers and footers; For Each blocks and
// tables holding loop tags are repeated once per item in a scratch document of the same Word
// and pasted back.
#include <cstdint>
#include <string>

#include "reports/engine/model/OfficeDocModel.h"
#include "reports/engine/model/ReportDocument.h"

class ICorvanDoc;

namespace reports {

class IDocGenLoopParserFactory;

// The factory the Word reports take their loop parsers from; the report command sets it
// for the length of one run (null outside a run).
void SetWordLoopParserFactory(IDocGenLoopParserFactory* factory);
IDocGenLoopParserFactory* GetWordLoopParserFactory();

class MWordDocReportBase : public IDocGenReportWithShapes, public CMSWordDocModel {
public:
    MWordDocReportBase() = default;
    ~MWordDocReportBase() override;

    bool FindFirstTag() override;
    bool FindNextTag() override;
    std::wstring GetTagText() override;
    void GetPictureSize(int32_t& width, int32_t& height) override;
    bool ProcessLoop(const std::wstring& section) override;
    // An If Exist block stays whole, its tags as written.
    bool ProcessCondition(const std::wstring&) override { return true; }
    void ReplaceWithText(const std::wstring& text) override;
    void ReplaceWithPicture(const std::wstring& path) override;
    void SetShapeName(const std::wstring& text) override;
    std::wstring GetShapeName() override;
    void SetShapeLongText(const std::wstring& text) override;
    std::wstring GetShapeText() override;

    void SetParser(IDocGenPlainParser* parser) { m_parser = parser; }
    IDocGenPlainParser* GetParser() const { return m_parser; }
    // The document walked from now on (a reference of the caller's is added).
    bool AttachDocument(IDispatch* document);
    virtual void ProcessBody();
    // Walks every tag of the range (taken over); the result of the last tag resolved.
    virtual bool ProcessRange(IDispatch* range);
    void ProcessShapes(IDispatch* shapes);
    void ReleaseApplication() override;

    COleDispatchDriver& CurrentRange() { return m_range; }

protected:
    void ProcessTable(IDispatch* table);
    void ReleaseWalk();

    IDocGenPlainParser* m_parser = nullptr;
    COleDispatchDriver m_find;
    COleDispatchDriver m_range;
    COleDispatchDriver m_shape;
    bool m_inline = false;
};

class MWordDocReport : public MWordDocReportBase {
public:
    // The body, then the headers and footers of every section.
    virtual void Generate();
    // Fills a new document made from the template and leaves it for the user; the caller
    // owns the parser chain. False, after an error box with the recorded text, on failure.
    bool GenerateFromTemplate(IDocGenPlainParser* parser, const std::wstring& templatePath);
    // Opens an existing file read-only for the user.
    bool ShowDocument(const std::wstring& path);
    // Where the last finished document was left for the user.
    const std::wstring& GetOutputPath() const { return m_output; }

private:
    std::wstring m_output;
};

// The tooling quotation's report: every tag is resolved as a plain tag, no table repeats.
class MWordDocPEReport : public MWordDocReport {
public:
    explicit MWordDocPEReport(ICorvanDoc* document) : m_document(document) {}
    bool ProcessRange(IDispatch* range) override;
    ICorvanDoc* GetDocument() const { return m_document; }

private:
    ICorvanDoc* m_document;
};

} // namespace reports
