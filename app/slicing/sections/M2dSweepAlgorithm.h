#pragma once
// A plane sweep over 2D edges in groups: every edge starts at its first point and ends at
// its second (the first at or before the second in event order), and a notifier hears each
// step and decides whether the sweep goes on. The intersection-check notifier turns it into
// the test that no two edges of one group cross; only edges active at the same time are
// compared, so the work follows the number of edges overlapping in X.
#include <cstdint>
#include <vector>
#include "kernel/geometry/MMPoint.h"

class M2dSweepAlgorithmEdge {
public:
    M2dSweepAlgorithmEdge() = default;
    M2dSweepAlgorithmEdge(const MMPoint2d<double>& a, const MMPoint2d<double>& b, uint32_t g)
        : first(a), second(b), group(g)
    {
    }
    M2dSweepAlgorithmEdge(const M2dSweepAlgorithmEdge&) = default;
    // Takes the other edge's points; the group stays.
    virtual void Copy(const M2dSweepAlgorithmEdge& other)
    {
        first = other.first;
        second = other.second;
    }
    virtual ~M2dSweepAlgorithmEdge() = default;

    MMPoint2d<double> first;
    MMPoint2d<double> second;
    uint32_t group = 0;
};

// The edges active at a point of the sweep, in no particular order.
class M2dSweepActiveEdges {
public:
    size_t size() const { return m_edges.size(); }
    bool empty() const { return m_edges.empty(); }
    std::vector<M2dSweepAlgorithmEdge*>::const_iterator begin() const { return m_edges.begin(); }
    std::vector<M2dSweepAlgorithmEdge*>::const_iterator end() const { return m_edges.end(); }

private:
    friend class M2dSweepAlgorithm;
    std::vector<M2dSweepAlgorithmEdge*> m_edges;
    std::vector<uint32_t> m_ids; // the edges' numbers in the algorithm's list
};

// Every notification answers whether the sweep goes on.
class M2dSweepAlgorithmNotifierBase {
public:
    // Before the edge becomes active.
    virtual bool OnInsertEdge(const M2dSweepActiveEdges& active, const M2dSweepAlgorithmEdge& edge) = 0;
    // After the edge has left the active set.
    virtual bool OnRemoveEdge(const M2dSweepActiveEdges& active, const M2dSweepAlgorithmEdge& edge);
    // At the start (previous null), between two groups and at the end (next null).
    virtual bool OnGroupChange(const M2dSweepAlgorithmEdge* previous, const M2dSweepAlgorithmEdge* next);
    // The sweep's answer after the last event.
    virtual bool GetResult();
    virtual ~M2dSweepAlgorithmNotifierBase() = default;
};

// Fails as soon as a new edge crosses an active one (edges of one group are active together).
class M2dSweepAlgorithmNotifierIntersectionCheck : public M2dSweepAlgorithmNotifierBase {
public:
    bool OnInsertEdge(const M2dSweepActiveEdges& active, const M2dSweepAlgorithmEdge& edge) override;
    // Edges sharing an end point never cross; otherwise the segment test with a tolerance
    // of 3.140185e-16.
    virtual bool EdgesIntersect(const M2dSweepAlgorithmEdge& a, const M2dSweepAlgorithmEdge& b);
};

class M2dSweepAlgorithm {
public:
    explicit M2dSweepAlgorithm(M2dSweepAlgorithmNotifierBase* notifier = nullptr) : m_notifier(notifier) {}
    M2dSweepAlgorithm(const M2dSweepAlgorithm&) = delete;
    M2dSweepAlgorithm& operator=(const M2dSweepAlgorithm&) = delete;
    virtual ~M2dSweepAlgorithm();

    // Appends the edge and takes it over.
    virtual bool AddEdge(M2dSweepAlgorithmEdge* edge);
    void SetNotifier(M2dSweepAlgorithmNotifierBase* notifier) { m_notifier = notifier; }
    M2dSweepAlgorithmNotifierBase* GetNotifier() const { return m_notifier; }
    const std::vector<M2dSweepAlgorithmEdge*>& GetEdges() const { return m_edges; }

    // False without a notifier or when a notification stops the sweep, else the
    // notifier's result.
    bool Run();

private:
    std::vector<M2dSweepAlgorithmEdge*> m_edges;
    M2dSweepAlgorithmNotifierBase* m_notifier;
};

// Whether the edges have an end point in common (coordinates compared exactly).
bool EdgesShareEndPoint(const M2dSweepAlgorithmEdge& a, const M2dSweepAlgorithmEdge& b);
