#pragma once

#include "Settings/LumoSettingsSection.h"

#include <QListWidget>

// The settings window's sidebar: the six pages in their fixed order, each a symbol and its title. The
// current row is the page shown.
class SettingsSidebar : public QListWidget {
    Q_OBJECT
public:
    explicit SettingsSidebar(QWidget* parent = nullptr);

    LumoSettingsSection section() const;
    void setSection(LumoSettingsSection section);

    static QString symbol(LumoSettingsSection section);

    // As wide as the column usually is; the window lets it range from 160 to 220.
    QSize sizeHint() const override;

Q_SIGNALS:
    void sectionChosen(LumoSettingsSection section);

protected:
    void changeEvent(QEvent* event) override;
};
