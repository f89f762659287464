#pragma once

#include "db/uLabelEdits.h"

#include <QDialog>
#include <QList>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

// "Etykieta": the name of one label.
class TLabelDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TLabelDlg(const QString &Name, QWidget *Parent = nullptr);
    QString Name() const;

    QLineEdit *edtName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// "Etykiety": the library's labels, edited in the window and stored together on "OK"; the
// manager of the main window's menu or the label picker of the song properties.
class TLabelsForm : public QDialog
{
    Q_OBJECT

public:
    enum class TMode { Manager, Picker };

    TLabelsForm(TMode Mode, const QString &Current = QString(), bool AllowNone = false, QWidget *Parent = nullptr);

    int ChosenId() const { return FChosenId; }
    QString ChosenName() const { return FChosenName; }

    QListWidget *lstLabels = nullptr;
    QLabel *lblCount = nullptr;
    QRadioButton *rbNone = nullptr;
    QRadioButton *rbChoose = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acnNew = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnDel = nullptr;
    QAction *acnFind = nullptr;

protected:
    void accept() override;

private:
    QListWidgetItem *AddItem(const TLabelsEditor::TEntry &Entry);
    void UpdateCount();
    void UpdateActions();
    void NewLabel();
    void EditLabel();
    void DeleteLabel();
    void FindLabel();

    TMode FMode;
    TLabelsEditor FEditor;
    int FChosenId = -1;
    QString FChosenName;
};

void ShowLabelsForm(QWidget *Parent);
// The label picker: true with the chosen label (-1 and empty for none).
bool PickLabel(QWidget *Parent, const QString &Current, bool AllowNone, int &Id, QString &Name);
