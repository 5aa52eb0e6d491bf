#pragma once
// What the main frame passes on to the windows and tool pages of other subsystems: a changed
// user unit, the section plane, the bottom-plane parameters, the support-surface list and two
// of its private messages.
// A window or page takes a relay by deriving from its interface; the frame asks each window
// it knows (and the tool-sheet manager each page) whether it does, so none of them is named
// here and none has to exist.
#include <array>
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

// The bottom plane as the plane-marking mode, the plane rotation and the view exchange it.
struct BottomPlaneParameters {
    int32_t mode = 0;
    int32_t axis = 0;
    std::wstring name;
    std::array<uint8_t, 32> plane{};
    double values[4] = {0, 0, 0, 0};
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

// Who keeps the bottom-plane parameters: the bottom-plane dialog (which refreshes its
// controls when it stores them) or an edition front end's own store.
class IBottomPlaneStore {
public:
    virtual ~IBottomPlaneStore() = default;
    virtual void ReadBottomPlane(BottomPlaneParameters& parameters) const = 0;
    virtual void StoreBottomPlane(const BottomPlaneParameters& parameters) = 0;
};
