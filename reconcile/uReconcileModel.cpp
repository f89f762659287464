/*
 * Shows the differences between one day's plan and its as-run log as a flat, read-only table, and
 * passes loading, applying and undoing on to a TReconciler. LoadLog fills the comparison and its
 * rows; Apply works on that stored comparison, while CanUndo and Undo go by the files of the day
 * and need no loaded log. Methods that can fail turn EArError into a false result with the text in
 * FError, so a view needs no exception handling for them.
 */
#include "reconcile/uReconcileModel.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uTimeUnits.h"

#include <cmath>

using namespace Qt::StringLiterals;

TReconcileModel::TReconcileModel(TDateTime Day, std::shared_ptr<TReconciler> Reconciler, QObject *Parent)
    : QAbstractTableModel(Parent), FDay(std::floor(Day)),
      FReconciler(Reconciler ? std::move(Reconciler) : std::make_shared<TReconciler>())
{}

TReconcileModel::~TReconcileModel() = default;

// The rows and the comparison they come from go together, inside one model reset, so that views
// drop their old indexes.
void TReconcileModel::Clear()
{
    beginResetModel();
    FDayReconciliation.reset();
    FRows.clear();
    FSkipped.clear();
    endResetModel();
}

// Clears the old comparison first, so after a failure the table is empty and CanApply is false.
// The tolerance is turned into milliseconds: 5 minutes become 300000.
bool TReconcileModel::LoadLog(const QString &FileName, int ToleranceMinutes)
{
    Clear();
    FError.clear();
    try {
        // A run stopped part way is finished first, so the day compared is the one it left.
        FReconciler->CompleteStopped();
        const TAsRunLog Log = ReadAsRunLog(FileName);
        // The range is a single day, so the run holds one comparison, one refusal or one note; the
        // checks below rely on this.
        TReconcileRun Run = FReconciler->Prepare(Log, FDay, FDay, ToleranceMinutes * MsPerMinute);
        FSkipped = Log.Skipped;
        if (!Run.Refusals.isEmpty()) {
            FError = Run.Refusals.join(u'\n');
            return false;
        }
        if (Run.Days.isEmpty()) {
            FError = Run.Notes.value(0);
            return false;
        }
        beginResetModel();
        FDayReconciliation = std::move(Run.Days.first());
        FRows = DayDifferences(*FDayReconciliation);
        endResetModel();
        return true;
    } catch (const EArError &E) {
        FError = E.Message();
        return false;
    }
}

// Applied is tested as well because Apply leaves the current and new states in the comparison
// untouched, and Changed therefore stays true afterwards.
bool TReconcileModel::CanApply() const
{
    return FDayReconciliation && FDayReconciliation->Changed() && !FDayReconciliation->Applied;
}

bool TReconcileModel::Apply()
{
    FError.clear();
    if (!CanApply())
        return false;
    try {
        FReconciler->Apply(*FDayReconciliation);
        return true;
    } catch (const EArError &E) {
        // The comparison is kept after a failure, so Apply can be tried again without loading the
        // log anew.
        FError = E.Message();
        return false;
    }
}

// Reads the files at each call instead of remembering the answer, so it also holds before a log is
// loaded.
bool TReconcileModel::CanUndo() const
{
    return TReconciler::IsReconciled(FDay);
}

bool TReconcileModel::Undo()
{
    FError.clear();
    try {
        // An apply stopped before its digest was recorded does not count as reconciled yet;
        // finishing it first is what makes it possible to undo.
        FReconciler->CompleteStopped();
        FReconciler->Undo(FDay);
        // The loaded comparison was made against the history that has just been replaced, so it
        // must not be applied any more.
        Clear();
        return true;
    } catch (const EArError &E) {
        FError = E.Message();
        return false;
    }
}

// Without a comparison this gives the last error, which is empty when there was none. After a
// failed Apply the counts are still shown, not the error.
QString TReconcileModel::Summary() const
{
    if (!FDayReconciliation)
        return FError;
    const TDayReconciliation &D = *FDayReconciliation;
    QStringList Counts;
    for (const TMatchKind Kind :
         {TMatchKind::AsPlanned, TMatchKind::Moved, TMatchKind::Dropped, TMatchKind::Added, TMatchKind::AddedUnknown})
        Counts.append(u"%1: %2"_s.arg(MatchKindText(Kind)).arg(D.Count(Kind)));
    const QString State = !D.Changed() ? u"Dzień zgadza się z dziennikiem emisji."_s
        : D.Applied                    ? u"Dzień uzgodniony z emisją."_s
                                       : u"Zastosowanie zmieni historię dnia i jego odtworzenia."_s;
    return Counts.join(u", "_s) + u". "_s + State;
}

int TReconcileModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TReconcileModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TReconcileModel::data(const QModelIndex &Index, int Role) const
{
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TDifference &Row = FRows.at(Index.row());
    // The kind is given for every column, so a view can treat a whole row alike whichever cell it
    // asks about.
    if (Role == KindRole)
        return int(Row.Kind);
    if (Role != Qt::DisplayRole)
        return {};
    switch (TColumn(Index.column())) {
    case TColumn::Kind: return MatchKindText(Row.Kind);
    case TColumn::Planned: return Row.Planned;
    case TColumn::Aired: return Row.Aired;
    case TColumn::Artist: return Row.Artist;
    case TColumn::Title: return Row.Title;
    }
    return {};
}

QVariant TReconcileModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= ColumnCount)
        return {};
    // The titles are looked up by column number, so they must keep the order of TColumn and cover
    // every section below ColumnCount.
    static const QStringList Titles = {u"Rodzaj"_s, u"Plan"_s, u"Emisja"_s, u"Wykonawca"_s, u"Tytuł"_s};
    return Titles.at(Section);
}
