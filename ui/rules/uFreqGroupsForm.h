#pragma once

#include "rules/uArFreqGroups.h"

#include <QDialog>
#include <QSet>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

// "Grupa częstotliwości": the name and the two limits of one frequency group.
class TFreqEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFreqEditForm(QWidget *Parent = nullptr);
    void Load(const TArFreqGroup &Group);
    void Store(TArFreqGroup &Group) const;

    QLineEdit *edtName = nullptr;
    QCheckBox *chbFreq = nullptr;
    QSpinBox *edtFreq = nullptr;
    QComboBox *cmbFreqUnit = nullptr;
    QCheckBox *chbMax = nullptr;
    QSpinBox *edtMax = nullptr;
    QComboBox *cmbMaxPeriod = nullptr;

private:
    void UpdateState();
    QDialogButtonBox *FButtons = nullptr;
};

// "Blokady częstotliwości": the groups on a copy loaded from the file; OK saves the copy and
// reloads the program's groups.
class TFreqGroupsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFreqGroupsForm(QWidget *Parent = nullptr);
    ~TFreqGroupsForm() override;

    QTreeWidget *lvGroups = nullptr;
    QAction *acnNew = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnEdit = nullptr;
    QLabel *lblShowSongs = nullptr;

    void accept() override;
    const TArFreqGroups &Copy() const { return *FCopy; }

private:
    void Fill(int SelectId);
    TArFreqGroup *Selected() const;
    void UpdateActions();
    void NewGroup();
    void EditGroup();
    void DeleteGroup();

    std::unique_ptr<TArFreqGroups> FCopy;
    QSet<int> FNewIds;
    bool FModified = false;
    QDialogButtonBox *FButtons = nullptr;
};
