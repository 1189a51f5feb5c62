#include "Settings/LumoShortcutChoice.h"

#include "LinuxWording.h"
#include "Settings/CaseFromRaw.h"

#include <QCoreApplication>

const QList<LumoShortcutChoice>& allShortcutChoices()
{
    using C = LumoShortcutChoice;
    static const QList<C> choices{C::rightCommand,
                                  C::leftCommand,
                                  C::rightOption,
                                  C::leftOption,
                                  C::functionKey,
                                  C::leftCommandLeftOption,
                                  C::leftCommandRightOption,
                                  C::rightCommandLeftOption,
                                  C::rightCommandRightOption};
    return choices;
}

const QList<LumoShortcutChoice>& offeredShortcutChoices()
{
    static const QList<LumoShortcutChoice> choices = [] {
        QList<LumoShortcutChoice> offered = allShortcutChoices();
        offered.removeOne(LumoShortcutChoice::functionKey);
        return offered;
    }();
    return choices;
}

QString rawValue(LumoShortcutChoice choice)
{
    switch (choice) {
    case LumoShortcutChoice::rightCommand:
        return QStringLiteral("rightCommand");
    case LumoShortcutChoice::leftCommand:
        return QStringLiteral("leftCommand");
    case LumoShortcutChoice::rightOption:
        return QStringLiteral("rightOption");
    case LumoShortcutChoice::leftOption:
        return QStringLiteral("leftOption");
    case LumoShortcutChoice::functionKey:
        return QStringLiteral("functionKey");
    case LumoShortcutChoice::leftCommandLeftOption:
        return QStringLiteral("leftCommandLeftOption");
    case LumoShortcutChoice::leftCommandRightOption:
        return QStringLiteral("leftCommandRightOption");
    case LumoShortcutChoice::rightCommandLeftOption:
        return QStringLiteral("rightCommandLeftOption");
    case LumoShortcutChoice::rightCommandRightOption:
        return QStringLiteral("rightCommandRightOption");
    }
    Q_UNREACHABLE();
}

std::optional<LumoShortcutChoice> shortcutChoiceFromRaw(const QString& raw)
{
    return caseFromRaw(allShortcutChoices(), raw);
}

QString title(LumoShortcutChoice choice)
{
    switch (choice) {
    case LumoShortcutChoice::rightCommand:
        return LinuxWording::rightCommand();
    case LumoShortcutChoice::leftCommand:
        return LinuxWording::leftCommand();
    case LumoShortcutChoice::rightOption:
        return LinuxWording::rightOption();
    case LumoShortcutChoice::leftOption:
        return LinuxWording::leftOption();
    case LumoShortcutChoice::functionKey:
        //: Shortcut key name of a stored choice that no desktop here can deliver
        return QCoreApplication::translate("LumoShortcutChoice", "Function key (not available here)");
    case LumoShortcutChoice::leftCommandLeftOption:
        return LinuxWording::leftCommandLeftOption();
    case LumoShortcutChoice::leftCommandRightOption:
        return LinuxWording::leftCommandRightOption();
    case LumoShortcutChoice::rightCommandLeftOption:
        return LinuxWording::rightCommandLeftOption();
    case LumoShortcutChoice::rightCommandRightOption:
        return LinuxWording::rightCommandRightOption();
    }
    Q_UNREACHABLE();
}

QString shortcutGlyph(LumoShortcutChoice choice)
{
    return choice == LumoShortcutChoice::functionKey ? QStringLiteral("fn") : title(choice);
}

QString dictationTrigger(LumoShortcutChoice choice, const QString& assignedTrigger)
{
    return assignedTrigger.isEmpty() ? shortcutGlyph(choice) : assignedTrigger;
}

QString keyName(GlobalHotkey::Key key)
{
    switch (key) {
    case GlobalHotkey::Key::rightCommand:
        return LinuxWording::rightCommand();
    case GlobalHotkey::Key::leftCommand:
        return LinuxWording::leftCommand();
    case GlobalHotkey::Key::rightOption:
        return LinuxWording::rightOption();
    case GlobalHotkey::Key::leftOption:
        return LinuxWording::leftOption();
    case GlobalHotkey::Key::rightControl:
        return QStringLiteral("Right Control");
    case GlobalHotkey::Key::function:
        return QStringLiteral("fn");
    }
    Q_UNREACHABLE();
}

LumoShortcutChoice otherSide(LumoShortcutChoice choice)
{
    using Choice = LumoShortcutChoice;
    switch (choice) {
    case Choice::rightCommand:
        return Choice::leftCommand;
    case Choice::leftCommand:
        return Choice::rightCommand;
    case Choice::rightOption:
        return Choice::leftOption;
    case Choice::leftOption:
        return Choice::rightOption;
    case Choice::functionKey:
        return Choice::functionKey;
    case Choice::leftCommandLeftOption:
        return Choice::rightCommandRightOption;
    case Choice::leftCommandRightOption:
        return Choice::rightCommandLeftOption;
    case Choice::rightCommandLeftOption:
        return Choice::leftCommandRightOption;
    case Choice::rightCommandRightOption:
        return Choice::leftCommandLeftOption;
    }
    Q_UNREACHABLE();
}

std::set<GlobalHotkey::Key> shortcutKeys(LumoShortcutChoice choice)
{
    using Key = GlobalHotkey::Key;
    switch (choice) {
    case LumoShortcutChoice::rightCommand:
        return {Key::rightCommand};
    case LumoShortcutChoice::leftCommand:
        return {Key::leftCommand};
    case LumoShortcutChoice::rightOption:
        return {Key::rightOption};
    case LumoShortcutChoice::leftOption:
        return {Key::leftOption};
    case LumoShortcutChoice::functionKey:
        return {Key::function};
    case LumoShortcutChoice::leftCommandLeftOption:
        return {Key::leftCommand, Key::leftOption};
    case LumoShortcutChoice::leftCommandRightOption:
        return {Key::leftCommand, Key::rightOption};
    case LumoShortcutChoice::rightCommandLeftOption:
        return {Key::rightCommand, Key::leftOption};
    case LumoShortcutChoice::rightCommandRightOption:
        return {Key::rightCommand, Key::rightOption};
    }
    Q_UNREACHABLE();
}

std::optional<LumoShortcutChoice> shortcutChoiceFromKeys(const std::set<GlobalHotkey::Key>& keys)
{
    for (const LumoShortcutChoice choice : allShortcutChoices()) {
        if (shortcutKeys(choice) == keys) {
            return choice;
        }
    }
    return std::nullopt;
}

const std::set<GlobalHotkey::Key>& recordableShortcutKeys()
{
    using Key = GlobalHotkey::Key;
    static const std::set<Key> keys{Key::leftCommand, Key::rightCommand, Key::leftOption, Key::rightOption,
                                    Key::function};
    return keys;
}
