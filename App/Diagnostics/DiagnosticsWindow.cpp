#include "Diagnostics/DiagnosticsWindow.h"

#include "Core/AppCore.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DiagnosticsWindow::DiagnosticsWindow(AppCore& core, QWidget* parent)
    : QWidget(parent)
    , m_core(core)
    , m_lines(new QPlainTextEdit(this))
{
    //: Diagnostics window title
    setWindowTitle(tr("Diagnostics"));
    resize(640, 420);
    m_lines->setReadOnly(true);
    m_lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* path = new QLabel(DiagnosticsLog::debugLogFilePath(), this);
    path->setTextFormat(Qt::PlainText);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    //: Button that copies the diagnostics log
    auto* copy = new QPushButton(tr("Copy"), this);
    //: Button that clears the diagnostics log
    auto* clear = new QPushButton(tr("Clear"), this);
    connect(copy, &QPushButton::clicked, &m_core.log(), &DiagnosticsLog::copyDebugLog);
    connect(clear, &QPushButton::clicked, &m_core.log(), &DiagnosticsLog::clearDebugLog);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(path, 1);
    bottom->addWidget(copy);
    bottom->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lines, 1);
    layout->addLayout(bottom);

    showEntries();
    connect(&m_core.state(), &AppState::debugLogEntriesChanged, this, &DiagnosticsWindow::showEntries);
}

QString DiagnosticsWindow::shownText() const
{
    return m_lines->toPlainText();
}

void DiagnosticsWindow::showEntries()
{
    QStringList lines;
    for (const AppDebugLogEntry& entry : m_core.state().debugLogEntries()) {
        lines.append(DiagnosticsLog::formatTimestamp(entry.createdAt) + QLatin1Char(' ') + entry.message);
    }
    m_lines->setPlainText(lines.join(QLatin1Char('\n')));
}
