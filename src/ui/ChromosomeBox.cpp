#include "ui/ChromosomeBox.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace growsim {

namespace {

// The keys and the wheel, where they reach the box: the box itself holds the focus (it is
// its line edit's focus proxy) and hands keys to the line edit by calling it directly, so
// both are watched.
class TBoxKeys : public QObject {
public:
    TBoxKeys(QComboBox* box, QAction* space) : QObject(box), box_(box), space_(space) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride;
        if (key) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // No name holds a blank: Space is left to the window's shortcut.
            if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
                if (e->type() == QEvent::ShortcutOverride) {
                    e->ignore();
                    return true;
                }
                space_->trigger(); // a key press that came without its override
                return true;
            }
        }
        // A stray turn of the wheel must not restart a long run: only with the focus.
        if (watched == box_ && e->type() == QEvent::Wheel && !box_->hasFocus()) return true;
        return QObject::eventFilter(watched, e);
    }

private:
    QComboBox* box_;
    QAction* space_;
};

} // namespace

void RetranslateChromosomeBox(QComboBox* box) {
    box->setToolTip(QCoreApplication::translate("TChromosomeBox", "Начать с данной части"));
}

QComboBox* MakeChromosomeBox(QWidget* parent, QAction* space, std::function<void()> chosen) {
    auto* box = new QComboBox(parent);
    box->setObjectName("ChromosomesComboBox");
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFixedWidth(145);
    box->setCompleter(nullptr);           // "l" stays "l", not "lEAF"
    box->setFocusPolicy(Qt::StrongFocus); // no focus by the wheel
    RetranslateChromosomeBox(box);
    auto* keys = new TBoxKeys(box, space);
    box->installEventFilter(keys);
    QLineEdit* edit = box->lineEdit();
    edit->installEventFilter(keys);
    // The box takes a typed name that matches an item as a choice when its line edit's editing
    // ends, at Enter or when the focus leaves it: typing starts nothing, so it is not told.
    QObject::disconnect(edit, &QLineEdit::editingFinished, box, nullptr);
    // Only a user's choice from the list starts anything; a selection by code does not.
    QObject::connect(box, &QComboBox::activated, box, [run = std::move(chosen)] { run(); });
    return box;
}

} // namespace growsim
