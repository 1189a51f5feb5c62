#include "Theme/KMMessageBox.h"

#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <cmath>

namespace {

// Close, maximise and minimise buttons and the window menu of a title bar, with its margins.
constexpr int titleBarButtonRoom = 4 * 32;
// About 45 characters of body text: a two-line explanation under the question wraps into even lines.
constexpr qreal comfortableWidth = 360;

QPixmap symbolPixmap(const QString& symbol, const QMessageBox& box)
{
    const int extent = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const qreal ratio = box.devicePixelRatio();
    QPixmap pixmap(int(std::ceil(extent * ratio)), int(std::ceil(extent * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    KMSymbols::paint(painter, symbol, QRectF(0, 0, extent, extent), KMTheme::teal.resolved(&box));
    return pixmap;
}

} // namespace

QMessageBox* KMMessageBox::question(const QString& symbol, const QString& title, const QString& text,
                                    QWidget* parent)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    box->setIconPixmap(symbolPixmap(symbol, *box));
    // The box takes the width its layout needs at least, so the question's line sets it; the icon column
    // only adds to it.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setMinimumWidth(minimumWidth(title));
    }
    return box;
}

int KMMessageBox::minimumWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    QString shown = title;
    if (!QGuiApplication::applicationDisplayName().isEmpty()) {
        shown += QStringLiteral(" — ") + QGuiApplication::applicationDisplayName();
    }
    const int titleWidth = QFontMetrics(font).horizontalAdvance(shown) + titleBarButtonRoom;
    return qMax(titleWidth, qRound(comfortableWidth * KMTheme::textScale()));
}
