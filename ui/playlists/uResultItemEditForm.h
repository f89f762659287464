#pragma once

#include "playlists/uResultModel.h"

#include <QDialog>
#include <QLineEdit>

class QCheckBox;
class QLabel;

// A "99:99:99.999" time edit that refuses the digits a time cannot hold where they are typed.
class TTimeEdit : public QLineEdit
{
    Q_OBJECT

public:
    TTimeEdit(bool HourField, QWidget *Parent = nullptr);
    void SetMs(int Ms);
    int Ms() const;

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    bool FHourField;
};

// "Edycja utworu" (or "Serwis" for a service blank): the start, play time, fixed start, file
// and, for blank rows, the comment of one playlist row.
class TResultItemEditForm : public QDialog
{
    Q_OBJECT

public:
    TResultItemEditForm(const TResultModel &Model, int Line, QWidget *Parent = nullptr);
    TResultModel::TRowEdit Values() const;

    QLabel *lblArtistCaption = nullptr;
    QLabel *lblArtist = nullptr;
    QLabel *lblTitleCaption = nullptr;
    QLabel *lblTitle = nullptr;
    QLineEdit *edtTitle = nullptr;
    TTimeEdit *edtHour = nullptr;
    TTimeEdit *edtTime = nullptr;
    QCheckBox *chbOwnHour = nullptr;
    QLabel *lblFile = nullptr;
    QLineEdit *edtFile = nullptr;

private:
    TResultModel::TRowEdit FValues;
};
