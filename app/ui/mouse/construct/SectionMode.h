#pragma once
// The mode that defines a plane by picking: through three points, perpendicular to a line,
// on a picked face or triangle, or (sub-mode 3) a user coordinate system from three points.
// Listeners hear a taken definition (code 0) and a reset (code 1); a reset detaches them
// all, so a listener attaches again for each definition it starts.
#include <cstdint>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "ui/mouse/picking/MousePick.h"

namespace CorvanCore {
class SectionData;
}

namespace SectionSubMode {
enum : int { ThreePoints = 0, Line = 1, Plane = 2, CoordinateSystem = 3, Triangle = 4 };
}

class MMouseSection : public MMousePick, public MNotifier {
public:
    enum : int32_t { DEFINITION_TAKEN = 0, DEFINITION_RESET = 1 };

    class Notification : public INotification {
    public:
        Notification(CorvanCore::SectionData* sections, int32_t code, MMouseSection* mode)
            : sectionData(sections), code(code), mode(mode)
        {
        }
        CorvanCore::SectionData* sectionData;
        int32_t code;
        MMouseSection* mode;
    };

    explicit MMouseSection(CWnd* owner);
    ~MMouseSection() override;

    void OnActivate(bool active) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnCancel() override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return MouseModeIndex::Section; }
    // Sub-mode 4 picks the parts of the view's data set alone.
    MStlPickRPWrapper* _GetPicker() override;

    // Remembered, so that a reset can detach every listener.
    void AddListener(MListener* listener) override;
    void RemoveListener(MListener* listener) override;
    // Back to step 0, the reset told (while delivery is on) and every listener detached.
    void NotifySectionChanged();
    void ResetState() override { NotifySectionChanged(); }

    int GetStep() const { return m_step; }
    // The resource number of the cursor the mode shows now.
    int GetCursorId() const { return m_cursorId; }
    const MMPoint3d<double>& GetNormal() const { return m_normal; }
    const MMPoint3d<double>& GetOrigin() const { return m_origin; }
    const MMPoint3d<double>& GetFirstPoint() const { return m_first; }
    const MMPoint3d<double>& GetSecondPoint() const { return m_second; }

private:
    // The hover pick of the sub-mode; its result (0 when the sub-mode picks nothing now).
    int32_t PickUnderPointer(UINT flags, POINT point);
    void ShowCursorOfSubMode();
    void SetCursorId(int id);
    void TakePoint(const MMPoint3d<double>& point);
    void Post(int32_t code);

    std::vector<MListener*> m_attached;
    int m_step = 0;
    int m_cursorId;
    MMPoint3d<double> m_first{0, 0, 0};
    MMPoint3d<double> m_second{0, 0, 0};
    MMPoint3d<double> m_normal{0, 0, 0};
    MMPoint3d<double> m_origin{0, 0, 0};
};
