#include "Onboarding/OnboardingChoiceCard.h"

#include "Onboarding/OnboardingSymbol.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/CardBadge.h"
#include "Theme/EmberGlow.h"
#include "Theme/FocusRing.h"
#include "Theme/KMAccessibility.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr qreal onboardingChoiceCardCornerRadius = 12;
} // namespace

OnboardingChoiceCard::OnboardingChoiceCard(const QString& symbol, qreal symbolSize, const QString& title,
                                           const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(new OnboardingSymbol(symbol, symbolSize, KMTheme::teal, this))
    , m_badges(new QHBoxLayout)
    , m_check(new OnboardingSymbol(QStringLiteral("checkmark.circle.fill"), 16, KMTheme::cyan, this))
    , m_extra(new QVBoxLayout)
{
    // One choice among the step's cards: a screen reader reads it as a radio button, checked when chosen.
    // Given before anything the bus hears of.
    KMAccessibility::setRole(this, QAccessible::RadioButton);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true);
    // The texts on the card take the window's text roles (a button's would be ButtonText).
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A screen reader names the card by its title (the button has no text of its own).
    setAccessibleName(title);
    m_symbol->setFrameWidth(static_cast<int>(std::ceil(symbolSize)) + 8);
    m_check->setObjectName(QStringLiteral("selectedMark"));

    auto* titleLabel =
        new TintedLabel(title, KMTheme::textPrimary, KMTheme::systemFont(14, QFont::DemiBold), this);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    auto* subtitleLabel =
        new TintedLabel(subtitle, KMTheme::textMuted, KMTheme::systemFont(11.5, QFont::Normal), this);
    subtitleLabel->setObjectName(QStringLiteral("cardSubtitle"));
    subtitleLabel->setWordWrap(true);
    // Clicks anywhere on the card choose it, the texts included.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_badges->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(titleLabel);
    titleRow->addLayout(m_badges);
    titleRow->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addLayout(titleRow);
    texts->addWidget(subtitleLabel);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(m_symbol, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    top->addSpacing(4);
    top->addWidget(m_check, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addLayout(m_extra);
    setSelected(false);
}

void OnboardingChoiceCard::setSelected(bool selected)
{
    m_selected = selected;
    setChecked(selected);
    m_symbol->setTint(selected ? KMTheme::cyan : KMTheme::teal);
    // The check mark keeps its room, so choosing a card never re-wraps its subtitle.
    QSizePolicy keepRoom = m_check->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_check->setSizePolicy(keepRoom);
    m_check->setVisible(selected);
    emberGlow(this, selected);
    update();
}

void OnboardingChoiceCard::setBadges(const QList<std::pair<QString, KMAdaptiveColor>>& badges)
{
    qDeleteAll(m_badgeWidgets);
    m_badgeWidgets.clear();
    for (const auto& [text, tint] : badges) {
        auto* badge = new CardBadge(text, tint, this);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_badges->addWidget(badge);
        m_badgeWidgets.append(badge);
    }
}

void OnboardingChoiceCard::setExtraContent(QWidget* content)
{
    delete m_extraContent;
    m_extraContent = content;
    if (content) {
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_extra->addWidget(content);
    }
    updateGeometry();
}

QStringList OnboardingChoiceCard::badgeTexts() const
{
    QStringList texts;
    for (const CardBadge* badge : m_badgeWidgets) {
        texts.append(badge->text());
    }
    return texts;
}

QSize OnboardingChoiceCard::sizeHint() const
{
    return layout()->sizeHint();
}

QSize OnboardingChoiceCard::minimumSizeHint() const
{
    return layout()->minimumSize();
}

int OnboardingChoiceCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void OnboardingChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), onboardingChoiceCardCornerRadius, onboardingChoiceCardCornerRadius);
    // The selected card's faint teal is drawn opaque over the guide's ground: its glow is the shadow of the
    // card, and through a translucent fill the texts would cast one of their own.
    const QColor fill =
        m_selected ? KMTheme::blended(KMTheme::teal.resolved(this), 0.12, KMTheme::background.resolved(this))
                   : KMTheme::surface.resolved(this);
    painter.fillPath(shape, fill);
    const qreal lineWidth = m_selected ? 1.5 : 1;
    const qreal inset = lineWidth / 2;
    painter.setPen(
        QPen(m_selected ? KMTheme::ember.resolved(this) : KMTheme::border.resolved(this), lineWidth));
    painter.setBrush(Qt::NoBrush);
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.drawRoundedRect(frame, onboardingChoiceCardCornerRadius - inset,
                            onboardingChoiceCardCornerRadius - inset);
    if (hasFocus()) {
        FocusRing::paint(painter, frame.adjusted(2, 2, -2, -2), onboardingChoiceCardCornerRadius - 2,
                         KMTheme::focusRing.resolved(this));
    }
}
