#include "Settings/LumoLanguageChoice.h"

#include "Settings/CaseFromRaw.h"

#include <QCoreApplication>

const QList<LumoLanguageChoice>& allLanguageChoices()
{
    static const QList<LumoLanguageChoice> choices{LumoLanguageChoice::automatic, LumoLanguageChoice::danish,
                                                   LumoLanguageChoice::english};
    return choices;
}

QString rawValue(LumoLanguageChoice choice)
{
    switch (choice) {
    case LumoLanguageChoice::automatic:
        return QStringLiteral("automatic");
    case LumoLanguageChoice::danish:
        return QStringLiteral("danish");
    case LumoLanguageChoice::english:
        return QStringLiteral("english");
    }
    Q_UNREACHABLE();
}

std::optional<LumoLanguageChoice> languageChoiceFromRaw(const QString& raw)
{
    return caseFromRaw(allLanguageChoices(), raw);
}

QString title(LumoLanguageChoice choice)
{
    switch (choice) {
    //: Language choice
    case LumoLanguageChoice::automatic:
        return QCoreApplication::translate("LumoLanguageChoice", "Automatic");
    //: Language choice
    case LumoLanguageChoice::danish:
        return QCoreApplication::translate("LumoLanguageChoice", "Danish");
    //: Language choice
    case LumoLanguageChoice::english:
        return QCoreApplication::translate("LumoLanguageChoice", "English");
    }
    Q_UNREACHABLE();
}
