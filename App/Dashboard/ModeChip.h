#pragma once

#include "Core/ModeChoices.h"

#include <QAbstractButton>
#include <QColor>

// One dictation mode in the dashboard's mode row: a capsule with the digit that picks the mode while
// dictating (where one does), the mode's symbol and title; cyan when it is the selected mode. A mode that
// cannot run yet has a faded capsule, shows a crossed-out key instead of a digit, and says that a click opens
// the settings; its title stays as readable as any control's. To a screen reader it is a radio button,
// checked for the selected mode; a click never unchecks it (the selection comes from the settings).
class ModeChip : public QAbstractButton {
    Q_OBJECT
public:
    // `index` is the mode's 1-based position in the settings' list; `withDigit` is false where a digit
    // typed during a dictation does not pick a mode.
    ModeChip(const ModeChoice& choice, int index, bool withDigit, QWidget* parent = nullptr);

    const ModeChoice& choice() const { return m_choice; }
    int index() const { return m_index; }
    // The digit shown: only the first nine ready modes can be picked by a digit key, and only where digits
    // pick modes at all.
    std::optional<int> badge() const;
    bool showsKeySlash() const { return !m_choice.isReady; }
    // The capsule as shown over the window's background, and the title and symbols on it.
    QColor fillColor() const;
    QColor inkColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString title() const;

    ModeChoice m_choice;
    int m_index;
    bool m_withDigit;
    bool m_hovered = false;
};
