#pragma once
// A block of the machine definition that is its own record and its own XML handler: the
// holder pushes it for its element (which resets it to its defaults, so what the file does
// not name takes the default) and writes the element around its Write, which writes every
// element. The derived class lists its fields in one table (Table()), which gives the
// defaults, the reading, the order of writing and the comparison.
#include <span>
#include <string>

#include "machines/fields/ParameterFields.h"
#include "xmlpersist/SAXPersist.h"

template <class D>
class MSaxParameterBlock : public ISAXPersist {
public:
    void SetDefaults() override { MachineLayer::Fields::ResetRecord<D>(D::Table(), Self()); }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        return MachineLayer::Fields::ReadOwnRecord<D>(D::Table(), tag, reader, Self());
    }
    bool Write(MSAXWriter& writer) const override
    {
        return MachineLayer::Fields::WriteRecord<D>(D::Table(), writer, Self());
    }

protected:
    bool Equals(const D& other) const { return MachineLayer::Fields::SameRecord<D>(D::Table(), Self(), other); }

private:
    D& Self() { return static_cast<D&>(*this); }
    const D& Self() const { return static_cast<const D&>(*this); }
};
