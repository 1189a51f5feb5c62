#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// One line of the diagnostics log as the diagnostics window lists it. Lists identify an entry by its id.
struct AppDebugLogEntry {
    QUuid id;
    QDateTime createdAt; // UTC
    QString message;

    friend bool operator==(const AppDebugLogEntry&, const AppDebugLogEntry&) = default;
};
