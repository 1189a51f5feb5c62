#include "SettingsWindow/Sections/CompositorBindingRow.h"

#include "LinuxWording.h"
#include "SettingsWindow/Sections/SettingsForm.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The lines as one block that scrolls sideways where the row is narrower than its longest line: a line
// broken in two would read as two, and a long one (a command with its full path) would otherwise widen the
// whole page. As tall as the lines, and the scroll bar more while there is something to scroll to.
class LinesView : public QScrollArea {
public:
    LinesView(QLabel* lines, QWidget* parent)
        : QScrollArea(parent)
    {
        setWidget(lines);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The Copy button gives the keyboard the lines; the block itself is no stop on the way.
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        lines->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override
    {
        QSize size = widget()->sizeHint();
        if (horizontalScrollBar()->maximum() > 0) {
            size.rheight() += horizontalScrollBar()->sizeHint().height();
        }
        return size;
    }

    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
};
} // namespace

CompositorBindingRow::CompositorBindingRow(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel)
    , m_view(new LinesView(m_text, this))
    , m_copy(new QPushButton(LinuxWording::copyBindings(), this))
{
    // A screen reader finds the lines under the compositor's name.
    m_view->setAccessibleName(title);
    auto* name = new QLabel(title, this);
    name->setFont(SettingsFormPage::bodyFont());
    m_text->setObjectName(QStringLiteral("bindingLines"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copy->setObjectName(QStringLiteral("copyBindingsButton"));
    connect(m_copy, &QPushButton::clicked, this, &CompositorBindingRow::copy);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(name);
    top->addStretch(1);
    top->addWidget(m_copy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(m_view);
}

void CompositorBindingRow::setLines(const QStringList& lines)
{
    if (lines == m_lines) {
        return;
    }
    m_lines = lines;
    m_text->setText(lines.join(u'\n'));
    // The block is as tall as the lines: its place in the row changes with them.
    m_view->updateGeometry();
    // "Copied" spoke of the lines before.
    m_copy->setText(LinuxWording::copyBindings());
}

void CompositorBindingRow::copy()
{
    QGuiApplication::clipboard()->setText(m_lines.join(u'\n') + u'\n');
    m_copy->setText(LinuxWording::bindingsCopied());
}
