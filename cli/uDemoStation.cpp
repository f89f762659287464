#include "cli/uDemoStation.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockModel.h"
#include "clocks/uClockObjList.h"
#include "clocks/uTimerPackeges.h"
#include "db/uDBSong.h"
#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uTimeUnits.h"
#include "db/uDBSongsModule.h"
#include "db/uLibraryBatch.h"
#include "rules/HTMLParser.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uArFlowRules.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"
#include "rules/uQuantitativeRequirements.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Each request is one transaction and one disk sync on the server; a couple of thousand songs
// make a request of a megabyte or two.
constexpr int BatchSize = 2000;
// Artists and albums are small records: a thousand go in one request.
constexpr int RecordBatchSize = 1000;
constexpr int Midnight = SecondsPerDay;
// The day's last stretch: fixed, so the hour before it is fitted like any other and the day
// reaches midnight exactly.
constexpr int MidnightLink = Midnight - 60;
const QString DemoArtist = u"Radio Demo"_s;
const QString JingleItem = u"Dżingle stacji"_s;
const QString ChartShow = u"Lista przebojów"_s;

struct TCategoryRow
{
    int Id;
    const char16_t *Name;
    const char16_t *ShortName;
    const char16_t *Color;
    const char16_t *Mix;
};

// Songs cross-fade into songs; jingles only lead into them, nothing fades into a jingle, an
// advert or the news.
constexpr const char16_t *SongMix = u"1(2),2(2),4(2),5(2),6(2)";
constexpr TCategoryRow CategoryRows[] = {
    {TDemoStation::dcGold, u"Złote przeboje", u"GLD", u"clNavy", SongMix},
    {TDemoStation::dcHits, u"Przeboje", u"HIT", u"clRed", SongMix},
    {TDemoStation::dcJingles, u"Dżingle i reklamy", u"JIN", u"clPurple", u"1(1),2(1),4(1),5(1),6(1)"},
    {TDemoStation::dcNew, u"Nowości", u"NOW", u"clTeal", SongMix},
    {TDemoStation::dcRecurrent, u"Niedawne przeboje", u"REC", u"clOlive", SongMix},
    {TDemoStation::dcLibrary, u"Muzyka płytowa", u"MUZ", u"clMaroon", SongMix},
    {TArSongCategories::ServiceCategoryId, u"Serwis", u"BRK", u"clGreen", u""},
};

// What each category sounds like: its share of the library (per mille, with bounds, since a
// station keeps a few dozen current hits whatever the size of its archive), the median length
// in seconds and the years its songs come from.
struct TCategoryPlan
{
    int Category;
    int PerMille;
    int Min;
    int Max;
    double MedianSeconds;
    int FirstYear;
    int LastYear;
};
constexpr TCategoryPlan CategoryPlans[] = {
    {TDemoStation::dcHits, 30, 10, 60, 215, 2024, 2025},        {TDemoStation::dcNew, 20, 8, 40, 210, 2025, 2025},
    {TDemoStation::dcRecurrent, 120, 30, 400, 222, 2018, 2023}, {TDemoStation::dcGold, 0, 0, 0, 228, 1975, 2017},
    {TDemoStation::dcLibrary, 0, 0, 0, 235, 1970, 2024},
};
// Gold takes this share (per mille) of what the current categories leave; album tracks the rest.
constexpr int GoldOfRest = 550;
// Spread of the song lengths (of their logarithm): about 2 % of songs run 5:20 or longer and
// very few beyond 5:30, as in a pop library.
constexpr double LengthSigma = 0.16;

const TCategoryPlan &PlanOf(int Category)
{
    for (const TCategoryPlan &Plan : CategoryPlans)
        if (Plan.Category == Category)
            return Plan;
    return CategoryPlans[3];
}

const std::array<QStringList, 6> OptionNames = {
    QStringList{u"Pop"_s, u"Rock"_s, u"Ballada"_s, u"Dance"_s, u"Jazz"_s},
    QStringList{u"Wesoły"_s, u"Spokojny"_s, u"Energiczny"_s, u"Melancholijny"_s},
    QStringList{u"Wolne"_s, u"Średnie"_s, u"Szybkie"_s},
    QStringList{u"Męski"_s, u"Żeński"_s, u"Zespół"_s, u"Instrumentalny"_s},
    QStringList{u"Polski"_s, u"Angielski"_s, u"Inny"_s},
    QStringList{u"1970 - 1979"_s, u"1980 - 1989"_s, u"1990 - 1999"_s, u"2000 - 2009"_s, u"2010 - 2025"_s},
};

// One letter per clock position of an hour:
//   S news, w weekend news, T traffic, s time signal, J jingle, A advert break, C chart show;
//   G gold, H hit, N new, R recurrent, L album track, B Polish ballad, E hit of the eighties.
struct TPositionKind
{
    char16_t Letter;
    const char16_t *Item;
    bool Music;
};
constexpr TPositionKind PositionKinds[] = {
    {u'S', u"Serwis informacyjny", false},
    {u'w', u"Serwis weekendowy", false},
    {u'T', u"Informacje drogowe", false},
    {u's', u"Sygnał czasu", false},
    {u'M', u"Zapowiedź północy", false},
    {u'J', u"Dżingle stacji", false},
    {u'A', u"", false},
    {u'C', u"", false},
    {u'G', u"Złoty przebój", true},
    {u'H', u"Przebój", true},
    {u'N', u"Nowość", true},
    {u'R', u"Niedawny przebój", true},
    {u'L', u"Muzyka płytowa", true},
    {u'B', u"Polska ballada", true},
    {u'E', u"Przebój lat 80.", true},
};

// The dayparts. Each hour's music positions share what the fixed items leave of the hour, so
// the nominal lengths add up to the hour and sit near the library's median song.
struct THourPlan
{
    const char16_t *Positions;
    int AdvertSeconds;
};
constexpr THourPlan NightHour = {u"sJGLRGLEGLBGRLGLGL", 0};
constexpr THourPlan MorningHour = {u"STJHRGHANGJHRGBAHGRL", 120};
constexpr THourPlan DaytimeHour = {u"SJHGRLHGANGJHRGLAHG", 120};
constexpr THourPlan EveningHour = {u"SJGLRGNAGLHJGERLGBL", 90};
constexpr THourPlan LateHour = {u"SJGLRGBGLHJGERLGLG", 0};
constexpr THourPlan WeekendHour = {u"wJGHRLGEAJNGHRGBLGH", 120};
constexpr THourPlan WeekendChartHour = {u"wCAJGLRGNGLRG", 120};
constexpr THourPlan WeekendLateHour = {u"wJGLRGBGLHJGERLGLG", 0};
constexpr THourPlan MidnightPlan = {u"M", 0};
constexpr int ChartHitSeconds = 222;
constexpr int ChartHits = 6;

const TPositionKind &KindOf(char16_t Letter)
{
    for (const TPositionKind &Kind : PositionKinds)
        if (Kind.Letter == Letter)
            return Kind;
    throw EArError(u"Nieznana pozycja zegara \"%1\"."_s.arg(QChar(Letter)));
}

QJsonArray ToArray(const QList<QJsonObject> &Objects)
{
    QJsonArray A;
    for (const QJsonObject &O : Objects)
        A.append(O);
    return A;
}

void AddCategoryNodes(TTagNode *DnCat)
{
    TTagNode *Categories = DnCat->AddTag(u"categories"_s);
    for (const TCategoryRow &Row : CategoryRows) {
        TTagNode *Item = Categories->AddTag(u"Item"_s);
        Item->Closed = true;
        Item->SetAttr(u"name"_s, QString::fromUtf16(Row.Name));
        Item->SetAttr(u"shortName"_s, QString::fromUtf16(Row.ShortName));
        Item->SetAttrInt(u"id"_s, Row.Id);
        Item->SetAttr(u"color"_s, QString::fromUtf16(Row.Color));
        Item->SetAttr(u"mix"_s, QString::fromUtf16(Row.Mix));
        Item->SetAttrBool(u"db"_s, Row.Id != TArSongCategories::ServiceCategoryId);
    }
}

// Which song categories the clock item windows offer for each kind of item.
void AddAttributionNodes(TTagNode *DnCat)
{
    struct TAttributionRow
    {
        TClockObjType Kind;
        const char16_t *Descr;
        QList<int> Items;
    };
    const TAttributionRow Rows[] = {
        {TClockObjType::Category,
         u"Kategorie muzyczne",
         {TDemoStation::dcGold, TDemoStation::dcHits, TDemoStation::dcNew, TDemoStation::dcRecurrent,
          TDemoStation::dcLibrary}},
        {TClockObjType::DetailPlayList, u"Listy stałe", {TDemoStation::dcJingles, TDemoStation::dcGold}},
        {TClockObjType::Blank, u"Pozycje puste", {TArSongCategories::ServiceCategoryId, TDemoStation::dcJingles}},
    };
    TTagNode *Attribution = DnCat->AddTag(u"attribution"_s);
    for (const TAttributionRow &Row : Rows) {
        TTagNode *Cat = Attribution->AddTag(u"Cat"_s);
        Cat->SetAttrInt(u"id"_s, ClockObjTypeNumber(Row.Kind));
        Cat->SetAttr(u"descr"_s, QString::fromUtf16(Row.Descr));
        Cat->SetAttrInt(u"defItem"_s, Row.Items.first());
        for (int Id : Row.Items) {
            TTagNode *Item = Cat->AddTag(u"Item"_s);
            Item->Closed = true;
            Item->SetAttrInt(u"id"_s, Id);
        }
    }
}

std::unique_ptr<TArTimeRange> NewRange(const QString &Name)
{
    auto Range = std::make_unique<TArTimeRange>();
    Range->Name = Name;
    return Range;
}

std::unique_ptr<TArFreqGroup> NewGroup(const QString &Name, int Freq, TArFreqPeriod FPeriod, int Max,
                                       TArMaxPeriod MPeriod)
{
    auto Group = std::make_unique<TArFreqGroup>();
    Group->Name = Name;
    Group->Freq = Freq;
    Group->FPeriod = FPeriod;
    Group->Max = Max;
    Group->MPeriod = MPeriod;
    return Group;
}

// The list takes the definition and may drop it (no id left); the demonstration cannot go on
// without any of its definitions.
TBaseClockObject *AddDefinition(std::unique_ptr<TBaseClockObject> Item)
{
    const QString Name = Item->Name();
    TBaseClockObject *Added = ClockObjList->Add(std::move(Item));
    if (!Added)
        throw EArError(u"Nie można dodać elementu zegara \"%1\"."_s.arg(Name));
    return Added;
}

std::unique_ptr<TCategory> NewCategory(const QString &Name, int SongCategory)
{
    auto Item = std::make_unique<TCategory>();
    Item->SetName(Name);
    Item->SetSCat(SongCategory);
    Item->SetPlayTime(DefaultClockPlayTime);
    // Songs fill their hour by length; only the news and the adverts keep exact times.
    Item->SetExTime(false);
    // A new item ignores the rules unless told otherwise; the music is what they are for.
    Item->SetRest(false);
    return Item;
}

std::unique_ptr<TBlankCategory> NewBlank(const QString &Name, int Seconds, const QString &Info)
{
    auto Item = std::make_unique<TBlankCategory>();
    Item->SetName(Name);
    Item->SetSCat(TArSongCategories::ServiceCategoryId);
    Item->SetPlayTime(Seconds);
    Item->SetInfo(Info);
    return Item;
}

const TBaseClockObject &Definition(const QString &Name)
{
    const TBaseClockObject *Item = ClockObjList->FindByName(Name);
    if (!Item)
        throw EArError(u"Brak elementu zegara \"%1\"."_s.arg(Name));
    return *Item;
}

// Appends one stretch of the clock, Start to End (seconds of the day), starting at a fixed time.
void AddHour(TClockModel &Clock, int Start, int End, const THourPlan &Plan)
{
    const int First = Clock.Count();
    QList<int> Music;
    int Fixed = 0;
    for (const QChar Letter : QString::fromUtf16(Plan.Positions)) {
        const TPositionKind &Kind = KindOf(Letter.unicode());
        const TBaseClockObject &Item = Kind.Letter == u'A' ? *ClockObjList->FindById(AdvertisementId)
            : Kind.Letter == u'C'                          ? *BroadcastList->ItemAt(0)
                                                           : Definition(QString::fromUtf16(Kind.Item));
        QString Error;
        if (!Clock.DropItem(Item, Clock.Count(), &Error))
            throw EArError(Error);
        const int Index = Clock.Count() - 1;
        if (Kind.Letter == u'A')
            Clock.SetPlayTime(Index, Plan.AdvertSeconds, Item.ExTime());
        if (Kind.Music)
            Music.append(Index);
        else
            Fixed += Clock.Position(Index)->PlayTime;
    }
    const QString Error = Clock.SetStart(First, Start, true);
    if (!Error.isEmpty())
        throw EArError(Error);
    const int Left = End - Start - Fixed;
    const int Count = int(Music.size());
    for (int I = 0; I < Count; ++I) {
        const int Seconds = Left / Count + (I < Left % Count ? 1 : 0);
        Clock.SetPlayTime(Music.at(I), Seconds, false);
    }
}

} // namespace

TDemoStation::TDemoStation(int SongCount, quint32 Seed, TProgress Progress)
    : FSongCount(SongCount), FNames(Seed), FProgress(std::move(Progress))
{}

QString TDemoStation::RefusalFor(const QString &Folder)
{
    const QDir Dir(Folder);
    if (Dir.exists(u"konfig.dat"_s))
        return u"Katalog \"%1\" zawiera już ustawienia programu (konfig.dat); dane demonstracyjne tworzy się "
               u"tylko w pustym katalogu."_s.arg(QDir::toNativeSeparators(Folder));
    const QDir Db(Dir.filePath(u"DB"_s));
    if (Db.exists() && !Db.isEmpty())
        return u"Katalog \"%1\" zawiera już bibliotekę utworów (DB); dane demonstracyjne tworzy się tylko "
               u"w pustym katalogu."_s.arg(QDir::toNativeSeparators(Folder));
    return {};
}

QString TDemoStation::WeekdayClockPath() const
{
    return ClocksFolder + u"/Dzień powszedni.ctm"_s;
}

QString TDemoStation::WeekendClockPath() const
{
    return ClocksFolder + u"/Weekend.ctm"_s;
}

int TDemoStation::CategorySize(int Category, int SongCount)
{
    const auto Current = [SongCount](const TCategoryPlan &Plan) {
        // A tiny library still needs every category, but none may take more than a fifth.
        return std::min(std::clamp(SongCount * Plan.PerMille / 1000, Plan.Min, Plan.Max), SongCount / 5);
    };
    int Rest = SongCount;
    for (const TCategoryPlan &Plan : CategoryPlans)
        if (Plan.PerMille > 0)
            Rest -= Current(Plan);
    if (Category == dcGold)
        return Rest * GoldOfRest / 1000;
    if (Category == dcLibrary)
        return Rest - Rest * GoldOfRest / 1000;
    return Current(PlanOf(Category));
}

void TDemoStation::Report(const QString &Text)
{
    if (FProgress)
        FProgress(Text);
}

// ---- before the modules start -----------------------------------------------------------------

void TDemoStation::WriteSettingsAndRules()
{
    WriteSettings();
    WriteCharacteristicsAndCategories();
    WriteRestrictions();
    WriteRequirements();
    WriteFlowRules();
}

void TDemoStation::WriteSettings()
{
    ResetSettings();
    ClocksFolder = AppFilePath(u"Zegary"_s);
    PlaylistsFolder = AppFilePath(u"PlayListy"_s);
    ZaiksReportsFolder = AppFilePath(u"ZAIKS"_s);
    RandMethod = TRandMethods{rmMethodA};
    RandErrorAction = reAsk;
    for (const QString &Folder : {ClocksFolder, PlaylistsFolder, ZaiksReportsFolder, AppFilePath(u"Plan"_s)})
        QDir().mkpath(Folder);
    if (!SaveSettings())
        throw EArError(u"Nie można zapisać pliku \"%1\"."_s.arg(SettingsFileName()));
}

void TDemoStation::WriteCharacteristicsAndCategories()
{
    TArOptions Options;
    for (TCharKind Kind : AllCharKinds)
        for (const QString &Name : OptionNames.at(size_t(Kind)))
            FIds.Kinds.at(size_t(Kind)).append(Options.AddOption(Kind, Name));
    const QList<int> &Languages = FIds.Kinds[size_t(TCharKind::Language)];
    FIds.Polish = Languages.at(0);
    FIds.English = Languages.at(1);
    FIds.Other = Languages.at(2);
    const QList<int> &Tempos = FIds.Kinds[size_t(TCharKind::Tempo)];
    FIds.CalmTempos = {Tempos.at(0), Tempos.at(1)};

    auto DnCat = NewTagNode(u"dnCat"_s);
    DnCat->SetAttrBool(u"mixCSong"_s, false);
    DnCat->SetAttrBool(u"cutHPrior"_s, true);
    DnCat->SetAttrBool(u"canCut"_s, true);
    AddCategoryNodes(DnCat.get());
    AddAttributionNodes(DnCat.get());
    Options.Categories().LoadFromNode(DnCat.get());
    Options.Categories().SetModified(true);
    Options.Save(true).ThrowIfFailed();
    Report(u"Charakterystyki i kategorie utworów zapisane."_s);
}

void TDemoStation::WriteRestrictions()
{
    TArTimeRanges Ranges;
    // Songs too loud for the small hours, songs kept off the weekend, and Christmas songs that
    // wait for December.
    auto Night = NewRange(u"Nie w nocy"_s);
    Night->AddHourRange(0, 5);
    FNightRange = Ranges.Add(std::move(Night));
    auto Weekend = NewRange(u"Nie w weekend"_s);
    Weekend->SetDayForbidden(1, true);
    Weekend->SetDayForbidden(7, true);
    FWeekendRange = Ranges.Add(std::move(Weekend));
    auto Christmas = NewRange(u"Tylko w grudniu przed świętami"_s);
    Christmas->AddDateRange(1, 334);
    Christmas->AddDateRange(360, 365);
    FHolidayRange = Ranges.Add(std::move(Christmas));
    Ranges.SetFirst(EncodeDate(FToday)).ThrowIfFailed();

    TArFreqGroups Groups;
    FGroupFree = Groups.Add(NewGroup(u"Bez ograniczeń"_s, -1, TArFreqPeriod::Days, -1, TArMaxPeriod::Day));
    FGroupHits = Groups.Add(NewGroup(u"Przeboje"_s, 3, TArFreqPeriod::Hours, 5, TArMaxPeriod::Day));
    FGroupNew = Groups.Add(NewGroup(u"Nowości"_s, 5, TArFreqPeriod::Hours, 3, TArMaxPeriod::Day));
    FGroupRecurrent = Groups.Add(NewGroup(u"Niedawne przeboje"_s, 20, TArFreqPeriod::Hours, 1, TArMaxPeriod::Day));
    FGroupGold = Groups.Add(NewGroup(u"Złote przeboje"_s, 3, TArFreqPeriod::Days, 2, TArMaxPeriod::Week));
    const int Standard = Groups.Add(NewGroup(u"Standard"_s, 2, TArFreqPeriod::Days, 2, TArMaxPeriod::Week));
    FGroupRare = Groups.Add(NewGroup(u"Rzadkie"_s, 7, TArFreqPeriod::Days, 2, TArMaxPeriod::Month));
    FGroupArtists = Groups.Add(NewGroup(u"Wykonawcy"_s, 2, TArFreqPeriod::Hours, 6, TArMaxPeriod::Day));
    // Artists the station plays seldom: eight hours apart, twice a day at most.
    FGroupRareArtists =
        Groups.Add(NewGroup(u"Wykonawcy rzadko grani"_s, 8, TArFreqPeriod::Hours, 2, TArMaxPeriod::Day));
    Groups.SetDefSongGr(Standard);
    Groups.SetGlobSongGr(Standard);
    Groups.SetDefArtGr(FGroupArtists);
    Groups.SetGlobArtGr(FGroupArtists);
    Groups.Save().ThrowIfFailed();

    // Written now so that the start-up finds it; the label it names exists only with the library.
    TArDisabledLabels().Save().ThrowIfFailed();

    TArSeparations Separations;
    Separations.SetDefActive(true);
    Separations.SetBlockDayCount(1);
    Separations.SetHours(1);
    Separations.Save().ThrowIfFailed();
    Report(u"Blokady czasowe, grupy częstotliwości i rozkład zapisane."_s);
}

void TDemoStation::WriteRequirements()
{
    // A Polish station plays Polish songs by day; the library holds a bit more than asked.
    TQuantitativeRequirements Requirements;
    TQRequirementEdit *Polish = Requirements.Add();
    Polish->SetKind(TCharKind::Language);
    Polish->SetValue(FIds.Polish);
    Polish->SetPercent(35);
    Polish->SetBegin(6);
    Polish->SetEnd(22);
    Requirements.Sort();
    Requirements.Save().ThrowIfFailed();
}

// ---- with the modules running -----------------------------------------------------------------

void TDemoStation::FillLibraryAndClocks()
{
    if (!SongsModule)
        throw EArError(u"Brak połączenia z bazą danych."_s);
    AddLabels();
    AddArtistsAndAlbums();
    AddJingles();
    AddSongs();
    SongsModule->WaitForQueue();
    WriteLabelRestriction();
    WriteClockItems();
    WriteBroadcast();
    WriteClocks();
    WritePackage();
}

void TDemoStation::AddLabels()
{
    const QStringList Names = TDemoNames::LabelNames();
    for (const QString &Name : Names) {
        const int Id = SongsModule->FindOrAddLabel(Name);
        if (Id < 0)
            throw EArError(u"Nie można dodać wytwórni \"%1\"."_s.arg(Name));
        FLabels.append(Id);
    }
    // The last label is the one the station does not play.
    FDisabledLabel = FLabels.takeLast();
    FDisabledLabelName = Names.last();
}

void TDemoStation::AddArtistsAndAlbums()
{
    // About six songs per artist, as in a station's library.
    const int Count = std::max(4, FSongCount / 6);
    QSet<QString> Used;
    QList<TDBArtistData> Artists;
    for (int I = 0; I < Count; ++I) {
        QString Name = FNames.ArtistName();
        for (int Try = 0; Try < 20 && Used.contains(Name); ++Try)
            Name = FNames.ArtistName();
        // Only so many names can be made; later artists get a number, as bands often do.
        if (Used.contains(Name))
            Name += u" %1"_s.arg(I);
        Used.insert(Name);
        TDBArtistData Artist;
        Artist.Name = Name;
        Artist.FreqGroup = FNames.Chance(10) ? FGroupRareArtists : -1;
        Artists.append(Artist);
    }
    for (qsizetype First = 0; First < Artists.size(); First += RecordBatchSize) {
        const QList<int> Ids = AddArtistRecords(*SongsModule, Artists.mid(First, RecordBatchSize));
        if (Ids.isEmpty())
            throw EArError(u"Serwer bazy danych nie przyjął wykonawców."_s);
        for (const int Id : Ids)
            FArtists.append(TArtist{Id, {}});
    }
    Report(u"Wykonawcy: %1"_s.arg(FArtists.size()));

    QList<TDBAlbum> Albums;
    QList<int> Owners;
    for (qsizetype I = 0; I < FArtists.size(); ++I) {
        const int Count = FNames.Between(1, 2);
        for (int A = 0; A < Count; ++A) {
            Albums.append({-1, FNames.AlbumTitle(FNames.Chance(40)), FArtists.at(I).Id, FNames.Between(1975, 2025)});
            Owners.append(int(I));
        }
    }
    for (qsizetype First = 0; First < Albums.size(); First += RecordBatchSize) {
        const QList<int> Ids = AddAlbumRecords(*SongsModule, Albums.mid(First, RecordBatchSize));
        if (Ids.isEmpty())
            throw EArError(u"Serwer bazy danych nie przyjął albumów."_s);
        for (qsizetype I = 0; I < Ids.size(); ++I)
            FArtists[Owners.at(First + I)].Albums.append(Ids.at(I));
    }
}

QList<int> TDemoStation::SendSongs(QList<QJsonObject> &Batch)
{
    QList<int> Result;
    if (Batch.isEmpty())
        return Result;
    Result = AddSongRecords(*SongsModule, ToArray(Batch));
    if (Result.isEmpty())
        throw EArError(u"Serwer bazy danych nie przyjął utworów."_s);
    FSongsAdded += int(Result.size());
    Batch.clear();
    return Result;
}

void TDemoStation::AddJingles()
{
    const TDBArtistData *Artist = SongsModule->AddArtist(DemoArtist, -1, -1, FGroupFree);
    if (!Artist)
        throw EArError(u"Nie można dodać wykonawcy \"%1\"."_s.arg(DemoArtist));
    QList<QJsonObject> Batch;
    const int Count = std::clamp(FSongCount / 20, 1, 12);
    for (int I = 0; I < Count; ++I) {
        TDBSong Song;
        Song.Title = u"Dżingiel %1"_s.arg(I + 1);
        Song.Art_Id = Artist->Id;
        Song.Song_Time = FNames.Between(5, 15) * 1000;
        Song.Category = QString::number(dcJingles);
        Song.Freq_Rest = FGroupFree;
        Song.Label1_Id = FLabels.first();
        Song.Details.Path = u"M:/Dzingle/"_s;
        Song.Details.FileName = u"dzingiel%1.mp2"_s.arg(I + 1, 2, 10, QChar(u'0'));
        Batch.append(Song.ToJSON());
    }
    FJingles = SendSongs(Batch);
}

// How the songs follow each other: an album not twice within three hours, at most two slow
// songs in a row, and no fast ending straight into a slow intro.
void TDemoStation::WriteFlowRules()
{
    const QList<int> &Tempos = FIds.Kinds[size_t(TCharKind::Tempo)];
    TArFlowRules Flow;
    Flow.SetMusicCategories({dcGold, dcHits, dcNew, dcRecurrent, dcLibrary});
    Flow.SetAlbumMinutes(180);
    TArFlowRule SlowRun;
    SlowRun.Name = u"Wolne utwory"_s;
    SlowRun.Kind = TFlowRuleKind::Run;
    SlowRun.Characteristic = TCharKind::Tempo;
    SlowRun.Options = {Tempos.at(0)};
    SlowRun.Limit = 2;
    Flow.Add(SlowRun);
    TArFlowRule FastToSlow;
    FastToSlow.Name = u"Z szybkiego w wolne"_s;
    FastToSlow.Kind = TFlowRuleKind::Pair;
    FastToSlow.Characteristic = TCharKind::Tempo;
    FastToSlow.Options = {Tempos.at(2)};
    FastToSlow.NextOptions = {Tempos.at(0)};
    Flow.Add(FastToSlow);
    Flow.Save().ThrowIfFailed();
    Report(u"Reguły przepływu muzyki zapisane."_s);
}

TDBSong TDemoStation::NewSong(int Category, int Number)
{
    const TCategoryPlan &Plan = PlanOf(Category);
    const TArtist &Artist = FArtists.at(FNames.Index(int(FArtists.size())));
    const int LanguageRoll = FNames.Index(100);
    const int Language = LanguageRoll < 45 ? FIds.Polish : LanguageRoll < 85 ? FIds.English : FIds.Other;
    TDBSong Song;
    Song.Title = FNames.SongTitle(Language == FIds.English);
    Song.Art_Id = Artist.Id;
    Song.Album_Id = Artist.Albums.isEmpty() ? -1 : Artist.Albums.at(FNames.Index(int(Artist.Albums.size())));
    Song.Label1_Id = FNames.Chance(2) ? FDisabledLabel : FLabels.at(FNames.Index(int(FLabels.size())));
    Song.Category = QString::number(Category);
    Song.Song_Time = FNames.LogNormal(Plan.MedianSeconds * 1000, LengthSigma, 140000, 480000);
    Song.SYear = FNames.Between(Plan.FirstYear, Plan.LastYear);
    Song.Cues.Intro = FNames.Between(3, 25) * 1000;
    Song.Cues.Outro = Song.Song_Time - FNames.Between(8, 20) * 1000;
    Song.Cues.FadeOut = Song.Song_Time - FNames.Between(1, 4) * 1000;
    // The mix is the tail the next song may start over, not a position in the song.
    Song.Cues.Mix = FNames.Between(3, 8) * 1000;
    Song.Chars.TypeId = Option(TCharKind::Type);
    Song.Chars.AtmosphereId = Option(TCharKind::Atmosphere);
    Song.Chars.TempoId = Option(TCharKind::Tempo);
    Song.Chars.TempoInId = Option(TCharKind::Tempo);
    Song.Chars.TempoOutId = Option(TCharKind::Tempo);
    Song.Chars.VocalId = Option(TCharKind::Vocal);
    Song.Chars.LanguageId = Language;
    Song.Freq_Rest = Category == dcHits ? FGroupHits
        : Category == dcNew             ? FGroupNew
        : Category == dcRecurrent       ? FGroupRecurrent
        : Category == dcGold            ? FGroupGold
        : FNames.Chance(5)              ? FGroupRare
                                        : -1;
    if (FNames.Chance(6))
        Song.Time_Rest = FNightRange;
    if (FNames.Chance(3))
        Song.Time_Rest2 = FWeekendRange;
    if (Category == dcLibrary && FNames.Chance(1))
        Song.Time_Rest3 = FHolidayRange;
    Song.ZAIKS.Composer = FNames.PersonName();
    Song.ZAIKS.Author = FNames.PersonName();
    Song.Details.Path = u"M:/Muzyka/"_s;
    Song.Details.FileName = u"%1.mp2"_s.arg(Number, 6, 10, QChar(u'0'));
    return Song;
}

void TDemoStation::AddSongs()
{
    const int Count = std::max(0, FSongCount - FSongsAdded);
    // The category of each song, shuffled so that ids do not group by category.
    QList<int> Categories;
    Categories.reserve(Count);
    for (const int Category : {dcHits, dcNew, dcRecurrent, dcGold, dcLibrary})
        Categories.append(QList<int>(CategorySize(Category, Count), Category));
    while (Categories.size() < Count)
        Categories.append(dcLibrary);
    for (qsizetype I = Categories.size() - 1; I > 0; --I)
        std::swap(Categories[I], Categories[FNames.Index(int(I) + 1)]);

    QList<QJsonObject> Batch;
    for (int I = 0; I < Count; ++I) {
        Batch.append(NewSong(Categories.at(I), I + 1).ToJSON());
        if (Batch.size() == BatchSize)
            SendSongs(Batch);
        if ((I + 1) % 5000 == 0)
            Report(u"Utwory: %1 z %2"_s.arg(I + 1).arg(Count));
    }
    SendSongs(Batch);
    Report(u"Biblioteka: %1 utworów."_s.arg(FSongsAdded));
}

void TDemoStation::WriteLabelRestriction()
{
    ArDisabledLabels->Add(FDisabledLabelName, FDisabledLabel);
    ArDisabledLabels->Save().ThrowIfFailed();
}

void TDemoStation::WriteClockItems()
{
    AddDefinition(NewCategory(u"Złoty przebój"_s, dcGold));
    AddDefinition(NewCategory(u"Przebój"_s, dcHits));
    AddDefinition(NewCategory(u"Nowość"_s, dcNew));
    AddDefinition(NewCategory(u"Niedawny przebój"_s, dcRecurrent));
    AddDefinition(NewCategory(u"Muzyka płytowa"_s, dcLibrary));
    auto Ballad = NewCategory(u"Polska ballada"_s, dcLibrary);
    Ballad->Properties().List(TCharKind::Language) = {FIds.Polish};
    Ballad->Properties().List(TCharKind::Tempo) = FIds.CalmTempos;
    AddDefinition(std::move(Ballad));
    auto Eighties = NewCategory(u"Przebój lat 80."_s, dcGold);
    Eighties->Properties().List(TCharKind::Years) = {FIds.Kinds[size_t(TCharKind::Years)].at(1)};
    AddDefinition(std::move(Eighties));

    auto Jingles = std::make_unique<TDetailPlayList>();
    Jingles->SetName(JingleItem);
    Jingles->SetSCat(dcJingles);
    Jingles->SetSongs(FJingles);
    Jingles->SetRndList(false);
    Jingles->SetRepList(true);
    Jingles->SetPlayTime(10);
    Jingles->SetSepEnb(1);
    Jingles->SetRest(false);
    AddDefinition(std::move(Jingles));

    AddDefinition(NewBlank(u"Serwis informacyjny"_s, 180, u"Wiadomości i pogoda"_s));
    AddDefinition(NewBlank(u"Serwis weekendowy"_s, 120, u"Wiadomości weekendowe"_s));
    AddDefinition(NewBlank(u"Informacje drogowe"_s, 60, u"Informacje drogowe"_s));
    AddDefinition(NewBlank(u"Sygnał czasu"_s, 5, u"Sygnał czasu"_s));
    AddDefinition(NewBlank(u"Zapowiedź północy"_s, 60, u"Sygnał czasu i zapowiedź nocy"_s));
    // The break's title reaches the playlist and the playout files as it is.
    if (auto *Advert = dynamic_cast<TBlankCategory *>(ClockObjList->FindById(AdvertisementId)))
        Advert->SetInfo(u"Reklama o"_s);
    ClockObjList->Save(true).ThrowIfFailed();
}

void TDemoStation::WriteBroadcast()
{
    auto Broadcast = std::make_unique<TBroadcast>();
    Broadcast->SetName(ChartShow);
    const TBaseClockObject &Jingle = Definition(JingleItem);
    const TBaseClockObject &Hit = Definition(u"Przebój"_s);
    QList<const TBaseClockObject *> Items = {&Jingle};
    for (int I = 0; I < ChartHits; ++I)
        Items.append(&Hit);
    Items.append(&Jingle);
    int Start = 0;
    for (const TBaseClockObject *Item : Items) {
        auto Position = NewPositionFromItem(*Item);
        if (Item == &Hit)
            Position->PlayTime = ChartHitSeconds;
        Position->Start = Start;
        Start += Position->PlayTime;
        Broadcast->AddFromEditor(*Position);
    }
    Broadcast->UpdatePlayTime();
    BroadcastList->Add(std::move(Broadcast));
    BroadcastList->Save(true).ThrowIfFailed();
}

// Night, morning, daytime and evening on weekdays; a later, lighter weekend with the chart show
// on its evening. Every hour starts at a fixed time with the news (a time signal at night), and
// the day closes with a fixed link at 23:59 so it ends exactly at midnight.
void TDemoStation::WriteWeekdayClock(TClockModel &Clock)
{
    Clock.SetName(u"Dzień powszedni"_s);
    for (int H = 0; H < 24; ++H) {
        const THourPlan &Plan = H < 6 ? NightHour
            : H < 10                  ? MorningHour
            : H < 19                  ? DaytimeHour
            : H < 23                  ? EveningHour
                                      : LateHour;
        AddHour(Clock, H * SecondsPerHour, H == 23 ? MidnightLink : (H + 1) * SecondsPerHour, Plan);
    }
    AddHour(Clock, MidnightLink, Midnight, MidnightPlan);
}

void TDemoStation::WriteWeekendClock(TClockModel &Clock)
{
    Clock.SetName(u"Weekend"_s);
    for (int H = 0; H < 24; ++H) {
        const THourPlan &Plan = H < 7 ? NightHour : H == 20 ? WeekendChartHour : H < 23 ? WeekendHour : WeekendLateHour;
        AddHour(Clock, H * SecondsPerHour, H == 23 ? MidnightLink : (H + 1) * SecondsPerHour, Plan);
    }
    AddHour(Clock, MidnightLink, Midnight, MidnightPlan);
}

void TDemoStation::WriteClocks()
{
    TClockModel Weekday;
    WriteWeekdayClock(Weekday);
    Weekday.SaveClock(WeekdayClockPath(), true).ThrowIfFailed();
    TClockModel Weekend;
    WriteWeekendClock(Weekend);
    Weekend.SaveClock(WeekendClockPath(), true).ThrowIfFailed();
}

// A week of clocks, put on the coming weeks from today. A package gives its last entry to the
// first day, so the entries run backwards from today's week day.
void TDemoStation::WritePackage()
{
    const QDate Today = FToday;
    QStringList Clocks;
    for (int I = 6; I >= 0; --I)
        Clocks.append(Today.addDays(I).dayOfWeek() >= Qt::Saturday ? WeekendClockPath() : WeekdayClockPath());
    TTimerPackageList Packages;
    TTimerPackage *Week = Packages.NewPackage();
    Week->Name = u"Tydzień"_s;
    Week->SetClocks(Clocks);
    QString Error;
    if (!Packages.Save(TTimerPackageList::FileName(), &Error))
        throw EArError(Error);
    for (int W = 0; W < PlannedWeeks; ++W)
        ApplyPackage(*Week, EncodeDate(Today.addDays(7 * W)), [](const QString &, bool) { return true; });
    Report(u"Zegary: dzień powszedni i weekend, zestaw \"Tydzień\" na %1 tygodni od dziś."_s.arg(PlannedWeeks));
}
