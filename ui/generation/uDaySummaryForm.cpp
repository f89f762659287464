/*
 * Shows how far a day's playlist meets the quantitative requirements and how often each item
 * occurs in it. Attach hooks the panel to a playlist model; a change there leads to Recompute,
 * which starts the tasks and a timer, and CollectResults then moves finished results into the
 * lines until nothing is pending. The requirement lines are built separately, from the global
 * requirements, and are rebuilt through a listener when those are reloaded.
 */
#include "ui/generation/uDaySummaryForm.h"

#include "core/uArUtils.h"
#include "rules/uRequirementsEditor.h"
#include "ui/rules/uRuleWindows.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int PlaceholderHeight = 20;

QLabel *Caption(const QString &Text, QWidget *Parent)
{
    auto *Label = new QLabel(Text, Parent);
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    return Label;
}

QLabel *Placeholder(const QString &Text, const QString &Name, QWidget *Parent)
{
    auto *Label = new QLabel(Text, Parent);
    Label->setObjectName(Name);
    Label->setFixedHeight(PlaceholderHeight);
    return Label;
}

} // namespace

// ---- TQRSummaryItemFrame ------------------------------------------------------------------

TQRSummaryItemFrame::TQRSummaryItemFrame(const TQRequirement &Requirement, QWidget *Parent)
    : QFrame(Parent), FId(Requirement.Id()), FRequired(Requirement.Percent())
{
    setObjectName(u"TQRSummaryItemFrame"_s);
    auto *Layout = new QGridLayout(this);
    Layout->setContentsMargins(4, 2, 4, 2);
    lblHours = new QLabel(TQuantitativeRequirements::HoursTextOf(Requirement), this);
    lblAchieved = new QLabel(this);
    QFont Big = lblAchieved->font();
    Big.setBold(true);
    Big.setPointSizeF(Big.pointSizeF() * 1.4);
    lblAchieved->setFont(Big);
    lblCaption = new QLabel(TQuantitativeRequirements::DescriptionOf(Requirement), this);
    lblRequired = new QLabel(QString::number(Requirement.Percent()) + u'%', this);
    imgStatus = new QLabel(this);
    Layout->addWidget(lblHours, 0, 0);
    Layout->addWidget(lblCaption, 1, 0);
    Layout->addWidget(lblAchieved, 0, 1, 2, 1, Qt::AlignRight);
    Layout->addWidget(lblRequired, 0, 2, Qt::AlignRight);
    Layout->addWidget(imgStatus, 1, 2, Qt::AlignRight);
    Layout->setColumnStretch(0, 1);
    // A new line starts with an unknown share: no percentage and no status icon.
    SetAchieved(-1);
}

bool TQRSummaryItemFrame::StatusShown() const
{
    // A negative share on either side means unknown, while 0 is a known share: 0 achieved of 0
    // required shows the icon, and shows it as met.
    return FAchieved >= 0 && FRequired >= 0;
}

// Against a required 50, a share of 45 gives "45%" with the error icon and 50 gives the OK icon,
// since reaching the requirement exactly is enough. With -1 the text is emptied and the icon
// hidden.
void TQRSummaryItemFrame::SetAchieved(int Percent)
{
    FAchieved = Percent;
    lblAchieved->setText(Percent >= 0 ? QString::number(Percent) + u'%' : QString());
    const bool Shown = StatusShown();
    imgStatus->setVisible(Shown);
    if (Shown) {
        const QStyle::StandardPixmap Kind = StatusOk() ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical;
        imgStatus->setPixmap(style()->standardIcon(Kind).pixmap(16, 16));
        imgStatus->setToolTip(StatusOk() ? u"OK"_s : u"Błąd"_s);
    }
}

// ---- TCountSummaryItemFrame ---------------------------------------------------------------

TCountSummaryItemFrame::TCountSummaryItemFrame(QWidget *Parent) : QFrame(Parent)
{
    setObjectName(u"TCountSummaryItemFrame"_s);
    auto *Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(4, 1, 4, 1);
    lblCount = new QLabel(this);
    lblCount->setMinimumWidth(32);
    lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont Bold = lblCount->font();
    Bold.setBold(true);
    lblCount->setFont(Bold);
    lblTitle = new QLabel(this);
    Layout->addWidget(lblCount);
    Layout->addWidget(lblTitle, 1);
}

void TCountSummaryItemFrame::SetLine(int Count, const QString &Title, const QColor &CountColor)
{
    lblCount->setText(QString::number(Count));
    lblTitle->setText(Title);
    QPalette Palette = lblCount->palette();
    Palette.setColor(QPalette::WindowText, CountColor);
    lblCount->setPalette(Palette);
}

// ---- TDaySummaryForm ----------------------------------------------------------------------

// Reloads of the requirements come from whichever thread reloads them; the panel rebuilds on
// its own thread.
class TDaySummaryForm::TListener : public IQRequirementsListener
{
public:
    explicit TListener(TDaySummaryForm *Form) : FForm(Form) {}
    void RequirementsReloaded(TQuantitativeRequirements &) override
    {
        // The lambda keeps a guarded copy because the call may be queued from another thread, and
        // the form may be gone by the time it runs. On the form's own thread the rebuild happens
        // at once.
        QPointer<TDaySummaryForm> Form = FForm;
        QMetaObject::invokeMethod(
            FForm,
            [Form] {
                if (Form)
                    Form->RebuildRequirements();
            },
            Qt::AutoConnection);
    }

private:
    TDaySummaryForm *FForm;
};

TDaySummaryForm::TDaySummaryForm(QWidget *Parent, std::unique_ptr<TDaySummaryTasks> Tasks)
    : QFrame(Parent), FTasks(Tasks ? std::move(Tasks) : std::make_unique<TDaySummaryTasks>())
{
    setObjectName(u"TDaySummaryForm"_s);
    setAutoFillBackground(true);
    QPalette White = palette();
    White.setColor(QPalette::Window, Qt::white);
    setPalette(White);
    setMinimumWidth(220);

    auto *Layout = new QVBoxLayout(this);
    auto *Head = new QHBoxLayout;
    Head->addWidget(Caption(u"Wymagania ilościowe"_s, this), 1);
    lblChange = new QLabel(u"<a href=\"#\">Zmień</a>"_s, this);
    lblChange->setObjectName(u"lblChange"_s);
    Head->addWidget(lblChange);
    Layout->addLayout(Head);
    FRequirementsBox = new QVBoxLayout;
    FRequirementsBox->setSpacing(0);
    Layout->addLayout(FRequirementsBox);
    lblNoRequirements = Placeholder(u"Brak"_s, u"lblNoRequirements"_s, this);
    Layout->addWidget(lblNoRequirements);
    Layout->addSpacing(8);
    Layout->addWidget(Caption(u"Podsumowanie"_s, this));
    FCountsBox = new QVBoxLayout;
    FCountsBox->setSpacing(0);
    Layout->addLayout(FCountsBox);
    lblEmptyList = Placeholder(u"Pusta lista"_s, u"lblEmptyList"_s, this);
    Layout->addWidget(lblEmptyList);
    Layout->addStretch();

    connect(lblChange, &QLabel::linkActivated, this, [this] { EditRequirements(this); });
    FTimer = new QTimer(this);
    FTimer->setInterval(50);
    connect(FTimer, &QTimer::timeout, this, &TDaySummaryForm::CollectResults);

    FListener = std::make_shared<TListener>(this);
    // The global may be null; the panel then has no requirement lines and shows the "Brak"
    // placeholder.
    if (QuantitativeRequirements)
        QuantitativeRequirements->AddListener(FListener);
    // Both calls switch the placeholder labels, so they have to come after the layout is built.
    RebuildRequirements();
    ShowCounts({});
}

// The listener holds a plain pointer to this form, so it is taken off the list before the form
// goes.
TDaySummaryForm::~TDaySummaryForm()
{
    if (QuantitativeRequirements)
        QuantitativeRequirements->RemoveListener(FListener);
}

// Replaces the lines with new ones from the current requirements. Achieved shares are not carried
// over: the new lines stay blank until CollectResults delivers the next statistics.
void TDaySummaryForm::RebuildRequirements()
{
    qDeleteAll(FRequirementLines);
    FRequirementLines.clear();
    const std::vector<TQRequirement> Requirements =
        QuantitativeRequirements ? QuantitativeRequirements->Snapshot() : std::vector<TQRequirement>();
    for (const TQRequirement &Requirement : Requirements) {
        auto *Line = new TQRSummaryItemFrame(Requirement, this);
        FRequirementsBox->addWidget(Line);
        FRequirementLines.append(Line);
    }
    lblNoRequirements->setVisible(FRequirementLines.isEmpty());
}

// Matches by requirement id, so a result for a requirement that a rebuild has removed finds no
// line and is dropped.
void TDaySummaryForm::ShowRequirementStat(const TQRequirementStat &Stat)
{
    for (TQRSummaryItemFrame *Line : std::as_const(FRequirementLines))
        if (Line->RequirementId() == Stat.Id())
            Line->SetAchieved(Stat.AchievedPercent());
}

void TDaySummaryForm::ClearAchieved()
{
    for (TQRSummaryItemFrame *Line : std::as_const(FRequirementLines))
        Line->SetAchieved(-1);
}

// Existing line frames are reused in place: surplus ones are deleted from the end, lacking ones
// are appended, and the rest just get new text and colour. An empty list removes them all and
// shows the placeholder.
void TDaySummaryForm::ShowCounts(const QStringList &Lines)
{
    while (FCountLines.size() > Lines.size())
        delete FCountLines.takeLast();
    lblEmptyList->setVisible(Lines.isEmpty());
    const int N = int(Lines.size());
    for (int I = 0; I < N; ++I) {
        if (I >= FCountLines.size()) {
            auto *Line = new TCountSummaryItemFrame(this);
            FCountsBox->addWidget(Line);
            FCountLines.append(Line);
        }
        const QString &Text = Lines.at(I);
        // The last "=" is the separator because a name may contain one itself: "A=B=3" gives the
        // title "A=B" and the count 3. Without any "=" the index is -1, so the whole text becomes
        // the title and the count is 0 unless the text is a number.
        const qsizetype Eq = Text.lastIndexOf(u'=');
        // Later, smaller counts fade towards red so the most frequent items stand out.
        const QColor Color(int(std::lround(128.0 * I / N)), 0, 0);
        FCountLines[I]->SetLine(Text.mid(Eq + 1).toInt(), Text.left(Eq), Color);
    }
}

// Moves the panel from its present model to Model. The earlier model must still exist at this
// call, because its hook is removed through a plain pointer. With nullptr the lines keep what they
// last showed.
void TDaySummaryForm::Attach(TResultModel *Model)
{
    if (FModel)
        FModel->SetSummaryHook({});
    FModel = Model;
    if (!FModel)
        return;
    // Either the panel or the playlist may go first; a hook that outlives the panel does
    // nothing, and the panel never reaches back into the playlist when it is destroyed.
    QPointer<TDaySummaryForm> Self = this;
    FModel->SetSummaryHook([Self, Model](TResultModel::TSummaryAction Action) {
        if (!Self)
            return;
        // On a plain recompute the old percentages stay visible until the new ones replace them,
        // which avoids a flicker; other actions blank them at once.
        if (Action != TResultModel::TSummaryAction::Recompute)
            Self->ClearAchieved();
        // An emptied list is counted too: the counts of the list it replaced must not stay, nor
        // may a task still running for it report later.
        if (Action == TResultModel::TSummaryAction::Clear)
            Self->ShowCounts({});
        Self->Recompute(Model->DisplayedRows());
    });
    // The rows already in the model are counted now, without waiting for its first change.
    Recompute(FModel->DisplayedRows());
}

void TDaySummaryForm::Recompute(const QList<const TResultSongData *> &Rows)
{
    FTasks->Start(Rows);
    // Starting a running timer begins its 50 ms anew, so changes in quick succession put off the
    // collecting.
    FTimer->start();
}

// The two kinds of result are taken independently and may arrive on different ticks. Where a take
// returns false, the lines keep what they show.
void TDaySummaryForm::CollectResults()
{
    std::vector<TQRequirementStat> Stats;
    if (FTasks->TakeRequirements(Stats))
        for (const TQRequirementStat &Stat : Stats)
            ShowRequirementStat(Stat);
    QStringList Counts;
    if (FTasks->TakeCounts(Counts))
        ShowCounts(Counts);
    // Polling ends here once no work is left; Recompute starts the timer again.
    if (!FTasks->Pending())
        FTimer->stop();
}
