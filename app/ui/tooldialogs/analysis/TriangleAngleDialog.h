#pragma once
// The angle by which the view colours the parts' triangles: a small modeless dialog that
// keeps the setting the renderer reads current (in radians) while it is open, between 0 and
// 90 degrees, starting from the active machine's angle.
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

class CDlgVisualiseTriangleAngle : public ModelessDialogSingleton<CDlgVisualiseTriangleAngle, CDialogCorvan>,
                                   public MListener {
public:
    static constexpr UINT kTemplate = 1638;
    static constexpr UINT kAngle = 7114, kSpin = 7115, kMachineInfo = 7117, kHelp = 7124, kFoldOut = 7111,
                          kMachineFormat = 1637;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/VIsualiseTriangleAngle";

    CDlgVisualiseTriangleAngle();
    ~CDlgVisualiseTriangleAngle() override;

    // Nothing while the window shows or the active data set has no machine; else made on
    // first use, owned by the main window, and shown.
    static CDlgVisualiseTriangleAngle* Open();

    float GetAngle() const { return m_angle; }
    void OnNotify(INotification* notification) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override;
    void OnDestroy();
    void OnAngleChanged();
    void OnSpin(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // With `takeOver` the machine's angle becomes the dialog's; the machine's text either way.
    void RefreshMachine(bool takeOver);
    void StoreAngle();
    void ShowAngle();

    float m_angle = 0; // degrees
    bool m_showing = false;
};

namespace CorvanCore {
class ViewPoint;
}
template <class T>
struct MMPoint3d;

// Turns the view straight onto the triangles the section mode picks, one after the other,
// while that mode's triangle pick lasts.
class CTrianglesPerpendicular : public MListener {
public:
    static CTrianglesPerpendicular& Instance();
    // The view's command switched the section mode to its triangle pick: listen to it.
    static void Start();
    void OnNotify(INotification* notification) override;
};

// Turns the camera so that it looks along the triangle's normal (taken on the side the view
// already looks from) and shifts its window so that the triangle's centre stays where it is
// on the screen. False, and nothing changed, for a triangle without a normal.
bool AlignViewToTrianglePlane(const MMPoint3d<double> triangle[3], CorvanCore::ViewPoint& viewPoint);

// The view's hook of the perpendicular-triangle command; called once at start-up.
void RegisterTriangleAngleTools();
