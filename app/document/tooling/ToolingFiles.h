#pragma once
// Tooling files: the state of a tooling quotation (its own tags) with the part being quoted,
// or the flags of the tooling work's parts, in one tagged file; ".mts" in the stand-alone
// quotation edition ("TS" tags), ".mte" in the others ("PE" tags). Either edition reads
// both kinds, told apart by the marker tag.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tooling/model/ToolingGlobal.h"
#include "reports/engine/bindings/ExcelTagBindings.h"
#include "tooling/quotation/CurrencyTable.h"
#include "tooling/quotation/exchange/CostBlock.h"
#include "tooling/quotation/exchange/QuotationSnapshots.h"
#include "tooling/quotation/tags/CustomTunedTags.h"

class CPricoraCalc;
class CPricoraViews;
class MFileTagged;
class MTag;
namespace CorvanCore {
class Part;
}

// The quotation data as far as the tooling file carries it.
class MPricoraData {
public:
    // The snapshots of the quotation and its currencies, the selected one by index.
    std::vector<MPricoraSnapshot> snapshots;
    std::vector<MCurrency> currencies;
    int32_t selectedCurrency = 0;
    // "snap" while no snapshot bears that name (in any case), else "snap" with the
    // smallest free counter from 0.
    std::wstring NextSnapshotName() const;
    // A new snapshot of that name, its picture a ".jpg" of the name in the folder, temporary
    // as the user's default says.
    MPricoraSnapshot PrepareSnapshot(const std::wstring& folder, std::wstring description) const;

    // The calculation the pricing pages edit, made with the standard technologies on first use.
    CPricoraCalc& Calculation();
    bool HasCalculation() const { return bool(m_calculation); }
    // The analyses' settings and results as the quotation keeps them; a read file replaces
    // them with a new object, which an open analysis window then takes.
    CPricoraViews& Analyses();

    std::wstring fileName;
    CorvanCore::Part* currentPart = nullptr;
    // The quoted part replaced (the analyses' results of the old one go); without one the
    // snapshots of the old part go too. `measure`:
    // the part's measures are taken now (a part the person binds; a quotation read from a
    // file brings its own).
    void Link(CorvanCore::Part* part, bool measure = false);
    // The quoted part's mesh was changed in place: its extents are taken again.
    void RefreshPartData();
    // Whether the quoted part stands or measures otherwise than when it was last measured or
    // bound; a part bound since (or none) only starts the comparison. The caller vouches
    // that the part is still in the model.
    bool QuotedPartChanged();
    // What the analysis shows in the views; 0 nothing.
    int32_t analysisDisplay = 0;
    // The projected surface the last undercut analysis of the quoted part found, in square
    // millimetres; 0 before one ran.
    double projectedSurface = 0.0;
    bool modified = false;
    // Set while a tooling file is read into the quoted work.
    bool loading = false;
    int32_t workflowStep = 1;
    // The currency of the detailed costs (at most three letters) and the cost texts
    // (description, unit price, quantity).
    std::string currency = "EUR";
    using DetailedCost = quotation::CostLineText;
    std::vector<DetailedCost> detailedCosts;
    // The calculation's cost lines (those the pricing pages edit) into the block's texts, in the
    // current technology's currency; and the block's lines back into the calculation.
    void TakeCostLinesFrom(const CPricoraCalc& calc);
    void GiveCostLinesTo(CPricoraCalc& calc) const;
    // The user's custom tuned tags the quotation's reports resolve.
    MPQCustomTunedTagList customTags;
    // The workbook linked beside the exchange file (a plain file name there), the tags
    // found in its cells with the values last read from them, and the tags whose values
    // the quotation writes into it.
    bool excelLinked = false;
    std::wstring workbookName;
    reports::MExcelTagAddressList tagBindings;
    reports::MExcelTagAddressList valueBindings;

    // Writes the quotation's tags (marker, calculation, analyses, snapshots, detailed
    // costs, the stand-alone edition's data tag, the spreadsheet link). False with the
    // error text on a write failure.
    bool Save(MFileTagged& file, std::wstring& error, const std::wstring& target, bool standAlone);
    // Reads them from a file of the kind; false with the error text (the file name is put
    // back) when a required tag is missing or damaged. Mode 0 reads the snapshots too; the
    // reports' modes (1, 2) leave them alone.
    bool Load(std::wstring& error, MFileTagged& file, const std::wstring& path, bool peKind, int mode = 0);
    // The spreadsheet link tag alone, replacing the one the file has.
    bool WriteExcelLinkTag(MFileTagged& file);
    // Rewrites the link tag of the exchange file `fileName`, the other tags kept; a failed
    // write leaves the file as it was.
    bool RewriteExcelLinkTag();

private:
    // The quoted part's placement and scene box when it was last measured or bound.
    struct PartStamp {
        const CorvanCore::Part* part = nullptr;
        std::array<double, 16> placement{};
        std::array<int32_t, 6> box{};
        bool operator==(const PartStamp& other) const = default;
    };
    static PartStamp StampOf(CorvanCore::Part* part);
    PartStamp m_stamp;
    // Shared so that the data stays copyable; a copy works on the same calculation.
    std::shared_ptr<CPricoraCalc> m_calculation;
    std::shared_ptr<CPricoraViews> m_analyses;
};

// The linked workbook beside the exchange file, and the name a workbook linked to `exchangeFile`
// takes (its name with the extension "xls").
std::wstring LinkedWorkbookPath(const MPricoraData& data);
std::wstring WorkbookNameFor(const std::wstring& exchangeFile);
// Before the exchange file is written as `target`: a workbook of another name follows it
// (copied beside the target under its name, 33988 asked before an existing one is replaced);
// a missing workbook unlinks the quotation (33990). False when the user cancels. After a load
// (`onSave` false) a workbook left under an old name, the file renamed outside, is copied
// after telling the user so (33991).
bool FollowLinkedWorkbook(MPricoraData& data, const std::wstring& target, bool onSave = true);

// The main frame's part in the tooling commands, installed by the shell; the document
// calls nothing without it.
class IToolingFrame {
public:
    virtual ~IToolingFrame() = default;
    virtual void RefreshToolingToolSheet() {}
    virtual void RefreshQuotationPages() {}
    // What the frame remembered of its tool sheets for the quotation's analysis pages is
    // forgotten (an accepted alignment moved the quoted part).
    virtual void ForgetQuotationToolSheets() {}
    virtual void PartingPlaneStep() {}
    virtual void SetupStep() {}
    virtual void DraftStep() {}
    virtual void FeatureEditingStep() {}
    virtual void SwitchToToolingModule() {}
    virtual void UpdatePricingPage() {}
    // The open analysis window's state into the quotation, before it is written.
    virtual void StoreAnalyses() {}
};
void InstallToolingFrame(IToolingFrame* frame);
IToolingFrame* GetToolingFrame();

// Tools that move or rescale parts know nothing of a quotation: through the part operations'
// slot they have the document's quotation take its part's extents again, count as changed
// and show that on its pages. Installed at start-up.
void InstallQuotationInvalidation(bool install);

// A top-level tag of the name and major version after `after` (from the first when null),
// the file at its content; null when absent.
MTag* FindToolingTag(MFileTagged& file, const std::string& name, unsigned char major, MTag* after = nullptr);
// A tag with the body's content (none when the body is empty).
bool WriteToolingTag(MFileTagged& file, const std::string& name, unsigned char major, unsigned char minor,
                     const std::function<bool()>& body);

// The tag names of a kind: "TS" or "PE" followed by the four letters.
std::string ToolingTagName(bool peKind, const char* suffix);

// The part tag's content: the mesh, the name (16-bit byte count, UTF-8) and the flag byte
// (bit 0 visible, bit 1 selected). False for a name longer than 65535 bytes or a failed
// write; nothing of the part is written for a null part.
bool WriteToolingPart(MFileTagged& file, CorvanCore::Part* part);
// The part's flag byte (1 visible, 2 selected) as the part is of its own, not as a view shows it.
unsigned char ToolingPartFlags(const CorvanCore::Part& part);
// A new part from the tag's content; null when the mesh or the name cannot be read.
CorvanCore::Part* ReadToolingPart(MFileTagged& file, const MTag& tag, bool& visible, bool& selected);
