#pragma once

#include <QAbstractButton>
#include <QColor>

// The main action of a window: a filled, rounded button in a tint colour with a symbol and a white title,
// stretched to the width it is given. It never takes the keyboard focus.
class ProminentButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ProminentButton(QWidget* parent = nullptr);

    QColor tint() const { return m_tint; }
    QString symbol() const { return m_symbol; }
    void setTint(const QColor& tint);
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The height and the side padding of Lumo's buttons; the style gives native push buttons the same.
    static int controlHeight();
    static constexpr int horizontalPadding = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    QString m_symbol;
};
