/*
 * Shows play statistics for a set of songs and for their artists on two tabs of one dialog.
 * ShowASHistory finds or creates the dialog and hands it the lists; the first call also sets the
 * period, and later calls leave it where the user moved it. Each tab has its own model, so
 * TabChanged copies period and mode from the tab being left to the one being shown.
 */
#include "ui/generation/uASHistoryForm.h"

#include "core/uArUtils.h"
#include "ui/core/uWindowPlace.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The pointer turns null by itself once the dialog is deleted on close, so the next ShowASHistory
// makes a new one.
QPointer<TASHistoryForm> &Instance()
{
    static QPointer<TASHistoryForm> Form;
    return Form;
}

} // namespace

TASHistoryForm::TASHistoryForm(QWidget *Parent, std::shared_ptr<THistoryStats> Stats)
    : QDialog(Parent), FStats(Stats ? std::move(Stats) : std::make_shared<THistoryStats>())
{
    setObjectName(u"TASHistoryForm"_s);
    setWindowTitle(u"Statystyka"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(780, 600);
    auto *Layout = new QVBoxLayout(this);
    pgcTabs = new QTabWidget(this);
    pgcTabs->setObjectName(u"pgcTabs"_s);
    SongsView = new TStatistcForm(pgcTabs, FStats);
    ArtistsView = new TStatistcForm(pgcTabs, FStats);
    for (TStatistcForm *View : {SongsView, ArtistsView}) {
        // The view is a dialog itself; with these flags it lies inside the tab page, and its
        // done() then ignores Escape.
        View->setWindowFlags(Qt::Widget);
        View->HideBottomPanel();
    }
    SongsView->SetKind(TStatisticsModel::TKind::Songs);
    ArtistsView->SetKind(TStatisticsModel::TKind::Artists);
    pgcTabs->addTab(SongsView, u"Utwory"_s);
    pgcTabs->addTab(ArtistsView, u"Wykonawcy"_s);
    Layout->addWidget(pgcTabs, 1);
    auto *Row = new QHBoxLayout;
    Row->addStretch();
    auto *Close = new QPushButton(u"Zamknij"_s, this);
    Close->setObjectName(u"btnClose"_s);
    Row->addWidget(Close);
    Layout->addLayout(Row);
    connect(Close, &QPushButton::clicked, this, &QDialog::close);
    connect(pgcTabs, &QTabWidget::currentChanged, this, &TASHistoryForm::TabChanged);
    RestoreWindowPlace(this, u"ASHistoryForm"_s);
}

TASHistoryForm::~TASHistoryForm()
{
    // A form built directly, not through ShowASHistory, must not clear the pointer to another one.
    if (Instance() == this)
        Instance() = nullptr;
}

void TASHistoryForm::ShowFor(const QList<TStatEntry> &Songs, const QList<TStatEntry> &Artists, TDateTime Day)
{
    BeginWait();
    SongsView->ShowList(Songs, true);
    ArtistsView->ShowList(Artists, true);
    if (!FHasPeriod) {
        SongsView->SetPeriod(Day);
        ArtistsView->SetPeriod(Day);
        FHasPeriod = true;
        // Taken from the model and not from Day, because TabChanged compares it with Start().
        FPeriod = SongsView->Model().Start();
        FMode = SongsView->Model().Mode();
    }
    EndWait();
    show();
    raise();
}

// The tabs share one period: the one the user moved to on the tab left is carried over.
void TASHistoryForm::TabChanged(int Index)
{
    TStatistcForm *Left = FShownTab == 0 ? SongsView : ArtistsView;
    TStatistcForm *Shown = Index == 0 ? SongsView : ArtistsView;
    FShownTab = Index;
    if (Left == Shown || !FHasPeriod)
        return;
    const TDateTime Period = Left->Model().Start();
    const TStatisticsModel::TMode Mode = Left->Model().Mode();
    // Nothing was moved on the tab left, so the shown tab already has this period and mode.
    if (Period == FPeriod && Mode == FMode)
        return;
    FPeriod = Period;
    FMode = Mode;
    if (Shown->Model().Mode() != Mode)
        Shown->SetMode(Mode);
    Shown->SetPeriod(Period);
}

void TASHistoryForm::done(int Result)
{
    SaveWindowPlace(this, u"ASHistoryForm"_s);
    QDialog::done(Result);
}

TASHistoryForm *ASHistoryForm()
{
    return Instance();
}

void ShowASHistory(QWidget *Parent, const TStatLists &Lists, TDateTime Day)
{
    if (!Instance())
        Instance() = new TASHistoryForm(Parent);
    Instance()->ShowFor(Lists.Songs, Lists.Artists, Day);
}
