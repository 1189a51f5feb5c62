#pragma once

#include "Settings/LumoSettingsSection.h"

#include "Intelligence/DictationMode.h"

#include <QList>
#include <QObject>

#include <functional>

class Application;

// One mode as the mode buttons of the menu and the chips of the dashboard show it.
struct ModeChoice {
    DictationMode mode;
    // The stored selection (not a digit or application-rule mode of the running dictation).
    bool isSelected = false;
    bool isReady = false;

    friend bool operator==(const ModeChoice&, const ModeChoice&) = default;
};

// The modes of the settings with their selection and readiness, for a view that lets the user pick one.
// Readiness asks the keyring's remembered key presence, the environment and the executable folders, so it is
// taken again only when it can have changed: when the settings or Ollama's reachability change, after the
// credentials change, and whenever the view asks (refresh(), when it is shown).
class ModeChoices : public QObject {
    Q_OBJECT
public:
    // `openSettings` opens the settings window on a section.
    ModeChoices(Application& app, std::function<void(LumoSettingsSection)> openSettings,
                QObject* parent = nullptr);

    const QList<ModeChoice>& choices() const { return m_choices; }
    // What a mode that is not ready says when pointed at.
    static QString notReadyToolTip();

    // Takes selection and readiness again; changed() follows when they differ.
    void refresh();
    // What a click on a mode does: a ready mode (asked again now) becomes the selected one; one that is not
    // leaves the selection alone and opens the settings on the section for language models and modes.
    void choose(const DictationMode& mode);

Q_SIGNALS:
    void changed();

private:
    Application& m_app;
    std::function<void(LumoSettingsSection)> m_openSettings;
    QList<ModeChoice> m_choices;
};
