#pragma once

#include "MemorySongSource.h"
#include "TestEnv.h"

#include "db/uDBSongQuery.h"
#include "generation/uRandClassess.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"

#include <QDate>

#include <map>
#include <memory>

// A library held in memory, so slot tests need no database server.
// Songs with a length, an artist and the names a playlist shows.
class TSlotLibrary : public TMemorySongSource
{
public:
    using TMemorySongSource::Add;
    TDBSong &Add(int Id, int Length, int ArtistId = -1)
    {
        TDBSong &Song = Add(Id);
        Song.Song_Time = Length;
        Song.Art_Id = ArtistId;
        Song.Title = QStringLiteral("Song %1").arg(Id);
        Song.Art_Name = QStringLiteral("Artist %1").arg(ArtistId);
        return Song;
    }
};

// Artist groups and aliases without a library: ArtistRule answers from a table.
class TTestRandContext : public TRandContext
{
public:
    struct TArtist
    {
        int FreqGroup = -1;
        QList<int> Related;
    };

    bool ArtistRule(int ArtistId, int &FreqGroup, QList<int> &Related) override
    {
        const auto Found = Artists.find(ArtistId);
        if (Found == Artists.end())
            return false;
        FreqGroup = Found->second.FreqGroup;
        Related = Found->second.Related;
        return true;
    }

    std::map<int, TArtist> Artists;
};

// Fresh rule objects for every test, a day in the middle of a year and a seeded generator.
class TSlotTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        ArFreqGroups = std::make_unique<TArFreqGroups>();
        ArDisabledLabels = std::make_unique<TArDisabledLabels>();
        ArTimeRanges = std::make_unique<TArTimeRanges>();
        ArSeparations = std::make_unique<TArSeparations>();
        ArOptions = std::make_unique<TArOptions>();
        Library = std::make_shared<TSlotLibrary>();
        Context.SongSource = Library;
        Context.Day = EncodeDate(QDate(2024, 6, 12));
        Context.Seed(12345);
    }
    void TearDown() override
    {
        ArFreqGroups.reset();
        ArDisabledLabels.reset();
        ArTimeRanges.reset();
        ArSeparations.reset();
        ArOptions.reset();
        TTestEnv::TearDown();
    }

    // A frequency group; returns its id.
    int AddGroup(int Freq, TArFreqPeriod FPeriod, int Max = -1, TArMaxPeriod MPeriod = TArMaxPeriod::Day)
    {
        auto Group = std::make_unique<TArFreqGroup>();
        Group->Freq = Freq;
        Group->FPeriod = FPeriod;
        Group->Max = Max;
        Group->MPeriod = MPeriod;
        return ArFreqGroups->Add(std::move(Group));
    }

    // A category slot of the context, with its start minute.
    std::unique_ptr<TRandObj> MakeSlot(int StartMinute = 0)
    {
        // These tests change the library between slots, which never happens within one
        // generation: each new slot starts a fresh pool so it sees the library as it is now.
        Context.CandidatePool->Clear();
        auto Slot = std::make_unique<TRandObj>();
        Slot->Timer = &Context;
        Slot->Name = QStringLiteral("Muzyka");
        Slot->Separation = 1;
        Slot->SetStartTime(StartMinute * 60);
        Slot->SetSongCategory(1);
        Slot->PlayTime = 180000;
        return Slot;
    }

    // Records a draw of the library song at Minute, as the driver does after placing it.
    void Draw(int SongId, int Minute)
    {
        TAllowedSong Song;
        Song.SongId = SongId;
        Song.ArtistId = Library->FindSong(SongId)->Art_Id;
        Context.RecordDraw(Song, Minute);
    }

    // True when the slot accepts the song at Minute (the query is run first).
    bool Accepts(TRandObj &Slot, int SongId, int Minute)
    {
        Slot.BuildCondition();
        return Slot.TryCandidate(SongId, Minute, false) != nullptr;
    }

    std::shared_ptr<TSlotLibrary> Library;
    TTestRandContext Context;
};
