#include "SettingsWindow/Sections/HistoryLimitStepper.h"

#include "Settings/LumoAppSettings.h"

#include <QRegularExpression>

HistoryLimitStepper::HistoryLimitStepper(QWidget* parent)
    : QSpinBox(parent)
{
    setRange(int(LumoSettingsDraft::minimumHistoryLimit), int(LumoSettingsDraft::maximumHistoryLimit));
    setSingleStep(step);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int HistoryLimitStepper::snapped(int value)
{
    const int nearest = (value + step / 2) / step * step;
    return std::clamp(nearest, int(LumoSettingsDraft::minimumHistoryLimit),
                      int(LumoSettingsDraft::maximumHistoryLimit));
}

QValidator::State HistoryLimitStepper::validate(QString& text, int&) const
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{0,3}$"));
    if (!digits.match(text).hasMatch()) {
        return QValidator::Invalid;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value == snapped(value) ? QValidator::Acceptable : QValidator::Intermediate;
}

void HistoryLimitStepper::fixup(QString& text) const
{
    bool ok = false;
    const int value = text.toInt(&ok);
    text = QString::number(ok ? snapped(value) : this->value());
}
