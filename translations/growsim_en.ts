<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru_RU">
<context>
    <name>TChart</name>
    <message>
        <source>Население по циклам</source>
        <translation>Population by cycle</translation>
    </message>
    <message>
        <source>Цикл</source>
        <translation>Cycle</translation>
    </message>
    <message>
        <source>Число</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>Тела</source>
        <translation>Bodies</translation>
    </message>
    <message>
        <source>Активные</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Точки</source>
        <translation>Points</translation>
    </message>
</context>
<context>
    <name>TChromosomeBox</name>
    <message>
        <source>Начать с данной части</source>
        <translation>Start from this body</translation>
    </message>
</context>
<context>
    <name>TFiles</name>
    <message>
        <source>Файл &quot;%1&quot; не удалось прочитать (%2), поэтому он не перезаписан.</source>
        <translation>The file &quot;%1&quot; could not be read (%2), so it was not overwritten.</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл &quot;%1&quot;: %2.</source>
        <translation>Could not save the file &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>нет такого файла или каталога</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>доступ запрещён</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>это каталог, а не файл</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>часть пути не является каталогом</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>слишком длинное имя</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>слишком много символических ссылок</source>
        <translation>too many symbolic links</translation>
    </message>
    <message>
        <source>недостаточно памяти</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>файловая система только для чтения</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>нет места на диске</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>превышена дисковая квота</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>файл слишком велик (больше %1 МиБ)</source>
        <translation>the file is too large (over %1 MiB)</translation>
    </message>
    <message>
        <source>нет читателя или устройства</source>
        <translation>no reader or device</translation>
    </message>
</context>
<context>
    <name>TFrameRecorder</name>
    <message>
        <source>Папка для кадров</source>
        <translation>Folder for the frames</translation>
    </message>
    <message>
        <source>В папку «%1» нельзя записать кадры.</source>
        <translation>Frames cannot be written to the folder “%1”.</translation>
    </message>
    <message>
        <source>Запись кадров остановлена: в папку «%1» не удалось записать кадр (%2).</source>
        <translation>Recording stopped: a frame could not be written to the folder “%1” (%2).</translation>
    </message>
    <message>
        <source>Запись кадров: %1</source>
        <translation>Recording frames: %1</translation>
    </message>
</context>
<context>
    <name>TLanguage</name>
    <message>
        <source>Русский</source>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>TLoader</name>
    <message>
        <source>Не найдены описания PART</source>
        <translation>No PART descriptions found</translation>
    </message>
    <message>
        <source>Неверный формат, или значение SPHERICAL</source>
        <translation>Wrong format or value of SPHERICAL</translation>
    </message>
    <message>
        <source>Недопустимое появление SPHERICAL</source>
        <translation>SPHERICAL is not allowed here</translation>
    </message>
    <message>
        <source>Неверный формат, или значение COLOR</source>
        <translation>Wrong format or value of COLOR</translation>
    </message>
    <message>
        <source>Недопустимое появление COLOR</source>
        <translation>COLOR is not allowed here</translation>
    </message>
    <message>
        <source>Недопустимое появление &quot;}&quot;</source>
        <translation>&quot;}&quot; is not allowed here</translation>
    </message>
    <message>
        <source>Неизвестная команда</source>
        <translation>Unknown command</translation>
    </message>
    <message>
        <source>Найдено вложенное описание PART</source>
        <translation>A PART description inside another</translation>
    </message>
    <message>
        <source>Неверный формат заголовка PART</source>
        <translation>Wrong format of the PART header</translation>
    </message>
    <message>
        <source>Имя &quot;%1&quot; уже существует</source>
        <translation>The name &quot;%1&quot; already exists</translation>
    </message>
    <message>
        <source>Неверный формат, или значение %1</source>
        <translation>Wrong format or value of %1</translation>
    </message>
    <message>
        <source>Недопустимое появление %1</source>
        <translation>%1 is not allowed here</translation>
    </message>
    <message>
        <source>Неверный формат CHILD</source>
        <translation>Wrong format of CHILD</translation>
    </message>
    <message>
        <source>Недопустимое появление CHILD</source>
        <translation>CHILD is not allowed here</translation>
    </message>
    <message>
        <source>Неверное значение DWEIGHT</source>
        <translation>Wrong value of DWEIGHT</translation>
    </message>
    <message>
        <source>Недопустимое значение угла</source>
        <translation>Invalid angle</translation>
    </message>
    <message>
        <source>Неизвестный ключ &quot;%1&quot;</source>
        <translation>Unknown key &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Имя &quot;%1&quot; не использовано</source>
        <translation>The name &quot;%1&quot; is not declared</translation>
    </message>
    <message>
        <source>Ошибка при чтении файла.</source>
        <translation>Error reading the file.</translation>
    </message>
    <message>
        <source>Стр.%1</source>
        <translation>Line %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл &quot;%1&quot;: %2.</source>
        <translation>Could not read the file &quot;%1&quot;: %2.</translation>
    </message>
</context>
<context>
    <name>TOpenFile</name>
    <message>
        <source>Состояние (*.gstate)</source>
        <translation>State (*.gstate)</translation>
    </message>
</context>
<context>
    <name>TPaintBox</name>
    <message>
        <source>Неактивная часть
Точек: %1</source>
        <translation>Inactive body
Points: %1</translation>
    </message>
    <message>
        <source>Активная часть
Хромосома: %1
Энергия: %2 из %3
Точек: %4
Направление: %5; %6</source>
        <translation>Active body
Chromosome: %1
Energy: %2 of %3
Points: %4
Direction: %5; %6</translation>
    </message>
    <message>
        <source>
Номер: %1; родитель: %2; поколение: %3; появилась на шаге %4</source>
        <translation>
Number: %1; parent: %2; generation: %3; appeared at step %4</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
</context>
<context>
    <name>TPictureExport</name>
    <message>
        <source>недостаточно памяти для рисунка %1×%2</source>
        <translation>not enough memory for a picture of %1×%2</translation>
    </message>
    <message>
        <source>Сохранить рисунок</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>Рисунок PNG (*.png);;Рисунок SVG (*.svg)</source>
        <translation>PNG picture (*.png);;SVG picture (*.svg)</translation>
    </message>
    <message>
        <source>Размер рисунка</source>
        <translation>Picture size</translation>
    </message>
    <message>
        <source>шахматная доска, как на экране</source>
        <translation>checkerboard, as on screen</translation>
    </message>
    <message>
        <source>белый</source>
        <translation>white</translation>
    </message>
    <message>
        <source>прозрачный</source>
        <translation>transparent</translation>
    </message>
    <message>
        <source>Ширина и высота в точках:</source>
        <translation>Width and height in pixels:</translation>
    </message>
    <message>
        <source>Фон:</source>
        <translation>Background:</translation>
    </message>
    <message>
        <source>Размер рисунка задаётся как ШИРИНАxВЫСОТА, от 1 до %1 точек.</source>
        <translation>The picture size is given as WIDTHxHEIGHT, from 1 to %1 pixels.</translation>
    </message>
</context>
<context>
    <name>TPlotForm</name>
    <message>
        <source>График</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>Логарифмическая шкала</source>
        <translation>Logarithmic scale</translation>
    </message>
</context>
<context>
    <name>TRecentFiles</name>
    <message>
        <source>Недавние файлы</source>
        <translation>Recent files</translation>
    </message>
</context>
<context>
    <name>TRunState</name>
    <message>
        <source>Сохранить состояние</source>
        <translation>Save state</translation>
    </message>
    <message>
        <source>Состояние (*.gstate)</source>
        <translation>State (*.gstate)</translation>
    </message>
    <message>
        <source>Файл &quot;%1&quot; уже существует. Заменить его?</source>
        <translation>The file &quot;%1&quot; already exists. Replace it?</translation>
    </message>
    <message numerus="yes">
        <source>в окне предел %1, а частей в нём уже %2</source>
        <translation>
            <numerusform>the window&apos;s limit is %1, and it already holds %2 body</numerusform>
            <numerusform>the window&apos;s limit is %1, and it already holds %2 bodies</numerusform>
        </translation>
    </message>
    <message>
        <source>Состояние сделано без предела числа частей; %1. Снять предел для этого прогона?</source>
        <translation>The state was made with no limit on the number of bodies; %1. Lift the limit for this run?</translation>
    </message>
    <message numerus="yes">
        <source>Состояние сделано с пределом в %1 частей; %2. Поднять предел до %1 для этого прогона?</source>
        <translation>
            <numerusform>The state was made with a limit of %1 body; %2. Raise the limit to %1 for this run?</numerusform>
            <numerusform>The state was made with a limit of %1 bodies; %2. Raise the limit to %1 for this run?</numerusform>
        </translation>
    </message>
    <message>
        <source> (состояние сделано без предела)</source>
        <translation> (the state was made with no limit)</translation>
    </message>
    <message>
        <source> (состояние сделано с пределом %1)</source>
        <translation> (the state was made with a limit of %1)</translation>
    </message>
</context>
<context>
    <name>TSettingsForm</name>
    <message>
        <source>Неактивный элемент</source>
        <translation>Inactive body</translation>
    </message>
    <message>
        <source>Цвет</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Активный элемент</source>
        <translation>Active body</translation>
    </message>
    <message>
        <source>Порог</source>
        <translation>Ripe at</translation>
    </message>
    <message>
        <source>Такт срабатывания</source>
        <translation>Each cycle</translation>
    </message>
    <message>
        <source>Макс. кол-во элементов</source>
        <translation>Max. bodies</translation>
    </message>
    <message>
        <source>Энергии на один такт</source>
        <translation>Energy per cycle</translation>
    </message>
    <message>
        <source>Частота таймера (мс)</source>
        <translation>Timer interval (ms)</translation>
    </message>
    <message>
        <source>Отрисовка</source>
        <translation>Drawing</translation>
    </message>
    <message>
        <source>Показывать направление роста элементов</source>
        <translation>Show the direction each body grows in</translation>
    </message>
    <message>
        <source>Использовать &quot;проволочную&quot; графику</source>
        <translation>Use &quot;wire&quot; drawing</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TStartUp</name>
    <message>
        <source>Использование: growsim [ФАЙЛ.chr] [параметры]
Моделирование роста и деления тел на плоскости.

  ФАЙЛ.chr             загрузить файл хромосом при запуске, как по Ctrl+O
  --start ИМЯ          начать с этой хромосомы (без учёта регистра; по умолчанию с первой)
  --threads N          число потоков для роста и рисования, от 1 (по одному на ядро)
  --settings-dir ПАПКА где хранить settings.ini (по умолчанию в текущей папке);
                       xdg: в $XDG_CONFIG_HOME/growsim (~/.config/growsim)
  --lang ЯЗЫК          язык окна на этот запуск: %1 (по умолчанию выбранный в его
                       меню, иначе ru)
  --version            показать версию
  -h, --help           показать эту справку

Код возврата 2: неверная командная строка; 3: недостаточно памяти.
</source>
        <translation>Usage: growsim [FILE.chr] [options]
Simulates bodies that grow and divide in the plane.

  FILE.chr             load a chromosome file at start, as Ctrl+O does
  --start NAME         start from this chromosome (any case; by default the first)
  --threads N          threads for growing and drawing, from 1 (by default one per core)
  --settings-dir DIR   where to keep settings.ini (by default the current folder);
                       xdg: in $XDG_CONFIG_HOME/growsim (~/.config/growsim)
  --lang LANG          the window&apos;s language for this run: %1 (by default the one
                       chosen in its menu, else ru)
  --version            show the version
  -h, --help           show this help

Exit status 2: a wrong command line; 3: out of memory.
</translation>
    </message>
    <message>
        <source>Недостаточно памяти, чтобы продолжать: growsim закрывается.</source>
        <translation>Not enough memory to go on: growsim is closing.</translation>
    </message>
    <message>
        <source>growsim закрывается: %1</source>
        <translation>growsim is closing: %1</translation>
    </message>
    <message>
        <source>неизвестный параметр %1; см. growsim --help</source>
        <translation>unknown option %1; see growsim --help</translation>
    </message>
    <message>
        <source>--lang: неизвестный язык %1; известны: %2</source>
        <translation>--lang: unknown language %1; known: %2</translation>
    </message>
    <message>
        <source>лишний параметр %1: файл открывается только один</source>
        <translation>extra argument %1: only one file is opened</translation>
    </message>
    <message>
        <source>--start: не указан файл хромосом</source>
        <translation>--start: no chromosome file given</translation>
    </message>
    <message>
        <source>--start: пустое имя</source>
        <translation>--start: empty name</translation>
    </message>
    <message>
        <source>--threads: нужно целое число от 1, а не %1</source>
        <translation>--threads: needs a whole number from 1, not %1</translation>
    </message>
    <message>
        <source>--settings-dir: пустой путь</source>
        <translation>--settings-dir: empty path</translation>
    </message>
    <message>
        <source>growsim: --settings-dir: %1 — не папка</source>
        <translation>growsim: --settings-dir: %1 is not a folder</translation>
    </message>
    <message>
        <source>growsim: --settings-dir: не удалось создать папку %1</source>
        <translation>growsim: --settings-dir: could not make the folder %1</translation>
    </message>
    <message>
        <source>Запущено потоков: %1 из %2; система не даёт больше. Результат от числа потоков не зависит.</source>
        <translation>Threads started: %1 of %2; the system allows no more. The result does not depend on the number of threads.</translation>
    </message>
    <message>
        <source>«%1»</source>
        <translation>&quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>TStateFile</name>
    <message>
        <source>Файл состояния &quot;%1&quot; не принят: %2</source>
        <translation>The state file &quot;%1&quot; was refused: %2</translation>
    </message>
    <message>
        <source>число не целое или вне допустимых значений</source>
        <translation>a number is not whole or out of range</translation>
    </message>
    <message>
        <source>&quot;%1&quot; отсутствует</source>
        <translation>&quot;%1&quot; is missing</translation>
    </message>
    <message>
        <source>&quot;%1&quot; неверного типа</source>
        <translation>&quot;%1&quot; is of the wrong type</translation>
    </message>
    <message>
        <source>&quot;%1&quot; не целое или вне допустимых значений</source>
        <translation>&quot;%1&quot; is not whole or out of range</translation>
    </message>
    <message>
        <source>неверная строка ряда</source>
        <translation>a wrong row of the series</translation>
    </message>
    <message>
        <source>часть записана не объектом</source>
        <translation>a body is not written as an object</translation>
    </message>
    <message>
        <source>хромосомы %1 нет в файле хромосом</source>
        <translation>chromosome %1 is not in the chromosome file</translation>
    </message>
    <message>
        <source>неверная запись счётчика повторов</source>
        <translation>a wrong repeat counter</translation>
    </message>
    <message>
        <source>счётчик повторов вне допустимых значений</source>
        <translation>a repeat counter out of range</translation>
    </message>
    <message>
        <source>точки части записаны не списком</source>
        <translation>a body&apos;s points are not written as a list</translation>
    </message>
    <message>
        <source>неверная запись точки</source>
        <translation>a wrong point</translation>
    </message>
    <message>
        <source>сосед точки вне её части</source>
        <translation>a point&apos;s neighbour lies outside its body</translation>
    </message>
    <message>
        <source>точки части не замыкаются в одно кольцо</source>
        <translation>a body&apos;s points do not close into one ring</translation>
    </message>
    <message>
        <source>у части нет точек</source>
        <translation>a body has no points</translation>
    </message>
    <message>
        <source>у активной части закреплены не две соседние точки</source>
        <translation>an active body&apos;s fixed points are not two neighbours</translation>
    </message>
    <message>
        <source>у части нечисловые координаты или энергия</source>
        <translation>a body has coordinates or energy that are not numbers</translation>
    </message>
    <message>
        <source>координаты части больше 1e150 по модулю</source>
        <translation>a body&apos;s coordinates exceed 1e150 in magnitude</translation>
    </message>
    <message>
        <source>неверная запись родословной</source>
        <translation>a wrong family tree</translation>
    </message>
    <message>
        <source>запись %1 родословной неверна</source>
        <translation>record %1 of the family tree is wrong</translation>
    </message>
    <message>
        <source>родословная не сходится с частями</source>
        <translation>the family tree does not match the bodies</translation>
    </message>
    <message>
        <source>неверная запись поворота в родословной</source>
        <translation>a wrong turn in the family tree</translation>
    </message>
    <message>
        <source>параметр прогона вне допустимых значений</source>
        <translation>a run setting is out of range</translation>
    </message>
    <message>
        <source>файл хромосом в нём не загружается: </source>
        <translation>its chromosome file does not load: </translation>
    </message>
    <message>
        <source>начальной хромосомы нет в файле хромосом</source>
        <translation>the starting chromosome is not in the chromosome file</translation>
    </message>
    <message>
        <source>не файл состояния growsim</source>
        <translation>not a growsim state file</translation>
    </message>
    <message>
        <source>файл повреждён: в нём нет номера версии</source>
        <translation>the file is damaged: it has no version number</translation>
    </message>
    <message>
        <source>записан более новой версией growsim (версия состояния %1, эта версия читает %2)</source>
        <translation>written by a newer version of growsim (state version %1; this version reads %2)</translation>
    </message>
    <message>
        <source>файл повреждён: версия состояния %1</source>
        <translation>the file is damaged: state version %1</translation>
    </message>
    <message>
        <source>файл обрезан: запись состояния в нём не закончена</source>
        <translation>the file is cut short: the state in it is not finished</translation>
    </message>
    <message>
        <source>файл повреждён или изменён: контрольная сумма не сходится</source>
        <translation>the file is damaged or changed: the checksum does not match</translation>
    </message>
    <message>
        <source>&quot;%1&quot; записано не списком</source>
        <translation>&quot;%1&quot; is not written as a list</translation>
    </message>
    <message>
        <source>&quot;bodies&quot; записано дважды</source>
        <translation>&quot;bodies&quot; is written twice</translation>
    </message>
    <message>
        <source>&quot;lineage&quot; не на своём месте</source>
        <translation>&quot;lineage&quot; is out of place</translation>
    </message>
    <message>
        <source>&quot;turns&quot; не на своём месте</source>
        <translation>&quot;turns&quot; is out of place</translation>
    </message>
    <message>
        <source>файл повреждён: вложен глубже 64 уровней</source>
        <translation>the file is damaged: nested deeper than 64 levels</translation>
    </message>
    <message>
        <source>файл повреждён: это не JSON</source>
        <translation>the file is damaged: it is not JSON</translation>
    </message>
    <message>
        <source>не файл состояния growsim, или он повреждён</source>
        <translation>not a growsim state file, or a damaged one</translation>
    </message>
    <message>
        <source>&quot;bodies&quot; отсутствует</source>
        <translation>&quot;bodies&quot; is missing</translation>
    </message>
    <message>
        <source>&quot;bodies&quot; записано не списком</source>
        <translation>&quot;bodies&quot; is not written as a list</translation>
    </message>
    <message>
        <source>веса частей не сходятся с total_eweight</source>
        <translation>the bodies&apos; weights do not add up to total_eweight</translation>
    </message>
    <message>
        <source>&quot;lineage&quot; отсутствует</source>
        <translation>&quot;lineage&quot; is missing</translation>
    </message>
    <message>
        <source>&quot;series&quot; записано не списком</source>
        <translation>&quot;series&quot; is not written as a list</translation>
    </message>
    <message>
        <source>файл повреждён: </source>
        <translation>the file is damaged: </translation>
    </message>
</context>
<context>
    <name>TStatusBar</name>
    <message>
        <source>Шаг</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Частей</source>
        <translation>Bodies</translation>
    </message>
    <message>
        <source>Масштаб</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
</context>
<context>
    <name>growsim::TMainForm</name>
    <message>
        <source>Загрузить</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Загрузить заново</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Следить за файлом</source>
        <translation>Follow the file</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Выполнить</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Выполнить или пауза</source>
        <translation>Run or pause</translation>
    </message>
    <message>
        <source>Один шаг</source>
        <translation>One step</translation>
    </message>
    <message>
        <source>Увеличить</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Уменьшить</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Вписать в окно</source>
        <translation>Fit to window</translation>
    </message>
    <message>
        <source>Масштаб 100%</source>
        <translation>Zoom 100%</translation>
    </message>
    <message>
        <source>График</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>Запись кадров...</source>
        <translation>Record frames...</translation>
    </message>
    <message>
        <source>Сохранить рисунок…</source>
        <translation>Save picture…</translation>
    </message>
    <message>
        <source>Сохранить состояние...</source>
        <translation>Save state...</translation>
    </message>
    <message>
        <source>Раскрасить по происхождению</source>
        <translation>Colour by descent</translation>
    </message>
    <message>
        <source>Снять выделение</source>
        <translation>Clear marks</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Текущая папка недоступна: настройки не будут прочитаны и сохранены.</source>
        <translation>The current folder cannot be reached: the settings will be neither read nor saved.</translation>
    </message>
    <message>
        <source>Недостаточно памяти для загрузки файла &quot;%1&quot;.</source>
        <translation>Not enough memory to load the file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>В файле нет хромосомы «%1»; начато с первой.</source>
        <translation>The file has no chromosome “%1”; started from the first.</translation>
    </message>
    <message>
        <source>growsim %1
Моделирование роста и деления тел на плоскости.
Qt %2
Настройки: %3
%4</source>
        <translation>growsim %1
Simulates bodies that grow and divide in the plane.
Qt %2
Settings: %3
%4</translation>
    </message>
    <message>
        <source>нет (текущая папка недоступна)</source>
        <translation>none (the current folder cannot be reached)</translation>
    </message>
    <message>
        <source>Язык: русский</source>
        <translation>Language: English</translation>
    </message>
    <message>
        <source>Не удалось сохранить состояние в &quot;%1&quot;: %2</source>
        <translation>Could not save the state to &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Состояние сохранено: %1</source>
        <translation>State saved: %1</translation>
    </message>
    <message>
        <source>Недостаточно памяти для шага %1 (частей %2, точек %3): моделирование остановлено.</source>
        <translation>Not enough memory for step %1 (bodies: %2, points: %3): the simulation has stopped.</translation>
    </message>
    <message>
        <source>Не удалось сохранить рисунок в файл &quot;%1&quot;: %2</source>
        <translation>Could not save the picture to the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Рисунок сохранён: %1</source>
        <translation>Picture saved: %1</translation>
    </message>
    <message>
        <source>Недостаточно памяти, чтобы нарисовать части</source>
        <translation>Not enough memory to draw the bodies</translation>
    </message>
    <message>
        <source>Активных частей не осталось</source>
        <translation>No active bodies are left</translation>
    </message>
    <message>
        <source>Предел числа частей достигнут: %1%2</source>
        <translation>The body limit is reached: %1%2</translation>
    </message>
    <message>
        <source>Запись кадров</source>
        <translation>Record frames</translation>
    </message>
    <message>
        <source>Кадр через каждые N шагов, N:</source>
        <translation>A frame every N steps, N:</translation>
    </message>
    <message>
        <source>Поколение, потомки каждой части которого получат свой цвет:</source>
        <translation>The generation whose every body&apos;s descendants get a colour of their own:</translation>
    </message>
    <message>
        <source>Сохранить рисунок с выделением происхождения, как на экране?</source>
        <translation>Save the picture with the descent marked, as on screen?</translation>
    </message>
</context>
</TS>
