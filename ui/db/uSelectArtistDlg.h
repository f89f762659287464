#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class QListWidget;
class QPushButton;

// "Wybierz wykonawcę": several artists chosen from a filtered list.
class TSelectArtistDlg : public QDialog
{
    Q_OBJECT

public:
    // Every library artist but those of LeaveOut, in name order.
    explicit TSelectArtistDlg(const QList<int> &LeaveOut, QWidget *Parent = nullptr);
    QList<int> ChosenIds() const;

    QLineEdit *edtFilter = nullptr;
    QListWidget *lstArtists = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
