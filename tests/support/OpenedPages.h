#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the browser: records the addresses the desktop was asked to open
// (QDesktopServices::setUrlHandler with the slot "open").
class OpenedPages : public QObject {
    Q_OBJECT
public:
    QList<QUrl> pages;

public Q_SLOTS:
    void open(const QUrl& page) { pages.append(page); }
};
