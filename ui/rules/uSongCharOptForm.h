#pragma once

#include "rules/uCharOptionsEditor.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QStackedWidget;

// "Nowa opcja" / "Edycja opcji": the name of an option, or for years one year or a range.
class TNewCharPropForm : public QDialog
{
    Q_OBJECT
public:
    TNewCharPropForm(TCharKind Kind, QWidget *Parent = nullptr);
    // Fills the fields from an existing option (a year option is split into its years).
    void SetText(const QString &Text);
    QString Text() const;

    QLineEdit *edtName = nullptr;
    QSpinBox *edtYear = nullptr;
    QCheckBox *chbRange = nullptr;
    QSpinBox *edtFrom = nullptr;
    QSpinBox *edtTo = nullptr;

    // The check against the list happens in the caller, which keeps the dialog open on a
    // refusal; the check answers the message to show or an empty text.
    std::function<QString(const QString &Text)> Check;
    void accept() override;

private:
    void UpdateState();
    TCharKind FKind;
    QStackedWidget *FPages = nullptr;
    QDialogButtonBox *FButtons = nullptr;
};

// "Charakterystyki utworu": the six option lists on copies; OK hands them to the program's
// options and saves the characteristics file.
class TSongCharOptForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSongCharOptForm(QWidget *Parent = nullptr);

    QComboBox *cmbKind = nullptr;
    QListWidget *lbOptions = nullptr;
    QAction *acnAdd = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnDelete = nullptr;

    void accept() override;
    const TCharOptionsEditor &Editor() const { return *FEditor; }

private:
    TCharKind Kind() const;
    void ShowKind(int SelectId = -1);
    void UpdateActions();
    void AddOption();
    void EditOption();
    void DeleteOption();

    std::unique_ptr<TCharOptionsEditor> FEditor;
    QDialogButtonBox *FButtons = nullptr;
};
