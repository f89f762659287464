#pragma once

#include "db/uArtistEdits.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Wykonawca": name, aliases and frequency group of one artist (new or edited), or only the
// frequency group of several artists (group mode).
class TArtistDlg : public QDialog
{
    Q_OBJECT

public:
    TArtistDlg(const TArtistRecord &Record, QWidget *Parent = nullptr);
    // Group mode.
    TArtistDlg(int ArtistCount, QWidget *Parent = nullptr);

    TArtistRecord Record() const;
    int FreqGroup() const;

    QLineEdit *edtName = nullptr;
    QListWidget *lstAliases = nullptr;
    QPushButton *btnAddAlias = nullptr;
    QPushButton *btnDelAlias = nullptr;
    QCheckBox *chbFreqGroup = nullptr;
    QComboBox *cmbFreqGroup = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void accept() override;

private:
    void CreateWidgets();
    void AddAliases();
    void SetFreqGroup(int Id);

    TArtistRecord FRecord;
    bool FGroupMode = false;
};
