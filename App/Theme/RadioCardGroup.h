#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QKeyEvent;

// Cards that pick one of several choices (the engines, the guide's modes), worked from the keyboard as a
// group of radio buttons is: Tab stops on the group once, at the checked card (with none checked, at the
// card the keyboard was on last, the first at the start); the arrow keys go along the cards, round from the
// last to the first, and choose the card they reach, so the card in focus is the chosen one; Space chooses
// the card in focus, and Return is left to the window (KeyboardNavigation::markAsChoice).
//
// The group chooses a card by clicking it, as the mouse does: the card's owner decides what is chosen and
// checks the card.
class RadioCardGroup : public QObject {
    Q_OBJECT
public:
    explicit RadioCardGroup(QObject* parent = nullptr);

    // Adds a checkable card after the others: cards are added in the order they read.
    void addCard(QAbstractButton* card);
    // The one card of the group that Tab stops at.
    QAbstractButton* tabStop() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cards the keyboard may reach: those their owner shows and enables.
    QList<QAbstractButton*> offeredCards() const;
    void moveAlong(QAbstractButton* from, bool forward);
    void makeTabStop(const QObject* stop);

    // Held as widgets: a card on its way out (its page closing) may still hear that it lost the keyboard, and
    // by then it is a button no more.
    QList<QPointer<QWidget>> m_cards;
};
