// The windows in the language of the system's locale. The same tests run once
// per locale (see CMakeLists.txt); TRACKMINT_TEST_LANGUAGE says which language
// that locale must give: "ru" for Russian, anything else for today's English.

#include "merge/Merge.h"
#include "runtime/IoError.h"
#include "runtime/TreeFolder.h"
#include "tests/ui/ProgramFixture.h"
#include "ui/ErrorBox.h"
#include "ui/FormLook.h"
#include "ui/Translations.h"
#include "ui/ViewTexts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QTest>

#include <memory>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

bool ExpectRussian()
{
    return qEnvironmentVariable("TRACKMINT_TEST_LANGUAGE") == QStringLiteral("ru");
}

QString Caption(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return {};
}

// Every named control of window lies inside its parent, and every label is
// wide enough for its text.
void CheckFits(const QWidget* window)
{
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_") ||
            !control->isVisibleTo(window) ||
            control->parentWidget()->objectName().startsWith("qt_"))
            continue;
        QVERIFY2(control->parentWidget()->rect().contains(control->geometry()),
                 qPrintable(control->objectName() + " reaches out of its parent"));
        if (auto* label = qobject_cast<const QLabel*>(control))
            QVERIFY2(label->width() >= label->sizeHint().width(),
                     qPrintable(label->objectName() + " cuts its text"));
    }
}

} // namespace

class TranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindow_data();
    void mainWindow();
    void aboutWindow();
    void failedSave();
    void errorTexts_data();
    void errorTexts();
    void sizes_data();
    void sizes();
    void counts_data();
    void counts();
    void qtsOwnTexts();

private:
    // The column for this run's language.
    static void AddRow(const char* tag, const char* english, const QString& russian);

    std::unique_ptr<Translations> m_translations;
};

void TranslationTest::AddRow(const char* tag, const char* english, const QString& russian)
{
    QTest::newRow(tag) << (ExpectRussian() ? russian : QString::fromUtf8(english));
}

void TranslationTest::initTestCase()
{
    m_translations = std::make_unique<Translations>(QLocale::system());
    QCOMPARE(m_translations->Loaded(), ExpectRussian());
}

void TranslationTest::mainWindow_data()
{
    QTest::addColumn<QString>("caption");
    AddRow("Button2", "Add", "Добавить");
    AddRow("Button1", "Delete", "Удалить");
    AddRow("Label1", "Save: ", "Сохранить: ");
    AddRow("Button3", "Browse", "Обзор");
    AddRow("Label2", "About...", "О программе...");
    AddRow("GroupBox1", " Info ", " Сведения ");
    AddRow("GroupBox2", " Total tracks ", " Всего треков ");
    AddRow("Label3", "Easy: ", "Лёгких: ");
    AddRow("Label4", "Medium: ", "Средних: ");
    AddRow("Label5", "Hard: ", "Сложных: ");
    AddRow("GroupBox3", "Total ", "Итого ");
    AddRow("Label6", "Tracks: ", "Треков: ");
    AddRow("Label7", "Files: ", "Файлов: ");
}

void TranslationTest::mainWindow()
{
    QFETCH(QString, caption);
    Program program;
    QCOMPARE(Caption(program.Control(QTest::currentDataTag())), caption);
    QCOMPARE(program.form1->windowTitle(), QString("Trackmint 1.0"));
    QCOMPARE(program.form1->size(), InsideSize(478, 330));

    // With numbers in place, every caption and value still fits, and the
    // tool tip and the file filter speak the same language.
    const QString pack = program.WritePack("a.lvk", PackA());
    program.Add(pack);
    CheckFits(program.form1.get());
    QCOMPARE(program.dialogs.filters.constFirst(),
             ExpectRussian() ? QString("Файлы LVK (*.lvk)") : QString("Lvk files (*.lvk)"));
    QCOMPARE(program.List()->item(0)->toolTip().section('\n', 1),
             ExpectRussian() ? QString("Лёгких: 1\nСредних: 2\nСложных: 0\nРазмер: ") +
                                   Shown(SizeText(QtTexts(), QFileInfo(pack).size()))
                             : QString("Easy: 1\nMedium: 2\nHard: 0\nSize: ") +
                                   Shown(SizeText(QtTexts(), QFileInfo(pack).size())));
}

void TranslationTest::aboutWindow()
{
    Program program;
    const TForm2& about = *program.form2;
    QStringList shown{about.windowTitle()};
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Button1"})
        shown << Caption(about.findChild<QWidget*>(name));
    QCOMPARE(
        shown,
        ExpectRussian()
            ? QStringList({"О программе Trackmint 1.0",
                           "Trackmint 1.0 (c) 2026 разработчики Trackmint",
                           "Эл. почта: пока не опубликована", "Мессенджер: пока не опубликован",
                           "Сайт: пока не опубликован", "ОК"})
            : QStringList({"About Trackmint 1.0", "Trackmint 1.0 (c) 2026 the Trackmint developers",
                           "E-mail: not yet published", "Messenger: not yet published",
                           "Web: not yet published", "Ok"}));
    CheckFits(&about);
}

void TranslationTest::failedSave()
{
    // A pack that is gone by the time it is merged: the error box and the
    // Saving window both say so in the window's language.
    Program program;
    const QString pack = program.WritePack("gone.lvk", PackA());
    program.Add(pack);
    QVERIFY(QFile::remove(pack));

    // Done once the title no longer says it is saving.
    QStringList ended;
    auto* label = program.form3->findChild<QLabel*>("Label2");
    ModalWatcher watcher(
        [&](QWidget* window) {
            return window == program.form3.get() &&
                   window->windowTitle() != TForm3::tr("Saving...");
        },
        [&](QWidget* window) {
            ended << window->windowTitle() << label->text();
            CheckFits(window);
            // Clear of the edge, with every text the window may show.
            for (const QString& text : {TForm3::tr("Please wait..."), TForm3::tr("  Save ok!")})
                QVERIFY(label->x() + label->fontMetrics().horizontalAdvance(text) + 8 <=
                        window->width());
            window->close();
        });
    program.dialogs.saveAnswers.push_back(program.WritePack("out.lvk", "old"));
    program.Click("Button3");

    QVERIFY(watcher.Acted());
    QCOMPARE(ended, ExpectRussian() ? QStringList({"Ошибка сохранения", "  Не удалось сохранить!"})
                                    : QStringList({"Save failed", "  Save failed!"}));
    QCOMPARE(program.dialogs.errors.size(), size_t{1});
    QCOMPARE(program.dialogs.errors[0].text,
             ExpectRussian() ? QString("Файл не найден") : QString("File not found"));
}

void TranslationTest::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char* tag, const IoError& error, const QString& russian) {
        QTest::newRow(tag) << static_cast<int>(error.Code()) << error.Text()
                           << (ExpectRussian() ? russian : QString::fromStdString(error.Text()));
    };
    row("run time", IoError(IoCode::ReadBeyondEnd, "a.lvk"), "Чтение за концом файла");
    row("merge", IoError(IoCode::PackTooLarge, "a.lvk"),
        "Объединённый пакет превысил бы 2 ГиБ — больше пакет вместить не может");
    row("work folder", IoError(IoCode::WorkFolderNotOwned, "a.lvk"),
        "Рабочая папка принадлежит другому пользователю");
    // The run time's own texts that come with System, known by their words.
    row("output in /dev", IoError(IoCode::System, std::string(IoText::OutputInSystemFolder), "a"),
        "Выходной файл находится в /dev или /proc, где пакет записать нельзя");
    row("folder not empty", IoError(IoCode::System, std::string(TreeText::NotEmpty), "a"),
        "Папка не пуста");
    // The system's own words stay as the system gave them.
    row("system", IoError(IoCode::System, "No such device or address", "a.lvk"),
        "No such device or address");
}

void TranslationTest::errorTexts()
{
    QFETCH(int, code);
    QFETCH(std::string, text);
    QFETCH(QString, shown);
    QCOMPARE(IoErrorText(IoError(static_cast<IoCode>(code), text, "a.lvk")), shown);
}

void TranslationTest::sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    const auto row = [](qint64 bytes, const char* english, const QString& russian) {
        QTest::addRow("%lld", static_cast<long long>(bytes))
            << bytes << (ExpectRussian() ? russian : QString::fromUtf8(english));
    };
    // Russian takes three plural forms, chosen by the last two digits, and
    // groups digits with a no-break space.
    row(1, "1 byte", "1 байт");
    row(3, "3 bytes", "3 байта");
    row(11, "11 bytes", "11 байт");
    row(21, "21 bytes", "21 байт");
    row(1024, "1,024 bytes", "1\u00A0024 байта");
    row(1000000, "1,000,000 bytes", "1\u00A0000\u00A0000 байт");
    row(1234567, "1.2 MiB (1,234,567 bytes)", "1,2 МиБ (1\u00A0234\u00A0567 байт)");
    row(qint64{3} << 40, "3.0 TiB (3,298,534,883,328 bytes)",
        "3,0 ТиБ (3\u00A0298\u00A0534\u00A0883\u00A0328 байт)");
}

void TranslationTest::sizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    QCOMPARE(Shown(SizeText(QtTexts(), bytes)), shown);
}

void TranslationTest::counts_data()
{
    QTest::addColumn<qint64>("tracks");
    QTest::addColumn<QString>("shown");
    const auto row = [](qint64 tracks, const char* english, const QString& russian) {
        QTest::addRow("%lld", static_cast<long long>(tracks))
            << tracks << (ExpectRussian() ? russian : QString::fromUtf8(english));
    };
    // The whole count, and its plural form, past a million and an int.
    row(1000000, "Keeping 5 of 1000000 tracks", "Оставлено 5 из 1000000 треков");
    row(1000001, "Keeping 5 of 1000001 tracks", "Оставлено 5 из 1000001 трека");
    row(3000000001, "Keeping 5 of 3000000001 tracks", "Оставлено 5 из 3000000001 трека");
}

void TranslationTest::counts()
{
    QFETCH(qint64, tracks);
    QFETCH(QString, shown);
    QCOMPARE(Shown(FormatText(QtTexts().Plural(Texts::Keeping, tracks), {"5"})), shown);
}

void TranslationTest::qtsOwnTexts()
{
    // Qt's dialogs follow the program: Russian with it, English otherwise,
    // even where Qt itself has a translation for the locale.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
             ExpectRussian() ? QString("Отмена") : QString("Cancel"));
}

QTEST_MAIN(TranslationTest)
#include "TranslationTest.moc"
