#include "Dashboard/StatCard.h"

#include "Theme/KMAccessibility.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr qreal statCardSymbolSize = 10;
constexpr qreal captionSpacing = 5;
constexpr qreal valueSize = 22;
constexpr qreal statCardSmallestScale = 0.6;

QFont captionFont()
{
    return KMTheme::systemFont(10, QFont::Medium);
}

QFont valueFont(qreal scale)
{
    return KMTheme::font(valueSize * scale, QFont::DemiBold);
}

// The symbol and the label on one line, the label elided when the card is narrow.
class Caption : public QWidget {
public:
    Caption(QString symbol, QString label, QWidget* parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
        , m_label(std::move(label))
    {
        setMinimumWidth(int(statCardSymbolSize));
        setFixedHeight(int(std::ceil(QFontMetricsF(captionFont()).height())));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        KMAccessibility::setRole(this, QAccessible::StaticText);
        setAccessibleName(m_label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KMSymbols::paint(
            painter, m_symbol,
            QRectF(0, (height() - statCardSymbolSize) / 2, statCardSymbolSize, statCardSymbolSize),
            KMTheme::teal.resolved(this));
        const qreal x = statCardSymbolSize + captionSpacing;
        painter.setFont(captionFont());
        painter.setPen(KMTheme::textMuted.resolved(this));
        const QString shown = QFontMetricsF(captionFont()).elidedText(m_label, Qt::ElideRight, width() - x);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_symbol;
    QString m_label;
};

class Value : public QWidget {
public:
    explicit Value(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(int(std::ceil(QFontMetricsF(valueFont(1)).height())));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        KMAccessibility::setRole(this, QAccessible::StaticText);
    }

    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        m_text = text;
        setAccessibleName(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal natural = QFontMetricsF(valueFont(1)).horizontalAdvance(m_text);
        const qreal scale = natural > width() ? qMax(statCardSmallestScale, width() / natural) : 1.0;
        painter.setFont(valueFont(scale));
        painter.setPen(KMTheme::textPrimary.resolved(this));
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

QWidget* statCardMakeContent(const QString& label, const QString& symbol)
{
    auto* content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new Caption(symbol, label, content));
    column->addWidget(new Value(content));
    return content;
}

Value* valueOf(const KMCard& card)
{
    return static_cast<Value*>(card.content()->layout()->itemAt(1)->widget());
}
} // namespace

StatCard::StatCard(QString label, QString symbol, QWidget* parent)
    : KMCard(12, statCardMakeContent(label, symbol), parent)
    , m_label(std::move(label))
{
    // The four cards share the row's width evenly, whatever their figures.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(60);
    // One group per figure, named by its label, holding the label and the figure.
    KMAccessibility::setRole(this, QAccessible::Grouping);
    setAccessibleName(m_label);
}

QString StatCard::value() const
{
    return valueOf(*this)->text();
}

void StatCard::setValue(const QString& value)
{
    Value* shown = valueOf(*this);
    if (shown->text() != value) {
        shown->setText(value);
    }
}
