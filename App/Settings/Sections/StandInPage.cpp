#include "Settings/Sections/StandInPage.h"

StandInPage::StandInPage(LumoSettingsSection section, QWidget* parent)
    : SettingsFormPage(title(section), parent)
{
    auto* note = new TintedLabel(
        //: Note on a settings page that is not finished
        tr("The rest of this page comes with a later version of Lumo."), KMTheme::textMuted, bodyFont());
    note->setObjectName(QStringLiteral("standInNote"));
    note->setWordWrap(true);
    addSection(QString())->addRow(note);
}
