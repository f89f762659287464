#pragma once

#include "core/uTDateTime.h"
#include "exports/uMIXFileExport.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDateEdit;
class QComboBox;
class TResultForm;

// "Opcja": asked when a song is cut in the MIX file; "Tak" fades it, "Nie" does not, "Przerwij"
// ends the export after this position.
class TMixShortenDialog : public QDialog
{
    Q_OBJECT

public:
    TMixShortenDialog(const QString &Text, QWidget *Parent = nullptr);
    IMixExportQuestions::TShortenAnswer Answer() const { return FAnswer; }
    bool DontShowAgain() const;

    QCheckBox *chbDontShow = nullptr;

private:
    IMixExportQuestions::TShortenAnswer FAnswer = IMixExportQuestions::TShortenAnswer::Abort;
};

// The MIX writer's questions as dialogs over Parent.
class TWindowMixQuestions : public IMixExportQuestions
{
public:
    explicit TWindowMixQuestions(QWidget *Parent) : FParent(Parent) {}
    bool ConfirmOverrun(const QString &Text) override;
    TShortenAnswer AskShortening(const QString &Text, bool &DontShowAgain) override;
    void ShowError(const QString &Text) override;

private:
    QWidget *FParent;
};

// "Zakres dni": two dates, the first not after the second ("Nieprawidłowy zakres dat.").
class TDayRangeDialog : public QDialog
{
    Q_OBJECT

public:
    TDayRangeDialog(const QDate &Day, QWidget *Parent = nullptr);
    void accept() override;
    QDate First() const;
    QDate Last() const;

    QDateEdit *dtpFrom = nullptr;
    QDateEdit *dtpTo = nullptr;
};

// "Wybierz profil czasowy": the profile to split the MIX export by.
class TTimeProfileDialog : public QDialog
{
    Q_OBJECT

public:
    TTimeProfileDialog(const QStringList &Profiles, QWidget *Parent = nullptr);
    int Chosen() const;

    QComboBox *cmbProfile = nullptr;
};

// The file formats of the playlist's save dialog, in the order of its filter.
enum class TSaveFormat { Mix = 1, Text = 2, Simian = 3 };

// The save dialog "Zapisz jako..." with an overwrite prompt. Filters are (description, pattern)
// pairs; Filter comes in as the one preselected (1-based) and goes out as the one chosen.
// Nothing when cancelled.
std::optional<QString> AskSaveFileName(QWidget *Parent, const QString &Folder, const QString &Name,
                                       const QList<QPair<QString, QString>> &Filters, int &Filter);

// The playlist window's exports as the main window offers them. Each first checks that the
// playlist is filled; the MIX ones write into the MIX folder, created when missing.
class TPlaylistExports
{
public:
    TPlaylistExports(TResultForm &Form, QWidget *Parent);

    // "Całość" / "Zaznaczone pozycje": false only when the export failed (not when the user
    // cancelled the dialog or the playlist is not filled: then nothing happened).
    bool SaveMix(TDateTime Day, bool SelectedOnly);
    // Acceptance's offer: as SaveMix of the whole day, but an unfilled playlist also stops.
    bool SaveMixBeforeAccept(TDateTime Day);
    // "Zapisz do pliku &TXT" / "&Simian" and "Całość" of the shared action: the format
    // preselected is Preset, or the one chosen last (text at first) without one.
    void SaveAs(TDateTime Day, std::optional<TSaveFormat> Preset = std::nullopt);
    // "Zakres dni": returns the number of files written, nothing when cancelled.
    std::optional<int> SaveDays(TDateTime Day);
    // "Profil czasowy": the names of the files written; empty when there are no profiles or
    // the user cancelled.
    QStringList SaveByProfile(TDateTime Day);

    TSaveFormat LastFormat() const { return FLastFormat; }
    TPlaylistMixExport &MixExport() { return FMix; }

private:
    bool ExportMix(const QString &FileName, bool SelectedOnly);

    TResultForm &FForm;
    QWidget *FParent;
    TPlaylistMixExport FMix;
    TSaveFormat FLastFormat = TSaveFormat::Text;
};
