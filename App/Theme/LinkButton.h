#pragma once

#include <QAbstractButton>
#include <QUrl>

// A link that opens a page in the desktop's browser or viewer: its text underlined in the appearance's
// link colour. It is a button to the keyboard (Tab reaches it, Space and Return open it, a ring shows the
// focus) and to a screen reader.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    LinkButton(const QString& text, QUrl url, qreal fontSize, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url) { m_url = url; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QUrl m_url;
    qreal m_fontSize;
};
