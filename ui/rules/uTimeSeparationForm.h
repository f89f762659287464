#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

// "Rozkład czasowy": the separation schedule, edited directly on the program's schedule and
// saved at once on OK.
class TTimeSeparationForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTimeSeparationForm(QWidget *Parent = nullptr);
    QCheckBox *chbDefActive = nullptr;
    QSpinBox *edtHours = nullptr;
    QSpinBox *edtBlockDayCount = nullptr;
    void accept() override;
};
