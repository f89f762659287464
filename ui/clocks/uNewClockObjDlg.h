#pragma once

#include "clocks/uCategory.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class TBaseClockObject;
class TCharacterFrame;
struct TObjProperties;

// Whether a name is free for the definition being edited.
using TNameCheck = std::function<bool(const QString &Name)>;

// "Test" shows the songs a category item's conditions match in the songs view, which the
// library windows install here. Without it the button stays disabled. Songs for a fixed list
// are picked with the program's song picker (ui/playlists/uSongPicker.h).
using TConditionViewer = std::function<void(QWidget *Parent, const TObjProperties &Conditions, int SongCategory)>;
void SetClockConditionViewer(TConditionViewer Viewer);
// A double click on a fixed list's song opens its properties, which the library windows install
// here; true when the song was changed.
using TSongEditor = std::function<bool(QWidget *Parent, int SongId)>;
void SetClockSongEditor(TSongEditor Editor);

// A song row of a fixed list.
struct TFixedListRow
{
    int SongId = -1;
    QString Artist;
    QString Title;
    int PlayTimeMs = 0;
};
// The row of a library song; nothing when the song is no longer in the library.
std::optional<TFixedListRow> LibrarySongRow(int SongId);
// "Średni czas:" of the rows: the mean play time cut before its milliseconds, "0" for none.
QString MeanPlayTimeText(const std::vector<TFixedListRow> &Rows);

// "Nowa kategoria" / "Kategoria": a clock item definition of kind 0, 2 or 3.
class TNewClockObjDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TNewClockObjDlg(QWidget *Parent = nullptr);

    // The new definition, or none when cancelled.
    static std::unique_ptr<TBaseClockObject> ShowForNew(QWidget *Parent, TNameCheck NameCheck);
    // Whether it was confirmed; the item is updated in place through its setters.
    static bool ShowForEdit(QWidget *Parent, TBaseClockObject &Item, TNameCheck NameCheck, bool LockName = false);

    void PrepareNew();
    void PrepareEdit(TBaseClockObject &Item, bool LockName);
    void SetNameCheck(TNameCheck Check) { FNameCheck = std::move(Check); }
    TClockObjType PageKind() const { return FKind; }
    // Builds the new definition (new mode) or updates the item (edit mode).
    std::unique_ptr<TBaseClockObject> Build() const;
    void ApplyTo(TBaseClockObject &Item) const;
    const std::vector<TFixedListRow> &SongRows() const { return FSongs; }
    void AddSongRow(const TFixedListRow &Row);
    // The properties of the song at Index; its row follows what was changed.
    void EditSongRow(int Index);

    QComboBox *cmbType = nullptr;
    QLineEdit *edtType = nullptr;
    QLineEdit *edtName = nullptr;
    QPlainTextEdit *memDescr = nullptr;
    QComboBox *cmbSongCat = nullptr;
    QLineEdit *edtTime = nullptr;
    QCheckBox *chbExact = nullptr;
    QCheckBox *chbRest = nullptr;
    QCheckBox *chbHPrior = nullptr;
    QComboBox *cmbSep = nullptr;
    QStackedWidget *Pages = nullptr;
    TCharacterFrame *frmCharacter = nullptr;
    QTreeWidget *lvSongs = nullptr;
    QPushButton *btnAddSong = nullptr;
    QPushButton *btnDeleteSong = nullptr;
    QPushButton *btnSongUp = nullptr;
    QPushButton *btnSongDown = nullptr;
    QCheckBox *chbRepList = nullptr;
    QLabel *lblCount = nullptr;
    QLabel *lblMean = nullptr;
    QPlainTextEdit *memInfo = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnOK = nullptr;

public Q_SLOTS:
    void accept() override;

private:
    void CreateFields();
    void CreatePages();
    void LayOut(QWidget *Buttons);
    void ConnectFields();
    QWidget *CreateSongsPage();
    void SetKind(TClockObjType Kind);
    void FillSongCategories(TClockObjType Kind, int Selected);
    int ChosenSongCategory() const;
    void SongCategoryChosen();
    void UpdateSeparation();
    void UpdateNameLook();
    void FillSongRows();
    void AddSong();
    void DeleteSongs();
    void MoveSong(int By);
    void TestConditions();
    QStringList InfoLines() const;

    TBaseClockObject *FItem = nullptr;
    TNameCheck FNameCheck;
    TClockObjType FKind = TClockObjType::Category;
    int FSongCategory = -1;
    bool FRndList = false;
    bool FRemRest = false;
    bool FRemHPrior = false;
    bool FSettingUp = false;
    std::vector<TFixedListRow> FSongs;
};
