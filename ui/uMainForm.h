#pragma once

#include "startup/uModuleSequence.h"
#include "ui/startup/uAppDialogs.h"

#include <QDate>
#include <QMainWindow>

class QAction;
class QDateEdit;

// The program's only top-level window. It owns the module life cycle: the modules are brought
// up on its first activation and taken down when it is destroyed.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(TModuleSequence Modules, QWidget *Parent = nullptr);
    ~TMainForm() override;

    // Tests read the error texts through this instead of a modal box.
    void SetErrorDialog(TErrorDialog Dialog) { FErrorDialog = std::move(Dialog); }

    // Runs the start-up sequence on the first call only.
    void FormActivate();
    bool Initialized() const { return FInitialized; }

    void ShowDay(const QDate &Date, bool Force);
    QDate ShownDate() const { return FShownDate; }

    QAction *acnNextDay = nullptr;
    QAction *acnPrevDay = nullptr;
    QDateEdit *dtpDay = nullptr;

protected:
    bool event(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void FormCreate();
    void FormDestroy();
    void CreateTopPanel();
    void SetNavigationEnabled(bool Enabled);
    void NextDay();
    void PrevDay();

    TModuleSequence FModules;
    TErrorDialog FErrorDialog;
    bool FActivated = false;
    bool FInitialized = false;
    QDate FShownDate;
};

// The process-wide main window while it exists.
extern TMainForm *MainForm;
