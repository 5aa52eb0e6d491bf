// Support parameter sets, selection parameters, the machine's parameter sets and the blocks
// of the machine definition from anywhere. Each document is read twice, without and against a reference set; whatever it
// holds, reading never changes the reference and leaves records that can be written again
// (the platform may fail to write only for a mesh it read). The platform's laser overlaps
// are then kept in step with the machine-line settings as a machine does after a load.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "machines/process/BuildTimeParameters.h"
#include "machines/blocks/LockedAreas.h"
#include "machines/process/MCostFragments.h"
#include "machines/process/MFormatParameters.h"
#include "machines/process/MPostParameters.h"
#include "machines/MSAXMachine.h"
#include "machines/blocks/MSAXMachineExportPart.h"
#include "machines/blocks/MSAXMachineZCompensation.h"
#include "machines/blocks/MSaxMachineNesting.h"
#include "machines/blocks/MSaxMachineWTA.h"
#include "machines/support/MSaxSupportParameters.h"
#include "machines/process/MSkinfillParameters.h"
#include "machines/process/MSlicer.h"
#include "machines/blocks/MSaxVudezorIris.h"
#include "machines/support/MSupportGlobal.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// One target for each tag that Root knows. Most of these records are their own tag handlers, so
// the object must stay alive and in place during the parse. A repeated tag is read into the same
// record again.
struct Records {
    SupportBuildParameters set;
    SupportSelectionParameters selection;
    MSkinfillParameters skin;
    MSAXMachineExportPart exportPart;
    MFormatParameters format;
    MSaxMachineWTA wallThickness;
    MSAXMachineZCompensation zCompensation;
    MSlicer slicer;
    MPostParameters post;
    MSupportGlobal support;
    BUILD_TIME_PARAMETERS buildTime;
    SELF_LEARNING_PARAMETERS selfLearning;
    MCostFragments costs;
    MSAXMachinePlatform platform;
    MSAXMachineEnvelope envelope;
    MSAXMachineLaserOverlaps overlaps;
    MSAXMachineKyvernParameters kyvern;
    MSaxMachineNesting nesting;
    MSaxVudezorIris hearingAid;
    BUILD_TIME_CALCULATIE buildTimeCalculation;
    LockedAreas::SAX::AreasData lockedAreas;
};

struct Root : ISAXPersist {
    // Both pointers are set by Read before parsing. reference may be null, and only
    // "BuildParameters" uses it.
    Records* records;
    const SupportBuildParameters* reference;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        Records& x = *records;
        // The two support parameter sets are plain data and need a new handler wrapped around
        // them; the other records are pushed by their own address.
        if (tag == L"BuildParameters")
            r.PushTagHandlerHelper(new MSaxSupportBuildParameters(&x.set, reference));
        else if (tag == L"SelectionParameters")
            r.PushTagHandlerHelper(new MSaxSupportSelectionParameters(&x.selection));
        else if (tag == L"SkinFillParameters")
            r.PushTagHandler(&x.skin);
        else if (tag == L"ExportPart")
            r.PushTagHandler(&x.exportPart);
        else if (tag == L"FormatParameters")
            r.PushTagHandler(&x.format);
        else if (tag == L"WallThickness")
            r.PushTagHandler(&x.wallThickness);
        else if (tag == L"ZCompensationParameters")
            r.PushTagHandler(&x.zCompensation);
        else if (tag == L"Slicer")
            r.PushTagHandler(&x.slicer);
        else if (tag == L"PostProcessing")
            r.PushTagHandler(&x.post);
        else if (tag == L"Support")
            r.PushTagHandler(&x.support);
        else if (tag == L"BuildTimeParameters")
            r.PushTagHandler(&x.buildTime);
        else if (tag == L"SelfLearningParameters")
            r.PushTagHandler(&x.selfLearning);
        else if (tag == L"CostFragments")
            r.PushTagHandler(&x.costs);
        else if (tag == L"Platform")
            r.PushTagHandler(&x.platform);
        else if (tag == L"Envelope")
            r.PushTagHandler(&x.envelope);
        else if (tag == L"LaserOverlaps")
            r.PushTagHandler(&x.overlaps);
        else if (tag == L"Kyvern")
            r.PushTagHandler(&x.kyvern);
        else if (tag == L"Nesting")
            r.PushTagHandler(&x.nesting);
        else if (tag == L"VudezorIris")
            r.PushTagHandler(&x.hearingAid);
        else if (tag == L"BuildTimeCalculation")
            r.PushTagHandler(&x.buildTimeCalculation);
        else if (tag == L"LockedAreas")
            r.PushTagHandler(&x.lockedAreas);
        return true;
    }
};

// Parses the document into records, then links and walks the platform's overlaps. The second half
// runs whatever was parsed, so it also meets records that still hold their defaults.
void Read(const std::wstring& path, Records& records, const SupportBuildParameters* reference)
{
    Root root;
    root.records = &records;
    root.reference = reference;
    fuzz::ParseInput(path, root);

    // These are the overlaps inside the platform record, not records.overlaps, which the
    // "LaserOverlaps" tag fills at this level.
    MSAXMachineLaserOverlaps& overlaps = records.platform.overlaps;
    // The link to the older settings comes first because both calls below work on them. Both ends
    // lie in the same Records, so the pointer lasts as long as its owner.
    overlaps.SetOlderOverlaps(&records.post.tuskor);
    // A list that came from the document is the source and the older settings follow it; without
    // one, the list is built from the older settings.
    if (overlaps.IsReadFromFile())
        overlaps.SyncOlderOverlaps();
    else
        overlaps.OlderOverlapsToList();
    // The sum is discarded; it is there to call the four accessors for every index below Count().
    // The leading double keeps the additions in floating point, so large values cannot overflow an
    // integer.
    for (int32_t i = 0; i < overlaps.Count(); ++i)
        (void)(double(overlaps.Position(i)) + overlaps.Width(i) + overlaps.Orientation(i) + overlaps.Color(i).red);
    // The current material need not be among the materials read, so the lookup has to cope with
    // any pairing the document gives.
    const MSAXMachineKyvernBuildParams& build = records.platform.kyvern.buildParams;
    (void)MSAXMachineKyvernBuildParams::AvailableMaterialIndex(build.materials, build.CurrentMaterial);
}

// Writes every record to one file and aborts if any write is refused. Pass the same reference that
// Read was given, so that the build parameters are written against the set they were read against.
void WriteBack(const Records& x, const SupportBuildParameters* reference)
{
    const std::wstring out = hvn::win::Utf8ToWide(fuzz::InputPath() + ".out");
    MSAXWriter w;
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    // A file that cannot be opened says nothing about the records, so this is not a failure.
    if (!w.OpenXMLBase64(out.c_str()))
        return;
    // The two handlers take pointers to non-const data while x is const, so they work on copies.
    SupportBuildParameters set = x.set;
    SupportSelectionParameters selection = x.selection;
    bool ok = MSaxSupportBuildParameters(&set, reference).Write(w);
    // Write stands before "&& ok" so that it runs even after an earlier failure. Inside the longer
    // chains below, the first failure skips the rest of that statement only: if skin fails,
    // exportPart is not written, but slicer still is.
    ok = MSaxSupportSelectionParameters(&selection).Write(w) && ok;
    ok = x.skin.Write(w) && x.exportPart.Write(w) && x.format.Write(w) && x.wallThickness.Write(w) &&
         x.zCompensation.Write(w) && ok;
    // Reading takes only the words of enumerations, so whatever was read can be written.
    ok = x.slicer.Write(w) && x.post.Write(w) && x.support.Write(w) && x.buildTime.Write(w) &&
         x.selfLearning.Write(w) && x.costs.Write(w) && ok;
    // A platform that holds a mesh may fail: false || mesh gives true, and the chain goes on to
    // the envelope. Without a mesh the same failure makes ok false and ends in the abort.
    ok = (x.platform.Write(w) || x.platform.GetPlatformMesh()) && x.envelope.Write(w) && x.overlaps.Write(w) &&
         x.kyvern.Write(w) && x.nesting.Write(w) && x.hearingAid.Write(w) && x.buildTimeCalculation.Write(w) &&
         x.lockedAreas.Write(w) && ok;
    // Closed before the verdict, so the file is finished even when the run is about to abort.
    w.Close();
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (fuzz::IsZipInput(data, size) || !fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());

    // The first pass has no reference set, so the build parameters are read and written on their
    // own.
    Records plain;
    Read(path, plain, nullptr);
    WriteBack(plain, nullptr);

    SupportBuildParameters reference;
    // Values are set in three separate blocks, a number, a flag and a string, so the reference
    // does not rest on defaults alone.
    reference.contour.Offset = 7;
    reference.block.hatchingConditions[2].Enabled = true;
    reference.postProcessing.LatticeStructure = L"lattice";
    // Copied after the edits and before the read, so any difference found below comes from the
    // read.
    const SupportBuildParameters kept = reference;
    // A new set of records, so nothing from the first pass can show up in the second.
    Records surface;
    Read(path, surface, &reference);
    if (!(reference == kept))
        std::abort();
    WriteBack(surface, &reference);
    return 0;
}
