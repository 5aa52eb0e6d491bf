#include "ui/machines/MachineSelection.h"

#include "machines/MSAXMachine.h"
#include "ui/machines/MachineFiles.h"
#include "ui/machines/MachineTexts.h"
#include "model/operations/CorvanException.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CDialog.h"

namespace machines_ui {

void ShowLoadError(const std::exception_ptr& error)
{
    if (!error)
        return;
    std::wstring text;
    try {
        std::rethrow_exception(error);
    } catch (const CorvanException& e) {
        text = e.GetMessage();
    } catch (const std::exception& e) {
        text = CString(e.what()).GetString();
    } catch (...) {
        text = L"?";
    }
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
}

MachineSelection::MachineSelection(IMachineCatalogue& catalogue, const MachineLayer::IMachine* current,
                                   const std::wstring& currentPath, bool offerNoMachine, std::function<void()> wake, MachineLoader::Executor executor)
    : m_catalogue(catalogue), m_wake(std::move(wake)), m_executor(std::move(executor))
{
    if (current) {
        m_material = current->GetMachineDefinition().GetMaterialName();
        m_comments = current->GetMachineDefinition().GetComments();
    }
    m_entries = catalogue.Query(kCatalogueMachineFiles | kCataloguePrinters | (offerNoMachine ? unsigned(kCatalogueNoMachine) : 0u));
    PrinterId connected{};
    const bool hasPrinter = catalogue.ConnectedPrinter(connected);
    const std::wstring prefix = LoadText(kTextPrinterPrefix);
    int match = -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const MachineInformation& entry = *m_entries[i];
        const bool printer = !entry.IsNotPrinter();
        m_lines.push_back(printer ? prefix + entry.DisplayName() : entry.DisplayName());
        if (match >= 0 || entry.IsNoMachine())
            continue;
        if (printer ? (hasPrinter && entry.PrinterIdentifier() == connected)
                    : (!currentPath.empty() && entry.FilePath() == currentPath))
            match = static_cast<int>(i);
    }
    if (!m_entries.empty())
        Select(match >= 0 ? match : 0);
}

MachineSelection::~MachineSelection() { StopLoader(); }

void MachineSelection::StopLoader()
{
    if (m_loader)
        m_loader->CancelAndWait();
    m_loader.reset();
    std::lock_guard lock(m_inboxMutex);
    m_inbox.clear();
}

const MSAXMachine* MachineSelection::CurrentSelectedMachine() const
{
    return m_current ? m_current->Definition() : nullptr;
}

void MachineSelection::Select(int line)
{
    m_selected = (line >= 0 && line < static_cast<int>(m_entries.size())) ? line : -1;
    Evaluate();
}

void MachineSelection::EvaluateNow(MachineInformation* entry)
{
    m_current = entry;
    bool loaded = false;
    try {
        loaded = entry->HasDefinition();
    } catch (...) {
        // A printer's failed load was reported by the record its worker posted.
        if (entry->IsNotPrinter())
            ShowLoadError(std::current_exception());
    }
    if (loaded && entry->Definition()) {
        m_material = entry->Definition()->GetMaterialName();
        m_comments = entry->Definition()->GetComments();
    } else {
        m_material.clear();
        m_comments.clear();
        if (!entry->IsNoMachine())
            m_current = nullptr;
    }
}

void MachineSelection::Evaluate()
{
    bool scheduled = false;
    m_current = nullptr;
    if (m_selected >= 0) {
        MachineInformation* entry = m_entries[m_selected].get();
        if (entry->IsNotPrinter() || entry->IsNoMachine() || (m_loader && m_loader->IsDone(entry))) {
            EvaluateNow(entry);
        } else {
            if (!m_loader) {
                m_loader = std::make_unique<MachineLoader>(
                    [](const void* e) { static_cast<MachineInformation*>(const_cast<void*>(e))->HasDefinition(); },
                    [this](std::unique_ptr<LoaderRecord> record) {
                        {
                            std::lock_guard lock(m_inboxMutex);
                            m_inbox.push_back(std::move(record));
                        }
                        if (m_wake)
                            m_wake();
                    },
                    m_executor);
            }
            m_loader->Schedule(entry);
            scheduled = true;
            m_material.clear();
            m_comments.clear();
        }
    }
    UpdateProgress();
    m_okEnabled = !scheduled && m_current != nullptr;
}

void MachineSelection::UpdateProgress()
{
    const int pending = m_loader ? m_loader->PendingCount() : 0;
    m_progressVisible = pending != 0;
    m_progressText.clear();
    if (pending != 0) {
        CString text;
        text.Format(LoadText(kTextPendingLoads).c_str(), pending);
        m_progressText = text.GetString();
    }
}

void MachineSelection::HandleLoaded()
{
    for (;;) {
        std::unique_ptr<LoaderRecord> record;
        {
            std::lock_guard lock(m_inboxMutex);
            if (m_inbox.empty())
                return;
            record = std::move(m_inbox.front());
            m_inbox.pop_front();
        }
        const bool isCurrent =
            m_selected >= 0 && record->entry == static_cast<const void*>(m_entries[m_selected].get());
        if (isCurrent) {
            Evaluate();
            ShowLoadError(record->error);
        } else {
            UpdateProgress();
        }
    }
}

bool MachineSelection::Ok(IKyvernManager* kyvern)
{
    Evaluate();
    const MSAXMachine* definition = CurrentSelectedMachine();
    if (definition && kyvern && IsKyvernMachine(*definition)) {
        if (!kyvern->IsConnected() && !kyvern->Connect(*definition)) {
            m_current = nullptr;
            m_okEnabled = false;
            AfxMessageBox(kyvern->ErrorText().c_str(), MB_OK | MB_ICONERROR);
            return false;
        }
        kyvern->ApplySettings(*definition);
    }
    StopLoader();
    return m_current != nullptr;
}

void MachineSelection::Cancel() { StopLoader(); }

} // namespace machines_ui
