#pragma once

#include "DictationHistory/DictationHistoryItem.h"

#include <QObject>

#include <optional>

class Application;

// A reinsert asked for in the dashboard. The dashboard is the active window when its button is clicked, and
// a paste now would land in the dashboard itself; the text belongs in the application the user dictates
// into. So the paste waits until the user goes back there: it runs once, as soon as the keyboard focus has
// left Lumo's windows for another application. A later reinsert replaces the one still waiting. Clicked
// while Lumo does not hold the focus (a window manager that does not focus on click), it pastes at once.
class ReinsertOnReturn : public QObject {
    Q_OBJECT
public:
    explicit ReinsertOnReturn(Application& app, QObject* parent = nullptr);

    void request(const DictationHistoryItem& item);
    // The item whose paste waits for the user's return, if any.
    const std::optional<DictationHistoryItem>& waiting() const { return m_waiting; }

private:
    void pasteIfReturned();

    Application& m_app;
    std::optional<DictationHistoryItem> m_waiting;
};
