#pragma once
// The two small bases of the model of older project files: a notifier that tells its
// listeners of changes, and a reference count that deletes its object with the last holder.
// Both lists of a notifier-listener pair are kept in step, so either side may go first.
#include <list>

namespace Old {

class MNotifier;

class MListener {
public:
    MListener() = default;
    MListener(const MListener&) = delete;
    MListener& operator=(const MListener&) = delete;
    // Leaves every notifier it listens to.
    virtual ~MListener();

    // A change of the notifier: `code` and `data` are the notifier's own.
    virtual void OnNotify(MNotifier* notifier, int code, void* data);
    // The notifier goes away; it has already dropped this listener.
    virtual void OnNotifierGone(MNotifier* notifier);

    const std::list<MNotifier*>& GetNotifiers() const { return m_notifiers; }

    bool listenerActive = true;

private:
    friend class MNotifier;
    std::list<MNotifier*> m_notifiers;
};

class MNotifier {
public:
    MNotifier() = default;
    MNotifier(const MNotifier&) = delete;
    MNotifier& operator=(const MNotifier&) = delete;
    // Tells each listener once that it goes, and unlinks them all.
    virtual ~MNotifier();

    // Nothing when the listener is already there.
    void AddListener(MListener* listener);
    void RemoveListener(MListener* listener);
    // Each active listener in list order, when the notifier is active. A listener may
    // leave while it is told.
    void Notify(int code, void* data);

    const std::list<MListener*>& GetListeners() const { return m_listeners; }

    bool notifierActive = true;

private:
    std::list<MListener*> m_listeners;
};

class MSharable {
public:
    MSharable() = default;
    MSharable(const MSharable&) = delete;
    MSharable& operator=(const MSharable&) = delete;
    virtual ~MSharable();

    // The new count.
    int Retain();
    // The new count; at 0 the object is deleted.
    int Release();
    int GetRetainCount() const { return m_count; }

private:
    int m_count = 0;
};

} // namespace Old
