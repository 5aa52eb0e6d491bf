#pragma once
// XML of the support parameter set ("BuildParameters"), of each of its blocks and of the
// selection parameters ("SelectionParameters").
//
// An adapter binds a live record and, optionally, a reference record, and owns neither.
// With a reference only what differs from it is written (an equal set is an empty
// "BuildParameters"), and reading starts from a copy of it: a support surface is stored
// this way against its part's set. Without reference everything is written (a machine's,
// a part's or a named set), and reading changes only what the file names.
//
// Reading: a holder creates the adapter on the heap and pushes it with
// MSAXReader::PushTagHandlerHelper; the reader resets it (SetDefaults), hands it the
// element's children and owns it. Blocks may come in any order, a repeated one is read
// again from the reference (the later wins), unknown elements are skipped with their
// content, an element without a usable value keeps its field, and enumeration words are
// case-sensitive. Writing: an adapter on the stack around one Write, which writes the
// adapter's own element. Write answers false when an enumeration holds a value without a
// word; the failing block and its owners still close their elements.
#include <string>
#include <utility>

#include "machines/support/SupportParameters.h"
#include "xmlpersist/SAXPersist.h"

template <class R>
class MSaxSupportParameters : public ISAXPersistHelper {
public:
    // `tag` empty: the record's own element name.
    MSaxSupportParameters(R* live, const R* reference, std::wstring tag = {});

    // Copies the reference into the live record; without reference nothing.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    const std::wstring& GetTag() const { return m_tag; }

private:
    R* m_live;
    const R* m_reference;
    std::wstring m_tag;
    int m_counter = 0;  // hatching conditions read so far
};

using MSaxSupportBuildParameters = MSaxSupportParameters<SupportBuildParameters>;
using MSaxSupportCommonParameters = MSaxSupportParameters<SupportCommonParameters>;
using MSaxSupportThicknessParameters = MSaxSupportParameters<SupportThicknessParameters>;
using MSaxSupportBlockParameters = MSaxSupportParameters<SupportBlockParameters>;
using MSaxSupportGussetBorderParameters = MSaxSupportParameters<SupportGussetBorderParameters>;
using MSaxSupportHatchingLevelsParameters = MSaxSupportParameters<SupportHatchingLevelsParameters>;
using MSaxSupportHatchingConditionParameters = MSaxSupportParameters<SupportHatchingConditionParameters>;
using MSaxSupportContourParameters = MSaxSupportParameters<SupportContourParameters>;
using MSaxSupportWebParameters = MSaxSupportParameters<SupportWebParameters>;
using MSaxSupportPointParameters = MSaxSupportParameters<SupportPointParameters>;
using MSaxSupportGussetParameters = MSaxSupportParameters<SupportGussetParameters>;
using MSaxSupportAdvancedGussetParameters = MSaxSupportParameters<SupportAdvancedGussetParameters>;
using MSaxSupportCombinedParameters = MSaxSupportParameters<SupportCombinedParameters>;
using MSaxSupportConeParameters = MSaxSupportParameters<SupportConeParameters>;
using MSaxSupportLowestLineParameters = MSaxSupportParameters<SupportLowestLineParameters>;
using MSaxSupportAngulatedParameters = MSaxSupportParameters<SupportAngulatedParameters>;
using MSaxSupportGapParameters = MSaxSupportParameters<SupportGapParameters>;
using MSaxSupportRadiusParameters = MSaxSupportParameters<SupportRadiusParameters>;
using MSaxSupportSurfaceOffsetParameters = MSaxSupportParameters<SupportSurfaceOffsetParameters>;
using MSaxSupportVolumeOffsetParameters = MSaxSupportParameters<SupportVolumeOffsetParameters>;
using MSaxSupportVolumeFragmentationParameters = MSaxSupportParameters<SupportVolumeFragmentationParameters>;
using MSaxSupportReinforcementLineParameters = MSaxSupportParameters<SupportReinforcementLineParameters>;
using MSaxSupportLocalMinimaParameters = MSaxSupportParameters<SupportLocalMinimaParameters>;
using MSaxSupportSolidBorderParameters = MSaxSupportParameters<SupportSolidBorderParameters>;
using MSaxSupportTeethSynchronizationParameters = MSaxSupportParameters<SupportTeethSynchronizationParameters>;
using MSaxSupportPostProcessingParameters = MSaxSupportParameters<SupportPostProcessingParameters>;
using MSaxSupportPerforationParameters = MSaxSupportParameters<SupportPerforationParameters>;
using MSaxSupportPerforationDiamondParameters = MSaxSupportParameters<SupportPerforationDiamondParameters>;
using MSaxSupportPerforationRectangularParameters = MSaxSupportParameters<SupportPerforationRectangularParameters>;
// Under "ToothParameters"; the border and cross-line teeth differ only in their tag.
using MSaxSupportToothParameters = MSaxSupportParameters<SupportToothParameters>;

class MSaxSupportToothBorderParameters : public MSaxSupportToothParameters {
public:
    MSaxSupportToothBorderParameters(SupportToothParameters* live, const SupportToothParameters* reference)
        : MSaxSupportToothParameters(live, reference, L"ToothBorderParameters")
    {
    }
};

class MSaxSupportToothCrossLineParameters : public MSaxSupportToothParameters {
public:
    MSaxSupportToothCrossLineParameters(SupportToothParameters* live, const SupportToothParameters* reference)
        : MSaxSupportToothParameters(live, reference, L"ToothCrossLineParameters")
    {
    }
};

// One record type under two tags: "LineParameters" and "SpecialLineParameters".
class MSaxSupportLineParameters : public MSaxSupportParameters<SupportLineParameters> {
public:
    MSaxSupportLineParameters(SupportLineParameters* live, const SupportLineParameters* reference,
                              std::wstring tag)
        : MSaxSupportParameters(live, reference, std::move(tag))
    {
    }
};

// Always written in full (34 elements), never against a reference; pushing it resets
// nothing, so a file changes only the fields it names.
class MSaxSupportSelectionParameters : public MSaxSupportParameters<SupportSelectionParameters> {
public:
    explicit MSaxSupportSelectionParameters(SupportSelectionParameters* live)
        : MSaxSupportParameters(live, nullptr)
    {
    }
};
