#pragma once
// The machine selection of a platform, as the dialog's window shows it: the catalogue's
// entries as lines, the current entry with its texts, the printers' definitions loaded in
// the background, OK enabled only for a loaded entry.
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/machines/MachineCatalogue.h"
#include "ui/machines/MachineLoader.h"

namespace MachineLayer {
class IMachine;
}

namespace machines_ui {

class MachineSelection {
public:
    // `wake` is called from a worker after it queued a record: the window posts itself
    // the loaded message, whose handler calls HandleLoaded. May be empty in tests.
    // `current` is the platform's machine (may be null), `currentPath` its machine file.
    MachineSelection(IMachineCatalogue& catalogue, const MachineLayer::IMachine* current,
                     const std::wstring& currentPath, bool offerNoMachine, std::function<void()> wake,
                     MachineLoader::Executor executor = {});
    // Cancels the loads, waits for them, and frees every record still queued.
    ~MachineSelection();

    const std::vector<std::wstring>& Lines() const { return m_lines; }
    int SelectedLine() const { return m_selected; }
    // Selects a line and evaluates it.
    void Select(int line);
    // The current entry (null when none): a loaded entry or the no-machine entry.
    MachineInformation* Current() const { return m_current; }
    // The current entry's definition when it is loaded, else null.
    const MSAXMachine* CurrentSelectedMachine() const;

    const std::wstring& MaterialText() const { return m_material; }
    const std::wstring& CommentsText() const { return m_comments; }
    bool OkEnabled() const { return m_okEnabled; }
    bool ProgressVisible() const { return m_progressVisible; }
    const std::wstring& ProgressText() const { return m_progressText; }

    // Handles every queued record: the current entry's is evaluated again and its error
    // shown; the others only update the progress text.
    void HandleLoaded();
    // OK: false when the dialog must stay open. The manager may be null.
    bool Ok(IKyvernManager* kyvern);
    void Cancel();

private:
    void Evaluate();
    void EvaluateNow(MachineInformation* entry);
    void UpdateProgress();
    void StopLoader();

    IMachineCatalogue& m_catalogue;
    MachineEntries m_entries;
    std::vector<std::wstring> m_lines;
    int m_selected = -1;
    MachineInformation* m_current = nullptr;
    std::wstring m_material, m_comments, m_progressText;
    bool m_okEnabled = false;
    bool m_progressVisible = false;
    std::function<void()> m_wake;
    MachineLoader::Executor m_executor;
    std::mutex m_inboxMutex;
    std::deque<std::unique_ptr<LoaderRecord>> m_inbox;
    std::unique_ptr<MachineLoader> m_loader;
};

// Shows the error of a load: a CorvanException's message, or any other exception's.
void ShowLoadError(const std::exception_ptr& error);

} // namespace machines_ui
