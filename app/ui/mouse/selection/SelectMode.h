#pragma once
// The selection mode (index 11), the view's default: a click selects the item under the
// pointer, a band every item whose box centre lies inside it; without Shift or Ctrl the new
// selection replaces the old one. Measurements and annotations are handled in place by an
// inner measurement mode the measurement tools provide; a right click shows the selection's
// context menu. Every change the user makes this way is logged once.
#include <functional>
#include <memory>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/core/Notifications.h"
#include "ui/mouse/MouseMode.h"

namespace CorvanCore {
class DataSet;
class ISelectable;
}

// What the selection mode asks of the measurement tools' mode for the measurements and
// annotations of its view (none installed: nothing is ever grabbed).
class ISelectionMeasurements {
public:
    virtual ~ISelectionMeasurements() = default;
    // Whether the press grabbed a measurement or an annotation (Shift counted as held or not).
    virtual bool Press(bool shift, POINT point, const MMTransformMatrix& view) = 0;
    // Whether the move drags a measurement; the dragged annotations follow the pointer.
    virtual bool DragTo(POINT point, const MMTransformMatrix& view) = 0;
    virtual void Release(POINT point) = 0;
    // The measurements under the point are opened as their kinds want.
    virtual void DoubleClick(CorvanCore::DataSet* set, POINT point, const MMTransformMatrix& view) = 0;
    virtual void DeselectAll(CorvanCore::DataSet* set) = 0;
    // One setting taken again from the measurement preferences, the state cleared.
    virtual void Reset() = 0;
    virtual void Draw(CorvanCore::IRenderingContext* context) = 0;
};

// Made for each selection mode with its owner; empty: no inner measurement mode.
using SelectionMeasurementsMaker = std::function<std::unique_ptr<ISelectionMeasurements>(CWnd* owner)>;
SelectionMeasurementsMaker& SelectionMeasurementsFactory();

class MMouseSelect : public MMOUSE, public MNotifier {
public:
    static constexpr int kCursor = 189;
    // What the log says of every selection change made with the mouse.
    static constexpr const wchar_t* kLogText = L"Selected Part via Mouse Click";
    // Centres closer than this (squared pixels) to a click are candidates.
    static constexpr double kClickRadiusSquared = 100.0;

    // Sent to the mode's listeners; code 1: Escape.
    class Notification : public INotification {
    public:
        explicit Notification(int code) : code(code) {}
        int code;
    };

    explicit MMouseSelect(CWnd* owner);
    ~MMouseSelect() override;

    int GetModeIndex() const override { return MouseModeIndex::Select; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnCancel() override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    // True when the selection changed.
    bool SelectInRect(const RECT& band);
    // Before the manager returns to this mode.
    void ResetSelectionState();
    void ResetState() override { ResetSelectionState(); }

    const RECT& GetBand() const { return m_band; }
    // A band smaller than `pixels` both ways shrinks to its anchor: the release is a click.
    void DropSmallBand(int pixels);
    // The coming release is ignored: the press no longer counts.
    void DropPress() { m_pressed = false; }
    // The process-wide record of the last replacing selection (tests start afresh).
    static void ForgetLastSelection();

private:
    CorvanCore::DataSet* DataSet() const;
    MMTransformMatrix ViewTransformation() const;
    void CollectHits(const RECT& band, bool click, std::vector<CorvanCore::ISelectable*>& hits);

    RECT m_annotationDragRect{-1, 0, 0, 0};
    RECT m_band{0, 0, 0, 0};
    POINT m_anchor{0, 0};
    bool m_isClick = false;
    bool m_replaceSelection = true;
    std::unique_ptr<ISelectionMeasurements> m_measurements;
    bool m_shiftGrabsMeasurement = true;
    bool m_pressed = false;
};
