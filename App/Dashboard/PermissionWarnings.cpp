#include "Dashboard/PermissionWarnings.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "DisplayTexts.h"
#include "LinuxWording.h"
#include "SettingsWindow/Sections/KeyHandOverHelp.h"
#include "Theme/ElidedLabel.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"
#include "Theme/StatusPill.h"

#include "Platform/SoundSettings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int errorLines = 3;

// The last error: selectable, and at most three lines, the last one ending in "…" when the text goes on.
// Copying gives the text as shown, like the one-line labels that elide.
class ErrorText : public QLabel {
public:
    explicit ErrorText(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFont(KMTheme::monospacedDigitFont(10, QFont::Normal));
        showErrorColour();
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    QString fullText() const { return m_fullText; }
    void setFullText(const QString& text)
    {
        m_fullText = text;
        clamp(width());
    }

    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        if (event->size().width() != event->oldSize().width()) {
            clamp(event->size().width());
        }
    }

    // The appearance reaches the label as a new palette from its window: the error's shade follows it.
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !m_colouring) {
            showErrorColour();
        }
    }

private:
    void showErrorColour()
    {
        m_colouring = true;
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, KMTheme::stateError.resolved(this));
        setPalette(colors);
        m_colouring = false;
    }

    void clamp(int width)
    {
        // Before the first layout the widget has no width of its own: a wide guess, narrowed on resize.
        const qreal available = width > 0 ? width : 700;
        setText(LineClampLabel::clampedLines(m_fullText, font(), errorLines, available).join(u'\n'));
    }

    QString m_fullText;
    bool m_colouring = false;
};

QPushButton* permissionWarningsSmallButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(KMTheme::systemFont(11, QFont::Normal));
    // Tab reaches it; a click leaves the keyboard where it was (the scratchpad keeps what a dictation
    // pastes).
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget* warningRow(StatusPill* pill, QPushButton* button, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pill, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

QWidget* permissionWarningsMakeContent()
{
    auto* content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return content;
}
} // namespace

PermissionWarnings::PermissionWarnings(Application& app, std::function<bool()> accessibilityCheck,
                                       std::function<void(LumoSettingsSection)> openSettings,
                                       std::function<void()> openDiagnostics, QWidget* parent)
    : KMCard(12, permissionWarningsMakeContent(), parent)
    , m_app(app)
    , m_accessibilityCheck(std::move(accessibilityCheck))
    , m_openSettings(std::move(openSettings))
    , m_openDiagnostics(std::move(openDiagnostics))
{
    const KMAdaptiveColor error = KMTheme::stateError;
    m_soundSettings = permissionWarningsSmallButton(LinuxWording::openSoundSettings(), content());
    //: Permission warning pill
    m_microphone =
        warningRow(new StatusPill(tr("Microphone access missing"), error, QStringLiteral("mic.slash.fill")),
                   m_soundSettings, content());
    m_soundSettingsNote = new QLabel(LinuxWording::noSoundSettingsProgram(), content());
    m_soundSettingsNote->setTextFormat(Qt::PlainText);
    m_soundSettingsNote->setWordWrap(true);
    m_soundSettingsNote->setFont(KMTheme::systemFont(11, QFont::Normal));
    m_soundSettingsNote->hide();
    //: Button requesting accessibility permission
    m_grant = permissionWarningsSmallButton(tr("Grant access"), content());
    m_accessibility = warningRow(
        new StatusPill(app.wording().keyboardAccessMissingWarning(), error, QStringLiteral("lock.shield")),
        m_grant, content());
    m_handOver = new KeyHandOverHelp(KeyHandOverHelp::runningLumoCommand(), content());
    //: Dashboard button to the settings page where the engine is set up
    m_engineSettings = permissionWarningsSmallButton(tr("Open Settings"), content());
    m_engineSettings->setObjectName(QStringLiteral("engineSettingsButton"));
    m_enginePill = new StatusPill(QString(), error, QStringLiteral("key.horizontal"));
    m_engine = warningRow(m_enginePill, m_engineSettings, content());
    // The last error, and under it where its recording went and the ways to look further.
    m_failure = new QWidget(content());
    auto* errorText = new ErrorText(m_failure);
    m_error = errorText;
    m_keptRecording = new ElidedLabel(QString(), Qt::ElideMiddle, m_failure);
    m_keptRecording->setObjectName(QStringLiteral("keptRecording"));
    m_keptRecording->setFont(KMTheme::systemFont(11, QFont::Normal));
    m_keptRecording->setTextInteractionFlags(Qt::TextSelectableByMouse);
    //: Dashboard button that opens the folder of the recording a failed dictation kept
    m_showRecording = permissionWarningsSmallButton(tr("Show in Folder"), m_failure);
    m_showRecording->setObjectName(QStringLiteral("showRecordingButton"));
    //: Dashboard button under the last error
    m_diagnostics = permissionWarningsSmallButton(tr("Open Diagnostics"), m_failure);
    m_diagnostics->setObjectName(QStringLiteral("openDiagnosticsButton"));
    auto* failureActions = new QHBoxLayout;
    failureActions->setContentsMargins(0, 0, 0, 0);
    failureActions->addWidget(m_keptRecording, 1, Qt::AlignVCenter);
    failureActions->addWidget(m_showRecording, 0, Qt::AlignVCenter);
    failureActions->addWidget(m_diagnostics, 0, Qt::AlignVCenter);
    auto* failure = new QVBoxLayout(m_failure);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(6);
    failure->addWidget(m_error);
    failure->addLayout(failureActions);

    auto* column = static_cast<QVBoxLayout*>(content()->layout());
    column->addWidget(m_microphone);
    column->addWidget(m_soundSettingsNote);
    column->addWidget(m_accessibility);
    column->addWidget(m_handOver);
    column->addWidget(m_engine);
    column->addWidget(m_failure);

    connect(m_soundSettings, &QPushButton::clicked, this, &PermissionWarnings::openSoundSettings);
    connect(m_grant, &QPushButton::clicked, this, &PermissionWarnings::grantAccess);
    connect(m_engineSettings, &QPushButton::clicked, this, &PermissionWarnings::openEngineSettings);
    connect(m_diagnostics, &QPushButton::clicked, this, [this] {
        if (m_openDiagnostics) {
            m_openDiagnostics();
        }
    });
    connect(m_showRecording, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString>& recording = m_app.state().lastErrorRecording()) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(*recording).path()));
        }
    });
    const AppState& state = m_app.state();
    connect(&state, &AppState::microphonePermissionStatusChanged, this, &PermissionWarnings::showWarnings);
    connect(&state, &AppState::lastErrorChanged, this, &PermissionWarnings::showWarnings);
    connect(&state, &AppState::engineSetupProblemChanged, this, &PermissionWarnings::showWarnings);
    // The desktop's answer can move while the dashboard is up: the first press of sway's binding, the portal
    // answering after the start.
    connect(&state, &AppState::keyboardAccessChanged, this, &PermissionWarnings::checkAccessibility);
    connect(&state, &AppState::settingsChanged, this, &PermissionWarnings::showWarnings);
    showWarnings();
}

bool PermissionWarnings::isMicrophoneMissing(const QString& permissionStatus)
{
    return permissionStatus != QLatin1String("authorized") &&
           permissionStatus != QLatin1String("notDetermined") && permissionStatus != QLatin1String("unknown");
}

void PermissionWarnings::checkAccessibility()
{
    m_accessibilityGranted = m_accessibilityCheck();
    showWarnings();
}

void PermissionWarnings::grantAccess()
{
    m_accessibilityGranted = m_app.grantKeyboardAccess();
    showWarnings();
}

void PermissionWarnings::openSoundSettings()
{
    m_soundSettingsNote->setVisible(!SoundSettings::open());
}

void PermissionWarnings::openEngineSettings()
{
    if (m_openSettings) {
        m_openSettings(setupSection(m_app.state().settings().speechBackend));
    }
}

void PermissionWarnings::showWarnings()
{
    const AppState& state = m_app.state();
    const bool microphoneMissing = isMicrophoneMissing(state.microphonePermissionStatus());
    const std::optional<QString>& engineProblem = state.engineSetupProblem();
    // The engine's problem is also the last error: it shows once, in its row with the way to the settings.
    const std::optional<QString> lastError =
        state.lastError() == engineProblem ? std::nullopt : state.lastError();
    m_microphone->setVisible(microphoneMissing);
    if (!microphoneMissing) {
        m_soundSettingsNote->hide();
    }
    m_accessibility->setVisible(!m_accessibilityGranted);
    if (m_accessibilityGranted) {
        m_handOver->hide();
    } else {
        m_handOver->showAccess(m_app.keyboardAccess(), state.settings().shortcut);
    }
    m_enginePill->setText(engineProblem.value_or(QString()));
    m_engine->setVisible(engineProblem.has_value());
    static_cast<ErrorText*>(m_error)->setFullText(lastError.value_or(QString()));
    const std::optional<QString>& recording = state.lastErrorRecording();
    m_keptRecording->setFullText(recording ? DisplayTexts::keptRecording(*recording) : QString());
    m_keptRecording->setVisible(lastError && recording);
    m_showRecording->setVisible(lastError && recording);
    m_failure->setVisible(lastError.has_value());
    setVisible(microphoneMissing || !m_accessibilityGranted || engineProblem.has_value() ||
               lastError.has_value());
}
