/*
 * Builds the modal settings dialog at fixed pixel positions, fills its fields from a settings
 * object and copies them back when it is accepted. The helpers at the top create, name and place
 * the child widgets, which the constructor stores in public members. Each call to Edit loads the
 * fields, blocks in exec() and reads them again on acceptance, so one dialog object can serve many
 * edits. Captions are set apart from the layout, so that a language change can repeat that step
 * alone.
 */
#include "ui/settings_f.h"

#include <QCoreApplication>
#include <QShowEvent>

#include <algorithm>

namespace growsim {

namespace {

// Hands back the pointer with its own type, so a widget can be created, placed and assigned in one
// expression. The position counts from the parent's corner: Label4 at (8, 24) in GroupBox1 at (4,
// 4) stands at (12, 28) in the dialog.
template <typename T> T* Place(T* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* label = Place(new QLabel(parent), name, x, y, w, h);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A spin edit that takes a typed number beyond its range and brings it into the range when
// the field is read (on leaving it, or on Enter): 1500 in a field of at most 1000 becomes
// 1000, and -5 in a field of at least 1 becomes 1, rather than the key that carried it past
// the range being refused.
class TSpinEdit : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // The base class answers Invalid for a number out of range, which would drop the keystroke;
    // Intermediate lets it stand until fixup corrects it. Letters stay refused, and so does a
    // number too long for 64 bits, since its conversion fails.
    QValidator::State validate(QString& text, int& pos) const override {
        const QValidator::State state = QSpinBox::validate(text, pos);
        if (state != QValidator::Invalid) return state;
        // A lone minus does not convert to a number, so without this case the first key of "-5"
        // would be refused in a field whose minimum is 1.
        if (text.trimmed() == QLatin1String("-")) return QValidator::Intermediate; // "-5" to come
        bool number = false;
        text.trimmed().toLongLong(&number);
        return number ? QValidator::Intermediate : QValidator::Invalid;
    }
    // Clamps in 64 bits before anything is narrowed to int: 3000000000 in a field of 100 to 99999
    // becomes 99999 instead of overflowing. Text that is no number is left as it is.
    void fixup(QString& text) const override {
        bool number = false;
        const qlonglong value = text.trimmed().toLongLong(&number);
        if (number) text = QString::number(std::clamp<qlonglong>(value, minimum(), maximum()));
    }
};

QSpinBox* MakeSpin(QWidget* parent, const char* name, int x, int y, int min, int max) {
    auto* spin = Place(new TSpinEdit(parent), name, x, y, 65, 22);
    spin->setRange(min, max); // values set later are brought into the range
    spin->setSingleStep(1);
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return spin;
}

} // namespace

TSettingsForm::TSettingsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SettingsForm");
    setWindowTitle("SettingsForm");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(375, 249);
    // The layout is in fixed pixels: a compact font keeps every caption inside its box.
    QFont compact = font();
    // Given in pixels, the unit of the geometry below; a point size would vary with the screen's
    // resolution and could outgrow the 13-pixel labels.
    compact.setPixelSize(11);
    setFont(compact);
    setModal(true);

    GroupBox1 = Place(new QGroupBox(this), "GroupBox1", 4, 4, 133, 53);
    Label4 = MakeLabel(GroupBox1, "Label4", 8, 24, 50, 13);
    InActiveColorFrame = Place(new TColorFrame(GroupBox1), "InActiveColorFrame", 64, 16, 61, 29);

    GroupBox2 = Place(new QGroupBox(this), "GroupBox2", 4, 60, 133, 81);
    Label1 = MakeLabel(GroupBox2, "Label1", 8, 24, 50, 13);
    Label2 = MakeLabel(GroupBox2, "Label2", 8, 56, 50, 13);
    DefActiveColorFrame = Place(new TColorFrame(GroupBox2), "DefActiveColorFrame", 64, 16, 61, 29);
    DefThresholdSpinEdit = MakeSpin(GroupBox2, "DefThresholdSpinEdit", 64, 52, 1, 1000);

    GroupBox3 = Place(new QGroupBox(this), "GroupBox3", 140, 4, 233, 137);
    Label5 = MakeLabel(GroupBox3, "Label5", 8, 28, 149, 13);
    Label6 = MakeLabel(GroupBox3, "Label6", 8, 64, 149, 13);
    Label7 = MakeLabel(GroupBox3, "Label7", 8, 100, 149, 13);
    MaxItemsCountSpinEdit = MakeSpin(GroupBox3, "MaxItemsCountSpinEdit", 160, 24, 100, 99999);
    EnergyPerCycleSpinEdit = MakeSpin(GroupBox3, "EnergyPerCycleSpinEdit", 160, 60, 1, 100);
    TimerFreqSpinEdit = MakeSpin(GroupBox3, "TimerFreqSpinEdit", 160, 96, 1, 1000);

    GroupBox4 = Place(new QGroupBox(this), "GroupBox4", 4, 144, 369, 73);
    ShowDirectionCheckBox =
        Place(new QCheckBox(GroupBox4), "ShowDirectionCheckBox", 8, 20, 349, 17);
    WireModeCheckBox = Place(new QCheckBox(GroupBox4), "WireModeCheckBox", 8, 44, 349, 17);

    OkButton = Place(new QPushButton(this), "OkButton", 296, 220, 75, 25);
    CancelButton = Place(new QPushButton(this), "CancelButton", 208, 220, 75, 25);
    OkButton->setDefault(true); // Enter
    OkButton->setAutoDefault(true);
    // Dialog buttons are auto-default unless told otherwise, and Cancel would then take the
    // default role from OK whenever it had the focus.
    CancelButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too

    // The focus order; the swatches take no focus.
    QWidget* order[] = {DefThresholdSpinEdit,
                        MaxItemsCountSpinEdit,
                        EnergyPerCycleSpinEdit,
                        TimerFreqSpinEdit,
                        OkButton,
                        CancelButton,
                        ShowDirectionCheckBox,
                        WireModeCheckBox};
    // Links neighbours pairwise, so eight widgets take seven calls; the bound i + 1 keeps order[i
    // + 1] inside the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // Comes last because it writes through the widget pointers, which must all be set by then.
    Retranslate();
}

// The Russian texts are the lookup keys as well as the captions shown when no translation is
// found; changing one here detaches it from its translations.
void TSettingsForm::Retranslate() {
    GroupBox1->setTitle(QCoreApplication::translate("TSettingsForm", "Неактивный элемент"));
    Label4->setText(QCoreApplication::translate("TSettingsForm", "Цвет"));
    GroupBox2->setTitle(QCoreApplication::translate("TSettingsForm", "Активный элемент"));
    Label1->setText(QCoreApplication::translate("TSettingsForm", "Цвет"));
    Label2->setText(QCoreApplication::translate("TSettingsForm", "Порог"));
    GroupBox3->setTitle(QCoreApplication::translate("TSettingsForm", "Такт срабатывания"));
    Label5->setText(QCoreApplication::translate("TSettingsForm", "Макс. кол-во элементов"));
    Label6->setText(QCoreApplication::translate("TSettingsForm", "Энергии на один такт"));
    Label7->setText(QCoreApplication::translate("TSettingsForm", "Частота таймера (мс)"));
    GroupBox4->setTitle(QCoreApplication::translate("TSettingsForm", "Отрисовка"));
    ShowDirectionCheckBox->setText(
        QCoreApplication::translate("TSettingsForm", "Показывать направление роста элементов"));
    WireModeCheckBox->setText(
        QCoreApplication::translate("TSettingsForm", "Использовать \"проволочную\" графику"));
    OkButton->setText(QStringLiteral("Ok"));
    CancelButton->setText(QCoreApplication::translate("TSettingsForm", "Отмена"));
}

// Other change events arrive too, such as the font change from setFont in the constructor, when
// the child pointers are not yet set. The type test keeps Retranslate from running then.
void TSettingsForm::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) Retranslate();
}

// The spin boxes clamp what they are given, so OK can alter a number nobody touched: a TimerFreq
// of 5000 is shown as 1000 and stored as 1000, while cancelling leaves it at 5000.
bool TSettingsForm::Edit(TSettings& settings) {
    InActiveColorFrame->SetSelectedColor(settings.InActiveColor);
    DefActiveColorFrame->SetSelectedColor(settings.DefActiveColor);
    DefThresholdSpinEdit->setValue(settings.DefThresholdEnergy);
    TimerFreqSpinEdit->setValue(settings.TimerFreq);
    MaxItemsCountSpinEdit->setValue(settings.MaxItemsCount);
    EnergyPerCycleSpinEdit->setValue(settings.EnergyPerCycle);
    ShowDirectionCheckBox->setChecked(settings.ShowDirection);
    WireModeCheckBox->setChecked(settings.UseWire);
    // Cancel, Esc and the window's close button all end here, before the first write to the
    // caller's settings.
    if (exec() != QDialog::Accepted) return false;
    settings.InActiveColor = InActiveColorFrame->SelectedColor;
    settings.DefActiveColor = DefActiveColorFrame->SelectedColor;
    settings.DefThresholdEnergy = DefThresholdSpinEdit->value();
    settings.TimerFreq = TimerFreqSpinEdit->value();
    settings.MaxItemsCount = MaxItemsCountSpinEdit->value();
    settings.EnergyPerCycle = EnergyPerCycleSpinEdit->value();
    settings.ShowDirection = ShowDirectionCheckBox->isChecked();
    settings.UseWire = WireModeCheckBox->isChecked();
    return true;
}

void TSettingsForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Each field's value selected, as a tab into it selects it: what is typed replaces it.
    for (QSpinBox* spin :
         {DefThresholdSpinEdit, MaxItemsCountSpinEdit, EnergyPerCycleSpinEdit, TimerFreqSpinEdit})
        spin->selectAll();
    // The selection above is renewed at each showing; the placement below runs once, so a dialog
    // the user has moved is not pulled back.
    if (shown_) return;
    shown_ = true;
    // Centred over the main window the first time; afterwards where it was last.
    if (QWidget* owner = parentWidget()) {
        // Frame sizes are used on both sides, so title bars and borders count in the centring: an
        // owner at x 100, 1000 wide, and a dialog 381 wide with its frame give 100 + 619 / 2 =
        // 409.
        const QRect o = owner->frameGeometry();
        move(o.x() + (o.width() - frameGeometry().width()) / 2,
             o.y() + (o.height() - frameGeometry().height()) / 2);
    }
}

} // namespace growsim
