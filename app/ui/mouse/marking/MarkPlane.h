#pragma once
// The mode that turns a click on a triangle into a planar region: marked through the
// plane-marking operation, or grown afresh for the bottom-plane dialog, which then gets the
// clicked triangle's plane.
#include <string>
#include <vector>

#include "ui/guiframework/FrameRelays.h"
#include "ui/mouse/marking/MarkBase.h"

class MStlBase;
struct MStlCompactTriangle;

namespace MarkPlaneSubMode {
enum : int { Mark = 7, BottomPlane = 8 };
}

// What the mode and the bottom-plane dialog exchange.
struct BottomPlaneRecord {
    float angleTolerance = 0.1f;       // radians
    float distanceTolerance = 1000.0f; // internal units
    std::wstring text;
    double plane[4] = {0, 0, 0, 0}; // a x + b y + c z = d, world coordinates
    int choices[3] = {0, 1, 1};
    CorvanCore::Part* part = nullptr;
};

// The bottom-plane dialog's side; it registers itself while it is open.
class IBottomPlaneDialog {
public:
    virtual ~IBottomPlaneDialog() = default;
    // A plane is about to be indicated: the dialog arms itself and stores its tolerances
    // into the preferences.
    virtual void PrepareIndication(BottomPlaneRecord& record) = 0;
    virtual void ReceivePlane(const BottomPlaneRecord& record) = 0;
};

// The main window's load and store of the bottom-plane tool's settings: true when an
// edition front end keeps its own copy and took or gave them (the preference chapters are
// then left alone); false when the tool uses its preference chapters.
bool ReadBottomPlaneCopy(BottomPlaneParameters& settings);
bool StoreBottomPlaneCopy(const BottomPlaneParameters& settings);

class MMouseMarkPlane : public MMouseMarkBase {
public:
    explicit MMouseMarkPlane(CWnd* owner);
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnActivate(bool active) override;
    int GetModeIndex() const override { return 5; }

    // The dialog that starts a picking claims the picks; one that stops taking them
    // withdraws only itself, so that a dialog that claimed them since keeps them.
    static void SetBottomPlaneDialog(IBottomPlaneDialog* dialog);
    static void WithdrawBottomPlaneDialog(const IBottomPlaneDialog* dialog);
    static IBottomPlaneDialog* GetBottomPlaneDialog();
    // The bottom-plane tolerances (the front end's copy when one keeps it, else the
    // preferences): radians, internal units.
    static void ReadBottomPlaneTolerances(float& angle, float& distance);

private:
    // The bottom plane indicated on a part held in compact storage.
    void IndicateCompactPlane(CorvanCore::Part& part, MStlBase& mesh, const MStlCompactTriangle& hit,
                              BottomPlaneRecord& record, const std::vector<CorvanCore::Part*>& parts);
};
