#pragma once
// What the main frame passes on to the windows and tool pages of other subsystems: a changed
// user unit, the section plane, the bottom-plane parameters, the support-surface list and two
// of its private messages.
// A window or page takes a relay by deriving from its interface; the frame asks each window
// it knows (and the tool-sheet manager each page) whether it does, so none of them is named
// here and none has to exist.
#include <cstdint>
#include <string>

// Reads the current unit again and shows its lengths in it.
class IUnitsListener {
public:
    virtual ~IUnitsListener() = default;
    virtual void OnUnitsChanged() = 0;
};

// A tool window that keeps a copy of settings others change (the fill-hole options of the
// current fix profile): it reads them again.
class ISettingsReader {
public:
    virtual ~ISettingsReader() = default;
    virtual void ReadSettings() = 0;
};

// The section page and the multi-section page.
class ISectionPlaneListener {
public:
    virtual ~ISectionPlaneListener() = default;
    virtual void OnSectionPlaneChanged(double a, double b, double c) = 0;
    virtual void OnSectionUpdateRequest() = 0;
};

// The support-surface list page.
class ISupportSurfaceListPage {
public:
    virtual ~ISupportSurfaceListPage() = default;
    virtual void ReReadCurrentSupport() = 0;
    virtual void SetCurrentItem(int32_t item) = 0;
};

// The bottom-plane tool's settings: the face that ends at the bottom, how the turned parts
// are placed in height, and the picking's tolerances with the name of the unit the surface
// tolerance is in.
struct BottomPlaneParameters {
    int32_t planeChoice = 1; // 1: the picked face ends at the bottom, facing down
    int32_t positioning = 1; // 0 none, 1 keep the bottom's height, 2 translate, 3 machine height
    std::wstring unitName;
    double surfaceTolerance = 10.0; // in the named unit
    double angleDeviation = 10.0;   // degrees
};

// The cut-and-punch window: its controls' enabled states follow the view (message 1267).
class IControlStatesRefresh {
public:
    virtual ~IControlStatesRefresh() = default;
    virtual void RefreshControlStates() = 0;
};

// The horizontal parting-planes dialog: the editing it started in the view has ended
// (message 1438).
class IControlEditing {
public:
    virtual ~IControlEditing() = default;
    virtual void ClearEditingFlag() = 0;
};

// A keeper of the bottom-plane tool's settings other than the tool's preference chapters:
// an edition front end's own copy while it runs the tool.
class IBottomPlaneStore {
public:
    virtual ~IBottomPlaneStore() = default;
    // Leaves what it does not keep (or everything, before the first store) as given.
    virtual void ReadBottomPlane(BottomPlaneParameters& parameters) const = 0;
    virtual void StoreBottomPlane(const BottomPlaneParameters& parameters) = 0;
};

// The main window's load and store of the bottom-plane tool's settings: false when nobody
// keeps a copy, and the tool reads and writes its preference chapters itself.
class IBottomPlaneSettingsHost {
public:
    virtual ~IBottomPlaneSettingsHost() = default;
    virtual bool ReadBottomPlane(BottomPlaneParameters& parameters) const = 0;
    virtual bool StoreBottomPlane(const BottomPlaneParameters& parameters) = 0;
};
