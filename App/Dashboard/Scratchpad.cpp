#include "Dashboard/Scratchpad.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Dashboard/SectionTitle.h"
#include "LinuxWording.h"
#include "Settings/DictationKeyUse.h"
#include "Theme/BorderlessButton.h"
#include "Theme/FocusRing.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace {
constexpr qreal scratchpadCornerRadius = 12;
constexpr int scratchpadPadding = 12;
constexpr int editorMinimumHeight = 96;
constexpr int placeholderTop = 14;
constexpr int placeholderLeading = 17;

// The editor's backing: a rounded surface whose outline turns teal while the editor has the keyboard.
class EditorFrame : public QWidget {
public:
    explicit EditorFrame(QWidget* parent)
        : QWidget(parent)
    {
    }

    std::function<void()> resized;

    void setFocused(bool focused)
    {
        m_focused = focused;
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (resized) {
            resized();
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), scratchpadCornerRadius, scratchpadCornerRadius);
        painter.fillPath(shape, KMTheme::surface.resolved(this));
        if (m_focused) {
            FocusRing::paint(painter, QRectF(rect()), scratchpadCornerRadius,
                             KMTheme::focusRing.resolved(this));
            return;
        }
        painter.setPen(QPen(KMTheme::border.resolved(this), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), scratchpadCornerRadius - 0.5,
                                scratchpadCornerRadius - 0.5);
    }

private:
    bool m_focused = false;
};

// Focus changes of the editor, reported to the frame.
class FocusWatch : public QObject {
public:
    FocusWatch(EditorFrame* frame, QObject* parent)
        : QObject(parent)
        , m_frame(frame)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            m_frame->setFocused(event->type() == QEvent::FocusIn);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    EditorFrame* m_frame;
};
} // namespace

Scratchpad::Scratchpad(const Application& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_state(app.state())
    , m_editor(new QPlainTextEdit)
    , m_clear(new BorderlessButton(QString(), QStringLiteral("xmark.circle.fill"), 13))
    , m_placeholder(new LineClampLabel(KMTheme::systemFont(13, QFont::Normal), 2))
{
    //: Clear scratchpad tooltip
    m_clear->setToolTip(tr("Clear"));
    m_clear->setAccessibleName(m_clear->toolTip());
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    //: Dashboard section title
    const QString title = tr("Try it");
    header->addWidget(new SectionTitle(title, QStringLiteral("text.cursor"), this), 0, Qt::AlignVCenter);
    // The field is named by its section; what the placeholder says over it is its description.
    m_editor->setAccessibleName(title);
    header->addStretch(1);
    header->addWidget(m_clear, 0, Qt::AlignVCenter);

    auto* frame = new EditorFrame(this);
    frame->setMinimumHeight(editorMinimumHeight);
    m_editor->setParent(frame);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(KMTheme::systemFont(15, QFont::Normal));
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setTabChangesFocus(true);
    // As tall as the frame makes it: the frame's minimum, or more when the column has room to give.
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_editor->installEventFilter(new FocusWatch(frame, this));
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(scratchpadPadding, scratchpadPadding, scratchpadPadding, scratchpadPadding);
    inside->addWidget(m_editor);

    // Over the editor, not in its way: clicks go through it to the editor below.
    m_placeholder->setParent(frame);
    m_placeholder->setColor(KMTheme::textMuted);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(placeholderLeading, placeholderTop);
    frame->resized = [this] { showPlaceholder(); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(frame);

    connect(m_clear, &QAbstractButton::clicked, this, &Scratchpad::clear);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &Scratchpad::showPlaceholder);
    connect(&m_state, &AppState::settingsChanged, this, &Scratchpad::showPlaceholder);
    connect(&m_state, &AppState::keyboardAccessChanged, this, &Scratchpad::followKeyboardAccess);
    followKeyboardAccess();
}

QString Scratchpad::text() const
{
    return m_editor->toPlainText();
}

void Scratchpad::clear()
{
    m_editor->clear();
    focusEditor();
}

void Scratchpad::focusEditor()
{
    m_editor->setFocus(Qt::OtherFocusReason);
}

void Scratchpad::showPlaceholder()
{
    m_placeholder->setText(placeholderText());
    m_editor->setAccessibleDescription(m_placeholder->text());
    const QWidget* frame = m_placeholder->parentWidget();
    const int width = qMax(0, frame->width() - placeholderLeading - scratchpadPadding);
    m_placeholder->resize(width, m_placeholder->heightForWidth(width));
    m_placeholder->setVisible(m_editor->document()->isEmpty());
}

// How to dictate here; until the key works, what it waits for first. A shortcut that toggles counts from its
// first use, so its text is how to use it.
QString Scratchpad::placeholderText() const
{
    if (DictationKeyUse::toggles(m_access)) {
        return LinuxWording::customShortcutScratchpadPlaceholder();
    }
    const QString key = DictationKeyUse::key(m_state.settings().shortcut, m_access);
    if (!m_access.granted) {
        return DictationKeyUse::needsLines(m_access) ? LinuxWording::swayLinesScratchpadPlaceholder(key)
                                                     : LinuxWording::keyMissingScratchpadPlaceholder(key);
    }
    //: Scratchpad placeholder
    return tr("Click here, hold %1 and say hello to Lumo.").arg(key);
}

void Scratchpad::followKeyboardAccess()
{
    m_access = m_app.keyboardAccess();
    showPlaceholder();
}
