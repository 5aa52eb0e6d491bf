#pragma once
// The jewellery tools' boolean page: two parts picked from two lists (shown red and green
// while picked), one of four combinations, and the part-creation tools' boolean step run on
// them into a new part.
#include <string>
#include <vector>

#include "machines/editions/pages/tools/ModificationPages.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/Material.h"
#include "platform/mfc/AfxControls.h"

namespace CorvanCore {
class Part;
}

namespace Corvan::Editions {

inline constexpr int kBooleanFirstList = 6549, kBooleanSecondList = 6550, kBooleanPicture = 5307;
// In the order of the combinations they choose: union, intersection, first minus second,
// second minus first.
inline constexpr int kBooleanOptions[4] = {1063, 1064, 1066, 1065};

// The two operands with the looks they had before they were coloured. Only parts of the
// active data set are touched: an operand that has left it is simply forgotten.
class BooleanOperands {
public:
    struct Lists {
        std::vector<std::wstring> first, second;
        int firstChoice = -1, secondChoice = -1;
    };
    // The names of the visible parts of the active data set: an operand only in its own list
    // (and chosen there), every other part in both, selected ones deselected first.
    Lists FillLists();
    // `list` 0 or 1; `name` empty for no entry. The former operand gets its looks back and is
    // deselected; the new one is saved, coloured red (first) or green (second) and selected.
    void Choose(int list, const std::wstring& name);
    // Each operand still selected gets its looks back and is deselected; both are forgotten.
    void Restore();
    // With exactly two parts selected: the combination of the first and the second operand
    // into a new part "bool" (made unique), as one undo step, operands restored first. False
    // when it did not run or did not succeed.
    bool Run(int combination);

    CorvanCore::Part* Operand(int list) const { return m_operands[list]; }

private:
    bool InActiveSet(const CorvanCore::Part* part) const;
    CorvanCore::Part* m_operands[2] = {nullptr, nullptr};
    CorvanCore::PartMaterial m_saved[2];
};

class CDlgSubPageBoolean final : public ToolSubPage, public MListener {
public:
    using ToolSubPage::ToolSubPage;
    void Apply() override;
    void Close() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnNotify(INotification* notification) override;

private:
    void Listen(bool on);
    int Combination() const;
    BooleanOperands m_operands;
    CComboBox m_lists[2];
    bool m_listening = false;
    bool m_busy = false;
};

} // namespace Corvan::Editions
