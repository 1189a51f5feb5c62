#include "Foundation/PlainText.h"

#include <QRegularExpression>

namespace PlainText {

QString withoutControlCharacters(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n?"));
    static const QRegularExpression control(QStringLiteral("[\\x{0}-\\x{8}\\x{b}-\\x{1f}\\x{7f}-\\x{9f}]"));
    QString result = text;
    result.replace(lineBreak, QStringLiteral("\n"));
    result.remove(control);
    return result;
}

} // namespace PlainText
