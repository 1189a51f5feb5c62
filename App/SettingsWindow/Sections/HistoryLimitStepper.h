#pragma once

#include <QSpinBox>

// The history limit: 10 to 200 in steps of 10. Whatever is typed lands on that grid (rounded to the nearest
// step, kept in the range), so the limit is always one the arrows could have reached.
class HistoryLimitStepper : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int step = 10;

    explicit HistoryLimitStepper(QWidget* parent = nullptr);

    // The nearest value on the grid.
    static int snapped(int value);

protected:
    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
};
