#pragma once

#include <QDialog>

class QAction;
class QListWidget;
class QPushButton;

// "Kategorie": the clock item definitions of ClockObjList. Changes go to the list at once (its
// listeners, open clocks among them, follow); the file is written when the window closes.
class TCategoriesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCategoriesForm(QWidget *Parent = nullptr);

    // Rebuilds the list and selects the definition with Id.
    void FillList(int SelectId = -1);
    int SelectedId() const;

    void NewDefinition();
    void EditDefinition();
    void DeleteDefinitions();

    QListWidget *lbCategories = nullptr;
    QAction *acnNew = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnClose = nullptr;

public Q_SLOTS:
    void done(int Result) override;

private:
    void UpdateActions();

    bool FChanged = false;
};

// Opens "Kategorie" modally.
void ShowCategoriesForm(QWidget *Parent);
