// What Lumo's own accessibility layer answers a screen reader, beyond Qt's: here, a scroll area whose scroll
// bars come and go while a screen reader holds on to what it counted, and a text field with the keyboard.
#include "Theme/KMAccessibility.h"

#include "TestWait.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

class KMAccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A screen reader asks for the children by the count it read before; a scroll bar hidden since then
    // leaves fewer. Each index still answers with a child the scroll area has, or with none.
    void aScrollAreaHandsOutOnlyChildrenItHas()
    {
        QWidget window;
        KMAccessibility::setRole(&window, QAccessible::Grouping);
        window.resize(200, 200);
        auto* area = new QScrollArea(&window);
        area->setGeometry(0, 0, 200, 200);
        auto* content = new QLabel(QStringLiteral("wide and tall"));
        content->setFixedSize(800, 800);
        area->setWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestWait::limitMs()));
        QVERIFY(area->horizontalScrollBar()->isVisible());

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(area);
        QVERIFY(accessible);
        const int counted = accessible->childCount();
        QVERIFY(counted >= 3);

        content->setFixedSize(50, 50);
        QTRY_VERIFY_WITH_TIMEOUT(!area->horizontalScrollBar()->isVisible(), TestWait::limitMs());
        for (int index = 0; index < counted; ++index) {
            const QAccessibleInterface* child = accessible->child(index);
            QVERIFY(!child || (child->isValid() && child->object()->parent() == area));
        }
        QCOMPARE(accessible->child(counted + 5), nullptr);
    }

    // A text field with the keyboard is the one object a screen reader stops at there: nothing inside it
    // (its viewport, which Qt lets follow the field's focus) is focused, or focusable without a name.
    void aFocusedTextFieldIsTheOnlyFocusedObjectInIt_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain text") << false;
        QTest::newRow("rich text") << true;
    }

    void aFocusedTextFieldIsTheOnlyFocusedObjectInIt()
    {
        QFETCH(bool, rich);
        QWidget window;
        KMAccessibility::setRole(&window, QAccessible::Grouping);
        QAbstractScrollArea* field =
            rich ? static_cast<QAbstractScrollArea*>(new QTextEdit(&window)) : new QPlainTextEdit(&window);
        field->setAccessibleName(QStringLiteral("Try it"));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, TestWait::limitMs()));
        field->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), TestWait::limitMs());

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible->state().focused);
        QVERIFY(accessible->childCount() > 0);
        for (int index = 0; index < accessible->childCount(); ++index) {
            QAccessibleInterface* child = accessible->child(index);
            const QString what =
                QStringLiteral("%1 (role %2)").arg(child->object()->objectName()).arg(int(child->role()));
            QVERIFY2(!child->state().focused, qPrintable(what));
            QVERIFY2(!child->text(QAccessible::Name).isEmpty() || !child->state().focusable,
                     qPrintable(what));
        }
    }
};

QTEST_MAIN(KMAccessibilityTest)
#include "tst_KMAccessibility.moc"
