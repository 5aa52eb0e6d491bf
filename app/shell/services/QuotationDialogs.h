#pragma once
// The tooling quotation's dialogs meet the frame here: the quotation data's prompter and
// catalogue files, the currency rates command's dialog and the pricing window the frame
// keeps in its tool-window slot and toggles.

class CMainFrame;
class MPricoraData;

// Called once at start-up.
void RegisterQuotationDialogs();

namespace quotationshell {

// The main frame, and the quotation of its active document; null without them.
CMainFrame* Frame();
MPricoraData* ActiveQuotation();

// False while the analysis window shows a page other than its design study.
bool AnalysisWindowAllowsPartingPlanes();

} // namespace quotationshell
