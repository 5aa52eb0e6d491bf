#pragma once
// The tools container's polyline-cut page: a polyline drawn in the view with the cut tool's
// drawing mode, optional rounding of its corners and a clearance between the pieces, and the
// cut tool's run along it (one undo step) on Apply.
#include <cstdint>

#include "machines/editions/pages/tools/ModificationPages.h"
#include "model/scene/core/Notifications.h"
#include "ui/mouse/construct/CutData.h"

namespace Corvan::Editions {

inline constexpr int kPolylineRoundingCheck = 5600, kPolylineRoundingEdit = 5601, kPolylineClearanceCheck = 5602,
                     kPolylineClearanceEdit = 5603, kPolylineDrawButton = 5604, kPolylineUnitLabels[2] = {5605, 5606};

// The page's choices, lengths in the user unit.
struct PolylineCutChoices {
    bool roundingOn = false;
    double rounding = 0;
    bool clearanceOn = false;
    double clearance = 0;
};

// A length in mesh units (`unitsPerUnit` to one unit of `value`), rounded; negative lengths
// count as 0, lengths beyond the coordinates saturate.
int32_t CutMeshLength(double value, double unitsPerUnit);

// The cut pages own the cut data they lend to the cut tool's drawing mode; leaving or closing
// takes it back from the mode. A polyline drawn over parts that were then loaded, replaced,
// cut or deselected no longer fits them: those notices drop it.
class CutSubPage : public ToolSubPage, public MListener {
public:
    using ToolSubPage::ToolSubPage;
    void Close() override;

protected:
    BOOL OnInitDialog() override;
    void OnNotify(INotification* notification) override;
    void ReleaseCutData();
    MCutData m_data;

private:
    void Listen(bool on);
    bool m_listening = false;
};

// Whether a notice leaves a drawn cut polyline over parts it no longer fits: a document
// notice of kind 1 (parts loaded), 2 or 33 (the data sets replaced, parts cut), or the end of
// a step that changed the selection. The page then drops the points and keeps its choices.
bool MakesCutPolylineStale(INotification* notification);

// The choices into the cut data of a polyline cut (`unitsPerUserUnit` mesh units to one user
// unit, rounded; negative lengths count as 0).
void ApplyPolylineCutChoices(MCutData& data, const PolylineCutChoices& choices, double unitsPerUserUnit);

class CDlgSubPagePolylineCut final : public CutSubPage {
public:
    using CutSubPage::CutSubPage;
    void Apply() override;

protected:
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    PolylineCutChoices ReadChoices() const;
    void UpdateCutData();
    void EnableEdits();
};

} // namespace Corvan::Editions
