#pragma once
// The automation object that user-interface test drivers create as
// "Corvan.AutoTestInterface": where a model point is shown in the view, and the main window
// shown or hidden. While an object lives the program stays running.
#include "platform/com/Dispatch.h"
#include "platform/com/OleFactory.h"
#include "platform/mfc/CCmdTarget.h"

extern const CLSID CLSID_AutoTestInterface;

class AutoTestInterface : public CCmdTarget, public hvn::com::DispatchObject<AutoTestInterface> {
    DECLARE_DYNCREATE(AutoTestInterface)

public:
    enum : DISPID { DispidGet2dCoordinates = 1, DispidVisible = 30 };

    AutoTestInterface();
    ~AutoTestInterface() override;

    // Dispatch: "Get2dCoordinates" (x, y, z as VT_R8) -> VT_ARRAY | VT_VARIANT of two VT_I4,
    // or VT_EMPTY without an active data set; "Visible" (VT_BOOL, get and put).
    static const hvn::com::DispatchTable<AutoTestInterface>& Table();
    static const IID& DispatchInterfaceId() { return CLSID_AutoTestInterface; }

    // One program serves every client; start-up registers it with the others.
    static COleObjectFactory AutoTestInterfaceFactory;

    HRESULT Get2dCoordinates(double x, double y, double z, VARIANT* result);
    // The flag last set here, not the window's state.
    VARIANT_BOOL GetVisible() const { return m_visible ? VARIANT_TRUE : VARIANT_FALSE; }
    void SetVisible(VARIANT_BOOL visible);

private:
    bool m_visible = false;
};

// Start-up's way to every automation factory of the program: RegisterAll, and with it the
// registry entries written or removed. Reaching them through this file keeps the static
// factories linked into the program.
BOOL RegisterAutomationFactories();
BOOL UpdateAutomationRegistry(BOOL registering);
