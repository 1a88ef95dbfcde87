// About from the keyboard: F1 anywhere in the main window, and Enter or Space
// on "About...", which Tab reaches after the other controls.

#include "tests/ui/ProgramFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace trackmint;
using namespace trackmint::testing;

// Opens About by key from different focused controls, and checks that Tab order ends at
// "About...".
class AboutKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void keysOpenAbout_data();
    void keysOpenAbout();
    void tabReachesAboutLast();
};

void AboutKeysTest::keysOpenAbout_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    // Each row names the control to focus first and the key to press there.
    QTest::newRow("F1 on the list") << "ListBox1" << int(Qt::Key_F1);
    QTest::newRow("F1 on Leave out repeats") << "CheckBox1" << int(Qt::Key_F1);
    QTest::newRow("Enter on About...") << "Label2" << int(Qt::Key_Return);
    QTest::newRow("Space on About...") << "Label2" << int(Qt::Key_Space);
}

void AboutKeysTest::keysOpenAbout()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    Program program;
    // Focus and key events only reach the window once it is active, so the test waits for that
    // first.
    program.form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(program.form1.get()));
    QWidget* control = program.Control(qPrintable(focus));
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());

    // Watches for the About window (Form2) and closes it with its Button1; Acted is true only if
    // that window appeared.
    ModalWatcher watcher([](QWidget* window) { return window->objectName() == "Form2"; },
                         [](QWidget* window) {
                             QTest::mouseClick(window->findChild<QAbstractButton*>("Button1"),
                                               Qt::LeftButton);
                         });
    // The key goes to whatever widget holds focus, as a real key press would.
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QVERIFY(watcher.Acted());
}

void AboutKeysTest::tabReachesAboutLast()
{
    Program program;
    QStringList chain;
    QWidget* next = program.Control("ListBox1");
    // Walks the focus chain from ListBox1, skipping widgets without tab focus, and records the
    // first six that take it.
    for (int step = 0; step < 6; ++step, next = next->nextInFocusChain()) {
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        chain << next->objectName();
    }
    QCOMPARE(chain,
             QStringList({"ListBox1", "Button1", "Button2", "Button3", "CheckBox1", "Label2"}));
}

QTEST_MAIN(AboutKeysTest)
#include "AboutKeysTest.moc"
