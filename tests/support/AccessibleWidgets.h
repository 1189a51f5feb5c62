#pragma once

#include <QRect>
#include <QString>

#include <optional>

// What another process's windows tell the accessibility bus: where on the screen a widget with a given
// accessible name is shown. A test finds the control it means to point at and click the way a user sees it,
// without knowing the layout around it. The application must have its accessibility bridge on (a Qt program
// does with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in its environment).
class AccessibleWidgets {
public:
    AccessibleWidgets() = delete;

    // The screen rectangle of the first showing widget named `name` in the application named `application`;
    // none when there is no such widget now.
    static std::optional<QRect> showing(const QString& application, const QString& name);
};
