#pragma once

#include "core/uTDateTime.h"
#include "db/uDBSong.h"
#include "db/uSongEdits.h"

#include <QDialog>
#include <QList>

#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TSongData;

// "Właściwości utworu": creates a song, edits one song, edits chosen properties of several
// songs at once, or edits an import candidate's names (the reduced form).
class TSongProperties : public QDialog
{
    Q_OBJECT

public:
    enum class TMode { New, Edit, Multi, Import };

    // The three uses of the library and the import's. True when something was stored.
    static bool NewSong(QWidget *Parent, int &NewId);
    static bool EditSong(QWidget *Parent, int Id);
    static bool EditSongs(QWidget *Parent, const QList<int> &Ids);
    static bool EditCandidate(QWidget *Parent, TSongData &Candidate);

    TSongProperties(TMode Mode, QWidget *Parent = nullptr);

    // Fills the controls from a song (edit) or a candidate (import).
    void LoadSong(const TDBSong &Song);
    void LoadCandidate(const TSongData &Candidate);
    // The checks of "OK": the collected message, empty when the song may be stored.
    QString Validate();
    // The controls written into Song (new and edit).
    void WriteSong(TDBSong &Song) const;
    void WriteCandidate(TSongData &Candidate) const;
    // The toggled properties (several songs).
    TSongsMultiEdit MultiEdit() const;

    TMode Mode() const { return FMode; }
    int ArtistId() const { return FArtistId; }
    void SetArtist(int Id, const QString &Name);
    void SetAlbum(int Id, const QString &Title);
    void SetLabel(int Which, int Id, const QString &Name);

    QTabWidget *pgcTabs = nullptr;
    // Info
    QComboBox *cmbCategory = nullptr;
    QLineEdit *edtArtist = nullptr;
    QPushButton *btnArtist = nullptr;
    QLineEdit *edtTitle = nullptr;
    QLineEdit *edtAlbum = nullptr;
    QPushButton *btnAlbum = nullptr;
    QLineEdit *edtInfo = nullptr;
    // Charakterystyka
    QLineEdit *edtLabel1 = nullptr;
    QLineEdit *edtLabel2 = nullptr;
    QPushButton *btnLabel1 = nullptr;
    QPushButton *btnLabel2 = nullptr;
    // Type, tempo, tempo in, tempo out, vocal, mood, language (kinds 0, 2, 2, 2, 3, 1, 4).
    QComboBox *cmbChars[7] = {};
    QSpinBox *spnYear = nullptr;
    // Czasy: play time and intro, outro, fade in, fade out, mix, new beginning, new end.
    QLineEdit *edtTime = nullptr;
    QCheckBox *chbCues[7] = {};
    QLineEdit *edtCues[7] = {};
    // Nagranie
    QLineEdit *edtCompress = nullptr;
    QSpinBox *spnFrequency = nullptr;
    QComboBox *cmbMode = nullptr;
    QLineEdit *edtQuality = nullptr;
    QLineEdit *edtPath = nullptr;
    QPushButton *btnBrowse = nullptr;
    QLineEdit *edtCode = nullptr;
    QLabel *lblCreated = nullptr;
    // ZAIKS
    QLineEdit *edtZArtist = nullptr;
    QLineEdit *edtZTitle = nullptr;
    QLineEdit *edtZAlbum = nullptr;
    QLineEdit *edtComposer = nullptr;
    QLineEdit *edtAuthor = nullptr;
    QLineEdit *edtProducer = nullptr;
    QLineEdit *edtCompany = nullptr;
    QLineEdit *edtPublYear = nullptr;
    // Parametry losowania: time restrictions 1 to 3 and the frequency group.
    QCheckBox *chbRules[4] = {};
    QComboBox *cmbRules[4] = {};
    // Dodatkowe pola
    QTreeWidget *lstAddFields = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The toggle of each property of the many-songs edit.
    std::map<TMultiEditField, QToolButton *> Toggles;

protected:
    void accept() override;

private:
    QWidget *CreateInfoTab();
    QWidget *CreateCharsTab();
    QWidget *CreateTimesTab();
    QWidget *CreateRecordingTab();
    QWidget *CreateZaiksTab();
    QWidget *CreateRulesTab();
    QWidget *CreateFieldsTab();
    // A row of a form: the control, with the toggle of the many-songs edit before it.
    QWidget *Row(QWidget *Control, std::optional<TMultiEditField> Toggle, QWidget *Extra = nullptr);
    void ApplyMode();
    void MarkChangesBold();
    void ChooseArtist();
    void ChooseAlbum();
    void ChooseLabel(int Which);
    void Browse();
    void AddField();
    void ChangeField();
    void DeleteField();
    TAddFields Fields() const;

    TMode FMode;
    int FArtistId = -1;
    int FAlbumId = -1;
    int FLabelIds[2] = {-1, -1};
    TDateTime FCreateDate = 0;
    QString FFolder;
    QString FFileName;
    // The library songs being edited (one in the edit mode) and the id a new song was stored as.
    QList<int> FSongIds;
    int FNewId = -1;
};
