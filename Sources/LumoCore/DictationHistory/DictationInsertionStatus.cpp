#include "DictationHistory/DictationInsertionStatus.h"

QString rawValue(DictationInsertionStatus status)
{
    switch (status) {
    case DictationInsertionStatus::inserted:
        return QStringLiteral("inserted");
    case DictationInsertionStatus::notInserted:
        return QStringLiteral("notInserted");
    case DictationInsertionStatus::failed:
        return QStringLiteral("failed");
    }
    Q_UNREACHABLE();
}

std::optional<DictationInsertionStatus> dictationInsertionStatusFromRaw(const QString& raw)
{
    for (const auto status : {DictationInsertionStatus::inserted, DictationInsertionStatus::notInserted,
                              DictationInsertionStatus::failed}) {
        if (raw == rawValue(status)) {
            return status;
        }
    }
    return std::nullopt;
}
