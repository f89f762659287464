#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Zbyt długi tekst": a text over its field's limit, cut automatically or adjusted by hand.
class TCutFieldLenDlg : public QDialog
{
    Q_OBJECT

public:
    TCutFieldLenDlg(const QString &Caption, const QString &Text, int Limit, QWidget *Parent = nullptr);
    QString Result() const;

    QLabel *lblMessage = nullptr;
    QRadioButton *rbAuto = nullptr;
    QRadioButton *rbAdjust = nullptr;
    QLineEdit *edtText = nullptr;
    QLabel *lblLength = nullptr;
    QLineEdit *edtResult = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void reject() override;

private:
    void UpdateResult();

    QString FText;
    int FLimit;
    bool FFilled = false;
};

// Shows the dialog; on "OK" Text becomes the result, on "Anuluj" it stays as it was.
void CutTooLongText(QWidget *Parent, const QString &Caption, QString &Text, int Limit);
