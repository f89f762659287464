#include "cli/uDemoStation.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockModel.h"
#include "clocks/uClockObjList.h"
#include "clocks/uTimerPackeges.h"
#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "rules/HTMLParser.h"
#include "rules/uArDisabledLabels.h"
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

constexpr int BatchSize = 100;
constexpr int SecondsPerHour = 3600;
const QString DemoArtist = u"Radio Demo"_s;

struct TCategoryRow
{
    int Id;
    const char16_t *Name;
    const char16_t *ShortName;
    const char16_t *Color;
    const char16_t *Mix;
};

// Songs cross-fade into songs; jingles only lead into them, nothing fades into a jingle.
constexpr TCategoryRow CategoryRows[] = {
    {TDemoStation::dcMusic, u"Muzyka", u"MUZ", u"clNavy", u"1(2),2(2),4(2)"},
    {TDemoStation::dcHits, u"Przeboje", u"HIT", u"clRed", u"1(2),2(2),4(2)"},
    {TDemoStation::dcJingles, u"Dżingle", u"JIN", u"clPurple", u"1(1),2(1),4(1)"},
    {TDemoStation::dcNew, u"Nowości", u"NOW", u"clTeal", u"1(2),2(2),4(2)"},
    {TArSongCategories::ServiceCategoryId, u"Serwis", u"BRK", u"clGreen", u""},
};

const std::array<QStringList, 6> OptionNames = {
    QStringList{u"Pop"_s, u"Rock"_s, u"Ballada"_s, u"Dance"_s, u"Jazz"_s},
    QStringList{u"Wesoły"_s, u"Spokojny"_s, u"Energiczny"_s, u"Melancholijny"_s},
    QStringList{u"Wolne"_s, u"Średnie"_s, u"Szybkie"_s},
    QStringList{u"Męski"_s, u"Żeński"_s, u"Zespół"_s, u"Instrumentalny"_s},
    QStringList{u"Polski"_s, u"Angielski"_s, u"Inny"_s},
    QStringList{u"1970 - 1979"_s, u"1980 - 1989"_s, u"1990 - 1999"_s, u"2000 - 2009"_s, u"2010 - 2024"_s},
};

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
        int Kind;
        const char16_t *Descr;
        QList<int> Items;
    };
    const TAttributionRow Rows[] = {
        {otCategory, u"Kategorie muzyczne", {TDemoStation::dcMusic, TDemoStation::dcHits, TDemoStation::dcNew}},
        {otDetailPlayList, u"Listy stałe", {TDemoStation::dcJingles, TDemoStation::dcMusic}},
        {otBlank, u"Pozycje puste", {TArSongCategories::ServiceCategoryId}},
    };
    TTagNode *Attribution = DnCat->AddTag(u"attribution"_s);
    for (const TAttributionRow &Row : Rows) {
        TTagNode *Cat = Attribution->AddTag(u"Cat"_s);
        Cat->SetAttrInt(u"id"_s, Row.Kind);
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

std::unique_ptr<TArFreqGroup> NewGroup(const QString &Name, int Freq, int FPeriod, int Max, int MPeriod)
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

void Drop(TClockModel &Clock, const TBaseClockObject &Item)
{
    QString Error;
    if (!Clock.DropItem(Item, Clock.Count(), &Error))
        throw EArError(Error);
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

QString TDemoStation::ClockPath() const
{
    return ClocksFolder + u"/Doba standardowa.ctm"_s;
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
    for (int Kind = CharKindFirst; Kind <= CharKindLast; ++Kind)
        for (const QString &Name : OptionNames.at(size_t(Kind)))
            FIds.Kinds.at(size_t(Kind)).append(Options.AddOption(Kind, Name));
    FIds.Polish = FIds.Kinds[4].at(0);
    FIds.Ballad = FIds.Kinds[0].at(2);
    FIds.Eighties = FIds.Kinds[5].at(1);
    FIds.CalmTempos = {FIds.Kinds[2].at(0), FIds.Kinds[2].at(1)};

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
    auto Night = NewRange(u"Noc"_s);
    Night->AddHourRange(0, 5);
    FNightRange = Ranges.Add(std::move(Night));
    auto Weekend = NewRange(u"Weekend"_s);
    Weekend->SetDayForbidden(1, true);
    Weekend->SetDayForbidden(7, true);
    FWeekendRange = Ranges.Add(std::move(Weekend));
    auto Holidays = NewRange(u"Poza świętami"_s);
    Holidays->AddDateRange(1, 350);
    FHolidayRange = Ranges.Add(std::move(Holidays));
    Ranges.SetFirst(EncodeDate(QDate::currentDate())).ThrowIfFailed();

    TArFreqGroups Groups;
    FGroupFree = Groups.Add(NewGroup(u"Bez ograniczeń"_s, -1, fpDays, -1, mpDay));
    FGroupHits = Groups.Add(NewGroup(u"Przeboje"_s, 3, fpHours, 5, mpDay));
    const int Standard = Groups.Add(NewGroup(u"Standard"_s, 16, fpHours, 2, mpDay));
    FGroupRare = Groups.Add(NewGroup(u"Rzadkie"_s, 3, fpDays, 2, mpWeek));
    FGroupArtists = Groups.Add(NewGroup(u"Wykonawcy"_s, 1, fpHours, 8, mpDay));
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
    TQuantitativeRequirements Requirements;
    TQRequirementEdit *Polish = Requirements.Add();
    Polish->SetKind(4);
    Polish->SetValue(FIds.Polish);
    Polish->SetPercent(30);
    Polish->SetBegin(6);
    Polish->SetEnd(22);
    Requirements.Sort();
    Requirements.Save();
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
    WriteClock();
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
    const int Count = std::max(4, FSongCount / 8);
    QSet<QString> Used;
    for (int I = 0; I < Count; ++I) {
        QString Name = FNames.ArtistName();
        // Only so many names can be made; later artists get a number, as bands often do.
        if (Used.contains(Name))
            Name += u" %1"_s.arg(I);
        Used.insert(Name);
        const TDBArtistData *Artist = SongsModule->AddArtist(Name, -1, -1, FNames.Chance(10) ? FGroupRare : -1);
        if (!Artist)
            throw EArError(u"Nie można dodać wykonawcy \"%1\"."_s.arg(Name));
        TArtist Entry{Artist->Id, {}};
        const int Albums = FNames.Between(1, 2);
        for (int A = 0; A < Albums; ++A) {
            const int Album = SongsModule->AddAlbum(FNames.AlbumTitle(), Artist->Id, FNames.Between(1975, 2023));
            if (Album >= 0)
                Entry.Albums.append(Album);
        }
        FArtists.append(Entry);
        if ((I + 1) % 1000 == 0)
            Report(u"Wykonawcy: %1 z %2"_s.arg(I + 1).arg(Count));
    }
}

QList<int> TDemoStation::SendSongs(QList<QJsonObject> &Batch)
{
    QList<int> Result;
    if (Batch.isEmpty())
        return Result;
    const std::optional<QJsonValue> Reply = SongsModule->SyncRequest(u"updateSongs"_s, ToArray(Batch));
    const QJsonArray Ids = Reply ? Reply->toObject().value(u"ids"_s).toArray() : QJsonArray();
    if (Ids.size() != Batch.size())
        throw EArError(u"Serwer bazy danych nie przyjął utworów."_s);
    FSongsAdded += int(Ids.size());
    for (const QJsonValue &Id : Ids)
        Result.append(Id.toInt());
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

void TDemoStation::AddSongs()
{
    const int Count = std::max(0, FSongCount - FSongsAdded);
    QList<QJsonObject> Batch;
    for (int I = 0; I < Count; ++I) {
        const TArtist &Artist = FArtists.at(FNames.Index(int(FArtists.size())));
        TDBSong Song;
        Song.Title = FNames.SongTitle();
        Song.Art_Id = Artist.Id;
        Song.Album_Id = Artist.Albums.isEmpty() ? -1 : Artist.Albums.at(FNames.Index(int(Artist.Albums.size())));
        Song.Label1_Id = FNames.Chance(2) ? FDisabledLabel : FLabels.at(FNames.Index(int(FLabels.size())));
        const int Roll = FNames.Index(100);
        const int Category = Roll < 15 ? dcHits : Roll < 25 ? dcNew : dcMusic;
        Song.Category = QString::number(Category);
        Song.Song_Time = FNames.Between(150, 330) * 1000 + FNames.Index(1000);
        Song.SYear = Category == dcNew ? FNames.Between(2021, 2024) : FNames.Between(1970, 2020);
        Song.Cues.Intro = FNames.Between(3, 25) * 1000;
        Song.Cues.Outro = Song.Song_Time - FNames.Between(8, 20) * 1000;
        Song.Cues.FadeOut = Song.Song_Time - FNames.Between(1, 4) * 1000;
        // The mix is the tail the next song may start over, not a position in the song.
        Song.Cues.Mix = FNames.Between(3, 8) * 1000;
        Song.Chars.TypeId = Option(0);
        Song.Chars.AtmosphereId = Option(1);
        Song.Chars.TempoId = Option(2);
        Song.Chars.TempoInId = Option(2);
        Song.Chars.TempoOutId = Option(2);
        Song.Chars.VocalId = Option(3);
        Song.Chars.LanguageId = FNames.Chance(45) ? FIds.Polish : Option(4);
        Song.Freq_Rest = Category == dcHits ? FGroupHits : FNames.Chance(5) ? FGroupRare : -1;
        if (FNames.Chance(8))
            Song.Time_Rest = FNightRange;
        if (FNames.Chance(3))
            Song.Time_Rest2 = FWeekendRange;
        if (FNames.Chance(2))
            Song.Time_Rest3 = FHolidayRange;
        Song.ZAIKS.Composer = FNames.ArtistName();
        Song.ZAIKS.Author = FNames.ArtistName();
        Song.Details.Path = u"M:/Muzyka/"_s;
        Song.Details.FileName = u"%1.mp2"_s.arg(I + 1, 6, 10, QChar(u'0'));
        Batch.append(Song.ToJSON());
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
    AddDefinition(NewCategory(u"Muzyka"_s, dcMusic));
    AddDefinition(NewCategory(u"Przebój"_s, dcHits));
    AddDefinition(NewCategory(u"Nowość"_s, dcNew));
    auto Ballad = NewCategory(u"Polska ballada"_s, dcMusic);
    Ballad->Properties().List(4) = {FIds.Polish};
    Ballad->Properties().List(2) = FIds.CalmTempos;
    AddDefinition(std::move(Ballad));
    auto Eighties = NewCategory(u"Przebój lat 80."_s, dcMusic);
    Eighties->Properties().List(5) = {FIds.Eighties};
    AddDefinition(std::move(Eighties));

    auto Jingles = std::make_unique<TDetailPlayList>();
    Jingles->SetName(u"Dżingle stacji"_s);
    Jingles->SetSCat(dcJingles);
    Jingles->SetSongs(FJingles);
    Jingles->SetRndList(false);
    Jingles->SetRepList(true);
    Jingles->SetPlayTime(10);
    // A dozen jingles cover two positions an hour: they repeat at the same times every day.
    Jingles->SetSepEnb(1);
    Jingles->SetRest(false);
    AddDefinition(std::move(Jingles));

    auto Service = std::make_unique<TBlankCategory>();
    Service->SetName(u"Serwis informacyjny"_s);
    Service->SetSCat(TArSongCategories::ServiceCategoryId);
    Service->SetPlayTime(180);
    Service->SetInfo(u"Wiadomości i pogoda"_s);
    AddDefinition(std::move(Service));
    ClockObjList->Save(true).ThrowIfFailed();
}

void TDemoStation::WriteBroadcast()
{
    auto Broadcast = std::make_unique<TBroadcast>();
    Broadcast->SetName(u"Lista przebojów"_s);
    const TBaseClockObject *Jingle = ClockObjList->FindByName(u"Dżingle stacji"_s);
    const TBaseClockObject *Hit = ClockObjList->FindByName(u"Przebój"_s);
    QList<const TBaseClockObject *> Items = {Jingle};
    for (int I = 0; I < 6; ++I)
        Items.append(Hit);
    Items.append(Jingle);
    int Start = 0;
    for (const TBaseClockObject *Item : Items) {
        auto Position = NewPositionFromItem(*Item);
        Position->Start = Start;
        Start += Position->PlayTime;
        Broadcast->AddFromEditor(*Position);
    }
    Broadcast->UpdatePlayTime();
    BroadcastList->Add(std::move(Broadcast));
    BroadcastList->Save(true).ThrowIfFailed();
}

// Every hour starts at a fixed time with the news; the evening hour carries the chart show.
void TDemoStation::WriteClock()
{
    const auto Def = [](const QString &Name) -> const TBaseClockObject & {
        const TBaseClockObject *Item = ClockObjList->FindByName(Name);
        if (!Item)
            throw EArError(u"Brak elementu zegara \"%1\"."_s.arg(Name));
        return *Item;
    };
    const TBaseClockObject &Advert = *ClockObjList->FindById(AdvertisementId);
    const QStringList Hour = {u"Dżingle stacji"_s, u"Muzyka"_s,         u"Przebój"_s, u"Muzyka"_s,
                              u"Polska ballada"_s, u"Nowość"_s,         u"Muzyka"_s,  u"*"_s,
                              u"Dżingle stacji"_s, u"Przebój"_s,        u"Muzyka"_s,  u"Przebój lat 80."_s,
                              u"Muzyka"_s,         u"Polska ballada"_s, u"Przebój"_s, u"Muzyka"_s};
    const QStringList ChartHour = {u"Muzyka"_s, u"Polska ballada"_s, u"*"_s,     u"Dżingle stacji"_s,
                                   u"Muzyka"_s, u"Muzyka"_s,         u"Nowość"_s};
    TClockModel Clock;
    Clock.SetName(u"Doba standardowa"_s);
    for (int H = 0; H < 24; ++H) {
        const int First = Clock.Count();
        Drop(Clock, Def(u"Serwis informacyjny"_s));
        const QString Error = Clock.SetStart(First, H * SecondsPerHour, true);
        if (!Error.isEmpty())
            throw EArError(Error);
        if (H == 20)
            Drop(Clock, *BroadcastList->ItemAt(0));
        for (const QString &Name : H == 20 ? ChartHour : Hour)
            Drop(Clock, Name == u"*"_s ? Advert : Def(Name));
    }
    Clock.SaveClock(ClockPath(), true).ThrowIfFailed();
}

void TDemoStation::WritePackage()
{
    TTimerPackageList Packages;
    TTimerPackage *Week = Packages.NewPackage();
    Week->Name = u"Tydzień standardowy"_s;
    Week->SetClocks(QStringList(7, ClockPath()));
    QString Error;
    if (!Packages.Save(TTimerPackageList::FileName(), &Error))
        throw EArError(Error);
}
