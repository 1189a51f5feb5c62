#pragma once

#include "Core/ModeChoices.h"

#include <QAbstractButton>

// One mode in the menu's quick switch: the mode's symbol on a small rounded tile, cyan when it is the
// selected mode; a mode that cannot run yet shows a crossed-out key at half opacity and says that a click
// opens the settings. To a screen reader it is a radio button named by the mode, checked when selected.
class ModeButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int tileWidth = 30;
    static constexpr int tileHeight = 24;

    explicit ModeButton(const ModeChoice& choice, QWidget* parent = nullptr);

    const ModeChoice& choice() const { return m_choice; }
    // What the tile shows: the mode's symbol, or "key.slash" for a mode that is not ready.
    QString shownSymbol() const;
    qreal opacity() const { return m_choice.isReady ? 1.0 : 0.5; }
    // Cyan behind the petrol symbol of the selected mode; the muted symbol on the hover surface otherwise.
    QColor tileColor() const;
    QColor symbolColor() const;

    QSize sizeHint() const override { return QSize(tileWidth, tileHeight); }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    ModeChoice m_choice;
};
