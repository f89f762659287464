// The songs window at station size: opening it to the first painted rows, filter and sort
// changes, the rows its grid reads while scrolling and the memory the open window adds.
#include "bench/uBenchSongsView.h"

#include "cli/uCliSession.h"
#include "db/uDBSongsModule.h"
#include "ui/db/uSongsViewForm.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Resident memory of this process in MiB, from the VmRSS line that Linux gives in kB: "VmRSS:
// 204800 kB" is cut to "204800" and divided by 1024, giving 200. An unreadable file or a missing
// line gives 0.
double RssMegabytes()
{
    QFile F(u"/proc/self/status"_s);
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &Line : F.readAll().split('\n'))
        if (Line.startsWith("VmRSS:"))
            return Line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Paints the whole window now, as the screen would show it.
void Paint(QWidget &Window)
{
    // Pending events go first, so layout and model changes already queued are applied before
    // grab() renders the window into a pixmap there and then.
    QApplication::processEvents();
    Window.grab();
}

// Seconds from the start of Change to the end of the repaint after it, so work put off until
// painting is counted as well.
double Timed(QWidget &Window, const std::function<void()> &Change)
{
    QElapsedTimer T;
    T.start();
    Change();
    Paint(Window);
    return double(T.nsecsElapsed()) / 1e9;
}

// Counts the rows whose cells the grid asks for.
class TRowCounter : public QIdentityProxyModel
{
public:
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        // A painted cell asks for several roles; the display role alone is enough to tell that its
        // row was read, and the set counts a row once however often it is repainted.
        if (Role == Qt::DisplayRole)
            Rows.insert(Index.row());
        return QIdentityProxyModel::data(Index, Role);
    }
    mutable QSet<int> Rows;
};

} // namespace

void BenchSongsView(QTextStream &Out, TCliOutput &Io)
{
    TCliSession Session(Io);
    const auto Report = [&Out](const QString &What, double Seconds, const QString &Limit) {
        Out << u"%1: %2 s (cel %3)\n"_s.arg(What, -48).arg(QString::number(Seconds, 'f', 3), Limit) << Qt::flush;
    };
    // Taken before the form exists, so the difference printed later covers its construction and
    // the first paint; the clock below starts only after construction.
    const double RssBefore = RssMegabytes();
    auto Form = std::make_unique<TSongsViewForm>();
    QElapsedTimer T;
    T.start();
    Form->resize(1280, 800);
    Form->show();
    Paint(*Form);
    Report(u"Utwory: otwarcie do narysowanych wierszy (%1)"_s.arg(Form->DataSet()->rowCount()),
           double(T.nsecsElapsed()) / 1e9, u"≤ 0,300 s"_s);
    Out << u"  pamięć dodana przez okno: %1 MiB (cel ≤ 30 MB)\n"_s.arg(RssMegabytes() - RssBefore, 0, 'f', 1);

    double Worst = 0;
    const auto Change = [&](const QString &What, const std::function<void()> &Do) {
        const double S = Timed(*Form, Do);
        Worst = std::max(Worst, S);
        Report(What, S, u"≤ 0,150 s"_s);
    };
    Change(u"Filtr Wykonawca \"an\""_s, [&] { Form->edtFilter->setText(u"an"_s); });
    Change(u"Filtr usunięty"_s, [&] { Form->edtFilter->clear(); });
    Change(u"Filtr Kategoria nagrania"_s, [&] {
        Form->ChooseFilterColumn(u"Kategoria nagrania"_s);
        Form->cmbFilterList->setCurrentIndex(1);
    });
    Change(u"Filtr Czas ≥ 3:00"_s, [&] {
        Form->ChooseFilterColumn(u"Czas"_s);
        Form->edtFilter->setText(u"3:00"_s);
    });
    Form->ChooseFilterColumn(u"Wykonawca"_s);
    Change(u"Sortowanie Tytuł"_s, [&] { Form->DataSet()->Sort(TSongField::Title, true); });
    Change(u"Sortowanie Album malejąco"_s, [&] { Form->DataSet()->Sort(TSongField::Album_Title, false); });
    Change(u"Sortowanie Czas"_s, [&] { Form->DataSet()->Sort(TSongField::Song_Time, true); });
    Change(u"Sortowanie Wykonawca"_s, [&] { Form->DataSet()->Sort(TSongField::Art_Name, true); });
    Report(u"Utwory: najwolniejsza zmiana filtra lub sortowania"_s, Worst, u"≤ 0,150 s"_s);

    // Scrolling through the grid asks only for the rows that come into view.
    TRowCounter Counter;
    Counter.setSourceModel(Form->DataSet());
    Form->grdSongs->setModel(&Counter);
    Paint(*Form);
    QScrollBar *Bar = Form->grdSongs->verticalScrollBar();
    for (int Step = 0; Step < 20; ++Step) {
        Bar->setValue(Bar->value() + Bar->pageStep());
        Paint(*Form);
    }
    // Two rows are added for those cut off at the top and bottom edge: 600 pixels with rows of 24
    // give 25 + 2 = 27. max() keeps the division valid when there is no row and the height is 0.
    const int PageRows = Form->grdSongs->viewport()->height() / std::max(1, Form->grdSongs->rowHeight(0)) + 2;
    Out << u"  przewinięcie o 20 stron: odczytane wiersze %1 (widoczne na stronie ok. %2, wszystkich %3)\n"_s
               .arg(Counter.Rows.size())
               .arg(PageRows)
               .arg(Form->DataSet()->rowCount())
        << Qt::flush;
    // The grid leaves the local counter, then the form is destroyed before the session it was
    // opened in is closed.
    Form->grdSongs->setModel(Form->DataSet());
    Form.reset();
    Session.Close();
}
