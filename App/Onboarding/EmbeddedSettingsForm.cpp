#include "Onboarding/EmbeddedSettingsForm.h"

#include "Theme/KMTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr qreal embeddedSettingsFormCornerRadius = 12;
} // namespace

EmbeddedSettingsForm::EmbeddedSettingsForm(int height, QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_sections(new QVBoxLayout)
{
    setObjectName(QStringLiteral("embeddedSettingsForm"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the form's controls, never to the area, which follows the focus as it moves.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The form's own background is the rounded surface drawn here.
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 14);
    m_sections->setSpacing(18);
    column->addLayout(m_sections);
    column->addStretch(1);
    m_scroll->setWidget(content);
    // setWidget() gives the content a background of its own; the surface drawn here shows through instead.
    content->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    // Inside the outline, so the rounded corners are never painted over.
    layout->setContentsMargins(1, 4, 1, 4);
    layout->addWidget(m_scroll);
}

void EmbeddedSettingsForm::addSection(QWidget* section)
{
    m_sections->addWidget(section);
}

void EmbeddedSettingsForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), embeddedSettingsFormCornerRadius, embeddedSettingsFormCornerRadius);
    painter.fillPath(shape, KMTheme::surface.resolved(this));
    painter.setPen(QPen(KMTheme::border.resolved(this), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                            embeddedSettingsFormCornerRadius - 0.5, embeddedSettingsFormCornerRadius - 0.5);
}
