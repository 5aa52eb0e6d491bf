#pragma once
// A catalogue of entries whose loads the tests control.
#include <atomic>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "machines/MSAXMachine.h"
#include "ui/machines/MachineCatalogue.h"
#include "model/operations/CorvanException.h"

namespace machines_ui_test {

using machines_ui::MachineEntries;
using machines_ui::MachineInformation;
using machines_ui::PrinterId;

// A catalogue entry whose load the test controls: it succeeds, yields nothing or throws.
class FakeEntry : public MachineInformation {
public:
    enum Kind { File, Printer, None };
    enum Load { Loads, Empty, ThrowsCorvan, ThrowsOther };
    FakeEntry(Kind kind, std::wstring name, Load load = Loads, uint8_t id = 0) : m_kind(kind), m_name(std::move(name)), m_loadKind(load)
    {
        m_id.fill(0);
        m_id[0] = id;
    }
    bool IsNoMachine() const override { return m_kind == None; }
    bool IsActive() const override { return false; }
    bool IsNotPrinter() const override { return m_kind != Printer; }
    bool HasDefinition() override
    {
        if (m_loaded)
            return true;
        ++loads;
        if (m_loadKind == ThrowsCorvan)
            throw CorvanException(L"printer offline");
        if (m_loadKind == ThrowsOther)
            throw std::runtime_error("bad reply");
        if (m_loadKind == Empty || m_kind == None)
            return false;
        m_definition.SetName(m_name);
        m_definition.SetComments(L"about " + m_name);
        m_loaded = true;
        return true;
    }
    MSAXMachine* Definition() override { return m_loaded ? &m_definition : nullptr; }
    std::wstring DisplayName() const override { return m_name; }
    std::wstring FilePath() const override
    {
        return m_kind != File ? L"" : !m_path.empty() ? m_path : L"/m/" + m_name + L".mdf";
    }
    void SetFilePath(std::wstring path) { m_path = std::move(path); }
    PrinterId PrinterIdentifier() const override { return m_id; }
    std::atomic<int> loads{0};

private:
    Kind m_kind;
    std::wstring m_name;
    Load m_loadKind;
    std::wstring m_path;
    PrinterId m_id;
    MSAXMachine m_definition;
    bool m_loaded = false;
};

class FakeCatalogue : public machines_ui::IMachineCatalogue {
public:
    std::vector<std::tuple<FakeEntry::Kind, std::wstring, FakeEntry::Load, uint8_t>> specs;
    std::vector<FakeEntry*> made;
    // Files of entries by display name, where a test reads them.
    std::map<std::wstring, std::wstring> paths;
    unsigned asked = 0;
    bool connected = false;
    PrinterId connectedId{};

    MachineEntries Query(unsigned what) override
    {
        asked = what;
        MachineEntries entries;
        for (const auto& [kind, name, load, id] : specs) {
            auto entry = std::make_unique<FakeEntry>(kind, name, load, id);
            if (const auto path = paths.find(name); path != paths.end())
                entry->SetFilePath(path->second);
            made.push_back(entry.get());
            entries.push_back(std::move(entry));
        }
        return entries;
    }
    bool ConnectedPrinter(PrinterId& id) override
    {
        id = connectedId;
        return connected;
    }
};

} // namespace machines_ui_test
