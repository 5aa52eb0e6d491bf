#pragma once
// Small services of the render layer and the dialogs: the colour state of a mesh's textured
// triangle container (a change drops the vertex streams so that the next draw builds them
// again), the result list of a section display with the removal of its low-level entries,
// the deletion of an owned object during clean-up, and the log-provider interface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The textured triangles of a mesh as the renderer draws them: the drawing flag and colour
// they were built for, and the vertex streams built from the mesh.
class IVVertexContainerSTLDataTrianglesTextured {
public:
    struct Streams {
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> textureCoordinates;
    };

    virtual ~IVVertexContainerSTLDataTrianglesTextured() = default;

    // Equal flag and components change nothing; any difference (a component that is not a
    // number always differs) stores them and releases the streams.
    void SetColour(bool flag, const float colour[4]);
    void SetStreams(std::unique_ptr<Streams> streams) { m_streams = std::move(streams); }
    const Streams* GetStreams() const { return m_streams.get(); }
    virtual void ReleaseStreams() { m_streams.reset(); }

    bool GetFlag() const { return m_flag; }
    const float* GetColour() const { return m_colour; }

private:
    bool m_flag = false;
    float m_colour[4] = {0, 0, 0, 0};
    std::unique_ptr<Streams> m_streams;
};

// An entry of a section display's result list, owned by the list.
struct SectionResultEntry {
    virtual ~SectionResultEntry() = default;
    uint32_t level = 0;
    SectionResultEntry* previous = nullptr;
    SectionResultEntry* next = nullptr;
};

class SectionResultList {
public:
    SectionResultList() = default;
    SectionResultList(const SectionResultList&) = delete;
    SectionResultList& operator=(const SectionResultList&) = delete;
    ~SectionResultList() { Clear(); }

    void Append(std::unique_ptr<SectionResultEntry> entry);
    void Clear();
    // Unlinks and deletes the entry.
    void Remove(SectionResultEntry* entry);

    SectionResultEntry* head = nullptr;
    SectionResultEntry* tail = nullptr;
    uint32_t count = 0;
};

// Deletes every entry below level 3; the others keep their order.
void RemoveLowLevelEntries(SectionResultList& list);

// Clean-up step of owners: deletes the held object; the variable keeps its value.
template <class T>
void DeleteOwnedObject(T* const& object)
{
    delete object;
}

// Gives the texts of a dialog's log; the defaults are empty.
class ILogProvider {
public:
    virtual ~ILogProvider() {}
    virtual std::wstring GetLogText(int32_t writerId);
    virtual std::wstring GetFullLogText();
};
