#pragma once
// An Excel report: a new workbook made from a template whose cells and shapes carry
// %%tags%%. Several tags may share a cell with text around them; a loop tag turns its cell
// into a run of cells down the column (",col": along the row), one per item, and a formula
// tag's cell references move with each item. The start template is the same class's other
// use: a workbook made from a template, handed to the user without running its macros.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reports {

class IDocGenLoopParserFactory;
class IDocGenPlainParser;
class MDocGenCorvanDoc;
class MExcelDocReportImpl;

// The tag parser of one tooling file's column, over the quotation read from it (`path`); the
// comparison destroys its chain once the column is filled.
// The tooling exchange files of a folder: every "*.mte", then every "*.mts" (extensions in
// any case), each kind in name order.
std::vector<std::wstring> ToolingFilesOf(const std::wstring& folder);

using ToolingColumnParser = std::function<IDocGenPlainParser*(MDocGenCorvanDoc& file, const std::wstring& path)>;

class IExcelDocReport {
public:
    virtual ~IExcelDocReport() = default;
    virtual bool EnsureApplication() = 0;
    virtual bool CreateFromTemplate(const std::wstring& templatePath) = 0;
    virtual bool RunStartTemplate(const std::wstring& templatePath) = 0;
    virtual bool GenerateFromTemplate(IDocGenPlainParser* parser, const std::wstring& templatePath) = 0;
};

class MExcelDocReport : public IExcelDocReport {
public:
    MExcelDocReport();
    ~MExcelDocReport() override;

    bool EnsureApplication() override;
    bool CreateFromTemplate(const std::wstring& templatePath) override;
    bool RunStartTemplate(const std::wstring& templatePath) override;
    bool GenerateFromTemplate(IDocGenPlainParser* parser, const std::wstring& templatePath) override;
    // The tooling comparison: the template's column B lists one tag text per row; each
    // ".mte", then ".mts" file of the folder gets a column of those texts evaluated over it
    // (row 1 its name), formatted like the tag cells; the tag column goes, the columns are
    // fitted, column A and rows 1-2 stay on screen and on every printed page. False with the
    // error fields set (code -1 when the folder holds no tooling file).
    bool MakeToolingComparison(const std::wstring& templatePath, const std::wstring& folder,
                               const ToolingColumnParser& parserFor);
    // Not owned; set for the length of a run.
    void SetLoopParserFactory(IDocGenLoopParserFactory* factory);
    // Where the last workbook was left for the user.
    const std::wstring& GetOutputPath() const;
    std::wstring GetErrorText() const;
    // The recorded failure's two parts (empty when nothing failed).
    const std::wstring& GetErrorSource() const;
    const std::wstring& GetErrorDescription() const;

private:
    std::unique_ptr<MExcelDocReportImpl> m_impl;
};

// A cell text of the comparison with its "%%" tags evaluated, the text around them kept and
// unknown tags left as written; a text without "%%" is one tag. False, with the text as given,
// when no tag evaluated.
bool ExpandCellTags(IDocGenPlainParser& parser, const std::wstring& text, std::wstring& result);

// Moves the relative cell references of a formula by one item, down (rows) or right
// (columns). Absolute parts ($A, $1), function names (a name before "(") and quoted text
// stay as written.
std::wstring ShiftFormulaReferences(const std::wstring& formula, bool down);

// The per-user folder of start-template copies; CleanStartTemplateCopies empties it (at
// start-up, so copies live until the next start).
std::wstring StartTemplateCopyFolder();
void CleanStartTemplateCopies();

} // namespace reports
