#pragma once

#include "rules/uTimeProfilesManager.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QTimeEdit;

// "Dodaj zakres czasowy": the start and end of one stretch of the day.
class TProfTimeRangeAddDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TProfTimeRangeAddDlg(QWidget *Parent = nullptr);
    QTimeEdit *dtpFrom = nullptr;
    QTimeEdit *dtpTo = nullptr;

private:
    void UpdateState();
    QDialogButtonBox *FButtons = nullptr;
};

// "Profil czasowy": the name and the stretches of one profile.
class TTimeProfileAddDlg : public QDialog
{
    Q_OBJECT
public:
    // Edited is the profile being changed (nullptr for a new one); its own name stays allowed.
    TTimeProfileAddDlg(const TTimeProfilesManager &Profiles, const TTimeProfileData *Edited, QWidget *Parent = nullptr);
    void Load(const TTimeProfileData &Profile);
    // Name and ranges in the listed order.
    void Store(TTimeProfileData &Profile) const;
    QString Name() const;

    QLineEdit *edtName = nullptr;
    QListWidget *lbRanges = nullptr;
    QAction *acnAddRange = nullptr;
    QAction *acnDelRange = nullptr;

    void accept() override;
    void AddRange(const QTime &Start, const QTime &Stop);

private:
    void UpdateState();
    const TTimeProfilesManager &FProfiles;
    const TTimeProfileData *FEdited;
    QDialogButtonBox *FButtons = nullptr;
};

// "Profile czasowe": the profiles on a copy loaded from the file; OK saves it.
class TTimeProfilesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTimeProfilesForm(QWidget *Parent = nullptr);
    ~TTimeProfilesForm() override;

    QListWidget *lbProfiles = nullptr;
    QAction *acnAdd = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnEdit = nullptr;

    void accept() override;
    const TTimeProfilesManager &Copy() const { return *FCopy; }

private:
    void Fill(const QString &SelectName);
    void UpdateActions();
    void AddProfile();
    void EditProfile();
    void DeleteProfiles();

    std::unique_ptr<TTimeProfilesManager> FCopy;
};

// "Wybierz profil czasowy": one of the profiles, the first preselected.
class TChooseTimeProfileDlg : public QDialog
{
    Q_OBJECT
public:
    TChooseTimeProfileDlg(TTimeProfilesManager &Profiles, QWidget *Parent = nullptr);
    QComboBox *cmbProfile = nullptr;
    TTimeProfileData *Chosen() const;

private:
    TTimeProfilesManager &FProfiles;
};
