#pragma once
// How the scene model tells the rest of the program about its changes: a notifier hands
// each of its enabled listeners a notification object whose class says what happened.
// Everything runs on the user-interface thread; nothing here takes a lock.
#include <cstdint>
#include <functional>
#include <vector>

#include <boost/noncopyable.hpp>

class MListener;

// A notification lives for one delivery (as a rule on the sender's stack); receivers tell
// its kind by a runtime-type cast.
class INotification {
public:
    virtual ~INotification() = default;
};

class MNotifier : private boost::noncopyable {
public:
    MNotifier() = default;
    virtual ~MNotifier();

    // Once per listener; the listener learns of this notifier too.
    virtual void AddListener(MListener* listener);
    virtual void RemoveListener(MListener* listener);
    // To every enabled listener in the order of registration. Listeners removed (or
    // destroyed) during the delivery are skipped, listeners added are reached in the same
    // pass after the others.
    virtual void Notify(INotification* notification);

    // Public state: owners enable the notifier when it is ready.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool HasListener(const MListener* listener) const;
    size_t GetListenerCount() const;

private:
    friend class MListener;
    // The entry only, from the listener's side.
    void Forget(MListener* listener);

    bool m_enabled = false;
    std::vector<MListener*> m_listeners;
    // Deliveries under way: removals then leave a hole that the outermost one closes.
    int m_delivering = 0;
    bool m_holes = false;
};

class MListener : private boost::noncopyable {
public:
    MListener() = default;
    // Leaves every notifier it is registered with.
    virtual ~MListener();

    // The entry a notifier calls: hands the notification to OnNotify.
    virtual void Receive(INotification* notification) { OnNotify(notification); }
    virtual void OnNotify(INotification* notification) = 0;

    bool IsListeningTo(const MNotifier* notifier) const;
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    friend class MNotifier;
    bool m_enabled = false;
    std::vector<MNotifier*> m_notifiers;
};

// Mutes an enabled notifier for the scope (also when left by an exception); a notifier that
// was already disabled is left alone, so nested scopes restore the outer state.
class ScopedNotificationSuspend : private boost::noncopyable {
public:
    explicit ScopedNotificationSuspend(MNotifier& notifier);
    ~ScopedNotificationSuspend();

private:
    MNotifier& m_notifier;
    bool m_muted;
};

namespace CorvanCore {

class DataSet;
class IDataItem;
class ISelectable;
class IVisible;

namespace Notifications {

class DataSetActivated : public INotification {};
class ClearingDatabase : public INotification {};

template <class T>
class ObjectNotification : public INotification {
public:
    explicit ObjectNotification(T* object) : m_object(object) {}
    T* GetObject() const { return m_object; }

private:
    T* m_object;
};

template <class T>
class NewObjectNotificationT : public ObjectNotification<T> {
    using ObjectNotification<T>::ObjectNotification;
};
template <class T>
class ObjectDeletedNotificationT : public ObjectNotification<T> {
    using ObjectNotification<T>::ObjectNotification;
};
template <class T>
class ObjectsChangedNotificationT : public ObjectNotification<T> {
    using ObjectNotification<T>::ObjectNotification;
};
template <class T>
class ChangeNotificationT : public ObjectNotification<T> {
    using ObjectNotification<T>::ObjectNotification;
};

// The summary the application shell sends at idle: the change bits of the burst.
class OperationCompleted : public INotification {
public:
    explicit OperationCompleted(uint32_t changes) : m_changes(changes) {}
    uint32_t GetChanges() const { return m_changes; }

private:
    uint32_t m_changes;
};

// What the operation manager tells its listeners; undo and redo both send the undo pair.
class BeforeExecuteOperation : public INotification {};
class AfterExecuteOperation : public INotification {};
class BeforeUndo : public INotification {};
class AfterUndo : public INotification {};

namespace Old {
// The coded notification of the document: an item (usually a part) or a small value, and a
// code from a space that the document shares with other senders.
class Notification : public INotification {
public:
    Notification(void* data, int32_t code) : m_data(data), m_code(code) {}
    void* GetData() const { return m_data; }
    // The datum read as a number (code 6 carries an operation kind).
    intptr_t GetValue() const { return reinterpret_cast<intptr_t>(m_data); }
    int32_t GetCode() const { return m_code; }

private:
    void* m_data;
    int32_t m_code;
};
} // namespace Old

// What one notification contributes to the proxy's change bits.
enum ChangeBits : uint32_t {
    ItemAdded = 0x1,
    ItemRemoved = 0x2,
    PartAdded = 0x4,
    PartRemoved = 0x8,
    SelectionChanged = 0x10,
    VisibilityChanged = 0x20,
    DataSetAdded = 0x40,
    DataSetRemoved = 0x80,
    DataSetItemsChanged = 0x100,
    DataSetChanged = 0x200,
    ActiveDataSetChanged = 0x400,
};
uint32_t GetChangeBits(INotification* notification);

} // namespace Notifications

// Codes the model posts on the document's notifier.
enum DocumentNotificationCode : int32_t {
    DocUndoFileRestored = 6, // value: the operation kind whose undo file was read back
    DocPartsAdded = 7,
    DocPartsChanged = 9,
    DocMarkingChanged = 20, // data: the part whose marks changed
    DocPartsCut = 33,
};

// The document's notifier, which the document installs while it lives; the model posts its
// coded notifications there without knowing the document. Null removes it.
void SetDocumentNotifier(MNotifier* notifier);
MNotifier* GetDocumentNotifier();
// Delivers a coded notification with an item; false without a document notifier.
bool PostDocumentNotification(int32_t code, void* data);
// The same with a number as datum.
bool PostDocumentNotificationValue(int32_t code, intptr_t value);

// A full redraw of the views, as the main frame installs it while it lives; nothing
// without one. An empty function removes it.
void SetRedrawAllViewsHandler(std::function<void()> handler);
void RedrawAllViews();

} // namespace CorvanCore

// What the main frame tells the database's listeners once it has rebuilt its menus and
// toolbars: menu handles taken before it are gone (the print-queue module builds its menu
// again).
namespace Zirov3I {
class UIUpdated : public INotification {};
} // namespace Zirov3I
