#include "Onboarding/Steps/PermissionRow.h"

#include "Onboarding/OnboardingSymbol.h"
#include "Onboarding/Steps/GrowFade.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/KMTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

PermissionRow::PermissionRow(const QString& symbol, const QString& title, const QString& why,
                             QWidget* actions, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new OnboardingSymbol(symbol, 22, KMTheme::tealLight, this))
    , m_check(new OnboardingSymbol(QStringLiteral("checkmark.circle.fill"), 16, KMTheme::systemGreen, this))
    , m_checkFade(new GrowFade(m_check, 0.4))
    , m_actions(actions)
{
    m_symbol->setFrameWidth(28);
    m_check->setObjectName(QStringLiteral("grantedMark"));
    //: First-run guide: what a screen reader says of the tick beside a granted permission
    m_check->setMeaning(tr("Granted"));
    auto* titleLabel = new TintedLabel(title, KMTheme::textPrimary, KMTheme::systemFont(14, QFont::DemiBold));
    titleLabel->setObjectName(QStringLiteral("permissionTitle"));
    auto* whyLabel = new TintedLabel(why, KMTheme::textMuted, KMTheme::systemFont(12, QFont::Normal));
    whyLabel->setWordWrap(true);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(titleLabel);
    titleRow->addStretch(1);
    titleRow->addWidget(m_check);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addLayout(titleRow);
    texts->addWidget(whyLabel);
    texts->addSpacing(2);
    texts->addWidget(m_actions);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    setGranted(false);
}

void PermissionRow::setGranted(bool granted)
{
    m_granted = granted;
    m_symbol->setTint(granted ? KMTheme::systemGreen : KMTheme::tealLight);
    m_checkFade->setShown(granted);
    m_actions->setVisible(!granted);
}

// The card of the theme: the surface in a rounded outline.
void PermissionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, KMTheme::surface.resolved(this));
    painter.setPen(QPen(KMTheme::border.resolved(this), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}
