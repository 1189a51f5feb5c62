#include "Platform/CanberraEventSounds.h"

#include "Foundation/LumoError.h"
#include "Platform/EventSoundFiles.h"

#include <canberra.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace {
constexpr int stopWaitMs = 1000;
} // namespace

// Used by the queued jobs only, one at a time.
struct CanberraEventSounds::Player {
    QString folder;
    ca_context* context = nullptr;

    ~Player()
    {
        if (context) {
            ca_context_destroy(context);
        }
    }

    bool open()
    {
        if (context) {
            return true;
        }
        if (ca_context_create(&context) != CA_SUCCESS) {
            context = nullptr;
            return false;
        }
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Lumo", CA_PROP_APPLICATION_ID,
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
        if (ca_proplist_create(&properties) != CA_SUCCESS) {
            return;
        }
        ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, QFile::encodeName(path).constData());
        ca_proplist_sets(properties, CA_PROP_MEDIA_ROLE, "event");
        ca_proplist_sets(properties, CA_PROP_CANBERRA_VOLUME, decibels(volume).constData());
        // With a finish callback the call returns once the sound has started instead of when it has ended.
        ca_context_play_full(
            context, 0, properties, [](ca_context*, uint32_t, int, void*) {}, nullptr);
        ca_proplist_destroy(properties);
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
