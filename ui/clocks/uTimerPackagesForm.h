#pragma once

#include "clocks/uTimerPackeges.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Zestaw zegarów": the name and the clocks of one package, in the order they were added.
class TTimerPackageDlg : public QDialog
{
    Q_OBJECT

public:
    TTimerPackageDlg(QWidget *Parent, TTimerPackage &Package);

    void AddClock(const QString &Path);
    void DeleteEntry(int Index);
    void ViewEntry(int Index);

    QLineEdit *edtName = nullptr;
    QListWidget *lbClocks = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnView = nullptr;

public Q_SLOTS:
    void accept() override;

private:
    void FillList();
    QString EntryCaption(const QString &Path) const;
    void UpdateButtons();

    TTimerPackage &FPackage;
    QStringList FPaths;
};

// The clock packages of zestawy.xml, read when the window opens and written when it is
// confirmed with changes.
class TTimerPackagesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTimerPackagesForm(QWidget *Parent = nullptr);

    TTimerPackageList &Packages() { return FPackages; }
    // The package of the current row; null on "Utwórz nowy zestaw".
    TTimerPackage *CurrentPackage() const;
    void OpenRow(int Row);
    void DeletePackage();
    void FillList(const QString &SelectId = QString());

    QListWidget *lbPackages = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;

public Q_SLOTS:
    void accept() override;

private:
    TTimerPackageList FPackages;
    QString FLoadedText;
};

void ShowTimerPackagesForm(QWidget *Parent);
