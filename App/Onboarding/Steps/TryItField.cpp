#include "Onboarding/Steps/TryItField.h"

#include "Theme/KMTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
constexpr qreal tryItFieldCornerRadius = 12;
constexpr int tryItFieldPadding = 12;
constexpr int fieldMinimumHeight = 140;
} // namespace

TryItField::TryItField(QWidget* parent)
    : QWidget(parent)
    , m_editor(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("tryItField"));
    m_editor->setObjectName(QStringLiteral("tryItEditor"));
    //: First-run guide: what a screen reader calls the field to dictate into
    m_editor->setAccessibleName(tr("Try it"));
    m_editor->setFont(KMTheme::systemFont(16, QFont::Normal));
    m_editor->setFrameShape(QFrame::NoFrame);
    // The field's own surface shows through: the editor draws no background of its own.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    // Tab goes on to the guide's buttons; a tab character means nothing in a dictation.
    m_editor->setTabChangesFocus(true);
    m_editor->installEventFilter(this);
    setMinimumHeight(fieldMinimumHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(tryItFieldPadding, tryItFieldPadding, tryItFieldPadding, tryItFieldPadding);
    layout->addWidget(m_editor);
}

void TryItField::setBreath(qreal breath)
{
    m_breath = breath;
    update();
}

qreal TryItField::borderOpacity() const
{
    return m_editor->hasFocus() ? 0.75 + 0.25 * m_breath : 1.0;
}

qreal TryItField::borderWidth() const
{
    return m_editor->hasFocus() ? 2.0 : 1.0;
}

bool TryItField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void TryItField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = borderWidth();
    const QRectF frame = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath shape;
    shape.addRoundedRect(frame, tryItFieldCornerRadius, tryItFieldCornerRadius);
    painter.fillPath(shape, KMTheme::surface.resolved(this));
    QColor border = m_editor->hasFocus() ? KMTheme::teal.resolved(this) : KMTheme::border.resolved(this);
    border.setAlphaF(border.alphaF() * borderOpacity());
    painter.setPen(QPen(border, width));
    painter.drawPath(shape);
}
