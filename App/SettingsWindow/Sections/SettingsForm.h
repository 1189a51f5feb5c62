#pragma once

#include "Theme/KMTheme.h"

#include <QLabel>
#include <QList>
#include <QScrollArea>
#include <QWidget>

class QVBoxLayout;

// A label whose colour follows the appearance (the muted colour of captions, a status colour).
class TintedLabel : public QLabel {
    Q_OBJECT
public:
    TintedLabel(const QString& text, KMAdaptiveColor tint, QFont font, QWidget* parent = nullptr);

    void setTint(KMAdaptiveColor tint);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTint();

    KMAdaptiveColor m_tint;
};

// Gives a label the muted colour of captions in the appearance it is drawn in, from now on (for labels that
// are made again with their rows, like the lines under a list entry's name).
void mute(QLabel* label);

// One section of a grouped form: a header above a rounded group of rows, a footer below it. A hidden row
// takes its separator with it.
class SettingsFormSection : public QWidget {
    Q_OBJECT
public:
    SettingsFormSection(const QString& header, const QString& footer, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    // Puts a row at `index` among the rows (a list's rows above a trailing add button). A row that is
    // deleted leaves the group by itself.
    void insertRow(int index, QWidget* row);
    // A row of a label on the leading side and a control on the trailing side.
    QWidget* addLabeledRow(const QString& label, QWidget* control);

    QLabel* header() const { return m_header; }
    QLabel* footer() const { return m_footer; }

private:
    class Group;

    QLabel* m_header;
    Group* m_group;
    QLabel* m_footer;
};

// A page of the settings window: its title, then its sections from top to bottom, scrolling as a whole on
// the window's own background.
class SettingsFormPage : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsFormPage(const QString& title, QWidget* parent = nullptr);

    SettingsFormSection* addSection(const QString& header, const QString& footer = {});
    void addSection(SettingsFormSection* section);

    // The fonts of the form: body text, the small caption of status lines and footers.
    static QFont bodyFont();
    static QFont captionFont();

private:
    QVBoxLayout* m_sections;
};
