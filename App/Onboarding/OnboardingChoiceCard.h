#pragma once

#include "Theme/KMTheme.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>

class CardBadge;
class OnboardingSymbol;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// One choice of a step (an engine, a mode): a card that is one button as a whole. Its top row is a symbol,
// the title with badges and a subtitle under it, and the check mark of the selected card; what a card shows
// under its top row goes into extraLayout(). The selected card is tinted, outlined in ember and glows; a card
// given keyboard focus shows it with a ring. To a screen reader it is a radio button, checked while chosen; a
// click never turns it off itself (the guide decides what is selected). A step puts its cards in one
// RadioCardGroup for the keyboard.
class OnboardingChoiceCard : public QAbstractButton {
    Q_OBJECT
public:
    OnboardingChoiceCard(const QString& symbol, qreal symbolSize, const QString& title,
                         const QString& subtitle, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // Replaces the badges after the title.
    void setBadges(const QList<std::pair<QString, KMAdaptiveColor>>& badges);
    QStringList badgeTexts() const;
    QVBoxLayout* extraLayout() const { return m_extra; }
    // Replaces what is unfolded under the top row with `content` (the card owns it; null shows nothing).
    void setExtraContent(QWidget* content);
    QWidget* extraContent() const { return m_extraContent; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    OnboardingSymbol* m_symbol;
    QHBoxLayout* m_badges;
    QList<CardBadge*> m_badgeWidgets;
    OnboardingSymbol* m_check;
    QVBoxLayout* m_extra;
    QPointer<QWidget> m_extraContent;
    bool m_selected = false;
};
