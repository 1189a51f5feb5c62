#pragma once

#include "Theme/KMTheme.h"

#include <QPoint>
#include <QStaticText>
#include <QWidget>

#include <limits>
#include <optional>
#include <utility>

// Plain text wrapped to the label's width and cut to at most a number of lines, the last one ending in "…"
// when the text goes on. Text from outside (a transcript, an error) is never read as markup. As tall as its
// lines at the width it is given. A screen reader sees a label with the whole text; a change of the text
// reaches it at once.
class QLabel;

class LineClampLabel : public QWidget {
    Q_OBJECT
public:
    // A number of lines that means "all of them".
    static constexpr int allLines = std::numeric_limits<int>::max();
    // The widest a label asks to be when nothing else decides.
    static constexpr qreal preferredWidth = 320;

    LineClampLabel(const QFont& font, int maximumLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Resolved against the appearance at every paint; the palette's text colour until set.
    void setColor(const KMAdaptiveColor& color);
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int maximumLines);
    // Lets the user select the lines shown with the pointer and copy them. A click that selects nothing
    // is reported as clicked(), so a row that opens on a click still does; a selection takes the keyboard,
    // so that the copy keys reach it.
    void setSelectable(bool selectable);
    bool isSelectable() const { return m_selectsText; }
    bool hasSelectedText() const;

    // The lines shown at `width`, each as drawn (the last one possibly elided).
    QStringList linesAt(qreal width) const;
    // The same for any text, font and number of lines: what a label of another kind shows to look alike.
    // Only the part of the text that the lines can hold is laid out, so a clamped huge text is cheap.
    static QStringList clampedLines(const QString& text, const QFont& font, int maximumLines, qreal width);
    // The text's width in `font`, measured no further than `limit`.
    static qreal advanceUpTo(const QString& text, const QFont& font, qreal limit);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A click on a selectable label that selected nothing.
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The lines, the size hint and what is drawn go with the text, the font or the number of lines.
    void forgetLines();
    void makeSelecting();
    // What the label that selects shows: the lines at the current width, in the current colour.
    void showSelectable();

    QString m_text;
    bool m_selectsText = false;
    // Made once the pointer is over the text of a label that selects.
    QLabel* m_selectable = nullptr;
    QPoint m_pressedAt;
    bool m_doubleClicked = false;
    std::optional<KMAdaptiveColor> m_color;
    int m_maximumLines;
    // The lines of the widths asked about last, newest first: layouts ask at a few widths while they settle
    // (the preferred one, the label's own, the one they then give it), and go round them more than once.
    mutable QList<std::pair<qreal, QStringList>> m_cachedLines;
    // The width sizeHint asks for; shaping the text for it again at every layout pass would be dear too.
    mutable std::optional<int> m_cachedHintWidth;
    // The lines drawn at the width they were drawn at, shaped once: a row is drawn again under the pointer,
    // and a line shaped for every paint costs more than the rest of the paint.
    std::optional<int> m_paintedWidth;
    QList<QStaticText> m_paintedLines;
};
