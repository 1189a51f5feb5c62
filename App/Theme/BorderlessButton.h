#pragma once

#include <QAbstractButton>

#include <optional>

// A button without a bezel: a symbol, a text or both, in the muted text colour, brighter under the pointer.
// Tab reaches it, and then a ring shows it; a click leaves the keyboard focus where it was, so a text field
// keeps what a dictation pastes into it.
class BorderlessButton : public QAbstractButton {
    Q_OBJECT
public:
    // `fontSize` is in pixels; the symbol is drawn at that size too.
    BorderlessButton(const QString& text, std::optional<QString> symbol, qreal fontSize,
                     QWidget* parent = nullptr);

    std::optional<QString> symbol() const { return m_symbol; }
    // Narrows the text's letters (a QFont stretch, 100 = normal), for a row of buttons that would not fit.
    void setFontStretch(int stretch);
    QFont labelFont() const;

    QSize sizeHint() const override;
    // The height of any such button at `fontSize`, with or without a text.
    static int heightFor(qreal fontSize);
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_symbol;
    qreal m_fontSize;
    int m_stretch = QFont::Unstretched;
};
