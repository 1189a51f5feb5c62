#include "SettingsWindow/Sections/ShortcutRecorderButton.h"

#include "LinuxWording.h"
#include "SettingsWindow/Sections/SettingsForm.h"

#include "Platform/KeyCodes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using RecordedKey = GlobalHotkey::Key;

// X reports a key by its X key code, the keyboard's evdev code plus 8.
constexpr quint32 xKeyCodeOffset = 8;

struct KeyName {
    RecordedKey key;
    int rank;
    QString name;
};

QList<KeyName> keyNames()
{
    return {{RecordedKey::leftCommand, 10, LinuxWording::leftCommand()},
            {RecordedKey::rightCommand, 11, LinuxWording::rightCommand()},
            {RecordedKey::leftOption, 20, LinuxWording::leftOption()},
            {RecordedKey::rightOption, 21, LinuxWording::rightOption()},
            {RecordedKey::rightControl, 30, QStringLiteral("Right Control")},
            {RecordedKey::function, 40, QStringLiteral("Function key")}};
}

// The modifier key an event is about, when it is one of the dictation keys' table.
std::optional<quint16> modifierKeyCode(const QKeyEvent& event)
{
    const quint32 scanCode = event.nativeScanCode();
    if (scanCode < xKeyCodeOffset || scanCode - xKeyCodeOffset > 0xFFFF) {
        return std::nullopt;
    }
    const std::optional<quint16> virtualKey = KeyCodes::virtualKeyCode(quint16(scanCode - xKeyCodeOffset));
    if (!virtualKey || !KeyCodes::isModifier(*virtualKey)) {
        return std::nullopt;
    }
    return virtualKey;
}
} // namespace

ShortcutRecorderButton::ShortcutRecorderButton(QWidget* parent)
    : QWidget(parent)
    , m_shortcutTitle(new TintedLabel(QString(), KMTheme::textMuted, SettingsFormPage::bodyFont(), this))
    , m_button(new QPushButton(this))
    , m_statusLine(new TintedLabel(QString(), KMTheme::textMuted, SettingsFormPage::captionFont(), this))
    //: Shortcut recorder status before the first recording
    , m_status(tr("Press record, then press and release a shortcut."))
{
    m_shortcutTitle->setObjectName(QStringLiteral("recordedShortcut"));
    m_button->setObjectName(QStringLiteral("recordShortcutButton"));
    m_statusLine->setObjectName(QStringLiteral("shortcutRecorderStatus"));
    m_statusLine->setWordWrap(true);
    //: Shortcut recorder label
    auto* label = new QLabel(tr("Recorded shortcut"), this);
    label->setFont(SettingsFormPage::bodyFont());
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addSpacing(8);
    row->addWidget(m_shortcutTitle);
    row->addStretch(1);
    row->addWidget(m_button);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(row);
    column->addWidget(m_statusLine);
    connect(m_button, &QPushButton::clicked, this, &ShortcutRecorderButton::toggleRecording);
    showState();
}

ShortcutRecorderButton::~ShortcutRecorderButton()
{
    if (m_recording) {
        qApp->removeEventFilter(this);
    }
}

void ShortcutRecorderButton::setShortcut(LumoShortcutChoice shortcut)
{
    m_shortcutTitle->setText(::title(shortcut));
}

QString ShortcutRecorderButton::statusText() const
{
    if (m_recording && !m_capturedKeys.empty()) {
        //: Shortcut recorder status; %1 names the keys held so far
        return tr("Recording %1. Release all keys to save.").arg(title(m_capturedKeys));
    }
    if (m_recording) {
        return LinuxWording::shortcutRecorderPrompt();
    }
    return m_status;
}

QString ShortcutRecorderButton::title(const std::set<RecordedKey>& keys)
{
    QList<KeyName> names = keyNames();
    names.removeIf([&keys](const KeyName& name) { return !keys.contains(name.key); });
    std::ranges::sort(names, {}, &KeyName::rank);
    QStringList texts;
    for (const KeyName& name : std::as_const(names)) {
        texts.append(name.name);
    }
    return texts.join(QStringLiteral(" + "));
}

bool ShortcutRecorderButton::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Esc is the recorder's while it records (below), not the window's (which would close).
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelRecording();
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyRelease:
        break;
    case QEvent::WindowDeactivate:
        // Releases now go to another window: a gesture under way could never end.
        if (watched == window()) {
            dropGesture();
        }
        return false;
    default:
        return false;
    }
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const std::optional<quint16> virtualKey = modifierKeyCode(*keyEvent);
    if (!virtualKey) {
        return false;
    }
    if (!keyEvent->isAutoRepeat()) {
        if (const std::optional<RecordedKey> key = GlobalHotkey::keyFromRawValue(*virtualKey)) {
            record(*key, event->type() == QEvent::KeyPress);
        }
    }
    event->accept();
    return true;
}

void ShortcutRecorderButton::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_recording) {
        stopRecording(m_status);
    }
}

void ShortcutRecorderButton::toggleRecording()
{
    if (m_recording) {
        cancelRecording();
    } else {
        startRecording();
    }
}

void ShortcutRecorderButton::cancelRecording()
{
    //: Shortcut recorder status
    stopRecording(tr("Recording cancelled."));
}

void ShortcutRecorderButton::startRecording()
{
    qApp->removeEventFilter(this);
    m_activeKeys.clear();
    m_capturedKeys.clear();
    m_status = LinuxWording::shortcutRecorderPrompt();
    m_recording = true;
    qApp->installEventFilter(this);
    showState();
}

void ShortcutRecorderButton::stopRecording(const QString& status)
{
    qApp->removeEventFilter(this);
    m_activeKeys.clear();
    m_capturedKeys.clear();
    m_recording = false;
    m_status = status;
    showState();
}

void ShortcutRecorderButton::record(RecordedKey key, bool pressed)
{
    if (!recordableShortcutKeys().contains(key)) {
        return;
    }
    if (pressed) {
        m_activeKeys.insert(key);
        m_capturedKeys.insert(key);
        showState();
        return;
    }
    if (m_activeKeys.erase(key) == 0) {
        return;
    }
    if (!m_activeKeys.empty()) {
        showState();
        return;
    }
    const std::set<RecordedKey> captured = m_capturedKeys;
    const std::optional<LumoShortcutChoice> choice = shortcutChoiceFromKeys(captured);
    if (!choice) {
        //: Shortcut recorder status; %1 names the keys that were pressed
        stopRecording(tr("Unsupported shortcut: %1.").arg(title(captured)));
        return;
    }
    //: Shortcut recorder status; %1 is the recorded shortcut
    stopRecording(tr("Recorded %1.").arg(::title(*choice)));
    Q_EMIT recorded(*choice);
}

void ShortcutRecorderButton::dropGesture()
{
    if (m_activeKeys.empty() && m_capturedKeys.empty()) {
        return;
    }
    m_activeKeys.clear();
    m_capturedKeys.clear();
    showState();
}

void ShortcutRecorderButton::showState()
{
    //: Shortcut recorder button
    m_button->setText(m_recording ? tr("Cancel") : tr("Record shortcut"));
    m_statusLine->setText(statusText());
    m_statusLine->setTint(m_recording ? KMTheme::textPrimary : KMTheme::textMuted);
}
