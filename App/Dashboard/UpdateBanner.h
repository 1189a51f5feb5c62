#pragma once

#include <QWidget>

#include <optional>

class LineClampLabel;
class LumoUpdateModel;
class ProminentButton;

// A notice shown while the update model knows a newer Lumo (an empty version counts): which version, and a
// button that opens its download page in the browser. Lumo installs nothing itself, and the banner promises
// nothing of the kind; it changes nothing and goes when the model no longer knows of an update.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(LumoUpdateModel& updates, QWidget* parent = nullptr);

    LineClampLabel* titleLabel() const { return m_title; }
    ProminentButton* updateButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showUpdate();

    LumoUpdateModel& m_updates;
    LineClampLabel* m_title;
    ProminentButton* m_button;
};
