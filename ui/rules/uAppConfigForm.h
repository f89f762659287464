#pragma once

#include "rules/uAppConfigModel.h"
#include "ui/rules/uRuleWindows.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// "Konfiguracja programu": folders, default and global frequency groups and the generation
// parameters. OK stays disabled until something changes; the values go through
// TAppConfigModel.
class TAppConfigForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAppConfigForm(QWidget *Parent = nullptr);
    void ShowTab(TAppConfigTab Tab);
    TAppConfigValues Values() const;

    QTabWidget *pgcTabs = nullptr;
    QLineEdit *edtClocksFolder = nullptr;
    QLineEdit *edtPlaylistsFolder = nullptr;
    QPushButton *btnClocksFolder = nullptr;
    QPushButton *btnPlaylistsFolder = nullptr;
    QCheckBox *chbDefArtGr = nullptr;
    QComboBox *cmbDefArtGr = nullptr;
    QCheckBox *chbDefSongGr = nullptr;
    QComboBox *cmbDefSongGr = nullptr;
    QCheckBox *chbGlobArtGr = nullptr;
    QComboBox *cmbGlobArtGr = nullptr;
    QCheckBox *chbGlobSongGr = nullptr;
    QComboBox *cmbGlobSongGr = nullptr;
    QCheckBox *chbCanCut = nullptr;
    QCheckBox *chbNoCutHighPriority = nullptr;
    QComboBox *cmbMethod = nullptr;
    QCheckBox *chbByOldestPlay = nullptr;
    QSpinBox *edtMarginDays = nullptr;
    QComboBox *cmbErrorAction = nullptr;

    // The folder browser; tests replace it. Answers an empty text when cancelled.
    std::function<QString(QWidget *Parent, const QString &Start)> BrowseFolder;

    void accept() override;

private:
    QWidget *PathsTab();
    QWidget *GroupsTab(bool Defaults);
    QWidget *GenerationTab();
    void Show(const TAppConfigValues &V);
    void UpdateState();
    void Changed();

    QDialogButtonBox *FButtons = nullptr;
    bool FLoading = false;
};
