#pragma once
// The results of a trapped-volume detection: one modeless window lists the pockets, shows,
// hides, zooms to and deletes them, isolates the parts that hold the chosen ones and makes
// the view see-through. Its controller keeps the pockets in step with the model (pockets of
// changed or deleted parts go) and takes every pocket out again when the window closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "common/MUserUnit.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace TrappedVolumesDetection {

class TrappedVolumeItem;

class ResultsController : public MListener {
public:
    // Listens to the database and the document, keeps the view's see-through state for
    // later and watches the active data set.
    ResultsController();
    // Shows the parts of every pocket, takes every pocket out of every data set and gives
    // the view its see-through state back (the mode only when the user left it alone).
    ~ResultsController() override;

    // The window's connections; each is called without arguments.
    std::function<void()> resultsChanged, resultsCleared, transparencyModeChanged;

    void OnNotify(INotification* notification) override;
    void IsolateItems(const std::vector<TrappedVolumeItem*>& items);
    void ShowAllItems();
    void HighlightItems(const std::vector<TrappedVolumeItem*>& items);
    CorvanCore::DataSet* GetWatchedDataSet() const { return m_watched; }
    const std::set<CorvanCore::Part*>& GetIsolatedParts() const { return m_isolated; }
    void EmitResultsChanged();

private:
    struct UnitsListener : IUserUnitDependent {
        ResultsController* owner = nullptr;
        void OnUserUnitChanged() override;
    };
    bool RemoveIf(const std::function<bool(CorvanCore::Part*)>& predicate, bool everySet);
    void ClearResults();
    bool RemoveItemsOfSelectedParts();

    void ShowPartsHiddenByIsolation();
    // Every pocket of every data set goes, its part shown first.
    void ShowPartsAndRemoveEveryItem();

    std::set<CorvanCore::Part*> m_isolated;
    // Parts the isolation hid, by undo reference (a part may go meanwhile): closing shows
    // them again, pockets or not.
    std::set<uint32_t> m_hiddenByIsolation;
    CorvanCore::DataSet* m_watched = nullptr;
    UnitsListener m_units;
    bool m_savedMode = false, m_userChangedMode = false;
    float m_savedLevel = 0;
};

} // namespace TrappedVolumesDetection

class CDlgTrappedVolumesResults : public ModelessDialogSingleton<CDlgTrappedVolumesResults, CDialogCorvan> {
public:
    static constexpr UINT kTemplate = 1607;
    static constexpr UINT kList = 6721, kNoAction = 6722, kIsolate = 6723, kCount = 6724, kAutozoom = 6798,
                          kSlider = 7103, kFoldOut = 7125, kListFoldOut = 6725, kPictures = 1445, kCountFormat = 1607;
    enum Column : int { kShown = 0, kNumber, kPartName, kZoom, kDelete, kCells, kLayers, kVolume, kDirection };

    explicit CDlgTrappedVolumesResults(std::unique_ptr<TrappedVolumesDetection::ResultsController> controller);
    ~CDlgTrappedVolumesResults() override;

    // The command's opening after OK: a controller, the window over the main window, then
    // the detection over the selected parts of the active data set, which fills the list.
    // Nothing when a results window exists.
    static void Open(CWnd* parent);

    TrappedVolumesDetection::ResultsController& GetController() { return *m_controller; }
    MCtrlReport& GetList() { return m_list; }
    void Refill();

    bool isolate = true, autozoom = false;
    float transparency = 0.75f;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void LoadSettings() override;
    void SaveSettings() override;
    void PostNcDestroy() override;
    void OnDestroy();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnIsolate();
    void OnAutozoom();
    void OnNoAction() {}
    void OnItemChanging(NMHDR* header, LRESULT* result);
    void OnItemChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<TrappedVolumesDetection::TrappedVolumeItem*> ItemsOfRows(const std::vector<int>& rows);
    std::vector<int> SelectedRows();
    void RefreshShownChecks();
    // The count line below the list, from the rows it holds.
    void ShowCount();
    void ApplyTransparency();

    std::unique_ptr<TrappedVolumesDetection::ResultsController> m_controller;
    MCtrlReport m_list;
    CImageList m_rowPictures, m_headerPictures;
    CSliderCtrl m_slider;
    bool m_zoomPending = false, m_deletePending = false;
};
