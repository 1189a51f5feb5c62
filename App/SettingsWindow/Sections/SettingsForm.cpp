#include "SettingsWindow/Sections/SettingsForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal groupRadius = 10;
constexpr int rowPadding = 14;
constexpr int settingsFormRowSpacing = 9;
} // namespace

TintedLabel::TintedLabel(const QString& text, KMAdaptiveColor tint, QFont font, QWidget* parent)
    : QLabel(text, parent)
    , m_tint(tint)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    applyTint();
}

void TintedLabel::setTint(KMAdaptiveColor tint)
{
    m_tint = tint;
    applyTint();
}

void TintedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyTint();
    }
}

void TintedLabel::applyTint()
{
    const QColor colour = m_tint.resolved(this);
    if (palette().color(QPalette::WindowText) == colour) {
        return;
    }
    QPalette tinted = palette();
    tinted.setColor(QPalette::WindowText, colour);
    setPalette(tinted);
}

namespace {
// Keeps a label in the muted colour of the appearance it is drawn in, also when the window or the desktop
// changes the appearance later.
class MutedColour : public QObject {
public:
    explicit MutedColour(QLabel* label)
        : QObject(label)
        , m_label(label)
    {
        apply();
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange) {
            apply();
        }
        return false;
    }

private:
    void apply()
    {
        const QColor colour = KMTheme::textMuted.resolved(m_label);
        if (m_label->palette().color(QPalette::WindowText) == colour) {
            return;
        }
        QPalette muted = m_label->palette();
        muted.setColor(QPalette::WindowText, colour);
        m_label->setPalette(muted);
    }

    QLabel* m_label;
};
} // namespace

void mute(QLabel* label)
{
    // A label inside a button (a whole-row button) would otherwise draw in the button's text colour.
    label->setForegroundRole(QPalette::WindowText);
    new MutedColour(label);
}

// The rounded group behind the rows, with a hairline between each two visible rows.
class SettingsFormSection::Group : public QWidget {
public:
    explicit Group(QWidget* parent)
        : QWidget(parent)
        , m_rows(new QVBoxLayout(this))
    {
        m_rows->setContentsMargins(rowPadding, settingsFormRowSpacing, rowPadding, settingsFormRowSpacing);
        m_rows->setSpacing(settingsFormRowSpacing * 2);
    }

    void addRow(QWidget* row) { m_rows->addWidget(row); }
    void insertRow(int index, QWidget* row) { m_rows->insertWidget(index, row); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), groupRadius, groupRadius);
        painter.fillPath(shape, KMTheme::surface.resolved(this));
        const QColor line = KMTheme::border.resolved(this);
        painter.setPen(QPen(line, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), groupRadius - 0.5,
                                groupRadius - 0.5);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QWidget* previous = nullptr;
        for (int index = 0; index < m_rows->count(); ++index) {
            const QWidget* row = m_rows->itemAt(index)->widget();
            if (!row || row->isHidden()) {
                continue;
            }
            if (previous) {
                const int y = (previous->geometry().bottom() + row->geometry().top() + 1) / 2;
                painter.drawLine(rowPadding, y, width() - rowPadding, y);
            }
            previous = row;
        }
    }

private:
    QVBoxLayout* m_rows;
};

SettingsFormSection::SettingsFormSection(const QString& header, const QString& footer, QWidget* parent)
    : QWidget(parent)
    , m_header(new TintedLabel(header, KMTheme::textMuted, KMTheme::systemFont(11, QFont::DemiBold), this))
    , m_group(new Group(this))
    , m_footer(new TintedLabel(footer, KMTheme::textMuted, SettingsFormPage::captionFont(), this))
{
    m_header->setContentsMargins(rowPadding, 0, rowPadding, 0);
    m_header->setVisible(!header.isEmpty());
    m_footer->setWordWrap(true);
    m_footer->setContentsMargins(rowPadding, 0, rowPadding, 0);
    m_footer->setVisible(!footer.isEmpty());
    // A section without rows is only its footer.
    m_group->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_header);
    layout->addWidget(m_group);
    layout->addWidget(m_footer);
}

void SettingsFormSection::addRow(QWidget* row)
{
    m_group->addRow(row);
    m_group->show();
}

void SettingsFormSection::insertRow(int index, QWidget* row)
{
    m_group->insertRow(index, row);
}

QWidget* SettingsFormSection::addLabeledRow(const QString& label, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, row);
    text->setTextFormat(Qt::PlainText);
    text->setFont(SettingsFormPage::bodyFont());
    text->setBuddy(control);
    layout->addWidget(text);
    layout->addStretch(1);
    layout->addWidget(control);
    addRow(row);
    return row;
}

SettingsFormPage::SettingsFormPage(const QString& title, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // A window narrower than the page needs (three tiled on one output) scrolls sideways to the rest of it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab goes to the page's controls, never to the page itself, which follows the focus as it moves.
    setFocusPolicy(Qt::NoFocus);
    // The window's background shows through the scrolling area.
    viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(22);
    auto* heading = new QLabel(title, content);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(KMTheme::font(20, QFont::DemiBold));
    column->addWidget(heading);
    m_sections = new QVBoxLayout;
    m_sections->setSpacing(22);
    column->addLayout(m_sections);
    column->addStretch(1);
    setWidget(content);
}

SettingsFormSection* SettingsFormPage::addSection(const QString& header, const QString& footer)
{
    auto* section = new SettingsFormSection(header, footer);
    addSection(section);
    return section;
}

void SettingsFormPage::addSection(SettingsFormSection* section)
{
    m_sections->addWidget(section);
}

QFont SettingsFormPage::bodyFont()
{
    return KMTheme::systemFont(13, QFont::Normal);
}

QFont SettingsFormPage::captionFont()
{
    return KMTheme::systemFont(11, QFont::Normal);
}
