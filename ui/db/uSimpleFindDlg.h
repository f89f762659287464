#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Znajdź": one line of text to look for, under the caption the opener gives.
class TSimpleFindDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TSimpleFindDlg(const QString &Caption, QWidget *Parent = nullptr);
    QString Text() const;

    QLabel *lblCaption = nullptr;
    QLineEdit *edtText = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The typed text; false when cancelled.
bool SimpleFind(QWidget *Parent, const QString &Caption, QString &Text);
