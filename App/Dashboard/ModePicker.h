#pragma once

#include "Settings/LumoSettingsSection.h"

#include <QWidget>

#include <functional>

class Application;
class ModeChip;
class ModeChoices;
class QHBoxLayout;
class QScrollArea;

// "Mode": one chip per dictation mode in the settings' order, in a row that scrolls sideways when it is
// wider than the column, and the hint about the digit keys where they pick a mode. A click selects a ready
// mode (asked again at the click); a mode that is not ready opens the settings on language models and modes
// instead.
//
// By keyboard the row is one stop: Tab lands on the selected chip, Left and Right (Home and End) go along
// the row, Space or Return picks the chip.
class ModePicker : public QWidget {
    Q_OBJECT
public:
    // `openSettings` opens the settings window on a section.
    ModePicker(Application& app, std::function<void(LumoSettingsSection)> openSettings,
               QWidget* parent = nullptr);

    QList<ModeChip*> chips() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // Takes the modes' readiness again (the dashboard does each time it is shown).
    void refresh();
    // Where Tab enters the row: the chip that has the keyboard, else the selected one, else the first.
    ModeChip* keyboardStop() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChips();

    ModeChoices* m_choices;
    QScrollArea* m_scroll;
    QHBoxLayout* m_row;
    bool m_chipDigits;
};
