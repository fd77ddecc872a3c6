// The settings dialog: colours, the default threshold, the run limits and the drawing mode.
// Filled from the window's settings at each showing, and read back into them on OK.
#pragma once

#include "common/Settings.h"
#include "ui/Color_frm.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace growsim {

class TSettingsForm : public QDialog {
public:
    explicit TSettingsForm(QWidget* parent = nullptr);

    // Shows `settings` (each number brought into its field's range) and, on OK, makes them
    // what the fields say; false, with `settings` as they were, when cancelled.
    bool Edit(TSettings& settings);

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4;
    QLabel *Label1, *Label2, *Label4, *Label5, *Label6, *Label7;
    TColorFrame *InActiveColorFrame, *DefActiveColorFrame;
    QSpinBox *DefThresholdSpinEdit, *MaxItemsCountSpinEdit, *EnergyPerCycleSpinEdit,
        *TimerFreqSpinEdit;
    QCheckBox *ShowDirectionCheckBox, *WireModeCheckBox;
    QPushButton *OkButton, *CancelButton;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override; // a new language: every caption retranslated

private:
    void Retranslate();
    bool shown_ = false;
};

} // namespace growsim
