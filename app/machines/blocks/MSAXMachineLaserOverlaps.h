#pragma once
// The bands where the scan fields of neighbouring lasers overlap ("LaserOverlaps" of the
// platform block, one "Overlap" each), as the rest of the program reads them (IOverlaps)
// and as XML. The machine's post-processing keeps an older form of the first two bands
// (the cuts of the machine-line settings); the list and that form are kept in step here.
#include <cstdint>
#include <deque>
#include <exception>
#include <span>

#include "common/MColor.h"
#include "machines/fields/MSaxParameterBlock.h"

class MTuskorSettings;

class IOverlaps {
public:
    // An index that is not one of the bands.
    class BadNumberException : public std::exception {
    public:
        const char* what() const noexcept override;
    };

    virtual ~IOverlaps() = default;
    virtual int32_t Count() const = 0;
    // 0 along X, 1 along Y.
    virtual int32_t Orientation(int32_t index) const = 0;
    virtual int32_t Position(int32_t index) const = 0;
    virtual int32_t Width(int32_t index) const = 0;
    virtual MColor Color(int32_t index) const = 0;
};

class MSAXMachineLaserOverlaps : public IOverlaps, public MSaxParameterBlock<MSAXMachineLaserOverlaps> {
public:
    // One band ("Overlap"). Its colour takes no part in equality.
    class Item : public MSaxParameterBlock<Item> {
    public:
        enum Orientations : int32_t { AlongX = 0, AlongY = 1 };

        Item() { SetDefaults(); }
        bool operator==(const Item& o) const { return Equals(o); }
        static std::span<const MachineLayer::Fields::Field<Item>> Table();

        int32_t Position;
        int32_t Width;
        int32_t Orientation;
        MColor Color;
    };

    MSAXMachineLaserOverlaps() { SetDefaults(); }
    // A copy holds the bands but is bound to no older form: the machine that holds it binds
    // its own. An assignment keeps the target's binding.
    MSAXMachineLaserOverlaps(const MSAXMachineLaserOverlaps& other);
    MSAXMachineLaserOverlaps& operator=(const MSAXMachineLaserOverlaps& other);

    // Same bands in the same order by position, width and orientation.
    bool operator==(const MSAXMachineLaserOverlaps& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSAXMachineLaserOverlaps>> Table();

    // Every accessor throws BadNumberException for an index outside 0 .. Count() - 1.
    int32_t Count() const override;
    int32_t Orientation(int32_t index) const override;
    int32_t Position(int32_t index) const override;
    int32_t Width(int32_t index) const override;
    MColor Color(int32_t index) const override;

    // The older form, owned by the machine (null unbinds).
    void SetOlderOverlaps(MTuskorSettings* older) { m_older = older; }
    MTuskorSettings* GetOlderOverlaps() const { return m_older; }
    // List to older form: the first two bands' positions and widths, 0 for a missing band.
    void SyncOlderOverlaps() const;
    // Older form to list: each older band whose position and width are both non-zero goes
    // in front of the list, the first band ahead of the second.
    void OlderOverlapsToList();

    // Whether a machine file gave the list (set by the platform block as it reads it; a
    // reset leaves it).
    bool IsReadFromFile() const { return m_readFromFile; }
    void SetReadFromFile(bool read) { m_readFromFile = read; }

    std::deque<Item> items;

private:
    const Item& At(int32_t index) const;

    MTuskorSettings* m_older = nullptr;
    bool m_readFromFile = false;
};
