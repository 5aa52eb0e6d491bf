#pragma once
// The no-support zones of the selected parts' meshes: the marked triangles are added to or
// removed from the zones, or the zones are cleared, each as one undo step; the check box is
// the active machine's option that hands the zones to the outside support program, changed
// as an undo step of its own. Single instance, destroyed on close; marking (mode 7) while
// it is open, selection (mode 11) after.
#include <cstdint>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

namespace CorvanCore {
class Part;
}

// Unmarks every triangle of the parts as one marking operation of the kind; when it ran, the
// code goes to the document's listeners and the views are redrawn. False when it did not run.
bool UnmarkPartsOperation(int32_t kind, int32_t notificationCode, const std::vector<CorvanCore::Part*>& parts);

class CDlgNoSupportZones : public ModelessDialogSingleton<CDlgNoSupportZones, CDialogCorvan>, public MListener {
public:
    static constexpr UINT kTemplate = 1488, kAdd = 6970, kRemove = 6971, kClear = 6972, kHandOver = 6973,
                          kDropContainer = 6974;
    static constexpr int32_t kZonesAction = 1066, kMachineOptionAction = 6;
    static constexpr int kMarkingMode = 7, kSelectMode = 11;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/NoSupportZones";

    CDlgNoSupportZones();
    ~CDlgNoSupportZones() override;

    // Nothing while the dialog shows or when `partsAccepted` is false (the marking tools'
    // check of the parts); else the dialog is made when missing, the warning shown and the
    // window shown.
    static CDlgNoSupportZones* Open(bool partsAccepted = true);
    // While "show_warning_message" is on: the message with its check box; a ticked box turns
    // the preference off.
    static void ShowNoSupportZonesWarning();

    void AddMarkedToZones();
    void RemoveMarkedFromZones();
    void ClearZones();
    void UpdateAddRemoveButtons();
    void UpdateClearButton();
    void ReloadNoBuildZonesFlag();

    void OnNotify(INotification* notification) override;

    int handOver = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnDestroy();
    void PostNcDestroy() override { delete this; }
    void OnHandOverClicked();
    DECLARE_MESSAGE_MAP()

private:
    // The marked triangles of each distinct mesh of the selected parts into (or out of) its
    // zone, as one undo step with the unmarking.
    void EditZones(bool add);
    void StopListening();

    bool m_registered = false;
    MNotifier* m_document = nullptr;
};
