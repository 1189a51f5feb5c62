#include "Onboarding/Steps/ModeRow.h"

#include "Onboarding/OnboardingSymbol.h"
#include "Settings/Sections/SettingsForm.h"
#include "Theme/CardBadge.h"
#include "Theme/EmberGlow.h"
#include "Theme/KMTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal cornerRadius = 12;
constexpr int padding = 12;
constexpr int expandedIndent = 36;

QLabel* cardLabel(const QString& text, KMAdaptiveColor tint, const QFont& font, QWidget* parent)
{
    auto* label = new TintedLabel(text, tint, font, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

ModeRow::ModeRow(const QString& title, const QString& subtitle, const QString& symbolName, bool isOffline,
                 QWidget* parent)
    : QAbstractButton(parent)
    , m_offline(isOffline)
    , m_symbol(new OnboardingSymbol(symbolName, 16, KMTheme::teal, this))
    , m_checkmark(new OnboardingSymbol(QStringLiteral("checkmark.circle.fill"), 16, KMTheme::cyan, this))
    //: Badge on the mode the guide recommends
    , m_recommendedBadge(new CardBadge(tr("Recommended"), KMTheme::emberGlow, this))
    //: Badge on the mode that needs no network
    , m_offlineBadge(new CardBadge(tr("Offline"), KMTheme::systemGreen, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    // A button's labels would take the button text colour; the card's texts keep their own tints.
    setBackgroundRole(QPalette::Window);
    m_symbol->setFrameWidth(24);

    auto* titleLabel = cardLabel(title, KMTheme::textPrimary, KMTheme::systemFont(14, QFont::DemiBold), this);
    auto* subtitleLabel =
        cardLabel(subtitle, KMTheme::textMuted, KMTheme::systemFont(11.5, QFont::Normal), this);
    subtitleLabel->setObjectName(QStringLiteral("modeRowSubtitle"));
    subtitleLabel->setWordWrap(true);
    for (QWidget* part :
         std::initializer_list<QWidget*>{m_symbol, m_checkmark, m_recommendedBadge, m_offlineBadge}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(6);
    m_titleRow->addWidget(titleLabel);
    m_titleRow->addWidget(m_recommendedBadge);
    m_titleRow->addWidget(m_offlineBadge);
    m_titleRow->addStretch();
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addLayout(m_titleRow);
    texts->addWidget(subtitleLabel);

    auto* topRow = new QHBoxLayout;
    topRow->setSpacing(12);
    topRow->addWidget(m_symbol, 0, Qt::AlignTop);
    topRow->addLayout(texts, 1);
    topRow->addSpacing(4);
    topRow->addWidget(m_checkmark, 0, Qt::AlignTop);

    m_expandedSlot = new QVBoxLayout;
    m_expandedSlot->setContentsMargins(expandedIndent, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(8);
    layout->addLayout(topRow);
    layout->addLayout(m_expandedSlot);

    showBadges();
    setSelected(false);
}

void ModeRow::setSelected(bool selected)
{
    m_selected = selected;
    m_symbol->setTint(selected ? KMTheme::cyan : KMTheme::teal);
    m_checkmark->setVisible(selected);
    emberGlow(this, selected);
    update();
}

void ModeRow::setRecommended(bool recommended)
{
    m_recommended = recommended;
    showBadges();
}

void ModeRow::setExpandedContent(QWidget* content)
{
    delete m_expanded;
    m_expanded = content;
    if (content) {
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_expandedSlot->addWidget(content);
    }
    // Without content the slot's layout takes no room, but the row's spacing would stay: the slot is
    // visible only with something in it.
    layout()->setSpacing(content ? 8 : 0);
    updateGeometry();
}

QStringList ModeRow::badgeTexts() const
{
    QStringList texts;
    for (const CardBadge* badge : {m_recommendedBadge, m_offlineBadge}) {
        if (!badge->isHidden()) {
            texts.append(badge->text());
        }
    }
    return texts;
}

void ModeRow::showBadges()
{
    m_recommendedBadge->setVisible(m_recommended);
    m_offlineBadge->setVisible(m_offline);
}

bool ModeRow::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void ModeRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is drawn inside the card's edge.
    const qreal borderWidth = m_selected ? 1.5 : 1.0;
    const QRectF frame =
        QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    QColor selectedFill = KMTheme::teal.resolved(this);
    selectedFill.setAlphaF(0.12);
    painter.fillPath(shape, m_selected ? selectedFill : KMTheme::surface.resolved(this));
    painter.setPen(
        QPen(m_selected ? KMTheme::ember.resolved(this) : KMTheme::border.resolved(this), borderWidth));
    painter.drawPath(shape);
    if (hasFocus()) {
        QColor focus = KMTheme::cyan.resolved(this);
        focus.setAlphaF(0.8);
        painter.setPen(QPen(focus, 1, Qt::DotLine));
        painter.drawRoundedRect(frame.adjusted(2, 2, -2, -2), cornerRadius - 2, cornerRadius - 2);
    }
}
