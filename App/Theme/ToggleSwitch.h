#pragma once

#include <QAbstractButton>

// An on/off switch: a checkable button drawn as a capsule with a knob, teal when on. Space toggles it when
// it has the focus; its accessible name is what screen readers say.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
