#pragma once

#include "songfiles/uDatImport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Nieznana opcja": a characteristic value of a metadata file that the option list lacks.
class TUnknownOptionForm : public QDialog
{
    Q_OBJECT

public:
    TUnknownOptionForm(TCharKind Kind, const QString &Value, QWidget *Parent = nullptr);
    IImportUI::TUnknownAnswer Answer() const;

    QLabel *lblValue = nullptr;
    QRadioButton *rbAdd = nullptr;
    QRadioButton *rbIgnore = nullptr;
    QRadioButton *rbReplace = nullptr;
    QComboBox *cmbReplacement = nullptr;
    QCheckBox *chbAlways = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The answer of the dialog; "Anuluj" answers Cancel.
IImportUI::TUnknownAnswer AskUnknownOption(QWidget *Parent, TCharKind Kind, const QString &Value);
