#pragma once

#include "songfiles/uDatImport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

// "Opcje importu": where audio files are searched and which file fields become labels; kept in
// the settings under "ImportOpt".
class TImportOptionsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TImportOptionsForm(QWidget *Parent = nullptr);
    TImportOptions Options() const;

    QListWidget *lstPaths = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QCheckBox *chbSubfolders = nullptr;
    QComboBox *cmbLabel1 = nullptr;
    QComboBox *cmbLabel2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void accept() override;

private:
    void Changed();
};

void ShowImportOptions(QWidget *Parent);
