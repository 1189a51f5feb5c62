#include "Onboarding/EmbeddedSettingsForm.h"

#include "Theme/KMTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr qreal cornerRadius = 12;
} // namespace

EmbeddedSettingsForm::EmbeddedSettingsForm(int height, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("embeddedSettingsForm"));
    setFixedHeight(height);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form's own background is hidden: the rounded surface drawn here shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    // Inset by the outline, so the scrolling sections never paint over it.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_scroll);
}

void EmbeddedSettingsForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(shape, KMTheme::surface.resolved(this));
    painter.setPen(QPen(KMTheme::border.resolved(this), 1));
    painter.drawPath(shape);
}
