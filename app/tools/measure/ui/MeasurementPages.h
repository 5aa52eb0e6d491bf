#pragma once
// The measurement pages' window side: the measure information shown on a page, the base of
// the pages with X, Y and Z components (three menu buttons, the third holding which
// components count), and what the buttons every measurement page shares do.
#include <cstdint>
#include <functional>
#include <string>

#include "guicontrols/buttons/MButtonMenu.h"
#include "model/scene/items/MeasureInfo.h"
#include "ui/controlkit/docking/GroupedDockPage.h"

namespace CorvanCore {
class DataSet;
}

namespace Measure {

// The record becomes the page's own copy and its text is shown in the information control.
void ShowMeasureInfo(const CorvanCore::MeasureInfo& info, CMeasurementGroupedDockPropertyPage& page);
// The record the page showed last (an empty one before any).
const CorvanCore::MeasureInfo& GetShownMeasureInfo(const CMeasurementGroupedDockPropertyPage& page);

// What the common buttons reach: the document's deletion of all measurements, the mouse
// modes and the main window, the preferences dialog. Replaceable for tests.
struct MeasurementPageServices {
    // The document's deletion of the items the filter names (it asks first): 2 deleted, 0
    // declined, 1 none existed.
    std::function<int(int32_t filter)> deleteAllMeasurements;
    // The index of the mouse mode running now (-1 without a mouse manager).
    std::function<int()> activeMouseMode;
    // A command to the main window.
    std::function<void(UINT)> sendMainCommand;
    // The preferences dialog on the page of that name.
    std::function<void(const std::wstring&)> showPreferences;
};
MeasurementPageServices& GetMeasurementPageServices();
// The program's services, and the pages' hooks over them; also what the Delete key and the
// view's delete reach: the deletion of the selected measurements below.
void InstallMeasurementPageServices();

inline constexpr UINT kDeleteSelectedQuestion = 40871;
// Whether the set shows a selected measurement that may be deleted (part name tags may not).
bool CanDeleteSelectedMeasurements(const CorvanCore::DataSet& set);
// The selected measurements of the set (name tags stay) once the user agreed, unless asked
// never to be asked again; one undo step, and the current measurement page then shows no
// record. False when nothing went: none selected, measurements hidden, or declined.
bool DeleteSelectedMeasurements(CorvanCore::DataSet& set);

class CMeasurementXYZGroupedDockPropertyPage : public CMeasurementGroupedDockPropertyPage {
public:
    static constexpr UINT kTemplate = 141;
    static constexpr UINT kFirstMenu = 6413, kSecondMenu = 4947, kComponentsMenu = 5517;
    static constexpr UINT kLinkPicture = 1160;

    // A menu item: its data, caption in the language library and image in the strip.
    struct MenuItem {
        int32_t data;
        UINT caption;
        int image;
    };

    explicit CMeasurementXYZGroupedDockPropertyPage(const std::wstring& name);

    BOOL OnInitDialog() override;
    // The components bit set of the third menu: X 1, Y 2, Z 4.
    virtual void SetXYZState(int32_t state);
    int32_t GetXYZState() const;
    bool IsXChecked() const { return (GetXYZState() & 1) != 0; }
    bool IsYChecked() const { return (GetXYZState() & 2) != 0; }
    bool IsZChecked() const { return (GetXYZState() & 4) != 0; }

    MButtonMenu& FirstMenu() { return m_first; }
    MButtonMenu& SecondMenu() { return m_second; }
    MButtonMenu& ComponentsMenu() { return m_components; }

    // The chosen items of the first and second menus (1 before the menus are filled).
    int32_t GetFirstItem() const;
    int32_t GetSecondItem() const;
    // The feature kind bits of the choices and the built-second option (0: picked) the
    // page's mode takes.
    virtual int32_t GetFirstKind() const = 0;
    virtual int32_t GetSecondKind() const { return 0; }
    virtual int32_t GetSecondOption() const { return 0; }

    // Starts (or restarts) the mode the choices make.
    virtual void StartMode() = 0;
    // A first or second menu item chosen as if by the user: the other menus follow and the
    // mode restarts or takes the choice.
    virtual void ChooseFirst(int32_t item) = 0;
    virtual void ChooseSecond(int32_t item) = 0;
    // The current item of a menu (`fallback` while it has none).
    static int32_t CurrentItem(const MButtonMenu& menu, int32_t fallback);

    BOOL OnSetActive() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The first or second button pressed without a choice.
    virtual void OnFirstPressed() { StartMode(); }
    virtual void OnSecondPressed() { StartMode(); }

    // An item by its caption in the language library, under `parent` when that is set.
    static void AddItem(MButtonMenu& menu, const MenuItem& item, int parent = -1);
    // The header item, then under it the X, Y, Z axes and the planes with normal Z, Y, X of
    // the active coordinate system as the items from `firstItem` on.
    static void AddSystemItems(MButtonMenu& menu, int32_t header, int32_t firstItem);
    // The menus' image strip and the components menu's items.
    void PrepareMenus();

private:
    MButtonMenu m_first, m_second, m_components;
    CStatic m_link;
    int32_t m_state = 7;
};

} // namespace Measure
