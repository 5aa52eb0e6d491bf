#pragma once
// The draft page's marking mode: a click on a wall of a cavity part marks by the draft type
// the page chose (one triangle, its flat region, a smooth flood or a flood), and the status
// bar counts the marks.
#include <vector>

#include "model/scene/core/IMouseManager.h"
#include "ui/mouse/marking/MarkBase.h"

class MToolingDraft;

class MMouseMarkDraft : public MMouseMarkBase {
public:
    static constexpr int kModeIndex = CorvanCore::MouseModes::DraftMarking;
    // The cursor of no draft type, and those of types 1 to 4.
    static constexpr int kDefaultCursor = 194;
    static constexpr int kTypeCursors[4] = {194, 192, 230, 196};
    // Tells the owner view the draft type (0 when the mode ends).
    static constexpr UINT kDraftTypeMessage = WM_USER + 410;

    explicit MMouseMarkDraft(CWnd* owner);
    int GetModeIndex() const override { return kModeIndex; }

    void UpdateCursor(UINT flags, const POINT* point) override;
    void OnActivate(bool active) override;
    void OnLButtonUp(UINT flags, POINT point) override;

    // The cavity parts, selected or not, are the ones a click may mark.
    bool DataSetHasMachine() override { return true; }
    bool IsPartMarkable(CorvanCore::Part* part) override;
    int CollectMarkableParts(std::vector<CorvanCore::Part*>& parts) override;

private:
    static MToolingDraft* Draft();
    HCURSOR m_cursors[4] = {};
};

// The tooling design's mouse modes into the mode factory (or out of it).
void RegisterToolingDesignModes(bool install = true);
