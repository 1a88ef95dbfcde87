// The Arrange window: tracks of any pack moved to any level by the menu and
// the keys, renamed in place in their pack's page, left out, and the totals
// and the merge that follow its Ok; nothing of it after Cancel.

#include "ui/ArrangeWindow.h"

#include "tests/ui/ProgramFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

// Opens the Arrange window with "Arrange...", lets act work in it, and tells
// whether it opened.
bool OpenArrange(Program& program, const std::function<void(ArrangeWindow&)>& act)
{
    ModalWatcher watcher([](QWidget* window) { return qobject_cast<ArrangeWindow*>(window); },
                         [&](QWidget* window) {
                             act(*qobject_cast<ArrangeWindow*>(window));
                             window->close(); // after a failed check
                         });
    program.Click("Arrange");
    return watcher.Acted();
}

QStringList Names(ArrangeWindow& window, TrackLevel level)
{
    QStringList names;
    QTreeWidget* list = window.List(level);
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        names << list->topLevelItem(row)->text(0);
    return names;
}

void SelectRow(ArrangeWindow& window, TrackLevel level, int row)
{
    QTreeWidget* list = window.List(level);
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(row), 0, QItemSelectionModel::ClearAndSelect);
}

void Trigger(ArrangeWindow& window, TrackLevel level, const char* action)
{
    window.List(level)->findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

// Puts text into the name being edited (F2) and commits it with Enter.
void TypeName(ArrangeWindow& window, TrackLevel level, const QString& text)
{
    QTest::keyClick(window.List(level), Qt::Key_F2);
    auto* editor = window.List(level)->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    editor->setText(text); // keyClicks types ASCII only
    QTest::keyClick(editor, Qt::Key_Return);
    // The lists are shown anew once the editor has closed.
    QTRY_VERIFY(window.List(level)->findChild<QLineEdit*>() == nullptr);
}

class ArrangeWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void OkKeepsMovesNamesAndLeftOutTracksForTheTotalsAndTheMerge()
    {
        Program program;
        program.Add({program.WritePack("a.lvk", PackA()), program.WritePack("b.lvk", PackB())});

        QVERIFY(OpenArrange(program, [](ArrangeWindow& window) {
            QCOMPARE(Names(window, TrackLevel::Hard), (QStringList{"b1", "b2", "b3"}));
            // b's last hard track to the head of easy: the menu, then Ctrl+Up.
            SelectRow(window, TrackLevel::Hard, 2);
            Trigger(window, TrackLevel::Hard, "MoveToEasy");
            QCOMPARE(Names(window, TrackLevel::Easy), (QStringList{"a1", "b3"}));
            QTest::keyClick(window.List(TrackLevel::Easy), Qt::Key_Up, Qt::ControlModifier);
            QCOMPARE(Names(window, TrackLevel::Easy), (QStringList{"b3", "a1"}));
            TypeName(window, TrackLevel::Easy, "Canyon");
            QCOMPARE(Names(window, TrackLevel::Easy), (QStringList{"Canyon", "a1"}));
            // a's first medium track out with Delete.
            SelectRow(window, TrackLevel::Medium, 0);
            QTest::keyClick(window.List(TrackLevel::Medium), Qt::Key_Delete);
            QCOMPARE(Names(window, TrackLevel::Medium), (QStringList{"a3"}));
            QVERIFY(window.findChild<QLabel*>("Rules")->text().startsWith("Moved by hand: 1."));
            window.findChild<QPushButton*>("Ok")->click();
        }));

        QCOMPARE(program.Totals(), (QStringList{"2", "1", "2", "5", "2"}));
        const MergeRequest request = program.form1->Request("out.lvk");
        QVERIFY(request.Order != nullptr);
        const Arrangement expected = {
            {{{{1, TrackLevel::Hard, 2, "Canyon"}, {0, TrackLevel::Easy, 0, {}}},
              {{0, TrackLevel::Medium, 1, {}}},
              {{1, TrackLevel::Hard, 0, {}}, {1, TrackLevel::Hard, 1, {}}}}}};
        QVERIFY(*request.Order == expected);
        // Left out in the Arrange window is left out of its pack.
        QCOMPARE(program.state.Pack(0).Keep[LevelIndex(TrackLevel::Medium)][0], false);
    }

    void ANameThePageCannotHoldIsRefusedAndCancelKeepsNothing()
    {
        Program program;
        // Names in Windows-1251: "Трасса", "Дорога домой", "Тихая река".
        program.Add(program.WritePack(
            "c.lvk", BuildPack({{{{"\xD2\xF0\xE0\xF1\xF1\xE0", "1"},
                                  {"\xC4\xEE\xF0\xEE\xE3\xE0 \xE4\xEE\xEC\xEE\xE9", "2"},
                                  {"\xD2\xE8\xF5\xE0\xFF \xF0\xE5\xEA\xE0", "3"}},
                                 {},
                                 {}}})));
        if (program.state.Pack(0).NamesIn != "windows-1251")
            QSKIP("the system's detector is not sure of Windows-1251 here");
        const QStringList totals = program.Totals();

        QVERIFY(OpenArrange(program, [&program](ArrangeWindow& window) {
            SelectRow(window, TrackLevel::Easy, 0);
            TypeName(window, TrackLevel::Easy, QString::fromUtf8("Шоссе \xC3\x84"));
            QTRY_COMPARE(program.dialogs.errors.size(), size_t{1});
            QVERIFY(program.dialogs.errors[0].text.contains(QString::fromUtf8("windows-1251")));
            QVERIFY(program.dialogs.errors[0].text.contains(QString::fromUtf8("\xC3\x84")));
            QCOMPARE(Names(window, TrackLevel::Easy).value(0), QString::fromUtf8("Трасса"));
            TypeName(window, TrackLevel::Easy, QString::fromUtf8("Шоссе"));
            QCOMPARE(Names(window, TrackLevel::Easy).value(0), QString::fromUtf8("Шоссе"));
            SelectRow(window, TrackLevel::Easy, 2);
            Trigger(window, TrackLevel::Easy, "MoveToHard");
            window.findChild<QPushButton*>("Cancel")->click();
        }));
        QCOMPARE(program.Totals(), totals);
        QVERIFY(program.form1->Request("out.lvk").Order == nullptr);

        // Renamed in its page, through Ok; Reset brings the list's own back.
        QVERIFY(OpenArrange(program, [](ArrangeWindow& window) {
            SelectRow(window, TrackLevel::Easy, 0);
            TypeName(window, TrackLevel::Easy, QString::fromUtf8("Шоссе"));
            window.findChild<QPushButton*>("Ok")->click();
        }));
        QVERIFY(program.form1->Request("out.lvk").Order != nullptr);
        QCOMPARE(program.form1->Request("out.lvk").Order->Levels[0][0].Name,
                 std::optional<std::string>("\xD8\xEE\xF1\xF1\xE5"));
        QVERIFY(OpenArrange(program, [](ArrangeWindow& window) {
            window.findChild<QPushButton*>("Reset")->click();
            QCOMPARE(Names(window, TrackLevel::Easy).value(0), QString::fromUtf8("Трасса"));
            window.findChild<QPushButton*>("Ok")->click();
        }));
        QVERIFY(program.form1->Request("out.lvk").Order == nullptr);
    }
};

} // namespace

QTEST_MAIN(ArrangeWindowTest)
#include "ArrangeWindowTest.moc"
