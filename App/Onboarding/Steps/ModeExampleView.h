#pragma once

#include <QWidget>

// What a mode makes of a sentence: the words as spoken, an arrow, and the text that is inserted, on a small
// inset panel.
class ModeExampleView : public QWidget {
    Q_OBJECT
public:
    ModeExampleView(const QString& before, const QString& after, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
