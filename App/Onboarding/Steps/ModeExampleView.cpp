#include "Onboarding/Steps/ModeExampleView.h"

#include "Onboarding/OnboardingSymbol.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/KMTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal modeExampleViewCornerRadius = 8;
constexpr int modeExampleViewPadding = 10;
} // namespace

ModeExampleView::ModeExampleView(const QString& before, const QString& after, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("modeExample"));
    auto* spoken = new TintedLabel(before, KMTheme::textMuted, KMTheme::systemFont(12, QFont::Normal), this);
    spoken->setObjectName(QStringLiteral("modeExampleBefore"));
    spoken->setWordWrap(true);
    auto* inserted =
        new TintedLabel(after, KMTheme::textPrimary, KMTheme::systemFont(13, QFont::Medium), this);
    inserted->setObjectName(QStringLiteral("modeExampleAfter"));
    inserted->setWordWrap(true);
    auto* arrow = new OnboardingSymbol(QStringLiteral("arrow.down"), 10, KMTheme::tealLight, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(modeExampleViewPadding, modeExampleViewPadding, modeExampleViewPadding,
                               modeExampleViewPadding);
    layout->setSpacing(6);
    layout->addWidget(spoken);
    layout->addWidget(arrow, 0, Qt::AlignLeft);
    layout->addWidget(inserted);
}

void ModeExampleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, modeExampleViewCornerRadius, modeExampleViewCornerRadius);
    painter.fillPath(shape, KMTheme::background.resolved(this));
    painter.setPen(QPen(KMTheme::border.resolved(this), 1));
    painter.drawPath(shape);
}
