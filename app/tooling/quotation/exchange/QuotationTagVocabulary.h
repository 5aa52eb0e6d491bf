#pragma once
// The report tags of a quotation ("PE" followed by a value's name): values of the part,
// cavity and base blocks and of the moulding process, captions of the current technology
// and results of the cost model, each as the text a report shows. Tags are tried in a
// fixed order and match by their leading characters (case ignored), a few only as the
// whole text; the first tag that matches gives the text.
#include <string>

class CPricoraCalc;

namespace quotation {

// The words of the yes/no values, of the three data qualities and of the two phases.
enum : unsigned {
    kTagYesText = 34083,
    kTagNoText = 34084,
    kTagDataQuality0Text = 35013,
    kTagDataQuality1Text = 34340,
    kTagDataQuality2Text = 35014,
    kTagTuningPhaseText = 35015,
    kTagAfterTuningPhaseText = 35016,
};

// The text of the first tag the field text names; false (text emptied) when it names none.
// Values of the current technology read "--" (texts) or 0 (numbers) while the calculation
// has no current technology.
bool QuotationTagText(const CPricoraCalc& calc, const std::wstring& field, std::wstring& text);

} // namespace quotation
