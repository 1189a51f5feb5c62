#include "Theme/RadioCardGroup.h"

#include "Theme/KeyboardNavigation.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace {
// Which way an arrow key goes along the cards; none for any other key, or an arrow with a modifier.
std::optional<bool> forwardArrow(const QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return std::nullopt;
    }
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
        return false;
    default:
        return std::nullopt;
    }
}

void bringIntoView(QWidget* widget)
{
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(ancestor)) {
            scroll->ensureWidgetVisible(widget);
            return;
        }
    }
}
} // namespace

RadioCardGroup::RadioCardGroup(QObject* parent)
    : QObject(parent)
{
}

void RadioCardGroup::addCard(QAbstractButton* card)
{
    m_cards.append(card);
    KeyboardNavigation::markAsChoice(card);
    card->installEventFilter(this);
    connect(card, &QAbstractButton::toggled, this, [this] { makeTabStop(tabStop()); });
    makeTabStop(tabStop());
}

QList<QAbstractButton*> RadioCardGroup::offeredCards() const
{
    QList<QAbstractButton*> cards;
    for (QWidget* card : m_cards) {
        auto* button = qobject_cast<QAbstractButton*>(card);
        if (button && !button->isHidden() && button->isEnabled()) {
            cards.append(button);
        }
    }
    return cards;
}

QAbstractButton* RadioCardGroup::tabStop() const
{
    // The card in focus, else the checked one, else the one that was the stop.
    const std::array<std::function<bool(const QAbstractButton*)>, 3> preferences{
        [](const QAbstractButton* card) { return card->hasFocus(); },
        [](const QAbstractButton* card) { return card->isChecked(); },
        [](const QAbstractButton* card) { return bool(card->focusPolicy() & Qt::TabFocus); }};
    const QList<QAbstractButton*> cards = offeredCards();
    for (const auto& preferred : preferences) {
        const auto found = std::ranges::find_if(cards, preferred);
        if (found != cards.cend()) {
            return *found;
        }
    }
    return cards.value(0, nullptr);
}

bool RadioCardGroup::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (const std::optional<bool> forward = forwardArrow(static_cast<QKeyEvent*>(event))) {
            moveAlong(static_cast<QAbstractButton*>(watched), *forward);
            return true;
        }
        break;
    case QEvent::FocusIn:
        makeTabStop(watched);
        break;
    case QEvent::FocusOut:
        // Tab comes back to the checked card. The card left may be on its way out, so only the others are
        // asked.
        for (QWidget* card : std::as_const(m_cards)) {
            auto* button = card != watched ? qobject_cast<QAbstractButton*>(card) : nullptr;
            if (button && !button->isHidden() && button->isChecked()) {
                makeTabStop(button);
                break;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void RadioCardGroup::moveAlong(QAbstractButton* from, bool forward)
{
    const QList<QAbstractButton*> cards = offeredCards();
    const qsizetype at = cards.indexOf(from);
    if (at < 0) {
        return;
    }
    QAbstractButton* next = cards.at((at + (forward ? 1 : cards.size() - 1)) % cards.size());
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    bringIntoView(next);
    // Chosen once it has the keyboard: what choosing opens (a question) takes the keyboard from there.
    next->click();
}

void RadioCardGroup::makeTabStop(const QObject* stop)
{
    if (stop == nullptr) {
        return;
    }
    for (QWidget* card : std::as_const(m_cards)) {
        if (card) {
            const Qt::FocusPolicy policy = card->focusPolicy();
            card->setFocusPolicy(card == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    }
}
