#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// The small pieces the HUD card is made of.

// Plain text in one font and colour, cut to at most maxLines lines with an ellipsis at the end. A screen
// reader reads it as a label of the whole text, unless it is for the eye alone.
class HUDText : public QWidget {
    Q_OBJECT
public:
    // `forTheEye`: a text a screen reader is not given: the running clock, whose every tick a reader would
    // read out, while the announcement of what the HUD does says what matters.
    enum class Reader { reads, forTheEye };

    HUDText(QFont font, QColor colour, int maxLines, QWidget* parent = nullptr,
            Reader reader = Reader::reads);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int maxLines);
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    // The lines as drawn at the current width.
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_colour;
    int m_maxLines;
    Reader m_reader;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

// A capsule with a symbol and a one-line text, all in one tint; a label of its text to a screen reader.
class HUDChip : public QWidget {
    Q_OBJECT
public:
    HUDChip(QColor tint, std::optional<qreal> maxTextWidth, QWidget* parent = nullptr);

    void setContent(const QString& symbol, const QString& text);
    QString symbol() const { return m_symbol; }
    QString text() const { return m_text; }
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal textWidth() const;

    QColor m_tint;
    std::optional<qreal> m_maxTextWidth;
    QString m_symbol;
    QString m_text;
};

// A symbol of the catalogue drawn at a font size in one colour, centred in its frame.
class HUDSymbol : public QWidget {
    Q_OBJECT
public:
    explicit HUDSymbol(QWidget* parent = nullptr);

    void setSymbol(const QString& name, qreal size, QColor colour);
    QString name() const { return m_name; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    qreal m_size = 0;
    QColor m_colour;
};

// A 9-point dot that breathes between a small dim state and the full state, one way every 0.7 s, from the
// moment it is shown.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingDot(QColor colour, QWidget* parent = nullptr);

    bool isPulsing() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    qreal m_pulse = 0;
    QVariantAnimation* m_breath;
};

// A small indeterminate progress indicator.
class HUDSpinner : public QWidget {
    Q_OBJECT
public:
    explicit HUDSpinner(QColor tint, QWidget* parent = nullptr);

    bool isSpinning() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    qreal m_angle = 0;
    QVariantAnimation* m_turn;
};

// A small capsule button with a one-line text, for what an outcome offers to do next ("Open Settings").
class HUDActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HUDActionButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The round close button; the circle is its hit area.
class HUDCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HUDCloseButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
};
