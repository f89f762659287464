#pragma once

#include "core/uArUtils.h"
#include "db/uDBSong.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// ---- Conditions -------------------------------------------------------------------------
// Queries are built and run on one thread (the main thread), so the condition trees take no
// lock. Each condition prepares at creation whatever it can, because Matches runs once per
// library song and must stay cheap.

class IQueryCondition
{
public:
    virtual ~IQueryCondition() = default;
    virtual bool Matches(const TDBSong &Song) const = 0;
};
using IQueryConditionPtr = std::shared_ptr<IQueryCondition>;

class ISongQuery : public IQueryCondition
{
public:
    virtual void Add(IQueryConditionPtr Condition) = 0;
    virtual bool GetSortByTime() const = 0;
    virtual int Count() const = 0;
    virtual void SetSortByTime(bool Flag) = 0;
};
using ISongQueryPtr = std::shared_ptr<ISongQuery>;

// How the conditions of a group combine.
enum class TQueryMode : quint8 { AllOf, AnyOf };

// A group of conditions. An empty group matches nothing, in either mode.
class TSongBaseQuery : public ISongQuery
{
public:
    explicit TSongBaseQuery(TQueryMode Mode = TQueryMode::AllOf) : FMode(Mode) {}

    bool Matches(const TDBSong &Song) const override;
    void Add(IQueryConditionPtr Condition) final;
    bool GetSortByTime() const final { return FSortByTime; }
    int Count() const final { return int(FConditions.size()); }
    void SetSortByTime(bool Flag) final { FSortByTime = Flag; }
    TQueryMode Mode() const { return FMode; }

private:
    std::vector<IQueryConditionPtr> FConditions;
    TQueryMode FMode;
    bool FSortByTime = false;
};

class TCategoryQuery : public IQueryCondition
{
public:
    explicit TCategoryQuery(QString CategoryId) : FCategory(std::move(CategoryId)) {}
    bool Matches(const TDBSong &Song) const override { return Song.Category == FCategory; }

private:
    QString FCategory;
};

// One characteristic's option ids; the tempo is the whole song's. Years are ranges, not ids,
// and have their own query: a years query of this kind matches nothing.
class TCharacterQuery : public IQueryCondition
{
public:
    TCharacterQuery(TCharKind Kind, const QStringList &OptionIds);
    bool Matches(const TDBSong &Song) const override;

private:
    TCharKind FKind;
    std::vector<int> FIds; // sorted
};

class TLabel1Query : public IQueryCondition
{
public:
    explicit TLabel1Query(QString Label) : FLabel(std::move(Label)) {}
    bool Matches(const TDBSong &Song) const override { return Song.LabValue1 == FLabel; }

protected:
    QString FLabel;
};

class TLabel2Query : public TLabel1Query
{
public:
    using TLabel1Query::TLabel1Query;
    bool Matches(const TDBSong &Song) const override { return Song.LabValue2 == FLabel; }
};

// One option of the years characteristic: its name is a year or a span "from - to".
class TYearQuery : public IQueryCondition
{
public:
    explicit TYearQuery(const QString &OptionId);
    bool Matches(const TDBSong &Song) const override { return FFrom <= Song.SYear && Song.SYear <= FTo; }

private:
    int FFrom = -1;
    int FTo = -1;
};

class TYearsQuery : public TSongBaseQuery
{
public:
    explicit TYearsQuery(const QStringList &OptionIds);
};

// The candidate query of a clock category position: the category, and then the characteristic,
// label and year conditions joined by Mode.
ISongQueryPtr BuildCategoryQuery(int CategoryId, const QString &Label1, const QString &Label2, TQueryMode Mode,
                                 const QStringList &Years, const QStringList &Vocals, const QStringList &Moods,
                                 const QStringList &Languages, const QStringList &Tempos, const QStringList &Types);
// The same, also telling whether the query tests nothing but the category.
ISongQueryPtr BuildCategoryQuery(int CategoryId, const QString &Label1, const QString &Label2, TQueryMode Mode,
                                 const QStringList &Years, const QStringList &Vocals, const QStringList &Moods,
                                 const QStringList &Languages, const QStringList &Tempos, const QStringList &Types,
                                 bool &OnlyCategory);

// ---- Running a query over the library ---------------------------------------------------

// The songs a query runs over. The program's source is SongsModule's library; tests bring
// their own. ForEachSong and WithSong run their callback under the library's lock.
class ISongSource
{
public:
    virtual ~ISongSource() = default;
    virtual void ForEachSong(const std::function<void(TDBSong &Song)> &Callback) = 0;
    // False when the library holds no such song.
    virtual bool WithSong(int Id, const std::function<void(const TDBSong &Song)> &Callback) = 0;
    virtual TDBSong *FindSong(int Id) = 0;
    // Moves on whenever the songs change (see TDBSongsModule::LibraryVersion); nothing when the
    // source cannot tell, and then nothing built from it is kept.
    virtual std::optional<quint64> Version() const { return std::nullopt; }
};
using ISongSourcePtr = std::shared_ptr<ISongSource>;

// SongsModule's library; an empty library while the module does not exist.
ISongSourcePtr SongsModuleSource();

// The songs a query matched, in result order, with an index by id. It keeps pointers to the
// library's song objects, which stay valid until those songs leave the library.
class TDBSongQuery
{
public:
    explicit TDBSongQuery(ISongSourcePtr Source = {});

    void Run(const ISongQueryPtr &Query);
    // Appends the library song; its position in the index, -1 when the library lacks it. A song
    // already among the results is not added twice.
    int AddSong(int Id);
    bool Find(int Id, TDBSong *&Song) const;
    TDBSong *Items(int Index) const { return FResults.at(size_t(Index)); }
    int Count() const { return int(FResults.size()); }
    const ISongQueryPtr &Query() const { return FQuery; }

private:
    int AddToIndex(TDBSong *Song);

    ISongSourcePtr FSource;
    std::vector<TDBSong *> FResults;
    std::vector<TDBSong *> FIndex; // sorted by id
    ISongQueryPtr FQuery;
};
