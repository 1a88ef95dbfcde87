<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Dialogs</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>Файл %1 уже существует.
Заменить его?</translation>
    </message>
</context>
<context>
    <name>IoError</name>
    <message>
        <source>File not found</source>
        <translation>Файл не найден</translation>
    </message>
    <message>
        <source>Path not found</source>
        <translation>Путь не найден</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Недопустимое имя файла</translation>
    </message>
    <message>
        <source>File access denied</source>
        <translation>Нет доступа к файлу</translation>
    </message>
    <message>
        <source>Read beyond end of file</source>
        <translation>Чтение за концом файла</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Диск переполнен</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Файл слишком велик</translation>
    </message>
    <message>
        <source>Another merge is using the work folder</source>
        <translation>Рабочая папка занята другим объединением</translation>
    </message>
    <message>
        <source>Merged pack would be larger than 2 GiB, the most a pack can hold</source>
        <translation>Объединённый пакет превысил бы 2 ГиБ — больше пакет вместить не может</translation>
    </message>
    <message>
        <source>Work folder is a symbolic link</source>
        <translation>Рабочая папка является символической ссылкой</translation>
    </message>
    <message>
        <source>Work folder is not owned by you</source>
        <translation>Рабочая папка принадлежит другому пользователю</translation>
    </message>
    <message>
        <source>Work folder has unsafe permissions</source>
        <translation>У рабочей папки небезопасные права доступа</translation>
    </message>
    <message>
        <source>Work folder is not a folder</source>
        <translation>Рабочая папка не является папкой</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Недостаточно памяти</translation>
    </message>
    <message>
        <source>Output exists and is not a regular file</source>
        <translation>Выходной файл уже существует и не является обычным файлом</translation>
    </message>
    <message>
        <source>Pack changed while it was being merged</source>
        <translation>Пакет изменился во время объединения</translation>
    </message>
    <message>
        <source>Track data start inside the header</source>
        <translation>Данные дорожки начинаются внутри заголовка</translation>
    </message>
    <message>
        <source>Work folder cannot be entered</source>
        <translation>В рабочую папку нельзя войти</translation>
    </message>
    <message>
        <source>Output is in /dev or /proc, where no pack can be written</source>
        <translation>Выходной файл находится в /dev или /proc, где пакет записать нельзя</translation>
    </message>
    <message>
        <source>Is a symbolic link, which is not followed</source>
        <translation>Это символическая ссылка, по ней переход не выполняется</translation>
    </message>
    <message>
        <source>Exists and is not a folder</source>
        <translation>Уже существует и не является папкой</translation>
    </message>
    <message>
        <source>Folder is not empty</source>
        <translation>Папка не пуста</translation>
    </message>
</context>
<context>
    <name>PackCheck</name>
    <message>
        <source>The header ends before this track&apos;s name does.</source>
        <translation>Заголовок кончается раньше имени этого трека.</translation>
    </message>
    <message>
        <source>The track&apos;s data start before the beginning of the file.</source>
        <translation>Данные трека начинаются до начала файла.</translation>
    </message>
    <message>
        <source>The track&apos;s data start inside the header.</source>
        <translation>Данные трека начинаются внутри заголовка.</translation>
    </message>
    <message>
        <source>The track&apos;s data start past the end of the file.</source>
        <translation>Данные трека начинаются за концом файла.</translation>
    </message>
    <message>
        <source>The track&apos;s data end before they start.</source>
        <translation>Данные трека кончаются раньше, чем начинаются.</translation>
    </message>
    <message>
        <source>The track&apos;s data end past the end of the file.</source>
        <translation>Данные трека кончаются за концом файла.</translation>
    </message>
    <message>
        <source>The track&apos;s data start before those of the track before it in file order.</source>
        <translation>Данные трека начинаются раньше данных трека, стоящего перед ним в файле.</translation>
    </message>
    <message>
        <source>The pack passes 2 GiB, the most a pack can hold, with this track&apos;s data.</source>
        <translation>С данными этого трека пакет превышает 2 ГиБ, больше пакет вместить не может.</translation>
    </message>
</context>
<context>
    <name>PackFolder</name>
    <message>
        <source>not a regular file</source>
        <translation>не обычный файл</translation>
    </message>
    <message>
        <source>a link that leads out of the folder</source>
        <translation>ссылка, ведущая за пределы папки</translation>
    </message>
    <message>
        <source>a link to nothing</source>
        <translation>ссылка в никуда</translation>
    </message>
    <message>
        <source>a link that leads back to itself</source>
        <translation>ссылка, ведущая на саму себя</translation>
    </message>
</context>
<context>
    <name>PackInfo</name>
    <message>
        <source>,</source>
        <comment>separator between groups of digits</comment>
        <translation>&#xa0;</translation>
    </message>
    <message>
        <source>Easy: </source>
        <translation>Лёгких: </translation>
    </message>
    <message>
        <source>Medium: </source>
        <translation>Средних: </translation>
    </message>
    <message>
        <source>Hard: </source>
        <translation>Сложных: </translation>
    </message>
    <message>
        <source>MiB</source>
        <translation>МиБ</translation>
    </message>
    <message>
        <source>GiB</source>
        <translation>ГиБ</translation>
    </message>
    <message>
        <source>TiB</source>
        <translation>ТиБ</translation>
    </message>
    <message>
        <source>PiB</source>
        <translation>ПиБ</translation>
    </message>
    <message>
        <source>.</source>
        <comment>decimal point</comment>
        <translation>,</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 байт</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 байт</numerusform>
            <numerusform>%1 байта</numerusform>
            <numerusform>%1 байт</numerusform>
        </translation>
    </message>
    <message>
        <source>Size: </source>
        <translation>Размер: </translation>
    </message>
    <message>
        <source>easy</source>
        <translation>лёгкий</translation>
    </message>
    <message>
        <source>medium</source>
        <translation>средний</translation>
    </message>
    <message>
        <source>hard</source>
        <translation>сложный</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Save: </source>
        <translation>Сохранить: </translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>О программе...</translation>
    </message>
    <message>
        <source> Info </source>
        <translation> Сведения </translation>
    </message>
    <message>
        <source> Total tracks </source>
        <translation> Всего треков </translation>
    </message>
    <message>
        <source>Easy: </source>
        <translation>Лёгких: </translation>
    </message>
    <message>
        <source>Medium: </source>
        <translation>Средних: </translation>
    </message>
    <message>
        <source>Hard: </source>
        <translation>Сложных: </translation>
    </message>
    <message>
        <source>Total </source>
        <translation>Итого </translation>
    </message>
    <message>
        <source>Tracks: </source>
        <translation>Треков: </translation>
    </message>
    <message>
        <source>Files: </source>
        <translation>Файлов: </translation>
    </message>
    <message>
        <source>Leave out repeats</source>
        <translation>Без повторов</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>About Trackmint 1.0</source>
        <translation>О программе Trackmint 1.0</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Saving...</source>
        <translation>Сохранение...</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Пожалуйста, подождите...</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>trackmint::ArrangeWindow</name>
    <message>
        <source>Arrange the merged pack</source>
        <translation>Порядок треков в новом паке</translation>
    </message>
    <message>
        <source>In list order: every track follows the order of the packs.</source>
        <translation>По списку: все треки идут в порядке паков.</translation>
    </message>
    <message>
        <source>Moved by hand: keeps its place when packs move</source>
        <translation>Перемещён вручную: остаётся на месте, когда паки переставляют</translation>
    </message>
    <message>
        <source>Renamed; its own name: %1</source>
        <translation>Переименован; своё имя: %1</translation>
    </message>
    <message>
        <source>%1, %2 track %3</source>
        <translation>%1, %2 трек %3</translation>
    </message>
    <message>
        <source>The name cannot be written in the page of its pack (%1), which has no %2.</source>
        <translation>Имя нельзя записать в кодировке его пака (%1): в ней нет %2.</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Pack</source>
        <translation>Пак</translation>
    </message>
    <message>
        <source>Move to Easy</source>
        <translation>В лёгкие</translation>
    </message>
    <message>
        <source>Move to Medium</source>
        <translation>В средние</translation>
    </message>
    <message>
        <source>Move to Hard</source>
        <translation>В сложные</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Выше</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Ниже</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Переименовать</translation>
    </message>
    <message>
        <source>Leave out</source>
        <translation>Пропустить</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Moved by hand: %1. They keep their place; the others follow the order of the packs.</source>
        <translation>Перемещено вручную: %1. Они остаются на месте; остальные идут в порядке паков.</translation>
    </message>
    <message>
        <source>Renamed: %1.</source>
        <translation>Переименовано: %1.</translation>
    </message>
</context>
<context>
    <name>trackmint::TForm1</name>
    <message>
        <source>Only packs (*.lvk) and folders that hold them can be added.</source>
        <translation>Добавлять можно только пакеты (*.lvk) и папки с ними.</translation>
    </message>
    <message>
        <source>Not added:
</source>
        <translation>Не добавлены:
</translation>
    </message>
    <message>
        <source>Lvk files (*.lvk)</source>
        <translation>Файлы LVK (*.lvk)</translation>
    </message>
    <message numerus="yes">
        <source>(%n left out)</source>
        <translation>
            <numerusform>(пропущено: %n)</numerusform>
            <numerusform>(пропущено: %n)</numerusform>
            <numerusform>(пропущено: %n)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message>
        <source>The pack has changed since its tracks were chosen. Choose them again before saving.</source>
        <translation>Пакет изменился после того, как в нём были выбраны треки. Выберите их заново перед сохранением.</translation>
    </message>
    <message numerus="yes">
        <source>%n packs could not be added.</source>
        <translation>
            <numerusform>Не удалось добавить %n пакет.</numerusform>
            <numerusform>Не удалось добавить %n пакета.</numerusform>
            <numerusform>Не удалось добавить %n пакетов.</numerusform>
        </translation>
    </message>
    <message>
        <source>Damaged: %1</source>
        <translation>Повреждён: %1</translation>
    </message>
    <message>
        <source>Tracks...</source>
        <translation>Треки...</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Выше</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Ниже</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message numerus="yes">
        <source>%n packs have changed on disk since they were listed. Their tracks and the totals are read again.</source>
        <translation>
            <numerusform>%n пакет изменился на диске после добавления в список. Его треки и итоги прочитаны заново.</numerusform>
            <numerusform>%n пакета изменились на диске после добавления в список. Их треки и итоги прочитаны заново.</numerusform>
            <numerusform>%n пакетов изменились на диске после добавления в список. Их треки и итоги прочитаны заново.</numerusform>
        </translation>
    </message>
    <message>
        <source>Changed on disk</source>
        <translation>Изменён на диске</translation>
    </message>
    <message>
        <source>Reading packs...</source>
        <translation>Чтение пакетов...</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Save list...</source>
        <translation>Сохранить список...</translation>
    </message>
    <message>
        <source>Open list...</source>
        <translation>Открыть список...</translation>
    </message>
    <message>
        <source>Show command line...</source>
        <translation>Показать командную строку...</translation>
    </message>
    <message>
        <source>Trackmint jobs (*.lvkjob)</source>
        <translation>Задания Trackmint (*.lvkjob)</translation>
    </message>
    <message>
        <source>Command line</source>
        <translation>Командная строка</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>The list could not be opened.</source>
        <translation>Не удалось открыть список.</translation>
    </message>
    <message numerus="yes">
        <source>%n packs of the list could not be read and are not listed.</source>
        <translation>
            <numerusform>Не удалось прочитать %n пакет списка, он не добавлен.</numerusform>
            <numerusform>Не удалось прочитать %n пакета списка, они не добавлены.</numerusform>
            <numerusform>Не удалось прочитать %n пакетов списка, они не добавлены.</numerusform>
        </translation>
    </message>
    <message>
        <source>No pack has been saved from this list yet: put the name of the pack to write in place of OUTPUT.</source>
        <translation>Из этого списка ещё не сохранялся пакет: вместо OUTPUT укажите имя пакета, который нужно записать.</translation>
    </message>
    <message>
        <source>The pack is written to %1, where Browse last saved it.</source>
        <translation>Пакет записывается в %1, куда его в последний раз сохранила кнопка «Обзор».</translation>
    </message>
    <message numerus="yes">
        <source>%n damaged tracks are kept and cannot be merged.</source>
        <translation>
            <numerusform>%n повреждённый трек оставлен и не может быть объединён.</numerusform>
            <numerusform>%n повреждённых трека оставлены и не могут быть объединены.</numerusform>
            <numerusform>%n повреждённых треков оставлены и не могут быть объединены.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Leave them out</source>
        <translation>Пропустить их</translation>
    </message>
    <message>
        <source>Arrange...</source>
        <translation>Порядок...</translation>
    </message>
</context>
<context>
    <name>trackmint::TForm2</name>
    <message>
        <source>Trackmint 1.0 (c) 2026 the Trackmint developers</source>
        <translation>Trackmint 1.0 (c) 2026 разработчики Trackmint</translation>
    </message>
    <message>
        <source>E-mail: not yet published</source>
        <translation>Эл. почта: пока не опубликована</translation>
    </message>
    <message>
        <source>Messenger: not yet published</source>
        <translation>Мессенджер: пока не опубликован</translation>
    </message>
    <message>
        <source>Web: not yet published</source>
        <translation>Сайт: пока не опубликован</translation>
    </message>
</context>
<context>
    <name>trackmint::TForm3</name>
    <message>
        <source>Saving...</source>
        <translation>Сохранение...</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Отмена...</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Пожалуйста, подождите...</translation>
    </message>
    <message>
        <source>Save ok</source>
        <translation>Сохранено</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Ошибка сохранения</translation>
    </message>
    <message>
        <source>  Save ok!</source>
        <translation>  Сохранено!</translation>
    </message>
    <message>
        <source>  Save failed!</source>
        <translation>  Не удалось сохранить!</translation>
    </message>
    <message>
        <source>Save cancelled</source>
        <translation>Сохранение отменено</translation>
    </message>
    <message>
        <source>  Save cancelled!</source>
        <translation>  Сохранение отменено!</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n tracks</source>
        <translation>
            <numerusform>%1 из %n трека</numerusform>
            <numerusform>%1 из %n треков</numerusform>
            <numerusform>%1 из %n треков</numerusform>
        </translation>
    </message>
    <message>
        <source>Track %1 %2 of %3 is damaged. Leave it out in the pack&apos;s tracks to save the rest.</source>
        <translation>Трек %1 %2 в %3 повреждён. Пропустите его в треках пакета, чтобы сохранить остальное.</translation>
    </message>
</context>
<context>
    <name>trackmint::TrackTable</name>
    <message>
        <source>Repeats track %1 of this level: same name and data</source>
        <translation>Повторяет трек %1 этого уровня: то же имя и те же данные</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Уровень</translation>
    </message>
    <message>
        <source>#</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Easy</source>
        <translation>Лёгкий</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Средний</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>Сложный</translation>
    </message>
    <message>
        <source>Repeats track %1 of this level in %2: same name and data</source>
        <translation>Повторяет трек %1 этого уровня в %2: то же имя и те же данные</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>неверный</translation>
    </message>
</context>
<context>
    <name>trackmint::TracksWindow</name>
    <message>
        <source>Tracks of %1</source>
        <translation>Треки пакета %1</translation>
    </message>
    <message>
        <source>Reading tracks...</source>
        <translation>Чтение треков...</translation>
    </message>
    <message>
        <source>Exporting...</source>
        <translation>Экспорт треков...</translation>
    </message>
    <message>
        <source>Names in:</source>
        <translation>Кодировка имён:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>System (%1)</source>
        <translation>Системная (%1)</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Найти:</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Оставить</translation>
    </message>
    <message>
        <source>Leave out</source>
        <translation>Пропустить</translation>
    </message>
    <message>
        <source>Keep all</source>
        <translation>Оставить все</translation>
    </message>
    <message>
        <source>Leave out all</source>
        <translation>Пропустить все</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Экспорт...</translation>
    </message>
    <message numerus="yes">
        <source>%n damaged tracks cannot be merged.</source>
        <translation>
            <numerusform>%n повреждённый трек нельзя объединить.</numerusform>
            <numerusform>%n повреждённых трека нельзя объединить.</numerusform>
            <numerusform>%n повреждённых треков нельзя объединить.</numerusform>
        </translation>
    </message>
    <message>
        <source>Leave them out</source>
        <translation>Пропустить их</translation>
    </message>
    <message numerus="yes">
        <source>Keeping %1 of %n tracks</source>
        <translation>
            <numerusform>Оставлено %1 из %n трека</numerusform>
            <numerusform>Оставлено %1 из %n треков</numerusform>
            <numerusform>Оставлено %1 из %n треков</numerusform>
        </translation>
    </message>
</context>
</TS>
