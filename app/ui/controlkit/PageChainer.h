#pragma once
// The cursor with which a wizard walks through its pages. The wizard asks HasNextPage and
// HasPreviousPage before it moves (to enable Back and to caption Next), so the 0 that a
// move past either end answers is never taken for a page.
#include <cstddef>
#include <vector>

class IPageChainer {
public:
    virtual ~IPageChainer() = default;
    virtual int GetCurrentPage() = 0;
    // The page moved to; 0 and no move at the last (first) page.
    virtual int NextPage() = 0;
    virtual int PreviousPage() = 0;
    virtual bool HasNextPage() = 0;
    virtual bool HasPreviousPage() = 0;
};

// The pages in the order the wizard registered them.
class PageChainerSequential : public IPageChainer {
public:
    // Must not be asked while no page is registered.
    int GetCurrentPage() override { return m_pages[size_t(m_current)]; }
    int NextPage() override
    {
        if (!HasNextPage())
            return 0;
        return m_pages[size_t(++m_current)];
    }
    int PreviousPage() override
    {
        if (!HasPreviousPage())
            return 0;
        return m_pages[size_t(--m_current)];
    }
    bool HasNextPage() override { return m_current < int(m_pages.size()) - 1; }
    bool HasPreviousPage() override { return m_current != 0; }

    // The wizard appends its pages here.
    std::vector<int> m_pages;

private:
    int m_current = 0;
};
