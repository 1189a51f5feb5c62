#include "Platform/CanberraEventSounds.h"

#include "Foundation/LumoError.h"
#include "Platform/EventSoundFiles.h"
#include "Platform/SharedLibrary.h"

#include <canberra.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace {
constexpr int stopWaitMs = 1000;

// libcanberra's functions, looked up when the first sound plays rather than linked: the library and its
// backends' chain would otherwise be loaded before every start.
struct CanberraFunctions {
    bool loaded = false;
    decltype(&ca_context_create) contextCreate = nullptr;
    decltype(&ca_context_destroy) contextDestroy = nullptr;
    decltype(&ca_context_change_props) contextChangeProps = nullptr;
    decltype(&ca_context_play_full) contextPlayFull = nullptr;
    decltype(&ca_proplist_create) proplistCreate = nullptr;
    decltype(&ca_proplist_destroy) proplistDestroy = nullptr;
    decltype(&ca_proplist_sets) proplistSets = nullptr;
};

const CanberraFunctions& canberra()
{
    static const CanberraFunctions functions = [] {
        static SharedLibrary library("libcanberra.so.0", "event sounds");
        CanberraFunctions found;
        found.loaded = library.resolve(found.contextCreate, "ca_context_create") &&
                       library.resolve(found.contextDestroy, "ca_context_destroy") &&
                       library.resolve(found.contextChangeProps, "ca_context_change_props") &&
                       library.resolve(found.contextPlayFull, "ca_context_play_full") &&
                       library.resolve(found.proplistCreate, "ca_proplist_create") &&
                       library.resolve(found.proplistDestroy, "ca_proplist_destroy") &&
                       library.resolve(found.proplistSets, "ca_proplist_sets");
        return found;
    }();
    return functions;
}
} // namespace

// Used by the queued jobs only, one at a time.
struct CanberraEventSounds::Player {
    QString folder;
    ca_context* context = nullptr;

    ~Player()
    {
        if (context) {
            canberra().contextDestroy(context);
        }
    }

    bool open()
    {
        if (context) {
            return true;
        }
        if (!canberra().loaded || canberra().contextCreate(&context) != CA_SUCCESS) {
            context = nullptr;
            return false;
        }
        canberra().contextChangeProps(context, CA_PROP_APPLICATION_NAME, "Lumo", CA_PROP_APPLICATION_ID,
                                      "dk.tesk.lumo", nullptr);
        return true;
    }

    void play(EventSound sound, double volume)
    {
        QString path;
        try {
            path = EventSoundFiles::ensure(sound, folder);
        } catch (const LumoError&) {
            return;
        }
        if (!open()) {
            return;
        }
        ca_proplist* properties = nullptr;
        const CanberraFunctions& library = canberra();
        if (library.proplistCreate(&properties) != CA_SUCCESS) {
            return;
        }
        library.proplistSets(properties, CA_PROP_MEDIA_FILENAME, QFile::encodeName(path).constData());
        library.proplistSets(properties, CA_PROP_MEDIA_ROLE, "event");
        library.proplistSets(properties, CA_PROP_CANBERRA_VOLUME, decibels(volume).constData());
        // With a finish callback the call returns once the sound has started instead of when it has ended.
        library.contextPlayFull(
            context, 0, properties, [](ca_context*, uint32_t, int, void*) {}, nullptr);
        library.proplistDestroy(properties);
    }

    // The library takes the volume in decibels, written in the C locale; 0 is the sound as recorded.
    static QByteArray decibels(double volume)
    {
        const double factor = std::clamp(volume, 0.0001, 1.0);
        return QByteArray::number(20 * std::log10(factor), 'f', 2);
    }
};

CanberraEventSounds::CanberraEventSounds(QString soundFolder)
    : m_player(std::make_shared<Player>())
    , m_worker(std::make_unique<QThreadPool>())
{
    m_player->folder = soundFolder.isEmpty() ? EventSoundFiles::defaultFolder() : std::move(soundFolder);
    m_worker->setMaxThreadCount(1);
}

CanberraEventSounds::~CanberraEventSounds()
{
    m_worker->clear();
    if (!m_worker->waitForDone(stopWaitMs)) {
        // Destroying the pool would wait for the stuck call: the pool is left behind, and the player goes
        // with the job that holds it when the call returns.
        QThreadPool* stuck = m_worker.release();
        stuck->setExpiryTimeout(0);
    }
}

void CanberraEventSounds::play(EventSound sound, double volume)
{
    m_worker->start([player = m_player, sound, volume] { player->play(sound, volume); });
}
