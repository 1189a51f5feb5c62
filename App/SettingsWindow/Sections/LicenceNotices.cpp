#include "SettingsWindow/Sections/LicenceNotices.h"

#include <QFile>
#include <QHash>
#include <QStringList>

namespace {
using Paragraph = QHash<QString, QString>;

// A field's value: the rest of its first line, then its continuation lines (which start with a space) with
// that space removed; a line of a lone "." stands for an empty line.
QList<Paragraph> paragraphs(const QString& text)
{
    QList<Paragraph> result;
    Paragraph current;
    QString field;
    const auto finish = [&] {
        if (!current.isEmpty()) {
            result.append(current);
        }
        current.clear();
        field.clear();
    };
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            finish();
        } else if (line.front().isSpace()) {
            if (!field.isEmpty()) {
                const QString continued = line.trimmed();
                current[field] +=
                    QLatin1Char('\n') + (continued == QLatin1String(".") ? QString() : continued);
            }
        } else if (const qsizetype colon = line.indexOf(QLatin1Char(':')); colon > 0) {
            field = line.left(colon).trimmed();
            current.insert(field, line.mid(colon + 1).trimmed());
        }
    }
    finish();
    return result;
}

// A licence's text as the window can flow it: the file's lines of a paragraph joined, paragraphs kept apart.
QString unwrapped(const QString& text)
{
    QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    for (QString& paragraph : paragraphs) {
        paragraph.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// The part's name from the pattern of its files ("whisper.cpp/*"); the program's own files are "*".
QString partName(const QString& files)
{
    QString name = files.section(QLatin1Char('/'), 0, 0).trimmed();
    return name == QLatin1String("*") ? QString() : name;
}
} // namespace

LicenceNotices LicenceNotices::builtIn()
{
    QFile file(QStringLiteral(":/lumo/copyright"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return parse(QString::fromUtf8(file.readAll()));
}

LicenceNotices LicenceNotices::parse(const QString& copyrightFile)
{
    const QList<Paragraph> all = paragraphs(copyrightFile);
    // Stand-alone licence paragraphs hold the texts that the file paragraphs name.
    QHash<QString, QString> texts;
    QString programName;
    for (const Paragraph& paragraph : all) {
        if (paragraph.contains(QStringLiteral("Upstream-Name"))) {
            programName = paragraph.value(QStringLiteral("Upstream-Name"));
        } else if (!paragraph.contains(QStringLiteral("Files")) &&
                   paragraph.contains(QStringLiteral("License"))) {
            const QString license = paragraph.value(QStringLiteral("License"));
            texts.insert(license.section(QLatin1Char('\n'), 0, 0),
                         unwrapped(license.section(QLatin1Char('\n'), 1)));
        }
    }
    LicenceNotices result;
    for (const Paragraph& paragraph : all) {
        if (!paragraph.contains(QStringLiteral("Files")) || !paragraph.contains(QStringLiteral("License"))) {
            continue;
        }
        const QString license = paragraph.value(QStringLiteral("License"));
        LicenceNotice notice;
        const QString part = partName(paragraph.value(QStringLiteral("Files")));
        notice.name = part.isEmpty() ? programName : part;
        notice.copyright = paragraph.value(QStringLiteral("Copyright"));
        notice.licence = license.section(QLatin1Char('\n'), 0, 0);
        const QString ownText = unwrapped(license.section(QLatin1Char('\n'), 1));
        notice.licenceText = ownText.isEmpty() ? texts.value(notice.licence) : ownText;
        if (part.isEmpty()) {
            result.m_program = notice;
        } else {
            result.m_parts.append(notice);
        }
    }
    return result;
}
