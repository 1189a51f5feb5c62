#include "Platform/Keyring.h"

#include "Platform/KeyringStatus.h"
#include "Platform/SessionBus.h"
#include "Platform/SharedLibrary.h"

#include <libsecret/secret.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>

KeyringError::KeyringError(QString message, Kind kind)
    : m_message(std::move(message))
    , m_kind(kind)
{
}

namespace {

// libsecret's functions, and those of GIO and GObject it brings along, looked up on the first keyring call
// rather than linked: the library and its chain would otherwise be loaded before every start.
struct SecretFunctions {
    bool loaded = false;
    decltype(&secret_password_lookupv_binary_sync) lookupBinary = nullptr;
    decltype(&secret_password_searchv_sync) search = nullptr;
    decltype(&secret_password_storev_binary_sync) storeBinary = nullptr;
    decltype(&secret_password_clearv_sync) clear = nullptr;
    decltype(&secret_retrievable_get_attributes) retrievableAttributes = nullptr;
    decltype(&secret_retrievable_retrieve_secret_sync) retrievableSecret = nullptr;
    decltype(&secret_value_new) valueNew = nullptr;
    decltype(&secret_value_get) valueGet = nullptr;
    decltype(&secret_value_unref) valueUnref = nullptr;
    decltype(&g_io_error_quark) ioErrorQuark = nullptr;
    decltype(&g_dbus_error_quark) dbusErrorQuark = nullptr;
    decltype(&g_bus_get_sync) busGet = nullptr;
    decltype(&g_dbus_connection_set_exit_on_close) setExitOnClose = nullptr;
    decltype(&g_cancellable_new) cancellableNew = nullptr;
    decltype(&g_cancellable_cancel) cancellableCancel = nullptr;
    decltype(&g_cancellable_is_cancelled) cancellableIsCancelled = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
};

const SecretFunctions& libsecret()
{
    static const SecretFunctions functions = [] {
        static SharedLibrary library("libsecret-1.so.0", "the keyring");
        SecretFunctions found;
        found.loaded = library.resolve(found.lookupBinary, "secret_password_lookupv_binary_sync") &&
                       library.resolve(found.search, "secret_password_searchv_sync") &&
                       library.resolve(found.storeBinary, "secret_password_storev_binary_sync") &&
                       library.resolve(found.clear, "secret_password_clearv_sync") &&
                       library.resolve(found.retrievableAttributes, "secret_retrievable_get_attributes") &&
                       library.resolve(found.retrievableSecret, "secret_retrievable_retrieve_secret_sync") &&
                       library.resolve(found.valueNew, "secret_value_new") &&
                       library.resolve(found.valueGet, "secret_value_get") &&
                       library.resolve(found.valueUnref, "secret_value_unref") &&
                       library.resolve(found.ioErrorQuark, "g_io_error_quark") &&
                       library.resolve(found.dbusErrorQuark, "g_dbus_error_quark") &&
                       library.resolve(found.busGet, "g_bus_get_sync") &&
                       library.resolve(found.setExitOnClose, "g_dbus_connection_set_exit_on_close") &&
                       library.resolve(found.cancellableNew, "g_cancellable_new") &&
                       library.resolve(found.cancellableCancel, "g_cancellable_cancel") &&
                       library.resolve(found.cancellableIsCancelled, "g_cancellable_is_cancelled") &&
                       library.resolve(found.objectUnref, "g_object_unref");
        return found;
    }();
    return functions;
}

// Items are matched by their attributes only, so items that another program (or an earlier version)
// created for the same service and account are found too.
const SecretSchema schema = {
    "dk.tesk.lumo.Credential",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// What the background question asks for: an item nobody has, so only the keyring's answer matters.
const QString probeService = QStringLiteral("dk.tesk.lumo.keyring-probe");

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct HashTableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueDeleter {
    void operator()(SecretValue* value) const { libsecret().valueUnref(value); }
};
struct ListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, libsecret().objectUnref); }
};
using ErrorPointer = std::unique_ptr<GError, GErrorDeleter>;
using ValuePointer = std::unique_ptr<SecretValue, SecretValueDeleter>;
using ListPointer = std::unique_ptr<GList, ListDeleter>;

// The attribute table keeps pointers into these byte arrays, so they live as long as the table.
class Attributes {
public:
    Attributes(const QString& service, const std::optional<QString>& account)
        : m_service(service.toUtf8())
        , m_account(account.value_or(QString()).toUtf8())
        , m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table.get(), const_cast<char*>("service"), m_service.data());
        if (account) {
            g_hash_table_insert(m_table.get(), const_cast<char*>("account"), m_account.data());
        }
    }
    GHashTable* table() const { return m_table.get(); }

private:
    QByteArray m_service;
    QByteArray m_account;
    std::unique_ptr<GHashTable, HashTableDeleter> m_table;
};

KeyringError notAnswering()
{
    return KeyringError(QStringLiteral("The keyring is not answering (no reply within %1 seconds)")
                            .arg(Keyring::answerLimitSeconds),
                        KeyringError::Kind::notAnswering);
}

// A call that got no reply at all, as opposed to an error the keyring or the bus sent back.
bool isSilence(const GError* error)
{
    const GQuark ioError = libsecret().ioErrorQuark();
    const GQuark dbusError = libsecret().dbusErrorQuark();
    return g_error_matches(error, ioError, G_IO_ERROR_CANCELLED) ||
           g_error_matches(error, ioError, G_IO_ERROR_TIMED_OUT) ||
           g_error_matches(error, dbusError, G_DBUS_ERROR_NO_REPLY) ||
           g_error_matches(error, dbusError, G_DBUS_ERROR_TIMEOUT) ||
           g_error_matches(error, dbusError, G_DBUS_ERROR_TIMED_OUT);
}

void throwIfFailed(GError* rawError, const char* what)
{
    ErrorPointer error(rawError);
    if (!error) {
        return;
    }
    if (isSilence(error.get())) {
        throw notAnswering();
    }
    throw KeyringError(
        QStringLiteral("Keyring %1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(error->message)));
}

QByteArray bytesOf(SecretValue* value)
{
    gsize length = 0;
    const gchar* data = libsecret().valueGet(value, &length);
    return QByteArray(data, qsizetype(length));
}

// GLib ends the whole process (SIGTERM) when its session bus connection closes. A bus that goes away may only
// fail the keyring calls that need it. GLib keeps the shared connection only while somebody holds it, so the
// reference is held for the life of the process, and libsecret uses this very connection. Keyring thread
// only.
void keepTheProcessWhenTheBusCloses(GCancellable* cancellable)
{
    static GDBusConnection* bus = nullptr;
    if (bus) {
        return;
    }
    GError* rawError = nullptr;
    bus = libsecret().busGet(G_BUS_TYPE_SESSION, cancellable, &rawError);
    const ErrorPointer ignored(rawError);
    if (bus) {
        libsecret().setExitOnClose(bus, FALSE);
    }
}

// One call into libsecret, handed to the keyring thread. `finished` is set (under `mutex`) once `work` has
// run; the caller that gave up waiting has cancelled it and left, so nothing `work` writes refers to it.
struct Job {
    std::function<void(GCancellable*)> work;
    GCancellable* cancellable = libsecret().cancellableNew();
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;

    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() { libsecret().objectUnref(cancellable); }
};

// The one thread on which every libsecret call runs, one after the other. A call that takes too long is
// cancelled through its GCancellable, which makes libsecret give up at once, so the thread is free again.
class KeyringThread {
public:
    static KeyringThread& instance()
    {
        static KeyringThread thread;
        return thread;
    }

    KeyringThread(const KeyringThread&) = delete;
    KeyringThread& operator=(const KeyringThread&) = delete;

    ~KeyringThread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            for (const std::shared_ptr<Job>& job : m_queue) {
                libsecret().cancellableCancel(job->cancellable);
            }
            if (m_current) {
                libsecret().cancellableCancel(m_current->cancellable);
            }
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void submit(std::shared_ptr<Job> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    // False when the job did not finish within `limit`; it has been cancelled then.
    bool runAndWait(const std::shared_ptr<Job>& job, std::chrono::seconds limit)
    {
        submit(job);
        std::unique_lock lock(job->mutex);
        if (job->finishedChanged.wait_for(lock, limit, [&] { return job->finished; })) {
            return true;
        }
        libsecret().cancellableCancel(job->cancellable);
        return false;
    }

private:
    KeyringThread()
        : m_thread([this] { run(); })
    {
    }

    void run()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty()) {
                    return;
                }
                job = m_queue.front();
                m_queue.pop_front();
                m_current = job;
            }
            if (!libsecret().cancellableIsCancelled(job->cancellable)) {
                keepTheProcessWhenTheBusCloses(job->cancellable);
                job->work(job->cancellable);
            }
            {
                const std::lock_guard lock(m_mutex);
                m_current.reset();
            }
            {
                const std::lock_guard lock(job->mutex);
                job->finished = true;
            }
            job->finishedChanged.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::shared_ptr<Job> m_current;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts running once everything above exists
};

bool askedAgain(GCancellable* cancellable);

// While the keyring is not answering, one question at a time is asked again in the background, for as long
// as it stays silent; the first answer makes it "answering" again.
void askInBackground()
{
    static std::atomic<bool> asking{false};
    if (asking.exchange(true)) {
        return;
    }
    auto job = std::make_shared<Job>();
    job->work = [](GCancellable* cancellable) {
        const bool answered = askedAgain(cancellable);
        asking = false;
        if (answered) {
            KeyringStatus::instance().report(KeyringStatus::State::answering);
        } else if (!libsecret().cancellableIsCancelled(cancellable)) {
            askInBackground();
        }
    };
    KeyringThread::instance().submit(std::move(job));
}

bool askedAgain(GCancellable* cancellable)
{
    const Attributes attributes(probeService, std::nullopt);
    GError* rawError = nullptr;
    ListPointer found(
        libsecret().search(&schema, attributes.table(), SECRET_SEARCH_NONE, cancellable, &rawError));
    const ErrorPointer error(rawError);
    return !error || !isSilence(error.get());
}

// Runs `body` on the keyring thread and waits for it at most the answer limit.
template <typename T> T call(std::function<T(GCancellable*)> body)
{
    if (!SessionBus::isAvailable()) {
        KeyringStatus::instance().report(KeyringStatus::State::noSessionBus);
        throw KeyringError(QStringLiteral("There is no session bus, so the keyring cannot be reached"),
                           KeyringError::Kind::noSessionBus);
    }
    if (!libsecret().loaded) {
        throw KeyringError(
            QStringLiteral("The keyring cannot be reached: libsecret-1.so.0 cannot be loaded"));
    }
    if (KeyringStatus::instance().state() == KeyringStatus::State::notAnswering) {
        askInBackground();
        throw notAnswering();
    }
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct Outcome {
        std::optional<Value> value;
        std::exception_ptr error;
    };
    // Shared with the job: a caller that gave up leaves the job something to write to.
    auto outcome = std::make_shared<Outcome>();
    auto job = std::make_shared<Job>();
    job->work = [outcome, body = std::move(body)](GCancellable* cancellable) {
        try {
            if constexpr (std::is_void_v<T>) {
                body(cancellable);
                outcome->value.emplace();
            } else {
                outcome->value.emplace(body(cancellable));
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
    };
    if (!KeyringThread::instance().runAndWait(job, std::chrono::seconds(Keyring::answerLimitSeconds))) {
        KeyringStatus::instance().report(KeyringStatus::State::notAnswering);
        askInBackground();
        throw notAnswering();
    }
    if (outcome->error) {
        try {
            std::rethrow_exception(outcome->error);
        } catch (const KeyringError& error) {
            if (error.kind() == KeyringError::Kind::notAnswering) {
                KeyringStatus::instance().report(KeyringStatus::State::notAnswering);
                askInBackground();
            } else {
                KeyringStatus::instance().report(KeyringStatus::State::answering);
            }
            throw;
        }
    }
    KeyringStatus::instance().report(KeyringStatus::State::answering);
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

} // namespace

namespace Keyring {

std::optional<QByteArray> read(const QString& service, const QString& account)
{
    return call<std::optional<QByteArray>>([service, account](GCancellable* cancellable) {
        const Attributes attributes(service, account);
        GError* error = nullptr;
        ValuePointer value(libsecret().lookupBinary(&schema, attributes.table(), cancellable, &error));
        throwIfFailed(error, "read");
        return value ? std::optional(bytesOf(value.get())) : std::nullopt;
    });
}

bool contains(const QString& service, const QString& account)
{
    return call<bool>([service, account](GCancellable* cancellable) {
        const Attributes attributes(service, account);
        GError* error = nullptr;
        ListPointer found(
            libsecret().search(&schema, attributes.table(), SECRET_SEARCH_NONE, cancellable, &error));
        throwIfFailed(error, "search");
        return found != nullptr;
    });
}

void write(const QString& service, const QString& account, const QByteArray& secret)
{
    call<void>([service, account, secret](GCancellable* cancellable) {
        const Attributes attributes(service, account);
        ValuePointer value(libsecret().valueNew(secret.constData(), secret.size(), "text/plain"));
        const QByteArray label = account.toUtf8();
        GError* error = nullptr;
        const gboolean stored =
            libsecret().storeBinary(&schema, attributes.table(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                    value.get(), cancellable, &error);
        throwIfFailed(error, "write");
        if (!stored) {
            throw KeyringError(QStringLiteral("Keyring write failed: the keyring did not store the item"));
        }
    });
}

bool remove(const QString& service, const QString& account)
{
    return call<bool>([service, account](GCancellable* cancellable) {
        const Attributes attributes(service, account);
        GError* error = nullptr;
        const gboolean removed = libsecret().clear(&schema, attributes.table(), cancellable, &error);
        throwIfFailed(error, "delete");
        return removed != FALSE;
    });
}

QList<KeyringItem> items(const QString& service)
{
    return call<QList<KeyringItem>>([service](GCancellable* cancellable) {
        const Attributes attributes(service, std::nullopt);
        GError* error = nullptr;
        // No unlock flag: a locked item is left out rather than raising a password prompt.
        const auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
        ListPointer found(libsecret().search(&schema, attributes.table(), flags, cancellable, &error));
        throwIfFailed(error, "search");
        QList<KeyringItem> result;
        for (GList* node = found.get(); node; node = node->next) {
            auto* item = static_cast<SecretRetrievable*>(node->data);
            const std::unique_ptr<GHashTable, HashTableDeleter> itemAttributes(
                libsecret().retrievableAttributes(item));
            const auto* account =
                static_cast<const char*>(g_hash_table_lookup(itemAttributes.get(), "account"));
            // An item whose secret the keyring will not hand out without unlocking is left out, like a locked
            // one.
            GError* itemError = nullptr;
            ValuePointer value(libsecret().retrievableSecret(item, cancellable, &itemError));
            ErrorPointer ignored(itemError);
            if (account && value) {
                result.append({QString::fromUtf8(account), bytesOf(value.get())});
            }
        }
        return result;
    });
}

} // namespace Keyring
