#pragma once

#include <QWidget>

#include <optional>

class LineClampLabel;
class LumoUpdateModel;
class ProminentButton;

// "Update ready": shown while the update model knows a newer Lumo (an empty version counts). "Update now"
// asks for a check the user sees, whose answer offers the download page; the banner changes nothing itself
// and goes when the model no longer knows of an update.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(LumoUpdateModel& updates, QWidget* parent = nullptr);

    LineClampLabel* titleLabel() const { return m_title; }
    ProminentButton* updateButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showVersion(const std::optional<QString>& version);

    LineClampLabel* m_title;
    ProminentButton* m_button;
};
