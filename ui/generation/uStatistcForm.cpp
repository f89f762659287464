/*
 * Draws plays as points on a chart, days across and hours of the day upwards, with a list of the
 * entries and their play counts below. The model holds the entries and the period; ShowList
 * replaces the entries and rebuilds series and list, while SetMode, SetPeriod and the arrow
 * buttons go through ShowPeriod, which relabels the axis and refreshes the points. Series, list
 * lines and model items are tied together by the same index. FFilling marks changes made by the
 * code itself, so that signal handlers can tell them from the user's.
 */
#include "ui/generation/uStatistcForm.h"

#include "core/uArUtils.h"
#include "ui/core/uWindowPlace.h"
#include "ui/db/uLibraryStatistics.h"
#include "ui/uWindowRegistry.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QValueAxis>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ColorColumn = 0;
constexpr int NameColumn = 1;
constexpr int CountColumn = 2;
// Holds the entry's index in FModel.Items(), which leads from a list line back to its item and
// series.
constexpr int IndexRole = Qt::UserRole;

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. Bits above the third
// byte are ignored.
QColor FromBgr(quint32 Bgr)
{
    return QColor(int(Bgr & 0xFF), int((Bgr >> 8) & 0xFF), int((Bgr >> 16) & 0xFF));
}

// The colour column is a block of the entry's colour inset in its cell.
class TColorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::paint(Painter, Option, QModelIndex());
        const QColor Color = Index.data(Qt::DecorationRole).value<QColor>();
        // The inset takes 5 pixels from the width and 4 from the height, so a cell of 40 by 20
        // gets a block of 35 by 16.
        if (Color.isValid())
            Painter->fillRect(Option.rect.adjusted(2, 2, -3, -2), Color);
    }
};

} // namespace

TStatistcForm::TStatistcForm(QWidget *Parent, std::shared_ptr<THistoryStats> Stats)
    : QDialog(Parent), FModel(std::move(Stats))
{
    setObjectName(u"TStatistcForm"_s);
    setWindowTitle(u"Statystyka"_s);
    resize(760, 560);
    auto *Layout = new QVBoxLayout(this);
    auto *Top = new QWidget(this);
    BuildTop(Top);
    Layout->addWidget(Top);

    FChart = new QChart;
    FChart->legend()->hide();
    FAxisX = new QCategoryAxis;
    FAxisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    FAxisY = new QValueAxis;
    FAxisY->setRange(0, 24);
    // Nine ticks over 0 to 24 make eight steps of three hours: 0:00, 3:00 and so on up to 24:00.
    FAxisY->setTickCount(9);
    FAxisY->setLabelFormat(u"%d:00"_s);
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);
    chvChart = new QChartView(FChart, this);
    chvChart->setObjectName(u"chvChart"_s);
    chvChart->setRenderHint(QPainter::Antialiasing);

    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->addWidget(chvChart);
    lvItems = new QTreeWidget(FSplitter);
    lvItems->setObjectName(u"lvItems"_s);
    lvItems->setColumnCount(3);
    lvItems->setHeaderLabels({QString(), u"Utwór"_s, u"Ilość"_s});
    lvItems->header()->resizeSection(ColorColumn, 40);
    lvItems->header()->resizeSection(NameColumn, 420);
    lvItems->setItemDelegateForColumn(ColorColumn, new TColorDelegate(lvItems));
    FSplitter->addWidget(lvItems);
    FSplitter->setStretchFactor(0, 3);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({380, 140});
    Layout->addWidget(FSplitter, 1);

    FBottom = new QWidget(this);
    auto *Bottom = new QHBoxLayout(FBottom);
    Bottom->setContentsMargins(0, 0, 0, 0);
    Bottom->addStretch();
    btnClose = new QPushButton(u"Zamknij"_s, FBottom);
    btnClose->setObjectName(u"btnClose"_s);
    Bottom->addWidget(btnClose);
    Layout->addWidget(FBottom);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // This signal also comes when the code fills the list, which is why the filling methods set
    // FFilling.
    connect(lvItems, &QTreeWidget::itemChanged, this, &TStatistcForm::ItemChanged);
}

TStatistcForm::~TStatistcForm() = default;

void TStatistcForm::BuildTop(QWidget *Top)
{
    auto *Row = new QHBoxLayout(Top);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->addWidget(new QLabel(u"Przedział czasu:"_s, Top));
    cmbMode = new QComboBox(Top);
    cmbMode->setObjectName(u"cmbMode"_s);
    cmbMode->addItems({u"Tygodnie"_s, u"Miesiące"_s});
    // Set before the signal is connected below, so SetMode does not run while the form is still
    // being built.
    cmbMode->setCurrentIndex(1);
    Row->addWidget(cmbMode);
    lblPeriodKind = new QLabel(u"Miesiąc:"_s, Top);
    Row->addWidget(lblPeriodKind);
    edtPeriod = new QLineEdit(Top);
    edtPeriod->setObjectName(u"edtPeriod"_s);
    edtPeriod->setReadOnly(true);
    Row->addWidget(edtPeriod, 1);
    btnBack = new QToolButton(Top);
    btnBack->setObjectName(u"btnBack"_s);
    btnBack->setArrowType(Qt::LeftArrow);
    btnBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    btnForward = new QToolButton(Top);
    btnForward->setObjectName(u"btnForward"_s);
    btnForward->setArrowType(Qt::RightArrow);
    btnForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    Row->addWidget(btnBack);
    Row->addWidget(btnForward);
    dtpDate = new QDateEdit(Top);
    dtpDate->setObjectName(u"dtpDate"_s);
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(u"dd.MM.yyyy"_s);
    Row->addWidget(dtpDate);
    btnPrint = new QToolButton(Top);
    btnPrint->setObjectName(u"btnPrint"_s);
    btnPrint->setText(u"Drukuj"_s);
    btnPrint->setShortcut(QKeySequence::Print);
    Row->addWidget(btnPrint);

    connect(cmbMode, &QComboBox::currentIndexChanged, this, [this](int Index) {
        SetMode(Index == 0 ? TStatisticsModel::TMode::Weeks : TStatisticsModel::TMode::Months);
    });
    connect(btnBack, &QToolButton::clicked, this, [this] {
        FModel.Move(-1);
        ShowPeriod();
    });
    connect(btnForward, &QToolButton::clicked, this, [this] {
        FModel.Move(1);
        ShowPeriod();
    });
    connect(dtpDate, &QDateEdit::dateChanged, this, [this](const QDate &Date) {
        // Writing the date in ShowPeriod must not set the period again. After a pick by the user,
        // ShowPeriod puts the start of the chosen period into the field in place of the picked
        // day.
        if (!FFilling && EncodeDate(Date) != FModel.Start())
            SetPeriod(EncodeDate(Date));
    });
    connect(btnPrint, &QToolButton::clicked, this, &TStatistcForm::Print);
}

// Changes the model and the column heading but refreshes neither chart nor list, so the callers
// set the kind before they show entries.
void TStatistcForm::SetKind(TStatisticsModel::TKind Kind)
{
    FModel.SetKind(Kind);
    lvItems->headerItem()->setText(NameColumn,
                                   Kind == TStatisticsModel::TKind::Artists ? u"Wykonawca\\Alias"_s : u"Utwór"_s);
}

void TStatistcForm::SetMode(TStatisticsModel::TMode Mode)
{
    const bool Weeks = Mode == TStatisticsModel::TMode::Weeks;
    lblPeriodKind->setText(Weeks ? u"Tydzień:"_s : u"Miesiąc:"_s);
    FFilling = true;
    // A changed index calls SetMode once more through the combo box handler; that inner call sets
    // the same index, which emits nothing, and so the recursion ends.
    cmbMode->setCurrentIndex(Weeks ? 0 : 1);
    FFilling = false;
    FModel.SetMode(Mode);
    // Before the first SetPeriod there is nothing to draw, so the mode is just stored.
    if (FModel.HasPeriod())
        ShowPeriod();
}

void TStatistcForm::SetPeriod(TDateTime Date)
{
    FModel.SetPeriod(Date);
    ShowPeriod();
}

// Brings the period text, date field, axis labels and points in line with the model; call it after
// any change of its period.
void TStatistcForm::ShowPeriod()
{
    edtPeriod->setText(FModel.PeriodText());
    FFilling = true;
    dtpDate->setDate(DecodeDate(FModel.Start()));
    FFilling = false;
    const QStringList Labels = FModel.AxisLabels();
    // The old labels have to go first: the axis rejects a label it already has, and one whose
    // value is not above the last.
    for (const QString &Label : FAxisX->categoriesLabels())
        FAxisX->remove(Label);
    for (int I = 0; I < Labels.size(); ++I)
        FAxisX->append(Labels[I], I);
    // Half a step of margin keeps the first and last day off the chart's edge: 7 labels give a
    // range from -0.5 to 6.5.
    FAxisX->setRange(-0.5, Labels.size() - 0.5);
    UpdateLabelAngle();
    RefreshPoints();
}

// Day labels too narrow side by side would all be cut to "…"; standing upright each needs only
// its line height.
void TStatistcForm::UpdateLabelAngle()
{
    // At least 1, because the axis has no labels before the first period is shown and the next
    // line divides by this.
    const int Labels = std::max(1, int(FAxisX->categoriesLabels().size()));
    // Counts about 80% of the chart's width as plot area. At 760 pixels that is 608, which leaves
    // 19 for each of 31 labels but 86 for each of 7.
    const int Room = chvChart->width() * 8 / 10 / Labels;
    const int Needed = QFontMetrics(FAxisX->labelsFont()).horizontalAdvance(u"00.00"_s);
    FAxisX->setLabelsAngle(Room < Needed ? -90 : 0);
}

void TStatistcForm::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    // The room for a label depends on the chart's width, so the angle is chosen anew.
    UpdateLabelAngle();
}

void TStatistcForm::ShowList(const QList<TStatEntry> &Entries, bool Reset)
{
    // When the model returns false, the chart and the list are left as they are.
    if (!FModel.ShowList(Entries, Reset))
        return;
    RebuildSeries();
    RebuildList();
}

void TStatistcForm::RebuildSeries()
{
    for (QScatterSeries *Series : std::as_const(FSeries)) {
        // removeSeries hands the ownership back from the chart, so the delete below is right for
        // attached and detached series alike.
        if (FChart->series().contains(Series))
            FChart->removeSeries(Series);
        delete Series;
    }
    FSeries.clear();
    for (const TStatItem &Item : FModel.Items()) {
        auto *Series = new QScatterSeries;
        Series->setName(Item.Name);
        Series->setColor(FromBgr(Item.Color));
        Series->setMarkerSize(9);
        FSeries.append(Series);
    }
    RefreshPoints();
}

// Attaches or detaches each series according to its item's Shown flag, then loads the item's
// current points. Series objects are kept, so a change of period or of a check mark needs no
// rebuild.
void TStatistcForm::RefreshPoints()
{
    for (int I = 0; I < FSeries.size(); ++I) {
        const TStatItem &Item = FModel.Items().at(I);
        QScatterSeries *Series = FSeries[I];
        const bool Attached = FChart->series().contains(Series);
        if (Item.Shown && !Attached) {
            FChart->addSeries(Series);
            // Axes can be attached once the series is in the chart, and removing it drops them
            // again, so this is repeated each time a series returns.
            Series->attachAxis(FAxisX);
            Series->attachAxis(FAxisY);
        } else if (!Item.Shown && Attached) {
            FChart->removeSeries(Series);
        }
        Series->replace(Item.Points);
    }
    // Play counts are read again here, so the list follows the period just as the points do.
    RepaintList();
}

void TStatistcForm::RebuildList()
{
    // Setting texts and check states emits itemChanged, which would otherwise write back into the
    // model through ItemChanged.
    FFilling = true;
    lvItems->clear();
    QTreeWidgetItem *Parent = nullptr;
    const bool Checkable = FModel.Checkable();
    for (int I = 0; I < FModel.Items().size(); ++I) {
        const TStatItem &Entry = FModel.Items().at(I);
        QTreeWidgetItem *Line = nullptr;
        // An alias goes under the last line that was not one: A, alias a1, alias a2, B gives A
        // with two children and then B. An alias with no line before it becomes a top line itself,
        // and aliases after it go below it.
        if (Entry.Alias && Parent)
            Line = new QTreeWidgetItem(Parent);
        else
            Line = Parent = new QTreeWidgetItem(lvItems);
        Line->setData(0, IndexRole, I);
        Line->setData(ColorColumn, Qt::DecorationRole, FromBgr(Entry.Color));
        Line->setText(NameColumn, Entry.Name);
        if (Entry.Alias) {
            QFont Italic = Line->font(NameColumn);
            Italic.setItalic(true);
            Line->setFont(NameColumn, Italic);
            Line->setForeground(NameColumn, Qt::gray);
        }
        // Without a check state the line has no check box at all, so an uncheckable list leaves it
        // unset.
        if (Checkable)
            Line->setCheckState(NameColumn, Entry.Shown ? Qt::Checked : Qt::Unchecked);
    }
    lvItems->expandAll();
    FFilling = false;
    RepaintList();
}

// Rewrites just the count column, so the lines keep their check marks and their expanded state.
void TStatistcForm::RepaintList()
{
    FFilling = true;
    QTreeWidgetItemIterator It(lvItems);
    for (; *It; ++It) {
        const int Index = (*It)->data(0, IndexRole).toInt();
        (*It)->setText(CountColumn, QString::number(FModel.Items().at(Index).PlayCount));
    }
    FFilling = false;
}

void TStatistcForm::ItemChanged(QTreeWidgetItem *Item, int Column)
{
    // The check box sits in the name column; changes elsewhere, or made while the list is being
    // filled, are not the user's choice.
    if (FFilling || Column != NameColumn || !FModel.Checkable())
        return;
    FModel.SetShown(Item->data(0, IndexRole).toInt(), Item->checkState(NameColumn) == Qt::Checked);
    RefreshPoints();
}

// Returns nullptr for an index out of range, and SeriesAttached then reports false.
QScatterSeries *TStatistcForm::SeriesOf(int Index) const
{
    return Index >= 0 && Index < FSeries.size() ? FSeries[Index] : nullptr;
}

bool TStatistcForm::SeriesAttached(int Index) const
{
    QScatterSeries *Series = SeriesOf(Index);
    return Series && FChart->series().contains(Series);
}

void TStatistcForm::EmbedChartOnly(TStatisticsModel::TKind Kind)
{
    SetKind(Kind);
    lvItems->hide();
    FBottom->hide();
    btnPrint->hide();
    // Handle 1 is the one between chart and list; with the list hidden there is nothing to drag.
    FSplitter->handle(1)->hide();
    // Makes the dialog an ordinary child widget. This also turns isWindow() false, on which done()
    // relies.
    setWindowFlags(Qt::Widget);
    SetMode(TStatisticsModel::TMode::Months);
    SetPeriod(EncodeDate(QDate::currentDate()));
}

int TStatistcForm::ShowModalFor(TStatisticsModel::TKind Kind, const QList<TStatEntry> &Entries, TDateTime Date)
{
    RestoreWindowPlace(this, u"StatistcForm"_s);
    SetKind(Kind);
    ShowList(Entries, true);
    SetMode(TStatisticsModel::TMode::Months);
    // A Date of 0 stands for today.
    SetPeriod(Date == 0 ? EncodeDate(QDate::currentDate()) : Date);
    return exec();
}

void TStatistcForm::done(int Result)
{
    // Embedded in another window, Escape must not hide the view.
    if (!isWindow())
        return;
    SaveWindowPlace(this, u"StatistcForm"_s);
    QDialog::done(Result);
}

void TStatistcForm::Print()
{
    QPrinter Printer(QPrinter::HighResolution);
    // Set before the dialog opens, so landscape is a preset that the user can still change there.
    Printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog Dialog(&Printer, this);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    // The painter starts the print job, so it is created after the dialog is accepted and uses the
    // settings chosen in it.
    QPainter Painter(&Printer);
    chvChart->render(&Painter);
}

// For a host with its own close button, such as TASHistoryForm.
void TStatistcForm::HideBottomPanel()
{
    FBottom->hide();
}

namespace {

// The chart alone inside a library window; the window owns the widget.
class TLibraryChart : public ILibraryChart
{
public:
    // The parent may delete the form before this object goes, so the form is held by a guarded
    // pointer that ShowEntries tests.
    TLibraryChart(QWidget *Parent, TLibraryStatKind Kind) : FForm(new TStatistcForm(Parent))
    {
        FForm->setObjectName(u"TLibraryChart"_s);
        FForm->EmbedChartOnly(KindOf(Kind));
    }
    QWidget *Widget() override { return FForm; }
    void ShowEntries(const QList<TStatEntry> &Entries) override
    {
        if (FForm)
            FForm->ShowList(Entries, true);
    }

    static TStatisticsModel::TKind KindOf(TLibraryStatKind Kind)
    {
        // Any kind other than Songs is treated as Artists.
        return Kind == TLibraryStatKind::Songs ? TStatisticsModel::TKind::Songs : TStatisticsModel::TKind::Artists;
    }

private:
    QPointer<TStatistcForm> FForm;
};

} // namespace

// Hands the library windows two functions: one makes a chart to embed, the other opens the full
// statistics window.
void RegisterStatisticsWindows()
{
    SetLibraryStatistics(
        [](QWidget *Parent, TLibraryStatKind Kind) -> std::unique_ptr<ILibraryChart> {
            return std::make_unique<TLibraryChart>(Parent, Kind);
        },
        [](QWidget *Parent, TLibraryStatKind Kind, const QList<TStatEntry> &Entries) {
            TStatistcForm Form(Parent);
            Form.setWindowTitle(Kind == TLibraryStatKind::Songs ? u"Statystyka utworu"_s : u"Statystyka wykonawcy"_s);
            // Blocks until the window is closed, so the form can live on the stack; the 0 makes it
            // open on the current month.
            Form.ShowModalFor(TLibraryChart::KindOf(Kind), Entries, 0);
        });
}
