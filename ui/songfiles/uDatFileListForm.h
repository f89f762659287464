#pragma once

#include "songfiles/uDatImport.h"

#include <QDialog>

class QPushButton;
class TDialogImportUI;
class TProgressImportLibrary;
class QTreeWidget;
class QTreeWidgetItem;

// The candidate list of an import ("Import z plików dat"): one row per metadata file with its
// status; the checked candidates are imported on "Import".
class TDatFileListForm : public QDialog
{
    Q_OBJECT

public:
    // From this many candidates on, the import runs behind a cancellable progress window.
    static constexpr int ProgressCandidates = 50;

    // Progress and UI, when given, are the importer's library and questions: the import steps
    // and cancels through them.
    TDatFileListForm(TDatImporter &Importer, QWidget *Parent = nullptr, TProgressImportLibrary *Progress = nullptr,
                     TDialogImportUI *UI = nullptr);
    int Imported() const { return FImported; }

    QTreeWidget *tvFiles = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void accept() override;

private:
    void Fill();
    void EditCandidate(QTreeWidgetItem *Item);

    TDatImporter &FImporter;
    TProgressImportLibrary *FProgress;
    TDialogImportUI *FUI;
    int FImported = 0;
};
