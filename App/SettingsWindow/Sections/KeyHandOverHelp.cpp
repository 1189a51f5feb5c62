#include "SettingsWindow/Sections/KeyHandOverHelp.h"

#include "LinuxWording.h"
#include "Settings/CompositorBindingLines.h"
#include "Settings/DictationKeyUse.h"
#include "SettingsWindow/Sections/CompositorBindingRow.h"
#include "SettingsWindow/Sections/SettingsForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>

KeyHandOverHelp::KeyHandOverHelp(QString lumoCommand, QWidget* parent)
    : QWidget(parent)
    , m_lumoCommand(std::move(lumoCommand))
    , m_instruction(new QLabel(this))
    , m_sway(new CompositorBindingRow(LinuxWording::swayBindingsTitle(), this))
    , m_custom(new CompositorBindingRow(LinuxWording::customShortcutTitle(), this))
{
    setObjectName(QStringLiteral("keyHandOverHelp"));
    m_instruction->setObjectName(QStringLiteral("keyHandOverInstruction"));
    m_instruction->setTextFormat(Qt::PlainText);
    m_instruction->setWordWrap(true);
    m_instruction->setFont(SettingsFormPage::bodyFont());
    m_sway->setObjectName(QStringLiteral("swayBindings"));
    m_custom->setObjectName(QStringLiteral("customShortcut"));
    m_custom->setLines({toggleCommand(m_lumoCommand)});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_instruction);
    layout->addWidget(m_sway);
    layout->addWidget(m_custom);
    setVisible(false);
}

QString KeyHandOverHelp::runningLumoCommand()
{
    return CompositorBindingLines::lumoCommand(
        !QStandardPaths::findExecutable(QStringLiteral("lumo")).isEmpty(),
        QCoreApplication::applicationFilePath());
}

QString KeyHandOverHelp::toggleCommand(const QString& lumoCommand)
{
    return lumoCommand + QStringLiteral(" --dictation toggle");
}

// Only sway's lines can be checked (sway reports them); where the key is missing for another reason (the
// connection to sway failing among them), the status and the settings say what to do.
void KeyHandOverHelp::showAccess(const KeyboardAccess& access, LumoShortcutChoice shortcut)
{
    const QStringList swayLines = CompositorBindingLines::sway(shortcut);
    const bool sway = DictationKeyUse::needsLines(access) && !swayLines.isEmpty();
    const bool custom = !access.granted && access.customShortcut;
    m_sway->setLines(swayLines);
    m_sway->setVisible(sway);
    m_custom->setVisible(custom);
    m_instruction->setText(sway     ? LinuxWording::swayBindingsInstruction()
                           : custom ? LinuxWording::customShortcutInstruction()
                                    : QString());
    setVisible(sway || custom);
}
