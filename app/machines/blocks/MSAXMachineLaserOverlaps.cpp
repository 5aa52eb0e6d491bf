/*
 * Keeps the list of laser overlap bands, gives checked access to it by index and carries the first
 * two bands to and from an older settings object. SyncOlderOverlaps overwrites the older form from
 * the list, while OlderOverlapsToList adds the older cuts to the list, so the caller chooses which
 * side counts. Both do nothing while no older object is bound.
 */
#include "machines/blocks/MSAXMachineLaserOverlaps.h"

#include "machines/process/MPostParameters.h"

using namespace MachineLayer::Fields;

const char* IOverlaps::BadNumberException::what() const noexcept
{
    return "laser overlap index out of range";
}

namespace {

using Item = MSAXMachineLaserOverlaps::Item;

constexpr CodeWord kOrientations[] = {{Item::AlongX, L"X"}, {Item::AlongY, L"Y"}};

// The colour of a band: red until a file says otherwise; not compared.
constexpr Field<Item> BandColor()
{
    // The null in the compare position is what keeps the colour out of equality.
    return {
        L"Color",
        Use::ReadWrite,
        {},
        {},
        {},
        [](const Field<Item>&, Item& x, int) { x.Color = MColor(1, 0, 0, 1); },
        [](const Field<Item>&, ReadContext<Item>& c) {
            ReadMember(c.reader, c.live.Color);
            return true;
        },
        nullptr,
        [](const Field<Item>& f, MSAXWriter& w, const Item& x, const Item*) { return WriteMember(w, f.tag, x.Color); }};
}

} // namespace

std::span<const Field<Item>> Item::Table()
{
    using R = Item;
    // An orientation without a word is written as an empty text rather than refused.
    static constexpr Field<R> fields[] = {
        Coded<&R::Orientation>(L"Orientation", kOrientations, Fixed(AlongX), L""),
        Value<&R::Position>(L"Position"),
        Value<&R::Width>(L"Width"),
        BandColor(),
    };
    return fields;
}

std::span<const Field<MSAXMachineLaserOverlaps>> MSAXMachineLaserOverlaps::Table()
{
    using R = MSAXMachineLaserOverlaps;
    static constexpr Field<R> fields[] = {Items<&R::items>(L"Overlap")};
    return fields;
}

// m_older is not in the list of initialisers and so keeps its null default; two copies never write
// to one older form through this constructor.
MSAXMachineLaserOverlaps::MSAXMachineLaserOverlaps(const MSAXMachineLaserOverlaps& other)
    : IOverlaps(), MSaxParameterBlock<MSAXMachineLaserOverlaps>(), items(other.items),
      m_readFromFile(other.m_readFromFile)
{
}

MSAXMachineLaserOverlaps& MSAXMachineLaserOverlaps::operator=(const MSAXMachineLaserOverlaps& other)
{
    items = other.items;
    m_readFromFile = other.m_readFromFile;
    return *this;
}

// The index accessors all go through here, so this is the one place where the range is checked.
const Item& MSAXMachineLaserOverlaps::At(int32_t index) const
{
    if (index < 0 || size_t(index) >= items.size())
        throw BadNumberException();
    return items[size_t(index)];
}

int32_t MSAXMachineLaserOverlaps::Count() const
{
    return int32_t(items.size());
}

int32_t MSAXMachineLaserOverlaps::Orientation(int32_t index) const
{
    return At(index).Orientation;
}

int32_t MSAXMachineLaserOverlaps::Position(int32_t index) const
{
    return At(index).Position;
}

int32_t MSAXMachineLaserOverlaps::Width(int32_t index) const
{
    return At(index).Width;
}

MColor MSAXMachineLaserOverlaps::Color(int32_t index) const
{
    return At(index).Color;
}

void MSAXMachineLaserOverlaps::SyncOlderOverlaps() const
{
    if (!m_older)
        return;
    // Must outlive the two references below, which bind to it when a band is missing. A single
    // band at 500 with width 20 gives Cut1 500, Cut1Var 20 and zeros for the second cut.
    // Orientation and colour are not carried over.
    const Item none; // position and width 0
    const Item& first = items.size() > 0 ? items[0] : none;
    const Item& second = items.size() > 1 ? items[1] : none;
    m_older->Cut1 = first.Position;
    m_older->Cut1Var = first.Width;
    m_older->Cut2 = second.Position;
    m_older->Cut2Var = second.Width;
}

void MSAXMachineLaserOverlaps::OlderOverlapsToList()
{
    if (!m_older)
        return;
    const auto pushFront = [this](int32_t position, int32_t width) {
        // Zero marks a missing band, matching what SyncOlderOverlaps writes for one.
        if (position == 0 || width == 0)
            return;
        // Only position and width are known, so the band keeps the default orientation, along X,
        // and the default colour.
        Item band;
        band.Position = position;
        band.Width = width;
        items.push_front(band);
    };
    // The second cut goes first because each push lands in front: cuts at 100 and 200 before an
    // existing band A give 100, 200, A. Existing bands are neither removed nor compared, so every
    // call adds the cuts again.
    pushFront(m_older->Cut2, m_older->Cut2Var);
    pushFront(m_older->Cut1, m_older->Cut1Var);
}
