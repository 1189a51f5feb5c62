#include "SettingsWindow/Sections/CompositorBindingRow.h"

#include "LinuxWording.h"
#include "SettingsWindow/Sections/SettingsForm.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CompositorBindingRow::CompositorBindingRow(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_copy(new QPushButton(LinuxWording::copyBindings(), this))
{
    auto* name = new QLabel(title, this);
    name->setFont(SettingsFormPage::bodyFont());
    m_text->setObjectName(QStringLiteral("bindingLines"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setWordWrap(true);
    m_copy->setObjectName(QStringLiteral("copyBindingsButton"));
    connect(m_copy, &QPushButton::clicked, this, &CompositorBindingRow::copy);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(name);
    top->addStretch(1);
    top->addWidget(m_copy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(m_text);
}

void CompositorBindingRow::setLines(const QStringList& lines)
{
    if (lines == m_lines) {
        return;
    }
    m_lines = lines;
    m_text->setText(lines.join(u'\n'));
    // "Copied" spoke of the lines before.
    m_copy->setText(LinuxWording::copyBindings());
}

void CompositorBindingRow::copy()
{
    QGuiApplication::clipboard()->setText(m_lines.join(u'\n') + u'\n');
    m_copy->setText(LinuxWording::bindingsCopied());
}
