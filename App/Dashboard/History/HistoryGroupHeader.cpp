#include "Dashboard/History/HistoryGroupHeader.h"

#include "Dashboard/History/HistoryListModel.h"

#include "Theme/FocusRing.h"
#include "Theme/KMMotion.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/SpringAnimation.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr qreal topPadding = 6;
constexpr qreal historyGroupHeaderSymbolSize = 9;
constexpr qreal historyGroupHeaderSpacing = 6;
// The spring the list opens and folds with.
constexpr qreal historyGroupHeaderSpring = 0.25;

QFont labelFont()
{
    return KMTheme::systemFont(11, QFont::DemiBold);
}
} // namespace

HistoryGroupHeader::HistoryGroupHeader(QString app, QWidget* parent)
    : QAbstractButton(parent)
    , m_app(std::move(app))
    , m_turn(SpringAnimation::make(historyGroupHeaderSpring, this))
{
    setFocusPolicy(Qt::TabFocus);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HistoryGroupHeader::setState(qsizetype count, bool folded)
{
    if (count == m_count && folded == m_folded) {
        return;
    }
    const bool turns = folded != m_folded && m_count > 0;
    m_count = count;
    m_folded = folded;
    const qreal angle = folded ? 0 : 90;
    m_turn->stop();
    if (turns) {
        m_turn->setStartValue(m_angle);
        m_turn->setEndValue(angle);
        KMMotion::run(m_turn);
    } else {
        m_angle = angle;
    }
    setAccessibleName(label());
    updateGeometry();
    update();
}

QString HistoryGroupHeader::label() const
{
    return HistoryListModel::headerLabel(m_app, m_count);
}

QSize HistoryGroupHeader::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const qreal width =
        2 * (historyGroupHeaderSymbolSize + historyGroupHeaderSpacing) + metrics.horizontalAdvance(label());
    return QSize(int(std::ceil(width)), heightHint());
}

int HistoryGroupHeader::heightHint()
{
    return int(std::ceil(topPadding + QFontMetricsF(labelFont()).height()));
}

QSize HistoryGroupHeader::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void HistoryGroupHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = KMTheme::textMuted.resolved(this);
    const QRectF line(0, topPadding, width(), height() - topPadding);
    const qreal symbolTop = line.center().y() - historyGroupHeaderSymbolSize / 2;

    const QRectF chevron(0, symbolTop, historyGroupHeaderSymbolSize, historyGroupHeaderSymbolSize);
    painter.save();
    painter.translate(chevron.center());
    painter.rotate(m_angle);
    KMSymbols::paint(painter, QStringLiteral("chevron.right"), chevron.translated(-chevron.center()), color);
    painter.restore();
    KMSymbols::paint(painter, QStringLiteral("macwindow"),
                     QRectF(historyGroupHeaderSymbolSize + historyGroupHeaderSpacing, symbolTop,
                            historyGroupHeaderSymbolSize, historyGroupHeaderSymbolSize),
                     color);

    painter.setFont(labelFont());
    painter.setPen(color);
    const qreal x = 2 * (historyGroupHeaderSymbolSize + historyGroupHeaderSpacing);
    const QRectF text(x, line.top(), line.width() - x, line.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(labelFont()).elidedText(label(), Qt::ElideMiddle, text.width()));
    if (hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()), 4, KMTheme::focusRing.resolved(this));
    }
}

void HistoryGroupHeader::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Q_EMIT stepRequested(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
