#pragma once
// The tooling quotation's dialogs meet the frame here: the quotation data's prompter and
// catalogue files, the currency rates command's dialog and the pricing window the frame
// keeps in its tool-window slot and toggles.

class CMainFrame;
class MPricoraData;
namespace CorvanCore {
class Part;
}

// Called once at start-up.
void RegisterQuotationDialogs();

namespace quotationshell {

// The main frame, and the quotation of its active document; null without them.
CMainFrame* Frame();
MPricoraData* ActiveQuotation();
// The quotation was bound again; `before` is the part it quoted until then (compared only,
// it may be gone). While the analysis window is open it follows the binding itself;
// otherwise another part (or none) starts the document's mould tooling work over on it.
// Either way the document is marked changed.
void QuotedPartRebound(const CorvanCore::Part* before);

// False while the analysis window shows a page other than its design study.
bool AnalysisWindowAllowsPartingPlanes();

} // namespace quotationshell
