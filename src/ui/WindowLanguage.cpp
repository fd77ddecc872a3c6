// The window's language: every text of the window set in the language spoken now, at its making
// and at each change of language, the "Язык / Language" menu that chooses one, and the choice
// kept in settings.ini.
#include "ui/main_f.h"

#include "common/IniFile.h"
#include "lang/Language.h"
#include "ui/ChromosomeBox.h"
#include "ui/FrameRecorder.h"
#include "ui/RecentFiles.h"
#include "ui/WindowBars.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>

namespace growsim {

// The languages, each by its own name, under a title every one of them reads.
void TMainForm::CreateLanguageMenu() {
    LanguageMenu = new QMenu(QStringLiteral("Язык / Language"), this);
    LanguageMenu->setObjectName("LanguageMenu");
    auto* group = new QActionGroup(LanguageMenu);
    group->setExclusive(true);
    for (const QString& code : KnownLanguages()) {
        QAction* action = LanguageMenu->addAction(LanguageName(code));
        action->setObjectName(QStringLiteral("LanguageAction_") + code);
        action->setData(code);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, code] { ChooseLanguage(code); });
    }
}

void TMainForm::Retranslate() {
    for (const TCommand& c : Commands()) {
        QAction* action = this->*c.Action;
        action->setText(tr(c.Text));
        action->setToolTip(action->text());
    }
    RetranslateStatusPanels(Panels);
    RetranslateChromosomeBox(ChromosomesComboBox);
    Recent->Retranslate();
    Recorder->Retranslate();
    for (QAction* language : LanguageMenu->actions())
        language->setChecked(language->data().toString() == SpokenLanguage());
    // The open dialog's filters are made in the language of their making: made anew when
    // next needed.
    if (OpenDialog1 && !OpenDialog1->isVisible()) {
        OpenDialog1->deleteLater();
        OpenDialog1 = nullptr;
    }
    Repaint(); // the note in the drawing area's corner
}

void TMainForm::ChooseLanguage(const QString& code) {
    if (!SpeakLanguage(code)) return;
    Language = code;
}

namespace {
const char* const kLanguageSection = "Language";
} // namespace

void TMainForm::ReadLanguage(const TIniFile& ini) {
    Language = QString::fromStdString(ini.ReadString(kLanguageSection, "Language").value_or(""));
}

void TMainForm::WriteLanguage(TIniFile& ini) const {
    // Written once one is chosen: a file that never had a language stays as it was.
    if (!Language.isEmpty()) ini.WriteString(kLanguageSection, "Language", Language.toStdString());
}

} // namespace growsim
