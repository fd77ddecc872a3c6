// The window in another language: started in English, every text it shows is English; chosen
// in the drawing area's menu, the language changes at once on everything on screen and is kept
// for the next start; back in Russian, every text is again exactly what it was.
#include "lang/Language.h"
#include "ui/RunState.h"
#include "ui/StartUp.h"
#include "ui/plot_f.h"
#include "ui/settings_f.h"
#include "window_sandbox.h"

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLegendMarker>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <map>
#include <sstream>

using namespace growsim;

namespace {

const char* const kTwo = "PART Stem {\nCHILD PART=Leaf\n}\nPART Leaf {\n}\n";

bool HasCyrillic(const QString& text) {
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// Every text the window and its dialogs show, by the component that shows it: captions,
// titles, tool tips, menus, the status panels and the chart's titles, axes and legend.
std::map<QString, QString> TextsOf(TMainForm& form) {
    std::map<QString, QString> texts;
    auto name = [](const QObject* o) {
        QString path = o->objectName();
        for (const QObject* p = o->parent(); p; p = p->parent())
            if (!p->objectName().isEmpty()) path = p->objectName() + '/' + path;
        return path;
    };
    auto add = [&](const QString& key, const QString& text) {
        if (!text.isEmpty()) texts[key] = text;
    };
    QList<QWidget*> widgets = form.findChildren<QWidget*>();
    widgets.push_back(&form);
    for (QWidget* w : widgets) {
        // Qt's colour dialog speaks Qt's translation, and is titled as it opens.
        if (w->objectName() == "ColorDialog1" && !w->isVisible()) continue;
        const QString key = name(w) + '#' + w->metaObject()->className();
        add(key + ".title", w->windowTitle());
        add(key + ".tip", w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w)) add(key + ".text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(key + ".text", button->text());
        if (auto* box = qobject_cast<QGroupBox*>(w)) add(key + ".text", box->title());
        if (auto* menu = qobject_cast<QMenu*>(w)) add(key + ".text", menu->title());
    }
    for (QAction* a : form.findChildren<QAction*>()) {
        add(name(a) + ".text", a->text());
        add(name(a) + ".tip", a->toolTip());
    }
    QChart* chart = form.PlotForm->Chart();
    add("chart.title", chart->title());
    for (QAbstractAxis* axis : chart->axes())
        add("chart.axis." + QString::number(axis->alignment()), axis->titleText());
    int marker = 0;
    for (QLegendMarker* m : chart->legend()->markers())
        add("chart.legend." + QString::number(marker++), m->label());
    return texts;
}

// A run of the menu's entries as a user goes through them with the keyboard: each a submenu
// opened with Right, the last chosen with Return, in the popup that has the keyboard.
void ChooseInContextMenu(TMainForm& form, const QStringList& path) {
    int step = 0;
    QTimer walker;
    walker.setInterval(10);
    int ticks = 0;
    QObject::connect(&walker, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (++ticks > 500) { // a menu that does not go where the keys say: closed, and failed
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            return;
        }
        if (!menu || step >= path.size()) return;
        // A submenu opens as soon as its entry is reached: it has the keyboard now.
        if (step + 1 < path.size() && menu->title() == path[step]) {
            ++step;
            return;
        }
        for (QAction* a : menu->actions()) {
            if (a->text() != path[step]) continue;
            if (menu->activeAction() != a) {
                // The keyboard moves down to it, as arrows would.
                menu->setActiveAction(a);
                return;
            }
            const bool last = step + 1 == path.size();
            ++step;
            QTest::keyClick(menu, last ? Qt::Key_Return : Qt::Key_Right);
            return;
        }
    });
    walker.start();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                            form.PaintBox1->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(form.PaintBox1, &event);
    walker.stop();
    QVERIFY2(step == path.size(), qPrintable("the menu has no " + path.value(step)));
}

// The English of every command, by its action.
const std::map<QString, QString> kEnglishCommands = {
    {"LoadFileAction", "Open"},
    {"ReStartAction", "Reload"},
    {"WatchAction", "Follow the file"},
    {"SettingsAction", "Settings"},
    {"RunAction", "Run"},
    {"PauseAction", "Pause"},
    {"RunPauseAction", "Run or pause"},
    {"StepAction", "One step"},
    {"ZoomInAction", "Zoom in"},
    {"ZoomOutAction", "Zoom out"},
    {"FitAction", "Fit to window"},
    {"ActualSizeAction", "Zoom 100%"},
    {"PlotAction", "Plot"},
    {"RecordAction", "Record frames..."},
    {"ExportAction", "Save picture…"},
    {"SaveStateAction", "Save state..."},
    {"CladesAction", "Colour by descent"},
    {"ClearMarksAction", "Clear marks"},
    {"AboutAction", "About"},
};

} // namespace

class LanguageTest : public testing::TWindowTest {
    Q_OBJECT

    // As the program starts: the language asked for spoken first, then the command line read.
    std::unique_ptr<TMainForm> Started(const QStringList& arguments) {
        const QStringList all = QStringList{QStringLiteral("growsim")} + arguments;
        const QString language = LanguageAsked(all);
        if (!language.isEmpty()) SpeakLanguage(language);
        const TWindowCommandLine line = ParseWindowCommandLine(all);
        if (!line.Run) qWarning("refused: %s", qPrintable(line.Error));
        QString error;
        auto form = StartWindow(line.Options, error);
        if (!form) return form;
        form->ShowMessage = [this](const QString& text) { messages_ << text; };
        if (!QTest::qWaitForWindowExposed(form.get())) qWarning("the window was not exposed");
        QApplication::processEvents(); // the language's change reaches every window
        return form;
    }

private slots:
    void initTestCase() { SetUpTheApplication(); }
    void init() { Enter(); }
    void cleanup() {
        SpeakLanguage(QStringLiteral("ru"));
        Leave();
    }

    void theLanguagesAreRussianAndEveryTranslationBuiltIn() {
        QCOMPARE(KnownLanguages(), (QStringList{"ru", "en"}));
        QCOMPARE(LanguageName("ru"), QStringLiteral("Русский"));
        QCOMPARE(LanguageName("en"), QStringLiteral("English"));
    }

    void startedInEnglishEveryTextIsEnglish() {
        form_ = Started({"--lang", "en"});
        QVERIFY(form_);
        TMainForm& f = *form_;
        for (const auto& [action, text] : kEnglishCommands) {
            auto* a = f.findChild<QAction*>(action);
            QVERIFY2(a, qPrintable(action));
            QCOMPARE(a->text(), text);
            QCOMPARE(a->toolTip(), text);
        }
        QCOMPARE(f.Panels[TMainForm::kStepLabel]->text(), QString("Step"));
        QCOMPARE(f.Panels[TMainForm::kBodiesLabel]->text(), QString("Bodies"));
        QCOMPARE(f.Panels[TMainForm::kZoomLabel]->text(), QString("Zoom"));
        QCOMPARE(f.Panels[TMainForm::kFileLabel]->text(), QString("File"));
        QCOMPARE(f.RecentMenu->title(), QString("Recent files"));
        QCOMPARE(f.ChromosomesComboBox->toolTip(), QString("Start from this body"));
        QCOMPARE(f.SettingsForm->Label5->text(), QString("Max. bodies"));
        QCOMPARE(f.SettingsForm->Label2->text(), QString("Ripe at"));
        QCOMPARE(f.SettingsForm->CancelButton->text(), QString("Cancel"));
        QCOMPARE(f.PlotForm->windowTitle(), QString("Plot"));
        // The chart, as the plot window shows it.
        f.PlotAction->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(f.PlotForm));
        const auto texts = TextsOf(f);
        QCOMPARE(texts.at("chart.title"), QString("Population by cycle"));
        QStringList legend;
        for (const auto& [key, text] : texts)
            if (key.startsWith("chart.legend.") || key.startsWith("chart.axis.")) legend << text;
        legend.sort();
        QCOMPARE(legend, (QStringList{"Active", "Bodies", "Count", "Cycle", "Points", "Points"}));
        // Nothing left in Russian but the way back to it: the menu's title says itself in
        // both, and Russian is named in Russian.
        for (const auto& [key, text] : texts) {
            if (key.contains("LanguageMenu")) continue;
            QVERIFY2(!HasCyrillic(text), qPrintable(key + ": " + text));
        }
        // Every caption of the settings dialog, laid out in fixed pixels, whole in its place.
        const TSettingsForm& s = *f.SettingsForm;
        for (QLabel* label : {s.Label1, s.Label2, s.Label4, s.Label5, s.Label6, s.Label7})
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     qPrintable(label->text()));
        for (QAbstractButton* b : {s.ShowDirectionCheckBox, s.WireModeCheckBox})
            QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->text()));
        for (QAbstractButton* b : {s.OkButton, s.CancelButton})
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width(),
                     qPrintable(b->text()));
        for (QGroupBox* box : {s.GroupBox1, s.GroupBox2, s.GroupBox3, s.GroupBox4})
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) + 16 <= box->width(),
                     qPrintable(box->title()));
        QVERIFY(f.AboutText().endsWith("\nLanguage: English"));
        QVERIFY(f.AboutText().contains("\nSettings: "));
    }

    // The loader's message, its line and the line itself, as the message box shows it; a
    // refused state file, with its reason.
    void aRefusedFileSaysWhyInEnglish() {
        form_ = Started({"--lang", "en"});
        QVERIFY(form_);
        form_->LoadChromosomeFile(Write("bad.chr", "PART A {\nFOO\n}\n"));
        QCOMPARE(messages_, QStringList{"Line 2\nUnknown command\nFOO"});
        messages_.clear();
        const QString state = Write("run.gstate", "{}");
        form_->LoadChromosomeFile(state);
        QCOMPARE(messages_, QStringList{"The state file \"" + state +
                                        "\" was refused: not a growsim state "
                                        "file"});
        messages_.clear();
        form_->LoadChromosomeFile(Write("missing.chr", "") + ".none");
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_[0].startsWith("Error reading the file.\nCould not read the file"),
                 qPrintable(messages_[0]));
        QVERIFY2(messages_[0].endsWith(": no such file or folder."), qPrintable(messages_[0]));
    }

    void aLanguageChosenInTheMenuChangesEverythingAtOnceAndIsKept() {
        form_ = Started({});
        QVERIFY(form_);
        form_->LoadChromosomeFile(Write("two.chr", kTwo));
        form_->PlotAction->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(form_->PlotForm));
        const auto russian = TextsOf(*form_);
        QCOMPARE(russian.at("chart.title"), QString("Население по циклам"));
        QCOMPARE(form_->findChild<QAction*>("LanguageAction_ru")->isChecked(), true);

        ChooseInContextMenu(*form_, {"Язык / Language", "English"});
        QTRY_COMPARE(form_->LoadFileAction->text(), QString("Open"));
        QTRY_COMPARE(form_->PlotForm->Chart()->title(), QString("Population by cycle"));
        const auto english = TextsOf(*form_);
        QCOMPARE(english.size(), russian.size());
        for (const auto& [key, text] : english) {
            if (key.contains("LanguageMenu")) continue;
            // What is not a word stays: the panels' numbers, the file's name, "Ok".
            if (!HasCyrillic(russian.at(key))) {
                QCOMPARE(text, russian.at(key));
                continue;
            }
            QVERIFY2(!HasCyrillic(text), qPrintable(key + ": " + text));
        }
        QCOMPARE(form_->findChild<QAction*>("LanguageAction_en")->isChecked(), true);
        QCOMPARE(form_->SettingsForm->GroupBox1->title(), QString("Inactive body"));

        // Kept for the next start, in a section of its own.
        testing::TWindowSandbox::Close(form_);
        std::ifstream ini("settings.ini");
        std::stringstream text;
        text << ini.rdbuf();
        QVERIFY2(text.str().find("[Language]\nLanguage=en\n") != std::string::npos ||
                     text.str().find("[Language]\r\nLanguage=en\r\n") != std::string::npos,
                 text.str().c_str());
        SpeakLanguage(QStringLiteral("ru")); // as a new program starts
        form_ = Started({});
        QVERIFY(form_);
        QTRY_COMPARE(form_->LoadFileAction->text(), QString("Open"));

        // And back: every text exactly as it was.
        form_->LoadChromosomeFile(Write("two.chr", kTwo));
        form_->PlotAction->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(form_->PlotForm));
        ChooseInContextMenu(*form_, {"Язык / Language", "Русский"});
        QTRY_COMPARE(form_->LoadFileAction->text(), QString("Загрузить"));
        QTRY_COMPARE(form_->PlotForm->Chart()->title(), QString("Население по циклам"));
        const auto back = TextsOf(*form_);
        for (const auto& [key, text] : russian)
            QCOMPARE(back.count(key) ? back.at(key) : QString("(none)"), text);
        QCOMPARE(back.size(), russian.size());
    }

    // The question a state made under another body limit asks, with its plural forms.
    void theLimitQuestionCountsBodiesInEnglish() {
        form_ = Started({"--lang", "en"});
        QVERIFY(form_);
        form_->LoadChromosomeFile(Write("halves.chr", "PART A {\nCHILD PART=A\nCHILD PART=A\n}\n"));
        const TTask& one = *form_->Task();
        QCOMPARE(one.BodyCount(), std::size_t(1));
        QCOMPARE(RaiseLimitQuestion(one, 0, 1),
                 QString("The state was made with no limit on the number of bodies; the "
                         "window's limit is 1, and it already holds 1 body. Lift the limit for "
                         "this run?"));
        for (int cycle = 0; cycle < 5000 && form_->Task()->BodyCount() < 3; ++cycle)
            form_->StepActionExecute();
        const std::size_t bodies = form_->Task()->BodyCount();
        QCOMPARE(RaiseLimitQuestion(*form_->Task(), 7, 2),
                 QString("The state was made with a limit of 7 bodies; the window's limit is 2, "
                         "and it already holds %1 bodies. Raise the limit to 7 for this run?")
                     .arg(bodies));
        QCOMPARE(MadeWithLimitNote(7, 2), QString(" (the state was made with a limit of 7)"));
    }

    // The command line's language is for its run: the one chosen in the menu stays kept.
    void theCommandLinesLanguageIsForItsRunOnly() {
        Write("settings.ini", "[Language]\nLanguage=en\n");
        form_ = Started({"--lang", "ru"});
        QVERIFY(form_);
        QCOMPARE(form_->LoadFileAction->text(), QString("Загрузить"));
        testing::TWindowSandbox::Close(form_);
        form_ = Started({});
        QTRY_COMPARE(form_->LoadFileAction->text(), QString("Open"));
    }

    void anUnknownLanguageIsRefusedNamingTheKnownOnes() {
        for (const QStringList& arguments :
             {QStringList{"--lang", "xx"}, QStringList{"--lang=xx", "--help"}}) {
            const TWindowCommandLine line =
                ParseWindowCommandLine(QStringList{QStringLiteral("growsim")} + arguments);
            QVERIFY(!line.Run);
            QCOMPARE(line.ExitCode, 2);
            QCOMPARE(line.Error, QStringLiteral("growsim: --lang: неизвестный язык «xx»; "
                                                "известны: ru, en"));
        }
        SpeakLanguage(QStringLiteral("en"));
        const TWindowCommandLine line =
            ParseWindowCommandLine({QStringLiteral("growsim"), "--lang", "xx"});
        QCOMPARE(line.Error, QStringLiteral("growsim: --lang: unknown language \"xx\"; known: "
                                            "ru, en"));
        const TWindowCommandLine help =
            ParseWindowCommandLine({QStringLiteral("growsim"), "--lang", "en", "--help"});
        QVERIFY(help.Output.startsWith("Usage: growsim [FILE.chr] [options]\n"));
        QVERIFY(help.Output.contains("--lang LANG"));
        QVERIFY(!HasCyrillic(help.Output));
    }
};

QTEST_MAIN(LanguageTest)
#include "test_language.moc"
