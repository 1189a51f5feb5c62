#include "Windows/SettingsStandInWindow.h"

#include "Core/AppState.h"

#include "Platform/UserDefaults.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsStandInWindow::SettingsStandInWindow(const AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_summary(new QLabel(this))
{
    //: Settings window title
    setWindowTitle(tr("Lumo Settings"));
    resize(520, 320);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* note = new QLabel(this);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    //: Settings stand-in; %1 is the settings file
    note->setText(
        tr("The settings window is not part of this version yet. The settings are stored in %1; API "
           "keys are read from the desktop keyring or the environment (for example GROQ_API_KEY).")
            .arg(UserDefaults::standard().filePath()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(m_summary);
    layout->addWidget(note);
    layout->addStretch();
    showSettings();
    connect(&m_state, &AppState::settingsChanged, this, &SettingsStandInWindow::showSettings);
}

void SettingsStandInWindow::showSettings()
{
    const LumoAppSettings& settings = m_state.settings();
    //: Settings stand-in summary
    m_summary->setText(
        tr("Engine: %1\nDictation key: %2\nLanguage: %3")
            .arg(shortTitle(settings.speechBackend), title(settings.shortcut), title(settings.language)));
}
