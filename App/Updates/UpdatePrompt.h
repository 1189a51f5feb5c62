#pragma once

#include <QObject>
#include <QPointer>

class QMessageBox;
class UpdateChecker;
struct UpdateCheckResult;

// Tells the user what a check they asked for found: a newer Lumo with a button that opens its download page
// in the browser, that Lumo is up to date, that the check failed, or (in a build without a feed) that the
// package manager brings the updates. It never downloads anything. One message
// at a time: a later answer replaces an earlier one that is still open.
class UpdatePrompt : public QObject {
    Q_OBJECT
public:
    explicit UpdatePrompt(UpdateChecker& updater, QObject* parent = nullptr);
    ~UpdatePrompt() override;

    // The message shown now, if any.
    QMessageBox* message() const;

private:
    void show(const UpdateCheckResult& result);

    QPointer<QMessageBox> m_message;
};
