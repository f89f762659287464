#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Właściwości audycji": the length of a placed broadcast in whole minutes.
class TBroadcastPropsDlg : public QDialog
{
    Q_OBJECT

public:
    TBroadcastPropsDlg(QWidget *Parent, const QString &Name, int Begin, int End);
    // The minutes when confirmed.
    static std::optional<int> Edit(QWidget *Parent, const QString &Name, int Begin, int End);

    QSpinBox *edtMinutes = nullptr;
    QLabel *lblEnd = nullptr;

private:
    int FBegin;
};

// "Reklama o - Właściwości": the title the position puts on its "Reklama o" row.
class TAdvertPropsDlg : public QDialog
{
    Q_OBJECT

public:
    TAdvertPropsDlg(QWidget *Parent, const QString &Text);
    static std::optional<QString> Edit(QWidget *Parent, const QString &Text);

    QLineEdit *edtTitle = nullptr;
    QPushButton *btnOK = nullptr;
};
