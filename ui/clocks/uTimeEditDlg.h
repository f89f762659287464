#pragma once

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;

// "Czas": a time with the box "Dokładny czas". For a start the box means a fixed start and the
// field is enabled only while it is checked; for a play time it means the exact time.
class TTimeEditDlg : public QDialog
{
    Q_OBJECT

public:
    struct TValue
    {
        int Seconds = 0;
        bool Checked = false;
    };

    // ThreeHourDigits lets a clock's starts run past 24:00:00.
    TTimeEditDlg(QWidget *Parent, bool ThreeHourDigits, bool FieldFollowsBox);

    void SetValue(TValue Value);
    TValue Value() const;

    // The new value, only when confirmed with a changed time or box.
    static std::optional<TValue> Edit(QWidget *Parent, TValue Value, bool ThreeHourDigits, bool FieldFollowsBox);

    QLineEdit *edtTime = nullptr;
    QCheckBox *chbExact = nullptr;

private:
    bool FThreeDigits;
};

// "hh:mm:ss" (or "hhh:mm:ss") for the masked time field.
QString TimeFieldText(int Seconds, bool ThreeHourDigits);
