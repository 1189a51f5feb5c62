#include "Dashboard/History/HistorySearchField.h"

#include "Theme/FocusRing.h"
#include "Theme/KMTheme.h"
#include "Theme/SymbolImage.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal historySearchFieldSymbolSize = 11;
constexpr int fieldWidth = 140;

} // namespace

HistorySearchField::HistorySearchField(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit)
{
    m_edit->setFrame(false);
    m_edit->setFont(KMTheme::systemFont(12, QFont::Normal));
    //: History search placeholder
    m_edit->setPlaceholderText(tr("Search"));
    m_edit->setAccessibleName(m_edit->placeholderText());
    m_edit->setFixedWidth(fieldWidth);
    // The capsule behind it is the field's background.
    QPalette transparent;
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(transparent);
    connect(m_edit, &QLineEdit::textChanged, this, &HistorySearchField::textChanged);
    m_edit->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(5);
    layout->addWidget(
        new SymbolImage(QStringLiteral("magnifyingglass"), historySearchFieldSymbolSize, KMTheme::textMuted),
        0, Qt::AlignVCenter);
    layout->addWidget(m_edit, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool HistorySearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void HistorySearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, KMTheme::surface.resolved(this));
    if (m_edit->hasFocus()) {
        FocusRing::paint(painter, bounds, bounds.height() / 2, KMTheme::focusRing.resolved(this));
        return;
    }
    painter.setPen(QPen(KMTheme::border.resolved(this), 1));
    const QRectF outline = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(outline, outline.height() / 2, outline.height() / 2);
}
