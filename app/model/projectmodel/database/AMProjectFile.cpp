/*
 * Writes a project's platforms, unique parts, meshes, slice sets and supports to one file, and
 * reads such a file back into a Database. The writer first collects each object once, numbers
 * meshes and parts by their place in the lists, then wraps them in objects that write their own
 * elements. The reader does the reverse in two stages: element readers fill temporary holders
 * while the file is parsed, and numbers and references are resolved afterwards. The target
 * database is changed only once that has succeeded. Parts kept in files of their own make both
 * directions call themselves, with a per-thread set of open files ending loops.
 */
#include "model/projectmodel/database/AMProjectFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "machines/MSAXMachine.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/database/ProjectSupports.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/projectmodel/assembly/Shape.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "slicing/layers/M2DSliceSax.h"
#include "slicing/layers/M2DSliceStack.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXPersist.h"

namespace HvnAM {
namespace {

using MeshIndex = std::map<const MStlBase*, uint32_t>;

// The 16 values go out as one blank-separated line, which is the form ParseTransform takes back.
// An identity matrix starts "1 0 0 0 0 1".
std::wstring TransformText(const MMTransformMatrix& matrix)
{
    double values[16];
    matrix.CopyMatrix(values);
    std::wstring text;
    for (double value : values) {
        if (!text.empty())
            text += L' ';
        // Seventeen significant digits are enough for a double to come back bit for bit; fewer
        // would let placements drift a little with every save and load.
        text += hvn::win::FormatW(L"%.17g", value);
    }
    return text;
}

// The properties common to project objects. On the way back, the element readers pass the tags
// they do not know themselves to ObjectSaxRead, the counterpart of this.
bool WriteObject(MSAXWriter& writer, const Object& object)
{
    ObjectSaxWrite content(&object);
    return content.Write(writer);
}

// Keeps the trailing separator, so that a file name can be appended directly: "C:\jobs\a.HvnAMX"
// gives "C:\jobs\". A bare file name gives an empty string, and the result of appending is then
// again a bare name.
std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// What the objects of one write share: the settings, the target's folder and the names of
// the separate files given so far (two parts of one name must not share a file).
struct ProjectWriteScope {
    ProjectWriteSettings settings;
    std::wstring folder;
    // Filled while the parts are being written, so the numbering of equal names follows the order
    // of the parts in the list.
    std::set<std::wstring> separateNames;
};

// The separate file of a unique part: its name, else its mesh's, else "UniquePart", made
// safe to stand alone in the folder, and numbered on when already taken in this write.
std::wstring SeparateUniquePartFile(const UniquePart& part, std::set<std::wstring>& taken)
{
    std::wstring name = part.GetName();
    if (name.empty() && part.GetMesh())
        name = part.GetMesh()->GetName();
    std::wstring file = name.empty() ? std::wstring(L"UniquePart.HvnAMX") : ShapeSaxWrite::SeparateFileName(name);
    // Seven is the length of ".HvnAMX"; the name has to end in it for the cut to leave the bare
    // stem.
    const std::wstring stem = file.substr(0, file.size() - 7);
    // insert reports whether the name was new, so testing and reserving are one step. With
    // "Bracket.HvnAMX" taken, the loop tries "Bracket (2).HvnAMX", then "Bracket (3).HvnAMX",
    // until one goes in.
    for (int n = 2; !taken.insert(file).second; ++n)
        file = stem + hvn::win::FormatW(L" (%d).HvnAMX", n);
    return file;
}

// Writes one part in one of two forms: in full, with its mesh given by number, or as a number and
// the "Path" of a separate file. It keeps references to the mesh numbers and the scope, so both
// must outlive the write.
class UniquePartObject : public ISaxProjectObject {
public:
    UniquePartObject(const UniquePart& part, uint32_t number, const MeshIndex& meshes, ProjectWriteScope& scope)
        : ISaxProjectObject(L"UniquePart"), m_part(part), m_number(number), m_meshes(meshes), m_scope(scope)
    {
    }
    bool IsValid() const override { return true; }
    bool Write(MSAXWriter& writer) override
    {
        // The later steps have the form "ok = call && ok": the call stands first, so it still runs
        // after an earlier failure, and that failure is kept in the result.
        bool ok = writer.WriteValue(L"Number", hvn::win::FormatW(L"%u", m_number));
        if (m_scope.settings.UniquePartsAsSeparateFiles) {
            const std::wstring file = SeparateUniquePartFile(m_part, m_scope.separateNames);
            ok = writer.WriteValue(L"Path", file) && ok;
            // The path is still recorded when the separate files are not to be written, so the
            // project refers to a file that this write does not touch.
            if (!m_scope.settings.WriteUniquePartFiles)
                return ok;
            // The part alone, inline, in its own file beside this one.
            Database alone;
            // Lent, not shared: the caller's part may be held any way.
            alone.AddUniquePart(std::shared_ptr<UniquePart>(std::shared_ptr<UniquePart>(), const_cast<UniquePart*>(&m_part)));
            // A complete project write, nested in the one in progress. It uses its own writer and
            // its own scope, so the mesh and part numbers in the separate file start again at 0.
            ProjectFileWriter separate;
            separate.Source = &alone;
            separate.Settings = m_scope.settings;
            // Without this the nested write would split the part off again, into yet another file,
            // and so on; switched off, the nesting ends after one level.
            separate.Settings.UniquePartsAsSeparateFiles = false;
            return separate.Write(m_scope.folder + file) && ok;
        }
        // A part without a mesh looks up null, which addMesh keeps out of the numbering, so no
        // "Mesh" element is written and the reader leaves the part without one.
        const auto mesh = m_meshes.find(m_part.GetMesh());
        if (mesh != m_meshes.end())
            ok = writer.WriteValue(L"Mesh", hvn::win::FormatW(L"%u", mesh->second)) && ok;
        // Colours and shininess share one text: the integers, each followed by a blank, then the
        // shininess. Nine significant digits bring a float back exactly. UniquePartReader expects
        // five numbers here.
        std::wstring colours;
        for (uint32_t colour : m_part.Colour.colours)
            colours += hvn::win::FormatW(L"%u ", colour);
        colours += hvn::win::FormatW(L"%.9g", double(m_part.Colour.shininess));
        ok = writer.WriteValue(L"Colour", colours) && ok;
        ok = writer.WriteValue(L"MeshTransform", TransformText(m_part.MeshTransform)) && ok;
        return WriteObject(writer, m_part) && ok;
    }

private:
    const UniquePart& m_part;
    uint32_t m_number;
    // Position of each mesh in the file, shared by all parts of one write.
    const MeshIndex& m_meshes;
    ProjectWriteScope& m_scope;
};

// How an instance names its part: the part's number in this file, or, when parts are kept
// in files of their own (or the instance only knows the part by an unresolved reference),
// the part's revision GUID, global GUID and the instance's name.
bool WriteInstancePart(MSAXWriter& writer, const Instance& instance, const std::map<const UniquePart*, uint32_t>& parts,
                       bool byGuid)
{
    MSAXTagWriter element(writer, L"UniquePart");
    UniquePart* part = instance.GetUniquePart();
    // An unresolved reference is written back just as it was read, whatever byGuid says, so
    // loading and saving a project does not lose the link to a part that could not be found.
    if (const std::shared_ptr<UniquePartReference>& reference = instance.GetReference()) {
        bool ok = writer.WriteValue(L"RevisionGuid", reference->revisionGuid);
        ok = writer.WriteValue(L"GlobalGuid", reference->globalGuid) && ok;
        return writer.WriteValue(L"Name", reference->name) && ok;
    }
    // A part without an ID card has no GUIDs to be named by and falls through to the number below.
    if (byGuid && part && part->GetIDCard()) {
        IDCard& card = *part->GetIDCard();
        bool ok = writer.WriteValue(L"RevisionGuid", card.GetRevisionGuid(true).ToString());
        ok = ok && writer.WriteValue(L"GlobalGuid", card.globalGuid.ToString());
        return ok && writer.WriteValue(L"Name", instance.GetName());
    }
    const auto found = parts.find(part);
    // A part that has no number leaves the "UniquePart" element empty and does not count as a
    // write failure.
    return found == parts.end() || writer.WriteValue(L"InternalID", hvn::win::FormatW(L"%u", found->second));
}

// Writes a platform with its machine, its instances and its group names. The part numbers must be
// complete before the write starts, since each instance looks up its part there.
class PlatformObject : public ISaxProjectObject {
public:
    PlatformObject(const Platform& platform, const std::map<const UniquePart*, uint32_t>& parts, bool byGuid)
        : ISaxProjectObject(L"Platform"), m_platform(platform), m_parts(parts), m_byGuid(byGuid)
    {
    }
    bool IsValid() const override { return true; }
    bool Write(MSAXWriter& writer) override
    {
        bool ok = WriteObject(writer, m_platform);
        if (const MSAXMachine* machine = m_platform.GetMachine()) {
            MSAXTagWriter element(writer, L"Machine");
            ok = machine->Write(writer) && ok;
        }
        for (const auto& instance : m_platform.GetInstances()) {
            // The element stays open until the end of the loop body, so the part, the position and
            // the instance's own properties all land inside this "Instance".
            MSAXTagWriter element(writer, L"Instance");
            ok = WriteInstancePart(writer, *instance, m_parts, m_byGuid) && ok;
            ok = writer.WriteValue(L"Position", TransformText(instance->Transform)) && ok;
            ok = WriteObject(writer, *instance) && ok;
        }
        // Membership travels with the instances' properties; the groups only name themselves.
        const auto& groups = m_platform.GetGroups().GetGroups();
        // A platform without groups gets no "Groups" element at all, rather than an empty one.
        if (!groups.empty()) {
            MSAXTagWriter element(writer, L"Groups");
            for (const auto& group : groups) {
                MSAXTagWriter entry(writer, L"Group");
                ok = writer.WriteAttribute(L"GroupID", group->id) && ok;
            }
        }
        return ok;
    }

private:
    const Platform& m_platform;
    const std::map<const UniquePart*, uint32_t>& m_parts;
    bool m_byGuid;
};

// An imported slice set: its name (when it has one) and placement, then its stack's layers
// and properties as slice stacks write themselves.
class SliceStackObject : public ISaxProjectObject {
public:
    explicit SliceStackObject(const SliceSet& set) : ISaxProjectObject(L"SliceStack"), m_set(set) {}
    bool IsValid() const override { return true; }
    bool Write(MSAXWriter& writer) override
    {
        // An empty name counts as success without writing anything; the holder on the reading side
        // starts with an empty name, so the result is the same.
        bool ok = m_set.Name.empty() || writer.WriteValue(L"Name", m_set.Name);
        ok = writer.WriteValue(L"Transform", TransformText(m_set.Transform)) && ok;
        return MSaxM2DSliceStack(m_set.Stack.get()).Write(writer) && ok;
    }

private:
    const SliceSet& m_set;
};

// A mesh's support, written by the support subsystem's own writer.
class SupportObject : public ISaxProjectObject {
public:
    explicit SupportObject(std::unique_ptr<ISAXPersist> support)
        : ISaxProjectObject(L"Support"), m_support(std::move(support))
    {
    }
    // Write uses the pointer unchecked, so a null support has to be kept out beforehand;
    // ProjectFileWriter::Write skips null entries before it builds this object.
    bool IsValid() const override { return m_support != nullptr; }
    bool Write(MSAXWriter& writer) override { return m_support->Write(writer); }

private:
    std::unique_ptr<ISAXPersist> m_support;
};

} // namespace

// The one place where the support subsystem plugs in, shared by the whole program.
// ProjectFileWriter::Write uses its writers and ReadProjectFile its reader. Either may be unset:
// supports are then left out of the file, or get no handler when a file is read.
ProjectSupportSlot& GetProjectSupportSlot()
{
    static ProjectSupportSlot slot;
    return slot;
}

// Runs in three steps: collect the objects, number them and wrap them for the writer, then let the
// writer produce the file. Nothing is written before the last step, so the wrapped objects and the
// maps they refer to must stay alive until then.
bool ProjectFileWriter::Write(const std::wstring& path)
{
    // Reset at the start, so a writer object used a second time does not report the failure of its
    // earlier run.
    Result = ResultOk;
    ProjectWriteScope scope{Settings, FolderOf(path), {}};
    // Lists in insertion order, each object once: the files come out the same every run.
    std::vector<const Platform*> platforms;
    std::vector<const UniquePart*> parts;
    // The transform points into the Source's stand-alone list, or is null for listed meshes and
    // for the meshes of parts, whose placement is written with the part. Source must therefore
    // stay unchanged during the write.
    std::vector<std::pair<MStlBase*, const MMTransformMatrix*>> meshes;
    // One set serves all three lists, with the object's address as the key. For a mesh added twice
    // the first call counts, and so does the transform given with it.
    std::set<const void*> seen;
    const auto addPlatform = [&](const Platform* platform) {
        if (platform && seen.insert(platform).second)
            platforms.push_back(platform);
    };
    const auto addPart = [&](const UniquePart* part) {
        if (part && seen.insert(part).second)
            parts.push_back(part);
    };
    const auto addMesh = [&](MStlBase* mesh, const MMTransformMatrix* transform) {
        if (mesh && seen.insert(mesh).second)
            meshes.emplace_back(mesh, transform);
    };
    // Only platforms and parts count as a selection. With just Meshes listed, the Source's
    // platforms, loose meshes and slice sets are still written; with one platform listed, they are
    // not, while the Source's parts still follow unless SkipUniqueParts is set.
    const bool nothingListed = Platforms.empty() && UniqueParts.empty();
    for (Platform* platform : Platforms)
        addPlatform(platform);
    for (UniquePart* part : UniqueParts)
        addPart(part);
    for (MStlBase* mesh : Meshes)
        addMesh(mesh, nullptr);
    if (Source) {
        if (nothingListed) {
            for (const auto& platform : Source->GetPlatforms())
                addPlatform(platform.get());
            for (const StandAloneMesh& loose : Source->GetStandAloneMeshes())
                addMesh(loose.Mesh.get(), &loose.Transform);
        }
        if (!Settings.SkipUniqueParts)
            for (const auto& part : Source->GetUniqueParts())
                addPart(part.get());
    }
    // The parts the written instances place, unless they are named by GUID only.
    if (!Settings.UniquePartsAsSeparateFiles)
        for (const Platform* platform : platforms)
            for (const auto& instance : platform->GetInstances())
                if (!instance->GetReference())
                    addPart(instance->GetUniquePart());
    // Runs after the part list is complete, so that every listed part's mesh gets a number. With
    // separate files the meshes belong in the parts' own files and are not added here.
    if (!Settings.UniquePartsAsSeparateFiles)
        for (const UniquePart* part : parts)
            addMesh(part->GetMesh(), nullptr);

    HvnSaxProjectWriter writer;
    writer.LogEnabled = false;
    MeshIndex meshNumbers;
    // The mesh objects go into the list first and in the order of their numbers. The reader takes
    // a "Mesh" number as a position among the file's meshes: the first is 0, the second 1.
    // Changing the order or leaving out an entry would attach parts to the wrong mesh.
    for (const auto& [mesh, transform] : meshes) {
        meshNumbers.emplace(mesh, uint32_t(meshNumbers.size()));
        auto* object = new MSaxProjectObjectStl(transform, mesh, false);
        object->Settings.WriteId = Settings.MeshOption;
        writer.ExchangeObjectList.emplace_back(object, true);
    }
    std::map<const UniquePart*, uint32_t> partNumbers;
    // The size before the insertion is the number, so the parts count up from 0 without gaps; the
    // list holds no part twice. The same map then gives the instances their "InternalID".
    for (const UniquePart* part : parts) {
        const uint32_t number = uint32_t(partNumbers.size());
        partNumbers.emplace(part, number);
        writer.ExchangeObjectList.emplace_back(new UniquePartObject(*part, number, meshNumbers, scope), true);
    }
    for (const Platform* platform : platforms)
        writer.ExchangeObjectList.emplace_back(
            new PlatformObject(*platform, partNumbers, Settings.UniquePartsAsSeparateFiles), true);
    // Slice sets belong to the whole project, so a write of chosen platforms or parts leaves them
    // out. A set without a stack has no layers to write and is skipped.
    if (Source && nothingListed)
        for (const SliceSet& set : Source->GetSliceSets())
            if (set.Stack)
                writer.ExchangeObjectList.emplace_back(new SliceStackObject(set), true);
    // Only the supports of meshes this file holds: a support names its mesh, and each mesh
    // is written once, so each support is too.
    if (const ProjectSupportSlot& supports = GetProjectSupportSlot(); supports.writers)
        for (const auto& [mesh, transform] : meshes)
            for (std::unique_ptr<ISAXPersist>& support : supports.writers(mesh))
                if (support)
                    writer.ExchangeObjectList.emplace_back(new SupportObject(std::move(support)), true);
    // Only here do the collected objects write themselves, including any separate part files,
    // whose failures each part returns as its own result.
    if (!writer.Write(path.c_str(), Settings.PlainXml))
        Result = ResultWriteFailed;
    return Result == ResultOk;
}

} // namespace HvnAM

namespace HvnAM {
namespace {

// Reads an unsigned decimal that fits 32 bits and leaves value alone on failure. Text without
// digits leaves end at the start. "4294967296" is one too large, and digits beyond 64 bits come
// back as the largest 64-bit value, so the same comparison refuses both.
bool ParseNumber(MSAXReader& reader, uint32_t& value)
{
    std::wstring text;
    if (!reader.ReadValue(text))
        return false;
    wchar_t* end = nullptr;
    const unsigned long long read = std::wcstoull(text.c_str(), &end, 10);
    if (end == text.c_str() || read > UINT32_MAX)
        return false;
    value = uint32_t(read);
    return true;
}

// `count` finite numbers separated by blanks, nothing else.
bool ParseNumbers(MSAXReader& reader, double* values, size_t count)
{
    std::wstring text;
    if (!reader.ReadValue(text))
        return false;
    const wchar_t* at = text.c_str();
    for (size_t i = 0; i < count; ++i) {
        wchar_t* end = nullptr;
        values[i] = std::wcstod(at, &end);
        // wcstod leaves end where it was when no number is left, which catches a list that is too
        // short. It also accepts "nan" and "inf", hence the test for finite values. Values already
        // stored stay in the array after a failure, so callers use them only on success.
        if (end == at || !std::isfinite(values[i]))
            return false;
        at = end;
    }
    while (*at == L' ' || *at == L'\t' || *at == L'\r' || *at == L'\n')
        ++at;
    // Anything but blanks after the last number is refused, so 17 numbers do not pass for a matrix
    // of 16.
    return *at == 0;
}

// Parses into a local array first, so text that cannot be parsed does not reach the matrix.
bool ParseTransform(MSAXReader& reader, MMTransformMatrix& matrix)
{
    double values[16];
    return ParseNumbers(reader, values, 16) && matrix.SetMatrix(values);
}

// The reader skips an element whose handler declines it; a value that does not parse is
// therefore consumed and recorded here, so that the whole file is refused.
bool Checked(bool parsed, bool& damaged)
{
    if (!parsed)
        damaged = true;
    return true;
}

// An instance while its file is being read. It is created without a part, because the part may
// come later in the file or from the database; ReadProjectFile sets the part and only then adds
// the instance to its platform.
struct ReadInstance {
    explicit ReadInstance(Platform* platform) : instance(platform->CreatePartInstance(nullptr)) {}
    bool damaged = false;
    // UINT32_MAX means that no number was read. A number, when there is one, takes precedence over
    // the reference.
    uint32_t uniquePart = UINT32_MAX;
    // Set when the part is named by GUIDs and name instead of its number.
    std::shared_ptr<UniquePartReference> reference;
    std::shared_ptr<PartInstance> instance;
};

// Holds a part together with the numbers and the path that tie it to the rest of the file. It
// exists for reading only, so IsValid and Write both answer false.
class ReadUniquePartObject : public ISaxProjectObject {
public:
    ReadUniquePartObject() : ISaxProjectObject(L"UniquePart") {}
    bool IsValid() const override { return false; }
    bool Write(MSAXWriter&) override { return false; }
    bool damaged = false;
    // A part without a "Number" keeps UINT32_MAX and is filed under it like any other number; a
    // second such part counts as a duplicate and the file is refused.
    uint32_t number = UINT32_MAX;
    uint32_t mesh = UINT32_MAX;
    // The file of its own the part is kept in, as written.
    std::wstring path;
    std::shared_ptr<UniquePart> part = std::make_shared<UniquePart>(nullptr);
};

class ReadPlatformObject : public ISaxProjectObject {
public:
    ReadPlatformObject() : ISaxProjectObject(L"Platform") {}
    bool IsValid() const override { return false; }
    bool Write(MSAXWriter&) override { return false; }
    // Owned here until everything in the file is resolved, then handed to the database. A read
    // that fails drops it with this object.
    std::unique_ptr<Platform> platform = std::make_unique<Platform>();
    // Deques: the element readers keep pointers to the entries while more are added.
    std::deque<ReadInstance> instances;
};

// Takes the elements UniquePartObject writes around the common properties and leaves the rest to
// ObjectSaxRead. It works on the part through plain pointers, so the holder's part must not be
// exchanged before the parse is over.
class UniquePartReader : public ISAXPersistHelper {
public:
    explicit UniquePartReader(ReadUniquePartObject* object) : m_object(object), m_card(object->part.get()) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        UniquePart& part = *m_object->part;
        bool& damaged = m_object->damaged;
        if (tag == L"Number")
            return Checked(ParseNumber(reader, m_object->number), damaged);
        if (tag == L"Mesh")
            return Checked(ParseNumber(reader, m_object->mesh), damaged);
        if (tag == L"MeshTransform")
            return Checked(ParseTransform(reader, part.MeshTransform), damaged);
        if (tag == L"Path")
            return reader.ReadValue(m_object->path);
        if (tag == L"Colour") {
            double values[5];
            if (!ParseNumbers(reader, values, 5))
                return Checked(false, damaged);
            for (int i = 0; i < 4; ++i) {
                // Tested before the cast, as converting a double outside the target's range to an
                // integer is undefined. 4294967295 still passes; -1 and 4294967296 mark the part
                // as damaged.
                if (values[i] < 0 || values[i] > UINT32_MAX)
                    return Checked(false, damaged);
                part.Colour.colours[i] = uint32_t(values[i]);
            }
            part.Colour.shininess = float(values[4]);
            return true;
        }
        return m_card.HandleTag(tag, reader);
    }

private:
    ReadUniquePartObject* m_object;
    ObjectSaxRead m_card;
};

class InstanceReader : public ISAXPersistHelper {
public:
    explicit InstanceReader(ReadInstance* instance) : m_instance(instance), m_card(instance->instance.get()) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // The parent tag tells apart names that occur at two levels: "Name" inside "UniquePart"
        // belongs to the part reference, while a "Name" directly under the instance goes to the
        // common properties.
        if (reader.GetParentTag(1) == L"UniquePart") {
            if (tag == L"InternalID")
                return Checked(ParseNumber(reader, m_instance->uniquePart), m_instance->damaged);
            std::wstring* text = nullptr;
            if (tag == L"RevisionGuid" || tag == L"GlobalGuid" || tag == L"Name") {
                // Made at the first of the three elements and shared by the others, so they may
                // come in any order and some may be absent.
                if (!m_instance->reference)
                    m_instance->reference = std::make_shared<UniquePartReference>();
                text = tag == L"RevisionGuid" ? &m_instance->reference->revisionGuid
                       : tag == L"GlobalGuid" ? &m_instance->reference->globalGuid
                                              : &m_instance->reference->name;
            }
            // An unknown element inside "UniquePart" leaves text null and is declined, which makes
            // the reader skip it.
            return text && reader.ReadValue(*text);
        }
        // Accepted without a reader of its own; its children come back to this same method and are
        // caught by the parent test above.
        if (tag == L"UniquePart")
            return true;
        if (tag == L"Position" || tag == L"Transformation")
            return Checked(ParseTransform(reader, m_instance->instance->Transform), m_instance->damaged);
        return m_card.HandleTag(tag, reader);
    }

private:
    ReadInstance* m_instance;
    ObjectSaxRead m_card;
};

// Each "Group" names one group by its "GroupID" attribute; members are found by their
// properties.
class GroupsReader : public ISAXPersistHelper {
public:
    explicit GroupsReader(Platform* platform) : m_platform(platform) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag != L"Group")
            return false;
        const std::wstring id = reader.ReadAttribute(L"GroupID");
        // A group without an id could not be matched to any member, so it is skipped and the rest
        // of the file is still read.
        if (id.empty())
            return false;
        m_platform->GetGroups().Add(id);
        return true;
    }

private:
    Platform* m_platform;
};

// Sends the nested elements of a platform to readers of their own and the remaining tags to
// ObjectSaxRead.
class PlatformReader : public ISAXPersistHelper {
public:
    explicit PlatformReader(ReadPlatformObject* object) : m_object(object), m_card(object->platform.get()) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Instance") {
            // Each "Instance" element gets a new entry, and its reader keeps a pointer to that
            // entry. A vector could move the entries as it grows and leave that pointer dangling.
            m_object->instances.emplace_back(m_object->platform.get());
            reader.PushTagHandlerHelper(new InstanceReader(&m_object->instances.back()));
            return true;
        }
        if (tag == L"Groups") {
            reader.PushTagHandlerHelper(new GroupsReader(m_object->platform.get()));
            return true;
        }
        if (tag == L"Machine") {
            // The platform keeps the machine; its content goes to the machine itself.
            reader.PushTagHandler(m_object->platform->GetOrCreateMachine());
            return true;
        }
        return m_card.HandleTag(tag, reader);
    }

private:
    ReadPlatformObject* m_object;
    ObjectSaxRead m_card;
};

// The stack is watched while it is read, so that its vector types come without loading its
// parked layers back.
class ReadSliceStackObject : public ISaxProjectObject {
public:
    ReadSliceStackObject() : ISaxProjectObject(L"SliceStack") { gatherer.Watch(*stack); }
    bool IsValid() const override { return false; }
    bool Write(MSAXWriter&) override { return false; }
    // Declared before the gatherer that watches it, and so destroyed after it. Swapping the two
    // members would also have the constructor's order of set-up reversed.
    std::unique_ptr<M2DSliceStack> stack = std::make_unique<M2DSliceStack>();
    M2DSliceTypeGatherer gatherer;
    bool damaged = false;
    std::wstring name;
    MMTransformMatrix transform;
};

// The set's name and placement; the rest goes to the stack's own element reader.
class SliceStackReader : public MSaxM2DSliceStack {
public:
    explicit SliceStackReader(ReadSliceStackObject* object) : MSaxM2DSliceStack(object->stack.get()), m_object(object)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Name")
            return reader.ReadValue(m_object->name);
        if (tag == L"Transform")
            return Checked(ParseTransform(reader, m_object->transform), m_object->damaged);
        return MSaxM2DSliceStack::HandleTag(tag, reader);
    }

private:
    ReadSliceStackObject* m_object;
};

// Connects a type name in the file with a holder and the reader that fills it. For each such
// object in the file, CreateObject makes a new pair.
template <class ReadObject, class ElementReader>
class Handler : public ISaxProjectObjectHandler {
public:
    explicit Handler(const wchar_t* type) : ISaxProjectObjectHandler(type) {}
    bool CreateObject(MSAXReader& reader) override
    {
        if (!Reader)
            return false;
        auto object = std::make_shared<ReadObject>();
        // The holder is stored with the Reader first, since the element reader gets only a plain
        // pointer. ReadProjectFile finds it again in GetObjects once the parse is over.
        Reader->AddObject(object);
        reader.PushTagHandlerHelper(new ElementReader(object.get()));
        return true;
    }
};

// A "Support" object goes to the support subsystem's reader, which attaches the support to
// its mesh after the file; nothing of it stays with the object.
class ReadSupportObject : public ISaxProjectObject {
public:
    ReadSupportObject() : ISaxProjectObject(L"Support") {}
    bool IsValid() const override { return false; }
    bool Write(MSAXWriter&) override { return false; }
};

class SupportHandler : public ISaxProjectObjectHandler {
public:
    explicit SupportHandler(std::function<ISAXPersistHelper*()> makeReader)
        : ISaxProjectObjectHandler(L"Support"), m_makeReader(std::move(makeReader))
    {
    }
    bool CreateObject(MSAXReader& reader) override
    {
        // The element reader is made before anything is stored, so a support subsystem that
        // returns null leaves no object behind and the element is declined.
        ISAXPersistHelper* elementReader = Reader ? m_makeReader() : nullptr;
        if (!elementReader)
            return false;
        Reader->AddObject(std::make_shared<ReadSupportObject>());
        reader.PushTagHandlerHelper(elementReader);
        return true;
    }

private:
    std::function<ISAXPersistHelper*()> m_makeReader;
};

} // namespace

namespace {

// The project files being read on this thread, so that a part's file that leads back to one
// of them is refused instead of read without end.
thread_local std::set<std::wstring> t_projectFilesOpen;

// Marks a project file as open for as long as the guard lives. If a file names itself as the
// "Path" of one of its parts, the nested read finds the entry present and is refused, and the
// outer read goes on with the part as it stands.
class ProjectFileOpenGuard {
public:
    explicit ProjectFileOpenGuard(const std::wstring& path)
    {
        std::error_code failed;
        // Different spellings of one path, such as "jobs/../jobs/a.HvnAMX" and "jobs/a.HvnAMX",
        // must give the same key, or a loop would go unnoticed. When the path cannot be resolved,
        // it serves as the key as given.
        const std::filesystem::path full = std::filesystem::weakly_canonical(hvn::win::ToFsPath(path), failed);
        m_key = failed ? path : hvn::win::Utf8ToWide(full.string());
        m_entered = t_projectFilesOpen.insert(m_key).second;
    }
    ~ProjectFileOpenGuard()
    {
        // Only the guard that made the entry removes it. A refused inner guard that erased it
        // would make the outer file look closed while it is still being read.
        if (m_entered)
            t_projectFilesOpen.erase(m_key);
    }
    // A copy would erase the same key a second time, possibly while the file is still open.
    ProjectFileOpenGuard(const ProjectFileOpenGuard&) = delete;
    ProjectFileOpenGuard& operator=(const ProjectFileOpenGuard&) = delete;
    bool Entered() const { return m_entered; }

private:
    std::wstring m_key;
    bool m_entered = false;
};

// A plain file name in the project's folder ending in ".HvnAMX" (any letter case): no
// folder part, nothing that climbs out of the folder.
bool IsSeparatePartFileName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"/\\:") != std::wstring::npos)
        return false;
    // Only the last extension counts: "Plate (2).HVNAMX" gives ".hvnamx" and passes,
    // "Plate.hvnamx.txt" gives ".txt" and does not.
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos)
        return false;
    std::wstring extension = name.substr(dot);
    for (wchar_t& c : extension)
        c = wchar_t(std::towlower(c));
    return extension == L".hvnamx";
}

// The one unique part of the part's own file; null (the part stays as read) when the name is
// not a plain ".HvnAMX" name, the file cannot be read or holds another number of parts.
std::shared_ptr<UniquePart> ReadSeparatePart(const std::wstring& folder, const std::wstring& name, bool skipSupports)
{
    if (!IsSeparatePartFileName(name))
        return nullptr;
    // A database of its own keeps whatever else that file holds out of the caller's project. The
    // part is shared, so it outlives this database, and the error text is dropped because a
    // failure here does not fail the outer read.
    Database alone;
    std::wstring ignored;
    if (!ReadProjectFile(folder + name, alone, ignored, skipSupports) || alone.GetUniqueParts().size() != 1)
        return nullptr;
    return alone.GetUniquePart(0);
}

// The first part of the list with the reference's revision GUID, else its global GUID, else
// the name it was written with.
std::shared_ptr<UniquePart> FindReferencedPart(const std::vector<std::shared_ptr<UniquePart>>& candidates,
                                               const UniquePartReference& reference)
{
    MStlRevisionSystem::MGuid guid;
    if (!reference.revisionGuid.empty() && guid.FromString(reference.revisionGuid) && guid.IsSet())
        for (const auto& part : candidates)
            if (part->GetIDCard() && part->GetIDCard()->GetRevisionGuid(true) == guid)
                return part;
    if (!reference.globalGuid.empty() && guid.FromString(reference.globalGuid) && guid.IsSet())
        for (const auto& part : candidates)
            if (part->GetIDCard() && part->GetIDCard()->globalGuid == guid)
                return part;
    if (!reference.name.empty())
        for (const auto& part : candidates)
            if (part->GetName() == reference.name)
                return part;
    return nullptr;
}

} // namespace

// Wraps ReadProjectFile in a status and an error text. Both are reset first, so nothing of an
// earlier read remains.
bool AMXFileReadContext::Read(const std::wstring& path)
{
    status = StatusOk;
    error.clear();
    if (!database || !ReadProjectFile(path, *database, error, skipSupports)) {
        status = StatusReadFailed;
        // ReadProjectFile gives a text with each of its failures, so an empty one here means that
        // there was no database.
        if (error.empty())
            error = L"No database to read into.";
        return false;
    }
    return true;
}

// Parses the file into holders, takes over the meshes, ties parts to meshes and instances to
// parts, and hands everything to the database at the end. Each check that can refuse the file
// comes before that hand-over, so a refused file adds nothing to the database.
bool ReadProjectFile(const std::wstring& path, Database& database, std::wstring& error, bool skipSupports)
{
    const ProjectFileOpenGuard guard(path);
    if (!guard.Entered()) {
        error = L"A unique part's file leads back to a file being read.";
        return false;
    }
    Handler<ReadUniquePartObject, UniquePartReader> uniqueParts(L"UniquePart");
    Handler<ReadPlatformObject, PlatformReader> platforms(L"Platform");
    Handler<ReadSliceStackObject, SliceStackReader> sliceStacks(L"SliceStack");
    HvnSaxProjectReader reader;
    reader.LogEnabled = false;
    reader.AppendHandler(&uniqueParts);
    reader.AppendHandler(&platforms);
    reader.AppendHandler(&sliceStacks);
    std::unique_ptr<SupportHandler> supports;
    // Without this handler the file's "Support" objects have no one to take them, which is how
    // skipSupports works.
    if (const ProjectSupportSlot& slot = GetProjectSupportSlot(); slot.reader && !skipSupports) {
        supports = std::make_unique<SupportHandler>(slot.reader);
        reader.AppendHandler(supports.get());
    }
    // The outcome is kept rather than acted on at once, because the slice watches must be ended
    // and the meshes taken over after a failed read too.
    const bool read = reader.Read(path.c_str());
    // The watches end with the read, whatever its outcome.
    std::vector<SliceSet> sliceSets;
    bool damagedSliceSet = false;
    for (const auto& object : reader.GetObjects())
        if (auto* slices = dynamic_cast<ReadSliceStackObject*>(object.get())) {
            M2DSliceStackVectorTypes types = slices->gatherer.Finish(*slices->stack);
            damagedSliceSet = damagedSliceSet || slices->damaged;
            if (read)
                sliceSets.push_back({std::move(slices->stack), std::move(types), slices->name, slices->transform});
        }
    // The meshes are ours from here on, also after a failure.
    auto* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    std::vector<std::unique_ptr<MStlBase>> meshes;
    for (const auto& id : reader.GetMeshes()) {
        auto* entry = registry->FindEntry(id.value);
        // An id without an entry still takes up a place as null. Leaving it out would shift the
        // later meshes against their "Mesh" numbers and their transforms.
        meshes.emplace_back(entry ? entry->object : nullptr);
    }
    if (!read) {
        error = reader.LibraryErrorText.empty() ? L"The file could not be read." : reader.LibraryErrorText;
        return false;
    }
    if (damagedSliceSet) {
        error = L"A slice set holds a value that cannot be read.";
        return false;
    }
    // Built in the same order as meshes, so one index serves both.
    std::vector<MMTransformMatrix> meshTransforms;
    for (const auto& id : reader.GetMeshes())
        meshTransforms.push_back(reader.GetMeshTransform(id));

    std::map<uint32_t, std::shared_ptr<UniquePart>> byNumber;
    std::vector<std::shared_ptr<UniquePart>> parts;
    std::vector<bool> used(meshes.size(), false);
    std::vector<ReadPlatformObject*> platformObjects;
    for (const auto& object : reader.GetObjects()) {
        if (auto* platform = dynamic_cast<ReadPlatformObject*>(object.get())) {
            platformObjects.push_back(platform);
            continue;
        }
        auto* part = dynamic_cast<ReadUniquePartObject*>(object.get());
        if (!part)
            continue;
        if (part->damaged) {
            error = L"A unique part holds a value that cannot be read.";
            return false;
        }
        // A part without a "Mesh" number is valid. A number is refused when it is out of range,
        // was used by an earlier part or stands for an id without a mesh.
        if (part->mesh != UINT32_MAX) {
            if (part->mesh >= meshes.size() || used[part->mesh] || !meshes[part->mesh]) {
                error = L"A unique part refers to a mesh the file does not hold.";
                return false;
            }
            used[part->mesh] = true;
            // release gives up the pointer here as the part receives it, so the mesh is not freed
            // twice and its place is null from now on.
            part->part->SetMesh(meshes[part->mesh].release(), true);
        }
        // The part from the separate file replaces the one read here entirely. This has to come
        // before the part is filed under its number, so that the instances get the replacement.
        if (!part->path.empty())
            if (std::shared_ptr<UniquePart> separate = ReadSeparatePart(FolderOf(path), part->path, skipSupports))
                part->part = std::move(separate);
        // The map keeps a share of its own, so the instances can still find the part after it is
        // moved into the list below.
        if (!byNumber.emplace(part->number, part->part).second) {
            error = L"Two unique parts carry the same number.";
            return false;
        }
        part->part->IsNew = true;
        parts.push_back(std::move(part->part));
    }
    // Parts named by reference may be the file's or the database's.
    std::vector<std::shared_ptr<UniquePart>> candidates = parts;
    for (const auto& known : database.GetAllUniqueParts())
        candidates.push_back(known);
    std::vector<std::unique_ptr<Platform>> newPlatforms;
    for (ReadPlatformObject* object : platformObjects) {
        for (ReadInstance& read : object->instances) {
            if (read.damaged) {
                error = L"An instance holds a value that cannot be read.";
                return false;
            }
            if (read.uniquePart == UINT32_MAX && read.reference) {
                // A part no one answers for takes its instance out of the file.
                if (std::shared_ptr<UniquePart> found = FindReferencedPart(candidates, *read.reference)) {
                    read.instance->SetUniquePart(std::move(found));
                    object->platform->AddPartInstance(std::move(read.instance));
                }
                continue;
            }
            // Unlike a reference, a number points within this file, so one that leads nowhere
            // refuses the whole file instead of dropping the instance.
            const auto found = byNumber.find(read.uniquePart);
            if (found == byNumber.end()) {
                error = L"An instance refers to a unique part the file does not hold.";
                return false;
            }
            read.instance->SetUniquePart(found->second);
            object->platform->AddPartInstance(std::move(read.instance));
        }
        newPlatforms.push_back(std::move(object->platform));
    }
    // Everything resolved: the database takes it.
    for (auto& part : parts)
        database.AddUniquePart(std::move(part));
    for (auto& platform : newPlatforms)
        database.AddPlatform(std::move(platform));
    for (SliceSet& set : sliceSets)
        database.AddSliceSet(std::move(set));
    // What is left are the meshes no part took. Of three meshes with number 1 used by a part, 0
    // and 2 become stand-alone, each with the transform at its own index.
    for (size_t i = 0; i < meshes.size(); ++i)
        if (meshes[i])
            database.GetStandAloneMeshes().push_back({std::move(meshes[i]), meshTransforms[i], {}});
    return true;
}

} // namespace HvnAM
