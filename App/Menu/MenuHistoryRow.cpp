#include "Menu/MenuHistoryRow.h"

#include "Theme/BorderlessButton.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int menuHistoryRowPadding = 8;
constexpr qreal menuHistoryRowCornerRadius = 8;
constexpr qreal menuHistoryRowSymbolSize = 10;
} // namespace

MenuHistoryRow::MenuHistoryRow(const DictationHistoryItem& item, std::function<void()> copy,
                               std::function<void()> reinsert, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_text(new LineClampLabel(KMTheme::systemFont(11.5, QFont::Normal), 2))
    , m_time(new LineClampLabel(KMTheme::systemFont(9.5, QFont::Normal), 1))
    , m_copy(new BorderlessButton(QString(), QStringLiteral("doc.on.doc"), menuHistoryRowSymbolSize))
    , m_reinsert(
          new BorderlessButton(QString(), QStringLiteral("arrow.turn.down.left"), menuHistoryRowSymbolSize))
{
    setAttribute(Qt::WA_Hover);
    m_text->setText(textOf(m_item));
    m_text->setColor(KMTheme::textPrimary);
    m_time->setText(timeText());
    m_time->setColor(KMTheme::textMuted);
    //: Copy tooltip
    m_copy->setToolTip(tr("Copy"));
    //: Reinsert tooltip
    m_reinsert->setToolTip(tr("Reinsert"));
    m_copy->setAccessibleName(m_copy->toolTip());
    m_reinsert->setAccessibleName(m_reinsert->toolTip());
    connect(m_copy, &QAbstractButton::clicked, this, [copy = std::move(copy)] { copy(); });
    connect(m_reinsert, &QAbstractButton::clicked, this, [reinsert = std::move(reinsert)] { reinsert(); });

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(m_text);
    texts->addWidget(m_time);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    actions->addWidget(m_copy);
    actions->addWidget(m_reinsert);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(menuHistoryRowPadding, menuHistoryRowPadding, menuHistoryRowPadding,
                            menuHistoryRowPadding);
    row->setSpacing(8);
    row->addLayout(texts, 1);
    row->addLayout(actions);
    row->setAlignment(actions, Qt::AlignTop);
    setHovering(false);
}

QString MenuHistoryRow::textOf(const DictationHistoryItem& item)
{
    return item.shownText();
}

QString MenuHistoryRow::timeText() const
{
    return QLocale::system().toString(m_item.createdAt.toLocalTime().time(), QLocale::ShortFormat);
}

void MenuHistoryRow::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void MenuHistoryRow::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void MenuHistoryRow::setHovering(bool hovering)
{
    m_hovering = hovering;
    m_copy->setVisible(hovering);
    m_reinsert->setVisible(hovering);
    update();
}

void MenuHistoryRow::paintEvent(QPaintEvent*)
{
    if (!m_hovering) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), menuHistoryRowCornerRadius, menuHistoryRowCornerRadius);
    painter.fillPath(shape, KMTheme::surfaceHover.resolved(this));
}
