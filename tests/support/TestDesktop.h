#pragma once

#include "Platform/DesktopApplications.h"
#include "Platform/EventSounds.h"
#include "Platform/SyntheticPaste.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMetaObject>
#include <QStringList>

#include <optional>
#include <utility>

// The desktop of a test of the application core without a real one: the paste chord records what the
// clipboard held when it was sent and then takes the text as a target would; the frontmost application is
// whatever the test says; sounds are recorded instead of played. The X11 and sound-server implementations
// have their own tests; what is tested with these is what the core decides to paste, name and play.
class RecordingPasteKeys final : public SyntheticPaste {
public:
    // What the clipboard held at each chord.
    QStringList pasted;
    bool chordAvailable = true;

    QCoro::Task<void> catchUp() override { co_return; }
    PasteTarget focusedTarget() override { return {}; }

    bool postPasteChord(const PasteTarget&) override
    {
        if (!chordAvailable) {
            return false;
        }
        pasted.append(QGuiApplication::clipboard()->text());
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT targetTookClipboard(); }, Qt::QueuedConnection);
        return true;
    }
};

class FixedDesktopApplications final : public DesktopApplications {
public:
    std::optional<DesktopApplication> front;

    std::optional<DesktopApplication> frontmost() override { return front; }
    QList<DesktopApplication> running() override
    {
        return front ? QList<DesktopApplication>{*front} : QList<DesktopApplication>{};
    }
};

class RecordingEventSounds final : public EventSounds {
public:
    QList<std::pair<EventSound, double>> played;

    void play(EventSound sound, double volume) override { played.append({sound, volume}); }
};
