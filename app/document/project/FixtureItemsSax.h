#pragma once
// The fixture module's items and data in project files: "BasePlate", "Fixture" and "Beam" among a
// data set's objects, each written and read by the item itself (a new item joins the data
// set before it reads its content), and the data-set property "Holdrex.FixtureData".
#include "xmlpersist/SAXPersist.h"

// Fills the module slots of the project files and the part operations' fixture services.
void InstallFixtureItemFiles();

// Writes an item's content through the item's own record; the item stays its owner's.
class FixtureItemWriter : public ISAXPersist {
public:
    explicit FixtureItemWriter(const ISAXPersist& item) : m_item(item) {}
    bool Write(MSAXWriter& writer) const override { return m_item.Write(writer); }

private:
    const ISAXPersist& m_item;
};
