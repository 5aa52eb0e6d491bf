#pragma once
// The Kyvern tray container's own pages. The surface-quality page gives the selected parts
// their surface quality (matte or glossy) and support style and shows the quality in their
// colour.
#include <cstdint>
#include <memory>
#include <vector>

#include "machines/editions/pages/subpages/SubPageDialog.h"
#include "machines/editions/pages/subpages/SubPageTables.h"
#include "platform/mfc/AfxControls.h"

namespace CorvanCore {
class Part;
}

namespace Corvan::Editions {

inline constexpr int kQualitySelectButton = 5817, kQualityPartList = 5895, kQualityMatte = 5875, kQualityGlossy = 5876,
                     kSupportStyle0 = 5877, kSupportStyle1 = 5878, kKyvernStatusText = 5749;
inline constexpr unsigned kSeveralPartsText = 37420, kQualityStatusText = 37363;

// What a radio group shows for the selected parts: the value they share, -1 when they
// differ, `withoutSelection` when none is selected.
int32_t SharedValue(const std::vector<int32_t>& values, int32_t withoutSelection);

class CDlgKyvernSubSurfaceQuality final : public SubPageDialog {
public:
    CDlgKyvernSubSurfaceQuality(unsigned dialogTemplate, CWnd& container) : SubPageDialog(dialogTemplate, container) {}
    void Apply() override;
    void Refresh() override { Reenter(); }

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ChoosePart(int item);

    CListBox m_list;
    // The parts of the list, in its order.
    std::vector<CorvanCore::Part*> m_parts;
};

// The page of a Kyvern entry this library builds, placed over the placeholder; null for the
// others.
std::unique_ptr<ISubPagePreparePlatform> MakeKyvernPage(const SubPageEntry& entry, CWnd& container,
    const RECT& placeholder);

} // namespace Corvan::Editions
