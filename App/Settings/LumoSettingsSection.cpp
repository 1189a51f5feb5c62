#include "Settings/LumoSettingsSection.h"

#include "Settings/CaseFromRaw.h"

#include <QCoreApplication>

const QList<LumoSettingsSection>& allSettingsSections()
{
    static const QList<LumoSettingsSection> sections{
        LumoSettingsSection::dictation, LumoSettingsSection::engine,  LumoSettingsSection::intelligence,
        LumoSettingsSection::advanced,  LumoSettingsSection::privacy, LumoSettingsSection::about};
    return sections;
}

QString rawValue(LumoSettingsSection section)
{
    switch (section) {
    case LumoSettingsSection::dictation:
        return QStringLiteral("dictation");
    case LumoSettingsSection::engine:
        return QStringLiteral("engine");
    case LumoSettingsSection::intelligence:
        return QStringLiteral("intelligence");
    case LumoSettingsSection::advanced:
        return QStringLiteral("advanced");
    case LumoSettingsSection::privacy:
        return QStringLiteral("privacy");
    case LumoSettingsSection::about:
        return QStringLiteral("about");
    }
    Q_UNREACHABLE();
}

std::optional<LumoSettingsSection> settingsSectionFromRaw(const QString& raw)
{
    return caseFromRaw(allSettingsSections(), raw);
}

QString title(LumoSettingsSection section)
{
    switch (section) {
    //: Settings sidebar item
    case LumoSettingsSection::dictation:
        return QCoreApplication::translate("LumoSettingsSection", "Dictation");
    //: Settings sidebar item
    case LumoSettingsSection::engine:
        return QCoreApplication::translate("LumoSettingsSection", "Engine");
    //: Settings sidebar item
    case LumoSettingsSection::intelligence:
        return QCoreApplication::translate("LumoSettingsSection", "Intelligence");
    //: Settings sidebar item
    case LumoSettingsSection::advanced:
        return QCoreApplication::translate("LumoSettingsSection", "Advanced");
    //: Settings sidebar item
    case LumoSettingsSection::privacy:
        return QCoreApplication::translate("LumoSettingsSection", "Privacy");
    //: Settings sidebar item
    case LumoSettingsSection::about:
        return QCoreApplication::translate("LumoSettingsSection", "About");
    }
    Q_UNREACHABLE();
}
