#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

// An icon that draws one of the catalogue's symbols in one colour at whatever size it is asked for, each time
// it is asked. Qt's icons made of pictures keep every size they hand out in the process's pixmap cache under
// a name made from the picture, and the cache keeps such names even once it is emptied: icons made anew with
// each window would leave a few more names behind every time a window is opened.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QString m_name;
    QColor m_color;
};
