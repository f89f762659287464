/*
 * Presents a set of songs to Qt views as a table and does the filtering and sorting itself. FAll
 * holds the songs that Fill accepted, in sort order, and FRows the ones now shown: a sort reorders
 * FAll, then ApplyFilter rebuilds FRows from it in the same order. The free functions turn a song
 * and a field into a raw value, a display text, an export text or a filter verdict, guided by one
 * field table. Text sorts compare numeric ranks kept per field in FTextRanks, which a worker
 * thread may prepare after Fill. Songs are held as plain pointers, so they must outlive their stay
 * here, and song fields are read under the library lock once FollowLibrary has supplied one.
 */
#include "db/uSongsDataSet.h"

#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArTimeRanges.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <future>
#include <numeric>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// One row of the field table. The type decides which of TextOf, IntOf and DateOf reads the field,
// and how it is filtered, sorted and aligned.
struct TFieldInfo
{
    TSongField Field;
    const char16_t *Name;
    TSongFieldType Type;
    const char16_t *Caption; // nullptr: the grid has no such column
};

constexpr TSongFieldType ftText = TSongFieldType::Text;
constexpr TSongFieldType ftInt = TSongFieldType::Integer;
constexpr TSongFieldType ftDate = TSongFieldType::DateTime;

const std::array<TFieldInfo, 29> &FieldTable()
{
    // The rows must stand in the order of the TSongField values, because Info uses the value as an
    // index. A field added in the middle of one and not of the other would give every later field
    // the wrong name, type and caption.
    static const std::array<TFieldInfo, 29> Table{{
        {TSongField::Id, u"Id", ftInt, nullptr},
        {TSongField::Song_Id, u"Song_Id", ftInt, nullptr},
        {TSongField::Art_Id, u"Art_Id", ftInt, nullptr},
        {TSongField::Art_Name, u"Art_Name", ftText, u"Wykonawca"},
        {TSongField::Album_Id, u"Album_Id", ftInt, nullptr},
        {TSongField::Album_Title, u"Album_Title", ftText, u"Album"},
        {TSongField::Label1_Id, u"Label1_Id", ftInt, nullptr},
        {TSongField::Label2_Id, u"Label2_Id", ftInt, nullptr},
        {TSongField::LabValue1, u"LabValue1", ftText, u"Etykieta 1"},
        {TSongField::LabValue2, u"LabValue2", ftText, u"Etykieta 2"},
        {TSongField::Song_Info, u"Song_Info", ftText, u"Opis"},
        {TSongField::Song_Time, u"Song_Time", ftInt, u"Czas"},
        {TSongField::Title, u"Title", ftText, u"Tytuł"},
        {TSongField::SYear, u"SYear", ftInt, nullptr},
        {TSongField::Category, u"Category", ftText, u"Kategoria nagrania"},
        {TSongField::Time_Rest, u"Time_Rest", ftInt, u"Blokady czasowe"},
        {TSongField::Time_Rest2, u"Time_Rest2", ftInt, nullptr},
        {TSongField::Time_Rest3, u"Time_Rest3", ftInt, nullptr},
        {TSongField::Freq_Rest, u"Freq_Rest", ftInt, u"Blokada częstotliwościowa"},
        {TSongField::LastPlayDate, u"LastPlayDate", ftDate, u"Ostatnio wybrany"},
        {TSongField::PlayCount, u"PlayCount", ftInt, u"Ilość w ostatnich 12 miesiącach"},
        {TSongField::CreateDate, u"CreateDate", ftDate, u"Data dodania"},
        {TSongField::STypeStr, u"STypeStr", ftText, u"Typ"},
        {TSongField::TempoStr, u"TempoStr", ftText, u"Tempo"},
        {TSongField::TempoInStr, u"TempoInStr", ftText, nullptr},
        {TSongField::TempoOutStr, u"TempoOutStr", ftText, nullptr},
        {TSongField::LanguageStr, u"LanguageStr", ftText, u"Język"},
        {TSongField::AtmosphereStr, u"AtmosphereStr", ftText, u"Nastrój"},
        {TSongField::VocalStr, u"VocalStr", ftText, u"Wokal"},
    }};
    return Table;
}

const TFieldInfo &Info(TSongField Field)
{
    // The bounds-checked at() throws for a value beyond the table instead of reading past it.
    return FieldTable().at(size_t(Field));
}

// The text as the song stores or derives it, before any lookup of names: Category gives the stored
// code here, and CategoryName turns it into a name for display. A field of another type gives an
// empty text.
QString TextOf(const TDBSong &Song, TSongField Field)
{
    switch (Field) {
    case TSongField::Art_Name: return Song.Art_Name;
    case TSongField::Album_Title: return Song.Album_Title;
    case TSongField::LabValue1: return Song.LabValue1;
    case TSongField::LabValue2: return Song.LabValue2;
    case TSongField::Song_Info: return Song.Song_Info;
    case TSongField::Title: return Song.Title;
    case TSongField::Category: return Song.Category;
    case TSongField::STypeStr: return Song.STypeStr();
    case TSongField::TempoStr: return Song.TempoStr();
    case TSongField::TempoInStr: return Song.TempoInStr();
    case TSongField::TempoOutStr: return Song.TempoOutStr();
    case TSongField::LanguageStr: return Song.LanguageStr();
    case TSongField::AtmosphereStr: return Song.AtmosphereStr();
    case TSongField::VocalStr: return Song.VocalStr();
    default: return {};
    }
}

// Id and Song_Id are two names for the same number. A field that is not an integer gives -1, the
// value that the restriction lookups treat as "none".
int IntOf(const TDBSong &Song, TSongField Field)
{
    switch (Field) {
    case TSongField::Id:
    case TSongField::Song_Id: return Song.Id;
    case TSongField::Art_Id: return Song.Art_Id;
    case TSongField::Album_Id: return Song.Album_Id;
    case TSongField::Label1_Id: return Song.Label1_Id;
    case TSongField::Label2_Id: return Song.Label2_Id;
    case TSongField::Song_Time: return Song.Song_Time;
    case TSongField::SYear: return Song.SYear;
    case TSongField::Time_Rest: return Song.Time_Rest;
    case TSongField::Time_Rest2: return Song.Time_Rest2;
    case TSongField::Time_Rest3: return Song.Time_Rest3;
    case TSongField::Freq_Rest: return Song.Freq_Rest;
    case TSongField::PlayCount: return Song.PlayCount;
    default: return -1;
    }
}

// Any field other than LastPlayDate gives the creation date, so callers check for a date field
// first.
TDateTime DateOf(const TDBSong &Song, TSongField Field)
{
    return Field == TSongField::LastPlayDate ? Song.LastPlayDate : Song.CreateDate();
}

QString DateText(TDateTime Value)
{
    // Zero stands for "no date" and shows as an empty cell rather than as the date that zero would
    // decode to.
    if (Value == 0)
        return {};
    return DecodeDateTime(Value).toString(u"yyyy-MM-dd hh:mm"_s);
}

QString CategoryName(const QString &Category)
{
    bool Ok = false;
    int Id = Category.toInt(&Ok);
    // A category that is not a whole number is shown under the name of category 1: "7" looks up 7,
    // while "abc" looks up 1. Without loaded options the name is empty.
    if (!Ok)
        Id = 1;
    return ArOptions ? ArOptions->Categories().NameOf(Id) : QString();
}

QString TimeRangeName(int Id)
{
    const TArTimeRange *Range = ArTimeRanges && Id != -1 ? ArTimeRanges->FindById(Id) : nullptr;
    return Range ? Range->Name : QString();
}

QString TimeRestText(const TDBSong &Song)
{
    // Unset and unknown restrictions give an empty name and are left out, so no stray separators
    // appear: ids 3, -1 and 5, with 3 named A and 5 named B, give "A ,B".
    QStringList Names;
    for (int Id : {Song.Time_Rest, Song.Time_Rest2, Song.Time_Rest3}) {
        const QString Name = TimeRangeName(Id);
        if (!Name.isEmpty())
            Names << Name;
    }
    return Names.join(u" ,"_s);
}

QString FreqGroupName(int Id)
{
    const TArFreqGroup *Group = ArFreqGroups && Id != -1 ? ArFreqGroups->FindById(Id) : nullptr;
    return Group ? Group->Name : QString();
}

// Folds A to Z only, by adding 32 ('A' 65 becomes 'a' 97). Other letters, such as 'Ł', stay as
// they are, so a filter has to give them in the case the song has.
inline char16_t FoldAscii(char16_t C)
{
    return C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C;
}

// Substring search that folds Value as it goes and so needs no lowered copy for each song. Lower
// must already have been through AsciiLower: a capital A to Z left in it could match nothing.
bool ContainsFolded(QStringView Value, QStringView Lower)
{
    const qsizetype N = Lower.size();
    if (N == 0)
        return true;
    const char16_t First = Lower[0].unicode();
    // The sizes are signed, so a Value shorter than Lower simply gives no round. For "ABBA" and
    // "ba", place 1 matches 'b' but fails on the next letter, and place 2 matches both.
    for (qsizetype I = 0; I + N <= Value.size(); ++I) {
        if (FoldAscii(Value[I].unicode()) != First)
            continue;
        qsizetype J = 1;
        while (J < N && FoldAscii(Value[I + J].unicode()) == Lower[J].unicode())
            ++J;
        if (J == N)
            return true;
    }
    return false;
}

// The collation keys are most of a ranking's time: with many texts, the second half is keyed on
// another thread, with a collator of its own (one collator must not serve two threads).
std::vector<QCollatorSortKey> SortKeysOf(const QStringList &Texts, const QLocale &Locale)
{
    // Captures the texts and the locale by reference, also for the second thread. That holds
    // because a future made by std::async waits for its thread when destroyed, so even an
    // exception in the first half cannot leave the thread reading texts that are gone.
    const auto KeyRange = [&Texts, &Locale](qsizetype From, qsizetype To) {
        QCollator Collator{Locale};
        Collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> Keys;
        Keys.reserve(size_t(To - From));
        // Folded first: not every collation backend honours case insensitivity (the C locale's
        // compares code points).
        for (qsizetype I = From; I < To; ++I)
            Keys.push_back(Collator.sortKey(Texts.at(I).toCaseFolded()));
        return Keys;
    };
    constexpr qsizetype SplitFrom = 20000;
    const qsizetype Half = Texts.size() / 2;
    std::future<std::vector<QCollatorSortKey>> Second;
    // With 20001 texts this thread keys 0 to 9999 and the other one 10000 to 20000. A
    // hardware_concurrency of 0, meaning unknown, also keeps the work on one thread.
    if (Texts.size() >= SplitFrom && std::thread::hardware_concurrency() > 1) {
        try {
            Second = std::async(std::launch::async, KeyRange, Half, Texts.size());
        } catch (const std::system_error &) {
            // No thread to spare: one thread keys them all.
        }
    }
    std::vector<QCollatorSortKey> Keys = KeyRange(0, Second.valid() ? Half : Texts.size());
    // The second half goes behind the first, so that Keys[I] still belongs to Texts[I], which
    // RankTexts relies on. get() waits for the thread and passes on an exception thrown there.
    if (Second.valid())
        for (QCollatorSortKey &Key : Second.get())
            Keys.push_back(std::move(Key));
    return Keys;
}

// Texts are ranked once among their distinct values, which the locale's collation orders
// (songs share artist, album and category texts, so there are far fewer distinct texts than rows).
std::shared_ptr<QHash<QString, int>> RankTexts(const QStringList &Texts, const QLocale &Locale)
{
    // Holds each text's position in Distinct at first; the last loop replaces the positions with
    // ranks.
    auto Index = std::make_shared<QHash<QString, int>>();
    QStringList Distinct;
    for (const QString &Text : Texts) {
        if (Index->contains(Text))
            continue;
        Index->insert(Text, int(Distinct.size()));
        Distinct << Text;
    }
    std::vector<int> Order(size_t(Distinct.size()));
    std::iota(Order.begin(), Order.end(), 0);
    const std::vector<QCollatorSortKey> SortKeys = SortKeysOf(Distinct, Locale);
    // Sorts positions, not texts, so the keys stay where they are. The sort need not be stable,
    // because equal keys get the same rank below.
    std::sort(Order.begin(), Order.end(),
              [&SortKeys](int A, int B) { return SortKeys[size_t(A)].compare(SortKeys[size_t(B)]) < 0; });
    // Texts the collation holds equal share their rank, so they keep their earlier order.
    std::vector<int> Rank(Order.size());
    // The rank rises only where the key differs from the one before. For "b", "a", "B" the sorted
    // order is "a", then "b" and "B" as equals, which gives the ranks 0, 1 and 1.
    int Current = 0;
    for (size_t R = 0; R < Order.size(); ++R) {
        if (R > 0 && SortKeys[size_t(Order[R - 1])].compare(SortKeys[size_t(Order[R])]) != 0)
            ++Current;
        Rank[size_t(Order[R])] = Current;
    }
    for (auto It = Index->begin(); It != Index->end(); ++It)
        It.value() = Rank[size_t(It.value())];
    return Index;
}

// Copies the texts out in row order, so that they can be ranked without touching the songs again.
// The caller holds the library lock while this runs.
QStringList TextsOf(const std::vector<TDBSong *> &Rows, TSongField Field)
{
    QStringList Texts;
    Texts.reserve(qsizetype(Rows.size()));
    for (const TDBSong *Song : Rows)
        Texts << TextOf(*Song, Field);
    return Texts;
}

// Wraps a finished value as a future, so that FTextRanks can hold tables ranked on the spot beside
// those a worker is still making.
template <typename T>
std::shared_future<T> ReadyFuture(T Value)
{
    std::promise<T> Promise;
    Promise.set_value(std::move(Value));
    return Promise.get_future().share();
}

} // namespace

QList<TSongField> AllSongFields()
{
    QList<TSongField> Fields;
    for (const TFieldInfo &I : FieldTable())
        Fields << I.Field;
    return Fields;
}

QString SongFieldName(TSongField Field)
{
    return QString::fromUtf16(Info(Field).Name);
}

// Matches the internal name, not the caption, and ignores case: "title" and "TITLE" both give
// Title. An unknown name gives nothing, which SetFilterColumn takes as "no filter".
std::optional<TSongField> SongFieldByName(const QString &Name)
{
    for (const TFieldInfo &I : FieldTable())
        if (Name.compare(QString::fromUtf16(I.Name), Qt::CaseInsensitive) == 0)
            return I.Field;
    return std::nullopt;
}

TSongFieldType SongFieldType(TSongField Field)
{
    return Info(Field).Type;
}

QString SongFieldCaption(TSongField Field)
{
    const TFieldInfo &I = Info(Field);
    // A field without a caption falls back to its internal name, so a column made from it still
    // has a header.
    return QString::fromUtf16(I.Caption ? I.Caption : I.Name);
}

// The raw value in its own type: a restriction stays an id and a category its code, where
// SongFieldText gives names.
QVariant SongFieldValue(const TDBSong &Song, TSongField Field)
{
    switch (SongFieldType(Field)) {
    case TSongFieldType::Text: return TextOf(Song, Field);
    case TSongFieldType::Integer: return IntOf(Song, Field);
    case TSongFieldType::DateTime: return DateOf(Song, Field);
    }
    return {};
}

QString SongFieldText(const TDBSong &Song, TSongField Field)
{
    // These fields need more than their type says, so they are handled before the general rule.
    // Time_Rest gathers all three time restrictions into one cell, while Time_Rest2 and Time_Rest3
    // on their own fall through to plain numbers.
    switch (Field) {
    case TSongField::Song_Time: return Song.Song_Time < 0 ? QString() : MsToHHMMSSmmm(Song.Song_Time);
    case TSongField::Category: return CategoryName(Song.Category);
    case TSongField::Time_Rest: return TimeRestText(Song);
    case TSongField::Freq_Rest: return FreqGroupName(Song.Freq_Rest);
    default: break;
    }
    switch (SongFieldType(Field)) {
    case TSongFieldType::Text: return TextOf(Song, Field);
    case TSongFieldType::Integer: return QString::number(IntOf(Song, Field));
    case TSongFieldType::DateTime: return DateText(DateOf(Song, Field));
    }
    return {};
}

QString SongFieldExportText(const TDBSong &Song, TSongField Field)
{
    // Exports restrictions as ids, not names, with an empty text for -1. Time_Rest gives its own
    // id alone here, not the three combined as on display.
    if (Field == TSongField::Time_Rest || Field == TSongField::Freq_Rest) {
        const int Id = IntOf(Song, Field);
        return Id == -1 ? QString() : QString::number(Id);
    }
    return SongFieldText(Song, Field);
}

QString AsciiLower(const QString &Text)
{
    QString Result = Text;
    for (QChar &C : Result)
        C = QChar(FoldAscii(C.unicode()));
    return Result;
}

// LowerText must come from AsciiLower. Number fields need it to be a whole number, spaces around
// it allowed; with any other text no song passes.
bool SongPassesFilter(const TDBSong &Song, TSongField Field, const QString &LowerText)
{
    const auto ReadInt = [&LowerText](int &Value) {
        bool Ok = false;
        Value = LowerText.trimmed().toInt(&Ok);
        return Ok;
    };
    int Number = 0;
    switch (Field) {
    // A lower bound, not an equality: 60000 keeps songs with 60000 and 75000 but drops 59999.
    case TSongField::Song_Time: return ReadInt(Number) && Song.Song_Time >= Number;
    case TSongField::Time_Rest:
        // The one number is looked for in all three time restrictions, in line with the single
        // column that shows them together.
        return ReadInt(Number) && (Song.Time_Rest == Number || Song.Time_Rest2 == Number || Song.Time_Rest3 == Number);
    case TSongField::Category:
        // Exact, so that category 1 does not also bring 10 to 19 and 21.
        return !Song.Category.isEmpty() && Song.Category == LowerText;
    default: break;
    }
    switch (SongFieldType(Field)) {
    case TSongFieldType::Integer: return ReadInt(Number) && IntOf(Song, Field) == Number;
    case TSongFieldType::Text: {
        const QString Value = TextOf(Song, Field);
        // ContainsFolded finds an empty filter text in everything, so the first test decides then:
        // songs that have a text in this field stay and those without one drop out.
        return !Value.isEmpty() && ContainsFolded(Value, LowerText);
    }
    case TSongFieldType::DateTime: return false;
    }
    return false;
}

// ---- TSongsDataSet ----------------------------------------------------------------------

TSongsDataSet::TSongsDataSet(QObject *Parent) : QAbstractTableModel(Parent), FColumns(AllSongFields())
{}

void TSongsDataSet::FollowLibrary(TDBSongsModule *Module)
{
    // Keeps only the address of the module's mutex, so the module must outlive this model or be
    // replaced by a call with null, which turns locking off.
    FLibraryLock = Module ? &Module->LibraryLock() : nullptr;
}

std::unique_lock<std::recursive_mutex> TSongsDataSet::LockLibrary() const
{
    // Without a library the returned lock holds no mutex, so callers can write the same guard in
    // both cases. The mutex is recursive: a thread that already holds it may call in here again.
    return FLibraryLock ? std::unique_lock(*FLibraryLock) : std::unique_lock<std::recursive_mutex>();
}

void TSongsDataSet::SetColumns(const QList<TSongField> &Columns)
{
    beginResetModel();
    FColumns = Columns;
    endResetModel();
}

void TSongsDataSet::Fill(ISongSource &Source, const ISongQueryPtr &Query)
{
    beginResetModel();
    FAll.clear();
    // Without a query every song is taken. The address of each song is stored, so the source must
    // keep its songs in place while they are listed.
    Source.ForEachSong([this, &Query](TDBSong &Song) {
        if (!Query || Query->Matches(Song))
            FAll.push_back(&Song);
    });
    {
        auto Guard = LockLibrary();
        // Sorting comes before ApplyFilter, which copies the order of FAll. The sort field chosen
        // earlier still applies to the new songs.
        SortRows(FAll);
    }
    ApplyFilter();
    endResetModel();
    // Starts after the reset has ended, because the ranks only speed up a later sort and the rows
    // can be shown without them.
    PrepareTextRanks();
}

void TSongsDataSet::Clear()
{
    // Empties the rows only: columns, filter, sort field and rank tables stay for the next Fill.
    beginResetModel();
    FAll.clear();
    FRows.clear();
    endResetModel();
}

void TSongsDataSet::AddSong(TDBSong *Song)
{
    if (!Song)
        return;
    // The song goes last in both lists, without regard to sort or filter. It takes its sorted
    // place at the next Sort, and the filter is applied to it when FRows is next rebuilt.
    FAll.push_back(Song);
    const int Row = int(FRows.size());
    // Views must hear of the row before FRows grows, and the number given is the one it will get:
    // with 5 rows shown, the new one is row 5.
    beginInsertRows({}, Row, Row);
    FRows.push_back(Song);
    endInsertRows();
}

// Reads the id through the stored pointers, so it has to be called before the song itself is
// destroyed.
void TSongsDataSet::RemoveSong(int Id)
{
    const auto Same = [Id](const TDBSong *Song) { return Song->Id == Id; };
    const auto All = std::find_if(FAll.begin(), FAll.end(), Same);
    if (All == FAll.end())
        return;
    // Taken out of FAll first, or the next ApplyFilter would bring the song back. A song hidden by
    // the filter has no row, so the views are then told nothing.
    FAll.erase(All);
    const auto Row = std::find_if(FRows.begin(), FRows.end(), Same);
    if (Row == FRows.end())
        return;
    const int Index = int(Row - FRows.begin());
    beginRemoveRows({}, Index, Index);
    FRows.erase(Row);
    endRemoveRows();
}

TDBSong *TSongsDataSet::SongAt(int Row) const
{
    return Row >= 0 && Row < int(FRows.size()) ? FRows[size_t(Row)] : nullptr;
}

int TSongsDataSet::SongIdAt(int Row) const
{
    const TDBSong *Song = SongAt(Row);
    return Song ? Song->Id : -1;
}

// Searches the shown rows one by one, so a song that the filter hides gives -1 just like an
// unknown id.
int TSongsDataSet::RowOfSong(int Id) const
{
    for (size_t I = 0; I < FRows.size(); ++I)
        if (FRows[I]->Id == Id)
            return int(I);
    return -1;
}

void TSongsDataSet::SetFilterColumn(const QString &FieldName)
{
    SetFilterColumn(SongFieldByName(FieldName));
}

void TSongsDataSet::SetFilterColumn(std::optional<TSongField> Field)
{
    beginResetModel();
    // Choosing a column does not switch filtering on: all rows stay until SetFiltered or SetFilter
    // has set the flag.
    FFilterColumn = Field;
    ApplyFilter();
    endResetModel();
}

void TSongsDataSet::SetFilterText(const QString &Text)
{
    beginResetModel();
    FFilterText = AsciiLower(Text);
    ApplyFilter();
    endResetModel();
}

void TSongsDataSet::SetFiltered(bool Flag)
{
    beginResetModel();
    FFiltered = Flag;
    // Switching off also forgets the column but keeps the text, so switching on again shows all
    // rows until a column is chosen.
    if (!Flag)
        FFilterColumn.reset();
    ApplyFilter();
    endResetModel();
}

void TSongsDataSet::SetFilter(std::optional<TSongField> Field, const QString &Text)
{
    // Sets column, text and flag within one reset, where the three separate setters would rebuild
    // the rows and reset the views three times. No field means no filter.
    beginResetModel();
    FFilterColumn = Field;
    FFilterText = AsciiLower(Text);
    FFiltered = Field.has_value();
    ApplyFilter();
    endResetModel();
}

// Callers wrap this in a model reset, since it replaces the shown rows without telling the views
// itself.
void TSongsDataSet::ApplyFilter()
{
    // Without an active filter only pointers are copied and no song is read, so this path needs no
    // lock.
    if (!FFiltered || !FFilterColumn) {
        FRows = FAll;
        return;
    }
    FRows.clear();
    auto Guard = LockLibrary();
    for (TDBSong *Song : FAll)
        if (SongPassesFilter(*Song, *FFilterColumn, FFilterText))
            FRows.push_back(Song);
}

void TSongsDataSet::Sort(TSongField Field, bool Ascending)
{
    beginResetModel();
    FSortField = Field;
    FSortAscending = Ascending;
    {
        auto Guard = LockLibrary();
        // Sorts the full list, not just the shown rows, so that songs the filter hides now are in
        // order when it changes.
        SortRows(FAll);
    }
    ApplyFilter();
    endResetModel();
}

void TSongsDataSet::sort(int Column, Qt::SortOrder Order)
{
    // Views may pass -1 for "no sort column"; that leaves the order as it is.
    if (Column >= 0 && Column < FColumns.size())
        Sort(FColumns.at(Column), Order == Qt::AscendingOrder);
}

void TSongsDataSet::SortRows(std::vector<TDBSong *> &Rows) const
{
    // Without a sort field the songs stay in the order the source gave them.
    if (!FSortField || Rows.size() < 2)
        return;
    const TSongField Field = *FSortField;
    // One number per row, so that the sort itself compares numbers only: texts by their
    // collation rank.
    std::vector<double> Keys(Rows.size());
    switch (SongFieldType(Field)) {
    case TSongFieldType::Text: {
        RankRows(Field, Rows, Keys);
        break;
    }
    case TSongFieldType::Integer:
        // A double holds every int exactly, so ids and counts lose nothing as keys.
        for (size_t I = 0; I < Rows.size(); ++I)
            Keys[I] = IntOf(*Rows[I], Field);
        break;
    case TSongFieldType::DateTime:
        for (size_t I = 0; I < Rows.size(); ++I)
            Keys[I] = DateOf(*Rows[I], Field);
        break;
    }
    std::vector<size_t> Order(Rows.size());
    // Sorts indexes, because Keys is laid out by the original row numbers and would no longer
    // match if the rows themselves moved.
    std::iota(Order.begin(), Order.end(), size_t(0));
    const bool Ascending = FSortAscending;
    // Equal values keep their order, so a sort on top of another keeps the earlier one within.
    std::stable_sort(Order.begin(), Order.end(), [&Keys, Ascending](size_t A, size_t B) {
        // Descending swaps the operands instead of reversing the result, which would also turn
        // round equal rows: keys 2, 5, 2 give the rows 1, 0, 2.
        return Ascending ? Keys[A] < Keys[B] : Keys[B] < Keys[A];
    });
    std::vector<TDBSong *> Sorted(Rows.size());
    for (size_t I = 0; I < Order.size(); ++I)
        Sorted[I] = Rows[Order[I]];
    Rows.swap(Sorted);
}

void TSongsDataSet::RankRows(TSongField Field, const std::vector<TDBSong *> &Rows, std::vector<double> &Keys) const
{
    // Stops at the first text that has no rank. Keys may then be half filled, which does no harm,
    // as the fresh ranking below writes all of them again. A table made from more songs than these
    // still serves, since only the order of the ranks counts.
    const auto Fill = [&](const TTextRanks &Ranks) {
        for (size_t I = 0; I < Rows.size(); ++I) {
            const auto It = Ranks.constFind(TextOf(*Rows[I], Field));
            if (It == Ranks.constEnd())
                return false;
            Keys[I] = It.value();
        }
        return true;
    };
    // A text edited or added since the table was made is missing from it: rank afresh.
    if (auto It = FTextRanks.find(Field); It != FTextRanks.end())
        if (const TTextRanksPtr Ranks = It->second.get(); Ranks && Fill(*Ranks))
            return;
    const TTextRanksPtr Ranks = RankTexts(TextsOf(Rows, Field), QLocale());
    // Replaces the outdated table, so the next sort by this field finds the current texts. The
    // Fill after it finds every text, as the table was made from these same rows.
    FTextRanks[Field] = ReadyFuture(Ranks);
    Fill(*Ranks);
}

void TSongsDataSet::PrepareTextRanks()
{
    // Only titles: the other text columns share their texts among many songs and rank quickly.
    for (const TSongField Field : {TSongField::Title}) {
        // An existing table is kept even if the songs have changed since: RankRows notices missing
        // texts and ranks again. Fewer than two songs need no sorting.
        if (!FColumns.contains(Field) || FTextRanks.count(Field) || FAll.size() < 2)
            continue;
        QStringList Texts;
        {
            // The lock is held only while the texts are copied, so the long ranking does not keep
            // others from the library.
            auto Guard = LockLibrary();
            Texts = TextsOf(FAll, Field);
        }
        // The worker owns its texts and locale, so songs may change meanwhile; a text that
        // changed is missing from its table, which the sort then notices.
        const auto Rank = [Texts = std::move(Texts), Locale = QLocale()]() -> TTextRanksPtr {
            // An exception left in the future would be thrown again by get() in the middle of a
            // sort; a null table lets the sort carry on by itself.
            try {
                return RankTexts(Texts, Locale);
            } catch (const std::exception &) {
                return nullptr; // the sort ranks them itself
            }
        };
        try {
            // The right side is evaluated first, so if no thread can be started no empty future is
            // left in the map for RankRows to wait on.
            FTextRanks[Field] = std::async(std::launch::async, Rank).share();
        } catch (const std::system_error &) {
            // No thread to spare: the first sort by the field ranks its texts.
        }
    }
}

void TSongsDataSet::Refresh()
{
    // Has the views read the shown cells again without sorting or filtering anew. With no rows the
    // last index would be row -1, hence the test.
    if (!FRows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TSongsDataSet::rowCount(const QModelIndex &Parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TSongsDataSet::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TSongsDataSet::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= int(FRows.size()) || Index.column() >= FColumns.size())
        return {};
    const TDBSong &Song = *FRows[size_t(Index.row())];
    const TSongField Field = FColumns.at(Index.column());
    // Held until the return, so that the text is built from a song that no other holder of the
    // lock is changing.
    auto Guard = LockLibrary();
    switch (Role) {
    case Qt::DisplayRole: return SongFieldText(Song, Field);
    case SongIdRole: return Song.Id;
    case ValueRole: return SongFieldValue(Song, Field);
    case Qt::TextAlignmentRole: {
        // The restriction columns hold numbers but show the restrictions' names.
        const bool ShownAsText = SongFieldType(Field) == TSongFieldType::Text || Field == TSongField::Time_Rest ||
            Field == TSongField::Freq_Rest;
        // Numbers and dates are set to the right; an empty value leaves texts to the view's own
        // alignment.
        return ShownAsText ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    }
    default: return {};
    }
}

QVariant TSongsDataSet::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= FColumns.size())
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    return SongFieldCaption(FColumns.at(Section));
}
