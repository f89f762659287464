#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Pole": the name and value of one additional field of a song. A new field's name may be
// typed; an existing field keeps its name.
class TAdditionalFieldDlg : public QDialog
{
    Q_OBJECT

public:
    TAdditionalFieldDlg(const QString &Name, const QString &Value, bool IsNew, QWidget *Parent = nullptr);
    QString Name() const;
    QString Value() const;

    QComboBox *cmbName = nullptr;
    QLineEdit *edtValue = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void accept() override;

private:
    bool FIsNew;
};

// True with the edited name and value; a new name is registered among the additional fields.
bool EditAdditionalField(QWidget *Parent, QString &Name, QString &Value, bool IsNew);
