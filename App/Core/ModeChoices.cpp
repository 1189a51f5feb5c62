#include "Core/ModeChoices.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Settings/CredentialPresence.h"
#include "Settings/LumoNotificationNames.h"

#include "Platform/NotificationCenter.h"

ModeChoices::ModeChoices(Application& app, std::function<void(LumoSettingsSection)> openSettings,
                         QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_openSettings(std::move(openSettings))
{
    connect(&m_app.state(), &AppState::settingsChanged, this, &ModeChoices::refresh);
    connect(&m_app.state(), &AppState::ollamaReachableChanged, this, &ModeChoices::refresh);
    // A key's presence learned from the keyring in the background.
    connect(&CredentialPresence::instance(), &CredentialPresence::changed, this, &ModeChoices::refresh);
    // Queued: the configuration's own listener renews the remembered key presence first.
    connect(
        &NotificationCenter::instance(), &NotificationCenter::posted, this,
        [this](const QString& name) {
            if (name == lumoCredentialsDidChange()) {
                refresh();
            }
        },
        Qt::QueuedConnection);
    refresh();
}

QString ModeChoices::notReadyToolTip()
{
    //: Tooltip on a mode without a configured LLM
    return tr("Requires setup — click to open Settings");
}

void ModeChoices::refresh()
{
    const LumoAppSettings& settings = m_app.state().settings();
    QList<ModeChoice> choices;
    choices.reserve(settings.modes.size());
    for (const DictationMode& mode : settings.modes) {
        choices.append(ModeChoice{mode, mode.id == settings.selectedModeID, m_app.isModeReady(mode)});
    }
    if (choices == m_choices) {
        return;
    }
    m_choices = std::move(choices);
    Q_EMIT changed();
}

void ModeChoices::choose(const DictationMode& mode)
{
    if (m_app.isModeReady(mode)) {
        m_app.selectMode(mode);
        return;
    }
    m_openSettings(LumoSettingsSection::intelligence);
}
