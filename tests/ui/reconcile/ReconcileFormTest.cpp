// The reconciliation window driven through its widgets: a log picked, its differences shown
// coloured by class, "Zastosuj" changing the day and "Cofnij uzgodnienie" giving the plan back.
#include "rules/RuleWindowTestEnv.h"
#include "tests/reconcile/ReconcileFakes.h"

#include "reconcile/uReconcileModel.h"
#include "ui/reconcile/uReconcileForm.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Each test starts with the same accepted plan in the history file and on the fake server, and
// with an aired log that differs from it. Planned and PlanBytes keep the starting state of both,
// so a test can tell whether the day was changed or fully restored.
class ReconcileForm : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        Planned = WriteAcceptedDay(Day, *Library);
        Server->Days[qint64(Day)] = Planned;
        // Read straight after the plan is written and before any reconciliation, as this is what
        // an undo has to give back byte for byte.
        PlanBytes = ReadFileBytes(History());
        // Against the plan, Lady Pank is added, Kult is skipped because the log lacks it, and
        // Perfect moves from 10:09 to 10:40. Łzy, aired at 10:00:05, and the advert block with 0
        // under music produce no difference.
        WriteFileBytes(LogPath(),
                       u"start;artist;title;length;music\n"
                       u"2026-03-02 10:00:05;Łzy;Agnieszka;3:25;1\n"
                       u"2026-03-02 10:03:30;;Blok reklamowy;1:35;0\n"
                       u"2026-03-02 10:05:00;Lady Pank;Mniej niż zero;4:00;1\n"
                       u"2026-03-02 10:40:00;Perfect;Autobiografia;5:00;1\n"_s.toUtf8());
    }
    QString History() const { return DayFileName(TDayFileKind::History, Day); }
    QString LogPath() const { return HomeFile(u"emisja.csv"_s); }
    // Each call gives a new object over the same server and library, so an undo cannot lean on
    // anything the applying reconciler kept in memory.
    std::shared_ptr<TReconciler> NewReconciler() const { return std::make_shared<TReconciler>(Server, Library); }

    const TDateTime Day = EncodeDate(QDate(2026, 3, 2));
    std::shared_ptr<TSmallLibrary> Library = std::make_shared<TSmallLibrary>();
    std::shared_ptr<TFakeServer> Server = std::make_shared<TFakeServer>();
    TDayPlays Planned;
    QByteArray PlanBytes;
};

// Joins the cells of each row with a bar, so that an absent time shows as two bars in a row.
QStringList RowTexts(const QAbstractItemModel &Model)
{
    QStringList Rows;
    for (int R = 0; R < Model.rowCount(); ++R) {
        QStringList Cells;
        for (int C = 0; C < Model.columnCount(); ++C)
            Cells << Model.index(R, C).data().toString();
        Rows << Cells.join(u'|');
    }
    return Rows;
}

} // namespace

TEST_F(ReconcileForm, PreviewsTheDifferencesAndAppliesThem)
{
    TReconcileForm Form(Day, nullptr, NewReconciler());
    QAbstractItemModelTester Tester(&Form.Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_FALSE(Form.btnApply->isEnabled());
    // Replaces the file dialog, which would otherwise wait for a user.
    Form.BrowseFile = [this](QWidget *, const QString &) { return LogPath(); };
    QTest::mouseClick(Form.btnBrowse, Qt::LeftButton);

    const QAbstractItemModel &Grid = *Form.grdDifferences->model();
    EXPECT_EQ(RowTexts(Grid),
              (QStringList{u"dodany||10:05:00|Lady Pank|Mniej niż zero"_s, u"pominięty|10:05:00||Kult|Arahja"_s,
                           u"przesunięty|10:09:00|10:40:00|Perfect|Autobiografia"_s}));
    EXPECT_EQ(Grid.headerData(0, Qt::Horizontal).toString(), u"Rodzaj"_s);
    // Each class has its own colour.
    QSet<QRgb> Colours;
    // A set drops duplicates, so three rows give a size of 3 only if no two share a colour.
    for (int R = 0; R < Grid.rowCount(); ++R)
        Colours << Grid.index(R, 0).data(Qt::BackgroundRole).value<QColor>().rgb();
    EXPECT_EQ(Colours.size(), 3);
    EXPECT_TRUE(Form.lblSummary->text().contains(u"pominięty: 1"_s)) << Form.lblSummary->text().toStdString();
    // Up to this point there is only a preview, so the file must still equal the plan.
    EXPECT_EQ(ReadFileBytes(History()), PlanBytes);
    ASSERT_TRUE(Form.btnApply->isEnabled());

    QTest::mouseClick(Form.btnApply, Qt::LeftButton);
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    EXPECT_TRUE(Messages->Errors.isEmpty()) << Messages->Errors.join(u'\n').toStdString();
    // Applying has to change both the history file and the server's day; the undo below is checked
    // against both as well.
    EXPECT_NE(ReadFileBytes(History()), PlanBytes);
    EXPECT_TRUE(TReconciler::IsReconciled(Day));
    EXPECT_NE(Server->Days[qint64(Day)], Planned);

    // Cofnij uzgodnienie: asked first; No keeps the aired day, Yes brings the plan back.
    Messages->Answer = false;
    EXPECT_FALSE(UndoReconciliation(nullptr, Day, NewReconciler()));
    EXPECT_TRUE(TReconciler::IsReconciled(Day));
    Messages->Answer = true;
    EXPECT_TRUE(UndoReconciliation(nullptr, Day, NewReconciler()));
    // One question for the refused undo and one for the confirmed one. The third call finds
    // nothing to undo, returns false and leaves an information message.
    EXPECT_EQ(Messages->Questions.size(), 2);
    EXPECT_EQ(ReadFileBytes(History()), PlanBytes);
    EXPECT_EQ(Server->Days[qint64(Day)], Planned);
    EXPECT_FALSE(UndoReconciliation(nullptr, Day, NewReconciler()));
    EXPECT_EQ(Messages->Infos.last(), u"Dzień 02.03.2026 nie był uzgodniony z emisją."_s);
}

TEST_F(ReconcileForm, ALogThatCannotServeIsShownAndChangesNothing)
{
    struct TCase
    {
        const char *Name;
        QByteArray Log;
        QString Error;
    };
    const TCase Cases[] = {
        {"no start column", "wykonawca;tytuł\nA;B\n", u"nie ma kolumny początku emisji"_s},
        {"another day only", "start;artist;title\n2026-03-05 10:00:00;Kult;Arahja\n",
         u"dziennik emisji nie ma jego utworów"_s},
    };
    // A new form is made for each log, so the empty grid and the disabled button cannot be left
    // over from the case before.
    for (const TCase &C : Cases) {
        WriteFileBytes(LogPath(), C.Log);
        TReconcileForm Form(Day, nullptr, NewReconciler());
        Form.edtLogFile->setText(LogPath());
        QTest::keyClick(Form.edtLogFile, Qt::Key_Return);
        ASSERT_FALSE(Messages->Errors.isEmpty()) << C.Name;
        // Errors pile up over the cases, so from the second one on the list is not empty anyway;
        // the text of the last entry is what ties the message to this log.
        EXPECT_TRUE(Messages->Errors.last().contains(C.Error)) << C.Name << Messages->Errors.last().toStdString();
        EXPECT_EQ(Form.grdDifferences->model()->rowCount(), 0) << C.Name;
        EXPECT_FALSE(Form.btnApply->isEnabled()) << C.Name;
    }
    // Checked after both cases: neither the file nor the server may have been touched by a log
    // that was refused.
    EXPECT_EQ(ReadFileBytes(History()), PlanBytes);
    EXPECT_EQ(Server->Replacements, 0);
}
