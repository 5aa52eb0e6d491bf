#pragma once
// The jewellery edition's refine window: the part list and the two marking buttons above
// the treatment's page, always the second treatment (smoothing); each run and each hiding
// clears the marks, and hiding takes the simplified front end back to where it came from.
#include "tools/advanced/parttools/RefineAndSmooth.h"
#include "tools/modification/marking/MarkingHost.h"

class CDlgRefineAndSmoothJewel : public CDlgSelectionAndMarkingHost<CDlgRefineAndSmoothParts> {
public:
    static constexpr UINT kTemplate = 1374;
    explicit CDlgRefineAndSmoothJewel(CWnd* parent = nullptr) : CDlgSelectionAndMarkingHost(kTemplate, parent) {}
};
