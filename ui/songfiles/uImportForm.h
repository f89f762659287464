#pragma once

#include "songfiles/uDatImport.h"

#include <QDialog>

#include <functional>
#include <memory>

class QListWidget;
class QPushButton;

// The import's questions answered by its dialogs. Once the import is cancelled, unknown values
// are ignored without asking.
class TDialogImportUI : public IImportUI
{
public:
    explicit TDialogImportUI(QWidget *Parent) : FParent(Parent) {}
    void CutTooLongText(const QString &Caption, QString &Text, int Limit) override;
    TUnknownAnswer UnknownOption(TCharKind Kind, const QString &Value) override;
    void SongAlreadyInLibrary(const QString &Text) override;

    QWidget *FParent;
    bool Cancelled = false;
};

// The library seen through the import's progress: every song added is one step, and once the
// user cancels no further song is added (the importer goes through its list without them).
class TProgressImportLibrary : public IImportLibrary
{
public:
    explicit TProgressImportLibrary(std::shared_ptr<IImportLibrary> Library) : FLibrary(std::move(Library)) {}
    int FindArtistId(const QString &Name) override { return FLibrary->FindArtistId(Name); }
    bool SongExists(int ArtistId, const QString &Title) override { return FLibrary->SongExists(ArtistId, Title); }
    int FindOrAddLabel(const QString &Value) override { return FLibrary->FindOrAddLabel(Value); }
    int AddSong(const TSongData &Song) override;

    // Called before each song is added; false stops adding.
    std::function<bool(const TSongData &Song)> OnStep;

private:
    std::shared_ptr<IImportLibrary> FLibrary;
    bool FStopped = false;
};

// "Import z plików dat": the files and folders to import from.
class TImportForm : public QDialog
{
    Q_OBJECT

public:
    explicit TImportForm(QWidget *Parent = nullptr, std::shared_ptr<IImportLibrary> Library = {});

    void AddEntries(const QStringList &Entries);
    // Reads the candidates and shows their list; true when the list imported.
    bool RunImport();
    int Imported() const { return FImported; }

    QListWidget *lstEntries = nullptr;
    QPushButton *btnAddFile = nullptr;
    QPushButton *btnAddFolder = nullptr;
    QPushButton *btnOptions = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    std::shared_ptr<IImportLibrary> FLibrary;
    int FImported = 0;
};

void ShowImportForm(QWidget *Parent);
