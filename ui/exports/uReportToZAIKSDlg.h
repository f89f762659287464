#pragma once

#include "exports/uZaiksReport.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Report do ZAIKS": a range of days and the report's file; "Generuj" writes the report with
// the same engine the command line uses and the dialog stays open for another range.
class TReportToZAIKSDlg : public QDialog
{
    Q_OBJECT
public:
    // Library defaults to the program's library.
    explicit TReportToZAIKSDlg(TDateTime Day, QWidget *Parent = nullptr, IPlaylistLibrary *Library = nullptr);

    QDateEdit *dtpFrom = nullptr;
    QDateEdit *dtpTo = nullptr;
    QLineEdit *edtFileName = nullptr;
    QToolButton *btnBrowse = nullptr;
    QPushButton *btnGenerate = nullptr;
    QPushButton *btnClose = nullptr;

    // The file dialog; tests replace it. Answers an empty text when cancelled.
    std::function<QString(QWidget *Parent, const QString &Start)> BrowseFile;

    void Generate();
    TZaiksReport::TResult LastResult() const { return FLastResult; }

private:
    void DatesChanged();
    void UpdateState();

    TZaiksReport FReport;
    TZaiksReport::TResult FLastResult = TZaiksReport::TResult::NoData;
};

// Opens the dialog for Day, modally.
void ShowReportToZAIKS(QWidget *Parent, TDateTime Day);
